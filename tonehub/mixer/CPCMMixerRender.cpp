// Rendering through a data sink, the live MIDI of a buffer, the MIDI of a
// track over a window, the project's tail time and sound look-up.
#include "tonehub/mixer/CPCMMixer.h"

#include "fileutil/Log.h"
#include "tonehub/effects/CEffectChain.h"
#include "tonehub/midi/CMidiSound.h"
#include "tonehub/midi/CMidiTrackAudioBuffer.h"
#include "tonehub/mixer/CAuxTrackAudioBuffer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/mixer/CTrackAudioBuffer.h"
#include "tonehub/sounds/CAudioAtom.h"
#include "tonehub/sounds/CSoundGroup.h"
#include "platform/winsync.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
bool chainHolds(CEffectChain* chain)
{
    return chain != nullptr && chain->NumEffects() > 0;
}

bool trackChainsHold(CPCMTrack* track)
{
    CTrackAudioBuffer* buffer = track ? track->GetTrackBuffer() : nullptr;
    if (buffer == nullptr)
        return false;
    if (chainHolds(buffer->GetEffectsChain()))
        return true;
    if (auto* midi = dynamic_cast<CMidiTrackAudioBuffer*>(buffer))
        return chainHolds(midi->GetInstrumentChain()) || chainHolds(midi->GetInstrumentEffectsChain());
    return false;
}
} // namespace

int CPCMMixer::MixToDataSink(CSoundGroup* group, TDataWriteCode (*sink)(char*, LONG&, void*), void* user,
                             tWAVEFORMATEX* format, double endTime, LONG bytesPerBuffer, int endWithoutTails,
                             DWORD trackID, double startTime, int dryStem)
{
    Log("CPCMMixer::MixToDataSink() - enter");
    mPercentMixedToFile = 0;
    if (format == nullptr || format->nBlockAlign == 0 || format->nSamplesPerSec == 0 || format->nChannels == 0)
    {
        Log("CPCMMixer::MixToDataSink() - no usable format");
        return 1;
    }
    const double length = group ? group->Length(0, 0.0, 0) : 0.0;
    if (mPlaying)
        Stop(0);

    Lock();
    LONG bytes = bytesPerBuffer;
    if (bytes == -1 || bytes <= 0)
    {
        bytes = static_cast<LONG>(format->nAvgBytesPerSec / 4);
        bytes -= bytes % format->nBlockAlign;
    }
    if (bytes < format->nBlockAlign)
        bytes = format->nBlockAlign;
    const WAVEFORMATEX savedCurrent = GetFormat();
    const DWORD savedMainSize = mSetup.bufferSize;
    const WAVEFORMATEX savedMainFormat = mSetup.format;
    const WAVEFORMATEX savedOutputFormat = mOutputSetup.format;
    const DWORD savedOutputSize = mOutputSetup.bufferSize;

    WAVEFORMATEX requested = *format;
    if (requested.wFormatTag != WAVE_FORMAT_PCM && requested.wFormatTag != 3)
        requested.wFormatTag = WAVE_FORMAT_PCM;
    mOutputSetup.format = requested;
    mOutputSetup.bufferSize = static_cast<DWORD>(bytes);
    WAVEFORMATEX main = requested;
    if (requested.nSamplesPerSec < 44100)
    {
        main.nSamplesPerSec = 44100;
        main.nAvgBytesPerSec = main.nBlockAlign * 44100u;
        mSetup.bufferSize = static_cast<DWORD>(
            main.nBlockAlign *
            static_cast<DWORD>(static_cast<double>(bytes / main.nBlockAlign) * 44100.0 / requested.nSamplesPerSec));
    }
    else
        mSetup.bufferSize = static_cast<DWORD>(bytes);
    mSetup.format = main;
    mFramesPerBuffer = static_cast<int>(mSetup.bufferSize / main.nBlockAlign);
    SetFormat(&main);

    mRenderBuffer = static_cast<char*>(std::calloc(static_cast<size_t>(bytes), 1));
    mPlayArgument = 0;
    mRenderEndTime = endTime;
    mRenderingToFile = 1;
    mEndWithoutTails = endWithoutTails;
    mDataSink = sink;
    mDataSinkUser = user;
    mRenderBufferBytes = mRenderBuffer ? bytes : 0;

    if (trackID != 0)
    {
        mSingleTrackRender = true;
        mRenderTrackID = trackID;
        BackupStateAllTracks(false);
        if (CPCMTrack* track = GetTrackByID(trackID))
        {
            track->SetIsSolo(1, 1);
            track->SetIsMute(0, 1);
            if (dryStem)
                track->SetVolume(1.0);
            CPCMTrack* up = dryStem && track->GetTrackNumber() == -1 ? mOutputTrack : track->GetDestination();
            for (int depth = 0; up && depth < 64; ++depth, up = up->GetDestination())
            {
                if (!up->IsOutputBus())
                {
                    up->SetIsSolo(1, 1);
                    up->SetIsMute(0, 1);
                }
                if (dryStem)
                {
                    up->SetVolume(1.0);
                    up->SetPan(0.0);
                    up->SetAutomationBypass(1);
                    if (CTrackAudioBuffer* buffer = up->GetTrackBuffer())
                    {
                        if (CEffectChain* chain = buffer->GetEffectsChain())
                            chain->SetIsActive(false);
                        if (CEffectChain* chain = buffer->GetPermanentEffectsChain())
                            chain->SetIsActive(false);
                    }
                }
                if (up == up->GetDestination())
                    break;
            }
        }
    }
    else
    {
        mSingleTrackRender = false;
        mRenderTrackID = 0;
    }
    const TSoundSource savedSource = mPlaybackSoundSource;
    mPlaybackSoundSource = static_cast<TSoundSource>(2);
    Unlock();

    if (group && length > 0.0 && startTime < length && mRenderBuffer)
    {
        Play(group, startTime, 2000.0, 0.0, 0);
        // Without the engine's mixing thread the render drives its own passes.
        const bool driveHere = !MixingThreadRuns();
        while (mPlaying)
        {
            if (driveHere)
                Mix(nullptr, false);
            else
                Sleep(100);
        }
    }
    mPercentMixedToFile = 100;

    Lock();
    mRenderingToFile = 0;
    mEndWithoutTails = 0;
    mDataSink = nullptr;
    mDataSinkUser = nullptr;
    Unlock();

    if (trackID != 0)
    {
        RestoreStateAllTracks();
        SetMixdownFlag(kMixdownIgnoreTrackAutomation, false);
    }
    mSingleTrackRender = false;
    mRenderTrackID = 0;
    mPlaybackSoundSource = savedSource;
    std::free(mRenderBuffer);
    mRenderBuffer = nullptr;
    mRenderBufferBytes = 0;
    mRenderEndTime = 0.0;
    mPercentMixedToFile = 0;

    Lock();
    Log("Setting format back to previous format.");
    mSetup.bufferSize = savedMainSize;
    mSetup.format = savedMainFormat;
    mFramesPerBuffer = savedMainFormat.nBlockAlign ? static_cast<int>(savedMainSize / savedMainFormat.nBlockAlign) : 0;
    WAVEFORMATEX current = savedCurrent;
    SetFormat(&current);
    mOutputSetup.bufferSize = savedOutputSize;
    mOutputSetup.format = savedOutputFormat;
    Log("Previous format restored.");
    Unlock();
    return 1;
}

