#include "tonehub/mixer/CTrackAudioBuffer.h"

#include "tonehub/effects/CAudioEffectV3.h"
#include "tonehub/effects/CChannels.h"
#include "tonehub/effects/CCompressor.h"
#include "tonehub/effects/CEffectChain.h"
#include "tonehub/effects/CFFTAnalyzer.h"
#include "tonehub/effects/CGain.h"
#include "tonehub/effects/COscilloscope.h"
#include "tonehub/effects/CParametricEQ.h"
#include "tonehub/effects/CPreamp.h"
#include "tonehub/effects/CThreeBandEQ.h"
#include "tonehub/midi/MidiEvent.h"
#include "tonehub/mixer/CPCMMixer.h"

#include <cstring>

#include <emmintrin.h>

namespace
{
// The pairs of frames of a steady gain (skipped at unity) and a pan towards
// the right (Pan 1), the left (Pan -1) or none (Pan 0); returns the samples done.
template <bool Unity, int Pan>
int steadyVolumePanPairs(float* frames, int samples, float volume, float pan)
{
    const __m128 gain = _mm_set1_ps(volume);
    const float share = Pan > 0 ? pan : -pan;
    const __m128 shareV = _mm_set1_ps(share);
    const __m128 keepV = _mm_set1_ps(1.0f - share);
    // The lanes of the channel that takes the other's share.
    const __m128 takes = Pan > 0 ? _mm_castsi128_ps(_mm_set_epi32(-1, 0, -1, 0))
                                 : _mm_castsi128_ps(_mm_set_epi32(0, -1, 0, -1));
    int i = 0;
    for (; i + 4 <= samples; i += 4)
    {
        __m128 v = _mm_loadu_ps(frames + i);
        if constexpr (!Unity)
            v = _mm_mul_ps(v, gain);
        if constexpr (Pan != 0)
        {
            const __m128 other = Pan > 0 ? _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 0, 0))
                                         : _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 1, 1));
            const __m128 summed = _mm_add_ps(v, _mm_mul_ps(shareV, other));
            const __m128 kept = _mm_mul_ps(v, keepV);
            v = _mm_or_ps(_mm_and_ps(takes, summed), _mm_andnot_ps(takes, kept));
        }
        _mm_storeu_ps(frames + i, v);
    }
    return i;
}

// DoVolumePanOneBufferOpt with a steady gain, two frames a vector: each
// sample goes through the same float operations in the same order, so the
// results are identical. A gain ramp in progress or a zero gain takes the
// node's own path.
void steadyVolumePan(CAudioBuffer& node, float* frames, int count, float volume, float pan)
{
    if (frames == nullptr || count <= 0)
        return;
    const double current = node.GetGainRamp().GetCurrent();
    const bool unity = volume == 1.0f && current == 1.0;
    if (!unity && ((volume == 0.0f && current == 0.0) || current != volume))
    {
        node.DoVolumePanOneBufferOpt(frames, count, volume, pan);
        return;
    }
    const int samples = 2 * count;
    int i = 0;
    if (pan > 0.0f)
        i = unity ? steadyVolumePanPairs<true, 1>(frames, samples, volume, pan)
                  : steadyVolumePanPairs<false, 1>(frames, samples, volume, pan);
    else if (pan < 0.0f)
        i = unity ? steadyVolumePanPairs<true, -1>(frames, samples, volume, pan)
                  : steadyVolumePanPairs<false, -1>(frames, samples, volume, pan);
    else if (!unity)
        i = steadyVolumePanPairs<false, 0>(frames, samples, volume, pan);
    else
        return; // unity gain, no pan: nothing changes
    for (; i < samples; i += 2)
    {
        float* f = frames + i;
        if (!unity)
        {
            f[0] *= volume;
            f[1] *= volume;
        }
        if (pan > 0.0f)
        {
            f[1] += pan * f[0];
            f[0] *= 1.0f - pan;
        }
        else if (pan < 0.0f)
        {
            const float p = -pan;
            f[0] += p * f[1];
            f[1] *= 1.0f - p;
        }
    }
}

int trackMixerRate()
{
    CPCMMixer* mixer = GetCurrentMixer();
    return mixer && mixer->GetFormat().nSamplesPerSec ? static_cast<int>(mixer->GetFormat().nSamplesPerSec) : 44100;
}

