#include "tonehub/mixer/SlewLimiter.h"

void SlewLimiter::Init(double largestStep)
{
    mLargestStep = largestStep;
    mCurrent = 0.0;
    mLastInput = 0.0;
    mFirst = true;
}

double SlewLimiter::Step(double input)
{
    mLastInput = input;
    if (mFirst)
    {
        mFirst = false;
        mCurrent = input;
        return input;
    }
    double x = input;
    if (x - mCurrent > mLargestStep)
        x = mCurrent + mLargestStep;
    else if (mCurrent - x > mLargestStep)
        x = mCurrent - mLargestStep;
    mCurrent = x;
    return x;
}
