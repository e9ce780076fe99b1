// Transport of the mixer: playing and stopping sound items, the tracks'
// lists of playing sounds, track times, the played position, loop modes,
// the idle read-ahead and the sound items' links to the mixer.
#include "tonehub/mixer/CPCMMixer.h"

#include "MixerDeviceState.h"
#include "TrackGraph.h"
#include "fileutil/Log.h"
#include "tonehub/effects/CEffectChain.h"
#include "tonehub/midi/CMidiSound.h"
#include "tonehub/midi/MidiTrackReader.h"
#include "tonehub/mixer/ASIOHost.h"
#include "tonehub/mixer/CAuxTrackAudioBuffer.h"
#include "tonehub/mixer/CClipAudioBuffer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/mixer/CTrackAudioBuffer.h"
#include "tonehub/mixer/RecordWriteThread.h"
#include "tonehub/mixer/RecordingList.h"
#include "tonehub/mixer/SoundEngine.h"
#include "tonehub/mixer/WaveRTOutput.h"
#include "tonehub/sounds/CAudioAtom.h"
#include "tonehub/sounds/CPCMSound.h"
#include "tonehub/sounds/CSoundGroup.h"
#include "tonehub/sounds/SoundMixerLinks.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
MixerVideoLinks gVideoLinks;

bool isGroup(CAudioAtom* atom)
{
    return atom != nullptr && (atom->Type() & kAtomTypeGroup) != 0;
}

bool isSound(CAudioAtom* atom)
{
    return atom != nullptr && (atom->Type() & kAtomTypePCMSound) != 0;
}

bool isMidiSound(CAudioAtom* atom)
{
    return atom != nullptr && (atom->Type() & kAtomTypeMidiSound) != 0;
}

// The sound source that plays: every source with 2, else matching ones.
bool sourceHeard(TSoundSource mixer, TSoundSource atom)
{
    return static_cast<int>(mixer) == 2 || static_cast<int>(atom) == 2 || mixer == atom;
}

// True when every effect chain of the buffer has nothing more to give.
bool effectChainsDone(CTrackAudioBuffer* buffer)
{
    if (buffer == nullptr)
        return false;
    std::vector<CEffectChain*> chains = trackgraph::InstrumentChainsOf(buffer);
    chains.push_back(buffer->GetEffectsChain());
    chains.push_back(buffer->GetPermanentEffectsChain());
    chains.push_back(buffer->GetPermanentPostEffectsChain());
    for (CEffectChain* chain : chains)
        if (chain != nullptr && chain->GetIsEffectChainDone() == 0)
            return false;
    return true;
}

// The links the sound items call.
int playLink(CAudioAtom* item, double from, double length, double offset, int argument)
{
    CPCMMixer* mixer = GetCurrentMixer();
    return mixer != nullptr ? mixer->Play(item, from, length, offset, argument) : 0;
}

void stopAtomLink(CAudioAtom* item, int force)
{
    if (CPCMMixer* mixer = GetCurrentMixer())
    {
        mixer->Lock();
        mixer->StopAtom(item, force);
        mixer->Unlock();
    }
}

int trackNumberLink(int trackID)
{
    CPCMMixer* mixer = GetCurrentMixer();
    CPCMTrack* track = mixer != nullptr ? mixer->GetTrackByID(static_cast<std::uint32_t>(trackID)) : nullptr;
    return track != nullptr ? track->GetTrackNumber() : -1;
}

int recordLink(CPCMSound* sound, WAVEFORMATEX* format, int devices)
{
    CPCMMixer* mixer = GetCurrentMixer();
    return mixer != nullptr ? mixer->Record(sound, format, devices) : 0;
}

int recordQueueLink(CPCMSound* sound, WAVEFORMATEX* format, int device, int sourceType, int channels, bool endRunning)
{
    CPCMMixer* mixer = GetCurrentMixer();
    return mixer != nullptr ? mixer->RecordQueue(sound, format, device, sourceType, channels, endRunning) : 0;
}

int numRecordingDevicesLink()
{
    CPCMMixer* mixer = GetCurrentMixer();
    return mixer != nullptr ? mixer->RecordingInputCount() : 0;
}
} // namespace

void CPCMMixer::InstallSoundLinks(SoundMixerLinks& links)
{
    links.play = &playLink;
    links.stopAtom = &stopAtomLink;
    links.trackNumberByID = &trackNumberLink;
    links.record = &recordLink;
    links.recordQueue = &recordQueueLink;
    links.numRecordingDevices = &numRecordingDevicesLink;
    links.queueRecordWrite = &RecordWriteThread::QueueForCurrentMixer;
    links.hasRecordWriteThread = &RecordWriteThread::CurrentMixerHasThread;
}