// --- Live MIDI of one buffer (audio thread) ---------------------------------------------------

void CPCMMixer::GetMidiEvents(int frames)
{
    mLiveInputLock.Lock();
    if (mBufferMidi.NumNodes() > 0)
        mBufferMidi.RemoveAll();
    const double rate = mSetup.format.nSamplesPerSec;
    for (int i = 0; i < mIncomingMidi.NumNodes(); ++i)
    {
        std::int64_t at = 0;
        void* message = mIncomingMidi.Index(i, &at);
        auto offset = static_cast<std::int64_t>(rate * 0.001 * static_cast<double>(at));
        offset = std::clamp<std::int64_t>(offset, 0, std::max(frames - 1, 0));
        mBufferMidi.AppendToTail(message, offset);
    }
    if (mIncomingMidi.NumNodes() > 0)
        mIncomingMidi.RemoveAll();
    mBufferStartTickMs = GetTickCount64();
    mLiveInputLock.Unlock();
}

// --- MIDI of a track over a window ------------------------------------------------------------

void CPCMMixer::RenderMidiEvents(CPCMTrack* track, int, double start, double length, CMyList* events,
                                 CSoundGroup* group, int sampleRate, bool envelopes)
{
    if (track == nullptr || group == nullptr || events == nullptr)
        return;
    CAudioAtom* savedAtom = mPlayedAtom;
    const double savedTick = mTickCount;
    const double savedLoop = mCurrentLoopTime;
    const int savedRendering = mRenderingToFile;
    mPlayedAtom = group;
    mTickCount = 0.0;
    mCurrentLoopTime = 0.0;
    mRenderingToFile = 1;
    track->Lock();
    const DWORD savedRate = mSetup.format.nSamplesPerSec;
    if (sampleRate > 0)
        mSetup.format.nSamplesPerSec = static_cast<DWORD>(sampleRate);

    track->SetTimes(start, start, track->GetMixTime());
    if (group->Type() & kAtomTypeGroup)
        MixTimeWindow(group, start + length, track);
    track->SetTimes(start, start + length, track->GetMixTime());
    CleanUpPlayingSounds(track, length, 0);

    mPlayedAtom = savedAtom;
    mTickCount = savedTick;
    mCurrentLoopTime = savedLoop;
    mRenderingToFile = savedRendering;

    CMyList* queued = track->GetQueuedAtoms();
    for (int i = 0; i < queued->NumNodes(); ++i)
    {
        std::int64_t offset = 0;
        if (auto* atom = static_cast<CAudioAtom*>(queued->Index(i, &offset)); atom && !atom->Playing())
            atom->SetPlayMode(1, static_cast<LONG>(offset));
    }

    MidiEnvelopeValues* values = nullptr;
    if (envelopes)
        if (auto* midi = dynamic_cast<CMidiTrackAudioBuffer*>(track->GetTrackBuffer()))
            values = midi->GetEnvelopeValues();
    CMyList* playing = track->GetPlayingSounds();
    for (int i = 0; i < playing->NumNodes(); ++i)
    {
        auto* entry = static_cast<PlayingSoundEntry*>(playing->Index(i));
        if (entry == nullptr || entry->kind != 1 || entry->sound == nullptr ||
            (entry->sound->Type() & kAtomTypeMidiSound) == 0)
            continue;
        if (length <= entry->delay)
        {
            entry->delay -= length;
            continue;
        }
        auto* sound = static_cast<CMidiSound*>(entry->sound);
        entry->kind = sound->Read(entry->delay, length - entry->delay, static_cast<int>(length * 10.0), events,
                                  values);
        entry->delay = 0.0;
    }
    CleanUpPlayingSounds(1);
    // The sounds read their events at the render's rate: it is restored only now.
    mSetup.format.nSamplesPerSec = savedRate;
    track->Unlock();
}

