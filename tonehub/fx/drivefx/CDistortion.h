// The distortion effect: an arctangent waveshaper with input gain, drive and
// output gain, sample by sample.
#pragma once

#include "common/FieldEffect.h"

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

class CDistortion : public fxframe::CFieldEffect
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

    CEffectSlider& getPreGainSlider() { return mSliders[0]; }
    CEffectSlider& getDistortionSlider() { return mSliders[1]; }
    CEffectSlider& getPostGainSlider() { return mSliders[2]; }

protected:
    void ProcessFrames(float* frames, int count) override;
    float TypedValue(int index, float typed) override;

private:
    float mPreGain = 100.0f;
    float mDistortion = 15.0f;
    float mPostGain = 100.0f;
    CEffectSlider mSliders[3];
};
} // namespace drivefx
