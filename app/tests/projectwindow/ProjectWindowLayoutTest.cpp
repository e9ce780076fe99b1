// The arrangement window's rules: pane rectangles for window sizes and
// transport places, dock rectangles, zoom keys and the anchored zoom,
// auto-scroll zones and steps, and the snapped caret moves.
#include "ProjectWindowLayout.h"

#include <gtest/gtest.h>

using namespace pvwin;

namespace
{
LayoutState State(int w, int h, TransportPlace place = TransportPlace::Bottom)
{
    LayoutState s;
    s.width = w;
    s.height = h;
    s.transport = place;
    return s;
}
} // namespace

TEST(ProjectWindowLayout, TransportPlacesMoveTheTopContainerAndTheBar)
{
    struct Case
    {
        TransportPlace place;
        juce::Rectangle<int> top, bar;
        int barY;
    };
    const Case cases[] = {
        {TransportPlace::Bottom, {0, 34, 1200, 706}, {0, 740, 1200, 60}, 94},
        {TransportPlace::Top, {0, 94, 1200, 706}, {0, 34, 1200, 60}, 154},
        {TransportPlace::Floating, {0, 34, 1200, 766}, {}, 94},
    };
    for (const Case& c : cases)
    {
        const PaneRects r = ComputeLayout(State(1200, 800, c.place));
        EXPECT_EQ(r.toolbar, juce::Rectangle<int>(0, 0, 1200, 34));
        EXPECT_EQ(r.topContainer, c.top) << static_cast<int>(c.place);
        EXPECT_EQ(r.transportBar, c.bar) << static_cast<int>(c.place);
        EXPECT_EQ(r.verticalBarY, c.barY) << "the vertical bar starts below the ruler";
        EXPECT_EQ(r.timeGridPanel.getHeight(), c.top.getHeight()) << "grid fills the container";
        EXPECT_EQ(r.trackHeadersPanel.getBottom(), c.top.getHeight()) << "headers reach the bottom";
    }
}

TEST(ProjectWindowLayout, PaneWidthsForHeadersPerformancePanelAndMarkerPane)
{
    struct Case
    {
        int width, header;
        bool performance;
        int performanceWidth;
        bool marker;
        juce::Rectangle<int> grid, panel, markers;
        int settledPerformance, barX;
    };
    const Case cases[] = {
        // Nothing beside the grid: it takes everything right of the headers.
        {1200, 423, false, 300, false, {423, 0, 777, 706}, {}, {}, 300, 1200 - 5 - 14},
        // Narrow headers with a performance panel.
        {1200, 323, true, 300, false, {623, 0, 577, 706}, {323, 50, 300, 656}, {}, 300, 1181},
        // The grid keeps 150 pixels: the panel shrinks to 157.
        {1000, 423, true, 300, true, {580, 0, 150, 706}, {423, 50, 157, 656}, {730, 0, 270, 706}, 157,
         1000 - 10 - 270 - 14},
        // A folder level widens the headers by 10.
        {1000, 433, false, 300, true, {433, 0, 297, 706}, {}, {730, 0, 270, 706}, 300, 706},
    };
    for (const Case& c : cases)
    {
        LayoutState s = State(c.width, 800);
        s.headerWidth = c.header;
        s.performanceShown = c.performance;
        s.performanceWidth = c.performanceWidth;
        s.markerShown = c.marker;
        s.gridBorderStyle = c.marker ? 1 : 2;
        const PaneRects r = ComputeLayout(s);
        EXPECT_EQ(r.headerHeaderPanel.getWidth(), c.header);
        EXPECT_EQ(r.trackHeadersPanel.getWidth(), c.header);
        EXPECT_EQ(r.timeGridPanel, c.grid) << c.width << " " << c.header;
        EXPECT_EQ(r.performancePanel, c.panel) << c.width << " " << c.header;
        EXPECT_EQ(r.markerPane, c.markers) << c.width << " " << c.header;
        EXPECT_EQ(r.performanceWidth, c.settledPerformance);
        EXPECT_EQ(r.verticalBarX, c.barX);
    }
}

