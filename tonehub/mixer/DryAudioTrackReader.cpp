#include "tonehub/mixer/DryAudioTrackReader.h"

#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"

DryAudioTrackReader::DryAudioTrackReader(CPCMTrack* track) : AudioTrackReader(track)
{
    mKind = kReaderKindDry;
}

DryAudioTrackReader::~DryAudioTrackReader() = default;

// --- Audio thread -------------------------------------------------------------------

float* DryAudioTrackReader::ProduceBuffer(int frames, double duration, int flags, bool append, double* tickTime)
{
    CPCMMixer* mixer = GetCurrentMixer();
    float* block = NewBlock(frames);
    const double t = mTrack ? mTrack->GetTickTime() : 0.0;
    int produced = 0;
    if (block && mixer && mTrack)
    {
        CPCMTrack* track = mTrack;
        if (track->IsMidiTrack())
            produced = track->IsFrozen() ? mixer->MixDryAudio(track, block, frames, flags)
                                         : mixer->MixDryMidiAudio(track, block, frames, flags);
        else if (track->IsSubmixTrack())
            produced = mixer->MixDrySubmixAudio(track, block, frames, flags);
        else if (track->IsSendTrack())
            produced = mixer->MixDrySendAudio(track, block, frames, flags);
        else if (track->IsOutputBus())
            produced = mixer->MixDryOutputAudio(track, block, frames, flags);
        else if (track == mixer->GetPreviewTrack())
            produced = mixer->MixDryPreviewTrack(track, block, frames, flags);
        else if (track->IsReWireTrack())
            produced = mixer->MixDryRewireTrack(track, block, frames, flags);
        else
            produced = mixer->MixDryAudio(track, block, frames, flags);
    }
    if (produced < frames)
    {
        if (mTrack && mTrack->GetPendingSamples() >= frames)
            mTrack->SetPendingSamples(mTrack->GetPendingSamples() - frames);
        FreeBuffer(block);
        mWriteTime += duration;
        if (tickTime)
            *tickTime = t;
        ZeroMetering();
        return nullptr;
    }
    if (append)
        AppendBuffer(block, frames, t, duration);
    mWriteTime += duration;
    if (tickTime)
        *tickTime = t;
    ProcessMeteringInterlacedBuffer(block, frames, mixer ? static_cast<int>(mixer->GetFormat().nSamplesPerSec) : 44100);
    return block;
}

float* DryAudioTrackReader::Read(AudioReaderToken* token, int frames, double duration, int flags, double* tickTime,
                                 bool copy)
{
    if (token == nullptr)
        return nullptr;
    if (mTrack && mTrack->IsMidiOutputTrack())
        return ReadMidiOutput(token, frames, duration, flags, tickTime);
    return ReadProducing(token, frames, duration, flags, tickTime, copy);
}

float* DryAudioTrackReader::ReadMidiOutput(AudioReaderToken* token, int frames, double duration, int flags,
                                           double* tickTime)
{
    CLock* outputLock = mTrack->GetInstrumentOutputLock();
    if (outputLock)
        outputLock->Lock();
    CPCMTrack* destination = mTrack->GetDestination();
    if (destination && destination->IsFrozen())
    {
        if (outputLock)
            outputLock->Unlock();
        return nullptr;
    }
    // The signal comes out of the instrument of the MIDI track that feeds this track.
    auto* sourceTrack = static_cast<CPCMTrack*>(mTrack->GetSourceList()->Index(0));
    AudioTrackReader* instrumentDry = sourceTrack ? sourceTrack->GetAudioTrackReader(kReaderInstrumentDry) : nullptr;
    if (instrumentDry)
        instrumentDry->ReaderLock();
    ReaderLock();
    float* block = nullptr;
    bool produced = true;
    while (mWriteTime <= token->time)
    {
        const double before = mWriteTime;
        if (instrumentDry)
            instrumentDry->Advance(frames, duration, flags, true);
        if (mWriteTime == before)
        {
            produced = false;
            break;
        }
    }
    if (produced)
        block = AudioTrackReader::Read(token, frames, duration, flags, tickTime, true);
    ReaderUnlock();
    if (instrumentDry)
        instrumentDry->ReaderUnlock();
    if (outputLock)
        outputLock->Unlock();
    if (block)
    {
        CPCMMixer* mixer = GetCurrentMixer();
        ProcessMeteringInterlacedBuffer(block, frames,
                                        mixer ? static_cast<int>(mixer->GetFormat().nSamplesPerSec) : 44100);
    }
    return block;
}

void DryAudioTrackReader::SkipBuffer(AudioReaderToken* token, int frames, double duration, int flags,
                                     bool advanceToken)
{
    if (token == nullptr)
        return;
    AudioTrackReader::SkipBuffer(token, frames, duration, flags, advanceToken);
    if (mTrack == nullptr || !mTrack->IsSubmixTrack())
        return;
    // A skipped submix keeps its sources in step.
    mTrack->Lock();
    CMyList* sources = mTrack->GetSourceList();
    CLock* outputLock = mTrack->GetInstrumentOutputLock();
    for (int i = 0; i < sources->NumNodes(); ++i)
    {
        auto* source = static_cast<CPCMTrack*>(sources->Index(i));
        AudioTrackReader* post = source ? source->GetAudioTrackReader(kReaderPostFader) : nullptr;
        if (post == nullptr)
            continue;
        if (outputLock)
            outputLock->Lock();
        post->SkipBuffer(post->GetPrimaryReaderToken(), frames, duration, flags, advanceToken);
        if (outputLock)
            outputLock->Unlock();
    }
    mTrack->Unlock();
}
