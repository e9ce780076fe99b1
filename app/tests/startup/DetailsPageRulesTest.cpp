// The details pages' window-free rules: the page shown when one leaves, the
// store tab and its counter, floating windows' places in the preferences and
// brought back onto a display, and where the mixer puts a track's strip.
#include "DetailsPageRules.h"

#include "TestEnv.h"
#include "fileutil/CRegKey.h"

#include <gtest/gtest.h>

#include <memory>

using namespace pvdetails;

TEST(DetailsPageRules, ThePageShownWhenOneLeaves)
{
    struct Case
    {
        bool tabs[kNumPages];
        int firstTab;
        int firstDockedMain;
    };
    const Case cases[] = {
        {{true, true, true, true, true}, kPageProject, kPageProject},
        {{false, true, true, true, false}, kPageSound, kPageSound},
        {{false, false, false, true, true}, kPageLibrary, kPageLibrary},
        // The store counts for a tab, never for a main page.
        {{false, false, false, false, true}, kPageStore, -1},
        {{false, false, false, false, false}, -1, -1},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.firstTab, FirstPageWithTab(c.tabs));
        EXPECT_EQ(c.firstDockedMain, FirstDockedMainPage(c.tabs));
    }
}

TEST(DetailsPageRules, TheStoreTabNeedsThePreferenceTheClientAndALogin)
{
    for (int bits = 0; bits < 8; ++bits)
        EXPECT_EQ(bits == 7, IsStoreTabAvailable(bits & 1, bits & 2, bits & 4)) << bits;
}

TEST(DetailsPageRules, TheStoreCounterCountsUpToItsTarget)
{
    struct Case
    {
        int target;
        std::vector<int> shown; // after each tick
    };
    const Case cases[] = {
        {10, {1, 10}},
        {1000, {1, 3, 5, 7}},
        {1, {1, 1}},
        {0, {1, 0}},
        {3000, {1, 2, 3}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.target);
        StoreTabCounter counter;
        counter.Start(c.target);
        EXPECT_EQ(StoreTabCounter::kFirstInterval, counter.Interval());
        for (int expected : c.shown)
        {
            counter.Tick();
            EXPECT_EQ(expected, counter.Shown());
        }
        EXPECT_EQ(StoreTabCounter::kStepInterval, counter.Interval());
    }
    StoreTabCounter counter;
    counter.Start(1000);
    int ticks = 0;
    while (counter.Tick())
        ++ticks;
    EXPECT_EQ(1000, counter.Shown());
    EXPECT_EQ(500, ticks) << "1, then steps of 2 to 999, then 1000";
    EXPECT_FALSE(counter.Tick()) << "a stopped counter stays";
    EXPECT_EQ("Store (12)", StoreTabCounter::Caption("Store", 12));
}

TEST(DetailsPageRules, ARectangleOffEveryDisplayComesBackOntoOne)
{
    const std::vector<PanelRect> two = {{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}};
    struct Case
    {
        const char* what;
        PanelRect rect;
        bool moved;
        PanelRect expected;
    };
    const Case cases[] = {
        {"inside the first", {100, 100, 700, 500}, false, {100, 100, 700, 500}},
        {"inside the second", {2000, 10, 2600, 400}, false, {2000, 10, 2600, 400}},
        {"across both: onto the one it overlaps most", {1800, 100, 2400, 500}, true, {1920, 100, 2520, 500}},
        {"far right of both", {5000, 100, 5600, 500}, true, {2600, 100, 3200, 500}},
        {"above the first", {100, -900, 700, -500}, true, {100, 0, 700, 400}},
        {"larger than the display it lands on", {-100, -100, 2200, 1300}, true, {0, 0, 1920, 1080}},
        {"left and below", {-3000, 2000, -2500, 2300}, true, {0, 780, 500, 1080}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PanelRect r = c.rect;
        EXPECT_EQ(c.moved, PullRectOntoDisplay(r, two));
        EXPECT_EQ(c.expected.left, r.left);
        EXPECT_EQ(c.expected.top, r.top);
        EXPECT_EQ(c.expected.right, r.right);
        EXPECT_EQ(c.expected.bottom, r.bottom);
        EXPECT_TRUE(LiesOnOneDisplay(r, two));
    }
    PanelRect r{5000, 5000, 5100, 5100};
    EXPECT_FALSE(PullRectOntoDisplay(r, {})) << "no display: nothing to do";
    EXPECT_EQ(5000, r.left);
}

TEST(DetailsPageRules, APanesWindowStateRoundTripsThroughThePreferences)
{
    pvtest::IsolatedHome home;
    std::unique_ptr<CRegKey> key(OpenProgramKey());
    ASSERT_NE(nullptr, key);
    const PaneWindowState fresh = ReadPaneWindowState(*key, "MixerTab");
    EXPECT_FALSE(fresh.undocked);
    EXPECT_EQ(0, fresh.rect.right);

    const PaneWindowState state{true, 2, true, {-50, 20, 700, 480}};
    ASSERT_TRUE(WritePaneWindowState(*key, "MixerTab", state));
    std::unique_ptr<CRegKey> again(OpenProgramKey());
    const PaneWindowState read = ReadPaneWindowState(*again, "MixerTab");
    EXPECT_TRUE(read.undocked);
    EXPECT_EQ(2, read.windowState);
    EXPECT_TRUE(read.locked);
    EXPECT_EQ(-50, read.rect.left);
    EXPECT_EQ(480, read.rect.bottom);
    EXPECT_EQ(1, static_cast<int>(again->GetKeyNum("bMixerTabUndocked")));
    EXPECT_EQ(700, static_cast<int>(again->GetKeyNum("MixerTabRect.right")));
    EXPECT_FALSE(ReadPaneWindowState(*again, "LibraryTab").undocked) << "panes keep their own values";

    // A window state outside 0 to 2 is ignored.
    ASSERT_NE(0, again->SetKeyNum("MixerTabwindowState", 7));
    EXPECT_EQ(0, ReadPaneWindowState(*again, "MixerTab").windowState);
}

TEST(DetailsPageRules, WhereTheMixerPutsATracksStrip)
{
    struct Case
    {
        int kind;
        bool bus;
        bool walked;
    };
    const Case cases[] = {
        {0, false, true},  {1, false, true},  {kKindVideo, false, false}, {3, false, true},
        {4, false, true},  {kKindSend, true, true}, {6, false, true}, {kKindMaster, true, false},
        {kKindOutputBus, true, true}, {kKindText, false, false}, {kKindPreview, true, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.bus, IsBusStripKind(c.kind)) << c.kind;
        EXPECT_EQ(c.walked, IsWalkedByMixer(c.kind)) << c.kind;
    }
}
