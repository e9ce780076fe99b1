#include "tonehub/mixer/CPCMTrack.h"

#include "EngineLockGuard.h"
#include "TrackGraph.h"
#include "fileutil/Log.h"
#include "platform/winsync.h"
#include "tonehub/effects/CEffectChain.h"
#include "tonehub/midi/MidiTrackReader.h"
#include "tonehub/mixer/CAutomation.h"
#include "tonehub/mixer/CClipAudioBuffer.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CTrackAudioBuffer.h"
#include "tonehub/mixer/DryAudioTrackReader.h"
#include "tonehub/mixer/FXSend.h"
#include "tonehub/mixer/PostFaderAudioTrackReader.h"
#include "tonehub/mixer/WetAudioTrackReader.h"
#include "utilities/CSmartLock.h"
#include "tonehub/sounds/CAudioAtom.h"
#include "tonehub/sounds/CPCMSound.h"
#include "tonehub/tempo/CTrackEnvelope.h"

#include <cstring>
#include <vector>

std::uint32_t CPCMTrack::sNextTrackID = 1;

namespace
{
void destroyTrackAutomation(CAutomation* automation)
{
    if (automation == nullptr)
        return;
    delete automation->envelope;
    delete automation;
}

// A muted track's reader of its MIDI input track holds back none of that
// track's blocks, nor does the reader of a track whose mix reads no MIDI;
// the reader list is guarded by the input track's lock.
void SetMidiInputReaderActive(CPCMTrack* track, bool active)
{
    active = active && track->IsMidiTrack();
    MidiTrackReader* source = track->GetMidiInputTrackReader();
    MidiReader* reader = track->GetMidiInputReader();
    if (source == nullptr || reader == nullptr)
        return;
    source->TrackLock();
    reader->active = active ? 1 : 0;
    source->TrackUnlock();
}
} // namespace

// --- Construction and destruction ----------------------------------------------------

CPCMTrack::CPCMTrack()
    : mEffectAutomation(10), mSendAutomation(10), mAutomationGarbage(10), mEnvelopeGarbage(10)
{
    mTrackID = sNextTrackID++;
    if (sNextTrackID == 0)
        sNextTrackID = 1;
    std::memset(mSoundingCount, 0, sizeof(mSoundingCount));
    std::memset(mNoteMap, 0xFF, sizeof(mNoteMap));

    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer)
    {
        CPCMTrack* master = mixer->GetOutputPCMTrack();
        if (master && master != this)
        {
            EngineLockGuard lock;
            master->AddSource(this);
            mDestination = master;
        }
    }
    mMonitorBuffer = new CClipAudioBuffer(0, 1000.0, kBufferSizeFrames, true);
    ResetVelocities();
    if (mixer && mixer->Playing())
    {
        EngineLockGuard lock;
        CPCMTrack* preview = mixer->GetTrack(-1);
        const double t = preview ? preview->GetMixTime() : mixer->GetTickCount();
        mPreviousTickTime = mTickTime = mMixTime = t;
        mixer->IncrementTrackTime(this, 0.0);
    }
    mDryReader = new DryAudioTrackReader(this);
    mWetReader = new WetAudioTrackReader(this, mDryReader);
    mPostFaderReader = new PostFaderAudioTrackReader(this, mWetReader);
    mBackupVolume = 1.0;
    mBackupPan = 0.0;
    mBackupMute = false;
    mBackupSolo = false;
    mBackupEffectsActive = true;
    mBackupAutomationBypass = false;
}

