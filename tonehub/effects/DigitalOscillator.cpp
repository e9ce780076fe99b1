#include "tonehub/effects/DigitalOscillator.h"

#include <juce_core/juce_core.h>

#include <cmath>

DigitalOscillator::DigitalOscillator() : mGenerator(new juce::Random(juce::Time::currentTimeMillis()))
{
    mFrequency = 440.0;
    const int rate = GetSharedSampleRate();
    mIncrement = rate >= 1 ? 440.0 / rate : 0.0;
}

DigitalOscillator::~DigitalOscillator()
{
    delete mGenerator;
}

double DigitalOscillator::Draw()
{
    const double x = std::fabs(mGenerator->nextDouble());
    return x - std::trunc(x);
}

void DigitalOscillator::ResetCycle()
{
    mCycle = 0.0;
    mNewRandom = true;
    mSampleAndHold = Draw();
}

void DigitalOscillator::SetCycle(double cycle)
{
    const double old = mCycle;
    mCycle = cycle - std::trunc(cycle);
    if (mCycle < old)
    {
        mNewRandom = true;
        mSampleAndHold = Draw();
    }
}

void DigitalOscillator::SetFrequency(double hz)
{
    mFrequency = hz;
    const int rate = GetSharedSampleRate();
    mIncrement = rate >= 1 ? hz / rate : 0.0;
}

// --- Audio thread (the parameter control reads these per block or sample).

double DigitalOscillator::GetPulseValue()
{
    return mCycle < mPulseWidth ? 1.0 : 0.0;
}

double DigitalOscillator::GetSquareValue()
{
    return mCycle < 0.5 ? 1.0 : 0.0;
}

double DigitalOscillator::GetSawtoothValue()
{
    return 1.0 - mCycle;
}

double DigitalOscillator::GetRampValue()
{
    return mCycle;
}

double DigitalOscillator::GetTriangleValue()
{
    return mCycle < 0.5 ? 2.0 * mCycle : 2.0 * (1.0 - mCycle);
}

double DigitalOscillator::GetSineValue()
{
    double value = 0.0;
    if (mFrequency >= 1.0 && LookUpSine(mCycle, &value))
        return value;
    return GetPureSineValue();
}

void DigitalOscillator::AdvanceSample(int samples)
{
    mCycle += samples == 1 ? mIncrement : mIncrement * samples;
    if (mCycle >= 1.0)
    {
        mSampleAndHold = Draw();
        mCycle -= std::trunc(mCycle);
    }
    else if (mCycle < 0.0)
    {
        mCycle = mCycle + 1.0 - std::trunc(mCycle);
    }
    mNewRandom = true;
}

double DigitalOscillator::GetRandomValue()
{
    if (mNewRandom)
    {
        mNewRandom = false;
        mRandom = Draw();
    }
    return mRandom;
}
