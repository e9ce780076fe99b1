// The mix pass: the stop decision of Mix, the stages of MixIntoBuffer, the
// time keepers and the dry mixes of one track by its kind.
#include "tonehub/mixer/CPCMMixer.h"

#include "MixKernels.h"
#include "MixPoolThread.h"
#include "MixerDeviceState.h"
#include "fileutil/Log.h"
#include "tonehub/effects/CEffectChain.h"
#include "tonehub/midi/CMidiTrackAudioBuffer.h"
#include "tonehub/midi/MIDIRouter.h"
#include "tonehub/midi/MidiTrackReader.h"
#include "tonehub/mixer/AudioTrackReader.h"
#include "tonehub/mixer/CAutomation.h"
#include "tonehub/mixer/CAuxTrackAudioBuffer.h"
#include "tonehub/mixer/CClipAudioBuffer.h"
#include "tonehub/mixer/COutputAudioBuffer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/mixer/CTrackAudioBuffer.h"
#include "tonehub/mixer/FXSend.h"
#include "tonehub/sounds/CAudioAtom.h"
#include "tonehub/sounds/CPCMSound.h"
#include "tonehub/sounds/CSoundGroup.h"
#include "tonehub/tempo/CTrackEnvelope.h"
#include "utilities/CStack.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
// The finished bit of an atom's mixer flags (also its stop request).
constexpr DWORD kAtomFinished = kMixerFlagStopRequested;
constexpr double kTailLimitMs = 10000.0;
constexpr double kRecordingOverrunMs = 2000.0;
constexpr DWORD kStageWaitMs = 30000;
constexpr int kMaxRenderRepetitions = 100;

bool isGroup(CAudioAtom* atom)
{
    return atom != nullptr && (atom->Type() & kAtomTypeGroup) != 0;
}

AudioTrackReader* postFader(CPCMTrack* track)
{
    return track ? track->GetAudioTrackReader(kReaderPostFader) : nullptr;
}

// Copies a read set of runs one after another into `out`; the frames copied.
int copySet(const TAudioBufferSet* set, float* out, int frames)
{
    int copied = 0;
    for (int p = 0; set && p < set->count && p < 2; ++p)
    {
        const _tabuffer* run = set->buffers[p];
        if (run == nullptr || run->data == nullptr || run->frames <= 0)
            continue;
        const int n = std::min(run->frames, frames - copied);
        if (n <= 0)
            break;
        std::memcpy(out + 2 * copied, run->data, sizeof(float) * 2 * static_cast<size_t>(n));
        copied += n;
    }
    return copied;
}

bool trackHasRouters(CPCMTrack* track)
{
    return track->GetRoutedMidi()->NumNodes() > 0;
}
} // namespace

// --- Audio thread: the pass ----------------------------------------------------------------

int CPCMMixer::Mix(MixRequest* request, bool preMix)
{
    Lock();
    const WAVEFORMATEX& format = mSetup.format;
    if (format.nAvgBytesPerSec > 0)
        mBufferDuration = mSetup.bufferSize * 1000.0 / format.nAvgBytesPerSec;

    CAudioAtom* atom = mPlayedAtom;
    double length = 0.0;
    if (atom)
    {
        length = atom->Length(0, 0.0, mRenderingToFile);
        const int type = atom->Type();
        if ((type & (kAtomTypePCMSound | kAtomTypeMidiSound)) != 0 && atom->GetObeyTempoMap())
            length = atom->Length(1, 0.0, 0);
    }

    // The stop decision.
    bool stop = false;
    if (!preMix && mPreMixed)
    {
        if (atom && atom->GetFlag(kMixerFlagStopRequested))
        {
            stop = true;
            if (atom->Playing())
                StopAtom(atom, 0);
        }
        else if (mStopAfterPreMix)
            stop = true;
    }
    else
    {
        double played = 0.0;
        if (mPlaying)
        {
            ProcessMuteSoloAutomation();
            played = mRenderingToFile ? 0.0 : std::floor(GetMillisecondsPlayedSoFar());
        }
        atom = mPlayedAtom;
        if (atom && !mPlayArgument)
        {
            const bool render = mRenderingToFile != 0;
            const bool stopRequested = atom->GetFlag(kMixerFlagStopRequested) != 0;
            const bool looping = mLoopMode || InLoopPlaybackModeActive();
            const bool renderEnded = mTickCount >= length || mTickCount - mStartMixTime >= mRenderEndTime;
            const bool ended = stopRequested || (render ? renderEnded : (!looping && played >= length - mStartMixTime));
            bool tailsDone = true;
            if (!mDoNotRenderTails && ended)
            {
                tailsDone = ChainsDoneForTails();
                if (!tailsDone)
                {
                    const double past = (render ? mTickCount : played) - (atom->Length(0, 0.0, 0) - mStartMixTime);
                    tailsDone = past > kTailLimitMs;
                }
            }
            bool goOn = tailsDone || mEndWithoutTails || !IsPlayingGroup();
            bool recordingEnds = false;
            if (goOn && (Recording() || Primed()))
            {
                recordingEnds = Recording() && mRecordingLength >= 0.0 && !InLoopPlaybackModeActive() &&
                                mTickCount - mStartMixTime >
                                    mRecordingLength + mRecordingDelay + mLeadInTime + kRecordingOverrunMs;
                goOn = recordingEnds;
            }
            if (goOn)
            {
                if (stopRequested || recordingEnds)
                    stop = true;
                else if (render)
                    stop = renderEnded;
                else
                    stop = !mLoopMode && (!InLoopPlaybackModeActive() || !IsPlayingGroup()) &&
                           played >= length - mStartMixTime;
                if (stop && atom->Playing())
                    StopAtom(atom, 0);
            }
        }
    }

    // The pass.
    double passMs = mBufferDuration;
    if (mRenderingToFile && mOutputSetup.format.nAvgBytesPerSec > 0)
        passMs = static_cast<double>(mRenderBufferBytes) / mOutputSetup.format.nAvgBytesPerSec * 1000.0;
    if (passMs > 0.0)
    {
        if (preMix)
        {
            MixIntoBuffer(nullptr, mBufferDuration, 1, -1);
            mPreMixed = true;
        }
        else if (mRenderingToFile)
            MixIntoBuffer(nullptr, mBufferDuration, 0, -1);
        else if (request && request->kind == 1)
        {
            if (GetAsioOpen())
            {
                // Large enough for the device buffer that the output stage writes.
                const int bytes = std::max(static_cast<int>(mSetup.bufferSize), GetOutputBufferSize());
                if (mAsioScratchBytes < bytes)
                {
                    std::free(mAsioScratch);
                    mAsioScratch = static_cast<char*>(std::malloc(static_cast<size_t>(bytes)));
                    mAsioScratchBytes = mAsioScratch ? bytes : 0;
                }
                if (mAsioScratch)
                {
                    _pcm_mix_buffer scratch{reinterpret_cast<BYTE*>(mAsioScratch)};
                    MixIntoBuffer(&scratch, mBufferDuration, 0, MixDeviceOf(request->device));
                    const int align = mOutputSetup.format.nBlockAlign;
                    const int sample = align / 2;
                    const int frames = align > 0 ? GetOutputBufferSize() / align : 0;
                    for (int f = 0; sample > 0 && f < frames && request->left && request->right; ++f)
                    {
                        const char* frame = mAsioScratch + static_cast<size_t>(f) * align;
                        BYTE* l = request->left + static_cast<size_t>(f) * sample;
                        BYTE* r = request->right + static_cast<size_t>(f) * sample;
                        if (!mAsioBigEndian)
                        {
                            std::memcpy(l, frame, static_cast<size_t>(sample));
                            std::memcpy(r, frame + sample, static_cast<size_t>(sample));
                        }
                        else
                            for (int b = 0; b < sample; ++b)
                            {
                                l[b] = static_cast<BYTE>(frame[sample - 1 - b]);
                                r[b] = static_cast<BYTE>(frame[2 * sample - 1 - b]);
                            }
                    }
                    if (request->device == -1)
                        mAsioOutputFrames += frames;
                }
            }
        }
        else if (request && (request->kind == 0 || request->kind == 2))
        {
            _pcm_mix_buffer destination{request->buffer};
            MixIntoBuffer(&destination, mBufferDuration, 0, MixDeviceOf(request->device));
        }
    }

    if (stop && (IsOpen() || mRenderingToFile))
    {
        if (mPlaying)
            for (int i = -1; i < GetNumberOfTracks(); ++i)
                IncrementTimeWindow(mBufferDuration, GetTrack(i));
        Stop(1);
        SetPlayMode(0);
        CleanUpPlayingSounds(1);
    }
    if (!mRenderingToFile && mDriverType != kMixerDriverMME && !preMix)
        SignalMixingThread();
    Unlock();
    return 0;
}