CPCMTrack::~CPCMTrack()
{
    DetachFromGraph();
    delete mTrackBuffer;
    mTrackBuffer = nullptr;
    delete mMonitorBuffer;
    mMonitorBuffer = nullptr;

    EngineLockGuard lock;
    for (int i = mPlayingSounds.NumNodes() - 1; i >= 0; --i)
    {
        auto* entry = static_cast<PlayingSoundEntry*>(mPlayingSounds.Index(i));
        mPlayingSounds.RemoveByIndex(i);
        if (entry == nullptr)
            continue;
        // A MIDI sound's counterpart does nothing.
        if (entry->sound && (entry->sound->Type() & kAtomTypePCMSound) != 0)
            static_cast<CPCMSound*>(entry->sound)->NotifySoundPlaybackComplete();
        delete entry;
    }
    delete mVolumeEnvelope;
    delete mPanEnvelope;
    delete mMuteEnvelope;
    delete mSoloEnvelope;
    mVolumeEnvelope = mPanEnvelope = mMuteEnvelope = mSoloEnvelope = nullptr;
    for (CMyArrayList* list : {&mEffectAutomation, &mSendAutomation})
    {
        for (int i = 0; i < list->NumNodes(); ++i)
            destroyTrackAutomation(static_cast<CAutomation*>(list->FastIndex(i)));
        list->RemoveAll();
    }
    delete mMidiReader;
    mMidiReader = nullptr;
    // Each consumer goes before the reader it reads.
    delete mPostFaderReader;
    delete mWetReader;
    delete mDryReader;
    delete mInstrumentDryReader;
    mPostFaderReader = mWetReader = mDryReader = mInstrumentDryReader = nullptr;
    if (mScaleSnapOutput)
    {
        mScaleSnapOutput->RemoveAll();
        delete mScaleSnapOutput;
        mScaleSnapOutput = nullptr;
    }
    TakeOutAutomationGarbage(false);
}

void CPCMTrack::DetachFromGraph()
{
    CPCMMixer* mixer = GetCurrentMixer();
    EngineLockGuard lock;
    CPCMTrack* master = mixer ? mixer->GetOutputPCMTrack() : nullptr;
    CPCMTrack* newHome = master != this ? master : nullptr;

    // Sends from and into this track, with their reader tokens.
    for (CMyList* sends : {&mSendsOut, &mSendsIn})
        while (sends->NumNodes() > 0)
        {
            auto* send = static_cast<FXSend*>(sends->Index(0));
            sends->RemoveByIndex(0);
            trackgraph::DeleteSend(send);
        }

    // Out of the destination's sources, and no track left routed here.
    if (mDestination)
        mDestination->RemoveSource(this);
    mDestination = nullptr;
    for (int i = mSources.NumNodes() - 1; i >= 0; --i)
    {
        auto* source = static_cast<CPCMTrack*>(mSources.Index(i));
        mSources.RemoveByIndex(i);
        if (source && source->mDestination == this)
        {
            source->mDestination = newHome;
            if (newHome)
                newHome->AddSource(source);
        }
    }
    if (mixer == nullptr)
        return;
    std::vector<CPCMTrack*> tracks;
    trackgraph::CollectAllTracks(mixer, tracks);
    for (CPCMTrack* other : tracks)
    {
        if (other == nullptr || other == this)
            continue;
        other->RemoveSource(this);
        if (other->mDestination == this)
        {
            other->mDestination = newHome;
            if (newHome)
                newHome->AddSource(other);
        }
        // Side chains that read this track.
        if (CTrackAudioBuffer* buffer = other->GetTrackBuffer())
        {
            trackgraph::ReleaseSideChainsOn(buffer->GetEffectsChain(), this);
            for (CEffectChain* chain : trackgraph::InstrumentChainsOf(buffer))
                trackgraph::ReleaseSideChainsOn(chain, this);
        }
    }
}

void CPCMTrack::AddReference()
{
    ++mReferenceCount;
}

void CPCMTrack::Destroy()
{
    if (--mReferenceCount == 0)
        delete this;
}

// --- Identity and kind ------------------------------------------------------------------

void CPCMTrack::ForcePCMTrackID(std::uint32_t id)
{
    mTrackID = id;
    if (id >= sNextTrackID)
    {
        sNextTrackID = id + 1;
        if (sNextTrackID == 0)
            sNextTrackID = 1;
    }
}

void CPCMTrack::SetTrackName(const char* name)
{
    mName = name ? name : "";
}

