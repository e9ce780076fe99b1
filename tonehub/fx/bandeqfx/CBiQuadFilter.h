// One biquad section of the equalizer, designed in single precision with the
// usual cookbook formulas and run in direct form I.
#pragma once

#include <cstdint>
#include <cstring>

namespace bandeqfx
{
class CBiQuadFilter
{
public:
    enum Type : std::int32_t
    {
        kPeaking = 0,
        kLowShelf = 1,
        kHighShelf = 2,
        kLowPass = 3,
        kHighPass = 4,
        kBandPass = 5,
        kNotch = 6,
    };

    CBiQuadFilter(int type, float frequency, float gain, float sampleRate);
    virtual ~CBiQuadFilter() = default;

    void SetGain(float gain);
    void SetFrequency(float frequency);
    void SetBandwidth(float octaves);
    // A new rate clears the history.
    void SetSampleRate(float rate);
    void ClearHistory() { mX1 = mX2 = mY1 = mY2 = 0.0f; }
    float GetGain() const { return mGain; }
    float GetFrequency() const { return mFrequency; }
    void GetCoefficients(float& b0, float& b1, float& b2, float& a1, float& a2) const
    {
        b0 = mB0;
        b1 = mB1;
        b2 = mB2;
        a1 = mA1;
        a2 = mA2;
    }

    // Audio thread.
    inline float Process(float x)
    {
        float y = mB0 * x + mB1 * mX1 + mB2 * mX2 - mA1 * mY1 - mA2 * mY2;
        std::uint32_t bits;
        std::memcpy(&bits, &y, 4);
        if ((bits & 0x7F800000u) == 0)
            y = 0.0f; // zero or a denormal
        mX2 = mX1;
        mX1 = x;
        mY2 = mY1;
        mY1 = y;
        return y;
    }

private:
    void Design();

    std::int32_t mType;
    float mA = 1.0f;
    float mGain;
    float mFrequency;
    float mBandwidth = 1.0f;
    float mSampleRate;
    float mSinW0 = 0.0f, mCosW0 = 0.0f, mW0 = 0.0f;
    float mAlpha = 0.0f;
    float mShelf = 0.0f;
    float mB0 = 1.0f, mB1 = 0.0f, mB2 = 0.0f, mA1 = 0.0f, mA2 = 0.0f;
    float mX1 = 0.0f, mX2 = 0.0f, mY1 = 0.0f, mY2 = 0.0f;
};
} // namespace bandeqfx
