#include "tonehub/effects/CompressorFollower.h"

#include <limits>

CompressorFollower::CompressorFollower(double attackMs, double releaseMs, double start, double sampleRate)
    : mSampleRate(sampleRate > 0.0 ? sampleRate : 44100.0),
      mMsPerSample(1000.0 / mSampleRate),
      mCurrent(start),
      mAttack(attackMs),
      mRelease(releaseMs)
{
    UpdateSteps();
}

void CompressorFollower::SetAttack(double ms)
{
    mAttack = ms;
    UpdateSteps();
}

void CompressorFollower::SetSampleRate(double rate)
{
    if (rate <= 0.0)
        return;
    mSampleRate = rate;
    mMsPerSample = 1000.0 / rate;
    UpdateSteps();
}

void CompressorFollower::UpdateSteps()
{
    const double unlimited = std::numeric_limits<double>::infinity();
    mRiseStep = mAttack > 0.0 ? mMsPerSample / mAttack : unlimited;
    mFallStep = mRelease > 0.0 ? mMsPerSample / mRelease : unlimited;
}
