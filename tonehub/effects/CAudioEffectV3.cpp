#include "tonehub/effects/CAudioEffectV3.h"

#include "tonehub/mixer/CPCMMixer.h"

#include <cstring>

CAudioEffectV3::CAudioEffectV3()
{
    std::memset(mDisabledOutputs, 0xFF, sizeof(mDisabledOutputs));
}

CAudioEffectV3::~CAudioEffectV3()
{
    // The output-bus sub-tracks go with the effect.
    if (CPCMMixer* mixer = GetCurrentMixer())
        for (int i = 0; i < mSubTrackCount && mSubTracks; ++i)
            if (mSubTracks[i])
                mixer->DeleteTrack(mSubTracks[i]);
    delete[] mSubTracks;
    mSubTracks = nullptr;
    mSubTrackCount = 0;
    delete[] mScratch;
    mReturnedMidiEvents.RemoveAll();
    mMidiEvents.RemoveAll();
}

int CAudioEffectV3::GetNumInputs() const
{
    return mInputCount;
}

int CAudioEffectV3::GetNumOutputs() const
{
    return mOutputCount;
}

int CAudioEffectV3::GetNumParameters()
{
    return GetNumAutoParameters();
}

void CAudioEffectV3::SetPCMTrack(CPCMTrack* track)
{
    mTrack = track;
}

int CAudioEffectV3::GetNumOutputBussesAvailable()
{
    return 1;
}

bool CAudioEffectV3::QueryOutputBus(int, char*, bool&, bool&)
{
    return false;
}

CPCMTrack* CAudioEffectV3::AddOutputBus(int)
{
    return nullptr;
}

bool CAudioEffectV3::DeleteOutputBus(int, bool)
{
    return false;
}

bool CAudioEffectV3::ProcessKey(bool, int)
{
    return false;
}

bool CAudioEffectV3::SetSideChain(CPCMTrack*, TAudioReaderType, double)
{
    return false;
}

bool CAudioEffectV3::ReleaseSideChain()
{
    return false;
}

CPCMTrack* CAudioEffectV3::GetSideChainTrack()
{
    return mSideChainTrack;
}

TAudioReaderType CAudioEffectV3::GetSideChainType()
{
    return mSideChainType;
}

void CAudioEffectV3::SkipBuffer(int, double)
{
}

void CAudioEffectV3::TurnAllNotesOff()
{
}

void CAudioEffectV3::ResetDelayCompensation()
{
}

CPCMTrack* CAudioEffectV3::GetSubTrack(int index) const
{
    if (index < 0 || index >= mSubTrackCount || mSubTracks == nullptr)
        return nullptr;
    return mSubTracks[index];
}

int CAudioEffectV3::GetSelectedPresetNumber() const
{
    std::uint32_t words[4];
    std::memcpy(words, &mLastPreset, sizeof(words));
    return words[1] != 0 ? static_cast<int>(words[3]) : 0;
}

bool CAudioEffectV3::GetDisabledOutput(int n) const
{
    if (n < 0 || n >= 256)
        return false;
    return (mDisabledOutputs[n / 8] >> (n % 8)) & 1;
}

void CAudioEffectV3::SetDisabledOutput(int n)
{
    if (n >= 0 && n < 256)
        mDisabledOutputs[n / 8] = static_cast<unsigned char>(mDisabledOutputs[n / 8] | (1u << (n % 8)));
}

void CAudioEffectV3::ClearDisabledOutput(int n)
{
    if (n >= 0 && n < 256)
        mDisabledOutputs[n / 8] = static_cast<unsigned char>(mDisabledOutputs[n / 8] & ~(1u << (n % 8)));
}

unsigned char* CAudioEffectV3::GetDisabledOutputMap()
{
    for (int n = mSubTrackCount; n < 256; ++n)
        SetDisabledOutput(n);
    return mDisabledOutputs;
}
