// One tap of an engine track's signal (dry, wet, post-fader, instrument dry).
// A reader produces the track's signal block by block, keeps produced blocks
// queued while any consumer still needs them and hands them to consumers that
// each hold a token (a cursor with its own time). A block is produced once
// however many consumers read it; the last consumer that needs a block takes
// it, the others get copies. Blocks are interleaved stereo floats from
// AudioTrackReader::bufferPool; whoever receives one gives it back with
// FreeBuffer.
#pragma once

#include "tonehub/mixer/AudioBufferPool.h"
#include "tonehub/mixer/AudioMetering.h"
#include "utilities/CLock.h"
#include "utilities/CMyArrayList.h"

#include <cstdint>

class AudioTrackReader;
class CPCMTrack;

// A consumer's cursor (a plain record of 288 bytes, zero-filled when made).
struct AudioReaderToken
{
    std::uint32_t ID;
    char name[256];
    std::uint8_t primary;
    AudioTrackReader* reader;
    double time; // the time of the next block this consumer wants (ms)
    std::uint8_t enabled;
};
static_assert(sizeof(AudioReaderToken) == 288);

// A queued block (the queue is newest first).
struct AudioReaderNode
{
    double time;     // the reader's write time when the block was appended
    double tickTime; // the track's tick time of the block
    double duration;
    float* buffer;
    std::int32_t frames;
    AudioReaderNode* next;
};
static_assert(sizeof(AudioReaderNode) == 48);

// The free queue nodes of every reader.
class AudioNodeStack : public CLock
{
public:
    static constexpr int kMaxKept = 501;

    AudioNodeStack() = default;
    ~AudioNodeStack();
    AudioNodeStack(const AudioNodeStack&) = delete;
    AudioNodeStack& operator=(const AudioNodeStack&) = delete;

    // A kept node, or a new one.
    AudioReaderNode* Pop();
    // Kept while fewer than kMaxKept are kept, freed otherwise.
    void Push(AudioReaderNode* node);
    int NumNodes() const { return mCount; }
    void Clear();

private:
    AudioReaderNode* mHead = nullptr;
    std::int32_t mCount = 0;
};

// The reader's own critical section (AudioMetering carries another lock).
class AudioTrackReaderLock : public CLock
{
};

enum TAudioReaderKind : std::int32_t
{
    kReaderKindDry = 1,
    kReaderKindWet = 2,
    kReaderKindPostFader = 3,
    kReaderKindBase = 5,
};

class AudioTrackReader : public AudioTrackReaderLock, public AudioMetering
{
public:
    explicit AudioTrackReader(CPCMTrack* track);
    virtual ~AudioTrackReader();
    AudioTrackReader(const AudioTrackReader&) = delete;
    AudioTrackReader& operator=(const AudioTrackReader&) = delete;

    // The caller holds the reader lock (the dry reader takes it itself).
    virtual float* Read(AudioReaderToken* token, int frames, double duration, int flags, double* tickTime,
                        bool copy);
    virtual void FreeBuffer(float* block);
    virtual void CopyAndAppendBuffer(float* block, int frames, double duration);
    virtual void AppendBuffer(float* block, int frames, double tickTime, double duration);
    virtual void SkipBuffer(AudioReaderToken* token, int frames, double duration, int flags, bool advanceToken);
    virtual void AdvanceReader(AudioReaderToken* token, int frames, double duration, int flags);
    virtual void Advance(int frames, double duration, int flags, bool force);
    virtual float* PeekBuffer(double time);
    virtual bool IsBufferAvailable(AudioReaderToken* token);
    // The next block at the write time, or null when the track has no signal
    // for it; advances the write time in both cases and meters the block.
    virtual float* ProduceBuffer(int frames, double duration, int flags, bool append, double* tickTime) = 0;

    AudioReaderToken* GetAudioReaderToken(double time, const char* name, bool primary);
    void FreeAudioReaderToken(AudioReaderToken* token);
    AudioReaderToken* GetPrimaryReaderToken();
    void EnableReader(AudioReaderToken* token, double time);
    void DisableReader(AudioReaderToken* token);
    void ChangeReaderTime(AudioReaderToken* token, double time);
    void Reset(double time);
    double GetHighestReaderTime() const;
    int GetNumReadersAtTime(double time) const;
    int NumReaders() const { return mTokens.NumNodes(); }
    void TrackLock();
    void TrackUnlock();

    void ReaderLock() { AudioTrackReaderLock::Lock(); }
    void ReaderUnlock() { AudioTrackReaderLock::Unlock(); }
    std::int32_t GetReaderKind() const { return mKind; }
    CPCMTrack* GetTrack() const { return mTrack; }
    double GetWriteTime() const { return mWriteTime; }
    int GetNumQueuedBuffers() const { return mNodeCount; }
    AudioReaderToken* GetToken(int index) const { return static_cast<AudioReaderToken*>(mTokens.Index(index)); }

    // A pool block of frames * 2 floats.
    static float* NewBlock(int frames);

    static AudioBufferPool bufferPool;
    static AudioNodeStack mFreeAudioNodes;
    static std::uint32_t mNextReaderID;

protected:
    // Serves the token, producing the blocks it waits for (takes the reader
    // lock): a consumer behind the write time gets a queued block; otherwise
    // blocks are produced up to its time, kept queued when other consumers
    // share them (the consumer then gets a copy when it asks for one).
    float* ReadProducing(AudioReaderToken* token, int frames, double duration, int flags, double* tickTime,
                         bool copy);
    int NumActiveReaders() const;
    // The caller holds the reader lock.
    void CleanUp();
    // Queued node whose time equals t, or null.
    AudioReaderNode* FindNode(double t) const;
    void ReleaseNode(AudioReaderNode* node);
    void DropQueue();

    std::int32_t mKind = kReaderKindBase;
    CPCMTrack* mTrack;
    double mWriteTime = 0.0;
    CMyArrayList mTokens; // owned AudioReaderToken*
    AudioReaderNode* mQueue = nullptr;
    AudioReaderToken* mPrimaryToken = nullptr;
    std::int32_t mNodeCount = 0;
};
