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
