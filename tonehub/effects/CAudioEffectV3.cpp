#include "tonehub/effects/CAudioEffectV3.h"

#include "fileutil/Log.h"
#include "tonehub/mixer/AudioTrackReader.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "utilities/CSmartLock.h"

#include <algorithm>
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

// --- Output busses as sub-tracks -----------------------------------------------------------------

void CAudioEffectV3::CreateSubTracks(int busses)
{
    if (busses >= 1 && mSubTracks != nullptr)
    {
        delete[] mSubTracks;
        mSubTracks = nullptr;
        mSubTrackCount = 0;
    }
    if (!mVirtualInstrument || busses < 2)
        return;
    CPCMMixer* mixer = GetCurrentMixer();
    const int cap = mixer ? mixer->MaxOutputsForPlugins() : -1;
    const int count = cap >= 0 ? std::min(busses, cap) : busses;
    if (count < 2)
        return;
    LogFmtA("Creating %i sub-instrument tracks", count);
    mSubTracks = new CPCMTrack*[static_cast<size_t>(count)]();
    mSubTrackCount = count;
    for (int b = 0; b < count; ++b)
    {
        mSubTracks[b] = mixer ? mixer->AddInstrumentOutputTrack(nullptr) : nullptr;
        ClearDisabledOutput(b);
    }
    for (int b = count; b < 256; ++b)
        SetDisabledOutput(b);
    mSomeBusWithoutTrack = mixer == nullptr;
}

void CAudioEffectV3::RouteSubTracksTo(CPCMTrack* track)
{
    CPCMMixer* mixer = GetCurrentMixer();
    if (track == nullptr || mixer == nullptr)
        return;
    mixer->Lock();
    for (int b = 0; b < mSubTrackCount; ++b)
        if (CPCMTrack* sub = mSubTracks[b])
        {
            if (!sub->IsSource(track))
                sub->AddSource(track);
            if (!sub->IsDestination(track))
                sub->SetDestination(track, true);
            sub->SetTime(mixer->GetCurrentLoopTime());
        }
    mixer->Unlock();
}

CPCMTrack* CAudioEffectV3::AttachOutputBus(int bus)
{
    if (bus < 0 || bus >= mSubTrackCount || mSubTracks[bus] != nullptr)
        return nullptr;
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer == nullptr)
        return nullptr;
    CPCMTrack* track = mixer->AddInstrumentOutputTrack(mTrack);
    if (track == nullptr)
        return nullptr;
    if (mTrack)
    {
        if (!track->IsSource(mTrack))
            track->AddSource(mTrack);
        track->SetDestination(mTrack, true);
    }
    track->SetTime(mixer->GetCurrentLoopTime());
    mSubTracks[bus] = track;
    ClearDisabledOutput(bus);
    mSomeBusWithoutTrack = false;
    for (int b = 0; b < mSubTrackCount; ++b)
        if (mSubTracks[b] == nullptr)
            mSomeBusWithoutTrack = true;
    return track;
}

bool CAudioEffectV3::DetachOutputBus(int bus, bool deleteTrack)
{
    if (bus < 0 || bus >= mSubTrackCount || mSubTracks[bus] == nullptr)
        return false;
    CPCMTrack* track = mSubTracks[bus];
    mSubTracks[bus] = nullptr;
    if (deleteTrack)
        if (CPCMMixer* mixer = GetCurrentMixer())
            mixer->DeleteTrack(track);
    SetDisabledOutput(bus);
    mSomeBusWithoutTrack = true;
    return true;
}

void CAudioEffectV3::SkipSubTrackBuffers(int frames, double milliseconds)
{
    for (int b = 0; b < mSubTrackCount; ++b)
        if (CPCMTrack* t = mSubTracks[b])
            if (AudioTrackReader* r = t->GetAudioTrackReader(kReaderDry))
                r->SkipBuffer(r->GetPrimaryReaderToken(), frames, milliseconds, mProcessor, true);
}

// --- Side chain after a project load ---------------------------------------------------------------

void CAudioEffectV3::SetSideChainToReattach(std::uint32_t trackID, TAudioReaderType type)
{
    mReattachSideChainTrackID = trackID;
    mReattachSideChainType = type;
}

bool CAudioEffectV3::ReattachSideChain()
{
    if (mReattachSideChainTrackID == 0 || mReattachSideChainType == 0)
        return false;
    CPCMMixer* mixer = GetCurrentMixer();
    CPCMTrack* source = mixer ? mixer->GetTrackByID(mReattachSideChainTrackID) : nullptr;
    if (source == nullptr)
        return false;
    // A side chain fed by the effect's own output would be a loop.
    if (mTrack && mTrack->TestForFeedback(source, mReattachSideChainType))
    {
        LogFmtA("Side chain from track %u not re-attached: it would make a feedback loop.", mReattachSideChainTrackID);
        return false;
    }
    return SetSideChain(source, mReattachSideChainType, 0.0);
}