void CPCMMixer::SetVideoLinks(const MixerVideoLinks& links)
{
    gVideoLinks = links;
}

void CPCMMixer::SetVideoManager(CVideoManager* manager)
{
    mVideoManager = manager;
    if (manager != nullptr && gVideoLinks.setMasterClock != nullptr)
        gVideoLinks.setMasterClock(manager, &CPCMMixer::VideoTimeCallback, this);
}

// --- Atoms and their tracks --------------------------------------------------------------------

CPCMTrack* CPCMMixer::TrackOfAtom(CAudioAtom* atom)
{
    if (atom == nullptr)
        return nullptr;
    if (isGroup(atom))
        return mPreviewTrack;
    return GetTrackByID(static_cast<std::uint32_t>(atom->GetTrackID()));
}

bool CPCMMixer::IsAtomInPlayMode(CAudioAtom* atom)
{
    CPCMTrack* track = TrackOfAtom(atom);
    if (track == nullptr)
        return false;
    track->Lock();
    const bool member = track->GetQueuedAtoms()->Member(atom) != 0;
    track->Unlock();
    return member;
}

int CPCMMixer::PlayAtom(CAudioAtom* atom, double offset, double delay)
{
    if (atom == nullptr || IsAtomInPlayMode(atom))
        return 1;
    if (TrackOfAtom(atom) == nullptr)
    {
        LogFmtA("CPCMMixer::PlayAtom: no engine track with ID %i for the sound.", atom->GetTrackID());
        return 1;
    }
    atom->AddReference();
    StartMixingAtom(atom, offset, delay);
    SetAtomPlayMode(atom, 1, static_cast<LONG>(offset));
    return 1;
}

void CPCMMixer::StartMixingAtom(CAudioAtom* atom, double offset, double delay)
{
    if (atom == nullptr)
        return;
    atom->ClearMixerFlag(0xFFFFFFFFu);
    if (!isSound(atom) && !isMidiSound(atom))
        return;
    CPCMTrack* track = TrackOfAtom(atom);
    if (track == nullptr)
        return;

    const double absolute = atom->AbsoluteOffset();
    double start = 0.0;
    if (offset != 0.0)
    {
        start = offset;
        if (atom->GetObeyTempoMap() && isSound(atom) &&
            static_cast<CPCMSound*>(atom)->GetSoundTempo(true, true) > 0.0)
            start = mTempoMap.GetRealTime(mTempoMap.GetTempoAdjustedTime(absolute) + offset) - absolute;
        start = std::max(start, 0.0);
    }

    if (isMidiSound(atom))
    {
        // A MIDI sound starts reading at the offset.
        if (static_cast<CMidiSound*>(atom)->Load(start) == 0)
            return;
    }
    else
    {
        auto* sound = static_cast<CPCMSound*>(atom);
        if (sound->Load(start) == 0)
            return;
        sound->Idle(&mSetup.format);
        IClipAudioBuffer* clip = sound->GetClipBuffer();
        const double soundTempo = sound->GetSoundTempo(true, true);
        if (clip != nullptr)
        {
            if (sound->GetObeyTempoMap() && soundTempo > 0.0)
            {
                double tempo = 120.0;
                if (!mTempoMap.GetTempoAtTime(absolute + start + 0.00001, &tempo) || tempo <= 0.0)
                    tempo = 120.0;
                clip->SetRate(soundTempo / tempo);
            }
            else
            {
                clip->SetTempoFactor(1.0);
            }
            if (sound->GetObeyKeyMap() && sound->GetSoundHasRootNote())
            {
                int key = 0;
                _pal_Scales scale{};
                if (mTempoMap.GetKeyAtTime(absolute, &key, &scale))
                {
                    clip->SetPitchShift(static_cast<double>(PitchShiftToKey(sound->GetSoundRootNote(), key)));
                    clip->SetRatePitchCorrect(true);
                }
            }
        }
    }

    auto* entry = new PlayingSoundEntry{atom, 1, delay};
    track->Lock();
    track->GetPlayingSounds()->AppendToTail(entry, 0);
    track->Unlock();
}

int CPCMMixer::PitchShiftToKey(int root, int key)
{
    int d = key - root;
    if (root < key)
        d -= 12;
    // The tritone goes up.
    return std::abs(d) < d + 12 ? d : d + 12;
}

