// One second-order IIR section after the audio-EQ cookbook (bandwidth form of
// alpha, shelf slope 1), run sample by sample in Direct Form I.
#pragma once

#include <cstdint>
#include <cstring>

enum BiQuadType : std::int32_t
{
    kBiQuadPeaking = 0,
    kBiQuadLowShelf = 1,
    kBiQuadHighShelf = 2,
    kBiQuadLowPass = 3,
    kBiQuadHighPass = 4,
    kBiQuadBandPass = 5,
    kBiQuadNotch = 6,
};

class CBiQuadFilter
{
public:
    // Bandwidth 1 octave; coefficients and history zero until CalculateCoefficients.
    CBiQuadFilter(int type, float frequency, float gainDb, float sampleRate);
    virtual ~CBiQuadFilter() = default;

    // These store the value only; CalculateCoefficients makes it effective.
    void SetGain(float dB) { mGainDb = dB; }
    void SetFrequency(float hz) { mFrequency = hz; }
    void SetBandwidth(float octaves) { mBandwidth = octaves; }
    void SetSampleRate(float hz) { mSampleRate = hz; }

    void CalculateCoefficients();
    void ClearHistory();

    // Audio thread: one step, denormal results flushed to zero.
    inline float ProcessSample(float in)
    {
        float out = mB0 * in + mB1 * mX1 + mB2 * mX2 - mA1 * mY1 - mA2 * mY2;
        if (IsZeroOrDenormal(out))
            out = 0.0f;
        mX2 = mX1;
        mX1 = in;
        mY2 = mY1;
        mY1 = out;
        return out;
    }

    int GetType() const { return mType; }
    float GetGain() const { return mGainDb; }
    float GetFrequency() const { return mFrequency; }
    float GetBandwidth() const { return mBandwidth; }
    float GetSampleRate() const { return mSampleRate; }
    float GetLinearGain() const { return mA; }
    // b0, b1, b2, a1, a2 (normalised by a0).
    void GetCoefficients(float out[5]) const;

    // Audio thread: the left and right sections over n interleaved stereo
    // frames in place; the same steps as ProcessSample, with the state held
    // in registers for the block.
    static void ProcessStereo(CBiQuadFilter& left, CBiQuadFilter& right, float* frames, int n);

    static inline bool IsZeroOrDenormal(float x)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        return (bits & 0x7f800000u) == 0;
    }

private:
    std::int32_t mType;
    float mA = 0.0f;
    float mGainDb;
    float mFrequency;
    float mBandwidth = 1.0f;
    float mSampleRate;
    float mSinW0 = 0.0f, mCosW0 = 0.0f, mW0 = 0.0f, mAlpha = 0.0f, mBeta = 0.0f;
    float mB0 = 0.0f, mB1 = 0.0f, mB2 = 0.0f, mA1 = 0.0f, mA2 = 0.0f;
    float mX1 = 0.0f, mX2 = 0.0f, mY1 = 0.0f, mY2 = 0.0f;
};
