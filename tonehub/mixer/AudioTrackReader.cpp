#include "tonehub/mixer/AudioTrackReader.h"

#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

AudioBufferPool AudioTrackReader::bufferPool;
AudioNodeStack AudioTrackReader::mFreeAudioNodes;
std::uint32_t AudioTrackReader::mNextReaderID = 0;

// --- Node stack -------------------------------------------------------------------

AudioNodeStack::~AudioNodeStack()
{
    Clear();
}

AudioReaderNode* AudioNodeStack::Pop()
{
    Lock();
    AudioReaderNode* node = mHead;
    if (node)
    {
        mHead = node->next;
        --mCount;
    }
    Unlock();
    if (node == nullptr)
        node = new AudioReaderNode{};
    return node;
}

void AudioNodeStack::Push(AudioReaderNode* node)
{
    if (node == nullptr)
        return;
    Lock();
    if (mCount < kMaxKept)
    {
        node->next = mHead;
        node->buffer = nullptr;
        mHead = node;
        ++mCount;
        node = nullptr;
    }
    Unlock();
    delete node;
}

void AudioNodeStack::Clear()
{
    // Unlinked one at a time under the lock, freed outside it.
    for (;;)
    {
        Lock();
        AudioReaderNode* node = mHead;
        if (node)
        {
            mHead = node->next;
            --mCount;
        }
        Unlock();
        if (node == nullptr)
            break;
        delete node;
    }
    Lock();
    mCount = 0;
    Unlock();
}

// --- Reader -------------------------------------------------------------------------

float* AudioTrackReader::NewBlock(int frames)
{
    return bufferPool.GetBuffer(std::max(frames, 1) * 2);
}

AudioTrackReader::AudioTrackReader(CPCMTrack* track) : mTrack(track), mTokens(10)
{
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer)
        mWriteTime = mixer->Playing() && track ? track->GetMixTime() : mixer->GetTickCount();
    char name[64];
    std::snprintf(name, sizeof(name), "Primary for PCMTrack 0x%llx",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(track)));
    ReaderLock();
    mPrimaryToken = GetAudioReaderToken(mWriteTime, name, true);
    ReaderUnlock();
}

AudioTrackReader::~AudioTrackReader()
{
    if (mPrimaryToken)
        FreeAudioReaderToken(mPrimaryToken);
    ReaderLock();
    DropQueue();
    for (int i = 0; i < mTokens.NumNodes(); ++i)
        delete static_cast<AudioReaderToken*>(mTokens.FastIndex(i));
    mTokens.RemoveAll();
    ReaderUnlock();
}

void AudioTrackReader::ReleaseNode(AudioReaderNode* node)
{
    if (node->buffer)
        bufferPool.ReleaseBuffer(node->buffer);
    node->buffer = nullptr;
    mFreeAudioNodes.Push(node);
}

void AudioTrackReader::DropQueue()
{
    while (mQueue)
    {
        AudioReaderNode* node = mQueue;
        mQueue = node->next;
        ReleaseNode(node);
    }
    mNodeCount = 0;
}

AudioReaderToken* AudioTrackReader::GetAudioReaderToken(double time, const char* name, bool primary)
{
    auto* token = new AudioReaderToken{};
    token->ID = mNextReaderID++;
    if (name)
    {
        std::strncpy(token->name, name, sizeof(token->name) - 1);
        token->name[sizeof(token->name) - 1] = 0;
    }
    token->primary = primary ? 1 : 0;
    token->reader = this;
    token->time = time;
    token->enabled = 1;
    ReaderLock();
    mTokens.AppendToTail(token, 0);
    ReaderUnlock();
    return token;
}

void AudioTrackReader::FreeAudioReaderToken(AudioReaderToken* token)
{
    if (token == nullptr)
        return;
    ReaderLock();
    if (mTokens.Remove(token, -1))
    {
        if (token == mPrimaryToken)
            mPrimaryToken = nullptr;
        delete token;
        CleanUp();
    }
    ReaderUnlock();
}

AudioReaderToken* AudioTrackReader::GetPrimaryReaderToken()
{
    if (mPrimaryToken == nullptr)
    {
        ReaderLock();
        if (mPrimaryToken == nullptr)
        {
            char name[64];
            std::snprintf(name, sizeof(name), "Primary for PCMTrack 0x%llx",
                          static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(mTrack)));
            mPrimaryToken = GetAudioReaderToken(mWriteTime, name, true);
        }
        ReaderUnlock();
    }
    return mPrimaryToken;
}