void CPCMMixer::StopMixingAtom(CAudioAtom* atom)
{
    CPCMTrack* track = TrackOfAtom(atom);
    if (track == nullptr)
        return;
    bool found = false;
    track->Lock();
    CMyList* playing = track->GetPlayingSounds();
    for (int i = 0; i < playing->NumNodes(); ++i)
    {
        auto* entry = static_cast<PlayingSoundEntry*>(playing->Index(i));
        // The active record, or a delayed stop whose time ran out.
        if (entry != nullptr && entry->sound == atom)
        {
            playing->RemoveByIndex(i);
            delete entry;
            found = true;
            break;
        }
    }
    track->Unlock();
    if (!found)
        return;
    if (isSound(atom))
        static_cast<CPCMSound*>(atom)->NotifySoundPlaybackComplete();
    else if (isMidiSound(atom))
    {
        static_cast<CMidiSound*>(atom)->Stop();
        static_cast<CMidiSound*>(atom)->NotifySoundPlaybackComplete();
    }
}

void CPCMMixer::SetAtomPlayMode(CAudioAtom* atom, int on, LONG offset)
{
    CPCMTrack* track = TrackOfAtom(atom);
    if (track == nullptr)
        return;
    track->Lock();
    CMyList* queued = track->GetQueuedAtoms();
    if (on != 0)
    {
        if (queued->Member(atom) == 0)
            queued->AddSorted(atom, offset, true);
    }
    else
    {
        queued->Remove(atom);
    }
    track->Unlock();
    if (on == 0)
        atom->SetPlayMode(0, offset);
}

void CPCMMixer::SetPlayMode(int playing)
{
    Lock();
    mPlaying = playing;
    Unlock();
}

// --- Play ----------------------------------------------------------------------------------------

int CPCMMixer::Play(CAudioAtom* atom, double start, double length, double offset, int playArgument)
{
    if (atom == nullptr)
        return 0;
    Lock();
    const bool wasPlaying = mPlaying != 0;
    if (!wasPlaying || mRenderingToFile)
    {
        ResetAllEffects(mResetPluginsOnChange && Recording() == 0 && Primed() == 0 ? 1 : 0);
        ResetAllTracks();
    }
    else
    {
        ResetAllEffectsDelayCompensation();
        ResetAllNotesOff();
        StopAtom(atom, 0);
        if (mPreviewTrack != nullptr && mPreviewTrack->GetTrackBuffer() != nullptr)
            mPreviewTrack->GetTrackBuffer()->SetMIDIReset();
        for (int i = 0; i < mTracks.NumNodes(); ++i)
        {
            auto* track = static_cast<CPCMTrack*>(mTracks.FastIndex(i));
            if (track != nullptr && track->IsMidiTrack() && track->GetTrackBuffer() != nullptr)
                track->GetTrackBuffer()->SetMIDIReset();
        }
    }
    mPlayArgument = playArgument;
    mPreMixed = false;

    int result = 1;
    if (!mRenderingToFile && IsOpen() == 0)
        result = Open();
    if (wasPlaying && !mRenderingToFile)
        SendNotification(kMixerPlaybackRestarted, nullptr);

    if (result != 0)
    {
        const double rate = mSetup.format.nSamplesPerSec;
        mTickCount = start;
        mCurrentLoopTime = start - mLeadInTime;
        mStartPosition = std::trunc(start);
        mDeviceWrapOffset = 0.0;
        mLastDevicePosition = 0.0;
        mNextTempoChangeTime = 0.0;
        mLeadInTimeRemaining = mLeadInTime;
        mLeadInFrames = static_cast<std::int64_t>(mLeadInTime * rate / 1000.0);
        mLeadInAndDelay = mLeadInTime + mRecordingDelay;
        mLeadInAndDelayFrames = static_cast<std::int64_t>(mLeadInAndDelay * rate / 1000.0);

        if (Primed() != 0 && mLeadInTime != 0.0)
            SendNotification(kMixerPrimedWithLeadIn, nullptr);

        mPlayingGroup = isGroup(atom) ? 1 : 0;
        if (mPlayedAtom != nullptr && mPlayedAtom != atom)
            StopAtom(mPlayedAtom, 0);
        if (mPlayedAtom != atom)
        {
            // The mixer holds a reference to what it plays.
            atom->AddReference();
            if (mPlayedAtom != nullptr)
            {
                CAudioAtom* previous = mPlayedAtom;
                mPlayedAtom = nullptr;
                DeleteAtom(&previous);
            }
            mPlayedAtom = atom;
        }
        if (mPlaying == 0)
        {
            SetPlayMode(1);
            SignalEngineWakeEvent();
        }

        double nextTempoChange = 2147483647.0;
        double next = 0.0;
        if (mTempoMap.GetNextTempoTime(mTempoMap.GetRealTime(start), &next, TempoChange))
            nextTempoChange = next;
        ResetTrackTimes(start + offset, nextTempoChange);
        if (mOutputAudioBuffer != nullptr)
            mOutputAudioBuffer->Reset(0);

        mStartMixTime = mTickCount;
        if (length <= 0.0)
            length = atom->Length(0, 0.0, 0) - start;
        mEndTime = mStartMixTime + length;

        if (PlayAtom(atom, start, 0.0) != 0)
            atom->SetPlayMode(1, static_cast<LONG>(start));
        if (!mRenderingToFile)
            SendNotification(kMixerPlaybackStarted, nullptr);

        std::int64_t position = 0;
        mDeviceStartPosition = GetOutputPlayPosition(&position) ? position : 0;

        if (isGroup(atom) && mVideoManager != nullptr && !mRenderingToFile)
        {
            if (gVideoLinks.setMasterClock != nullptr)
                gVideoLinks.setMasterClock(mVideoManager, &CPCMMixer::VideoTimeCallback, this);
            if (gVideoLinks.play != nullptr)
                gVideoLinks.play(mVideoManager, static_cast<DWORD>(std::max(0.0, mStartMixTime)));
            mVideoStarted = true;
        }
    }
    Unlock();
    return result;
}

