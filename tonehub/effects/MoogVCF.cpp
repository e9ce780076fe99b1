#include "tonehub/effects/MoogVCF.h"

#include <cmath>

void MoogVCF::Reset()
{
    mLastCutoff = -1.0f;
    mLastResonance = -1.0f;
    mK = mG = mFeedback = 0.0;
    mZ1 = mZ2 = mZ3 = mZ4 = 0.0;
    mB1 = mB2 = mB3 = mB4 = 0.0;
    mY = 0.0;
}

float MoogVCF::Process(float input, float cutoff, float resonance, bool lowpass)
{
    // Coefficients follow the cutoff only when it moved by 1 % or more.
    if (std::fabs(cutoff - mLastCutoff) >= std::fabs(mLastCutoff) * 0.01f)
    {
        mLastCutoff = cutoff;
        mLastResonance = resonance;
        const double f = static_cast<double>(cutoff * cutoff * cutoff);
        const double h = f * 0.5;
        mK = 1.8409 * h - 3.9364 * h * h + 0.9968;
        const double w = -h * (3.1378227424054854 + 5.8842030401736825 * h * h * h + 1.5566591598537425 * h * h -
                               2.038893632179776 * h);
        // Rational form of 1 - e^w.
        const double w2 = w * w;
        const double p = w2 * w2 + 20.0 * w2 * w + 180.0 * w2 + 840.0 * w + 1680.0;
        const double q = w2 * w2 - 20.0 * w2 * w + 180.0 * w2 - 840.0 * w + 1680.0;
        mG = 1.0 - p / q;
        mFeedback = resonance != 0.0f ? 0.94 * resonance * mK : 0.0;
    }
    else if (resonance != mLastResonance)
    {
        if (resonance > 4.0f)
        {
            mLastResonance = 4.0f;
            mFeedback = 3.76 * mK;
        }
        else if (resonance > 0.0f)
        {
            mLastResonance = resonance;
            mFeedback = 0.94 * resonance * mK;
        }
        else
        {
            mLastResonance = 0.0f;
            mFeedback = 0.0;
        }
    }

    double x = input;
    if (x > 3.0)
        x = 3.0;
    else if (x < -3.0)
        x = -3.0;

    const double a1 = (x - mFeedback * mY - mZ1) * mG + mZ1;
    const double a2 = (a1 - mZ2) * mG + mZ2;
    const double a3 = (a2 - mZ3) * mG + mZ3;
    const double a4 = (a3 - mZ4) * mG + mZ4;

    mB1 = (x - mFeedback * (a4 + mZ4) * 0.5 - a1) * mG + a1;
    mB2 = (mB1 - a2) * mG + a2;
    mB3 = (mB2 - a3) * mG + a3;
    mB4 = (mB3 - a4) * mG + a4;
    mZ1 = mB1;
    mZ2 = mB2;
    mZ3 = mB3;
    mZ4 = mB4;
    mY = (mB4 + a4) * 0.5;

    return static_cast<float>(lowpass ? mY : x - mY);
}