void AudioTrackReader::EnableReader(AudioReaderToken* token, double time)
{
    if (token == nullptr)
        return;
    ReaderLock();
    if (!token->enabled)
    {
        token->time = time;
        token->enabled = 1;
        if (NumActiveReaders() == 1)
            Reset(time);
    }
    ReaderUnlock();
}

void AudioTrackReader::DisableReader(AudioReaderToken* token)
{
    if (token == nullptr)
        return;
    ReaderLock();
    token->enabled = 0;
    CleanUp();
    ReaderUnlock();
}

void AudioTrackReader::ChangeReaderTime(AudioReaderToken* token, double time)
{
    if (token == nullptr)
        return;
    ReaderLock();
    token->time = time;
    if (NumActiveReaders() == 1)
        Reset(time);
    CleanUp();
    ReaderUnlock();
}

void AudioTrackReader::Reset(double time)
{
    ReaderLock();
    mWriteTime = time;
    for (int i = 0; i < mTokens.NumNodes(); ++i)
        static_cast<AudioReaderToken*>(mTokens.FastIndex(i))->time = time;
    DropQueue();
    ReaderUnlock();
}

double AudioTrackReader::GetHighestReaderTime() const
{
    double highest = 0.0;
    for (int i = 0; i < mTokens.NumNodes(); ++i)
        highest = std::max(highest, static_cast<const AudioReaderToken*>(mTokens.FastIndex(i))->time);
    return highest;
}

int AudioTrackReader::GetNumReadersAtTime(double time) const
{
    int n = 0;
    for (int i = 0; i < mTokens.NumNodes(); ++i)
        n += static_cast<const AudioReaderToken*>(mTokens.FastIndex(i))->time <= time ? 1 : 0;
    return n;
}

int AudioTrackReader::NumActiveReaders() const
{
    int n = 0;
    for (int i = 0; i < mTokens.NumNodes(); ++i)
        n += static_cast<const AudioReaderToken*>(mTokens.FastIndex(i))->enabled ? 1 : 0;
    return n;
}

void AudioTrackReader::TrackLock()
{
    if (mTrack)
        mTrack->Lock();
}

void AudioTrackReader::TrackUnlock()
{
    if (mTrack)
        mTrack->Unlock();
}

// --- Audio thread -------------------------------------------------------------------

void AudioTrackReader::CleanUp()
{
    if (mQueue == nullptr)
        return;
    bool anyEnabled = false;
    double horizon = 0.0;
    for (int i = 0; i < mTokens.NumNodes(); ++i)
    {
        const auto* token = static_cast<const AudioReaderToken*>(mTokens.FastIndex(i));
        if (!token->enabled)
            continue;
        horizon = anyEnabled ? std::min(horizon, token->time) : token->time;
        anyEnabled = true;
    }
    if (anyEnabled && mKind == kReaderKindPostFader)
        if (CPCMMixer* mixer = GetCurrentMixer())
            horizon = std::min(horizon, mixer->GetTickCount());

    AudioReaderNode** link = &mQueue;
    while (*link)
    {
        AudioReaderNode* node = *link;
        if (!anyEnabled || node->time < horizon)
        {
            *link = node->next;
            --mNodeCount;
            ReleaseNode(node);
        }
        else
            link = &node->next;
    }
}

AudioReaderNode* AudioTrackReader::FindNode(double t) const
{
    for (AudioReaderNode* node = mQueue; node; node = node->next)
    {
        if (node->time == t)
            return node;
        if (node->time < t)
            break;
    }
    return nullptr;
}

float* AudioTrackReader::Read(AudioReaderToken* token, int, double duration, int, double* tickTime, bool copy)
{
    if (token == nullptr)
        return nullptr;
    const double t = token->time;
    AudioReaderNode* hit = t < mWriteTime ? FindNode(t) : nullptr;
    if (hit == nullptr)
    {
        token->time += duration;
        return nullptr;
    }
    if (tickTime)
        *tickTime = hit->tickTime;
    if (NumReaders() > 1 && GetNumReadersAtTime(t) > 1)
    {
        // Other consumers still need this block.
        float* result = nullptr;
        if (copy && hit->buffer)
        {
            result = NewBlock(hit->frames);
            if (result)
                std::memcpy(result, hit->buffer, sizeof(float) * 2 * static_cast<size_t>(hit->frames));
        }
        token->time += duration;
        return result;
    }
    float* block = hit->buffer;
    hit->buffer = nullptr;
    token->time += duration;
    CleanUp();
    return block;
}

