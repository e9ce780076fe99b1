#include "tonehub/mixer/CClipAudioBuffer.h"

#include "EngineLockGuard.h"

#include "tonehub/effects/CEffectChain.h"
#include "tonehub/effects/CNoiseReductionInternal.h"
#include "tonehub/effects/CResonantFilter.h"
#include "tonehub/effects/CResonantHPFilter.h"
#include "tonehub/effects/CVocalReducer.h"
#include "tonehub/mixer/BufferPool.h"
#include "tonehub/mixer/BufferedResampler.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CTrackAudioBuffer.h"
#include "tonehub/mixer/CopulaTimeStretch.h"
#include "tonehub/mixer/ElastiquePool.h"
#include "tonehub/mixer/FormatConversion.h"
#include "tonehub/tempo/CEnvelope.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <typeinfo>

#include <emmintrin.h>

ElastiquePool* CClipAudioBuffer::mCopulaPool = new ElastiquePool;
CClipAudioBuffer::Scratch CClipAudioBuffer::sStretchScratch[CClipAudioBuffer::kThreadSlots];
CClipAudioBuffer::Scratch CClipAudioBuffer::sNoiseScratch[CClipAudioBuffer::kThreadSlots];
CClipAudioBuffer::Scratch CClipAudioBuffer::sGainScratch[CClipAudioBuffer::kThreadSlots];

namespace
{
double clipMixerRate()
{
    CPCMMixer* mixer = GetCurrentMixer();
    return mixer && mixer->GetFormat().nSamplesPerSec ? mixer->GetFormat().nSamplesPerSec : 44100.0;
}

bool clipAutomationIgnored()
{
    CPCMMixer* mixer = GetCurrentMixer();
    return mixer && mixer->GetMixdownFlag(kMixdownIgnoreClipAutomation);
}

// 16-bit samples to floats, eight at a time. ConvertFormatToFloats scales in
// double (by 1/32768 below zero, 1/32767 above) and rounds to float; a float
// division by 32768 or 32767 gives the same float for every 16-bit value.
void convert16ToFloats(const unsigned char* in, int samples, float* out)
{
    const __m128 negative = _mm_set1_ps(32768.0f);
    const __m128 positive = _mm_set1_ps(32767.0f);
    const __m128 zero = _mm_setzero_ps();
    auto scale = [&](__m128i ints) {
        const __m128 s = _mm_cvtepi32_ps(ints);
        const __m128 below = _mm_cmplt_ps(s, zero);
        return _mm_div_ps(s, _mm_or_ps(_mm_and_ps(below, negative), _mm_andnot_ps(below, positive)));
    };
    int i = 0;
    for (; i + 8 <= samples; i += 8)
    {
        const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * i));
        _mm_storeu_ps(out + i, scale(_mm_srai_epi32(_mm_unpacklo_epi16(words, words), 16)));
        _mm_storeu_ps(out + i + 4, scale(_mm_srai_epi32(_mm_unpackhi_epi16(words, words), 16)));
    }
    for (; i < samples; ++i)
    {
        const auto s = static_cast<double>(static_cast<std::int16_t>(in[2 * i] | (in[2 * i + 1] << 8)));
        out[i] = static_cast<float>(s * (s < 0.0 ? 1.0 / 32768.0 : 1.0 / 32767.0));
    }
}

void clipPanFrame(float* frame, float p)
{
    if (p > 0.0f)
    {
        frame[1] += p * frame[0];
        frame[0] *= 1.0f - p;
    }
    else if (p < 0.0f)
    {
        const float q = -p;
        frame[0] += q * frame[1];
        frame[1] *= 1.0f - q;
    }
}

// Reads the first and second effect of a clip chain as its filters.
CResonantFilter* clipLowPassOf(CEffectChain* chain)
{
    return chain ? dynamic_cast<CResonantFilter*>(chain->GetEffect(0, true)) : nullptr;
}

CResonantHPFilter* clipHighPassOf(CEffectChain* chain)
{
    return chain ? dynamic_cast<CResonantHPFilter*>(chain->GetEffect(1, true)) : nullptr;
}
} // namespace

// --- Anti-alias filter ---------------------------------------------------------------------

AntiAliasFilter::AntiAliasFilter(double rate, float cutoffHz, float q)
    : cutoff(std::max(cutoffHz, 19.0f)), sampleRate(rate), resonance(q)
{
    c = 1.0 / std::tan(M_PI * cutoff / sampleRate);
    const double d = (1.0 - resonance) * c;
    b0 = 1.0 / (1.0 + d + c * c);
    b1 = 2.0 * b0;
    b2 = b0;
    a1 = 2.0 * (1.0 - c * c) * b0;
    a2 = (1.0 - d + c * c) * b0;
}

float AntiAliasFilter::Process(float x)
{
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    const float out = static_cast<float>((y * wetMix + (1.0 - wetMix) * x) * outputGain);
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = out;
    return out;
}

// --- Construction --------------------------------------------------------------------------

