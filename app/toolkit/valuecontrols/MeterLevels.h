// The level logic of the toolkit's meters, apart from their images: peak to
// level conversion, the two-channel meter fed by the engine's metering with
// its clip lamps, the mixer's mono meter with its ring of pending levels and
// its falling peak marker, and the rows of the meter scale. Levels are whole
// percentages of full scale. Clocks are milliseconds and injected.
#pragma once

#include "tonehub/mixer/AudioMeteringCallback.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

using MeterClock = std::function<std::uint64_t()>;
// Monotonic milliseconds.
std::uint64_t MeterNowMs();

// A peak (1.0 = full scale) as a level: linear x 100, or with the decibel
// display 0 at -45 dB and 100 at 0 dB. Not limited above.
int MeterLevelFromPeak(float peak, bool decibels);

constexpr std::uint64_t kClipLampHoldMs = 1000;

// A clip lamp lit at a refresh that finds full scale; out at the first refresh
// more than a second after it was last found there.
class ClipLamp
{
public:
    void Light(std::uint64_t now);
    void PutOut() { mLit = false; }
    // Answers true when the lamp went out.
    bool Expire(std::uint64_t now);
    bool IsLit() const { return mLit; }

private:
    bool mLit = false;
    std::uint64_t mLitAt = 0;
};

// Two channels of peaks from an AudioMetering source (the engine calls
// UpdateMeter on its audio thread); the message thread refreshes.
class SimpleMeterLevels : public AudioMeteringCallback
{
public:
    explicit SimpleMeterLevels(MeterClock clock = MeterNowMs);
    ~SimpleMeterLevels();
    SimpleMeterLevels(const SimpleMeterLevels&) = delete;
    SimpleMeterLevels& operator=(const SimpleMeterLevels&) = delete;

    // Subscribes to source (null: none), leaving an earlier one.
    void SetSource(AudioMetering* source);
    AudioMetering* GetSource() const { return mSource.load(); }
    void SetDecibelDisplay(bool on) { mDecibels.store(on); }

    // Audio thread.
    void UpdateMeter(float leftPeak, float rightPeak) override;
    void AboutToDestroyMeterDeleteYourPointers(AudioMetering* meter) override;

    struct RefreshResult
    {
        bool lampChanged[2] = {false, false};
        bool levelsChanged = false;
    };
    // The refresh tick: lamps expire and light, levels compared with the last.
    RefreshResult Refresh(bool hasLamp1 = true);
    // Playback stopped: zero levels, lamps out.
    void Stop();
    void ClearLamps();
    void SetLamp(int channel, bool on);

    int GetLevel(int channel) const { return mLevel[channel & 1].load(std::memory_order_relaxed); }
    void SetLevel(int channel, int level) { mLevel[channel & 1].store(level, std::memory_order_relaxed); }
    bool IsLampLit(int channel) const { return mLamp[channel & 1].IsLit(); }

private:
    MeterClock mClock;
    std::atomic<AudioMetering*> mSource{nullptr};
    std::atomic<bool> mDecibels{false};
    std::atomic<int> mLevel[2] = {0, 0};
    int mLastLevel[2] = {-1, -1};
    ClipLamp mLamp[2];
};

// Levels waiting for the device to play their buffer; a push into a full
// ring drops the oldest level, never the whole ring. Not locked: its owner
// guards it.
class LevelRing
{
public:
    static constexpr int kSize = 64;
    void Push(int level);
    bool Pop(int& level);
    void Clear() { mRead = mWrite = 0; }
    int Count() const { return (mWrite - mRead + kSize) % kSize; }
    bool Empty() const { return mRead == mWrite; }

private:
    std::array<int, kSize> mLevels{};
    int mWrite = 0, mRead = 0;
};

// One channel of the mixer's main meter. Peaks arrive per engine block and wait
// in a ring until the device has played a buffer; a refresh shows the largest
// level played since the last refresh.
class MonoMeterLevels
{
public:
    static constexpr int kRingSize = 64;
    static constexpr std::uint64_t kRefreshMs = 33;
    static constexpr std::uint64_t kPeakHoldMs = 500;
    static constexpr std::uint64_t kPeakFallMs = 1000;

    MonoMeterLevels(bool leftChannel, MeterClock clock = MeterNowMs);

    void SetDecibelDisplay(bool on) { mDecibels.store(on); }
    // Any thread: the peaks of the engine's last block.
    void OnPeakPair(const float* peaks, bool mixerOpen);
    // Driver thread: one output buffer went to the device.
    void OnBufferPlayed();
    // Mixer closed or stopped.
    void Reset();

    // A full ring drops its oldest level.
    void PushLevel(int level);
    void ClearLevels();
    int PendingLevels() const;

    struct RefreshResult
    {
        bool refreshed = false;      // at least 33 ms since the last one and the level changed
        int level = 0;               // shown level
        int previous = -1;           // last drawn level
        bool lampOut = false, lampLit = false;
        bool repaintAll = false;
    };
    RefreshResult Refresh();
    // The falling peak marker's level at paint, -1 when there is none.
    int PeakMarker();

    int GetShownLevel() const { return mShown.load(std::memory_order_relaxed); }
    int GetCurrentLevel() const;
    bool IsClipLit() const { return mLamp.IsLit(); }
    void SetClip(bool on);

private:
    bool mLeft;
    MeterClock mClock;
    std::atomic<bool> mDecibels{false};
    mutable std::mutex mLock;
    LevelRing mRing;
    int mCurrent = 0;
    bool mConsumed = false;
    bool mFirstValue = true;
    std::atomic<int> mShown{0};
    int mLastDrawn = -1;
    bool mForceRepaint = false;
    std::uint64_t mLastRefresh = 0;
    ClipLamp mLamp;
    int mPeakStart = 0, mPeakLevel = 0;
    std::uint64_t mPeakTick = 0;
    bool mPeakActive = false;
};

// The labelled rows of the meter scale for a label height and font height:
// decibels (every 3k dB below 0 down to 45) or percent (every 20k %).
struct MeterScaleRow
{
    int value;
    int y;
};
std::vector<MeterScaleRow> MeterScaleRows(int height, float fontHeight, bool decibels);
