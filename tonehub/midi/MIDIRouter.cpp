#include "tonehub/midi/MIDIRouter.h"

#include "MidiEffectHelpers.h"
#include "tonehub/effects/EffectsFactory.h"
#include "tonehub/midi/MidiEvent.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "utilities/CSmartLock.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using midieffects::PairItem;
using midieffects::PairMessage;

std::vector<PresetDescription> MIDIRouter::presetDescriptions;

namespace
{
void CopyPairs(CMyList* from, CMyList* to)
{
    for (int i = 0; i < from->NumNodes(); ++i)
    {
        std::int64_t frame = 0;
        void* item = from->Index(i, &frame);
        to->AppendToTail(item, frame);
    }
}
} // namespace

MIDIRouter::MIDIRouter()
{
    mVirtualInstrument = true;
    if (presetDescriptions.empty())
        midieffects::BuildChannelPresets(presetDescriptions);
    if (CPCMMixer* mixer = GetCurrentMixer())
        mixer->AddObserver(this);
}

MIDIRouter::MIDIRouter(std::uint32_t hostTrackID, std::uint32_t destinationTrackID)
    : mHostTrackID(hostTrackID), mDestinationTrackID(destinationTrackID)
{
    mVirtualInstrument = true;
    LookUpTracks();
    Register();
    if (presetDescriptions.empty())
        midieffects::BuildChannelPresets(presetDescriptions);
    SetLastPreset(midieffects::ChannelPresetGUID(0));
    if (CPCMMixer* mixer = GetCurrentMixer())
        mixer->AddObserver(this);
}

MIDIRouter::~MIDIRouter()
{
    CPCMMixer* mixer = GetCurrentMixer();
    if (mRegistered && mixer)
    {
        // The destination may have been remade meanwhile: look it up again.
        if (CPCMTrack* destination = mixer->GetTrackByID(mDestinationTrackID))
        {
            CSmartLock guard(destination);
            destination->GetRoutedMidi()->Remove(this);
        }
        mRegistered = false;
        mixer->SendNotification(kMixerRouterRegistered, this);
    }
    FreeQueue();
    if (mixer)
        mixer->RemoveObserver(this);
}

void MIDIRouter::LookUpTracks()
{
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer == nullptr)
        return;
    if (mHostTrack == nullptr && mHostTrackID != 0)
        mHostTrack = mixer->GetTrackByID(mHostTrackID);
    if (mDestinationTrack == nullptr && mDestinationTrackID != 0)
        mDestinationTrack = mixer->GetTrackByID(mDestinationTrackID);
}

void MIDIRouter::Register()
{
    CPCMMixer* mixer = GetCurrentMixer();
    if (mRegistered || mDestinationTrack == nullptr || mixer == nullptr)
        return;
    {
        CSmartLock guard(mDestinationTrack);
        mDestinationTrack->GetRoutedMidi()->AddSorted(this, mHostTrackID, true);
    }
    mRegistered = true;
    mixer->SendNotification(kMixerRouterRegistered, this);
}

void MIDIRouter::NotificationsWanted(Observable* from)
{
    from->RegisterObservations(this, kMixerStopped, kMixerRoutersLookUpTracks, -1);
}

void MIDIRouter::Notify(int message, void*, Observable*)
{
    if (message == kMixerStopped)
    {
        Reset(true);
    }
    else if (message == kMixerRoutersLookUpTracks)
    {
        LookUpTracks();
        Register();
    }
}

GUID MIDIRouter::GetEffectGUID()
{
    return kMidiRouterGUID;
}

const char* MIDIRouter::GetEffectName()
{
    std::snprintf(mName, sizeof(mName), "%s", "MIDI ROUTER");
    CPCMMixer* mixer = GetCurrentMixer();
    CPCMTrack* destination = mixer ? mixer->GetTrackByID(mDestinationTrackID) : nullptr;
    MixCallbackClass* callback = mixer ? mixer->GetMixCallback() : nullptr;
    if (destination && callback)
    {
        const char* a = callback->GetTrackName(destination);
        const char* b = callback->GetTrackLabel(destination);
        if (a && b)
            std::snprintf(mName, sizeof(mName), "%s: %s", b, a);
    }
    return mName;
}