// --- Tails and look-ups ----------------------------------------------------------------------------

LONG CPCMMixer::GetProjectTailTime()
{
    if (mOutputAudioBuffer && chainHolds(mOutputAudioBuffer->GetEffectsChain()))
        return 10000;
    for (int i = 0; i < GetNumberOfTracks(); ++i)
        if (trackChainsHold(GetTrack(i)))
            return 10000;
    auto anyIn = [this](int count, CPCMTrack* (CPCMMixer::*get)(int) const) {
        for (int i = 0; i < count; ++i)
            if (trackChainsHold((this->*get)(i)))
                return true;
        return false;
    };
    if (anyIn(GetNumberOfFXSends(), &CPCMMixer::GetFXSend) ||
        anyIn(GetNumberOfSubMixTracks(), &CPCMMixer::GetSubMixTrack) ||
        anyIn(GetNumberOfReWireTracks(), &CPCMMixer::GetReWireTrack) ||
        anyIn(GetNumberOfInstrumentOutputTracks(), &CPCMMixer::GetInstrumentOutputTrack) ||
        anyIn(GetNumberOfOutputBusses(), &CPCMMixer::GetOutputBus))
        return 10000;
    return 0;
}

bool CPCMMixer::HasSoundAtTime(double time, CPCMTrack* track)
{
    if (track == nullptr || mPlayedAtom == nullptr || (mPlayedAtom->Type() & kAtomTypeGroup) == 0)
        return false;
    auto* group = static_cast<CSoundGroup*>(mPlayedAtom);
    int index = 0;
    LONG itemOffset = 0;
    if (group->GetAtomBefore(static_cast<LONG>(time), index, itemOffset) == nullptr)
        index = 0;
    for (int i = std::max(index, 0); i < group->NumAtoms(); ++i)
    {
        CAudioAtom* atom = group->GetAtom(i, nullptr);
        if (atom == nullptr)
            continue;
        const double start = atom->AbsoluteOffset();
        if (start > time)
            break;
        if ((atom->Type() & kAtomTypePCMSound) != 0 && atom->GetTrackID() == static_cast<int>(track->GetTrackID()) &&
            start + atom->Length(0, 0.0, 0) >= time)
            return true;
    }
    return false;
}
