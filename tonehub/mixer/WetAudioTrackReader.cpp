#include "tonehub/mixer/WetAudioTrackReader.h"

#include "MixKernels.h"
#include "TrackGraph.h"

#include "tonehub/effects/CEffectChain.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/mixer/CTrackAudioBuffer.h"

#include <cstring>
#include <vector>

namespace
{
int wetMixerRate(CPCMMixer* mixer)
{
    return mixer && mixer->GetFormat().nSamplesPerSec ? static_cast<int>(mixer->GetFormat().nSamplesPerSec) : 44100;
}
} // namespace

WetAudioTrackReader::WetAudioTrackReader(CPCMTrack* track, AudioTrackReader* source) : AudioTrackReader(track)
{
    mKind = kReaderKindWet;
    SetSource(source);
}

WetAudioTrackReader::~WetAudioTrackReader() = default;

void WetAudioTrackReader::SetSource(AudioTrackReader* source)
{
    ReaderLock();
    mSource = source;
    mSourceToken = source ? source->GetPrimaryReaderToken() : nullptr;
    ReaderUnlock();
}

float* WetAudioTrackReader::Read(AudioReaderToken* token, int frames, double duration, int flags, double* tickTime,
                                 bool copy)
{
    return ReadProducing(token, frames, duration, flags, tickTime, copy);
}

// --- Audio thread -------------------------------------------------------------------

float* WetAudioTrackReader::ProduceBuffer(int frames, double duration, int flags, bool append, double* tickTime)
{
    CPCMMixer* mixer = GetCurrentMixer();
    float* result = nullptr;
    for (int attempt = 0; mixer && mTrack && attempt < kMaxAttempts; ++attempt)
    {
        float* block = mSource ? mSource->Read(mSourceToken, frames, duration, flags, tickTime, true) : nullptr;
        int done;
        if (block)
            done = mixer->ProcessTrackEffects(mTrack, block, block, frames, duration, flags);
        else if (mTrack->GetEffectsDone())
        {
            mixer->SkipTrackEffects(mTrack, frames, duration, flags);
            break;
        }
        else
        {
            // The chain's tail, from silence.
            block = NewBlock(frames);
            if (block == nullptr)
                break;
            done = mixer->ProcessTrackEffects(mTrack, const_cast<float*>(mixer->GetSilenceBuffer(frames)), block,
                                              frames, duration, flags);
        }
        if (done > 0)
        {
            result = block;
            break;
        }
        FreeBuffer(block);
        if (done < 0)
        {
            mTrack->SetEffectsDone(1);
            break;
        }
    }
    if (result == nullptr)
    {
        mWriteTime += duration;
        ZeroMetering();
        return nullptr;
    }
    CTrackAudioBuffer* buffer = mTrack->GetTrackBuffer();
    int done = 1;
    if (buffer)
    {
        if (CEffectChain* chain = buffer->GetEffectsChain())
            done = chain->GetIsEffectChainDone();
        if (mTrack->IsMidiTrack())
            for (CEffectChain* chain : trackgraph::InstrumentChainsOf(buffer))
                if (chain && !chain->GetIsEffectChainDone())
                    done = 0;
    }
    mTrack->SetEffectsDone(done);
    if (append)
        AppendBuffer(result, frames, tickTime ? *tickTime : mTrack->GetTickTime(), duration);
    mWriteTime += duration;
    ProcessMeteringInterlacedBuffer(result, frames, wetMixerRate(mixer));
    return result;
}

void WetAudioTrackReader::SkipBuffer(AudioReaderToken* token, int frames, double duration, int flags,
                                     bool advanceToken)
{
    if (token == nullptr)
        return;
    ReaderLock();
    const bool atHead = token->time == mWriteTime;
    if (atHead && mTrack)
        if (CTrackAudioBuffer* buffer = mTrack->GetTrackBuffer())
            if (CEffectChain* chain = buffer->GetEffectsChain())
                chain->SkipBuffer(frames, duration, flags);
    AudioTrackReader::SkipBuffer(token, frames, duration, flags, advanceToken);
    if (atHead && mSource)
        mSource->SkipBuffer(mSourceToken, frames, duration, flags, true);
    ReaderUnlock();
}

