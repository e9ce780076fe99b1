// The mixer page's section layout, width sharing and content scroll.
#include "MixerPageLayout.h"

#include <gtest/gtest.h>

using namespace pvmixer;

TEST(MixerPageLayout, SectionLayoutOfAnOlderHeaderHidesEntriesAboveTheCount)
{
    std::uint8_t shown[kNumSections];
    std::int32_t order[kNumSections];
    std::int32_t prefs[kNumSections] = {};
    for (int i = 0; i < kNumSections; ++i)
    {
        shown[i] = 1;
        order[i] = i + 1;
    }
    order[15] = 0;
    prefs[15] = 42;
    SectionLayout layout;
    SetSectionLayout(layout, shown, order, 7, prefs);
    for (int i = 0; i <= 7; ++i)
        EXPECT_EQ(layout.shown[i], 1) << i;
    for (int i = 8; i < kNumSections; ++i)
        EXPECT_EQ(layout.shown[i], 0) << i;
    EXPECT_EQ(layout.order[3], 4);
    EXPECT_EQ(layout.order[15], 42) << "order 0 of entry 15 comes from the preference";

    SetSectionLayout(layout, shown, order, 0, prefs);
    for (int i = 0; i < kNumSections; ++i)
        EXPECT_EQ(layout.shown[i], 1) << i;
}

TEST(MixerPageLayout, WidthSharing)
{
    const int stripsFrame = FrameAllowance(1, 2);
    const int bussesFrame = FrameAllowance(2, 2);
    EXPECT_EQ(stripsFrame, 17);
    EXPECT_EQ(bussesFrame, 12);

    AreaWidthInput narrow;
    narrow.available = 1000;
    narrow.stripsNeeded = 240;
    narrow.bussesNeeded = 120;
    narrow.stripsWidth = 500;
    narrow.bussesWidth = 500;
    narrow.stripsFrame = stripsFrame;
    narrow.bussesFrame = bussesFrame;
    AreaWidths w = ShareMixerWidths(narrow);
    EXPECT_EQ(w.strips, 240 + 17) << "the strips area is exactly as wide as its strips";
    EXPECT_EQ(w.busses, 1000 - 257);

    AreaWidthInput wideBusses = narrow;
    wideBusses.bussesNeeded = 600;
    wideBusses.stripsNeeded = 100;
    w = ShareMixerWidths(wideBusses);
    EXPECT_EQ(w.strips, 117) << "capped at the strips' maximum";
    EXPECT_EQ(w.busses, 883);

    AreaWidthInput crowded = narrow;
    crowded.stripsNeeded = 2000;
    crowded.bussesNeeded = 400;
    crowded.stripsWidth = 300;
    crowded.bussesWidth = 100;
    w = ShareMixerWidths(crowded);
    EXPECT_EQ(w.strips, 750) << "the current proportion is kept";
    EXPECT_EQ(w.busses, 250);

    AreaWidthInput keep = crowded;
    keep.keepStripsWidth = true;
    keep.stripsWidth = 950;
    w = ShareMixerWidths(keep);
    EXPECT_EQ(w.busses, 99) << "the busses keep at least 99 pixels";
    EXPECT_EQ(w.strips, 901);
}

TEST(MixerPageLayout, ContentScroll)
{
    EXPECT_EQ(ContentScrollAfterLayout(400, 500, true, 30, 200, 400), -1) << "fits: hidden";
    EXPECT_EQ(ContentScrollAfterLayout(600, 200, false, 0, 0, 0), 400) << "appears at the end";
    EXPECT_EQ(ContentScrollAfterLayout(600, 200, true, 350, 250, 600), 400) << "stood at its end";
    EXPECT_EQ(ContentScrollAfterLayout(600, 200, true, 120, 200, 700), 120);
    EXPECT_EQ(ContentScrollAfterLayout(500, 200, true, 450, 100, 700), 300) << "never beyond the end";
    EXPECT_EQ(ClampContentScroll(500, true, 0, 600, 200), 400);
    EXPECT_EQ(ClampContentScroll(-30, true, 0, 600, 200), 0);
    EXPECT_EQ(ClampContentScroll(70, false, 0, 600, 200), 0);
}
