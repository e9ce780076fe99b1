// Tap tempo, tempo steps and the edit ranges of the position display.
#include "PlayerInfoRules.h"

#include <gtest/gtest.h>

using namespace transport;

TEST(TapTempo, SeriesOfTaps)
{
    TapTempo tap;
    double tempo = 0.0;
    // A single tap shows nothing; the second gives the first tempo.
    EXPECT_FALSE(tap.Tap(10000, tempo));
    ASSERT_TRUE(tap.Tap(10500, tempo));
    EXPECT_DOUBLE_EQ(tempo, 120.0);
    ASSERT_TRUE(tap.Tap(11000, tempo));
    ASSERT_TRUE(tap.Tap(11500, tempo));
    EXPECT_DOUBLE_EQ(tempo, 120.0);
    // The mean of the last three intervals: 500, 500, 1000 ms -> (120 + 120 + 60) / 3.
    ASSERT_TRUE(tap.Tap(12500, tempo));
    EXPECT_DOUBLE_EQ(tempo, 100.0);
    // Three seconds without a tap start a new series.
    EXPECT_FALSE(tap.Tap(15500, tempo));
    ASSERT_TRUE(tap.Tap(16250, tempo));
    EXPECT_DOUBLE_EQ(tempo, 80.0);
}

TEST(TapTempo, ClampsAndGuards)
{
    TapTempo tap;
    double tempo = 0.0;
    tap.Tap(0, tempo);
    ASSERT_TRUE(tap.Tap(100, tempo)); // 600 BPM
    EXPECT_DOUBLE_EQ(tempo, 400.0);
    // No interval: nothing changes, no division by zero.
    tempo = -1.0;
    EXPECT_FALSE(tap.Tap(100, tempo));
    EXPECT_EQ(tempo, -1.0);
    // A millisecond counter that wraps still measures the interval.
    TapTempo wrap;
    wrap.Tap(0xFFFFFF00u, tempo);
    ASSERT_TRUE(wrap.Tap(0xFFFFFF00u + 500u, tempo));
    EXPECT_DOUBLE_EQ(tempo, 120.0);
}

TEST(PlayerInfoRules, StepsAndRanges)
{
    EXPECT_EQ(StepTempo(120.9995, true), 122.0);
    EXPECT_EQ(StepTempo(120.5, false), 119.0);
    EXPECT_EQ(StepTempo(20.0, false), 20.0);
    EXPECT_EQ(StepTempo(400.0, true), 400.0);
    EXPECT_TRUE(IsValidTempo(20.0));
    EXPECT_FALSE(IsValidTempo(400.01));
    for (int n : {2, 7, 32})
        EXPECT_TRUE(IsValidNumerator(n)) << n;
    for (int n : {0, 1, 33})
        EXPECT_FALSE(IsValidNumerator(n)) << n;
    for (int d : {2, 4, 8, 16, 32})
        EXPECT_TRUE(IsValidDenominator(d)) << d;
    for (int d : {1, 3, 6, 12, 64})
        EXPECT_FALSE(IsValidDenominator(d)) << d;
}