// --- Instrument wet reader -------------------------------------------------------------

WetInstrumentTrackReader::WetInstrumentTrackReader(CPCMTrack* track, AudioTrackReader* instrumentDry)
    : WetAudioTrackReader(track, instrumentDry)
{
}

WetInstrumentTrackReader::~WetInstrumentTrackReader() = default;

float* WetInstrumentTrackReader::ProduceBuffer(int frames, double duration, int flags, bool append,
                                               double* tickTime)
{
    CPCMMixer* mixer = GetCurrentMixer();
    float* result = nullptr;
    for (int attempt = 0; mixer && mTrack && attempt < kMaxAttempts; ++attempt)
    {
        float* block = mSource ? mSource->Read(mSourceToken, frames, duration, flags, tickTime, true) : nullptr;
        // The instrument's outputs, summed only into an instrument block.
        CMyList* outputs = mTrack->GetSourceList();
        for (int i = 0; i < outputs->NumNodes(); ++i)
        {
            auto* output = static_cast<CPCMTrack*>(outputs->Index(i));
            AudioTrackReader* post = output ? output->GetAudioTrackReader(kReaderPostFader) : nullptr;
            if (post == nullptr)
                continue;
            float* extra = post->Read(post->GetPrimaryReaderToken(), frames, duration, flags, nullptr, true);
            if (block && extra && (!output->IsEffectivelyMuted() || output->IsSolo()))
                mixkernels::addSamples(block, extra, 2 * frames);
            post->FreeBuffer(extra);
        }
        int done;
        if (block)
        {
            mixer->ProcessInstrumentEnvelopes(mTrack, block, frames, false);
            done = mixer->ProcessInstrumentEffects(mTrack, block, block, frames, duration, flags);
        }
        else
        {
            block = NewBlock(frames);
            if (block == nullptr)
                break;
            mixer->ProcessInstrumentEnvelopes(mTrack, block, frames, true);
            done = mixer->ProcessInstrumentEffects(mTrack, const_cast<float*>(mixer->GetSilenceBuffer(frames)), block,
                                                   frames, duration, flags);
        }
        if (done > 0)
        {
            result = block;
            break;
        }
        FreeBuffer(block);
        if (done < 0)
            break;
    }
    if (result && append)
        AppendBuffer(result, frames, tickTime ? *tickTime : mTrack->GetTickTime(), duration);
    mWriteTime += duration;
    if (result == nullptr)
    {
        ZeroMetering();
        return nullptr;
    }
    ProcessMeteringInterlacedBuffer(result, frames, wetMixerRate(mixer));
    return result;
}

void WetInstrumentTrackReader::SkipBuffer(AudioReaderToken* token, int frames, double duration, int flags,
                                          bool advanceToken)
{
    if (token == nullptr)
        return;
    ReaderLock();
    const bool atHead = token->time == mWriteTime;
    if (atHead && mTrack)
    {
        // The instrument's effects, and the instrument under its dry reader's lock, skip the span too.
        std::vector<CEffectChain*> chains = trackgraph::InstrumentChainsOf(mTrack->GetTrackBuffer());
        if (chains.size() == 2)
        {
            if (chains[1])
                chains[1]->SkipBuffer(frames, duration, flags);
            if (mSource)
                mSource->ReaderLock();
            if (chains[0])
                chains[0]->SkipBuffer(frames, duration, flags);
            if (mSource)
                mSource->ReaderUnlock();
        }
    }
    AudioTrackReader::SkipBuffer(token, frames, duration, flags, advanceToken);
    if (atHead && mTrack)
    {
        if (mSource)
            mSource->SkipBuffer(mSourceToken, frames, duration, flags, true);
        CMyList* outputs = mTrack->GetSourceList();
        for (int i = 0; i < outputs->NumNodes(); ++i)
        {
            auto* output = static_cast<CPCMTrack*>(outputs->Index(i));
            if (AudioTrackReader* post = output ? output->GetAudioTrackReader(kReaderPostFader) : nullptr)
                post->SkipBuffer(post->GetPrimaryReaderToken(), frames, duration, flags, true);
        }
    }
    ReaderUnlock();
}
