// The delay effect: a stereo feedback delay of up to two seconds with a
// panned echo, mixed with the dry signal.
#pragma once

#include "common/DelayLineEffect.h"

namespace echofx
{
struct DelaySettingsRecord
{
    fxframe::SettingsHeader header;
    double delayMs;
    double feedback;
    double wet;
    double dry;
    double pan;
};
static_assert(sizeof(DelaySettingsRecord) == 184);
static_assert(offsetof(DelaySettingsRecord, pan) == 176);

class CDelay : public fxframe::CDelayLineEffect
{
public:
    CDelay();
    ~CDelay() override;

    float GetEffectTailLength() override;
    // True when no sample of the ring is louder than 0.001.
    bool IsDone() override;

    int GetCursor() const { return mCursor; }
    float GetLeftGain() const { return mLeftGain; }
    float GetRightGain() const { return mRightGain; }
    static const float* PanTable();

    void OnInitDialog() override;

    CEffectSlider& getDelaySlider() { return mSliders[0]; }
    CEffectSlider& getFeedbackSlider() { return mSliders[1]; }
    CEffectSlider& getPanSlider() { return mSliders[2]; }
    CEffectSlider& getWetSlider() { return mSliders[3]; }
    CEffectSlider& getDrySlider() { return mSliders[4]; }

protected:
    void ProcessFrames(float* frames, int count) override;
    // The echo restarts at the ring's start.
    void RingRenewed() override { mCursor = 0; }
    float TypedValue(int index, float typed) override;

private:
    float mFeedbackGain = 0.3f;
    float mWetLevel = 0.4f;
    float mLeftGain = 0.0f;
    float mRightGain = 0.0f;
    float mDryLevel = 1.0f;
    int mCursor = 0; // frame
    float mPan = 0.0f;
    CEffectSlider mSliders[5];
};
} // namespace echofx