int CPCMMixer::Play(const char* path, int flag)
{
    if (path == nullptr || path[0] == 0)
        return 0;
    auto* sound = new CPCMSound();
    const int loaded = sound->EasyLoad(path, flag, 0);
    if (loaded != 0 && mPreviewTrack != nullptr)
    {
        sound->SetTrackID(static_cast<int>(mPreviewTrack->GetTrackID()));
        sound->Play(0, 0.0);
    }
    CAudioAtom* atom = sound;
    DeleteAtom(&atom);
    return loaded;
}

int CPCMMixer::PlayAlso(CPCMSound* sound)
{
    if (sound == nullptr)
        return 0;
    Lock();
    if (mPlaying == 0)
    {
        const int result = Play(sound, 0.0, 0.0, 0.0, 0);
        Unlock();
        return result;
    }
    if (mPlayedAtom != nullptr && mPlayedAtom->Type() == kAtomTypeGroup)
    {
        StopAlso();
        auto* copy = new CPCMSound(*sound);
        LogFmtA("PCMMixer::PlayAlso created new copy of sound, 0x%08X",
                static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(copy)));
        copy->SetSoundSource(static_cast<TSoundSource>(2));
        const bool ownTempo = copy->GetAcidTempo() > 0.0 || (copy->IsForceTempo() && copy->GetForceTempo() > 0.0);
        if (!ownTempo)
        {
            copy->Add(mPlayedAtom, mTempoMap.GetRealTime(mTickCount));
        }
        else
        {
            if (!copy->GetObeyKeyMap())
                copy->SetPitchShift(0.0, false);
            copy->SetTrackID(static_cast<int>(PreviewTrackID()));
            copy->SetVirtualLength(16777215.0, 1, 1);
            copy->Add(mPlayedAtom, 0.0);
        }
        // The group holds the copy now.
        CAudioAtom* atom = copy;
        DeleteAtom(&atom);
        Unlock();
        return 1;
    }
    Stop(0);
    sound->SetTrackID(static_cast<int>(PreviewTrackID()));
    Play(sound, 0.0, 0.0, 0.0, 0);
    Unlock();
    return 1;
}

// --- Stop ----------------------------------------------------------------------------------------

void CPCMMixer::Stop(int)
{
    Lock();
    CAudioAtom* stopped = mPlayedAtom;
    const bool videoPlaying = mPlaying != 0 && mVideoManager != nullptr && mVideoStarted;
    if (mPlaying != 0)
    {
        mStoppingNow = 1;
        if (mPlayedAtom != nullptr)
            StopAtom(mPlayedAtom, 0);
        CleanUpPlayingSounds(1);
        SetPlayMode(0);
        mPrimedState = 0;
        mStoppingNow = 0;
        if (!mRenderingToFile)
            SendNotification(kMixerStopped, stopped);
    }
    mDoNotRenderTails = 0;
    mSyncRecording = false;
    for (int i = 0; i < mTracks.NumNodes(); ++i)
    {
        auto* track = static_cast<CPCMTrack*>(mTracks.FastIndex(i));
        if (track == nullptr)
            continue;
        track->SetMixedFlag(false);
        track->SetPastTheEnd(false);
        double tail = 10000.0;
        if (track->IsMidiTrack() && effectChainsDone(track->GetTrackBuffer()))
            tail = 0.0;
        track->SetTailTimeRemaining(tail);
    }
    for (CMyArrayList* list : {&mFXSends, &mSubmixTracks, &mInstrumentOutputTracks})
        for (int i = 0; i < list->NumNodes(); ++i)
            if (auto* track = static_cast<CPCMTrack*>(list->FastIndex(i)))
                track->SetTailTimeRemaining(10000.0);
    mLeadInTime = 0.0;
    mPreMixed = false;
    mLeadInTimeRemaining = 0.0;
    if (videoPlaying)
        mVideoStarted = false;
    Unlock();
    if (videoPlaying && gVideoLinks.stop != nullptr)
        gVideoLinks.stop(mVideoManager, 10000);
}