CClipAudioBuffer::CClipAudioBuffer(int size, double lengthMs, BufferSizeType type, bool withoutFilters)
    : CAudioBuffer(size, type), mVolumeEnvelope(new CEnvelope(lengthMs, 0.0, 2.0, 1.0, 1.0)),
      mPanEnvelope(new CEnvelope(lengthMs, -1.0, 1.0, 0.0, 0.0)), mClipEnd(lengthMs),
      mClipChain(new CEffectChain(kChainClip)), mWithoutFilters(withoutFilters)
{
    mBufferType = kAudioBufferClip;
    mChannelPairFactor = 8;
    ResizeForMixer();
    mEnvelopeRamp.SetSampleRate(clipMixerRate());
    mEnvelopeRamp.SetRampTime(5.0, 1.0);
    mEffectPieces.reserve(2);
    if (!withoutFilters)
    {
        mLowPass = new CResonantFilter;
        mLowPass->SetResonanceEnvelope(new CEnvelope(lengthMs, 0.0, 256.0, 0.0, 0.0));
        mLowPass->SetCutoffEnvelope(new CEnvelope(lengthMs, 0.0, 100.0, 100.0, 100.0));
        mHighPass = new CResonantHPFilter;
        mHighPass->SetResonanceEnvelope(new CEnvelope(lengthMs, 0.0, 256.0, 0.0, 0.0));
        mHighPass->SetCutoffEnvelope(new CEnvelope(lengthMs, 0.0, 100.0, 0.0, 0.0));
        mClipChain->Insert(mLowPass);
        mClipChain->Insert(mHighPass);
    }
}

CClipAudioBuffer::~CClipAudioBuffer()
{
    if (CPCMMixer* mixer = GetCurrentMixer())
        mixer->RemoveObserver(this);
    delete mVolumeEnvelope;
    delete mPanEnvelope;
    delete mPitchEnvelope;
    mClipChain->RemoveAllEffects(false, true);
    delete mClipChain;
    delete mInputResampler;
    delete mOutputResampler;
    delete mAntiAliasLeft;
    delete mAntiAliasRight;
    delete mNoiseReduction;
    delete mVocalReducer;
    ReturnStretchers();
    ClearTempoEventStack();
    ClearWarpEventStack();
}

IClipAudioBuffer* CClipAudioBuffer::Create(int frames, double envelopeSpan, int sizeType, bool withoutFilters)
{
    return new CClipAudioBuffer(frames, envelopeSpan, static_cast<BufferSizeType>(sizeType), withoutFilters);
}

BufferPool& CClipAudioBuffer::ConversionPool()
{
    static BufferPool pool;
    return pool;
}

BufferPool& CClipAudioBuffer::ResamplingPool()
{
    static BufferPool pool;
    return pool;
}

float* CClipAudioBuffer::ScratchFor(Scratch* table, int threadIndex, int frames)
{
    if (threadIndex < 0 || threadIndex >= kThreadSlots || frames < 0)
        return nullptr;
    Scratch& s = table[threadIndex];
    if (s.capacity < frames || s.frames == nullptr)
    {
        const size_t bytes = (sizeof(float) * 2 * static_cast<size_t>(std::max(frames, 1)) + 15) & ~size_t{15};
        auto* memory = static_cast<float*>(std::aligned_alloc(16, bytes));
        if (memory == nullptr)
            return nullptr;
        std::free(s.frames);
        s.frames = memory;
        s.capacity = std::max(frames, 1);
    }
    return s.frames;
}

// --- Life cycle -------------------------------------------------------------------------------

void CClipAudioBuffer::ReturnStretchers()
{
    if (mStretcher)
        mCopulaPool->Release(mStretcher);
    if (mWarpStretcher)
        mCopulaPool->Release(mWarpStretcher);
    mStretcher = nullptr;
    mWarpStretcher = nullptr;
    mWarpFactor = 1.0;
    mLastStretchPercent = 0.0;
    mLastPitchPercent = 0.0;
}

void CClipAudioBuffer::Reset(int)
{
    CAudioBuffer::Reset(0);
    if (mInputResampler)
        mInputResampler->Reset();
    if (mOutputResampler)
        mOutputResampler->Reset();
    ReturnStretchers();
    mAntiAliasPending = 1;
    delete mAntiAliasLeft;
    delete mAntiAliasRight;
    mAntiAliasLeft = mAntiAliasRight = nullptr;
    ClearTempoEventStack();
    ClearWarpEventStack();
    mFramesFedToStretcher = 0;
    mFramesFedToWarpStretcher = 0;
    mTempoEventsPending = 0;
    mWarpActive = 0;
    mEnvelopeRamp.SetSampleRate(clipMixerRate());
    mEnvelopeRamp.RequestReset();
    static_cast<CEffectChainLock*>(mClipChain)->Lock();
    for (int i = 0; i < mClipChain->NumEffects(); ++i)
        if (CAudioEffect* effect = mClipChain->GetEffect(i, false))
            effect->Reset(true);
    static_cast<CEffectChainLock*>(mClipChain)->Unlock();
}

void CClipAudioBuffer::NotificationsWanted(Observable* from)
{
    if (from)
        from->RegisterObservations(this, kMixerFormatChanged, kMixerStopped, -1);
}

void CClipAudioBuffer::Notify(int message, void* data, Observable* from)
{
    if (message == kMixerStopped)
    {
        ReturnStretchers();
        delete mOutputResampler;
        mOutputResampler = nullptr;
        if (mNoiseReduction)
        {
            mNoiseReduction->Reset(true);
            mNoiseReductionOutput.Reset();
        }
        if (mVocalReducer)
            mVocalReducer->Reset(true);
        mWorkBuffer.Reset();
    }
    CAudioBuffer::Notify(message, data, from);
}

