// One node of the mixing graph: a ring of interleaved stereo float frames at
// the mixer's rate. Sources are mixed into the frames ahead of the write
// position and committed; readers view or consume the committed frames.
#pragma once

#include "platform/wintypes.h"
#include "tonehub/mixer/ValueRamp.h"
#include "utilities/CLock.h"
#include "utilities/Observable.h"
#include "utilities/Observer.h"

#include <cstdint>
#include <vector>

class AudioBufferPool;

// One contiguous run of interleaved frames.
struct _tabuffer
{
    float* data;
    std::int32_t frames;
};

// What a node's read returns: up to two runs, owned by the node and
// overwritten by its next read.
struct TAudioBufferSet
{
    std::int32_t count;
    _tabuffer* buffers[2];
};

enum CAudioBufferType : std::int32_t
{
    kAudioBufferPlain = 0,
    kAudioBufferClip = 1,
    kAudioBufferTrack = 2,
    kAudioBufferOutput = 3,
    kAudioBufferMidiTrack = 4,
    kAudioBufferAuxTrack = 5,
    kAudioBufferOutputBus = 6,
};

enum BufferSizeType : std::int32_t
{
    kBufferSizeMilliseconds = 0,
    kBufferSizeFrames = 1,
};

// Only type 0 has an effect (GetNumWritableSamples of a format).
using ptscaletype = std::int32_t;

// The mixer's view of the data before it is mixed into a node.
class CAudioBufferMixCallback
{
public:
    virtual void MixCallback(float* frames, int count, void* user) = 0;
    virtual void MixCallback(TAudioBufferSet* set, void* user) = 0;

protected:
    ~CAudioBufferMixCallback() = default;
};

// The mixing graph's pool of ring and scratch blocks.
AudioBufferPool& GetGraphBufferPool();

class CAudioBuffer : public Observable, public Observer, public CLock
{
public:
    CAudioBuffer(int size, BufferSizeType type);
    ~CAudioBuffer() override;
    CAudioBuffer(const CAudioBuffer&) = delete;
    CAudioBuffer& operator=(const CAudioBuffer&) = delete;

    virtual void Reset(int unused);
    virtual int GetNumReadableSamples(WAVEFORMATEX format);
    virtual int GetNumReadableSamples();
    virtual bool HasBeenMixedTo();
    virtual TAudioBufferSet* Read(int frames, int threadIndex);
    virtual void NotifySoundPlaybackComplete();
    virtual void OnFormatChange(int sampleRate);

    // Stop (4) releases the ring; a format change (7) resizes the node.
    void Notify(int message, void* data, Observable* from) override;
    void NotificationsWanted(Observable* from) override;

    // Reading.
    TAudioBufferSet* ViewBuffers(int frames);
    std::vector<_tabuffer*>* ViewData(int) { return nullptr; }
    int GetNumWritableSamples();
    int GetNumWritableSamples(WAVEFORMATEX format);
    int GetMaxBufferSamples() const { return mCapacity; }
    int GetMaxBufferSamples(WAVEFORMATEX format) const;
    double GetSRConversionFactor(WAVEFORMATEX format) const;
    WAVEFORMATEX GetInternalFormat() const { return mInternalFormat; }

    // Writing.
    int MixTo(CAudioBuffer& source, int start, int end, int threadIndex, CAudioBufferMixCallback* callback,
              void* user);
    int MixTo(float* frames, int count, int start, int end, int unused, CAudioBufferMixCallback* callback,
              void* user);
    void EndMixTo(int frames);
    int AddSilence(long frames);
    void Wipe(int frames);
    int ZeroFromOffset(int frame);

    // Gain and pan law for the subclasses (audio thread).
    void DoVolumePanOneBufferOpt(float* frames, int count, float volume, float pan);
    static void DoVolumePanOneSample(float* left, float* right, float volume, float pan);
    // PCM frames of `format` into ring frames start..end-1, read from frame `offset` on.
    void convertToDouble(WAVEFORMATEX format, const char* data, int offset, int start, int end);

    bool IsDisabled() const { return mDisabled; }
    void SetDisabled(bool disabled) { mDisabled = disabled; }
    float GetScaleFactor() const { return mScaleFactor; }
    void SetScaleFactor(float factor) { mScaleFactor = factor; }
    ptscaletype GetScaleType() const { return mScaleType; }
    void SetScaleType(ptscaletype type) { mScaleType = type; }
    bool GetResampleFastMode() const { return mResampleFastMode; }
    void SetResampleFastMode(bool on) { mResampleFastMode = on; }
    CAudioBufferType GetBufferType() const { return mBufferType; }
    float GetBufferLengthMs() const { return mBufferLength; }
    double GetMillisecondsPerFrame() const { return mMsPerFrame; }
    int GetReadPosition() const { return mReadPosition; }
    int GetWritePosition() const { return mWritePosition; }
    int GetChannelPairFactor() const { return mChannelPairFactor; }
    const ValueRamp& GetGainRamp() const { return mGainRamp; }
    // The ring, or null while it is released.
    const float* GetRing() const { return mRing; }

protected:
    // Frames of one mixer buffer times the channel-pair factor; 0 without a mixer.
    int ComputeCapacity() const;
    // Resizes for the current mixer (after a change of the channel-pair factor).
    void ResizeForMixer();
    // Gets and zeroes the ring when there is none; false when the node cannot hold frames.
    bool EnsureRing();
    void ReleaseRing();
    void ZeroFrames(int first, int count);

    CAudioBufferType mBufferType = kAudioBufferPlain;
    bool mDisabled = false;
    WAVEFORMATEX mInternalFormat{};
    float mBufferLength = 0.0f;
    ValueRamp mGainRamp;
    std::int32_t mReadPosition = 0;
    std::int32_t mWritePosition = 0;
    std::int32_t mCapacity = 0;
    bool mHasBeenMixedTo = false;
    double mMsPerFrame = 0.0;
    float* mRing = nullptr;
    std::int32_t mRingSize = 0;
    std::int32_t mClearOnNextMix = 0;
    float mScaleFactor = 1.0f;
    std::int32_t mReadable = 0;
    ptscaletype mScaleType = 1;
    bool mResampleFastMode = false;
    TAudioBufferSet mCurrentSet{};
    _tabuffer* mFirstPiece;
    _tabuffer* mSecondPiece;
    std::int32_t mFramesProcessed = 0;
    std::int32_t mChannelPairFactor = 1;
};