void CPCMMixer::StopAlso()
{
    Lock();
    if (mPlayingGroup != 0 && isGroup(mPlayedAtom) && mPreviewTrack != nullptr)
    {
        auto* group = static_cast<CSoundGroup*>(mPlayedAtom);
        const std::uint32_t preview = mPreviewTrack->GetTrackID();
        std::vector<CAudioAtom*> members;
        for (int i = 0; i < group->NumAtoms(); ++i)
            if (CAudioAtom* atom = group->GetAtom(i, nullptr))
                if (static_cast<std::uint32_t>(atom->GetTrackID()) == preview && !isGroup(atom))
                    members.push_back(atom);
        for (CAudioAtom* atom : members)
        {
            if (atom->Playing() != 0 || IsAtomInPlayMode(atom))
                StopAtom(atom, 1);
            else
                DeleteAtom(&atom);
        }
    }
    else
    {
        Stop(0);
    }
    Unlock();
}

void CPCMMixer::StopAtom(CAudioAtom* atom, int force)
{
    if (atom == nullptr)
        return;
    Lock();
    if (mLoopMode != 0)
        CancelLoopMode();
    if (mRecordingList != nullptr && mRecordingList->IsSoundInList(atom))
    {
        EndRecording();
        mRecordingList->ClearRecordingList();
        Unlock();
        return;
    }
    const bool playing = IsAtomInPlayMode(atom) || atom->Playing() != 0;
    if (force == 0 && !playing)
    {
        Unlock();
        return;
    }
    const bool inPlayMode = IsAtomInPlayMode(atom);
    StopMixingAtom(atom);
    if (isGroup(atom))
    {
        auto* group = static_cast<CSoundGroup*>(atom);
        std::vector<CAudioAtom*> members;
        for (int i = 0; i < group->NumAtoms(); ++i)
            if (CAudioAtom* member = group->GetAtom(i, nullptr))
                if (member->Playing() != 0 || IsAtomInPlayMode(member))
                    members.push_back(member);
        for (CAudioAtom* member : members)
            StopAtom(member, 0);
    }
    atom->ClearMixerFlag(kMixerFlagStopRequested);
    SetAtomPlayMode(atom, 0, 0);
    if (mPlayedAtom == atom)
    {
        mPlayedAtom = nullptr;
        // The played atom's own reference.
        CAudioAtom* played = atom;
        DeleteAtom(&played);
    }
    // The reference PlayAtom took; none when the atom never reached the play list.
    if (inPlayMode)
        DeleteAtom(&atom);
    Unlock();
}

void CPCMMixer::CleanUpPlayingSounds(int stopAll)
{
    if (mPreviewTrack != nullptr)
        CleanUpPlayingSounds(mPreviewTrack, mBufferDuration, stopAll);
    for (int i = 0; i < mTracks.NumNodes(); ++i)
        if (auto* track = static_cast<CPCMTrack*>(mTracks.FastIndex(i)))
            CleanUpPlayingSounds(track, mBufferDuration, stopAll);
}

void CPCMMixer::CleanUpPlayingSounds(CPCMTrack* track, double ms, int stopAll)
{
    if (track == nullptr)
        return;
    std::vector<CAudioAtom*> toStop;
    std::vector<CAudioAtom*> toRestart;
    track->Lock();
    CMyList* playing = track->GetPlayingSounds();
    for (int i = 0; i < playing->NumNodes(); ++i)
    {
        auto* entry = static_cast<PlayingSoundEntry*>(playing->Index(i));
        if (entry == nullptr || entry->sound == nullptr)
            continue;
        CAudioAtom* atom = entry->sound;
        if (stopAll != 0)
        {
            toStop.push_back(atom);
            continue;
        }
        if (entry->kind == 1)
        {
            if (atom->GetFlag(kMixerFlagRestart) != 0)
            {
                atom->ClearMixerFlag(kMixerFlagRestart);
                toRestart.push_back(atom);
                continue;
            }
            const bool heard = sourceHeard(mPlaybackSoundSource, atom->GetSoundSource());
            const bool muted = atom->Muted() != 0;
            if (atom->GetFlag(kMixerFlagStopRequested) == 0 && !muted && heard)
                continue;
            if (isMidiSound(atom) && (muted || !heard) && track->GetTrackBuffer() != nullptr)
                track->GetTrackBuffer()->SetMIDIReset();
            toStop.push_back(atom);
        }
        else if (ms < entry->delay)
        {
            entry->delay -= ms;
        }
        else
        {
            toStop.push_back(atom);
        }
    }
    track->Unlock();
    // Stopping edits the track's lists, so it runs after the walk.
    for (CAudioAtom* atom : toStop)
        StopAtom(atom, 1);
    if (!toRestart.empty())
    {
        if (InLoopPlaybackMode() != 0)
            LogFmtA("In LOOP MODE, restarting %i sounds?", static_cast<int>(toRestart.size()));
        for (CAudioAtom* atom : toRestart)
        {
            StopMixingAtom(atom);
            StopAtom(atom, 1);
        }
    }
}