bool CPCMMixer::InLoopPlaybackModeActive() const
{
    return mLoopPlaybackMode != 0 && mRenderingToFile == 0;
}

bool CPCMMixer::ChainsDoneForTails()
{
    if (mOutputAudioBuffer)
        if (CEffectChain* chain = mOutputAudioBuffer->GetEffectsChain(); chain && !chain->GetIsEffectChainDone())
            return false;
    for (int i = 0; i < GetNumberOfTracks(); ++i)
        if (CPCMTrack* track = GetTrack(i); track && !track->GetEffectsDone())
            return false;
    for (int i = 0; i < GetNumberOfFXSends(); ++i)
        if (CPCMTrack* send = GetFXSend(i); send && !send->GetEffectsDone())
            return false;
    return true;
}

void CPCMMixer::MixIntoBuffer(_pcm_mix_buffer* destination, double ms, int preMix, int device)
{
    const bool render = mRenderingToFile != 0;
    const WAVEFORMATEX& outFormat = mOutputSetup.format;
    const int mainAlign = mSetup.format.nBlockAlign > 0 ? mSetup.format.nBlockAlign : 4;
    const int bufferFrames = static_cast<int>(mSetup.bufferSize) / mainAlign;
    if (mOutputAudioBuffer == nullptr || mDeviceBuffer == nullptr || bufferFrames <= 0)
        return;

    // Output-only fast path: another device already mixed this buffer.
    if (!render && !preMix && destination && destination->buffer)
    {
        bool available = true;
        if (device == -1)
        {
            AudioTrackReader* master = postFader(mOutputTrack);
            available = master && master->IsBufferAvailable(master->GetPrimaryReaderToken());
        }
        for (int i = 0; available && i < GetNumberOfOutputBusses(); ++i)
        {
            CPCMTrack* bus = GetOutputBus(i);
            if (bus == nullptr || !BusPlaysOnDevice(bus, device))
                continue;
            AudioTrackReader* reader = postFader(bus);
            available = reader && reader->IsBufferAvailable(reader->GetPrimaryReaderToken());
        }
        if (available)
        {
            const long outFrames = outFormat.nBlockAlign ? GetOutputBufferSize() / outFormat.nBlockAlign : 0;
            OutputDeviceBuffer(reinterpret_cast<char*>(destination->buffer), bufferFrames, ms, device, false,
                               outFrames, nullptr);
            return;
        }
    }

    SetMixingFloatingPoint();

    char* out = render ? mRenderBuffer : (destination ? reinterpret_cast<char*>(destination->buffer) : nullptr);
    const long outBytes = render ? mRenderBufferBytes : GetOutputBufferSize();
    if (!preMix && out && outBytes > 0)
        std::memset(out, outFormat.wBitsPerSample == 8 ? 0x80 : 0, static_cast<size_t>(outBytes));
    const int numTracks = GetNumberOfTracks();
    const int numSends = GetNumberOfFXSends();
    if (!preMix && outFormat.nBlockAlign > 0)
    {
        const int frames = static_cast<int>(outBytes / outFormat.nBlockAlign);
        GetMidiEvents(frames);
        if (Recording())
            WriteIncomingMidi(frames);
    }

    const double realTime = mTempoMap.GetRealTime(mCurrentLoopTime);
    for (int repetition = 0;; ++repetition)
    {
        const int frames = std::min(mOutputAudioBuffer->GetNumWritableSamples(), bufferFrames);
        GetSilenceBuffer(frames);
        if (preMix || !mPreMixed)
        {
            mOutputAudioBuffer->Wipe(frames);
            for (int i = 0; i < numSends; ++i)
                if (CPCMTrack* send = GetFXSend(i); send && send->GetTrackBuffer())
                    send->GetTrackBuffer()->Reset(0);
        }
        if (repetition == kMaxRenderRepetitions - 1)
        {
            Log("CPCMMixer::MixIntoBuffer() - render buffer not filled after 99 passes, adding silence");
            mOutputAudioBuffer->AddSilence(frames);
            break;
        }

        // Finished atoms leave their tracks.
        for (int i = -1; i < numTracks; ++i)
        {
            CPCMTrack* track = GetTrack(i);
            if (track == nullptr)
                continue;
            track->Lock();
            CMyList* playing = track->GetPlayingSounds();
            for (int k = playing->NumNodes() - 1; k >= 0; --k)
            {
                auto* entry = static_cast<PlayingSoundEntry*>(playing->Index(k));
                if (entry == nullptr || entry->sound == nullptr || !entry->sound->GetFlag(kAtomFinished))
                    continue;
                if (entry->sound->Playing())
                    StopAtom(entry->sound, 0);
                // StopAtom normally takes the record out itself.
                if (k < playing->NumNodes() && playing->Index(k) == entry)
                {
                    playing->RemoveByIndex(k);
                    delete entry;
                }
            }
            track->Unlock();
        }

        mMixingMilliseconds = mTickCount;
        if (!mPreMixed && mMixCallback)
            GetMixCallback()->AddPlayedTime(ms);

        // Tracks stage.
        bool allMixed = !preMix && (mPreviewTrack == nullptr || mPreviewTrack->GetMixedFlag());
        for (int i = 0; allMixed && i < numTracks; ++i)
            if (CPCMTrack* track = GetTrack(i); track && !track->GetMixedFlag())
                allMixed = false;
        if (!allMixed)
        {
            if (GetPoolSize() >= 2 && !mSingleTrackRender && numTracks > 1)
            {
                RunStageAndWait(numTracks, frames, preMix, kAudioBufferPlain, realTime, 0);
                // The pool leaves stopping sounds (which takes the engine lock) to this thread.
                if (mPlaying)
                    CleanUpPlayingSounds(0);
            }
            else if (mSingleTrackRender)
            {
                if (!preMix)
                {
                    MixOrSkipTrackForPass(mPreviewTrack, frames, preMix, 0);
                    for (int i = 0; i < numTracks; ++i)
                        if (CPCMTrack* track = GetTrack(i); track && track->GetTrackID() == mRenderTrackID)
                            MixOrSkipTrackForPass(track, frames, preMix, 0);
                }
            }
            else
            {
                if (!preMix)
                    MixOrSkipTrackForPass(mPreviewTrack, frames, preMix, 0);
                for (int i = numTracks - 1; i >= 0; --i)
                    MixOrSkipTrackForPass(GetTrack(i), frames, preMix, 0);
            }
        }
        if (preMix)
        {
            mPreMixed = true;
            mStopAfterPreMix = mPlayedAtom == nullptr;
            return;
        }
        mPreMixed = false;
        if (mPreviewTrack)
            mPreviewTrack->SetMixedFlag(false);
        for (int i = 0; i < numTracks; ++i)
            if (CPCMTrack* track = GetTrack(i))
                track->SetMixedFlag(false);

        // ReWire devices: none can be opened on this system (mReWireOpen stays false).

        // Submix stage (pool only).
        if (GetPoolSize() >= 2)
        {
            int routed = 0;
            for (int i = 0; i < GetNumberOfSubMixTracks(); ++i)
                if (CPCMTrack* submix = GetSubMixTrack(i); submix && submix->GetDestination() &&
                                                          submix->GetDestination()->IsOutputBus())
                    ++routed;
            if (routed > 1)
                RunStageAndWait(GetNumberOfSubMixTracks(), frames, 0, static_cast<CAudioBufferType>(7), realTime, 0);
        }

        // FX sends stage.
        if (numSends > 0)
        {
            if (GetPoolSize() >= 2 && numSends > 1)
                RunStageAndWait(numSends, frames, 0, kAudioBufferAuxTrack, realTime, 0);
            else
                for (int i = 0; i < numSends; ++i)
                    AdvanceAuxTrack(GetFXSend(i), frames, 0);
        }

        // Master and output busses stage.
        if (GetPoolSize() >= 2 && GetNumberOfOutputBusses() >= 1)
            RunStageAndWait(GetNumberOfOutputBusses() + 1, frames, 0, kAudioBufferOutputBus, realTime, -1);
        else
        {
            AdvanceAuxTrack(mOutputTrack, frames, 0);
            for (int i = 0; i < GetNumberOfOutputBusses(); ++i)
                AdvanceAuxTrack(GetOutputBus(i), frames, 0);
        }

        // Output.
        if (render)
        {
            int complete = 0;
            const long outFrames = outFormat.nBlockAlign ? mRenderBufferBytes / outFormat.nBlockAlign : 0;
            OutputDeviceBuffer(mRenderBuffer, frames, ms, device, true, outFrames, &complete);
            if (complete == 0)
                continue;
        }
        else if (out)
        {
            const long outFrames = outFormat.nBlockAlign ? GetOutputBufferSize() / outFormat.nBlockAlign : 0;
            OutputDeviceBuffer(out, frames, ms, device, false, outFrames, nullptr);
        }
        break;
    }

    // Time.
    mTickCount += ms;
    mCurrentLoopTime += ms;
    if (mLoopPlaybackMode && !render && mCurrentLoopTime - mLeadInTime >= mLoopEnd)
    {
        const double loopLength = mLoopEnd - mLoopStart;
        if (loopLength > 0.0)
            while (mCurrentLoopTime - mLeadInTime >= mLoopEnd)
                mCurrentLoopTime -= loopLength;
        // The metronome looks its next signature change up again.
        mNextTempoChangeTime = 0.0;
    }
    if (mLeadInTimeRemaining != 0.0)
    {
        mLeadInTimeRemaining -= ms;
        if (mLeadInTimeRemaining <= 0.0)
            mLeadInTimeRemaining = 0.0;
    }

    if (render)
    {
        LONG bytes = mRenderBufferBytes;
        const int align = outFormat.nBlockAlign;
        if (mTickCount > mRenderEndTime)
        {
            double b = (mRenderEndTime - mMixingMilliseconds) * 0.001 * outFormat.nAvgBytesPerSec;
            LONG whole = b > 0.0 ? static_cast<LONG>(b) : 0;
            if (align > 0)
                whole -= whole % align;
            bytes = std::min(whole, mRenderBufferBytes);
        }
        int answer = 0;
        if (mDataSink)
            answer = mDataSink(mRenderBuffer, bytes, mDataSinkUser);
        if (mRenderEndTime > 0.0)
            mPercentMixedToFile = static_cast<int>(std::min(mTickCount / mRenderEndTime * 100.0, 100.0));
        if (answer != 0 || mRenderEndTime <= mTickCount)
            Stop(0);
    }
    else if (mSyncRecording)
        StartSynchronizedRecording();
    else if (mPrimedState)
    {
        mPrimedState = 0;
        mRecording = 1;
    }
    if (mMixCallback)
        GetMixCallback()->AddElapsedTime(ms);
}