void CClipAudioBuffer::NotifySoundPlaybackComplete()
{
    ReturnStretchers();
    if (mNoiseReduction)
    {
        mNoiseReduction->Reset(true);
        mNoiseReductionOutput.Reset();
    }
    if (mVocalReducer)
        mVocalReducer->Reset(true);
    mWorkBuffer.Reset();
    ReleaseRing();
    mReadPosition = mWritePosition = mReadable = 0;
}

bool CClipAudioBuffer::ProcessAudio()
{
    ViewBuffers(mReadable);
    return true;
}

// --- Settings ----------------------------------------------------------------------------------

void CClipAudioBuffer::SetRate(double rate)
{
    mRate = rate;
    mTempoTimeRatio = rate * mRealTimeAdjust;
}

double CClipAudioBuffer::GetPitchFactor() const
{
    double f = 1.0;
    if (mPitchShift != 0.0)
    {
        f = static_cast<float>(std::pow(2.0, mPitchShift / 12.0));
        if (!mRatePitchCorrect && mRate != 1.0)
            f /= mRate;
    }
    if (f > 0.99 && f < 1.01)
        f = 1.0;
    return f;
}

void CClipAudioBuffer::SetPitchShift(double semitones)
{
    mPitchShift = semitones;
    const double f = GetPitchFactor();
    // A running stretcher takes the new pitch at once.
    if (mStretcher)
    {
        mStretcher->SetPitch(f * 100.0);
        mLastPitchPercent = f * 100.0;
    }
}

int CClipAudioBuffer::GetNumReadableSamples()
{
    return static_cast<int>(mReadable * mRate);
}

int CClipAudioBuffer::GetNumReadableSamples(WAVEFORMATEX format)
{
    const int n = GetNumReadableSamples();
    if (format.nSamplesPerSec == mInternalFormat.nSamplesPerSec || format.nSamplesPerSec == 0)
        return n;
    return static_cast<int>(n / static_cast<float>(GetSRConversionFactor(format)));
}

// --- Events ------------------------------------------------------------------------------------

void CClipAudioBuffer::InitializeTimeVariables(double position, double clipStart, double clipEnd,
                                               double realTimeAdjust)
{
    mEnvelopePosition = position;
    mClipStart = clipStart;
    mClipEnd = clipEnd;
    mRealTimeAdjust = realTimeAdjust;
}

void CClipAudioBuffer::TempoEventPush(std::uint64_t frame, bool changeTempo, double stretchPercent,
                                      bool changePitch, double pitchPercent)
{
    auto* event = new TempoEvent{frame, changeTempo, stretchPercent, changePitch, pitchPercent, nullptr};
    if (mTempoTail)
        mTempoTail->next = event;
    else
        mTempoHead = event;
    mTempoTail = event;
    mTempoEventsPending = 1;
}

void CClipAudioBuffer::TempoEventPop()
{
    TempoEvent* head = mTempoHead;
    if (head == nullptr)
        return;
    mTempoHead = head->next;
    if (mTempoHead == nullptr)
        mTempoTail = nullptr;
    delete head;
}

void CClipAudioBuffer::ClearTempoEventStack()
{
    while (mTempoHead)
        TempoEventPop();
}

void CClipAudioBuffer::WarpEventPush(std::uint64_t frame, double stretchPercent)
{
    auto* event = new WarpEvent{frame, stretchPercent, nullptr};
    if (mWarpTail)
        mWarpTail->next = event;
    else
        mWarpHead = event;
    mWarpTail = event;
    mTempoEventsPending = 1;
    mWarpActive = 1;
}

void CClipAudioBuffer::WarpEventPop()
{
    WarpEvent* head = mWarpHead;
    if (head == nullptr)
        return;
    mWarpHead = head->next;
    if (mWarpHead == nullptr)
        mWarpTail = nullptr;
    delete head;
}

void CClipAudioBuffer::ClearWarpEventStack()
{
    while (mWarpHead)
        WarpEventPop();
}

int CClipAudioBuffer::NumTempoEvents() const
{
    int n = 0;
    for (const TempoEvent* e = mTempoHead; e; e = e->next)
        ++n;
    return n;
}

int CClipAudioBuffer::NumWarpEvents() const
{
    int n = 0;
    for (const WarpEvent* e = mWarpHead; e; e = e->next)
        ++n;
    return n;
}

// --- Data in (fill thread) -----------------------------------------------------------------------