void CPCMTrack::SetTrackColor(int red, int green, int blue)
{
    mColor[0] = red;
    mColor[1] = green;
    mColor[2] = blue;
}

void CPCMTrack::GetTrackColor(int& red, int& green, int& blue) const
{
    red = mColor[0];
    green = mColor[1];
    blue = mColor[2];
}

void CPCMTrack::SetSelected(bool selected)
{
    if (!selected && mSelected && !mIsMidiTrack && mTrackBuffer)
        mTrackBuffer->SetLiveReset();
    mSelected = selected;
}

bool CPCMTrack::IsAudioTrack() const
{
    return !mIsMidiTrack && !mIsMidiOutputTrack && !mIsSendTrack && !mIsReWireTrack && !mIsOutputBus;
}

void CPCMTrack::SetToMidiTrack()
{
    if (mIsMidiTrack)
        return;
    mIsMidiTrack = true;
    mInstrumentDryReader = mDryReader;
    mDryReader = new WetInstrumentTrackReader(this, mInstrumentDryReader);
    static_cast<WetAudioTrackReader*>(mWetReader)->SetSource(mDryReader);
}

// --- Routing -----------------------------------------------------------------------------

void CPCMTrack::SetDestination(CPCMTrack* destination, bool rescan)
{
    if (destination == this)
        return;
    CPCMMixer* mixer = GetCurrentMixer();
    EngineLockGuard lock;
    if (mDestination)
        mDestination->RemoveSource(this);
    if (destination && !destination->IsSource(this))
        destination->AddSource(this);
    mDestination = destination;
    if (rescan && mixer)
        mixer->ReScanForSolo();
}

int CPCMTrack::AddSource(CPCMTrack* source)
{
    if (source == nullptr || mSources.Member(source))
        return 0;
    mSources.AppendToTail(source, 0);
    return 1;
}

int CPCMTrack::RemoveSource(CPCMTrack* source)
{
    return source != nullptr && mSources.Remove(source) ? 1 : 0;
}

int CPCMTrack::IsSource(CPCMTrack* track)
{
    return track != nullptr && mSources.Member(track) ? 1 : 0;
}

int CPCMTrack::GetTrackDepth() const
{
    int depth = 0;
    // A cyclic routing ends the count instead of running forever.
    for (const CPCMTrack* t = mDestination; t && !t->mIsOutputBus && t != this && depth < 100000; t = t->mDestination)
        ++depth;
    return depth;
}

bool CPCMTrack::SetMidiInputTrack(CPCMTrack* source)
{
    if (source == this)
        return false;
    if (source != nullptr)
    {
        if (source->GetMidiTrackReader() == nullptr)
            return false;
        // Inputs change on one thread only; a chain that comes back here would be a loop.
        for (const CPCMTrack* t = source->mMidiInputTrack; t != nullptr; t = t->mMidiInputTrack)
            if (t == this)
                return false;
    }
    CSmartLock guard(this);
    if (source == mMidiInputTrack)
        return true;
    if (mMidiInputTrackReader != nullptr && mMidiInputReader != nullptr)
        mMidiInputTrackReader->FreeMidiReader(mMidiInputReader);
    mMidiInputReader = nullptr;
    mMidiInputTrackReader = nullptr;
    mMidiInputTrack = nullptr;
    if (source != nullptr)
    {
        mMidiInputTrackReader = source->GetMidiTrackReader();
        mMidiInputReader = mMidiInputTrackReader->GetMidiReader(GetTickTime());
        mMidiInputTrack = source;
        SetMidiInputReaderActive(this, IsMute() == 0);
    }
    return true;
}

AudioTrackReader* CPCMTrack::GetAudioTrackReader(TAudioReaderType type) const
{
    switch (type)
    {
    case kReaderDry: return mDryReader;
    case kReaderWet: return mWetReader;
    case kReaderPostFader: return mPostFaderReader;
    case kReaderInstrumentDry: return mInstrumentDryReader;
    default: return nullptr;
    }
}