bool CPCMMixer::BusPlaysOnDevice(CPCMTrack* bus, int device) const
{
    const int busDevice = MixDeviceOf(bus->GetOutputPair());
    return busDevice == -1 ? device == -1 : busDevice == device;
}

int CPCMMixer::MixDeviceOf(int device) const
{
    // MME and WaveRT outputs ask with their own device number; the one opened
    // as the main output is the mixer's main device, whose passes mix the
    // master. With ASIO the main output is the mixer's output pair.
    if (mDriverType == kMixerDriverASIO)
        return device == std::max(0, static_cast<int>(mSetup.device)) ? -1 : device;
    if (!mDeviceState || mDeviceState->mainOutput < 0)
        return device;
    return device == mDeviceState->mainOutput ? -1 : device;
}

void CPCMMixer::OutputDeviceBuffer(char* destination, int frames, double ms, int device, bool allBusses,
                                   long outFrames, int* complete)
{
    mDeviceBuffer->Reset(0);
    bool summed = false;
    auto sumReader = [&](CPCMTrack* track) {
        AudioTrackReader* reader = postFader(track);
        if (reader == nullptr)
            return;
        float* block = reader->Read(reader->GetPrimaryReaderToken(), frames, ms, 0, nullptr, true);
        if (block)
        {
            mDeviceBuffer->MixTo(block, frames, 0, frames, 0, nullptr, nullptr);
            summed = true;
            reader->FreeBuffer(block);
        }
    };
    if (allBusses || device == -1)
        sumReader(mOutputTrack);
    for (int i = 0; i < GetNumberOfOutputBusses(); ++i)
        if (CPCMTrack* bus = GetOutputBus(i); bus && (allBusses || BusPlaysOnDevice(bus, device)))
            sumReader(bus);
    if (!summed)
        mDeviceBuffer->Wipe(frames);
    mDeviceBuffer->EndMixTo(frames);
    const int written =
        destination && outFrames > 0 ? mDeviceBuffer->Output(mOutputSetup.format, destination, outFrames) : 0;
    if (complete)
        *complete = written;
}