int CClipAudioBuffer::AddRawData(WAVEFORMATEX format, const char* data, int frames)
{
    if (mDisabled)
        return frames;
    if (data == nullptr || frames <= 0 || !EnsureRing())
        return 0;
    if (mScaleFactor != 1.0f)
        return 0;

    const double nodeRate = mInternalFormat.nSamplesPerSec;
    const double sourceRate = format.nSamplesPerSec;
    BufferPoolSlot* conversion = ConversionPool().Get(frames * 8);
    if (conversion == nullptr)
        return 0;
    auto* converted = static_cast<float*>(conversion->memory);
    if (format.wBitsPerSample == 16 && format.nChannels == 2)
        convert16ToFloats(reinterpret_cast<const unsigned char*>(data), 2 * frames, converted);
    else
        ConvertFormatToFloats(data, frames, &format, converted);

    BufferPoolSlot* resampling = nullptr;
    const float* result = converted;
    int count = frames;
    if (sourceRate > 0 && sourceRate != nodeRate)
    {
        if (nodeRate < sourceRate)
        {
            if (mAntiAliasPending)
            {
                mAntiAliasPending = 0;
                delete mAntiAliasLeft;
                delete mAntiAliasRight;
                const auto cutoff = static_cast<float>(static_cast<int>(nodeRate / 2));
                mAntiAliasLeft = new AntiAliasFilter(sourceRate, cutoff, 0.0f);
                mAntiAliasRight = new AntiAliasFilter(sourceRate, cutoff, 0.0f);
            }
            if (nodeRate / sourceRate < 0.95 && !mWithoutFilters && mAntiAliasLeft && mAntiAliasRight)
                for (int i = 0; i < frames; ++i)
                {
                    converted[2 * i] = mAntiAliasLeft->Process(converted[2 * i]);
                    converted[2 * i + 1] = mAntiAliasRight->Process(converted[2 * i + 1]);
                }
        }
        const double ratio = nodeRate / sourceRate;
        const int target = std::max(static_cast<int>(frames * ratio), 1);
        resampling = ResamplingPool().Get(target * 8);
        if (mInputResampler == nullptr)
            mInputResampler = new BufferedResampler;
        mInputResampler->AddSamples(converted, frames, ratio);
        const int available = mInputResampler->NumSamplesAvailable();
        count = 0;
        if (available >= 1 && resampling)
        {
            count = std::min(available, target);
            mInputResampler->ReadSamples(static_cast<float*>(resampling->memory), count);
            result = static_cast<float*>(resampling->memory);
        }
    }

    auto* samples = const_cast<float*>(result);
    if (format.nChannels == 2)
    {
        const int channels = mChannelFlags & 3;
        if (channels == 1)
            for (int i = 0; i < count; ++i)
                samples[2 * i + 1] = samples[2 * i];
        else if (channels == 2)
            for (int i = 0; i < count; ++i)
                samples[2 * i] = samples[2 * i + 1];
        const int invert = mInvertPhase & 3;
        if (invert != 0)
            for (int i = 0; i < count; ++i)
            {
                if (invert != 2)
                    samples[2 * i] = -samples[2 * i];
                if (invert != 1)
                    samples[2 * i + 1] = -samples[2 * i + 1];
            }
    }

    // Never over frames not yet read.
    count = std::min(count, std::max(0, mCapacity - mReadable));
    int stored = 0;
    const int c = mCapacity;
    if (count > 0)
    {
        if (mWritePosition + count <= c)
        {
            std::memcpy(mRing + 2 * mWritePosition, samples, sizeof(float) * 2 * static_cast<size_t>(count));
            stored = count;
        }
        else
        {
            const int first = c - mWritePosition;
            std::memcpy(mRing + 2 * mWritePosition, samples, sizeof(float) * 2 * static_cast<size_t>(first));
            const int rest = count - first;
            stored = first;
            if (mReadPosition >= rest)
            {
                std::memcpy(mRing, samples + 2 * first, sizeof(float) * 2 * static_cast<size_t>(rest));
                stored = count;
            }
        }
    }
    ConversionPool().Release(conversion);
    ResamplingPool().Release(resampling);
    mWritePosition = c > 0 ? (mWritePosition + stored) % c : 0;
    mReadable = std::min(mReadable + stored, c);
    return stored;
}

// --- Envelopes -------------------------------------------------------------------------------------

CEnvelope* CClipAudioBuffer::GetPitchEnvelope(bool create)
{
    if (mPitchEnvelope == nullptr && create)
    {
        mPitchEnvelope =
            new CEnvelope(static_cast<float>(mVolumeEnvelope->GetEnvelopeLengthMs()), -24.0, 24.0, 0.0, 0.0);
        mPitchEnvelope->SetEnvelopeStartMs(mVolumeEnvelope->GetEnvelopeStartMs(), 1, 1);
        mPitchEnvelope->SetEnvelopeEndMs(mVolumeEnvelope->GetEnvelopeEndMs(), 1, 1);
    }
    return mPitchEnvelope;
}

CEnvelope* CClipAudioBuffer::GetLowPassCutOffEnvelope() const
{
    CResonantFilter* f = clipLowPassOf(mClipChain);
    return f ? f->GetCutoffEnvelope() : nullptr;
}

CEnvelope* CClipAudioBuffer::GetLowPassResonanceEnvelope() const
{
    CResonantFilter* f = clipLowPassOf(mClipChain);
    return f ? f->GetResonanceEnvelope() : nullptr;
}

CEnvelope* CClipAudioBuffer::GetHighPassCutOffEnvelope() const
{
    CResonantHPFilter* f = clipHighPassOf(mClipChain);
    return f ? f->GetCutoffEnvelope() : nullptr;
}

CEnvelope* CClipAudioBuffer::GetHighPassResonanceEnvelope() const
{
    CResonantHPFilter* f = clipHighPassOf(mClipChain);
    return f ? f->GetResonanceEnvelope() : nullptr;
}

float CClipAudioBuffer::GetEnvelopeStart()
{
    return static_cast<float>(mVolumeEnvelope->GetEnvelopeStartMs());
}

float CClipAudioBuffer::GetEnvelopeEnd()
{
    return static_cast<float>(mVolumeEnvelope->GetEnvelopeEndMs());
}

float CClipAudioBuffer::GetDuration()
{
    return static_cast<float>(mVolumeEnvelope->GetEnvelopeLengthMs());
}