// --- Fader, mute and solo --------------------------------------------------------------

void CPCMTrack::SetVolume(double volume)
{
    Lock();
    mVolume = volume;
    Unlock();
}

void CPCMTrack::SetPan(double pan)
{
    Lock();
    mPan = pan;
    Unlock();
}

void CPCMTrack::StopPlayingSounds()
{
    for (int i = 0; i < mPlayingSounds.NumNodes(); ++i)
    {
        auto* entry = static_cast<PlayingSoundEntry*>(mPlayingSounds.Index(i));
        if (entry && entry->sound)
            entry->sound->Stop();
    }
}

void CPCMTrack::Silence()
{
    StopPlayingSounds();
    mEffectsDone = 1;
    for (TrackResumeRecord* record : mResume)
        if (record)
            record->active = 0;
}

void CPCMTrack::Wake()
{
    CPCMMixer* mixer = GetCurrentMixer();
    if (!mIsSendTrack && mixer)
    {
        CPCMTrack* preview = mixer->GetPreviewTrack();
        if (preview && mMixTime < preview->GetMixTime())
        {
            SyncTimeWithProject();
            if (mTrackBuffer)
                mTrackBuffer->OnUnmute();
        }
    }
    if (mMonitorBuffer)
        mMonitorBuffer->Reset(0);
    for (TrackResumeRecord* record : mResume)
        if (record)
        {
            record->resumeTime = mMixTime;
            record->active = 1;
        }
}

void CPCMTrack::SetIsMute(int mute, int rescan)
{
    CPCMMixer* mixer = GetCurrentMixer();
    EngineLockGuard lock;
    if (mute != mMute)
    {
        mMute = mute;
        SetMidiInputReaderActive(this, mute == 0);
        if (mSolo == 0)
        {
            if (mute != 0)
                Silence();
            else
                Wake();
        }
    }
    if (rescan != 0 && mixer)
        mixer->ReScanForSolo();
}

void CPCMTrack::SetIsSolo(int solo, int rescan)
{
    CPCMMixer* mixer = GetCurrentMixer();
    EngineLockGuard lock;
    if (solo != mSolo)
    {
        mSolo = solo;
        if (solo != 0)
        {
            if (mMute != 0 || mEffectivelyMuted != 0)
            {
                SyncTimeWithProject();
                mEffectivelyMuted = 0;
                if (mTrackBuffer)
                    mTrackBuffer->OnUnmute();
            }
        }
        else if (mMute != 0)
        {
            StopPlayingSounds();
            mEffectsDone = 1;
        }
    }
    if (rescan != 0 && mixer)
        mixer->ReScanForSolo();
}

void CPCMTrack::SetIsEffectivelyMuted(int muted)
{
    EngineLockGuard lock;
    if (muted == mEffectivelyMuted)
        return;
    mEffectivelyMuted = muted;
    if (muted != 0)
        Silence();
    else
        Wake();
}

// --- Monitoring -------------------------------------------------------------------------

void CPCMTrack::SetIsMonitoring(int monitoring)
{
    {
        EngineLockGuard lock;
        mMonitoring = monitoring;
        if (mIsMidiTrack)
            mMonitoringLiveMIDI = monitoring;
        if (CPCMMixer* mixer = GetCurrentMixer())
            mixer->CheckIfMonitoring();
    }
    LogFmtA("CPCMTrack::SetIsMonitoring: pcmtrack id:%d = %d", static_cast<int>(mTrackID), monitoring);
}

void CPCMTrack::SetIsPrimed(int primed)
{
    EngineLockGuard lock;
    mPrimed = primed;
}

void CPCMTrack::SetArmed(std::int32_t armed, std::int32_t device, std::int32_t channels)
{
    mArmed = armed;
    mInputDevice = device;
    mInputChannels = channels;
}

int CPCMTrack::NeedsAudioData() const
{
    if (mIsMidiTrack)
        return 0;
    return mMonitoring != 0 || mPrimed != 0 || mArmed != 0 ? 1 : 0;
}