void CPCMMixer::MixOrSkipTrackForPass(CPCMTrack* track, int frames, int preMix, int thread)
{
    if (track == nullptr)
        return;
    if (Recording())
        track->SetTailTimeRemaining(0.0);
    const bool live = track->IsArmed() || track->IsMonitoring();
    if (preMix)
    {
        if (live)
            return;
    }
    else if (mAutoMuteSilentTracks && !mPlaying && !track->GetSelected() && track->GetTailTimeRemaining() == 0.0 &&
             !live && !trackHasRouters(track))
    {
        SkipTrack(track, frames, thread);
        return;
    }
    MixTrack(track, frames, mSoloActive, nullptr, nullptr, thread);
}

bool CPCMMixer::ChainsDone(CPCMTrack* track)
{
    CTrackAudioBuffer* buffer = track ? track->GetTrackBuffer() : nullptr;
    if (buffer == nullptr)
        return true;
    if (CEffectChain* chain = buffer->GetEffectsChain(); chain && !chain->GetIsEffectChainDone())
        return false;
    if (track->IsMidiTrack())
        if (auto* midi = dynamic_cast<CMidiTrackAudioBuffer*>(buffer))
            for (CEffectChain* chain : {midi->GetInstrumentChain(), midi->GetInstrumentEffectsChain()})
                if (chain && !chain->GetIsEffectChainDone())
                    return false;
    return true;
}

void CPCMMixer::CountDownTail(CPCMTrack* track, double ms)
{
    if (track->GetTailTimeRemaining() != 0.0)
        track->SetTailTimeRemaining(std::max(0.0, track->GetTailTimeRemaining() - ms));
    if (ChainsDone(track))
        track->SetTailTimeRemaining(0.0);
}

double CPCMMixer::FramesToMs(int frames) const
{
    const DWORD rate = mSetup.format.nSamplesPerSec ? mSetup.format.nSamplesPerSec : 44100;
    return frames * 1000.0 / rate;
}

int CPCMMixer::MixTrack(CPCMTrack* track, int frames, int, int*, int*, int thread)
{
    AudioTrackReader* reader = postFader(track);
    if (reader == nullptr)
        return 0;
    const double ms = FramesToMs(frames);
    reader->Advance(frames, ms, thread, false);
    CountDownTail(track, ms);
    track->SetMixedFlag(true);
    return 1;
}

void CPCMMixer::SkipTrack(CPCMTrack* track, int frames, int thread)
{
    if (AudioTrackReader* reader = postFader(track))
        reader->SkipBuffer(reader->GetPrimaryReaderToken(), frames, FramesToMs(frames), thread, false);
}

void CPCMMixer::AdvanceAuxTrack(CPCMTrack* track, int frames, int thread)
{
    if (track == nullptr)
        return;
    track->SetMixedFlag(false);
    MixTrack(track, frames, mSoloActive, nullptr, nullptr, thread);
}

// --- Time keepers ----------------------------------------------------------------------------

void CPCMMixer::IncrementTrackTime(CPCMTrack* track, double amount)
{
    if (track == nullptr)
        return;
    const double previous = track->GetTickTime();
    double tick = previous + amount;
    const double mix = track->GetMixTime() + amount;
    const double loopLength = mLoopEnd - mLoopStart;
    if (mPlaying && mLoopPlaybackMode && !mRenderingToFile && loopLength > 0.0)
        while (mLoopEnd <= tick - mLeadInTime)
            tick -= loopLength;
    track->SetTimes(previous, tick, mix);
}

void CPCMMixer::IncrementTimeWindow(double ms, CPCMTrack* track)
{
    if (mPlayedAtom == nullptr || track == nullptr)
        return;
    const double current = track->GetTickTime();
    track->SetTimes(current, current, track->GetMixTime());
    if (!isGroup(mPlayedAtom))
    {
        track->SetTimes(current, current + ms, track->GetMixTime());
        return;
    }
    MixTimeWindow(static_cast<CSoundGroup*>(mPlayedAtom), current + ms, track);
    if (!mRenderingToFile && track->GetTrackNumber() == -1)
    {
        const bool recording = Recording() || Primed();
        double length = 0.0;
        if ((mMetronomeOn && !recording) ||
            (mRecordingMetronomeOn && (recording || (mMixCallback && GetMixCallback()->GetProjectFlag()))))
            length = ms;
        else if (mLeadInTimeRemaining != 0.0)
            length = ms <= mLeadInTimeRemaining ? ms : mLeadInTimeRemaining - 0.01;
        if (length > 0.0)
            GenerateMetronome(mCurrentLoopTime - mLeadInTime, length);
    }
    track->SetTimes(current, current + ms, track->GetMixTime());
}

