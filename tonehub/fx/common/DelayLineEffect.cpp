#include "common/DelayLineEffect.h"

#include "common/DelayMemory.h"

#include <cstdlib>

namespace fxframe
{
CDelayLineEffect::CDelayLineEffect(const EffectInfo& info, const FieldLayout& layout, int maxDelayMs, float delayMs)
    : CFieldEffect(info, layout), mDelayTime(delayMs), mMaxDelayMs(maxDelayMs)
{
}

CDelayLineEffect::~CDelayLineEffect()
{
    std::free(mBuffer);
}

void CDelayLineEffect::init()
{
    const int needed = static_cast<int>(mSampleRate * mMaxDelayMs * 0.001);
    RenewDelayMemory(mStateLock, mBuffer, mCapacity, needed, [this] {
        mRegionEnd = std::min(static_cast<int>(mDelayTime * mSampleRate * 0.002), 2 * mCapacity);
        RingRenewed();
    });
}

void CDelayLineEffect::Reset(bool force)
{
    const float rate = CurrentMixerRate(this);
    if (rate == mSampleRate && !force)
        return;
    {
        std::lock_guard<std::mutex> guard(mStateLock);
        mSampleRate = rate;
    }
    init();
}

void CDelayLineEffect::FieldsChanged()
{
    mRegionEnd = std::min(2 * static_cast<int>(mDelayTime * mSampleRate * 0.001), 2 * mCapacity);
}

CSweptDelayEffect::CSweptDelayEffect(const EffectInfo& info, const FieldLayout& layout, int maxDelayMs, float delayMs,
                                     float lfoRateHz)
    : CDelayLineEffect(info, layout, maxDelayMs, delayMs), mLFORate(lfoRateHz)
{
}

void CSweptDelayEffect::RingRenewed()
{
    UpdatePeriod();
    mLFOPhase = 0;
}

void CSweptDelayEffect::FieldsChanged()
{
    CDelayLineEffect::FieldsChanged();
    UpdatePeriod();
    mLFOPhase = Wrap(mLFOPhase, mLFOPeriod);
}
} // namespace fxframe