void MIDIRouter::FilterMidiEvents(CMyList* input, CMyList* output)
{
    for (int i = 0; i < input->NumNodes(); ++i)
    {
        std::int64_t frame = 0;
        std::uint32_t message = midieffects::ForceChannel(PairMessage(input->Index(i, &frame)), mChannel);
        if (midieffects::FilterNoteMessage(message, mInstrumentSettings))
            output->AddSorted(PairItem(message), frame, true);
    }
}

bool MIDIRouter::SetMidiEvents(CMyList* events)
{
    if (!isActive())
    {
        if (events)
            mPending.RemoveAll();
        return true;
    }
    if (events == nullptr)
        return false;
    CSmartLock guard(&mLock);
    FilterMidiEvents(events, &mPending);
    return events->NumNodes() > 0;
}

bool MIDIRouter::SetLiveEvents(CMyList* events)
{
    return SetMidiEvents(events);
}

void MIDIRouter::ProcessV2(InterlacedAudioBuffer*)
{
    CSmartLock guard(&mLock);
    if (mPending.NumNodes() == 0)
        return;
    auto* node = new MIDIRouterNode();
    node->time = mHostTrack ? mHostTrack->GetTickTime() : 0.0;
    CopyPairs(&mPending, &node->events);
    if (mTail)
        mTail->next = node;
    else
        mHead = node;
    mTail = node;
    ++mQueued;
    mPending.RemoveAll();
}

CMyList* MIDIRouter::Read(int)
{
    mOutput.RemoveAll();
    MIDIRouterNode* node = nullptr;
    {
        CSmartLock guard(&mLock);
        node = mHead;
        if (node)
        {
            mHead = node->next;
            if (mHead == nullptr)
                mTail = nullptr;
            --mQueued;
        }
    }
    if (node)
    {
        for (int i = 0; i < node->events.NumNodes(); ++i)
        {
            std::int64_t frame = 0;
            void* item = node->events.Index(i, &frame);
            mOutput.AddSorted(item, frame, true);
        }
        delete node;
    }
    if (mNotesOffPending)
    {
        GenerateNoteOffs(&mOutput);
        mNotesOffPending = false;
    }
    for (int i = 0; i < mOutput.NumNodes(); ++i)
    {
        const std::uint32_t message = PairMessage(mOutput.Index(i));
        const int channel = static_cast<int>(message & 0x0F);
        const int note = static_cast<int>(MidiData1(message) & 0x7F);
        const int type = GetMidiShortMessageType(message);
        if (type == kMidiNoteOn)
        {
            mSounding[channel][note] = true;
            mChannelUsed[channel] = true;
        }
        else if (type == kMidiNoteOff)
        {
            mSounding[channel][note] = false;
        }
        else if (type != kMidiInvalid)
        {
            mChannelUsed[channel] = true;
        }
    }
    return &mOutput;
}

void MIDIRouter::GenerateNoteOffs(CMyList* list)
{
    for (int channel = 15; channel >= 0; --channel)
        for (int note = 127; note >= 0; --note)
            if (mSounding[channel][note])
            {
                list->InsertNewHead(PairItem(MidiPack(0x80u | static_cast<std::uint32_t>(channel),
                                                      static_cast<std::uint32_t>(note), 127)),
                                    0);
                mSounding[channel][note] = false;
            }
    // Sustain goes up on every channel the destination was sent, not only on channel 1.
    for (int channel = 15; channel >= 1; --channel)
        if (mChannelUsed[channel])
            list->InsertNewHead(PairItem(MidiPack(0xB0u | static_cast<std::uint32_t>(channel), 64, 0)), 0);
    list->InsertNewHead(PairItem(0x40B0), 0);
}