void lockTrackChain(CEffectChain* chain)
{
    static_cast<CEffectChainLock*>(chain)->Lock();
}

void unlockTrackChain(CEffectChain* chain)
{
    static_cast<CEffectChainLock*>(chain)->Unlock();
}

std::uint32_t trackMessage(std::uint32_t status, std::uint32_t data1, std::uint32_t data2)
{
    return MidiPack(status, data1, data2);
}
} // namespace

CTrackAudioBuffer::CTrackAudioBuffer(int size, BufferSizeType type) : CAudioBuffer(size, type)
{
    mBufferType = kAudioBufferTrack;
    mPermanentChain = new CEffectChain(kChainPermanent);
    mPermanentChain->Insert(new CChannels);
    mPermanentChain->Insert(new CGain);
    mPermanentChain->Insert(new CCompressor);
    mPermanentChain->Insert(new CPreamp);
    mPermanentChain->Insert(new CThreeBandEQ);
    mPermanentChain->Insert(new CParametricEQ);
    mPermanentPostChain = new CEffectChain(kChainPermanent);
    mPermanentPostChain->Insert(new COscilloscope);
    mPermanentPostChain->Insert(new CFFTAnalyzer(9));
    mEffectsChain = new CEffectChain(kChainTrackInserts);
    mPieceList.reserve(1);
    // The base registered the node already; ask again for this class's numbers.
    if (CPCMMixer* mixer = GetCurrentMixer())
    {
        mixer->RemoveObserver(this);
        mixer->AddObserver(this);
    }
}

CTrackAudioBuffer::~CTrackAudioBuffer()
{
    if (CPCMMixer* mixer = GetCurrentMixer())
        mixer->RemoveObserver(this);
    delete mEffectsChain;
    mEffectsChain = nullptr;
    for (CEffectChain** chain : {&mPermanentChain, &mPermanentPostChain})
    {
        (*chain)->RemoveAllEffects(false, true);
        delete *chain;
        *chain = nullptr;
    }
    mGeneratedEvents.RemoveAll();
}

void CTrackAudioBuffer::Reset(int)
{
    Lock();
    if (mRing)
        mClearOnNextMix = 1;
    mReadPosition = mWritePosition = mReadable = 0;
    mFramesProcessed = 0;
    mWorkBuffer.Reset();
    mOutputBuffer.Reset();
    mFXSends = nullptr;
    mHasBeenMixedTo = false;
    Unlock();
}

void CTrackAudioBuffer::NotificationsWanted(Observable* from)
{
    if (from)
        from->RegisterObservations(this, kMixerResetAllEffects, kMixerFormatChanged, kMixerStopped, -1);
}

void CTrackAudioBuffer::Notify(int message, void* data, Observable* from)
{
    if (message == kMixerStopped)
    {
        ClearEventPointers();
        SetMIDIReset();
    }
    else if (message == kMixerResetAllEffects)
    {
        Lock();
        mWorkBuffer.Reset();
        mOutputBuffer.Reset();
        Unlock();
    }
    CAudioBuffer::Notify(message, data, from);
}

void CTrackAudioBuffer::OnUnmute()
{
    Reset(0);
    SetMIDIReset();
    lockTrackChain(mEffectsChain);
    for (int i = 0; i < mEffectsChain->NumEffects(); ++i)
        if (CAudioEffect* effect = mEffectsChain->GetEffect(i, false))
            effect->Reset(true);
    unlockTrackChain(mEffectsChain);
}

void CTrackAudioBuffer::SetLiveEvents(CMyList* events)
{
    mLiveEvents = events;
}

void CTrackAudioBuffer::SetPlayEvents(CMyList* events)
{
    mPlayEvents = events;
}

void CTrackAudioBuffer::SetFXEvents(CMyList* events)
{
    mFXEvents = events;
}

void CTrackAudioBuffer::SetMIDIReset()
{
    mMidiReset = true;
}

void CTrackAudioBuffer::SetLiveReset()
{
    mLiveReset = true;
}

void CTrackAudioBuffer::ClearEventPointers()
{
    mLiveEvents = nullptr;
    mPlayEvents = nullptr;
    mFXEvents = nullptr;
}

// --- Volume and pan ------------------------------------------------------------------------

