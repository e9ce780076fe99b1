#include "tonehub/mixer/PostFaderAudioTrackReader.h"

#include "MixKernels.h"

#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/mixer/CTrackAudioBuffer.h"

PostFaderAudioTrackReader::PostFaderAudioTrackReader(CPCMTrack* track, AudioTrackReader* wet)
    : AudioTrackReader(track), mWet(wet)
{
    mKind = kReaderKindPostFader;
    mSourceToken = wet ? wet->GetPrimaryReaderToken() : nullptr;
}

PostFaderAudioTrackReader::~PostFaderAudioTrackReader() = default;

float* PostFaderAudioTrackReader::Read(AudioReaderToken* token, int frames, double duration, int flags,
                                       double* tickTime, bool copy)
{
    float* block = ReadProducing(token, frames, duration, flags, tickTime, copy);
    // The mix pass's reads feed the track's meter.
    if (token != nullptr && token == mPrimaryToken && mTrack != nullptr)
        if (CPCMMixer* mixer = GetCurrentMixer())
        {
            if (block != nullptr && !mTrack->IsEffectivelyMuted())
                mixer->MixCallback(block, frames, mTrack);
            else
                mixer->MixCallbackSilence(frames, mTrack);
        }
    return block;
}

// --- Audio thread -------------------------------------------------------------------

float* PostFaderAudioTrackReader::ProduceBuffer(int frames, double duration, int flags, bool append,
                                                double* tickTime)
{
    CPCMMixer* mixer = GetCurrentMixer();
    CTrackAudioBuffer* buffer = mTrack ? mTrack->GetTrackBuffer() : nullptr;
    float* block = mWet && mixer ? mWet->Read(mSourceToken, frames, duration, flags, tickTime, true) : nullptr;
    if (block == nullptr)
    {
        mWriteTime += duration;
        // The analysers keep their state and tails on silence.
        if (buffer && mixer)
        {
            float* silence = const_cast<float*>(mixer->GetSilenceBuffer(frames));
            buffer->ProcessPostEffects(silence, silence, frames, duration, flags);
        }
        ZeroMetering();
        return nullptr;
    }
    if (mTrack == mixer->GetOutputPCMTrack())
        if (CPCMTrack* preview = mixer->GetPreviewTrack())
            if (AudioTrackReader* previewPost = preview->GetAudioTrackReader(kReaderPostFader))
            {
                float* extra =
                    previewPost->Read(previewPost->GetPrimaryReaderToken(), frames, duration, flags, nullptr, true);
                if (extra)
                    mixkernels::addSamples(block, extra, 2 * frames);
                previewPost->FreeBuffer(extra);
            }
    if (mixer->ProcessVolumePan(mTrack, block, frames) == 0)
    {
        mWriteTime += duration;
        FreeBuffer(block);
        ZeroMetering();
        return nullptr;
    }
    if (buffer)
        buffer->ProcessPostEffects(block, block, frames, duration, flags);
    if (append)
        AppendBuffer(block, frames, tickTime ? *tickTime : mTrack->GetTickTime(), duration);
    mWriteTime += duration;
    ProcessMeteringInterlacedBuffer(block, frames,
                                    mixer->GetFormat().nSamplesPerSec ? static_cast<int>(mixer->GetFormat().nSamplesPerSec)
                                                                      : 44100);
    return block;
}

void PostFaderAudioTrackReader::SkipBuffer(AudioReaderToken* token, int frames, double duration, int flags,
                                           bool advanceToken)
{
    if (token == nullptr)
        return;
    ReaderLock();
    const bool atHead = token->time == mWriteTime;
    AudioTrackReader::SkipBuffer(token, frames, duration, flags, advanceToken);
    if (atHead && mWet)
        mWet->SkipBuffer(mSourceToken, frames, duration, flags, true);
    ReaderUnlock();
    if (atHead && token == mPrimaryToken && mTrack != nullptr)
        if (CPCMMixer* mixer = GetCurrentMixer())
            mixer->MixCallbackSilence(frames, mTrack);
}
