#include "valuecontrols/MeterLevels.h"

#include "tonehub/mixer/AudioMetering.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
struct FakeClock
{
    std::uint64_t now = 100000;
    MeterClock Get()
    {
        return [this] { return now; };
    }
};
} // namespace

TEST(MeterLevels, PeakToLevelTable)
{
    const std::tuple<float, bool, int> cases[] = {
        {0.5f, false, 50}, {1.0f, false, 100}, {2.0f, false, 200}, {0.0f, false, 0},
        {0.5f, true, 86},  {1.0f, true, 100},  {2.0f, true, 113},  {0.0056f, true, 0},
        {0.0f, true, 0},   {0.001f, true, 0},  {0.1f, true, 55},
    };
    for (auto [peak, db, level] : cases)
        EXPECT_EQ(MeterLevelFromPeak(peak, db), level) << peak << (db ? " dB" : " linear");
}

TEST(MeterLevels, SimpleMeterTakesTheEngineMeteringAndForgetsADeadSource)
{
    FakeClock clock;
    SimpleMeterLevels meter(clock.Get());
    auto source = std::make_unique<AudioMetering>();
    meter.SetSource(source.get());
    EXPECT_EQ(source->NumMeteringSubscribers(), 1);
    // 20 ms of audio at 48 kHz completes one metering interval.
    source->ProcessMeteringValues(0.5f, 0.25f, 960, 48000);
    EXPECT_EQ(meter.GetLevel(0), 50);
    EXPECT_EQ(meter.GetLevel(1), 25);
    EXPECT_TRUE(meter.Refresh().levelsChanged);
    EXPECT_FALSE(meter.Refresh().levelsChanged);

    source.reset();
    EXPECT_EQ(meter.GetSource(), nullptr);

    AudioMetering other;
    meter.SetSource(&other);
    meter.SetSource(nullptr);
    EXPECT_EQ(other.NumMeteringSubscribers(), 0);
}

TEST(MeterLevels, ClipLampsHoldOneSecondAfterTheLastFullScale)
{
    FakeClock clock;
    SimpleMeterLevels meter(clock.Get());
    meter.UpdateMeter(1.0f, 0.2f);
    auto r = meter.Refresh();
    EXPECT_TRUE(r.lampChanged[0]);
    EXPECT_TRUE(meter.IsLampLit(0));
    EXPECT_FALSE(meter.IsLampLit(1));

    clock.now += 600;   // still at full scale: the hold restarts
    meter.Refresh();
    meter.UpdateMeter(0.3f, 1.2f);
    clock.now += 600;
    meter.Refresh();
    EXPECT_TRUE(meter.IsLampLit(0));
    EXPECT_TRUE(meter.IsLampLit(1));
    clock.now += 400;   // 1000 ms after the last full scale: not yet
    meter.UpdateMeter(0.3f, 0.3f);
    meter.Refresh();
    EXPECT_TRUE(meter.IsLampLit(0));
    clock.now += 1;
    EXPECT_TRUE(meter.Refresh().lampChanged[0]);
    EXPECT_FALSE(meter.IsLampLit(0));
    EXPECT_TRUE(meter.IsLampLit(1));

    meter.Stop();
    EXPECT_FALSE(meter.IsLampLit(1));
    EXPECT_EQ(meter.GetLevel(0), 0);
    EXPECT_EQ(meter.GetLevel(1), 0);
}