namespace
{
// Every envelope of the clip, in the order the envelope operations visit them.
template <typename Fn>
void forEachClipEnvelope(CEnvelope* volume, CEnvelope* pan, CEnvelope* pitch, bool withoutFilters,
                     const CClipAudioBuffer& clip, Fn&& fn)
{
    for (CEnvelope* e : {volume, pan, pitch})
        if (e)
            fn(e);
    if (withoutFilters)
        return;
    for (CEnvelope* e : {clip.GetLowPassCutOffEnvelope(), clip.GetLowPassResonanceEnvelope(),
                         clip.GetHighPassCutOffEnvelope(), clip.GetHighPassResonanceEnvelope()})
        if (e)
            fn(e);
}
} // namespace

void CClipAudioBuffer::SetEnvelopeStart(float ms, int a, int b)
{
    forEachClipEnvelope(mVolumeEnvelope, mPanEnvelope, mPitchEnvelope, mWithoutFilters, *this,
                    [&](CEnvelope* e) { e->SetEnvelopeStartMs(ms, a, b); });
}

void CClipAudioBuffer::SetEnvelopeEnd(float ms, int a)
{
    forEachClipEnvelope(mVolumeEnvelope, mPanEnvelope, mPitchEnvelope, mWithoutFilters, *this,
                    [&](CEnvelope* e) { e->SetEnvelopeEndMs(ms, a, 1); });
}

void CClipAudioBuffer::Scale(double factor)
{
    forEachClipEnvelope(mVolumeEnvelope, mPanEnvelope, mPitchEnvelope, mWithoutFilters, *this,
                    [&](CEnvelope* e) { e->Stretch(factor); });
}

void CClipAudioBuffer::OffsetEnvelopes(double delta)
{
    if (delta == 0.0)
        return;
    forEachClipEnvelope(mVolumeEnvelope, mPanEnvelope, mPitchEnvelope, mWithoutFilters, *this,
                    [&](CEnvelope* e) { e->Offset(delta); });
}

void CClipAudioBuffer::ResetEnvelopes()
{
    forEachClipEnvelope(mVolumeEnvelope, mPanEnvelope, mPitchEnvelope, mWithoutFilters, *this,
                    [](CEnvelope* e) { e->ResetEnvelope(); });
}

void CClipAudioBuffer::CopyEnvelopes(IClipAudioBuffer* otherClip)
{
    auto* other = dynamic_cast<CClipAudioBuffer*>(otherClip);
    if (other == nullptr || other == this)
        return;
    mVolumeEnvelope->CopyEnvelope(other->mVolumeEnvelope);
    mPanEnvelope->CopyEnvelope(other->mPanEnvelope);
    if (other->mPitchEnvelope)
        GetPitchEnvelope(true)->CopyEnvelope(other->mPitchEnvelope);
    if (mWithoutFilters)
        return;
    const std::pair<CEnvelope*, CEnvelope*> pairs[] = {
        {GetLowPassCutOffEnvelope(), other->GetLowPassCutOffEnvelope()},
        {GetLowPassResonanceEnvelope(), other->GetLowPassResonanceEnvelope()},
        {GetHighPassCutOffEnvelope(), other->GetHighPassCutOffEnvelope()},
        {GetHighPassResonanceEnvelope(), other->GetHighPassResonanceEnvelope()}};
    for (const auto& p : pairs)
        if (p.first && p.second)
            p.first->CopyEnvelope(p.second);
}

// --- Noise and vocal reduction ------------------------------------------------------------------------

void CClipAudioBuffer::TurnOnNoiseReduction()
{
    EngineLockGuard lock;
    if (mNoiseReduction == nullptr)
    {
        mNoiseReduction = new CNoiseReductionInternal;
        mNoiseReduction->SetReductionAmount(0.0);
    }
}

void CClipAudioBuffer::TurnOffNoiseReduction()
{
    EngineLockGuard lock;
    delete mNoiseReduction;
    mNoiseReduction = nullptr;
    mWorkBuffer.ResetAndFreeBuffer();
}

void CClipAudioBuffer::SetNoiseReductionAmount(double amount)
{
    EngineLockGuard lock;
    if (mNoiseReduction)
        mNoiseReduction->SetReductionAmount(amount);
    else if (amount > 0.0)
    {
        mNoiseReduction = new CNoiseReductionInternal;
        mNoiseReduction->SetReductionAmount(amount);
    }
}

double CClipAudioBuffer::GetNoiseReductionAmount()
{
    EngineLockGuard lock;
    return mNoiseReduction ? mNoiseReduction->GetReductionAmount() : 0.0;
}

void CClipAudioBuffer::AddToNoiseReductionNoisePrint(float* frames, int count)
{
    EngineLockGuard lock;
    if (mNoiseReduction)
        mNoiseReduction->AddToNoisePrint(frames, count);
}

void CClipAudioBuffer::ResetNoiseReductionNoisePrint()
{
    EngineLockGuard lock;
    if (mNoiseReduction)
        mNoiseReduction->ResetNoisePrint();
}

bool CClipAudioBuffer::IsNoiseReductionOn()
{
    return mNoiseReduction != nullptr;
}

bool CClipAudioBuffer::IsVocalReducerOn()
{
    return mVocalReducer != nullptr;
}

void CClipAudioBuffer::SetVocalReducer(bool on)
{
    EngineLockGuard lock;
    if (on && mVocalReducer == nullptr)
        mVocalReducer = new CVocalReducer;
    else if (!on)
    {
        delete mVocalReducer;
        mVocalReducer = nullptr;
    }
}

bool CClipAudioBuffer::IsTimeOrPitchStretching()
{
    return mStretcher != nullptr;
}