TEST(ProjectWindowLayout, SizesAreClampedAndAreasFollowTheTransport)
{
    EXPECT_EQ(ClampWindowSize(100, 100), juce::Point<int>(330, 214));
    EXPECT_EQ(ClampWindowSize(1280, 700), juce::Point<int>(1280, 700));
    const PaneRects small = ComputeLayout(State(100, 100));
    EXPECT_EQ(small.toolbar.getWidth(), 330);
    EXPECT_EQ(small.transportBar, juce::Rectangle<int>(0, 154, 330, 60));
    EXPECT_EQ(small.timeGridPanel.getWidth(), 150) << "the grid keeps 150 pixels beside wide headers";

    EXPECT_EQ(TrackAreaHeight(800, TransportPlace::Floating), 716);
    EXPECT_EQ(TrackAreaHeight(800, TransportPlace::Bottom), 656);
    EXPECT_EQ(TrackAreaHeight(800, TransportPlace::Top), 656);

    LayoutState s = State(1280, 800);
    s.headerWidth = 423;
    EXPECT_EQ(VisibleTimeWidth(s), 857);
    s.performanceShown = true;
    s.markerShown = true;
    EXPECT_EQ(VisibleTimeWidth(s), 1280 - 423 - 300 - 270);
}

TEST(ProjectWindowLayout, ContentWidthAndScrollSteps)
{
    EXPECT_EQ(ContentWidthFor(0.0, 20.0), 3200);
    EXPECT_EQ(ContentWidthFor(10000.0, 20.0), 3200) << "short projects keep 3,200 pixels";
    EXPECT_EQ(ContentWidthFor(100000.0, 20.0), 5000);
    EXPECT_EQ(ContentWidthFor(100001.0, 20.0), 5001) << "partial pixels round up";
    EXPECT_EQ(ContentWidthFor(1e12, 1.0), kTrackBodiesWidth) << "never wider than the bodies";
    EXPECT_EQ(HorizontalPageStep(200), 30);
    EXPECT_EQ(HorizontalPageStep(247), 30);
    EXPECT_EQ(HorizontalPageStep(248), 31);
    EXPECT_EQ(HorizontalPageStep(800), 100);
}

TEST(ProjectWindowLayout, PerformanceShareAndMarkerWidth)
{
    // 300 of 900 keeps a third of the new room right of the headers.
    EXPECT_EQ(KeepPerformanceShare(300, 600, 1623, 423, 0), 400);
    EXPECT_EQ(KeepPerformanceShare(300, 600, 800, 423, 0), 200) << "never below 200";
    EXPECT_EQ(KeepPerformanceShare(0, 0, 800, 423, 0), 200);
    EXPECT_EQ(ClampMarkerWidth(100, 1600, 423, 0), 270);
    EXPECT_EQ(ClampMarkerWidth(500, 1600, 423, 0), 410);
    EXPECT_EQ(ClampMarkerWidth(300, 1600, 423, 0), 300);
    EXPECT_EQ(ClampMarkerWidth(300, 900, 423, 200), 127) << "the grid keeps 150 pixels";
}

TEST(ProjectWindowLayout, DockRectanglesAndTheTransportDrop)
{
    const auto details = DockRects("details", 1200, 800, 250);
    ASSERT_EQ(details.size(), 1u);
    EXPECT_EQ(details[0], juce::Rectangle<int>(0, 550, 1199, 249));
    const auto transport = DockRects("transport", 1200, 800, 250);
    ASSERT_EQ(transport.size(), 2u);
    EXPECT_EQ(transport[0], juce::Rectangle<int>(0, 34, 1199, 59)) << "(0, 34, width - 1, 93)";
    EXPECT_EQ(transport[1], juce::Rectangle<int>(0, 740, 1199, 59)) << "(0, height - 60, width - 1, height - 1)";
    EXPECT_TRUE(DockRects("mixer", 1200, 800, 250).empty());
    EXPECT_TRUE(TransportDropIsTop(transport[0].getY()));
    EXPECT_TRUE(TransportDropIsTop(34));
    EXPECT_FALSE(TransportDropIsTop(35));
    EXPECT_FALSE(TransportDropIsTop(transport[1].getY()));
}

TEST(ProjectWindowLayout, ZoomKeysStayInTheTable)
{
    struct Case
    {
        int level;
        bool in;
        int next;
    };
    const Case cases[] = {{10, true, 9}, {10, false, 11}, {0, true, -1}, {34, false, -1}, {0, false, 1},
                          {34, true, 33}, {-3, true, 9},  {99, false, 11}};
    for (const Case& c : cases)
        EXPECT_EQ(ZoomKeyLevel(c.level, c.in), c.next) << c.level << (c.in ? " in" : " out");
}

