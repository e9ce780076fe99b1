#include "valuecontrols/MeterLevels.h"

#include "tonehub/mixer/AudioMetering.h"

#include <algorithm>
#include <chrono>
#include <cmath>

std::uint64_t MeterNowMs()
{
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

int MeterLevelFromPeak(float peak, bool decibels)
{
    if (!decibels)
        return static_cast<int>(peak * 100.0f);
    if (!(peak > 0.0f))
        return 0;
    const float below = static_cast<float>(-20.0 * std::log10(static_cast<double>(peak)) * 0.022222223f);
    return static_cast<int>(std::max(0.0f, 1.0f - below) * 100.0f);
}

// --- ClipLamp ----------------------------------------------------------------------

void ClipLamp::Light(std::uint64_t now)
{
    mLit = true;
    mLitAt = now;
}

bool ClipLamp::Expire(std::uint64_t now)
{
    // Differences of a 64-bit monotonic clock never wrap.
    if (mLit && now - mLitAt > kClipLampHoldMs)
    {
        mLit = false;
        return true;
    }
    return false;
}

// --- SimpleMeterLevels -------------------------------------------------------------

SimpleMeterLevels::SimpleMeterLevels(MeterClock clock) : mClock(std::move(clock)) {}

SimpleMeterLevels::~SimpleMeterLevels() { SetSource(nullptr); }

void SimpleMeterLevels::SetSource(AudioMetering* source)
{
    AudioMetering* old = mSource.exchange(nullptr);
    if (old)
        old->RemoveMeteringSubscriber(this);
    if (source)
    {
        mSource.store(source);
        source->AddMeteringSubscriber(this);
    }
}

void SimpleMeterLevels::UpdateMeter(float leftPeak, float rightPeak)
{
    const bool db = mDecibels.load(std::memory_order_relaxed);
    mLevel[0].store(MeterLevelFromPeak(leftPeak, db), std::memory_order_relaxed);
    mLevel[1].store(MeterLevelFromPeak(rightPeak, db), std::memory_order_relaxed);
}

void SimpleMeterLevels::AboutToDestroyMeterDeleteYourPointers(AudioMetering* meter)
{
    AudioMetering* expected = meter;
    mSource.compare_exchange_strong(expected, nullptr);
}

SimpleMeterLevels::RefreshResult SimpleMeterLevels::Refresh(bool hasLamp1)
{
    RefreshResult result;
    const std::uint64_t now = mClock();
    for (int c = 0; c < 2; ++c)
        result.lampChanged[c] = mLamp[c].Expire(now);
    const int level[2] = {GetLevel(0), GetLevel(1)};
    for (int c = 0; c < 2; ++c)
        if (level[c] >= 100 && (c == 1 || hasLamp1))
        {
            result.lampChanged[c] = result.lampChanged[c] || !mLamp[c].IsLit();
            mLamp[c].Light(now);
        }
    if (level[0] != mLastLevel[0] || level[1] != mLastLevel[1])
    {
        result.levelsChanged = true;
        mLastLevel[0] = level[0];
        mLastLevel[1] = level[1];
    }
    return result;
}

void SimpleMeterLevels::Stop()
{
    SetLevel(0, 0);
    SetLevel(1, 0);
    ClearLamps();
    mLastLevel[0] = mLastLevel[1] = 0;
}

void SimpleMeterLevels::ClearLamps()
{
    mLamp[0].PutOut();
    mLamp[1].PutOut();
}

void SimpleMeterLevels::SetLamp(int channel, bool on)
{
    if (on)
        mLamp[channel & 1].Light(mClock());
    else
        mLamp[channel & 1].PutOut();
}

// --- MonoMeterLevels ---------------------------------------------------------------

MonoMeterLevels::MonoMeterLevels(bool leftChannel, MeterClock clock) : mLeft(leftChannel), mClock(std::move(clock)) {}

void MonoMeterLevels::OnPeakPair(const float* peaks, bool mixerOpen)
{
    if (!peaks || !mixerOpen)
        return;
    const float v = mLeft ? peaks[0] : peaks[1];
    int level;
    if (mDecibels.load(std::memory_order_relaxed))
        level = v >= 1.0f ? 100 : MeterLevelFromPeak(v, true);
    else
        level = MeterLevelFromPeak(v, false);
    std::lock_guard<std::mutex> guard(mLock);
    if (mFirstValue)
    {
        mFirstValue = false;
        mCurrent = std::min(level, 100);
        return;
    }
    mRing.Push(level);
}

void LevelRing::Push(int level)
{
    mLevels[static_cast<size_t>(mWrite)] = level;
    mWrite = (mWrite + 1) % kSize;
    if (mWrite == mRead)
        mRead = (mRead + 1) % kSize;   // full: the oldest level goes
}

bool LevelRing::Pop(int& level)
{
    if (Empty())
        return false;
    level = mLevels[static_cast<size_t>(mRead)];
    mRead = (mRead + 1) % kSize;
    return true;
}

void MonoMeterLevels::PushLevel(int level)
{
    std::lock_guard<std::mutex> guard(mLock);
    mRing.Push(level);
}

void MonoMeterLevels::ClearLevels()
{
    std::lock_guard<std::mutex> guard(mLock);
    mRing.Clear();
}

int MonoMeterLevels::PendingLevels() const
{
    std::lock_guard<std::mutex> guard(mLock);
    return mRing.Count();
}

int MonoMeterLevels::GetCurrentLevel() const
{
    std::lock_guard<std::mutex> guard(mLock);
    return mCurrent;
}

void MonoMeterLevels::OnBufferPlayed()
{
    std::lock_guard<std::mutex> guard(mLock);
    int level = 0;
    if (!mRing.Pop(level))
        return;
    const int c = std::min(level, 100);
    if (mConsumed)
    {
        mConsumed = false;
        mCurrent = c;
    }
    else
        mCurrent = std::max(mCurrent, c);
}

void MonoMeterLevels::Reset()
{
    mLamp.PutOut();
    std::lock_guard<std::mutex> guard(mLock);
    mRing.Clear();
    mFirstValue = true;
    mCurrent = 0;
    mLastDrawn = 0;
    mForceRepaint = true;
}

MonoMeterLevels::RefreshResult MonoMeterLevels::Refresh()
{
    RefreshResult result;
    const std::uint64_t now = mClock();
    if (now - mLastRefresh <= kRefreshMs && mLastRefresh != 0)
    {
        result.level = mShown.load();
        result.previous = mLastDrawn;
        return result;
    }
    result.lampOut = mLamp.Expire(now);
    int c;
    {
        std::lock_guard<std::mutex> guard(mLock);
        c = mCurrent;
        mConsumed = true;
        result.repaintAll = mForceRepaint;
        mForceRepaint = false;
    }
    mShown.store(c);
    result.level = c;
    result.previous = mLastDrawn;
    if (c == mLastDrawn)
        return result;
    if (c == 100)
    {
        mLamp.Light(now);
        result.lampLit = true;
    }
    result.refreshed = true;
    mLastDrawn = c;
    mLastRefresh = now;
    return result;
}

void MonoMeterLevels::SetClip(bool on)
{
    if (on)
        mLamp.Light(mClock());
    else
        mLamp.PutOut();
}

int MonoMeterLevels::PeakMarker()
{
    const std::uint64_t now = mClock();
    const int shown = mShown.load();
    if (shown > 0 && shown >= mPeakLevel)
    {
        mPeakLevel = mPeakStart = shown;
        mPeakTick = now;
        mPeakActive = true;
    }
    if (!mPeakActive)
        return -1;
    const std::uint64_t elapsed = now - mPeakTick;
    if (elapsed > kPeakHoldMs)
    {
        const std::uint64_t t = elapsed - kPeakHoldMs;
        if (t > kPeakFallMs)
        {
            mPeakActive = false;
            mPeakLevel = 0;
            return -1;
        }
        mPeakLevel = mPeakStart - static_cast<int>(static_cast<double>(t) * 0.001 * mPeakStart);
    }
    return mPeakLevel;
}

// --- MeterScaleRows ----------------------------------------------------------------

std::vector<MeterScaleRow> MeterScaleRows(int height, float fontHeight, bool decibels)
{
    std::vector<MeterScaleRow> rows;
    if (height <= 0)
        return rows;
    if (decibels)
    {
        const double unit = height * (1.0 / 15.0);
        int k = 2;
        while (k * unit < fontHeight)
            ++k;
        const int step = 3 * k;
        for (int d = step; d < 45; d += step)
        {
            const float fraction = 1.0f - std::max(1.0f - static_cast<float>(d) * 0.022222223f, 0.0f);
            rows.push_back({d, static_cast<int>(fraction * static_cast<float>(height))});
        }
        return rows;
    }
    const double unit = height * 0.2;
    int k = 1;
    while (k * unit < fontHeight)
        ++k;
    for (int v = 20 * k; 100 - v > 0; v += 20 * k)
        rows.push_back({v, static_cast<int>((100 - v) * 0.01 * height)});
    return rows;
}
