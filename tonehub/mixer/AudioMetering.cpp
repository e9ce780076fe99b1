#include "tonehub/mixer/AudioMetering.h"

#include "tonehub/mixer/AudioMeteringCallback.h"
#include "tonehub/mixer/CPCMMixer.h"

#include <cmath>
#include <vector>

void AudioMeteringCallback::AboutToDestroyMeterDeleteYourPointers(AudioMetering*)
{
}

AudioMetering::AudioMetering() : mSubscribers(10)
{
}

AudioMetering::~AudioMetering()
{
    Lock();
    std::vector<AudioMeteringCallback*> copy;
    for (int i = 0; i < mSubscribers.NumNodes(); ++i)
        copy.push_back(static_cast<AudioMeteringCallback*>(mSubscribers.Index(i)));
    for (AudioMeteringCallback* s : copy)
        if (s)
            s->AboutToDestroyMeterDeleteYourPointers(this);
    mSubscribers.RemoveAll();
    Unlock();
}

void AudioMetering::AddMeteringSubscriber(AudioMeteringCallback* subscriber)
{
    Lock();
    if (mSubscribers.MemberIndex(subscriber, -1) < 0)
        mSubscribers.AppendToTail(subscriber, 0);
    Unlock();
}

bool AudioMetering::RemoveMeteringSubscriber(AudioMeteringCallback* subscriber)
{
    Lock();
    const bool removed = mSubscribers.Remove(subscriber, -1);
    Unlock();
    return removed;
}

void AudioMetering::RemoveAllSubscribers()
{
    Lock();
    for (int i = 0; i < mSubscribers.NumNodes(); ++i)
        if (auto* s = static_cast<AudioMeteringCallback*>(mSubscribers.Index(i)))
            s->AboutToDestroyMeterDeleteYourPointers(this);
    mSubscribers.RemoveAll();
    Unlock();
}

// --- Audio thread ------------------------------------------------------------
// Peaks are magnitudes: a negative excursion counts as much as a positive one.

bool AudioMetering::BeginBlock()
{
    Lock();
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer && mixer->IsRenderingToFile())
    {
        mLeftPeak = 0.0f;
        mRightPeak = 0.0f;
        return false; // the caller still counts the block's time
    }
    return true;
}

void AudioMetering::EndBlock(int frames, int sampleRate)
{
    if (sampleRate > 0)
        mElapsed += static_cast<float>(frames) / static_cast<float>(sampleRate);
    if (mElapsed >= mInterval)
        NotifySubscribers();
    Unlock();
}

void AudioMetering::ProcessMeteringInterlacedBuffer(const float* stereo, int frames, int sampleRate)
{
    if (mSubscribers.NumNodes() == 0)
        return;
    if (BeginBlock() && stereo)
    {
        float l = mLeftPeak, r = mRightPeak;
        for (int i = 0; i < frames; ++i)
        {
            l = std::fmax(l, std::fabs(stereo[2 * i]));
            r = std::fmax(r, std::fabs(stereo[2 * i + 1]));
        }
        mLeftPeak = l;
        mRightPeak = r;
    }
    EndBlock(frames, sampleRate);
}

void AudioMetering::ProcessMeteringMonoBuffer(const float* mono, int frames, int sampleRate)
{
    if (mSubscribers.NumNodes() == 0)
        return;
    if (BeginBlock() && mono)
    {
        float p = mLeftPeak;
        for (int i = 0; i < frames; ++i)
            p = std::fmax(p, std::fabs(mono[i]));
        mLeftPeak = p;
        mRightPeak = p;
    }
    EndBlock(frames, sampleRate);
}

void AudioMetering::ProcessMeteringMonoBuffers(const float* left, const float* right, int frames, int sampleRate)
{
    if (mSubscribers.NumNodes() == 0)
        return;
    if (BeginBlock())
    {
        float l = mLeftPeak, r = mRightPeak;
        for (int i = 0; i < frames; ++i)
        {
            if (left)
                l = std::fmax(l, std::fabs(left[i]));
            if (right)
                r = std::fmax(r, std::fabs(right[i]));
        }
        mLeftPeak = l;
        mRightPeak = r;
    }
    EndBlock(frames, sampleRate);
}

void AudioMetering::ProcessMeteringMultipleInterlacedBuffers(float** buffers, int bufferCount, int frames,
                                                             int sampleRate)
{
    if (mSubscribers.NumNodes() == 0)
        return;
    if (BeginBlock() && buffers)
    {
        float l = mLeftPeak, r = mRightPeak;
        for (int b = 0; b < bufferCount; ++b)
        {
            const float* s = buffers[b];
            if (!s)
                continue;
            for (int i = 0; i < frames; ++i)
            {
                l = std::fmax(l, std::fabs(s[2 * i]));
                r = std::fmax(r, std::fabs(s[2 * i + 1]));
            }
        }
        mLeftPeak = l;
        mRightPeak = r;
    }
    EndBlock(frames, sampleRate);
}

void AudioMetering::ProcessMeteringValues(float left, float right, int frames, int sampleRate)
{
    if (mSubscribers.NumNodes() == 0)
        return;
    if (BeginBlock())
    {
        mLeftPeak = std::fmax(mLeftPeak, std::fabs(left));
        mRightPeak = std::fmax(mRightPeak, std::fabs(right));
    }
    EndBlock(frames, sampleRate);
}

void AudioMetering::ZeroMetering()
{
    if (mSubscribers.NumNodes() == 0)
        return;
    Lock();
    mLeftPeak = 0.0f;
    mRightPeak = 0.0f;
    NotifySubscribers();
    Unlock();
}

void AudioMetering::NotifySubscribers()
{
    Lock();
    // A subscriber may remove itself from inside UpdateMeter (same thread, the
    // lock is recursive): re-read the count and stay on an index whose entry changed.
    for (int i = 0; i < mSubscribers.NumNodes();)
    {
        auto* s = static_cast<AudioMeteringCallback*>(mSubscribers.Index(i));
        if (s)
            s->UpdateMeter(mLeftPeak, mRightPeak);
        if (i < mSubscribers.NumNodes() && mSubscribers.Index(i) == s)
            ++i;
    }
    mLeftPeak = 0.0f;
    mRightPeak = 0.0f;
    mElapsed = 0.0f;
    Unlock();
}
