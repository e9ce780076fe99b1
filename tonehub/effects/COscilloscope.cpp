#include "tonehub/effects/COscilloscope.h"

#include "EngineSampleRate.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/InterlacedAudioBuffer.h"
#include "utilities/CSmartLock.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace
{
constexpr int kScopeStopped = 4;
constexpr int kScopeRenderStart = 57;
constexpr int kScopeRenderEnd = 58;
} // namespace

COscilloscope::COscilloscope()
{
    mObserved = GetCurrentMixer();
    if (mObserved)
        mObserved->AddObserver(this);
    mSamplesPerPixel = static_cast<int>(mSampleRate * 0.0005f);
    {
        CSmartLock guard(&mLock);
        mWindow = new float[static_cast<size_t>(mWindowSize)]();
        mWriteIndex = 0;
        mFramesInPixel = 0;
    }
    setActive(false);
}

COscilloscope::~COscilloscope()
{
    if (mObserved && mObserved == GetCurrentMixer())
        mObserved->RemoveObserver(this);
    delete[] mWindow;
}

CAudioEffect* COscilloscope::CreateInstance()
{
    try
    {
        return new COscilloscope;
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

GUID COscilloscope::GetEffectGUID()
{
    return {0x2F05A244, 0x45C6, 0x9B41, {0x1B, 0x25, 0x48, 0x0E, 0xD8, 0xAF, 0x14, 0x93}};
}

PresetDescription* COscilloscope::GetPresetList(int& count)
{
    count = 0;
    return nullptr;
}

void COscilloscope::DeletePresetList(PresetDescription* list)
{
    delete[] list;
}

float COscilloscope::GetEffectTailLength()
{
    return static_cast<float>(mSamplesPerPixel) / mSampleRate * 2000.0f;
}

void COscilloscope::Reset(bool)
{
    mSampleRate = static_cast<float>(MixerSampleRate(GetSoundEngineGlobal()));
}

void COscilloscope::SetWindowSize(int size, bool force)
{
    if (size < 1)
        return;
    CSmartLock guard(&mLock);
    if (size == mWindowSize && !force)
        return;
    float* window = new float[static_cast<size_t>(size)]();
    delete[] mWindow;
    mWindow = window;
    mWindowSize = size;
    mWriteIndex = 0;
    mFramesInPixel = 0;
    mHeldPeak = 0.0f;
}

void COscilloscope::SetSamplesPerPixel(int samples)
{
    if (samples == mSamplesPerPixel)
        return;
    mSamplesPerPixel = samples;
    SetWindowSize(mWindowSize, true);
}

void COscilloscope::SetMilsPerPixel(float ms)
{
    SetSamplesPerPixel(static_cast<int>(mSampleRate * 0.001f * ms));
}

float COscilloscope::GetMilsPerPixel() const
{
    return static_cast<float>(mSamplesPerPixel) / mSampleRate * 1000.0f;
}

// --- Audio thread.

void COscilloscope::ProcessV2(InterlacedAudioBuffer* buffer)
{
    if (!isActive() || buffer == nullptr)
        return;
    float* p = buffer->GetInternalBuffer();
    if (p == nullptr)
        return;
    Tick(buffer->GetNumSamples(), &p, &p);
}

void COscilloscope::Tick(int frames, float** in, float** out)
{
    const float* src = *in;
    float* dst = *out;
    for (int i = 0; i < frames; ++i)
    {
        const float left = src[2 * i];
        const float right = src[2 * i + 1];
        dst[2 * i] = left;
        dst[2 * i + 1] = right;

        const float m = std::fabs(mHeldPeak);
        if (std::fabs(left) > m)
            mHeldPeak = left;
        if (std::fabs(right) > m)
            mHeldPeak = right;
        ++mFramesInPixel;
        mRunningSum += mHeldPeak;
        if (mFramesInPixel < mSamplesPerPixel || mFreezeType == kFreezeOscHold)
            continue;

        bool drop = mRepeated && mRunningSum == mLastWindowSum;
        if (mFreezeType == kFreezeOscPositiveTrigger)
            drop = drop || (mLastWindowSum <= 0.0f && mRunningSum <= 0.0f);
        else if (mFreezeType == kFreezeOscNegativeTrigger)
            drop = drop || (mLastWindowSum >= 0.0f && mRunningSum >= 0.0f);
        if (drop)
        {
            mFramesInPixel = 0;
            mHeldPeak = 0.0f;
            mRunningSum = 0.0f;
            continue;
        }

        CSmartLock guard(&mLock);
        mWindow[mWriteIndex] = mHeldPeak;
        mWindowPointSum += mHeldPeak;
        mFramesInPixel = 0;
        mHeldPeak = 0.0f;
        if (++mWriteIndex >= mWindowSize)
        {
            mRepeated = mRunningSum == mLastWindowSum;
            mTakenFirst = false;
            mTakenSecond = false;
            mWindowSilent = mWindowPointSum == 0.0f;
            mWindowPointSum = 0.0f;
            mWriteIndex = 0;
            mLastWindowSum = mRunningSum;
            mRunningSum = 0.0f;
        }
    }
}

// --- Display thread.

int COscilloscope::ReadWindow(float* dest, int count, bool second)
{
    std::atomic<bool>& taken = second ? mTakenSecond : mTakenFirst;
    if (!taken && dest != nullptr && mLock.TryToLock())
    {
        int copied = 0;
        if (mWindow)
        {
            // Never more points than the window holds.
            copied = std::min(count, mWindowSize);
            if (copied > 0)
                std::memcpy(dest, mWindow, sizeof(float) * static_cast<size_t>(copied));
        }
        taken = true;
        mLock.Unlock();
        return copied;
    }
    return mWindowSilent ? 0 : count;
}

void COscilloscope::NotificationsWanted(Observable* from)
{
    from->RegisterObservations(this, kScopeStopped, kScopeRenderStart, kScopeRenderEnd, -1);
}

void COscilloscope::Notify(int message, void*, Observable*)
{
    if (message == kScopeStopped)
    {
        CSmartLock guard(&mLock);
        if (mWindow)
            std::fill(mWindow, mWindow + mWindowSize, 0.0f);
        mWriteIndex = 0;
        mFramesInPixel = 0;
        mHeldPeak = 0.0f;
        mTakenFirst = false;
        mTakenSecond = false;
        mWindowSilent = true;
    }
    else if (message == kScopeRenderStart)
    {
        mSavedActive = isActive();
        setActive(false);
    }
    else if (message == kScopeRenderEnd)
    {
        setActive(mSavedActive);
    }
}