void CClipAudioBuffer::CopyNoisePrint(IClipAudioBuffer* otherClip)
{
    auto* other = dynamic_cast<CClipAudioBuffer*>(otherClip);
    EngineLockGuard lock;
    if (other && other != this && mNoiseReduction && other->mNoiseReduction)
        mNoiseReduction->CopyNoisePrint(other->mNoiseReduction);
}

// --- Audio thread: Read ------------------------------------------------------------------------------

void CClipAudioBuffer::MakeSingleSet(float* frames, int count)
{
    mCurrentSet = TAudioBufferSet{};
    mFirstPiece->data = frames;
    mFirstPiece->frames = count;
    mSecondPiece->data = nullptr;
    mSecondPiece->frames = 0;
    mCurrentSet.count = 1;
    mCurrentSet.buffers[0] = mFirstPiece;
}

void CClipAudioBuffer::PiecesToWorkBuffer(const TAudioBufferSet* set)
{
    mWorkBuffer.Reset();
    for (int i = 0; i < set->count && i < 2; ++i)
    {
        const _tabuffer* piece = set->buffers[i];
        if (piece && piece->data && piece->frames > 0)
            mWorkBuffer.AddSamples(piece->data, piece->frames);
    }
}

TAudioBufferSet* CClipAudioBuffer::Read(int frames, int threadIndex)
{
    if (frames <= 0)
        return nullptr;
    const double f = GetPitchFactor();
    const bool stretch = mTempoEventsPending != 0 || mPitchShift != 0.0 || (mRatePitchCorrect && mRate != 1.0);
    TAudioBufferSet* set = stretch ? ReadStretched(frames, threadIndex, f) : ReadPlain(frames, threadIndex);
    if (set == nullptr)
        return nullptr;

    const double start = mEnvelopePosition;
    const double step = mTempoTimeRatio != 0.0 ? mMsPerFrame / mTempoTimeRatio : mMsPerFrame;
    if (mFadeIn == 0.0 && mFadeOut == 0.0 && !mMicroFadeIn && !mMicroFadeOut)
        mEnvelopePosition = ProcessVolumePanOpt(set, start, step, threadIndex);
    else
        mEnvelopePosition = ProcessVolumePan(set, start, step);
    ProcessClipEffects(set, start, step);
    return set;
}

TAudioBufferSet* CClipAudioBuffer::ReadPlain(int frames, int threadIndex)
{
    const int m = static_cast<int>(static_cast<float>(frames) * static_cast<float>(1.0 / mRate));
    if (mStretcher || mWarpStretcher)
        ReturnStretchers();
    TAudioBufferSet* set = CAudioBuffer::Read(m, threadIndex);

    if (mNoiseReduction)
    {
        PiecesToWorkBuffer(set);
        mNoiseReduction->ProcessV2(&mWorkBuffer);
        mNoiseReductionOutput.AddSamples(mWorkBuffer.GetInternalBuffer(), mWorkBuffer.GetNumSamples());
        if (mNoiseReductionOutput.GetNumSamples() < m)
            return nullptr;
        float* scratch = ScratchFor(sNoiseScratch, threadIndex, m);
        if (scratch == nullptr)
            return nullptr;
        mNoiseReductionOutput.ReadSamples(scratch, m);
        MakeSingleSet(scratch, m);
        set = &mCurrentSet;
    }
    if (mVocalReducer)
    {
        PiecesToWorkBuffer(set);
        mVocalReducer->ProcessV2(&mWorkBuffer);
        MakeSingleSet(mWorkBuffer.GetInternalBuffer(), mWorkBuffer.GetNumSamples());
        set = &mCurrentSet;
    }
    if (mRate != 1.0)
    {
        if (mOutputResampler == nullptr)
            mOutputResampler = new BufferedResampler;
        for (int i = 0; i < set->count && i < 2; ++i)
            if (set->buffers[i] && set->buffers[i]->data && set->buffers[i]->frames > 0)
                mOutputResampler->AddSamples(set->buffers[i]->data, set->buffers[i]->frames, mRate);
        if (mOutputResampler->NumSamplesAvailable() < frames)
            return nullptr;
        float* scratch = ScratchFor(sStretchScratch, threadIndex, frames);
        if (scratch == nullptr)
            return nullptr;
        mOutputResampler->ReadSamples(scratch, frames);
        MakeSingleSet(scratch, frames);
        set = &mCurrentSet;
    }
    return set;
}

