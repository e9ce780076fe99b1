// Effects on a stereo delay ring whose used part follows a delay field; the
// swept kind moves its read position with a sine LFO.
#pragma once

#include "common/FieldEffect.h"

#include <algorithm>
#include <cmath>

namespace fxframe
{
class CDelayLineEffect : public CFieldEffect
{
public:
    // The ring holds maxDelayMs at the current rate; delayMs is the delay field's start.
    CDelayLineEffect(const EffectInfo& info, const FieldLayout& layout, int maxDelayMs, float delayMs);
    ~CDelayLineEffect() override;

    void Reset(bool force) override;
    // Sets the delay memory up for the current rate (not on the audio thread).
    void init();

    int GetCapacity() const { return mCapacity; }
    int GetRegionFloats() const { return mRegionEnd; }

protected:
    // The ring was made anew (zeroed). Caller holds the lock.
    virtual void RingRenewed() {}
    // The used part of the ring from the delay field.
    void FieldsChanged() override;

    float mDelayTime; // milliseconds
    float* mBuffer = nullptr;
    int mCapacity = 0;  // frames
    int mRegionEnd = 0; // floats from the start of mBuffer
    float mLastLeft = 0.0f;
    float mLastRight = 0.0f;

private:
    const int mMaxDelayMs;
};

class CSweptDelayEffect : public CDelayLineEffect
{
public:
    CSweptDelayEffect(const EffectInfo& info, const FieldLayout& layout, int maxDelayMs, float delayMs,
                      float lfoRateHz);

    int GetLFOPeriod() const { return mLFOPeriod; }
    int GetWritePos() const { return mWritePos; }
    int GetLFOPhase() const { return mLFOPhase; }

protected:
    // The LFO restarts.
    void RingRenewed() override;
    // The used part of the ring and the LFO period; the phase stays inside it.
    void FieldsChanged() override;

    // The LFO at the current phase, -1 .. 1. Audio thread.
    float Sweep() const
    {
        const float ratio = static_cast<float>(mLFOPhase) / static_cast<float>(mLFOPeriod);
        return static_cast<float>(std::sin(ratio * 6.283185307179586));
    }
    void AdvanceSweep() { mLFOPhase = (mLFOPhase + 1) % mLFOPeriod; }

    float mLFORate; // Hz
    int mLFOPeriod = 1;
    int mWritePos = 0;
    int mLFOPhase = 0;

private:
    void UpdatePeriod() { mLFOPeriod = std::max(1, static_cast<int>(mSampleRate / mLFORate)); }
};
} // namespace fxframe