void CPCMMixer::MixTimeWindow(CSoundGroup* group, double until, CPCMTrack* track)
{
    if (group == nullptr || track == nullptr)
        return;
    // One list a mixing thread, kept for its capacity.
    thread_local CMyArrayList atoms(10);
    const double from = track->GetTickTime() - mLeadInTime;
    atoms.RemoveAllButLeaveAllocation();
    const int count = group->GetAtomListInTimeRange(atoms, track->GetTrackID(), mTempoMap.GetRealTime(from),
                                                    mTempoMap.GetRealTime(until), from, until);
    double lastEnd = -1.0;
    for (int i = 0; i < count && i < atoms.NumNodes(); ++i)
    {
        auto* atom = static_cast<CAudioAtom*>(atoms.Index(i));
        if (atom == nullptr)
            continue;
        atom->ClearMixerFlag(kAtomFinished);
        if ((atom->Type() & (kAtomTypePCMSound | kAtomTypeMidiSound)) == 0 || atom->Muted())
            continue;
        if (mPlaybackSoundSource != 2 && atom->GetSoundSource() != 2 &&
            atom->GetSoundSource() != mPlaybackSoundSource)
            continue;
        const double start = mTempoMap.GetTempoAdjustedTime(atom->AbsoluteOffset());
        const double end = atom->GetObeyTempoMap()
                               ? mTempoMap.GetTempoAdjustedTime(atom->AbsoluteOffset() + atom->Length(0, 0.0, 0))
                               : start + atom->Length(0, 0.0, 0);
        lastEnd = std::max(lastEnd, end);
        if (until >= start && end > from && !atom->Playing())
            PlayAtom(atom, std::max(from - start, 0.0), std::max(start - from, 0.0));
    }
    track->SetPastTheEnd(until > lastEnd);
    atoms.RemoveAllButLeaveAllocation();
}

const float* CPCMMixer::GetSilenceBuffer(int frames)
{
    const int wanted = std::max({frames, GetFramesPerBuffer(), 1});
    if (mSilence == nullptr || mSilenceFrames < wanted)
    {
        // Grown outside the pools: the mixer frees it with std::free.
        std::free(mSilence);
        mSilence = static_cast<float*>(std::calloc(static_cast<size_t>(wanted) * 2, sizeof(float)));
        mSilenceFrames = mSilence ? wanted : 0;
    }
    return mSilence;
}

double CPCMMixer::RealTimeOfTrack(CPCMTrack* track)
{
    return mTempoMap.GetRealTime(track->GetTickTime() - mLeadInTime);
}

// --- Dry mixes ---------------------------------------------------------------------------------

int CPCMMixer::CopyReadable(CTrackAudioBuffer* buffer, float* stereo, int frames, int thread)
{
    if (buffer->GetNumReadableSamples() < frames)
        return 0;
    TAudioBufferSet* set = buffer->Read(frames, thread);
    return copySet(set, stereo, frames);
}

void CPCMMixer::AdvanceSourceTrackTimes(CPCMTrack* track, double ms)
{
    double previous = track->GetPreviousTickTime();
    double current = track->GetTickTime();
    const double mix = track->GetMixTime() + ms;
    if (mPlaying)
    {
        previous = current;
        current += ms;
        const double loopLength = mLoopEnd - mLoopStart;
        if (mLoopPlaybackMode && !mRenderingToFile && loopLength > 0.0)
            while (current - mLeadInTime >= mLoopEnd)
                current -= loopLength;
    }
    track->SetTimes(previous, current, mix);
}

int CPCMMixer::MixDryAudio(CPCMTrack* track, float* stereo, int frames, int thread)
{
    CTrackAudioBuffer* buffer = track ? track->GetTrackBuffer() : nullptr;
    if (buffer == nullptr || stereo == nullptr || frames <= 0)
        return 0;
    track->Lock();
    if ((track->IsMute() && !track->IsSolo()) || track->SafeToSkipMixing())
    {
        track->Unlock();
        return 0;
    }
    const double rate = mSetup.format.nSamplesPerSec ? mSetup.format.nSamplesPerSec : 44100.0;
    const bool loopable = mPlaying && !mRenderingToFile && mLoopPlaybackMode && track != mPreviewTrack &&
                          isGroup(mPlayedAtom) && mLoopEnd > mLoopStart;
    double firstSpanMs = -1.0;
    for (int step = 0; step < 4 && buffer->GetNumReadableSamples() < frames; ++step)
    {
        const int pending = track->GetPendingSamples();
        int span = std::max(0, buffer->GetNumWritableSamples() - pending);
        double h = span * 1000.0 / rate;
        bool endsAtLoop = false;
        if (loopable)
        {
            const double t = track->GetTickTime() - mLeadInTime;
            if (mLoopEnd <= t + h)
            {
                const int cut = std::max(0, static_cast<int>((mLoopEnd - t) * rate / 1000.0));
                if (cut == 0)
                {
                    RestartTrackAtLoopStart(track, false);
                    continue;
                }
                if (cut < span)
                {
                    span = cut;
                    h = span * 1000.0 / rate;
                }
                endsAtLoop = true;
            }
        }
        if (mPlaying)
        {
            IncrementTimeWindow(h, track);
            if (!mixpool::InPoolStage())
                CleanUpPlayingSounds(track, h, 0);
            // The play-mode list stays: the transport's stop takes atoms out of it.
            CMyList* queued = track->GetQueuedAtoms();
            for (int i = 0; i < queued->NumNodes(); ++i)
            {
                std::int64_t offset = 0;
                if (auto* atom = static_cast<CAudioAtom*>(queued->Index(i, &offset)); atom && !atom->Playing())
                    atom->SetPlayMode(1, static_cast<LONG>(offset));
            }
        }
        CMyList* playing = track->GetPlayingSounds();
        const bool active = playing->NumNodes() > 0 || track->GetSelected() || track->IsArmed() ||
                            track->IsMonitoring() || (track->GetTailTimeRemaining() > 0.0 && !ChainsDone(track)) ||
                            track->GetMidiInputStream() != nullptr;
        const int readableBefore = buffer->GetNumReadableSamples();
        if (active)
        {
            if (pending > 0)
            {
                buffer->AddSilence(pending);
                track->SetPendingSamples(0);
            }
            buffer->Wipe(span);
            if (!mRenderingToFile && (track->IsMonitoring() || track->IsArmed()))
                if (CClipAudioBuffer* input = track->GetMonitorBuffer();
                    input && input->GetNumReadableSamples() >= span && span > 0)
                    buffer->MixTo(*input, 0, span, thread, nullptr, nullptr);
            if (mPlaying)
                RenderPlayingSounds(track, buffer, span, h, thread);
            buffer->EndMixTo(span);
        }
        else
        {
            if (track->IsPastTheEnd() && ChainsDone(track))
                track->SetSounding(false);
            if (buffer->GetNumReadableSamples() > 0)
                buffer->AddSilence(span);
            else
                track->SetPendingSamples(pending + span);
        }
        if (firstSpanMs < 0.0)
            firstSpanMs = h;
        if (endsAtLoop)
        {
            RestartTrackAtLoopStart(track, true);
            continue;
        }
        if (!active && buffer->GetNumReadableSamples() == 0)
            break; // an idle track owes its silence
        if (buffer->GetNumReadableSamples() == readableBefore && span == 0)
            break;
    }
    const int result = CopyReadable(buffer, stereo, frames, thread);
    if (firstSpanMs > 0.0)
        track->SetTimes(track->GetPreviousTickTime(), track->GetTickTime(), track->GetMixTime() + firstSpanMs);
    track->Unlock();
    return result;
}

