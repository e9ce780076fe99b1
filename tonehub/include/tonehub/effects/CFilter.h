// Finite-impulse-response filter over 8-bit unsigned or 16-bit signed PCM,
// mono or interleaved stereo.
#pragma once

#include "tonehub/effects/CEffect.h"

#include <cstdint>

class CFilter : public CEffect
{
public:
    CFilter(int taps, int stereo);
    CFilter(const CFilter& other);
    CFilter& operator=(const CFilter&) = delete;
    ~CFilter() override;

    CEffect* Copy() override;
    void Flush() override;
    using CEffect::Work;
    // Filters `in` into `out` (in place when out is null); returns 1.
    virtual int Work(_bufferType* in, _bufferType* out);

    // Installs a copy of `count` coefficients (c[0] applies to the newest sample)
    // with zeroed histories.
    void SetCoefficients(int count, const double* coefficients, int stereo, long unused = 0);
    // Designs a Hamming-windowed sinc low-pass and installs it.
    void UpdateFilterSettings(int taps, int stereo, long sampleRate, long cutoff, long unused = 0);

    TEffectType Type() const { return kEffectTypeFilter; }
    int GetTapCount() const { return mTaps; }
    const double* GetCoefficients() const { return mCoefficients; }
    bool HasRightHistory() const { return mRightHistory != nullptr; }
    const std::int32_t* GetLeftHistory() const { return mLeftHistory; }
    const std::int32_t* GetRightHistory() const { return mRightHistory; }

protected:
    std::int32_t mStereo;
    std::int32_t mTaps;
    double* mCoefficients = nullptr;
    std::int32_t* mRightHistory = nullptr;
    std::int32_t* mLeftHistory = nullptr;
};