void CTrackAudioBuffer::ProcessVolumePan(TAudioBufferSet* set)
{
    if (set == nullptr)
        return;
    for (int i = 0; i < set->count && i < 2; ++i)
        if (set->buffers[i] && set->buffers[i]->data)
            steadyVolumePan(*this, set->buffers[i]->data, set->buffers[i]->frames, static_cast<float>(mVolume),
                            static_cast<float>(mPan));
}

void CTrackAudioBuffer::ProcessVolumePan(float* frames, int count)
{
    steadyVolumePan(*this, frames, count, static_cast<float>(mVolume), static_cast<float>(mPan));
}

void CTrackAudioBuffer::ProcessVolumePan(InterlacedAudioBuffer* buffer)
{
    if (buffer)
        steadyVolumePan(*this, buffer->GetInternalBuffer(), buffer->GetNumSamples(), static_cast<float>(mVolume),
                        static_cast<float>(mPan));
}

// --- MIDI that passes the track -------------------------------------------------------------

void CTrackAudioBuffer::StoreNoteData(CMyList* events, bool live)
{
    if (events == nullptr || events->NumNodes() == 0)
        return;
    auto& notes = live ? mLiveNotes : mPlayNotes;
    bool* used = live ? mLiveChannelUsed : mPlayChannelUsed;
    bool* sustain = live ? mLiveSustain : mPlaySustain;
    bool* modulation = live ? mLiveModulation : mPlayModulation;
    for (int i = 0; i < events->NumNodes(); ++i)
    {
        const auto message = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(events->Index(i)));
        const int c = static_cast<int>(message & 0x0Fu);
        used[c] = true;
        const int note = static_cast<int>(MidiData1(message) & 0x7Fu);
        switch (GetMidiShortMessageType(message & 0x00FFFFFFu))
        {
        case kMidiNoteOn:
            if (notes[c][note] != 255)
                ++notes[c][note];
            break;
        case kMidiNoteOff:
            if (notes[c][note] != 0)
                --notes[c][note];
            break;
        case kMidiController:
            if (MidiData1(message) == 64)
                sustain[c] = MidiData2(message) != 0;
            else if (MidiData1(message) == 1)
                modulation[c] = MidiData2(message) != 0;
            break;
        default:
            break;
        }
    }
}

void CTrackAudioBuffer::AddGenerated(std::uint32_t message)
{
    mGeneratedEvents.InsertNewHead(reinterpret_cast<void*>(static_cast<std::uintptr_t>(message)), 0);
}

void CTrackAudioBuffer::GenerateNoteOffs(bool play, bool live)
{
    CPCMMixer* mixer = GetCurrentMixer();
    for (std::uint32_t c = 0; c < 16; ++c)
    {
        if (!mPlayChannelUsed[c] && !mLiveChannelUsed[c])
            continue;
        for (std::uint32_t k = 0; k < 128; ++k)
        {
            if (play && mPlayNotes[c][k] > 0)
            {
                mPlayNotes[c][k] = 0;
                AddGenerated(trackMessage(0x80u + c, k, 0));
            }
            if (live && mLiveNotes[c][k] > 0)
            {
                mLiveNotes[c][k] = 0;
                AddGenerated(trackMessage(0x80u + c, k, 0));
            }
        }
        if ((play && mPlaySustain[c]) || (live && mLiveSustain[c]))
        {
            mPlaySustain[c] = mLiveSustain[c] = false;
            if (mixer && mixer->GetMidiEndSustain())
                AddGenerated(trackMessage(0xB0u + c, 64, 0));
        }
        if ((play && mPlayModulation[c]) || (live && mLiveModulation[c]))
        {
            mPlayModulation[c] = mLiveModulation[c] = false;
            if (mixer && mixer->GetMidiEndModWheel())
                AddGenerated(trackMessage(0xB0u + c, 1, 0));
        }
        AddGenerated(trackMessage(0xE0u + c, 0, 0x40));
        if (live)
            mLiveChannelUsed[c] = false;
        if (play)
            mPlayChannelUsed[c] = false;
    }
}

// --- Audio thread: the effect chains ------------------------------------------------------