TEST(MonoMeter, RingReleasesLevelsAsBuffersPlay)
{
    FakeClock clock;
    MonoMeterLevels m(true, clock.Get());
    const float first[2] = {0.3f, 0.9f};
    m.OnPeakPair(first, false);   // mixer not open: ignored
    EXPECT_EQ(m.GetCurrentLevel(), 0);
    m.OnPeakPair(nullptr, true);
    m.OnPeakPair(first, true);    // the first peak is shown at once
    EXPECT_EQ(m.GetCurrentLevel(), 30);
    EXPECT_EQ(m.Refresh().level, 30);

    for (int level : {40, 70, 20})
        m.PushLevel(level);
    m.OnBufferPlayed();
    m.OnBufferPlayed();
    EXPECT_EQ(m.GetCurrentLevel(), 70);
    clock.now += 34;
    EXPECT_EQ(m.Refresh().level, 70);
    EXPECT_EQ(m.PendingLevels(), 1);
    m.OnBufferPlayed();
    EXPECT_EQ(m.GetCurrentLevel(), 20);

    m.Reset();
    EXPECT_EQ(m.PendingLevels(), 0);
    const float next[2] = {0.8f, 0.1f};
    m.OnPeakPair(next, true);
    EXPECT_EQ(m.GetCurrentLevel(), 80);
}

TEST(MonoMeter, FullRingDropsTheOldestLevel)
{
    FakeClock clock;
    MonoMeterLevels m(false, clock.Get());
    for (int level = 0; level < 70; ++level)
        m.PushLevel(level);
    EXPECT_EQ(m.PendingLevels(), MonoMeterLevels::kRingSize - 1);
    m.Refresh();   // consumes: the next played buffer replaces the level
    m.OnBufferPlayed();
    EXPECT_EQ(m.GetCurrentLevel(), 70 - (MonoMeterLevels::kRingSize - 1));
}

TEST(MonoMeter, RefreshRateClipLampAndPeakMarker)
{
    FakeClock clock;
    MonoMeterLevels m(true, clock.Get());
    const float full[2] = {1.0f, 0.0f};
    m.SetDecibelDisplay(true);
    m.OnPeakPair(full, true);
    auto r = m.Refresh();
    EXPECT_TRUE(r.refreshed);
    EXPECT_TRUE(r.lampLit);
    EXPECT_EQ(r.level, 100);
    EXPECT_TRUE(m.IsClipLit());

    // The peak marker holds 500 ms, then falls to nothing in 1000 ms.
    const std::uint64_t t0 = clock.now;
    EXPECT_EQ(m.PeakMarker(), 100);
    m.PushLevel(0);
    m.OnBufferPlayed();
    clock.now = t0 + 34;
    EXPECT_EQ(m.Refresh().level, 0);
    clock.now = t0 + 500;
    EXPECT_EQ(m.PeakMarker(), 100);
    clock.now = t0 + 1000;
    EXPECT_EQ(m.PeakMarker(), 50);
    clock.now = t0 + 1500;
    EXPECT_EQ(m.PeakMarker(), 0);
    clock.now = t0 + 1501;
    EXPECT_EQ(m.PeakMarker(), -1);

    // Refreshes closer than 33 ms apart show nothing new; the lamp goes out
    // at the first refresh more than a second after it lit.
    m.PushLevel(60);
    m.OnBufferPlayed();
    clock.now = t0 + 1510;
    EXPECT_TRUE(m.Refresh().lampOut);
    EXPECT_EQ(m.GetShownLevel(), 60);
    m.PushLevel(30);
    m.OnBufferPlayed();
    clock.now += 10;
    EXPECT_FALSE(m.Refresh().refreshed);
    EXPECT_EQ(m.GetShownLevel(), 60);
    clock.now += 30;
    EXPECT_EQ(m.Refresh().level, 30);
}

TEST(MeterScale, RowsInDecibelsAndPercent)
{
    const auto db = MeterScaleRows(300, 20.0f, true);
    std::vector<std::pair<int, int>> got;
    for (auto r : db)
        got.push_back({r.value, r.y});
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{6, 39}, {12, 79}, {18, 119}, {24, 160}, {30, 200}, {36, 240}, {42, 280}}));
    got.clear();
    for (auto r : MeterScaleRows(300, 20.0f, false))
        got.push_back({r.value, r.y});
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{20, 240}, {40, 180}, {60, 120}, {80, 60}}));
    EXPECT_TRUE(MeterScaleRows(0, 20.0f, true).empty());
}
