// The graphic equalizer effect: ten bands of +-18 dB and an output gain.
#pragma once

#include "common/FxFrame.h"
#include "TenBandEQ.h"

namespace bandeqfx
{
// The settings record (also the first-generation preset record).
struct EQSettingsRecord
{
    fxframe::SettingsHeader header;
    double gains[20]; // low shelf L/R, high shelf L/R, 63 Hz ... 8 kHz L/R
    double outputGain;
};
static_assert(sizeof(EQSettingsRecord) == 312);
static_assert(offsetof(EQSettingsRecord, gains) == 144);
static_assert(offsetof(EQSettingsRecord, outputGain) == 304);

class CGraphicEQ : public fxframe::CBuiltInEffect
{
public:
    CGraphicEQ();
    ~CGraphicEQ() override;

    void Reset(bool force) override;
    float GetEffectTailLength() override { return 0.0f; }

    void OnInitDialog() override;
    void SetSlidersToValue() override;
    void OnSliderChanged() override;
    void PaintSliderText() override;

    float GetFilterGain(int filter) const { return mEQ->GetGain(filter); }
    double GetOutputGain() const { return mOutputGain; }
    TenBandEQ& Equalizer() { return *mEQ; }

    CEffectSlider& get32Slider() { return mSliders[0]; }
    CEffectSlider& get63Slider() { return mSliders[1]; }
    CEffectSlider& get125Slider() { return mSliders[2]; }
    CEffectSlider& get250Slider() { return mSliders[3]; }
    CEffectSlider& get500Slider() { return mSliders[4]; }
    CEffectSlider& get1KSlider() { return mSliders[5]; }
    CEffectSlider& get2KSlider() { return mSliders[6]; }
    CEffectSlider& get4KSlider() { return mSliders[7]; }
    CEffectSlider& get8KSlider() { return mSliders[8]; }
    CEffectSlider& get16KSlider() { return mSliders[9]; }
    CEffectSlider& getOutputSlider() { return mSliders[10]; }

protected:
    void GetValues(double* values) override;
    void SetValues(const double* values) override;
    float GetParameterValue(int index) override;
    void SetParameterValue(int index, float value) override;
    void ProcessFrames(float* frames, int count) override;
    bool OnCommand(int id, int code) override;
    int SliderParameter(HWND slider) override;

private:
    // The left filter of a parameter's band (0 low shelf ... 9 high shelf).
    static int LeftFilterOfBand(int band);
    void SetBandGain(int band, float gain);

    double mOutputGain = 0.0;
    TenBandEQ* mEQ;
    CEffectSlider mSliders[11];
};
} // namespace bandeqfx
