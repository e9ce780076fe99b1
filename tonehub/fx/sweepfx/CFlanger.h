// The flanger effect: a short stereo delay line swept by a sine LFO, with
// feedback, mixed with the dry signal.
#pragma once

#include "common/DelayLineEffect.h"

namespace sweepfx
{
struct FlangerSettingsRecord
{
    fxframe::SettingsHeader header;
    double delayMs;
    double feedback;
    double lfoRateHz;
    double wet;
    double dry;
};
static_assert(sizeof(FlangerSettingsRecord) == 184);
static_assert(offsetof(FlangerSettingsRecord, dry) == 176);

class CFlanger : public fxframe::CSweptDelayEffect
{
public:
    CFlanger();
    ~CFlanger() override;

    float GetEffectTailLength() override { return 20.0f; }

    int GetCapacity() const { return mCapacity; }
    int GetRegionFloats() const { return mRegionEnd; }
    int GetLFOPeriod() const { return mLFOPeriod; }
    int GetWritePos() const { return mWritePos; }
    int GetLFOPhase() const { return mLFOPhase; }
    float GetLastLeft() const { return mLastLeft; }
    const float* GetBuffer() const { return mBuffer; }

    CEffectSlider& getDelaySlider() { return mSliders[0]; }
    CEffectSlider& getFeedbackSlider() { return mSliders[1]; }
    CEffectSlider& getLFORateSlider() { return mSliders[2]; }
    CEffectSlider& getWetSlider() { return mSliders[3]; }
    CEffectSlider& getDrySlider() { return mSliders[4]; }

protected:
    void ProcessFrames(float* frames, int count) override;
    // The LFO restarts; the write position stays inside the ring.
    void RingRenewed() override;
    float TypedValue(int index, float typed) override;

private:
    float mFeedbackGain = 0.5f;
    float mWetLevel = 0.25f;
    float mDryLevel = 1.0f;
    CEffectSlider mSliders[5];
};
} // namespace sweepfx
