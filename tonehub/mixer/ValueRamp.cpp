#include "tonehub/mixer/ValueRamp.h"

#include <cmath>

void ValueRamp::SetRampTime(double ms, double range)
{
    mConfigured = true;
    mRampTime = ms;
    mRange = range;
    const double frames = ms * 0.001 * mSampleRate;
    mStepSize = frames > 0.0 ? std::fabs(range) / frames : std::fabs(range);
    mStep = mCurrent > mTarget ? -mStepSize : mStepSize;
}

void ValueRamp::SetSampleRate(double rate)
{
    if (rate == mSampleRate)
        return;
    mSampleRate = rate;
    if (mConfigured)
        SetRampTime(mRampTime, mRange);
}

void ValueRamp::SetTarget(double x)
{
    if (x == mTarget)
        return;
    mTarget = x;
    if (x == mCurrent)
        return;
    if (mConfigured)
        mStep = x >= mCurrent ? mStepSize : -mStepSize;
    else
    {
        const double t = x >= mCurrent ? mDefaultRampTimeUp : mDefaultRampTimeDown;
        const double frames = t * 0.001 * mSampleRate;
        mStep = frames > 0.0 ? (x - mCurrent) / frames : 0.0;
    }
    if (mStep == 0.0)
        mCurrent = x;
    else
        mRising = mStep > 0.0;
}

void ValueRamp::Step()
{
    if (mResetPending)
    {
        mCurrent = mTarget;
        mResetPending = false;
    }
    if (mCurrent == mTarget)
        return;
    if (mRising)
        mCurrent = (mTarget - mCurrent > mStep) ? mCurrent + mStep : mTarget;
    else
        mCurrent = (mTarget - mCurrent < mStep) ? mCurrent + mStep : mTarget;
}
