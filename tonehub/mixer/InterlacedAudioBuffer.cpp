#include "tonehub/mixer/InterlacedAudioBuffer.h"

#include "utilities/CSmartLock.h"

#include <cstdlib>
#include <cstring>

namespace
{
float* allocateInterlacedFrames(int frames)
{
    void* memory = nullptr;
    if (posix_memalign(&memory, 16, static_cast<size_t>(frames) * 2 * sizeof(float)) != 0)
        return nullptr;
    return static_cast<float*>(memory);
}
} // namespace

InterlacedAudioBuffer::InterlacedAudioBuffer() = default;

InterlacedAudioBuffer::~InterlacedAudioBuffer()
{
    std::free(mFrames);
}

bool InterlacedAudioBuffer::MakeRoom(int n)
{
    if (mStart + mCount + n <= mCapacity)
        return true;
    if (mCount + n <= mCapacity)
    {
        if (mCount > 0)
            std::memmove(mFrames, mFrames + 2 * mStart, static_cast<size_t>(mCount) * 2 * sizeof(float));
        mStart = 0;
        return true;
    }
    const int capacity = mCount + n;
    float* grown = allocateInterlacedFrames(capacity);
    if (grown == nullptr)
        return false;
    if (mCount > 0)
        std::memcpy(grown, mFrames + 2 * mStart, static_cast<size_t>(mCount) * 2 * sizeof(float));
    std::free(mFrames);
    mFrames = grown;
    mCapacity = capacity;
    mStart = 0;
    return true;
}

void InterlacedAudioBuffer::AddSamples(const float* frames, int n)
{
    if (n <= 0 || frames == nullptr)
        return;
    CSmartLock lock(this);
    if (!MakeRoom(n))
        return;
    std::memcpy(mFrames + 2 * (mStart + mCount), frames, static_cast<size_t>(n) * 2 * sizeof(float));
    mCount += n;
}

void InterlacedAudioBuffer::AddNonInterlacedSamples(const float* left, const float* right, int n)
{
    if (n <= 0 || left == nullptr || right == nullptr)
        return;
    CSmartLock lock(this);
    if (!MakeRoom(n))
        return;
    float* to = mFrames + 2 * (mStart + mCount);
    for (int i = 0; i < n; ++i)
    {
        to[2 * i] = left[i];
        to[2 * i + 1] = right[i];
    }
    mCount += n;
}

void InterlacedAudioBuffer::AddSilence(int n)
{
    if (n <= 0)
        return;
    CSmartLock lock(this);
    if (!MakeRoom(n))
        return;
    std::memset(mFrames + 2 * (mStart + mCount), 0, static_cast<size_t>(n) * 2 * sizeof(float));
    mCount += n;
}

int InterlacedAudioBuffer::ReadSamples(float* out, int n)
{
    if (n <= 0 || out == nullptr)
        return 0;
    CSmartLock lock(this);
    if (mCount < n)
        return 0;
    std::memcpy(out, mFrames + 2 * mStart, static_cast<size_t>(n) * 2 * sizeof(float));
    RemoveSamples(n);
    return n;
}

int InterlacedAudioBuffer::ReadNonInterlacedSamples(float* left, float* right, int n)
{
    if (n <= 0 || left == nullptr || right == nullptr)
        return 0;
    CSmartLock lock(this);
    if (mCount < n)
        return 0;
    const float* from = mFrames + 2 * mStart;
    for (int i = 0; i < n; ++i)
    {
        left[i] = from[2 * i];
        right[i] = from[2 * i + 1];
    }
    RemoveSamples(n);
    return n;
}

int InterlacedAudioBuffer::ReadMonoSamples(float* out, int n)
{
    if (n <= 0 || out == nullptr)
        return 0;
    CSmartLock lock(this);
    if (mCount < n)
        return 0;
    const float* from = mFrames + 2 * mStart;
    for (int i = 0; i < n; ++i)
        out[i] = (from[2 * i] + from[2 * i + 1]) * 0.5f;
    RemoveSamples(n);
    return n;
}

void InterlacedAudioBuffer::RemoveSamples(int n)
{
    if (n <= 0)
        return;
    CSmartLock lock(this);
    if (n >= mCount)
    {
        mCount = 0;
        mStart = 0;
        return;
    }
    mStart += n;
    mCount -= n;
}

int InterlacedAudioBuffer::GetNumSamples()
{
    CSmartLock lock(this);
    return mCount;
}

float* InterlacedAudioBuffer::GetInternalBuffer()
{
    CSmartLock lock(this);
    return mFrames ? mFrames + 2 * mStart : nullptr;
}

void InterlacedAudioBuffer::Reset()
{
    CSmartLock lock(this);
    mCount = 0;
    mStart = 0;
}

void InterlacedAudioBuffer::ResetAndFreeBuffer()
{
    CSmartLock lock(this);
    std::free(mFrames);
    mFrames = nullptr;
    mCapacity = 0;
    mCount = 0;
    mStart = 0;
}
