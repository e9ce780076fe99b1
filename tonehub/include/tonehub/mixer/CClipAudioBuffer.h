// The mixing-graph node of one playing audio clip. The clip's decoded sound
// writes raw PCM of any rate and width into it ahead of playback (AddRawData:
// convert, anti-alias, resample); the mixer pulls the clip's frames through
// Read, which takes frames from the ring (through noise and vocal reduction
// when on), changes tempo and pitch through a time-stretch instance or speed
// by resampling, applies the clip's envelopes, fades and gain smoothing and
// runs the clip's own effects (a resonant low-pass and high-pass by default).
#pragma once

#include "tonehub/mixer/CAudioBuffer.h"
#include "tonehub/mixer/InterlacedAudioBuffer.h"
#include "tonehub/sounds/IClipAudioBuffer.h"

#include <cstdint>
#include <vector>

class BufferPool;
class BufferedResampler;
class CEffectChain;
class CEnvelope;
class CNoiseReductionInternal;
class CResonantFilter;
class CResonantHPFilter;
class CVocalReducer;
class CopulaTimeStretch;
class ElastiquePool;

// The low-pass applied to each channel before downsampling (a plain record).
struct AntiAliasFilter
{
    float x1 = 0.0f;
    float x2 = 0.0f;
    float y1 = 0.0f;
    float y2 = 0.0f;
    float cutoff = 0.0f; // Hz
    double sampleRate = 0.0;
    float resonance = 0.0f;
    float outputGain = 1.0f;
    float wetMix = 1.0f;
    double c = 0.0;
    double b0 = 0.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;

    AntiAliasFilter(double rate, float cutoffHz, float q);
    float Process(float x);
};

class CClipAudioBuffer : public CAudioBuffer, public IClipAudioBuffer
{
public:
    // Micro fades last this long (ms).
    static constexpr double kMicroFadeMs = 10.0;

    CClipAudioBuffer(int size, double lengthMs, BufferSizeType type, bool withoutFilters);
    ~CClipAudioBuffer() override;

    // The factory the sounds use to make their clip buffers.
    static IClipAudioBuffer* Create(int frames, double envelopeSpan, int sizeType, bool withoutFilters);
    static ElastiquePool* GetCopulaPool() { return mCopulaPool; }
    static ElastiquePool* mCopulaPool;

    // --- Graph node -------------------------------------------------------------
    void Reset(int unused) override;
    using CAudioBuffer::GetNumReadableSamples;
    int GetNumReadableSamples() override;
    int GetNumReadableSamples(WAVEFORMATEX format) override;
    // Audio thread: null when the clip has no full block to give.
    TAudioBufferSet* Read(int frames, int threadIndex) override;
    void NotifySoundPlaybackComplete() override;
    void Notify(int message, void* data, Observable* from) override;
    void NotificationsWanted(Observable* from) override;
    bool ProcessAudio();

    // --- Data in ------------------------------------------------------------------
    int AddRawData(WAVEFORMATEX format, const char* data, int frames) override;
    void InitializeTimeVariables(double position, double clipStart, double clipEnd, double realTimeAdjust) override;
    void TempoEventPush(std::uint64_t frame, bool changeTempo, double stretchPercent, bool changePitch,
                        double pitchPercent) override;
    void TempoEventPop();
    void ClearTempoEventStack();
    void WarpEventPush(std::uint64_t frame, double stretchPercent) override;
    void WarpEventPop();
    void ClearWarpEventStack();
    int NumTempoEvents() const;
    int NumWarpEvents() const;

