// The playback indicator folds played time back into the loop.
#include "IndicatorRules.h"

#include <gtest/gtest.h>

using transport::FoldIntoLoop;

TEST(IndicatorRules, LoopFoldTable)
{
    struct Case
    {
        double time, start, end, folded;
        int passes;
    } cases[] = {
        {5000, 1000, 3000, 1000, 2}, // two passes folded away
        {2500, 1000, 3000, 2500, 0}, // inside the loop
        {3000, 1000, 3000, 3000, 0}, // at the end itself
        {3500.7, 1000, 3000, 1500, 1},
        {800, 1000, 3000, 800, 0},   // before the loop start (first pass)
        {5000, 2000, 2000, 5000, 0}, // an empty loop folds nothing
    };
    for (const auto& c : cases)
    {
        int passes = -1;
        EXPECT_EQ(FoldIntoLoop(c.time, c.start, c.end, &passes), c.folded) << c.time;
        EXPECT_EQ(passes, c.passes) << c.time;
    }
}