TEST(ProjectWindowLayout, ZoomKeepsTheAnchorTimeInPlace)
{
    struct Case
    {
        double anchor;
        int scroll;
        double oldMs, newMs;
        int newScroll;
    };
    const Case cases[] = {
        // 20 ms a pixel, anchor 10 s at view pixel 300; zoom to 10 ms: 10 s is pixel 1000 of the content.
        {10000.0, 200, 20.0, 10.0, 700},
        // Zooming out near the start cannot scroll before 0.
        {1000.0, 0, 10.0, 100.0, 0},
        {60000.0, 2500, 20.0, 25.0, 1900},
    };
    for (const Case& c : cases)
    {
        const int x = VisibleXOfTime(c.anchor, c.scroll, c.oldMs);
        const int scroll = ScrollKeepingTime(c.anchor, x, c.newMs);
        EXPECT_EQ(scroll, c.newScroll) << c.anchor;
        if (scroll > 0)
        {
            EXPECT_EQ(VisibleXOfTime(c.anchor, scroll, c.newMs), x) << "the anchor stays at its pixel";
        }
    }
    EXPECT_DOUBLE_EQ(TimeAtWindowX(523, 423, 0, 0, 20.0), 2000.0);
    EXPECT_DOUBLE_EQ(TimeAtWindowX(823, 423, 300, 100, 10.0), 2000.0);
}

TEST(ProjectWindowLayout, TrackAreaHitTest)
{
    LayoutState s = State(1200, 800);
    s.headerWidth = 423;
    const int bottom = 800 - 60 - 14;
    EXPECT_TRUE(IsInTrackArea({600, 200}, s, bottom));
    EXPECT_FALSE(IsInTrackArea({600, 20}, s, bottom)) << "the toolbar";
    EXPECT_FALSE(IsInTrackArea({300, 200}, s, bottom)) << "the headers";
    EXPECT_FALSE(IsInTrackArea({600, 730}, s, bottom)) << "the horizontal bar and the transport";
    s.markerShown = true;
    EXPECT_FALSE(IsInTrackArea({1000, 200}, s, bottom)) << "the marker pane";
    s.performanceShown = true;
    EXPECT_FALSE(IsInTrackArea({600, 200}, s, bottom)) << "the performance panel";
    EXPECT_TRUE(IsInTrackArea({800, 200}, s, bottom));
}

TEST(ProjectWindowLayout, AutoScrollZonesAndSteps)
{
    EXPECT_DOUBLE_EQ(AutoScrollStep(0), 1.0);
    EXPECT_DOUBLE_EQ(AutoScrollStep(100), 51.0);
    EXPECT_DOUBLE_EQ(AutoScrollStep(-100), -51.0);
    EXPECT_DOUBLE_EQ(AutoScrollStep(20), 1.4);

    const EdgeZones zones{428, 1190};
    struct Case
    {
        int x;
        bool overPerformance;
        double step;
    };
    const Case cases[] = {
        {800, false, 0.0},                           // neither zone
        {1190 - 108 + 20, false, AutoScrollStep(20)}, // right zone
        {1300, false, 51.0},                          // capped at 100
        {480, false, AutoScrollStep(480 - 428 - 100)}, // left zone
        {300, false, -51.0},
        {300, true, 0.0}, // a clip drag over the performance panel: only L - 60 <= x < L + 60
        {380, true, -51.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(HorizontalAutoScroll(c.x, zones, c.overPerformance), c.step) << c.x;

    EXPECT_DOUBLE_EQ(VerticalAutoScroll(400, 800, false), 0.0);
    EXPECT_DOUBLE_EQ(VerticalAutoScroll(790, 800, false), AutoScrollStep(20));
    EXPECT_DOUBLE_EQ(VerticalAutoScroll(750, 800, true), AutoScrollStep(40)) << "the docked bar's 60 pixels";
    EXPECT_DOUBLE_EQ(VerticalAutoScroll(750, 800, false), 0.0);
    EXPECT_DOUBLE_EQ(VerticalAutoScroll(79, 800, false), AutoScrollStep(-71));
    EXPECT_DOUBLE_EQ(VerticalAutoScroll(80, 800, false), 0.0);
}

TEST(ProjectWindowLayout, SnappedCaretMoves)
{
    struct Case
    {
        double caret, snapped, step;
        bool forward;
        double target;
    };
    const Case cases[] = {
        {2000.0, 2000.0, 500.0, false, 1500.0}, // on a line: one step back
        {2000.0, 2000.0, 500.0, true, 2500.0},  // on a line: one step on
        {2200.0, 2000.0, 500.0, false, 2000.0}, // between lines, backwards: the line behind
        {2200.0, 2000.0, 500.0, true, 2500.0},  // between lines, forwards: the next line, never backwards
        {300.0, 500.0, 500.0, false, 0.0},      // never below 0
        {2400.0, 2500.0, 500.0, true, 2500.0},  // the nearest line ahead: that line
        {2400.0, 2500.0, 500.0, false, 2000.0}, // the nearest line ahead, backwards: the line behind
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(SnappedMoveTarget(c.caret, c.snapped, c.step, c.forward), c.target) << c.caret;
}