    // --- Settings -------------------------------------------------------------------
    double GetRate() override { return mRate; }
    void SetRate(double rate) override;
    void SetTempoTimeRatio(double ratio) { mTempoTimeRatio = ratio; }
    double GetTempoTimeRatio() const { return mTempoTimeRatio; }
    void SetTempoFactor(double factor) override { SetTempoTimeRatio(factor); }
    bool GetRatePitchCorrect() override { return mRatePitchCorrect; }
    void SetRatePitchCorrect(bool on) override { mRatePitchCorrect = on; }
    double GetPitchShift() override { return mPitchShift; }
    void SetPitchShift(double semitones) override;
    bool GetPreserveFormants() override { return mPreserveFormants; }
    void SetPreserveFormants(bool on) override { mPreserveFormants = on; }
    LONG GetChannelFlags() override { return mChannelFlags; }
    void SetChannelFlags(LONG flags) override { mChannelFlags = flags; }
    std::int32_t GetInvertPhase() const { return mInvertPhase; }
    void SetInvertPhase(std::int32_t bits) { mInvertPhase = bits; }
    float GetFadeInMs() const { return static_cast<float>(mFadeIn); }
    void SetFadeInMs(float ms) { mFadeIn = ms; }
    float GetFadeOutMs() const { return static_cast<float>(mFadeOut); }
    void SetFadeOutMs(float ms) { mFadeOut = ms; }
    bool GetMicroFadeIn() const { return mMicroFadeIn; }
    void SetMicroFadeIn(bool on) override { mMicroFadeIn = on; }
    bool GetMicroFadeOut() const { return mMicroFadeOut; }
    void SetMicroFadeOut(bool on) override { mMicroFadeOut = on; }
    void SetNormalizeVolume(double factor) override { mNormalizeVolume = factor; }
    double GetNormalizeVolume() override { return mNormalizeVolume; }
    void SetEnvelopeRealTimeAdjust(double adjust) { mRealTimeAdjust = adjust; }
    double GetEnvelopeRealTimeAdjust() const { return mRealTimeAdjust; }
    double GetEnvelopePosition() const { return mEnvelopePosition; }
    double GetClipStart() const { return mClipStart; }
    double GetClipEnd() const { return mClipEnd; }
    // The pitch factor of the current shift, rate and pitch correction.
    double GetPitchFactor() const;
    double GetLastStretchPercent() const { return mLastStretchPercent; }
    double GetLastPitchPercent() const { return mLastPitchPercent; }
    CopulaTimeStretch* GetStretcher() const { return mStretcher; }
    CopulaTimeStretch* GetWarpStretcher() const { return mWarpStretcher; }
    double GetWarpFactor() const { return mWarpFactor; }
    bool IsWithoutFilters() const { return mWithoutFilters; }
    int GetFramesProcessed() const { return mFramesProcessed; }

    // --- Envelopes ----------------------------------------------------------------
    CEnvelope* GetVolumeEnv() const { return mVolumeEnvelope; }
    CEnvelope* GetPanEnv() const { return mPanEnvelope; }
    CEnvelope* GetPitchEnvelope(bool create) override;
    CEnvelope* GetLowPassCutOffEnvelope() const;
    CEnvelope* GetLowPassResonanceEnvelope() const;
    CEnvelope* GetHighPassCutOffEnvelope() const;
    CEnvelope* GetHighPassResonanceEnvelope() const;
    CEffectChain* GetClipEffectsChain() const { return mClipChain; }
    float GetEnvelopeStart() override;
    float GetEnvelopeEnd() override;
    float GetDuration();
    void SetEnvelopeStart(float ms, int a, int b) override;
    void SetEnvelopeEnd(float ms, int a) override;
    void Scale(double factor) override;
    void OffsetEnvelopes(double delta) override;
    void ResetEnvelopes() override;
    void CopyEnvelopes(IClipAudioBuffer* other) override;

    // --- Noise and vocal reduction (engine lock) ------------------------------------
    virtual void TurnOnNoiseReduction() override;
    virtual void TurnOffNoiseReduction() override;
    virtual void SetNoiseReductionAmount(double amount) override;
    virtual double GetNoiseReductionAmount() override;
    virtual void AddToNoiseReductionNoisePrint(float* frames, int count);
    virtual void ResetNoiseReductionNoisePrint() override;
    virtual bool IsNoiseReductionOn() override;
    virtual bool IsVocalReducerOn() override;
    virtual void SetVocalReducer(bool on) override;
    virtual bool IsTimeOrPitchStretching() override;
    void CopyNoisePrint(IClipAudioBuffer* other) override;
    CNoiseReductionInternal* GetNoiseReductionInternal() const { return mNoiseReduction; }

    // --- The fill side of the sounds' interface --------------------------------------
    CAudioBuffer* GetNode() override { return this; }
    using CAudioBuffer::GetMaxBufferSamples;
    int GetMaxBufferSamples() override { return mCapacity; }
    int GetNumWritableSamples() override { return CAudioBuffer::GetNumWritableSamples(); }
    int GetNumWritableSamples(WAVEFORMATEX format) override { return CAudioBuffer::GetNumWritableSamples(format); }
    using CAudioBuffer::AddSilence;
    int AddSilence(int frames) override { return CAudioBuffer::AddSilence(static_cast<long>(frames)); }
    WAVEFORMATEX GetInternalFormat() override { return mInternalFormat; }