float* AudioTrackReader::ReadProducing(AudioReaderToken* token, int frames, double duration, int flags,
                                       double* tickTime, bool copy)
{
    if (token == nullptr)
        return nullptr;
    ReaderLock();
    if (token->time < mWriteTime)
    {
        float* block = AudioTrackReader::Read(token, frames, duration, flags, tickTime, true);
        ReaderUnlock();
        return block;
    }
    const double before = token->time;
    const bool shared = NumReaders() >= 2 && GetNumReadersAtTime(token->time) >= 2;
    float* produced = nullptr;
    const double start = mWriteTime;
    while (mWriteTime <= token->time)
    {
        if (produced && !shared)
            FreeBuffer(produced);
        produced = ProduceBuffer(frames, duration, flags, shared, tickTime);
        if (mWriteTime <= start)
            break; // a producer that cannot advance must not spin
    }
    float* result = produced;
    if (shared && produced)
    {
        result = nullptr;
        if (copy)
        {
            result = NewBlock(frames);
            if (result)
                std::memcpy(result, produced, sizeof(float) * 2 * static_cast<size_t>(frames));
        }
    }
    token->time += duration;
    if (result == nullptr && tickTime)
        *tickTime = before;
    if (!shared)
        CleanUp();
    ReaderUnlock();
    return result;
}

void AudioTrackReader::FreeBuffer(float* block)
{
    if (block)
        bufferPool.ReleaseBuffer(block);
}

void AudioTrackReader::CopyAndAppendBuffer(float* block, int frames, double duration)
{
    if (block == nullptr || frames <= 0)
        return;
    float* copy = NewBlock(frames);
    if (copy == nullptr)
        return;
    std::memcpy(copy, block, sizeof(float) * 2 * static_cast<size_t>(frames));
    AppendBuffer(copy, frames, mTrack ? mTrack->GetTickTime() : 0.0, duration);
    ReaderLock();
    mWriteTime += duration;
    ReaderUnlock();
    if (CPCMMixer* mixer = GetCurrentMixer())
        mixer->IncrementTrackTime(mTrack, duration);
}

void AudioTrackReader::AppendBuffer(float* block, int frames, double tickTime, double duration)
{
    AudioReaderNode* node = mFreeAudioNodes.Pop();
    if (node == nullptr)
    {
        FreeBuffer(block);
        return;
    }
    ReaderLock();
    node->time = mWriteTime;
    node->tickTime = tickTime;
    node->duration = duration;
    node->buffer = block;
    node->frames = frames;
    node->next = mQueue;
    mQueue = node;
    ++mNodeCount;
    ReaderUnlock();
}

void AudioTrackReader::SkipBuffer(AudioReaderToken* token, int, double duration, int, bool advanceToken)
{
    if (token == nullptr)
        return;
    ReaderLock();
    if (mWriteTime == token->time)
    {
        mWriteTime += duration;
        if (mKind == kReaderKindDry && mTrack)
            mTrack->SetTimes(mTrack->GetPreviousTickTime(), mTrack->GetTickTime(), mTrack->GetMixTime() + duration);
    }
    if (advanceToken)
        token->time += duration;
    CleanUp();
    ReaderUnlock();
}

void AudioTrackReader::AdvanceReader(AudioReaderToken* token, int frames, double duration, int flags)
{
    float* block = Read(token, frames, duration, flags, nullptr, false);
    FreeBuffer(block);
}

void AudioTrackReader::Advance(int frames, double duration, int flags, bool force)
{
    ReaderLock();
    if (GetHighestReaderTime() == mWriteTime || force)
    {
        ProduceBuffer(frames, duration, flags, true, nullptr);
        CleanUp();
    }
    ReaderUnlock();
}

float* AudioTrackReader::PeekBuffer(double time)
{
    ReaderLock();
    AudioReaderNode* node = FindNode(time);
    float* block = node ? node->buffer : nullptr;
    ReaderUnlock();
    return block;
}

bool AudioTrackReader::IsBufferAvailable(AudioReaderToken* token)
{
    if (token == nullptr)
        return false;
    ReaderLock();
    const AudioReaderNode* node = FindNode(token->time);
    const bool available = node != nullptr && node->buffer != nullptr;
    ReaderUnlock();
    return available;
}