bool CPCMTrack::SafeToSkipMixing() const
{
    if (mMute != 0 && mSolo == 0)
        return true;
    return mEffectivelyMuted != 0 && mMute == 0 && !TrackHasMultipleReaders();
}

bool CPCMTrack::TrackHasMultipleReaders() const
{
    std::vector<const CPCMTrack*> seen;
    std::vector<const CPCMTrack*> pending{this};
    while (!pending.empty())
    {
        const CPCMTrack* t = pending.back();
        pending.pop_back();
        bool known = false;
        for (const CPCMTrack* s : seen)
            known = known || s == t;
        if (known)
            continue;
        seen.push_back(t);
        for (AudioTrackReader* reader : {t->mPostFaderReader, t->mWetReader, t->mDryReader})
            if (reader && reader->NumReaders() > 1)
                return true;
        if (!t->mIsMidiTrack)
            continue;
        CMyList& sources = const_cast<CMyList&>(t->mSources);
        for (int i = 0; i < sources.NumNodes(); ++i)
            if (auto* source = static_cast<const CPCMTrack*>(sources.Index(i)))
                pending.push_back(source);
    }
    return false;
}

// --- Time ---------------------------------------------------------------------------------

void CPCMTrack::SetTimes(double previousTick, double tick, double mix)
{
    mPreviousTickTime = previousTick;
    mTickTime = tick;
    mMixTime = mix;
}

void CPCMTrack::SetTime(double time)
{
    mTickTime = time;
    mMixTime = time;
    for (AudioTrackReader* reader : {mDryReader, mWetReader, mPostFaderReader, mInstrumentDryReader})
        if (reader)
            reader->Reset(time);
    if (!mIsSendTrack)
        return;
    for (int i = 0; i < mSendsIn.NumNodes(); ++i)
    {
        auto* send = static_cast<FXSend*>(mSendsIn.Index(i));
        if (send == nullptr || send->token == nullptr || send->source == nullptr || send->token->time == time)
            continue;
        if (AudioTrackReader* reader = send->source->GetAudioTrackReader(send->type))
            reader->ChangeReaderTime(send->token, time);
    }
}

void CPCMTrack::SyncTimeWithProject()
{
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer == nullptr)
        return;
    double t = mixer->GetTickCount();
    if (mPostFaderReader)
        if (AudioReaderToken* primary = mPostFaderReader->GetPrimaryReaderToken())
            t = primary->time;
    SetTime(t);
    mixer->IncrementTrackTime(this, 0.0);
}

double CPCMTrack::GetTickCount()
{
    Lock();
    const double t = mTickTime;
    Unlock();
    return t;
}

// --- User state ------------------------------------------------------------------------------

void CPCMTrack::BackupTrackState()
{
    mBackupVolume = mVolume;
    mBackupPan = mPan;
    mBackupMute = mMute != 0;
    mBackupSolo = mSolo != 0;
    CEffectChain* chain = mTrackBuffer ? mTrackBuffer->GetEffectsChain() : nullptr;
    mBackupEffectsActive = chain ? chain->IsActive() : true;
    mBackupAutomationBypass = mAutomationBypass != 0;
}

void CPCMTrack::RestoreTrackState()
{
    SetVolume(mBackupVolume);
    SetPan(mBackupPan);
    SetIsMute(mBackupMute ? 1 : 0, 0);
    SetIsSolo(mBackupSolo ? 1 : 0, 0);
    mAutomationBypass = mBackupAutomationBypass ? 1 : 0;
    if (mTrackBuffer)
    {
        if (CEffectChain* chain = mTrackBuffer->GetEffectsChain())
            chain->SetIsActive(mBackupEffectsActive);
        if (CEffectChain* permanent = mTrackBuffer->GetPermanentEffectsChain())
            permanent->SetIsActive(true);
    }
}

// --- Automation ------------------------------------------------------------------------------

