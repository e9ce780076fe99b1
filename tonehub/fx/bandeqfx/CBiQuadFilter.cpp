#include "CBiQuadFilter.h"

#include <cmath>

namespace bandeqfx
{
CBiQuadFilter::CBiQuadFilter(int type, float frequency, float gain, float sampleRate)
    : mType(type), mGain(gain), mFrequency(frequency), mSampleRate(sampleRate)
{
    Design();
}

void CBiQuadFilter::SetGain(float gain)
{
    mGain = gain;
    Design();
}

void CBiQuadFilter::SetFrequency(float frequency)
{
    mFrequency = frequency;
    Design();
}

void CBiQuadFilter::SetBandwidth(float octaves)
{
    mBandwidth = octaves;
    Design();
}

void CBiQuadFilter::SetSampleRate(float rate)
{
    mSampleRate = rate;
    ClearHistory();
    Design();
}

void CBiQuadFilter::Design()
{
    const float A = static_cast<float>(std::pow(10.0, mGain * 0.025));
    mA = A;
    mW0 = static_cast<float>(2.0 * M_PI * mFrequency / mSampleRate);
    mSinW0 = static_cast<float>(std::sin(mW0));
    mCosW0 = static_cast<float>(std::cos(mW0));
    const float sn = mSinW0;
    const float cs = mCosW0;
    float b0, b1, b2, a0, a1, a2;
    if (mType == kLowShelf || mType == kHighShelf)
    {
        mShelf = std::sqrt(2.0f * A);
        const float s = mShelf * sn;
        if (mType == kLowShelf)
        {
            b0 = A * ((A + 1) - (A - 1) * cs + s);
            b1 = 2 * A * ((A - 1) - (A + 1) * cs);
            b2 = A * ((A + 1) - (A - 1) * cs - s);
            a0 = (A + 1) + (A - 1) * cs + s;
            a1 = -2 * ((A - 1) + (A + 1) * cs);
            a2 = (A + 1) + (A - 1) * cs - s;
        }
        else
        {
            b0 = A * ((A + 1) + (A - 1) * cs + s);
            b1 = -2 * A * ((A - 1) + (A + 1) * cs);
            b2 = A * ((A + 1) + (A - 1) * cs - s);
            a0 = (A + 1) - (A - 1) * cs + s;
            a1 = 2 * ((A - 1) - (A + 1) * cs);
            a2 = (A + 1) - (A - 1) * cs - s;
        }
    }
    else
    {
        mAlpha = static_cast<float>(sn * std::sinh(0.34657359027997264 * mBandwidth * mW0 / sn));
        const float alpha = mAlpha;
        switch (mType)
        {
        case kPeaking:
            b0 = 1 + alpha * A;
            b1 = -2 * cs;
            b2 = 1 - alpha * A;
            a0 = 1 + alpha / A;
            a1 = -2 * cs;
            a2 = 1 - alpha / A;
            break;
        case kLowPass:
            b0 = b2 = (1 - cs) / 2;
            b1 = 1 - cs;
            a0 = 1 + alpha, a1 = -2 * cs, a2 = 1 - alpha;
            break;
        case kHighPass:
            b0 = b2 = (1 + cs) / 2;
            b1 = -(1 + cs);
            a0 = 1 + alpha, a1 = -2 * cs, a2 = 1 - alpha;
            break;
        case kBandPass:
            b0 = alpha, b1 = 0, b2 = -alpha;
            a0 = 1 + alpha, a1 = -2 * cs, a2 = 1 - alpha;
            break;
        default: // notch
            b0 = 1, b1 = -2 * cs, b2 = 1;
            a0 = 1 + alpha, a1 = -2 * cs, a2 = 1 - alpha;
            break;
        }
    }
    mB0 = b0 / a0;
    mB1 = b1 / a0;
    mB2 = b2 / a0;
    mA1 = a1 / a0;
    mA2 = a2 / a0;
}
} // namespace bandeqfx