void MIDIRouter::FreeQueue()
{
    CSmartLock guard(&mLock);
    while (mHead)
    {
        MIDIRouterNode* next = mHead->next;
        delete mHead;
        mHead = next;
    }
    mTail = nullptr;
    mQueued = 0;
}

void MIDIRouter::Reset(bool)
{
    CSmartLock guard(&mLock);
    mPending.RemoveAll();
    mOutput.RemoveAll();
    mUnused.RemoveAll();
    FreeQueue();
    mNotesOffPending = true;
}

void MIDIRouter::OnMute()
{
    mNotesOffPending = true;
}

bool MIDIRouter::SetInstrumentSettings(VirtualInstrumentSettings settings)
{
    CSmartLock guard(&mLock);
    const VirtualInstrumentSettings& s = mInstrumentSettings;
    if (s.volume != settings.volume || s.pan != settings.pan || s.lowNote != settings.lowNote ||
        s.highNote != settings.highNote || s.lowVelocity != settings.lowVelocity ||
        s.highVelocity != settings.highVelocity || s.transposition != settings.transposition)
        mNotesOffPending = true;
    mInstrumentSettings = settings;
    return true;
}

void MIDIRouter::SetPCMTrack(CPCMTrack* track)
{
    CAudioEffectV3::SetPCMTrack(track);
    if (track && track->GetTrackID() != mHostTrackID)
    {
        mHostTrack = track;
        mHostTrackID = track->GetTrackID();
    }
}

bool MIDIRouter::LoadPreset(GUID preset)
{
    int channel = 0;
    if (!midieffects::ChannelFromPreset(preset, &channel))
        return false;
    CSmartLock guard(&mLock);
    mNotesOffPending = true;
    mChannel = static_cast<std::int16_t>(channel);
    return true;
}

std::vector<PresetDescription>* MIDIRouter::GetPresetDescriptions()
{
    return &presetDescriptions;
}

PresetDescription* MIDIRouter::GetPresetList(int& count)
{
    count = static_cast<int>(presetDescriptions.size());
    auto* list = new PresetDescription[presetDescriptions.size()];
    std::copy(presetDescriptions.begin(), presetDescriptions.end(), list);
    return list;
}

void MIDIRouter::DeletePresetList(PresetDescription* list)
{
    delete[] list;
}

void* MIDIRouter::RetrieveCurrentSettings(int& size)
{
    std::memset(mSettings, 0, sizeof(mSettings));
    const double version = 1.0;
    const std::int32_t channel = mChannel;
    const auto host = static_cast<std::int32_t>(mHostTrackID);
    const auto destination = static_cast<std::int32_t>(mDestinationTrackID);
    std::memcpy(mSettings, &version, 8);
    std::memcpy(mSettings + 8, &channel, 4);
    std::memcpy(mSettings + 12, &host, 4);
    std::memcpy(mSettings + 16, &destination, 4);
    size = kMidiRouterSettingsSize;
    return mSettings;
}

bool MIDIRouter::RestoreSettings(void* data, int size)
{
    // A record shorter than its fields is refused (records come from project files).
    if (mRegistered || data == nullptr || size < 20)
        return false;
    const auto* record = static_cast<const unsigned char*>(data);
    double version = 0.0;
    std::memcpy(&version, record, 8);
    {
        CSmartLock guard(&mLock);
        if (version == 1.0)
        {
            std::int32_t channel = 0, host = 0, destination = 0;
            std::memcpy(&channel, record + 8, 4);
            std::memcpy(&host, record + 12, 4);
            std::memcpy(&destination, record + 16, 4);
            mChannel = static_cast<std::int16_t>(channel);
            mHostTrackID = static_cast<std::uint32_t>(host);
            mDestinationTrackID = static_cast<std::uint32_t>(destination);
            mHostTrack = nullptr;
            mDestinationTrack = nullptr;
            mRegistered = false;
        }
    }
    Reset(true);
    return true;
}