// --- Tracks and effects ------------------------------------------------------------------------

void CPCMMixer::ResetTrackTimes(double time, double tempoTime)
{
    const double adjusted = mTempoMap.GetTempoAdjustedTime(tempoTime);
    const auto tempoIndex = static_cast<std::int32_t>(std::clamp(tempoTime, -2147483648.0, 2147483647.0));
    auto setTimes = [&](CPCMTrack* track) {
        if (track == nullptr)
            return;
        track->SetTime(time);
        track->SetNextTempoChangeTime(adjusted);
        track->SetNextTempoChangeIndex(tempoIndex);
    };
    for (int i = 0; i < mTracks.NumNodes(); ++i)
    {
        auto* track = static_cast<CPCMTrack*>(mTracks.FastIndex(i));
        if (track == nullptr || track->GetTrackBuffer() == nullptr)
            continue;
        setTimes(track);
        if (MidiTrackReader* reader = track->GetMidiTrackReader())
            reader->Reset(track->GetTickTime());
        track->GetTrackBuffer()->Reset(0);
        track->SetMixedFlag(false);
    }
    for (CMyArrayList* list : {&mFXSends, &mSubmixTracks, &mReWireTracks, &mInstrumentOutputTracks, &mOutputBusses})
        for (int i = 0; i < list->NumNodes(); ++i)
            setTimes(static_cast<CPCMTrack*>(list->FastIndex(i)));
    if (mPreviewTrack != nullptr)
    {
        setTimes(mPreviewTrack);
        if (mPreviewTrack->GetTrackBuffer() != nullptr)
            mPreviewTrack->GetTrackBuffer()->Reset(0);
    }
    setTimes(mOutputTrack);
    mTickCount = time;
    mCurrentLoopTime = time;
}

void CPCMMixer::ResetAllTracks()
{
    for (CMyArrayList* list : {&mTracks, &mFXSends, &mSubmixTracks, &mReWireTracks, &mOutputBusses})
        for (int i = 0; i < list->NumNodes(); ++i)
            if (auto* track = static_cast<CPCMTrack*>(list->FastIndex(i)))
            {
                track->SetMixedFlag(false);
                track->SetPastTheEnd(false);
                track->SetSounding(false);
                track->ResetAutomation();
            }
    if (mOutputTrack != nullptr)
        mOutputTrack->ResetAutomation();
}

void CPCMMixer::ResetAllEffects(int reset)
{
    SendNotification(kMixerResetAllEffects, reinterpret_cast<void*>(static_cast<std::intptr_t>(reset)));
}

void CPCMMixer::ResetAllEffectsDelayCompensation()
{
    SendNotification(kMixerResetDelayCompensation, nullptr);
}

void CPCMMixer::ResetAllNotesOff()
{
    SendNotification(kMixerAllNotesOff, nullptr);
}

void CPCMMixer::BackupStateAllTracks(bool keepSolo)
{
    for (CMyArrayList* list : {&mTracks, &mFXSends, &mSubmixTracks, &mReWireTracks, &mOutputBusses})
        for (int i = 0; i < list->NumNodes(); ++i)
            if (auto* track = static_cast<CPCMTrack*>(list->FastIndex(i)))
            {
                track->BackupTrackState();
                if (!keepSolo)
                    track->SetIsSolo(0, 1);
            }
    if (mOutputTrack != nullptr)
        mOutputTrack->BackupTrackState();
}

void CPCMMixer::RestoreStateAllTracks()
{
    for (CMyArrayList* list : {&mTracks, &mFXSends, &mSubmixTracks, &mReWireTracks, &mOutputBusses})
        for (int i = 0; i < list->NumNodes(); ++i)
            if (auto* track = static_cast<CPCMTrack*>(list->FastIndex(i)))
                track->RestoreTrackState();
    if (mOutputTrack != nullptr)
        mOutputTrack->RestoreTrackState();
}

// --- Position --------------------------------------------------------------------------------------