void CPCMMixer::RestartTrackAtLoopStart(CPCMTrack* track, bool report)
{
    track->SetTimes(track->GetTickTime(), mLoopStart + mLeadInTime, track->GetMixTime());
    if (report && mMixCallback)
        GetMixCallback()->TrackActivity(track);
    CMyList* playing = track->GetPlayingSounds();
    for (int i = playing->NumNodes() - 1; i >= 0; --i)
        if (auto* entry = static_cast<PlayingSoundEntry*>(playing->Index(i)); entry && entry->sound)
        {
            if (!mixpool::InPoolStage())
                StopAtom(entry->sound, 1);
            else
            {
                // Stopped by the clean-up after the stage; silent until then.
                entry->kind = 2;
                entry->delay = 0.0;
            }
        }
    double next = 0.0;
    if (mTempoMap.GetNextTempoTime(mTempoMap.GetRealTime(mLoopStart), &next, AnyTempoEvent))
        track->SetNextTempoChangeTime(mTempoMap.GetTempoAdjustedTime(next));
    else
        track->SetNextTempoChangeTime(0.0);
}

void CPCMMixer::RenderPlayingSounds(CPCMTrack* track, CTrackAudioBuffer* buffer, int span, double h, int thread)
{
    const double rate = mSetup.format.nSamplesPerSec ? mSetup.format.nSamplesPerSec : 44100.0;
    CMyList* playing = track->GetPlayingSounds();
    const double spanStart = track->GetPreviousTickTime() - mLeadInTime;
    for (int i = 0; i < playing->NumNodes(); ++i)
    {
        auto* entry = static_cast<PlayingSoundEntry*>(playing->Index(i));
        if (entry == nullptr || entry->sound == nullptr || entry->kind == 2)
            continue;
        if ((entry->sound->Type() & kAtomTypePCMSound) == 0)
            continue;
        if (entry->sound->GetTrackID() != static_cast<int>(track->GetTrackID()))
        {
            entry->kind = 2;
            continue;
        }
        if (entry->delay >= h)
        {
            entry->delay -= h;
            continue;
        }
        auto* sound = static_cast<CPCMSound*>(entry->sound);
        double startMs = std::max(entry->delay, 0.0);
        TRenderResult result = kRenderDone;
        // Segments cut at the tempo markers, so that every segment plays at one tempo.
        for (int segment = 0; segment < 16 && startMs < h; ++segment)
        {
            double endMs = h;
            TempoEvent marker{};
            if (mTempoMap.GetNextMarkerAfterTime(mTempoMap.GetRealTime(spanStart + startMs), marker) >= 0)
            {
                const double at = mTempoMap.GetTempoAdjustedTime(marker.Time) - spanStart;
                if (at > startMs && at < h)
                    endMs = at;
            }
            const int endFrame = endMs >= h ? span : std::min(span, static_cast<int>(endMs * rate / 1000.0));
            LONG bytes = 0;
            result = sound->MixData(endFrame, &mSetup.format, bytes, buffer, thread, startMs);
            if (result != kRenderDone)
                break;
            startMs = endMs;
        }
        track->SetSounding(true);
        entry->kind = result;
        entry->delay = result == kRenderSourceFinished ? mSetup.bufferCount * h : 0.0;
    }
}

// The frame shared by the dry mixes of tracks fed by other tracks.
struct CPCMMixer::SourceMixFrame
{
    CPCMMixer* mixer;
    CPCMTrack* track;
    CTrackAudioBuffer* buffer;
    int frames;
    double ms;
    bool muted;

    SourceMixFrame(CPCMMixer* m, CPCMTrack* t, int f) : mixer(m), track(t), buffer(t->GetTrackBuffer()), frames(f)
    {
        track->Lock();
        buffer->Wipe(frames);
        ms = mixer->FramesToMs(frames);
        muted = !track->IsSolo() && (track->IsMute() || track->IsEffectivelyMuted());
    }
    int Finish(float* stereo, int thread, bool endMix)
    {
        if (endMix)
            buffer->EndMixTo(frames);
        const int result = mixer->CopyReadable(buffer, stereo, frames, thread);
        mixer->AdvanceSourceTrackTimes(track, ms);
        track->Unlock();
        return result;
    }
};

int CPCMMixer::MixDrySubmixAudio(CPCMTrack* track, float* stereo, int frames, int thread)
{
    if (track == nullptr || track->GetTrackBuffer() == nullptr || stereo == nullptr)
        return 0;
    SourceMixFrame mix(this, track, frames);
    CMyList* sources = track->GetSourceList();
    for (int i = 0; i < sources->NumNodes(); ++i)
    {
        auto* source = static_cast<CPCMTrack*>(sources->Index(i));
        AudioTrackReader* reader = postFader(source);
        if (reader == nullptr)
            continue;
        AudioReaderToken* token = reader->GetPrimaryReaderToken();
        if (mix.muted || source->IsEffectivelyMuted())
        {
            reader->SkipBuffer(token, frames, mix.ms, thread, true);
            continue;
        }
        if (float* block = reader->Read(token, frames, mix.ms, thread, nullptr, true))
        {
            mix.buffer->MixTo(block, frames, 0, frames, thread, nullptr, nullptr);
            reader->FreeBuffer(block);
        }
    }
    return mix.Finish(stereo, thread, true);
}

int CPCMMixer::MixDryOutputAudio(CPCMTrack* track, float* stereo, int frames, int thread)
{
    if (track == nullptr || track->GetTrackBuffer() == nullptr || stereo == nullptr)
        return 0;
    SourceMixFrame mix(this, track, frames);
    CMyList* sources = track->GetSourceList();
    auto readAndSum = [&](CPCMTrack* source, bool sum) {
        AudioTrackReader* reader = postFader(source);
        if (reader == nullptr)
            return;
        if (float* block = reader->Read(reader->GetPrimaryReaderToken(), frames, mix.ms, thread, nullptr, true))
        {
            if (sum)
                mix.buffer->MixTo(block, frames, 0, frames, thread, nullptr, nullptr);
            reader->FreeBuffer(block);
        }
    };
    bool soloSend = false;
    for (int i = 0; i < sources->NumNodes(); ++i)
    {
        auto* source = static_cast<CPCMTrack*>(sources->Index(i));
        if (source == nullptr || source->IsOutputBus())
            continue;
        if (source->IsSendTrack())
        {
            soloSend = soloSend || source->IsSolo();
            continue;
        }
        readAndSum(source, !mix.muted && !source->IsEffectivelyMuted());
    }
    if (soloSend)
        mix.buffer->Wipe(frames);
    for (int i = 0; i < sources->NumNodes(); ++i)
        if (auto* source = static_cast<CPCMTrack*>(sources->Index(i)); source && source->IsSendTrack())
            readAndSum(source, !mix.muted);
    return mix.Finish(stereo, thread, true);
}