    // The pools that lend AddRawData its conversion memory.
    static BufferPool& ConversionPool();
    static BufferPool& ResamplingPool();

private:
    struct TempoEvent
    {
        std::uint64_t frame;
        bool changeTempo;
        double stretchPercent;
        bool changePitch;
        double pitchPercent;
        TempoEvent* next;
    };
    struct WarpEvent
    {
        std::uint64_t frame;
        double stretchPercent;
        WarpEvent* next;
    };
    struct Scratch
    {
        float* frames = nullptr;
        std::int32_t capacity = 0; // frames
    };
    static constexpr int kThreadSlots = 64;
    static Scratch sStretchScratch[kThreadSlots];
    static Scratch sNoiseScratch[kThreadSlots];
    static Scratch sGainScratch[kThreadSlots];
    // The thread's scratch, grown to `frames` frames; null when out of memory.
    static float* ScratchFor(Scratch* table, int threadIndex, int frames);

    // Audio thread.
    TAudioBufferSet* ReadStretched(int frames, int threadIndex, double pitchFactor);
    TAudioBufferSet* ReadPlain(int frames, int threadIndex);
    // The set's pieces in the work buffer, through the processor; false when
    // the noise reduction gave nothing yet.
    void PiecesToWorkBuffer(const TAudioBufferSet* set);
    void MakeSingleSet(float* frames, int count);
    void TimeStretchBuffer(const float* frames, int count, int threadIndex);
    void FeedStretcher(CopulaTimeStretch* stretcher, const float* frames, int count, int threadIndex, bool warp);
    double ProcessVolumePan(TAudioBufferSet* set, double t, double step);
    double ProcessVolumePanOpt(TAudioBufferSet* set, double t, double step, int threadIndex);
    void ProcessClipEffects(TAudioBufferSet* set, double t, double step);
    void ReturnStretchers();

    CEnvelope* mVolumeEnvelope;
    CEnvelope* mPanEnvelope;
    CEnvelope* mPitchEnvelope = nullptr;
    ValueRamp mEnvelopeRamp;
    double mRate = 1.0;
    bool mRatePitchCorrect = false;
    double mPitchShift = 0.0;
    bool mPreserveFormants = false;
    std::int32_t mChannelFlags = 3;
    std::int32_t mInvertPhase = 0;
    double mTempoTimeRatio = 1.0;
    double mFadeIn = 0.0;
    double mFadeOut = 0.0;
    bool mMicroFadeIn = false;
    bool mMicroFadeOut = false;
    double mNormalizeVolume = 0.0;
    double mClipStart = 0.0;
    double mEnvelopePosition = 0.0;
    double mClipEnd;
    double mRealTimeAdjust = 1.0;
    CEffectChain* mClipChain;
    CResonantFilter* mLowPass = nullptr;
    CResonantHPFilter* mHighPass = nullptr;
    BufferedResampler* mInputResampler = nullptr;
    BufferedResampler* mOutputResampler = nullptr;
    CopulaTimeStretch* mStretcher = nullptr;
    double mLastStretchPercent = 0.0;
    double mLastPitchPercent = 0.0;
    CopulaTimeStretch* mWarpStretcher = nullptr;
    double mWarpFactor = 1.0;
    std::int32_t mAntiAliasPending = 1;
    AntiAliasFilter* mAntiAliasLeft = nullptr;
    AntiAliasFilter* mAntiAliasRight = nullptr;
    InterlacedAudioBuffer mWorkBuffer;
    CNoiseReductionInternal* mNoiseReduction = nullptr;
    InterlacedAudioBuffer mNoiseReductionOutput;
    CVocalReducer* mVocalReducer = nullptr;
    bool mWithoutFilters;
    std::int32_t mTempoEventsPending = 0;
    TempoEvent* mTempoHead = nullptr;
    TempoEvent* mTempoTail = nullptr;
    std::uint64_t mFramesFedToStretcher = 0;
    std::int32_t mWarpActive = 0;
    WarpEvent* mWarpHead = nullptr;
    WarpEvent* mWarpTail = nullptr;
    std::uint64_t mFramesFedToWarpStretcher = 0;
    // The clip effects' piece list (kept allocated for the audio thread).
    std::vector<_tabuffer*> mEffectPieces;
};
