// Effects whose parameters are float fields of their own, each kept inside
// its range, with one slider and one edit box each in the editor.
#pragma once

#include "common/FxFrame.h"

#include <initializer_list>

namespace fxframe
{
// One parameter's controls in the editor.
struct FieldControl
{
    int label;         // its name's static text
    int placeholder;   // where its slider goes
    int edit;          // its edit box
    int sliderMinimum;
    int sliderMaximum;
    float sliderScale;  // slider position = value * sliderScale
    const char* format; // printf format of the edit box; nullptr for a whole number
    double textScale;   // the edit box shows value * textScale
    double paintOffset; // added to a whole number's value before scaling on repaint
};

struct FieldLayout
{
    const int* recordOrder;        // the parameter of each of the record's doubles
    const FieldControl* controls;  // one per parameter
    int thumb;
    int thumbSecond;
};

class CFieldEffect : public CBuiltInEffect
{
public:
    CFieldEffect(const EffectInfo& info, const FieldLayout& layout);

    void OnInitDialog() override;
    void SetSlidersToValue() override;
    void OnSliderChanged() override;
    void PaintSliderText() override;

protected:
    // The effect's fields and sliders, in parameter order, one per parameter;
    // called by the constructor of the effect that holds them.
    void BindFields(std::initializer_list<float*> fields, CEffectSlider* sliders);

    void GetValues(double* values) override;
    void SetValues(const double* values) override;
    float GetParameterValue(int index) override;
    void SetParameterValue(int index, float value) override;
    bool OnCommand(int id, int code) override;
    int SliderParameter(HWND slider) override;

    // The state that follows from the fields. Caller holds the lock.
    virtual void FieldsChanged() {}
    // The value of what was typed into a parameter's edit box, inside its range.
    virtual float TypedValue(int index, float typed) = 0;

private:
    static constexpr int kMaxFields = 8;

    // Caller holds the lock.
    void Store(int index, double value);

    const FieldLayout& mLayout;
    float* mFields[kMaxFields] = {};
    CEffectSlider* mFieldSliders = nullptr;
};
} // namespace fxframe