int CPCMMixer::MixDrySendAudio(CPCMTrack* track, float* stereo, int frames, int thread)
{
    if (track == nullptr || track->GetTrackBuffer() == nullptr || stereo == nullptr)
        return 0;
    SourceMixFrame mix(this, track, frames);
    bool anything = false;
    CMyList* senders = track->GetSendsIn();
    const double real = RealTimeOfTrack(track);
    for (int i = 0; i < senders->NumNodes(); ++i)
    {
        auto* send = static_cast<FXSend*>(senders->Index(i));
        if (send == nullptr || send->source == nullptr)
            continue;
        double level = send->level;
        if (mPlaying)
            if (CAutomation* automation = FindSendAutomation(send->source, mix.buffer))
                if (CTrackEnvelope* envelope = automation->envelope)
                {
                    const double v = envelope->GetValueAtRealTimeOffset(real);
                    if (!envelope->GetCustomFlag())
                        level *= v;
                    else if (std::fabs(static_cast<float>(v) -
                                       static_cast<float>(envelope->GetLastAutomationValue())) >= 0.001f)
                    {
                        send->level = send->currentLevel = level = v;
                        if (mMixCallback)
                            GetMixCallback()->SendAutomated(send->source, send);
                        envelope->SetLastAutomationValue(v);
                    }
                }
        AudioTrackReader* reader = send->source->GetAudioTrackReader(send->type);
        if (reader == nullptr || send->token == nullptr)
            continue;
        if (send->source->IsEffectivelyMuted())
        {
            reader->SkipBuffer(send->token, frames, mix.ms, thread, true);
            continue;
        }
        float* block = reader->Read(send->token, frames, mix.ms, thread, nullptr, true);
        if (block == nullptr)
            continue;
        anything = true;
        if (!mix.muted && level != 0.0)
        {
            // The block is this send's own copy: scale it in place.
            if (level != 1.0)
            {
                mixkernels::scaleSamples(block, static_cast<float>(level), 2 * frames);
            }
            mix.buffer->MixTo(block, frames, 0, frames, thread, nullptr, nullptr);
        }
        reader->FreeBuffer(block);
    }
    return mix.Finish(stereo, thread, anything || track->GetSelected());
}

CAutomation* CPCMMixer::FindSendAutomation(CPCMTrack* source, CTrackAudioBuffer* key)
{
    CMyArrayList* list = source->GetSendAutomationList();
    for (int i = 0; i < list->NumNodes(); ++i)
        if (auto* automation = static_cast<CAutomation*>(list->Index(i));
            automation && static_cast<void*>(automation->effect) == static_cast<void*>(key))
            return automation;
    return nullptr;
}

int CPCMMixer::MixDryPreviewTrack(CPCMTrack* track, float* stereo, int frames, int thread)
{
    const int result = MixDryAudio(track, stereo, frames, thread);
    if (mMixCallback == nullptr || stereo == nullptr)
        return result;
    if (result == 0)
        std::memset(stereo, 0, sizeof(float) * 2 * static_cast<size_t>(frames));
    const int fed = GetMixCallback()->FeedPreview(stereo, frames, thread);
    return std::max(result, fed);
}

int CPCMMixer::MixDryRewireTrack(CPCMTrack* track, float* stereo, int frames, int thread)
{
    CTrackAudioBuffer* buffer = track ? track->GetTrackBuffer() : nullptr;
    if (buffer == nullptr || stereo == nullptr || buffer->GetNumReadableSamples() < frames)
        return 0;
    copySet(buffer->Read(frames, thread), stereo, frames);
    IncrementTrackTime(track, FramesToMs(frames));
    return frames;
}

namespace
{
// Per mixing thread: the block read from a MIDI track's input track.
CMyList gMidiInputLists[64];

// Under the track's lock: the block of the track's MIDI input track, merged
// into events by frame (the reader takes the input track's own lock).
void ReadMidiInputTrack(CPCMTrack* track, double ms, int frames, int slot, CMyList* events)
{
    MidiTrackReader* source = track->GetMidiInputTrackReader();
    MidiReader* reader = track->GetMidiInputReader();
    if (source == nullptr || reader == nullptr)
        return;
    CMyList* input = &gMidiInputLists[slot];
    input->RemoveAll();
    source->Read(reader, ms, frames, input, nullptr);
    for (int i = 0; i < input->NumNodes(); ++i)
    {
        std::int64_t at = 0;
        void* message = input->Index(i, &at);
        events->AddSorted(message, at, true);
    }
    input->RemoveAll();
}
} // namespace

