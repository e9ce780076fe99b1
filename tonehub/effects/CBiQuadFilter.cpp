#include "tonehub/effects/CBiQuadFilter.h"

#include <cmath>

CBiQuadFilter::CBiQuadFilter(int type, float frequency, float gainDb, float sampleRate)
    : mType(type), mGainDb(gainDb), mFrequency(frequency), mSampleRate(sampleRate)
{
}

namespace
{
struct BiQuadSectionState
{
    float b0, b1, b2, a1, a2, x1, x2, y1, y2;

    inline float step(float in)
    {
        float out = b0 * in + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        if (CBiQuadFilter::IsZeroOrDenormal(out))
            out = 0.0f;
        x2 = x1;
        x1 = in;
        y2 = y1;
        y1 = out;
        return out;
    }
};
} // namespace

void CBiQuadFilter::ProcessStereo(CBiQuadFilter& left, CBiQuadFilter& right, float* frames, int n)
{
    BiQuadSectionState l{left.mB0, left.mB1, left.mB2, left.mA1, left.mA2, left.mX1, left.mX2, left.mY1, left.mY2};
    BiQuadSectionState r{right.mB0, right.mB1, right.mB2, right.mA1, right.mA2, right.mX1, right.mX2, right.mY1, right.mY2};
    for (int i = 0; i < n; ++i, frames += 2)
    {
        frames[0] = l.step(frames[0]);
        frames[1] = r.step(frames[1]);
    }
    left.mX1 = l.x1;
    left.mX2 = l.x2;
    left.mY1 = l.y1;
    left.mY2 = l.y2;
    right.mX1 = r.x1;
    right.mX2 = r.x2;
    right.mY1 = r.y1;
    right.mY2 = r.y2;
}

void CBiQuadFilter::ClearHistory()
{
    mX1 = mX2 = mY1 = mY2 = 0.0f;
}

void CBiQuadFilter::GetCoefficients(float out[5]) const
{
    out[0] = mB0;
    out[1] = mB1;
    out[2] = mB2;
    out[3] = mA1;
    out[4] = mA2;
}

void CBiQuadFilter::CalculateCoefficients()
{
    mA = static_cast<float>(std::pow(10.0, mGainDb * 0.025));

    // Outside 0 < f < rate/2 or with a bandwidth of 0 or less the cookbook
    // formulas give NaN or unstable poles: design at the nearest usable value.
    double frequency = mFrequency;
    double bandwidth = mBandwidth;
    const double rate = mSampleRate > 0.0f ? mSampleRate : 44100.0;
    if (!(frequency >= 1.0))
        frequency = 1.0;
    if (!(frequency <= rate * 0.499))
        frequency = rate * 0.499;
    if (!(bandwidth >= 0.001))
        bandwidth = 0.001;

    mW0 = static_cast<float>(2.0 * M_PI * frequency / rate);
    mSinW0 = std::sin(mW0);
    mCosW0 = std::cos(mW0);
    const double A = mA;
    const double s = mSinW0;
    const double c = mCosW0;
    // Near Nyquist or with a huge bandwidth the bandwidth form overflows: a
    // very large alpha is the same broadband response, and stays finite.
    double a = s * std::sinh(0.34657359027997264 * bandwidth * mW0 / s);
    if (!(a <= 1e4))
        a = 1e4;
    mAlpha = static_cast<float>(a);
    mBeta = static_cast<float>(std::sqrt(2.0 * A));
    const double alpha = mAlpha;
    const double beta = mBeta;

    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a0 = 1.0, a1 = 0.0, a2 = 0.0;
    switch (mType)
    {
    case kBiQuadPeaking:
        b0 = 1.0 + alpha * A;
        b1 = -2.0 * c;
        b2 = 1.0 - alpha * A;
        a0 = 1.0 + alpha / A;
        a1 = -2.0 * c;
        a2 = 1.0 - alpha / A;
        break;
    case kBiQuadLowShelf:
        b0 = A * ((A + 1.0) - (A - 1.0) * c + beta * s);
        b1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * c);
        b2 = A * ((A + 1.0) - (A - 1.0) * c - beta * s);
        a0 = (A + 1.0) + (A - 1.0) * c + beta * s;
        a1 = -2.0 * ((A - 1.0) + (A + 1.0) * c);
        a2 = (A + 1.0) + (A - 1.0) * c - beta * s;
        break;
    case kBiQuadHighShelf:
        b0 = A * ((A + 1.0) + (A - 1.0) * c + beta * s);
        b1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * c);
        b2 = A * ((A + 1.0) + (A - 1.0) * c - beta * s);
        a0 = (A + 1.0) - (A - 1.0) * c + beta * s;
        a1 = 2.0 * ((A - 1.0) - (A + 1.0) * c);
        a2 = (A + 1.0) - (A - 1.0) * c - beta * s;
        break;
    case kBiQuadLowPass:
    case kBiQuadHighPass:
    case kBiQuadBandPass:
    case kBiQuadNotch:
        if (mType == kBiQuadLowPass)
        {
            b0 = b2 = (1.0 - c) / 2.0;
            b1 = 1.0 - c;
        }
        else if (mType == kBiQuadHighPass)
        {
            b0 = b2 = (1.0 + c) / 2.0;
            b1 = -(1.0 + c);
        }
        else if (mType == kBiQuadBandPass)
        {
            b0 = alpha;
            b1 = 0.0;
            b2 = -alpha;
        }
        else
        {
            b0 = b2 = 1.0;
            b1 = -2.0 * c;
        }
        a0 = 1.0 + alpha;
        a1 = -2.0 * c;
        a2 = 1.0 - alpha;
        break;
    default:
        // No such type: pass the signal through.
        break;
    }
    mB0 = static_cast<float>(b0 / a0);
    mB1 = static_cast<float>(b1 / a0);
    mB2 = static_cast<float>(b2 / a0);
    mA1 = static_cast<float>(a1 / a0);
    mA2 = static_cast<float>(a2 / a0);
}