bool CPCMMixer::GetOutputPlayPosition(std::int64_t* frames)
{
    if (frames == nullptr)
        return false;
    if (mDriverType == kMixerDriverASIO)
    {
        if (mAsioOpen == 0)
            return false;
        *frames = ASIOHost::GetSamplePosition();
        return true;
    }
    if (mDriverType == kMixerDriverWaveRT && mDeviceState)
    {
        const std::vector<WaveRTOutput*>& outputs = mDeviceState->outputs;
        const auto main = static_cast<size_t>(static_cast<int>(mSetup.device) < 0 ? 0 : mSetup.device);
        if (main < outputs.size() && outputs[main] != nullptr)
        {
            *frames = static_cast<std::int64_t>(outputs[main]->GetFramesWritten());
            return true;
        }
    }
    // The wave-out layer reports no position.
    return false;
}

double CPCMMixer::GetMillisecondsPlayedSoFar()
{
    if (IsOpen() == 0 || mPlaying == 0)
        return 0.0;
    std::int64_t position = 0;
    const double rate = mOutputSetup.format.nSamplesPerSec > 0 ? mOutputSetup.format.nSamplesPerSec : 44100.0;
    double played = 0.0;
    if (GetOutputPlayPosition(&position))
    {
        if (mDriverType == kMixerDriverASIO || mDriverType == kMixerDriverWaveRT)
        {
            if (position < mDeviceStartPosition)
                mDeviceStartPosition = 0;
            played = static_cast<double>(position - mDeviceStartPosition) * 1000.0 / rate;
        }
        else
        {
            Lock();
            const double value = static_cast<double>(position - mDeviceStartPosition) * 1000.0 / rate;
            if (value < mLastDevicePosition)
                mDeviceWrapOffset += mLastDevicePosition + 1.0;
            mLastDevicePosition = value;
            played = value + mDeviceWrapOffset;
            Unlock();
        }
    }
    else
    {
        played = mTickCount - mStartPosition;
        const double latency = static_cast<double>(Latency());
        if (played > latency)
            played -= latency;
        played = std::max(played, 0.0);
    }
    return std::max(played - mLeadInTime, 0.0);
}

LONG CPCMMixer::CurrentOffset(CAudioAtom* atom)
{
    if (atom == nullptr || (atom->Playing() == 0 && !IsAtomInPlayMode(atom)))
        return 0;
    double offset = 0.0;
    CAudioAtom* parent = atom->Parent();
    if (parent != nullptr && (parent->Playing() != 0 || IsAtomInPlayMode(parent)))
        offset = std::trunc(mTickCount) - atom->AbsoluteOffset();
    else
        offset = mTickCount - mStartPosition;
    offset = std::clamp(offset, 0.0, std::max(0.0, atom->Length(0, 0.0, 0)));
    return static_cast<LONG>(offset);
}

DWORD CPCMMixer::VideoTimeCallback(void* context)
{
    auto* mixer = static_cast<CPCMMixer*>(context);
    if (mixer == nullptr)
        return 0;
    double t = mixer->GetMillisecondsPlayedSoFar();
    if (mixer->InLoopPlaybackMode() != 0 && mixer->mLoopLength > 0.0)
    {
        const double d = mixer->mStartMixTime - mixer->mLoopStart;
        t = std::fmod(d + t, mixer->mLoopLength) - d;
    }
    return static_cast<DWORD>(std::max(0.0, mixer->mStartMixTime + t));
}

// --- Loop modes, tempo, volume -------------------------------------------------------------------

void CPCMMixer::SetLoopMode(CPCMSound* sound)
{
    if (sound == nullptr)
        return;
    if (mLoopMode != 0)
        CancelLoopMode();
    mLoopMode = 1;
    mLoopSound = sound;
    mLoopSavedPlayOnce = sound->GetPlayOnceMode();
    sound->SetPlayOnceMode(1);
}

void CPCMMixer::CancelLoopMode()
{
    if (mLoopMode == 0)
        return;
    mLoopMode = 0;
    if (mLoopSound != nullptr)
        mLoopSound->SetPlayOnceMode(mLoopSavedPlayOnce);
    mLoopSound = nullptr;
}

bool CPCMMixer::SetLoopPlaybackMode(double start, double end)
{
    if (!(start < end) || start < 0.0 || end < 1.0)
        return false;
    mLoopStart = start;
    mLoopEnd = end;
    mLoopLength = end - start;
    mLoopRealStart = mTempoMap.GetRealTime(start);
    mLoopRealEnd = mTempoMap.GetRealTime(end);
    mLoopPlaybackMode = 1;
    return true;
}

double CPCMMixer::GetMixingTempo()
{
    double tempo = 120.0;
    if (!mTempoMap.GetTempoAtTime(mTempoMap.GetRealTime(mCurrentLoopTime), &tempo))
        tempo = 120.0;
    return tempo;
}

