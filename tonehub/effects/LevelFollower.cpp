#include "tonehub/effects/LevelFollower.h"

#include <algorithm>

LevelFollower::LevelFollower(double timeScale, double attack, double release, double current)
    : mCurrent(current), mAttack(attack), mRelease(release), mTimeScale(timeScale)
{
}

void LevelFollower::Init(double timeScale, double attack, double release, double current)
{
    mCurrent = current;
    mAttack = attack;
    mRelease = release;
    mTimeScale = timeScale;
}

double LevelFollower::Step(double input, double elapsed)
{
    if ((mAttack == 0.0 && mRelease == 0.0) || input == mCurrent)
    {
        mCurrent = input;
        return input;
    }
    if (input > mCurrent)
    {
        // A zero time moves at once.
        const double scale = mTimeScale * mAttack;
        mCurrent = scale > 0.0 ? std::min(input, mCurrent + elapsed / scale) : input;
    }
    else
    {
        const double scale = mTimeScale * mRelease;
        mCurrent = scale > 0.0 ? std::max(input, mCurrent - elapsed / scale) : input;
    }
    return mCurrent;
}