TAudioBufferSet* CClipAudioBuffer::ReadStretched(int frames, int threadIndex, double pitchFactor)
{
    if (mStretcher == nullptr)
    {
        mStretcher = mCopulaPool->Acquire();
        if (mStretcher == nullptr)
            return nullptr;
        mLastStretchPercent = 100.0 / mRate;
        mLastPitchPercent = pitchFactor * 100.0;
        // Preserved formants stay where they are: they do not follow the pitch.
        mStretcher->SetParameters(mLastStretchPercent, mLastPitchPercent, !(mPreserveFormants && mRatePitchCorrect));
    }
    if (mWarpActive && mWarpStretcher == nullptr)
        mWarpStretcher = mCopulaPool->Acquire();

    while (mStretcher->GetNumOutputFrames() < frames)
    {
        const int need = mStretcher->GetNumInputFramesWanted();
        if (GetNumReadableSamples() == 0 || need < 1)
            return nullptr;
        TAudioBufferSet* set = CAudioBuffer::Read(need, threadIndex);
        if (mNoiseReduction)
        {
            PiecesToWorkBuffer(set);
            mNoiseReduction->ProcessV2(&mWorkBuffer);
            if (mWorkBuffer.GetNumSamples() == 0)
                return nullptr;
            MakeSingleSet(mWorkBuffer.GetInternalBuffer(), mWorkBuffer.GetNumSamples());
            set = &mCurrentSet;
        }
        if (mVocalReducer)
        {
            PiecesToWorkBuffer(set);
            mVocalReducer->ProcessV2(&mWorkBuffer);
            MakeSingleSet(mWorkBuffer.GetInternalBuffer(), mWorkBuffer.GetNumSamples());
            set = &mCurrentSet;
        }
        int fed = 0;
        for (int i = 0; i < set->count && i < 2; ++i)
        {
            const _tabuffer* piece = set->buffers[i];
            if (piece && piece->data && piece->frames > 0)
            {
                TimeStretchBuffer(piece->data, piece->frames, threadIndex);
                fed += piece->frames;
            }
        }
        if (fed == 0)
            return nullptr;
    }
    float* scratch = ScratchFor(sStretchScratch, threadIndex, frames);
    if (scratch == nullptr)
        return nullptr;
    mStretcher->ReadOutput(scratch, frames);
    MakeSingleSet(scratch, frames);
    return &mCurrentSet;
}

void CClipAudioBuffer::TimeStretchBuffer(const float* frames, int count, int threadIndex)
{
    const float* input = frames;
    int inputCount = count;
    if (mWarpActive && mWarpStretcher)
    {
        FeedStretcher(mWarpStretcher, frames, count, threadIndex, true);
        input = mWarpStretcher->GetOutputBuffer();
        inputCount = mWarpStretcher->GetNumOutputFrames();
    }
    if (input && inputCount > 0)
        FeedStretcher(mStretcher, input, inputCount, threadIndex, false);
    if (mWarpActive && mWarpStretcher)
        mWarpStretcher->ClearOutput();
}

void CClipAudioBuffer::FeedStretcher(CopulaTimeStretch* stretcher, const float* frames, int count, int threadIndex,
                                     bool warp)
{
    std::uint64_t& fedSoFar = warp ? mFramesFedToWarpStretcher : mFramesFedToStretcher;
    int left = count;
    const float* at = frames;
    for (;;)
    {
        // Apply every event the fed count has reached.
        if (warp)
            while (mWarpHead && fedSoFar >= mWarpHead->frame)
            {
                stretcher->SetTempo(mWarpHead->stretchPercent);
                mWarpFactor = mWarpHead->stretchPercent;
                WarpEventPop();
            }
        else
            while (mTempoHead && fedSoFar >= mTempoHead->frame)
            {
                const TempoEvent& e = *mTempoHead;
                if (e.changeTempo && e.stretchPercent > 0.0)
                {
                    mRate = 100.0 / e.stretchPercent;
                    mTempoTimeRatio = mRate * mRealTimeAdjust;
                    stretcher->SetTempo(e.stretchPercent);
                    mLastStretchPercent = e.stretchPercent;
                    if (!mRatePitchCorrect)
                    {
                        stretcher->SetPitch(e.stretchPercent);
                        mLastPitchPercent = e.stretchPercent;
                    }
                }
                if (e.changePitch && mRatePitchCorrect)
                {
                    stretcher->SetPitch(e.pitchPercent);
                    mLastPitchPercent = e.pitchPercent;
                }
                TempoEventPop();
            }
        if (left <= 0)
            break;
        int run = left;
        const std::uint64_t next = warp ? (mWarpHead ? mWarpHead->frame : 0) : (mTempoHead ? mTempoHead->frame : 0);
        const bool hasNext = warp ? mWarpHead != nullptr : mTempoHead != nullptr;
        if (hasNext && next > fedSoFar)
            run = static_cast<int>(std::min<std::uint64_t>(static_cast<std::uint64_t>(left), next - fedSoFar));
        stretcher->Process(at, run, threadIndex);
        fedSoFar += static_cast<std::uint64_t>(run);
        at += 2 * static_cast<size_t>(run);
        left -= run;
    }
}

// --- Audio thread: envelopes and clip effects -----------------------------------------------------------

