// Ten stereo bands: a low shelf at 32 Hz, peaking bands from 63 Hz to 8 kHz
// and a high shelf at 16 kHz; bands at or above half the rate are skipped.
#pragma once

#include "CBiQuadFilter.h"

#include <vector>

namespace bandeqfx
{
class TenBandEQ
{
public:
    // Filter indices: low shelf L/R, high shelf L/R, then 63 Hz ... 8 kHz L/R.
    enum : int
    {
        kLowShelfL = 0,
        kLowShelfR = 1,
        kHighShelfL = 2,
        kHighShelfR = 3,
        kFirstPeakL = 4,
        kFilterCount = 20,
    };

    explicit TenBandEQ(float sampleRate);
    virtual ~TenBandEQ() = default;

    float GetGain(int filter) const { return mFilters[static_cast<size_t>(filter)].GetGain(); }
    void SetGain(int filter, float gain) { mFilters[static_cast<size_t>(filter)].SetGain(gain); }
    void SetSampleRate(float rate);
    float GetSampleRate() const { return mSampleRate; }
    const CBiQuadFilter& Filter(int filter) const { return mFilters[static_cast<size_t>(filter)]; }

    // Audio thread: one stereo frame in place.
    inline void ProcessFrame(float& left, float& right)
    {
        const float half = mSampleRate * 0.5f;
        for (int band = 0; band < 8; ++band)
        {
            const float f = kPeakFrequencies[band];
            if (f >= 4000.0f && !(half > f))
                break;
            left = mFilters[static_cast<size_t>(kFirstPeakL + 2 * band)].Process(left);
            right = mFilters[static_cast<size_t>(kFirstPeakL + 2 * band + 1)].Process(right);
        }
        if (half > 16000.0f)
        {
            left = mFilters[kHighShelfL].Process(left);
            right = mFilters[kHighShelfR].Process(right);
        }
        left = mFilters[kLowShelfL].Process(left);
        right = mFilters[kLowShelfR].Process(right);
    }

    static constexpr float kPeakFrequencies[8] = {63, 125, 250, 500, 1000, 2000, 4000, 8000};

private:
    float mSampleRate;
    std::vector<CBiQuadFilter> mFilters;
};
} // namespace bandeqfx