bool CTrackAudioBuffer::RunEffect(CAudioEffect* effect, int threadIndex, bool midi)
{
    if (effect == nullptr)
        return true;
    const int generation = effect->GetEffectMajorVersion();
    if (generation < 2)
    {
        mFirstPiece->data = mWorkBuffer.GetInternalBuffer();
        mFirstPiece->frames = mWorkBuffer.GetNumSamples();
        mPieceList.clear();
        mPieceList.push_back(mFirstPiece);
        effect->Process(mPieceList);
        return true;
    }
    if (generation > 3)
        return true;
    auto* v2 = static_cast<CAudioEffectV2*>(effect);
    if (generation == 3)
        if (auto* v3 = dynamic_cast<CAudioEffectV3*>(effect))
        {
            if (midi && v3->GetWantMIDI())
            {
                if (mLiveEvents && mLiveEvents->NumNodes() > 0)
                    v3->SetLiveEvents(mLiveEvents);
                if (mFXEvents && mFXEvents->NumNodes() > 0)
                    v3->SetMidiEvents(mFXEvents);
                if (mGeneratedEvents.NumNodes() > 0)
                    v3->SetMidiEvents(&mGeneratedEvents);
            }
            v3->SetProcessor(threadIndex);
        }
    v2->ProcessV2(&mWorkBuffer);
    return mWorkBuffer.GetNumSamples() > 0;
}

int CTrackAudioBuffer::ProcessEffects(float* in, float* out, int frames, double blockMs, int threadIndex)
{
    lockTrackChain(mEffectsChain);
    const int p = mPermanentChain->NumEffects();
    const int e = mEffectsChain->NumEffects();
    if (e > 0)
    {
        mEffectsChain->ProcessEffectAudioControl(frames, threadIndex);
        if (mMidiReset)
        {
            GenerateNoteOffs(true, true);
            mMidiReset = mLiveReset = false;
        }
        else if (mLiveReset)
        {
            GenerateNoteOffs(false, true);
            mLiveReset = false;
        }
    }
    else if (p == 0 || !mPermanentChain->IsAnythingActive())
    {
        if (in != out && in && out)
            std::memcpy(out, in, sizeof(float) * 2 * static_cast<size_t>(frames));
        unlockTrackChain(mEffectsChain);
        mEffectsChain->ProcessMeteringInterlacedBuffer(out, frames, trackMixerRate());
        return 1;
    }
    if (mPlayEvents)
        StoreNoteData(mPlayEvents, false);
    if (mLiveEvents)
        StoreNoteData(mLiveEvents, true);

    mWorkBuffer.Reset();
    mWorkBuffer.AddSamples(in, frames);
    bool emptied = false;
    if (p > 0 && mPermanentChain->IsActive())
        for (int i = 0; i < p && !emptied; ++i)
            emptied = !RunEffect(mPermanentChain->GetEffect(i, true), threadIndex, false);
    if (!emptied && mWorkBuffer.GetNumSamples() > 0 && e > 0)
    {
        if (mEffectsChain->IsActive())
        {
            for (int i = 0; i < e && !emptied; ++i)
                emptied = !RunEffect(mEffectsChain->GetEffect(i, false), threadIndex, true);
        }
        else
            mEffectsChain->SkipBuffer(frames, blockMs, threadIndex);
    }
    // Event lists are handed over for this block only, whatever the way out.
    ClearEventPointers();
    if (mGeneratedEvents.NumNodes() > 0)
        mGeneratedEvents.RemoveAll();
    if (emptied)
    {
        unlockTrackChain(mEffectsChain);
        return 0;
    }
    mOutputBuffer.AddSamples(mWorkBuffer.GetInternalBuffer(), mWorkBuffer.GetNumSamples());
    unlockTrackChain(mEffectsChain);
    if (mOutputBuffer.GetNumSamples() < frames)
        return 0;
    mOutputBuffer.ReadSamples(out, frames);
    mEffectsChain->ProcessMeteringInterlacedBuffer(out, frames, trackMixerRate());
    mFXSends = nullptr;
    return 1;
}

int CTrackAudioBuffer::ProcessPostEffects(float* in, float*, int frames, double, int threadIndex)
{
    const int count = mPermanentPostChain->NumEffects();
    if (count == 0 || !mPermanentPostChain->IsActive())
        return 1;
    // The analysers look at a copy and do nothing while switched off.
    if (!mPermanentPostChain->IsAnythingActive())
        return frames > 0 ? 1 : 0;
    mWorkBuffer.Reset();
    mWorkBuffer.AddSamples(in, frames);
    for (int i = 0; i < count; ++i)
        if (!RunEffect(mPermanentPostChain->GetEffect(i, true), threadIndex, false))
            return 0;
    return 1;
}
