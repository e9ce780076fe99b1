#include "MidiClipTiming.h"

#include <gtest/gtest.h>

// Bar lines at or after a time: 120 bpm, so a quarter beat is 500 ms.
TEST(MidiClipTiming, BarLineAtOrAfter)
{
    struct Case
    {
        double ms;
        int numerator;
        int denominator;
        int bar;
    };
    const Case cases[] = {
        // 4/4: a bar is 2000 ms.
        {0.0, 4, 4, 1},
        {2000.0, 4, 4, 2},    // exactly on a bar line
        {2000.4, 4, 4, 2},    // within 0.001 beat after it
        {2001.0, 4, 4, 3},    // 0.002 beat after it
        {1995.0, 4, 4, 2},    // 0.99 of the last beat counts as the bar line
        {1990.0, 4, 4, 2},    // 0.98 of the last beat: still before it
        {4495.0, 4, 4, 4},    // 0.99 of the first beat of bar 3: next beat, bar 4
        // 3/4: a bar is 1500 ms.
        {1500.0, 3, 4, 2},
        {1600.0, 3, 4, 3},
        {2995.0, 3, 4, 3},
        // 6/8: an eighth is 250 ms, a bar 1500 ms.
        {1500.0, 6, 8, 2},
        {1250.0, 6, 8, 2},
        {1501.0, 6, 8, 3},
        // meter 0 counts as 4/4
        {2000.0, 0, 0, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BarLineAtOrAfter(c.ms, c.numerator, c.denominator, 120.0), c.bar)
            << c.ms << " ms in " << c.numerator << "/" << c.denominator;
}

TEST(MidiClipTiming, TempoScalesTheBeat)
{
    // 60 bpm 4/4: a bar is 4000 ms.
    EXPECT_EQ(BarLineAtOrAfter(4000.0, 4, 4, 60.0), 2);
    EXPECT_EQ(BarLineAtOrAfter(4100.0, 4, 4, 60.0), 3);
    // A tempo of 0 counts as 120.
    EXPECT_EQ(BarLineAtOrAfter(2000.0, 4, 4, 0.0), 2);
}

TEST(MidiClipTiming, ShortLoopsAreWidenedInsideTheMedia)
{
    struct Case
    {
        double start, end, media, wantStart, wantEnd;
    };
    const Case cases[] = {
        {100, 110, 4000, 100, 120}, // widened to 20 ms
        {100, 100, 4000, 100, 120}, // start = end never stays
        {3995, 3998, 4000, 3980, 4000}, // at the media end: moved back
        {5, 10, 12, 0, 12},         // media shorter than 20 ms: starts at 0
        {0, 2000, 4000, 0, 2000},   // long enough: unchanged
    };
    for (const Case& c : cases)
    {
        double s = c.start, e = c.end;
        WidenShortLoop(s, e, c.media);
        EXPECT_DOUBLE_EQ(s, c.wantStart) << c.start << ".." << c.end;
        EXPECT_DOUBLE_EQ(e, c.wantEnd) << c.start << ".." << c.end;
    }
}

TEST(MidiClipTiming, OffsetsWrapIntoTheLoop)
{
    EXPECT_DOUBLE_EQ(WrapIntoLoop(2500, 0, 2000), 500);
    EXPECT_DOUBLE_EQ(WrapIntoLoop(-500, 0, 2000), 1500);
    EXPECT_DOUBLE_EQ(WrapIntoLoop(2000, 0, 2000), 0);
    EXPECT_DOUBLE_EQ(WrapIntoLoop(1e12 + 250, 0, 1000), 250);
    EXPECT_DOUBLE_EQ(WrapIntoLoop(700, 500, 1000), 700);
    // No positive loop: the offset stays as it is.
    EXPECT_DOUBLE_EQ(WrapIntoLoop(2500, 1000, 1000), 2500);
    EXPECT_DOUBLE_EQ(WrapIntoLoop(2500, 1000, 0), 2500);
}

TEST(MidiClipTiming, LoopToTrim)
{
    double s = 0, e = 0;
    LoopToTrim(500, 1000, 1.0, 4000, 4000, s, e);
    EXPECT_DOUBLE_EQ(s, 500);
    EXPECT_DOUBLE_EQ(e, 1500);
    LoopToTrim(500, 1000, 2.0, 4000, 4000, s, e); // rate 2 without tempo following
    EXPECT_DOUBLE_EQ(s, 250);
    EXPECT_DOUBLE_EQ(e, 750);
    LoopToTrim(500, 9000, 1.0, 3000, 4000, s, e); // end held at the loop end
    EXPECT_DOUBLE_EQ(e, 3000);
    LoopToTrim(4500, 300, 1.0, 1e9, 4000, s, e); // past the media: wrapped modulo 4001, put in order
    EXPECT_DOUBLE_EQ(s, 499);
    EXPECT_DOUBLE_EQ(e, 799);
}
