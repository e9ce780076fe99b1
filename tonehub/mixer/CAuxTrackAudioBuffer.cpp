#include "tonehub/mixer/CAuxTrackAudioBuffer.h"

#include <cstring>

CAuxTrackAudioBuffer::CAuxTrackAudioBuffer(int size, BufferSizeType sizeType, CAudioBufferType type)
    : CTrackAudioBuffer(size, sizeType)
{
    mBufferType = type;
    if (type == kAudioBufferOutputBus)
    {
        mChannelPairFactor = 4;
        ResizeForMixer();
    }
}

CAuxTrackAudioBuffer::~CAuxTrackAudioBuffer() = default;

template <typename FrameAt>
void CAuxTrackAudioBuffer::WriteFrames(int count, FrameAt frameAt)
{
    Lock();
    if (count > 0 && EnsureRing())
    {
        const bool copy = mClearOnNextMix || !mHasBeenMixedTo;
        int d = mWritePosition;
        for (int i = 0; i < count; ++i)
        {
            float left = 0.0f;
            float right = 0.0f;
            frameAt(i, left, right);
            float* dst = mRing + 2 * d;
            if (copy)
            {
                dst[0] = left;
                dst[1] = right;
            }
            else
            {
                dst[0] += left;
                dst[1] += right;
            }
            if (++d >= mCapacity)
                d = 0;
        }
        mClearOnNextMix = 0;
        mHasBeenMixedTo = true;
    }
    Unlock();
}

bool CAuxTrackAudioBuffer::Write(float* frames, int count, int)
{
    if (frames == nullptr)
        return true;
    WriteFrames(count, [frames](int i, float& l, float& r) {
        l = frames[2 * i];
        r = frames[2 * i + 1];
    });
    return true;
}

bool CAuxTrackAudioBuffer::WriteNonInterlaced(float* left, float* right, int count, int)
{
    if (left == nullptr || right == nullptr)
        return true;
    WriteFrames(count, [left, right](int i, float& l, float& r) {
        l = left[i];
        r = right[i];
    });
    return true;
}