int CPCMMixer::MixDryMidiAudio(CPCMTrack* track, float* stereo, int frames, int thread)
{
    auto* buffer = track ? dynamic_cast<CMidiTrackAudioBuffer*>(track->GetTrackBuffer()) : nullptr;
    if (buffer == nullptr || stereo == nullptr || frames <= 0)
        return 0;
    const int slot = std::clamp(thread, 0, 63);
    track->Lock();
    const double ms = FramesToMs(frames);
    const bool groupPlaying = mPlaying && isGroup(mPlayedAtom);
    if (groupPlaying)
        ProcessTrackFXAutomation(track, RealTimeOfTrack(track), 0);
    CMyList* events = &mMidiMixingLists[slot];
    MidiTrackReader* reader = track->GetMidiTrackReader();
    CMyList* routers = track->GetRoutedMidi();
    CEffectChain* instrumentChain = buffer->GetInstrumentChain();
    if ((track->IsMute() && !track->IsSolo()) || track->SafeToSkipMixing())
    {
        if (mPlaying)
        {
            events->RemoveAll();
            if (reader)
                reader->Read(reader->GetPrimaryReader(), ms, frames, events, nullptr);
            ReadMidiInputTrack(track, ms, frames, slot, events);
            events->RemoveAll();
            if (instrumentChain)
                instrumentChain->SkipBuffer(frames, ms, thread);
            for (int i = 0; i < routers->NumNodes(); ++i)
                if (auto* router = static_cast<MIDIRouter*>(routers->Index(i)))
                    router->Read(frames);
        }
        track->Unlock();
        return 0;
    }
    int result = 0;
    // An instrument that has not yet delivered is asked again a bounded number of times.
    for (int attempt = 0; attempt < 4 && result == 0; ++attempt)
    {
        events->RemoveAll();
        if (mPlaying && reader)
            reader->Read(reader->GetPrimaryReader(), ms, frames, events, buffer->GetEnvelopeValues());
        if (mPlaying)
            ReadMidiInputTrack(track, ms, frames, slot, events);
        for (int i = 0; i < routers->NumNodes(); ++i)
            if (auto* router = static_cast<MIDIRouter*>(routers->Index(i)))
                if (CMyList* routed = router->Read(frames))
                    for (int k = 0; k < routed->NumNodes(); ++k)
                    {
                        std::int64_t at = 0;
                        void* message = routed->Index(k, &at);
                        events->AddSorted(message, at, true);
                    }
        const bool active = track->GetPlayingSounds()->NumNodes() > 0 || track->GetSelected() ||
                            track->IsArmed() || track->IsMonitoring() || track->GetTailTimeRemaining() > 0.0 ||
                            track->GetMidiInputStream() != nullptr || routers->NumNodes() > 0 ||
                            track->GetMidiInputTrack() != nullptr ||
                            !track->GetEffectsDone();
        if (!active)
        {
            if (instrumentChain)
                instrumentChain->SkipBuffer(frames, ms, thread);
            if (CStack* stack = track->GetMidiInputStream())
                stack->Pop();
            CMyList* outputs = track->GetSourceList();
            for (int i = 0; i < outputs->NumNodes(); ++i)
                if (auto* output = static_cast<CPCMTrack*>(outputs->Index(i)))
                    if (AudioTrackReader* dry = output->GetAudioTrackReader(kReaderDry))
                        dry->SkipBuffer(dry->GetPrimaryReaderToken(), frames, ms, thread, true);
            track->Unlock();
            return 0;
        }
        if (!groupPlaying)
        {
            buffer->SetVolume(track->GetVolume());
            buffer->SetPan(static_cast<float>(track->GetPan()));
        }
        buffer->SetLiveEvents(nullptr);
        if (track->GetSelected() || track->IsArmed() || track->IsMonitoring())
        {
            CMyList* live = &mThreadLiveEvents[slot];
            live->RemoveAll();
            const int channel = track->GetInputChannels();
            const int port = track->GetInputDevice();
            mLiveInputLock.Lock();
            CMyList* incoming = &mBufferMidi;
            CMyList* snapped = track->IsMidiScaleSnapOn() || track->IsForceScaleSnapOn()
                                   ? track->ProcessMidiScaleSnap(incoming)
                                   : nullptr;
            CMyList* source = snapped ? snapped : incoming;
            for (int i = 0; i < source->NumNodes(); ++i)
            {
                std::int64_t at = 0;
                const auto message = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(source->Index(i, &at)));
                const int from = static_cast<std::int8_t>(message >> 24);
                if (channel >= 0 && channel <= 15 && static_cast<int>(message & 0x0F) != channel)
                    continue;
                if (port != -1 && from != port)
                    continue;
                live->AppendToTail(reinterpret_cast<void*>(static_cast<std::uintptr_t>(message & 0xFFFFFF)), at);
            }
            mLiveInputLock.Unlock();
            if (CStack* stack = track->GetMidiInputStream())
                for (void* waiting = stack->Pop(); waiting; waiting = stack->Pop())
                    live->AppendToTail(waiting, 0);
            buffer->SetLiveEvents(live);
        }
        if (events->NumNodes() > 0)
            buffer->SetPlayEvents(events);
        result = copySet(buffer->ReadDry(frames, thread), stereo, frames);
        if (result > 0)
        {
            buffer->SetPlayEvents(nullptr);
            track->SetTimes(track->GetPreviousTickTime(), track->GetTickTime(), track->GetMixTime() + ms);
        }
    }
    buffer->SetLiveEvents(nullptr);
    track->Unlock();
    return result;
}

// --- Exported operations without callers ---------------------------------------------------------

int CPCMMixer::MixFXSendTrack(CPCMTrack* track, double, int frames)
{
    CTrackAudioBuffer* buffer = track ? track->GetTrackBuffer() : nullptr;
    if (buffer == nullptr || frames <= 0)
        return 0;
    if (mPlaying && isGroup(mPlayedAtom))
        ProcessAutomation(track, RealTimeOfTrack(track), false, true);
    if (buffer->GetNumReadableSamples() < frames)
        buffer->AddSilence(frames - buffer->GetNumReadableSamples());
    const bool audible = track->IsSolo() || (!track->IsMute() && !track->IsEffectivelyMuted());
    int mixed = 0;
    if (audible)
    {
        buffer->SetVolume(track->GetVolume());
        buffer->SetPan(static_cast<float>(track->GetPan()));
        CPCMTrack* destination = track->GetDestination();
        CAudioBuffer* target = destination && destination->GetTrackBuffer()
                                   ? static_cast<CAudioBuffer*>(destination->GetTrackBuffer())
                                   : static_cast<CAudioBuffer*>(mOutputAudioBuffer);
        if (target)
            mixed = target->MixTo(*buffer, 0, frames, 0, nullptr, track);
    }
    track->SetEffectsDone(ChainsDone(track) ? 1 : 0);
    return mixed;
}

int CPCMMixer::MixInstrumentChildTrack(CPCMTrack* track, float* stereo, int frames, int thread)
{
    CTrackAudioBuffer* buffer = track ? track->GetTrackBuffer() : nullptr;
    if (buffer == nullptr || stereo == nullptr)
        return 0;
    if (mPlaying && isGroup(mPlayedAtom))
        ProcessAutomation(track, RealTimeOfTrack(track), true, true);
    if (!(track->IsSolo() || !track->IsEffectivelyMuted()))
        return 0;
    buffer->SetVolume(track->GetVolume());
    buffer->SetPan(static_cast<float>(track->GetPan()));
    return CopyReadable(buffer, stereo, frames, thread);
}

int CPCMMixer::MixMidiTrack(CPCMTrack* track, int frames, int thread)
{
    float* block = AudioTrackReader::NewBlock(frames);
    if (block == nullptr)
        return 0;
    const int result = MixDryMidiAudio(track, block, frames, thread);
    if (result > 0 && track->GetTrackBuffer())
        track->GetTrackBuffer()->MixTo(block, result, 0, result, thread, nullptr, track);
    AudioTrackReader::bufferPool.ReleaseBuffer(block);
    return result;
}