namespace
{
void replaceTrackEnvelope(CPCMTrack& track, CTrackEnvelope*& slot, CTrackEnvelope* envelope)
{
    track.Lock();
    CTrackEnvelope* old = slot;
    slot = envelope;
    track.Unlock();
    if (old && old != envelope)
        track.DiscardEnvelope(old);
}
} // namespace

void CPCMTrack::SetVolumeAutomationEnvelope(CTrackEnvelope* envelope)
{
    replaceTrackEnvelope(*this, mVolumeEnvelope, envelope);
}

void CPCMTrack::SetPanAutomationEnvelope(CTrackEnvelope* envelope)
{
    replaceTrackEnvelope(*this, mPanEnvelope, envelope);
}

void CPCMTrack::SetMuteAutomationEnvelope(CTrackEnvelope* envelope)
{
    replaceTrackEnvelope(*this, mMuteEnvelope, envelope);
}

void CPCMTrack::SetSoloAutomationEnvelope(CTrackEnvelope* envelope)
{
    replaceTrackEnvelope(*this, mSoloEnvelope, envelope);
}

void CPCMTrack::ResetAutomation()
{
    if (mVolumeEnvelope)
        mVolumeEnvelope->ResetLastAutomationValue();
    if (mPanEnvelope)
        mPanEnvelope->ResetLastAutomationValue();
    for (CMyArrayList* list : {&mEffectAutomation, &mSendAutomation})
        for (int i = 0; i < list->NumNodes(); ++i)
            if (auto* automation = static_cast<CAutomation*>(list->FastIndex(i)); automation && automation->envelope)
                automation->envelope->ResetLastAutomationValue();
}

void CPCMTrack::DiscardAutomation(CAutomation* automation)
{
    if (automation)
        mAutomationGarbage.AppendToTail(automation, static_cast<std::int64_t>(GetTickCount64()));
}

void CPCMTrack::DiscardEnvelope(CTrackEnvelope* envelope)
{
    if (envelope)
        mEnvelopeGarbage.AppendToTail(envelope, static_cast<std::int64_t>(GetTickCount64()));
}

void CPCMTrack::TakeOutAutomationGarbage(bool onlyOld)
{
    // Asked every pass: no clock read while there is nothing to take out.
    if (mAutomationGarbage.NumNodes() == 0 && mEnvelopeGarbage.NumNodes() == 0)
        return;
    const auto now = static_cast<std::int64_t>(GetTickCount64());
    for (int i = mAutomationGarbage.NumNodes() - 1; i >= 0; --i)
    {
        std::int64_t discarded = 0;
        auto* automation = static_cast<CAutomation*>(mAutomationGarbage.Index(i, &discarded));
        if (onlyOld && now - discarded <= 999)
            continue;
        destroyTrackAutomation(automation);
        mAutomationGarbage.RemoveByIndex(i);
    }
    for (int i = mEnvelopeGarbage.NumNodes() - 1; i >= 0; --i)
    {
        std::int64_t discarded = 0;
        auto* envelope = static_cast<CTrackEnvelope*>(mEnvelopeGarbage.Index(i, &discarded));
        if (onlyOld && now - discarded <= 999)
            continue;
        delete envelope;
        mEnvelopeGarbage.RemoveByIndex(i);
    }
}

// --- MIDI state ------------------------------------------------------------------------------

void CPCMTrack::ResetVelocities()
{
    std::memset(mVelocities, 0, sizeof(mVelocities));
}

std::uint8_t CPCMTrack::GetNoteVelocity(int channel, int note) const
{
    return mVelocities[channel & 15][note & 127];
}

void CPCMTrack::SetNoteVelocity(int channel, int note, std::uint8_t velocity)
{
    mVelocities[channel & 15][note & 127] = velocity;
}

void CPCMTrack::SetInstrumentSource(CAudioEffect* instrument, CLock* outputLock)
{
    mInstrumentSource = instrument;
    mInstrumentOutputLock = outputLock;
}