double CClipAudioBuffer::ProcessVolumePan(TAudioBufferSet* set, double t, double step)
{
    const double g0 = mNormalizeVolume != 0.0 ? mNormalizeVolume : 1.0;
    const bool ignore = clipAutomationIgnored();
    double v = 1.0;
    double p = 0.0;
    double vSlope = 0.0;
    double pSlope = 0.0;
    double vNext = t;
    double pNext = t;
    bool first = true;
    for (int k = 0; k < set->count && k < 2; ++k)
    {
        _tabuffer* piece = set->buffers[k];
        if (piece == nullptr || piece->data == nullptr)
            continue;
        for (int i = 0; i < piece->frames; ++i)
        {
            float* frame = piece->data + 2 * i;
            double g;
            if (ignore)
                g = v;
            else
            {
                const int left = piece->frames - i;
                if (first || t >= vNext)
                    v = mVolumeEnvelope->GetValueAndSlopeAtTimeOffset(t, step, left, &vSlope, &vNext);
                else
                    v += vSlope;
                if (first || t >= pNext)
                    p = mPanEnvelope->GetValueAndSlopeAtTimeOffset(t, step, left, &pSlope, &pNext);
                else
                    p += pSlope;
                first = false;
                mEnvelopeRamp.SetTarget(v);
                mEnvelopeRamp.Step();
                g = mEnvelopeRamp.GetCurrent();
            }
            // Fades never turn the gain negative, before or after the clip.
            const double sinceStart = t - mClipStart;
            if (mFadeIn != 0.0 && sinceStart < mFadeIn)
                g *= std::clamp(sinceStart / mFadeIn, 0.0, 1.0);
            else if (mFadeOut != 0.0 && t > mClipEnd - mFadeOut)
                g *= std::clamp((mClipEnd - t) / mFadeOut, 0.0, 1.0);
            if (mMicroFadeIn && sinceStart < kMicroFadeMs)
                g *= std::clamp(sinceStart * 0.1, 0.0, 1.0);
            else if (mMicroFadeOut && t > mClipEnd - kMicroFadeMs)
                g *= std::clamp((mClipEnd - t) * 0.1, 0.0, 1.0);
            g *= g0;
            if (static_cast<float>(g) != 1.0f)
            {
                frame[0] = static_cast<float>(frame[0] * g);
                frame[1] = static_cast<float>(frame[1] * g);
            }
            if (static_cast<float>(p) != 0.0f)
                clipPanFrame(frame, static_cast<float>(p));
            ++mFramesProcessed;
            t += step;
        }
    }
    return t;
}

double CClipAudioBuffer::ProcessVolumePanOpt(TAudioBufferSet* set, double t, double step, int threadIndex)
{
    const bool ignore = clipAutomationIgnored();
    for (int k = 0; k < set->count && k < 2; ++k)
    {
        _tabuffer* piece = set->buffers[k];
        if (piece == nullptr || piece->data == nullptr || piece->frames <= 0)
            continue;
        const int n = piece->frames;
        float* data = piece->data;
        const double end = t + n * step;
        if (ignore)
        {
            // The clip's own level still applies when its automation is ignored.
            if (mNormalizeVolume != 0.0 && static_cast<float>(mNormalizeVolume) != 1.0f)
                for (int i = 0; i < 2 * n; ++i)
                    data[i] = static_cast<float>(data[i] * mNormalizeVolume);
        }
        else
        {
            float v = 0.0f;
            if (mVolumeEnvelope->HasConstantValue(t, end, &v) && mEnvelopeRamp.GetCurrent() == v)
            {
                const double gain = mNormalizeVolume != 0.0 ? v * mNormalizeVolume : v;
                if (static_cast<float>(gain) == 0.0f)
                    std::memset(data, 0, sizeof(float) * 2 * static_cast<size_t>(n));
                else if (static_cast<float>(gain) != 1.0f)
                    for (int i = 0; i < 2 * n; ++i)
                        data[i] = static_cast<float>(data[i] * gain);
            }
            else
            {
                float* gains = ScratchFor(sGainScratch, threadIndex, n);
                if (gains)
                {
                    mVolumeEnvelope->GetValuesAtRealTimeOffset(t, step, static_cast<unsigned>(n), gains);
                    for (int i = 0; i < n; ++i)
                    {
                        mEnvelopeRamp.SetTarget(gains[2 * i]);
                        mEnvelopeRamp.Step();
                        double g = mEnvelopeRamp.GetCurrent();
                        if (mNormalizeVolume != 0.0)
                            g *= mNormalizeVolume;
                        data[2 * i] = static_cast<float>(data[2 * i] * g);
                        data[2 * i + 1] = static_cast<float>(data[2 * i + 1] * g);
                    }
                }
            }
            float p = 0.0f;
            if (mPanEnvelope->HasConstantValue(t, end, &p))
            {
                if (p != 0.0f)
                    for (int i = 0; i < n; ++i)
                        clipPanFrame(data + 2 * i, p);
            }
            else if (float* pans = ScratchFor(sGainScratch, threadIndex, n))
            {
                mPanEnvelope->GetValuesAtRealTimeOffset(t, step, static_cast<unsigned>(n), pans);
                for (int i = 0; i < n; ++i)
                    clipPanFrame(data + 2 * i, pans[2 * i]);
            }
        }
        mFramesProcessed += n;
        t = end;
    }
    return t;
}

void CClipAudioBuffer::ProcessClipEffects(TAudioBufferSet* set, double t, double step)
{
    if (clipAutomationIgnored())
        return;
    mEffectPieces.clear();
    for (int k = 0; k < set->count && k < 2; ++k)
        if (set->buffers[k])
            mEffectPieces.push_back(set->buffers[k]);
    static_cast<CEffectChainLock*>(mClipChain)->Lock();
    for (int i = 0; i < mClipChain->NumEffects(); ++i)
    {
        CAudioEffect* effect = mClipChain->GetEffect(i, false);
        if (effect == nullptr || !effect->isActive())
            continue;
        // Neither filter class has subclasses: the exact type answers what a cast would.
        const std::type_info& type = typeid(*effect);
        if (type == typeid(CResonantFilter) && static_cast<CResonantFilter*>(effect)->CutoffIsDefault())
            continue;
        if (type == typeid(CResonantHPFilter))
            if (CEnvelope* cutoff = static_cast<CResonantHPFilter*>(effect)->GetCutoffEnvelope();
                cutoff && cutoff->IsDefault())
                continue;
        effect->Process(mEffectPieces, static_cast<float>(t), static_cast<float>(step));
    }
    static_cast<CEffectChainLock*>(mClipChain)->Unlock();
}
