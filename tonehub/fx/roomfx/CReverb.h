// The reverb effect on the reverberation model.
#pragma once

#include "common/FxFrame.h"
#include "revmodel.h"

namespace roomfx
{
struct ReverbSettingsRecord
{
    fxframe::SettingsHeader header;
    double mode;
    double roomsize;
    double damp;
    double width;
    double wet;
    double dry;
};
static_assert(sizeof(ReverbSettingsRecord) == 192);
static_assert(offsetof(ReverbSettingsRecord, mode) == 144);
static_assert(offsetof(ReverbSettingsRecord, dry) == 184);

class CReverb : public fxframe::CBuiltInEffect
{
public:
    // The longest tail reported, in milliseconds.
    static constexpr float kMaxTailMs = 60000.0f;

    CReverb();
    ~CReverb() override;

    void Reset(bool force) override;
    float GetEffectTailLength() override;
    bool IsDone() override;

    revmodel& Model() { return mModel; }

    void OnInitDialog() override;
    void SetSlidersToValue() override;
    void OnSliderChanged() override;
    void PaintSliderText() override;

    CEffectSlider& getRoomSlider() { return mSliders[0]; }
    CEffectSlider& getDampSlider() { return mSliders[1]; }
    CEffectSlider& getWidthSlider() { return mSliders[2]; }
    CEffectSlider& getWetSlider() { return mSliders[3]; }
    CEffectSlider& getDrySlider() { return mSliders[4]; }

protected:
    void GetValues(double* values) override;
    void SetValues(const double* values) override;
    float GetParameterValue(int index) override;
    void SetParameterValue(int index, float value) override;
    void ProcessFrames(float* frames, int count) override;
    bool OnCommand(int id, int code) override;
    int SliderParameter(HWND slider) override;

private:
    void SetParameterLocked(int index, double value);

    revmodel mModel;
    CEffectSlider mSliders[5];
};
} // namespace roomfx
