#include "tonehub/effects/CParametricEQ.h"

#include "EngineSampleRate.h"
#include "tonehub/effects/CBiQuadFilter.h"
#include "tonehub/mixer/InterlacedAudioBuffer.h"

CParametricEQ::CParametricEQ() : mSampleRate(static_cast<float>(MixerSampleRate(GetSoundEngineGlobal())))
{
    static const int types[6] = {kBiQuadLowShelf, kBiQuadPeaking, kBiQuadPeaking,
                                 kBiQuadPeaking,  kBiQuadPeaking, kBiQuadHighShelf};
    const float frequencies[6] = {mLowFrequency,  mLowFrequency,  mMid1Frequency,
                                  mMid2Frequency, mHighFrequency, mHighFrequency};
    for (int i = 0; i < 12; ++i)
        mFilters[i] = new CBiQuadFilter(types[i / 2], frequencies[i / 2], 0.0f, mSampleRate);
    for (int channel = 0; channel < 2; ++channel)
    {
        mFilters[kMid1 * 2 + channel]->SetBandwidth(mMid1Q);
        mFilters[kMid2 * 2 + channel]->SetBandwidth(mMid2Q);
    }
    for (CBiQuadFilter* f : mFilters)
        f->CalculateCoefficients();
    mActive = false;
}

CParametricEQ::~CParametricEQ()
{
    for (CBiQuadFilter* f : mFilters)
        delete f;
}

GUID CParametricEQ::GetEffectGUID()
{
    return {0x8941C30D, 0x6BA6, 0x438D, {0xBC, 0x5F, 0x41, 0x32, 0x46, 0x4A, 0x41, 0x48}};
}

PresetDescription* CParametricEQ::GetPresetList(int& count)
{
    count = 0;
    return nullptr;
}

void CParametricEQ::DeletePresetList(PresetDescription* list)
{
    delete[] list;
}

void CParametricEQ::Reset(bool)
{
    SetSampleRate(static_cast<float>(MixerSampleRate(GetSoundEngineGlobal())));
}

void CParametricEQ::SetSampleRate(float rate)
{
    mSampleRate = rate;
    for (CBiQuadFilter* f : mFilters)
    {
        f->SetSampleRate(rate);
        f->CalculateCoefficients();
    }
}

void CParametricEQ::FollowMixerRate()
{
    const float rate = static_cast<float>(MixerSampleRate(GetSoundEngineGlobal()));
    if (rate != mSampleRate)
        SetSampleRate(rate);
}

char* CParametricEQ::GetAutoParameterName(int index)
{
    static const char* const names[] = {"Low",  "Low Frequency",  "Low Shelf",      "Mid1", "Mid1 Frequency",
                                        "Mid1 Q", "Mid2",         "Mid2 Frequency", "Mid2 Q", "High",
                                        "High Frequency", "High Shelf", "Active"};
    return index >= 0 && index < 13 ? const_cast<char*>(names[index]) : nullptr;
}

float CParametricEQ::GetAutoParameterValue(int index)
{
    switch (index)
    {
    case 0: return mLowGain;
    case 1: return mLowFrequency;
    case 2: return mLowShelf ? 1.0f : 0.0f;
    case 3: return mMid1Gain;
    case 4: return mMid1Frequency;
    case 5: return mMid1Q;
    case 6: return mMid2Gain;
    case 7: return mMid2Frequency;
    case 8: return mMid2Q;
    case 9: return mHighGain;
    case 10: return mHighFrequency;
    case 11: return mHighShelf ? 1.0f : 0.0f;
    case 12: return isActive() ? 1.0f : 0.0f;
    default: return 0.0f;
    }
}

void CParametricEQ::Apply(int first, int last, void (CBiQuadFilter::*set)(float), float value)
{
    for (int i = first * 2; i <= last * 2 + 1; ++i)
    {
        // The element is named first: g++ 12 with -fsanitize=bounds miscompiles
        // a member-pointer call made straight on an indexed array element.
        CBiQuadFilter& filter = *mFilters[i];
        (filter.*set)(value);
        filter.CalculateCoefficients();
    }
}

void CParametricEQ::SetAutoParameter(int index, float value)
{
    // A stored setting that differs is taken and handed to its band's sections.
    auto change = [&](float& stored, int first, int last, void (CBiQuadFilter::*set)(float)) {
        if (value != stored)
        {
            stored = value;
            Apply(first, last, set, value);
        }
    };
    switch (index)
    {
    case 0: change(mLowGain, kLowShelf, kLowPeak, &CBiQuadFilter::SetGain); break;
    case 1: change(mLowFrequency, kLowShelf, kLowPeak, &CBiQuadFilter::SetFrequency); break;
    case 2: mLowShelf = value >= 0.5f; break;
    case 3: change(mMid1Gain, kMid1, kMid1, &CBiQuadFilter::SetGain); break;
    case 4: change(mMid1Frequency, kMid1, kMid1, &CBiQuadFilter::SetFrequency); break;
    case 5: change(mMid1Q, kMid1, kMid1, &CBiQuadFilter::SetBandwidth); break;
    case 6: change(mMid2Gain, kMid2, kMid2, &CBiQuadFilter::SetGain); break;
    case 7: change(mMid2Frequency, kMid2, kMid2, &CBiQuadFilter::SetFrequency); break;
    case 8: change(mMid2Q, kMid2, kMid2, &CBiQuadFilter::SetBandwidth); break;
    case 9: change(mHighGain, kHighPeak, kHighShelf, &CBiQuadFilter::SetGain); break;
    case 10: change(mHighFrequency, kHighPeak, kHighShelf, &CBiQuadFilter::SetFrequency); break;
    case 11: mHighShelf = value >= 0.5f; break;
    case 12: SetActive(value > 0.5f); break;
    default: break;
    }
    mProcessingNeeded = mLowGain != 0.0f || mMid1Gain != 0.0f || mMid2Gain != 0.0f || mHighGain != 0.0f;
}

// --- Audio thread.

void CParametricEQ::ProcessV2(InterlacedAudioBuffer* buffer)
{
    if (!isActive() || !mProcessingNeeded || buffer == nullptr)
        return;
    float* p = buffer->GetInternalBuffer();
    if (p == nullptr)
        return;
    FollowMixerRate();
    const int frames = buffer->GetNumSamples();
    const int low = mLowShelf ? kLowShelf : kLowPeak;
    const int high = mHighShelf ? kHighShelf : kHighPeak;
    // Section by section over the block: the same result as the per-sample cascade.
    for (int section : {low, static_cast<int>(kMid1), static_cast<int>(kMid2), high})
        CBiQuadFilter::ProcessStereo(*mFilters[section * 2], *mFilters[section * 2 + 1], p, frames);
}
