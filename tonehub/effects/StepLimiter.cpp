#include "tonehub/effects/StepLimiter.h"

double StepLimiter::Step(double target)
{
    mTarget = target;
    if (mFirst)
    {
        mFirst = false;
        mCurrent = target;
        return mCurrent;
    }
    if (target > mCurrent + mMaxStep)
        mCurrent += mMaxStep;
    else if (target < mCurrent - mMaxStep)
        mCurrent -= mMaxStep;
    else
        mCurrent = target;
    return mCurrent;
}
