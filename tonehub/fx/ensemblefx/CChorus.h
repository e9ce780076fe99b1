// The chorus effect: a stereo delay ring whose read position a sine LFO
// sweeps, mixed with the dry signal; no feedback.
#pragma once

#include "common/DelayLineEffect.h"

namespace ensemblefx
{
struct ChorusSettingsRecord
{
    fxframe::SettingsHeader header;
    double delayMs;
    double lfoRateHz;
    double lfoAmplitudeMs;
    double wet;
    double dry;
};
static_assert(sizeof(ChorusSettingsRecord) == 184);
static_assert(offsetof(ChorusSettingsRecord, dry) == 176);

class CChorus : public fxframe::CSweptDelayEffect
{
public:
    CChorus();
    ~CChorus() override;

    float GetEffectTailLength() override { return 50.0f; }
    int GetRingFrames() const { return mRegionEnd / 2; }
    float GetLastLeft() const { return mLastLeft; }
    const float* GetBuffer() const { return mBuffer; }

    CEffectSlider& getDelaySlider() { return mSliders[0]; }
    CEffectSlider& getLFORateSlider() { return mSliders[1]; }
    CEffectSlider& getLFOAmpSlider() { return mSliders[2]; }
    CEffectSlider& getWetSlider() { return mSliders[3]; }
    CEffectSlider& getDrySlider() { return mSliders[4]; }

protected:
    void ProcessFrames(float* frames, int count) override;
    float TypedValue(int index, float typed) override;

private:
    float mWetLevel = 0.25f;
    float mDryLevel = 1.0f;
    float mLFOAmplitude = 2.0f;
    CEffectSlider mSliders[5];
};
} // namespace ensemblefx