void CPCMMixer::SetOutputVolume(double volume)
{
    if (mOutputTrack != nullptr)
        mOutputTrack->SetVolume(volume);
}

// --- Idle and pre-mix (mixing thread) -------------------------------------------------------------------

void CPCMMixer::Idle()
{
    // The fill pool reads ahead, or this thread alone with one processor or track.
    mTrackLock.Lock();
    FillTracks();
    mTrackLock.Unlock();
}

int CPCMMixer::PreMix()
{
    Lock();
    if (!mPreMixed)
        Mix(nullptr, true);
    Unlock();
    return 1;
}

int CPCMMixer::IsPreviewTrackPlaying()
{
    Lock();
    int result = mPlaying;
    if (mPlayingGroup != 0 && isGroup(mPlayedAtom))
    {
        result = 0;
        auto* group = static_cast<CSoundGroup*>(mPlayedAtom);
        const std::uint32_t preview = PreviewTrackID();
        for (int i = 0; i < group->NumAtoms(); ++i)
            if (CAudioAtom* atom = group->GetAtom(i, nullptr);
                atom != nullptr && static_cast<std::uint32_t>(atom->GetTrackID()) == preview)
            {
                result = 1;
                break;
            }
    }
    Unlock();
    return result;
}

// --- Sound lists -------------------------------------------------------------------------------------------

int CPCMMixer::MixingSoundToFile(CPCMSound* sound)
{
    return sound != nullptr && mSoundsMixedToFile.Member(sound) != 0 ? 1 : 0;
}

void CPCMMixer::RefreshSoundLists()
{
    if (!isGroup(mPlayedAtom))
        return;
    auto* group = static_cast<CSoundGroup*>(mPlayedAtom);
    for (int i = 0; i < group->NumAtoms(); ++i)
    {
        CAudioAtom* atom = group->GetAtom(i, nullptr);
        if (atom == nullptr || atom->GetFlag(kMixerFlagMembership) == 0)
            continue;
        if (atom->Playing() != 0 || IsAtomInPlayMode(atom))
            StopAtom(atom, 0);
        atom->ClearMixerFlag(kMixerFlagMembership);
    }
}

void CPCMMixer::ReadAtomsOnRIFFList(CMyList* list, CSoundGroup* group, double from, double to, DWORD base)
{
    if (list == nullptr || group == nullptr)
        return;
    for (int i = 0; i < group->NumAtoms(); ++i)
    {
        CAudioAtom* atom = group->GetAtom(i, nullptr);
        if (atom == nullptr)
            continue;
        if (isGroup(atom))
        {
            ReadAtomsOnRIFFList(list, static_cast<CSoundGroup*>(atom), from, to, base);
            continue;
        }
        if (!isSound(atom) && !isMidiSound(atom))
            continue;
        const double s = std::trunc(atom->AbsoluteOffset() - static_cast<double>(base));
        if (s >= from && s < to)
        {
            if (list->Member(atom) == 0)
                list->InsertNewHead(atom, static_cast<std::int64_t>(s - from));
            if (isSound(atom))
                static_cast<CPCMSound*>(atom)->Load(0.0);
            else
                static_cast<CMidiSound*>(atom)->Load(0.0);
        }
        else if (atom->GetPlayOnceMode() != 0)
        {
            if (atom->FinishedWithPlayOnce() != 0)
                list->Remove(atom);
        }
        else if (from >= s + atom->Length(0, 0.0, 0) && list->Member(atom) != 0)
        {
            list->Remove(atom);
        }
    }
}

int CPCMMixer::GetAtomsStartingNumNodes(int trackIndex)
{
    CPCMTrack* track = GetTrack(trackIndex);
    if (track == nullptr || trackIndex < -1)
        return 0;
    track->Lock();
    const int n = track->GetQueuedAtoms()->NumNodes();
    track->Unlock();
    return n;
}

int CPCMMixer::GetAtomsStartingNumNodes()
{
    int n = GetAtomsStartingNumNodes(-1);
    for (int i = 0; i < mTracks.NumNodes(); ++i)
        n += GetAtomsStartingNumNodes(i);
    return n;
}

int CPCMMixer::GetPlayingSoundsNumNodes(int trackIndex)
{
    CPCMTrack* track = GetTrack(trackIndex);
    if (track == nullptr || trackIndex < -1)
        return 0;
    track->Lock();
    const int n = track->GetPlayingSounds()->NumNodes();
    track->Unlock();
    return n;
}

int CPCMMixer::GetPlayingSoundsNumNodes()
{
    int n = GetPlayingSoundsNumNodes(-1);
    for (int i = 0; i < mTracks.NumNodes(); ++i)
        n += GetPlayingSoundsNumNodes(i);
    return n;
}
