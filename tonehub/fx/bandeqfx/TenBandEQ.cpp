#include "TenBandEQ.h"

namespace bandeqfx
{
TenBandEQ::TenBandEQ(float sampleRate) : mSampleRate(sampleRate)
{
    mFilters.reserve(kFilterCount);
    for (int ch = 0; ch < 2; ++ch)
        mFilters.emplace_back(CBiQuadFilter::kLowShelf, 32.0f, 0.0f, sampleRate);
    for (int ch = 0; ch < 2; ++ch)
        mFilters.emplace_back(CBiQuadFilter::kHighShelf, 16000.0f, 0.0f, sampleRate);
    for (float f : kPeakFrequencies)
        for (int ch = 0; ch < 2; ++ch)
            mFilters.emplace_back(CBiQuadFilter::kPeaking, f, 0.0f, sampleRate);
}

void TenBandEQ::SetSampleRate(float rate)
{
    mSampleRate = rate;
    for (CBiQuadFilter& f : mFilters)
        f.SetSampleRate(rate);
}
} // namespace bandeqfx
