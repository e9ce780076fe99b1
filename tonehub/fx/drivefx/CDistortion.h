// The distortion effect: an arctangent waveshaper with input gain, drive and
// output gain, sample by sample.
#pragma once

#include "common/FxFrame.h"

namespace drivefx
{
struct DistortionSettingsRecord
{
    fxframe::SettingsHeader header;
    double preGain;
    double distortion;
    double postGain;
};
static_assert(sizeof(DistortionSettingsRecord) == 168);
static_assert(offsetof(DistortionSettingsRecord, postGain) == 160);

class CDistortion : public fxframe::CBuiltInEffect
{
public:
    CDistortion();
    ~CDistortion() override;

    void Reset(bool force) override;
    float GetEffectTailLength() override { return 0.0f; }
    bool IsDone() override { return true; }
    void init() {}

    // The transfer curve of one sample.
    static float Shape(float sample, float preGain, float distortion, float postGain);

    void OnInitDialog() override;
    void SetSlidersToValue() override;
    void OnSliderChanged() override;
    void PaintSliderText() override;

    CEffectSlider& getPreGainSlider() { return mSliders[0]; }
    CEffectSlider& getDistortionSlider() { return mSliders[1]; }
    CEffectSlider& getPostGainSlider() { return mSliders[2]; }

protected:
    void GetValues(double* values) override;
    void SetValues(const double* values) override;
    float GetParameterValue(int index) override;
    void SetParameterValue(int index, float value) override;
    void ProcessFrames(float* frames, int count) override;
    bool OnCommand(int id, int code) override;
    int SliderParameter(HWND slider) override;

private:
    void Store(int index, double value);

    float mPreGain = 100.0f;
    float mDistortion = 15.0f;
    float mPostGain = 100.0f;
    CEffectSlider mSliders[3];
};
} // namespace drivefx
