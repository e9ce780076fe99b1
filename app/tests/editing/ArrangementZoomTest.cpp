// Zoom, scrolling and the arrangement's size: the level that fits a project,
// the time the zoom keeps in place, scrolling a time into view, the width
// rules, the wheel, and the track height commands with their undo.
#include "NavigationTestSupport.h"

#include "utilities/CUndoMgr.h"

#include <gtest/gtest.h>

using navtest::ZoomWorld;

TEST(ArrangementZoom, ZoomToProjectPicksTheFirstLevelThatShowsTheWholeProject)
{
    struct Case
    {
        double length;
        int width;
        int level;
    };
    const Case cases[] = {
        {0.0, 400, 10},              // empty project
        {-10.0, 400, 10},            // a length below zero counts as empty
        {400.0, 400, 0},             // 1 ms per pixel fits exactly
        {401.0, 400, 1},             // one millisecond more needs 2 ms per pixel
        {400.0 * 20, 400, 10},       // 20 ms per pixel
        {400.0 * 21, 400, 11},       // between 20 and 25
        {400.0 * 5000, 400, 34},     // the last level fits exactly
        {400.0 * 5000 + 1, 400, 34}, // longer than 5,000 x the width: the last level all the same
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "length " << c.length);
        ZoomWorld w;
        w.view.width = c.width;
        w.view.hScroll = 900;
        w.view.vScroll = 70;
        w.zoom.SetLastClickedTime(1234.0);
        w.times.length = c.length;
        w.zoom.ZoomToProject(true);
        EXPECT_EQ(c.level, w.zoom.GetZoomLevel());
        EXPECT_EQ(c.level, w.editor.GetZoomLevel()) << "the editor's drags use the same level";
        EXPECT_EQ(0, w.view.hScroll);
        EXPECT_EQ(0, w.view.vScroll);
        EXPECT_EQ(0.0, w.zoom.GetLastClickedTime());
        ASSERT_FALSE(w.view.zoomNotices.empty());
        EXPECT_EQ(pvlayout::MsPerPixel(c.level), w.view.zoomNotices.back());
    }
    ZoomWorld keep;
    keep.view.vScroll = 70;
    keep.zoom.ZoomToProject(false);
    EXPECT_EQ(70, keep.view.vScroll) << "the vertical position stays unless asked";
}

TEST(ArrangementZoom, ZoomToTheMouseKeepsTheTimeUnderThePointer)
{
    ZoomWorld w;
    w.times.length = 600000.0;
    w.zoom.Preferences().zoomMode = 1;
    w.view.width = 800;
    w.view.hScroll = 1000;
    w.view.mouseInside = true;
    w.view.mouseX = 1300; // 300 pixels into the view
    w.zoom.StoreZoomLevel(10);
    const double time = w.view.mouseX * w.zoom.GetZoomValue();
    for (int level : {9, 7, 12, 14})
    {
        SCOPED_TRACE(level);
        const double before = time / w.zoom.GetZoomValue() - w.view.hScroll;
        w.zoom.SetZoomLevel(level);
        w.view.mouseX = static_cast<int>(time / w.zoom.GetZoomValue()); // the pointer did not move
        const double after = time / w.zoom.GetZoomValue() - w.view.hScroll;
        EXPECT_NEAR(before, after, 1.0) << "the time keeps its screen position";
    }
}

TEST(ArrangementZoom, OtherAnchorsMoveTowardTheCentreByAtMostAnEighth)
{
    struct Case
    {
        int mode;
        bool playing;
        double caret, clicked, play;
        double anchor; // the time the zoom keeps close to its place
    };
    const Case cases[] = {
        {2, false, 8000.0, 0.0, 0.0, 8000.0},   // the caret
        {0, false, 8000.0, 12000.0, 0.0, 12000.0}, // the last click
        {1, false, 9000.0, 0.0, 0.0, 9000.0},   // mouse outside the tracks: the caret
        {0, true, 8000.0, 12000.0, 14000.0, 14000.0}, // playing follows the play position
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " playing " << c.playing);
        ZoomWorld w;
        w.times.length = 600000.0;
        w.zoom.Preferences().zoomMode = c.mode;
        w.view.width = 800;
        w.view.hScroll = 300; // 6,000 .. 22,000 ms at 20 ms per pixel
        w.times.caret = c.caret;
        w.times.play = c.play;
        w.times.playing = c.playing;
        w.zoom.SetLastClickedTime(c.clicked);
        w.zoom.StoreZoomLevel(10);
        const double oldX = c.anchor / 20.0 - 300; // screen x before
        w.zoom.SetZoomLevel(9);                     // 15 ms per pixel
        const double newX = c.anchor / 15.0 - w.view.hScroll;
        const double centre = 400.0;
        EXPECT_LE(std::abs(newX - oldX), 800 / 8.0 + 1.0);
        EXPECT_LE(std::abs(newX - centre), std::abs(oldX - centre) + 1.0) << "never further from the centre";
    }
}

TEST(ArrangementZoom, LevelsOutsideTheTableAreRepaired)
{
    ZoomWorld w;
    for (int level : {-3, 35, 99})
    {
        w.zoom.StoreZoomLevel(4);
        w.zoom.SetZoomLevel(level);
        EXPECT_EQ(10, w.zoom.GetZoomLevel()) << level;
    }
    struct Case
    {
        int level;
        bool in, out;
    };
    for (const Case& c : {Case{0, false, true}, Case{1, true, true}, Case{33, true, true}, Case{34, true, false}})
    {
        w.zoom.StoreZoomLevel(c.level);
        EXPECT_EQ(c.in, w.zoom.CanZoom(0)) << c.level;
        EXPECT_EQ(c.out, w.zoom.CanZoom(1)) << c.level;
        EXPECT_FALSE(w.zoom.CanZoom(2));
    }
    w.zoom.StoreZoomLevel(0);
    w.zoom.ZoomStep(0);
    EXPECT_EQ(0, w.zoom.GetZoomLevel()) << "nothing past the first level";
    w.zoom.StoreZoomLevel(34);
    w.zoom.ZoomStep(1);
    EXPECT_EQ(34, w.zoom.GetZoomLevel());
    w.zoom.ZoomStep(0);
    EXPECT_EQ(33, w.zoom.GetZoomLevel());
}

TEST(ArrangementZoom, ScrollPositionIntoViewMovesOnlyWhenOutsideTheMargins)
{
    struct Case
    {
        int position, margin, scroll, expected;
    };
    // 20 ms per pixel, 400 pixels visible.
    const Case cases[] = {
        {5000, 10, 200, 200},  // inside: 4,200 .. 11,800 ms
        {4200, 10, 200, 200},  // exactly on the left margin
        {4000, 10, 200, 190},  // 200 ms left of the margin: 10 pixels
        {100, 10, 3, 0},       // never below 0
        {12000, 10, 200, 210}, // 200 ms right of the margin
        {11800, 10, 200, 200}, // exactly on the right margin
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "position " << c.position << " scroll " << c.scroll);
        EXPECT_EQ(c.expected, CArrangementZoom::ScrollToShow(c.position, c.margin, 20.0, c.scroll, 400));
        ZoomWorld w;
        w.view.hScroll = c.scroll;
        w.zoom.ScrollPositionIntoView(c.position, c.margin);
        EXPECT_EQ(c.expected, w.view.hScroll);
        EXPECT_EQ(c.expected == c.scroll ? 0 : 1, w.view.hScrollSets) << "set only when it changes";
    }
}

TEST(ArrangementZoom, TheArrangementIsAsWideAsItsFurthestTime)
{
    struct Case
    {
        const char* what;
        double length, caret, region, clicked, play, tempo;
        int scroll;
        int expected;
    };
    // 20 ms per pixel; visible width 400.
    const Case cases[] = {
        {"empty", 0, 0, 0, 0, 0, 0, 0, 3200},
        {"project", 100000, 0, 0, 0, 0, 0, 0, 5200},
        {"caret", 1000, 120000, 0, 0, 0, 0, 0, 6200},
        {"region", 1000, 0, 140000, 0, 0, 0, 0, 7200},
        {"scroll", 1000, 0, 0, 0, 0, 0, 9000, 9000},
        {"click", 1000, 0, 0, 200000, 0, 0, 0, 10000},
        {"play", 1000, 0, 0, 0, 220000, 0, 0, 11000},
        {"tempo", 1000, 0, 0, 0, 0, 240000, 0, 12000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ZoomWorld w;
        w.times.length = c.length;
        w.times.caret = c.caret;
        w.times.regionEnd = c.region;
        w.times.play = c.play;
        w.times.lastTempo = c.tempo;
        w.zoom.SetLastClickedTime(c.clicked);
        w.view.hScroll = c.scroll;
        w.zoom.UpdateProjectLength(false, true, false);
        EXPECT_EQ(c.expected, w.zoom.GetArrangementWidth());
        EXPECT_EQ(c.expected, w.view.range);
    }
    ZoomWorld off;
    off.view.enabled = false;
    off.times.length = 1e6;
    off.zoom.UpdateProjectLength(false, true, false);
    EXPECT_EQ(0, off.view.range) << "a disabled window is left alone";
    off.zoom.UpdateProjectLength(false, true, true);
    EXPECT_EQ(50200, off.view.range) << "unless forced";
}

TEST(ArrangementZoom, CtrlAltWheelResizesEveryTrackKeepingThePointedTrackInPlace)
{
    struct Case
    {
        int height, delta, expected;
    };
    const Case cases[] = {{35, -120, 30}, {30, -120, 30}, {100, -120, 80}, {100, 120, 120}, {30, 120, 36}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.height << " " << c.delta);
        EXPECT_EQ(c.expected, CArrangementZoom::WheelTrackHeight(c.height, c.delta));
        ZoomWorld w;
        w.Append(kTrackAudio);
        w.Append(kTrackAudio);
        w.editList.trackHeight = c.height;
        w.view.trackUnderPointer = 1;
        EXPECT_TRUE(w.zoom.OnMouseWheel(10, 10, c.delta, kWheelCtrl | kWheelAlt));
        ASSERT_EQ(2u, w.view.heights.size());
        EXPECT_EQ(c.expected, w.view.heights[0]);
        EXPECT_EQ(c.expected, w.view.heights[1]);
        EXPECT_STREQ("UNDO_ResizeTracks", w.undo.GetUndoSetName()) << "one undo set";
    }
    ZoomWorld none;
    none.Append(kTrackAudio);
    none.view.trackUnderPointer = -1;
    EXPECT_TRUE(none.zoom.OnMouseWheel(10, 10, -120, kWheelCtrl | kWheelAlt));
    EXPECT_TRUE(none.view.heights.empty()) << "no track under the pointer: consumed, nothing else";
}

TEST(ArrangementZoom, TheWheelScrollsOrZoomsByItsModifierMasks)
{
    struct Case
    {
        const char* what;
        bool inTracks;
        int modifiers, delta;
        int vScroll, hScroll, level;
    };
    // Start: vertical 100, horizontal 500, level 10; 8 tracks of 80 pixels, 300 visible.
    const Case cases[] = {
        {"down over the tracks", true, 0, -120, 140, 500, 10},
        {"up over the tracks", true, 0, 120, 60, 500, 10},
        {"vertical mask outside", false, kWheelShift, -120, 140, 500, 10},
        {"horizontal mask", false, kWheelCtrl, -120, 100, 600, 10},
        {"horizontal mask, left", false, kWheelCtrl, 120, 100, 400, 10},
        {"zoom mask in", false, 0, 120, 100, 500, 9},
        {"zoom mask out", false, 0, -120, 100, 500, 11},
        {"other modifiers", true, kWheelAlt, -120, 100, 500, 10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ZoomWorld w;
        for (int i = 0; i < 8; ++i)
            w.Append(kTrackAudio);
        w.times.length = 600000.0;
        w.view.inTrackArea = c.inTracks;
        w.view.vScroll = 100;
        w.view.hScroll = 500;
        w.view.detailsFocused = true;
        w.zoom.StoreZoomLevel(10);
        EXPECT_TRUE(w.zoom.OnMouseWheel(0, 0, c.delta, c.modifiers)) << "the wheel is always consumed";
        EXPECT_EQ(c.vScroll, w.view.vScroll);
        if (c.level == 10)
            EXPECT_EQ(c.hScroll, w.view.hScroll);
        EXPECT_EQ(c.level, w.zoom.GetZoomLevel());
        EXPECT_FALSE(w.view.detailsFocused) << "the focus moves to the arrangement";
    }
    ZoomWorld end;
    for (int i = 0; i < 4; ++i)
        end.Append(kTrackAudio);
    end.view.vScroll = 10; // 320 pixels of tracks, 300 visible
    end.zoom.OnMouseWheel(0, 0, -120, 0);
    EXPECT_EQ(20, end.view.vScroll) << "not past the end";
}

TEST(ArrangementZoom, TheHorizontalWheelMovesTheCaretByTracksWithoutModifiers)
{
    ZoomWorld w;
    w.times.caretTrack = 3;
    EXPECT_TRUE(w.zoom.OnMouseWheelHorizontal(0, 0, 120, 0));
    EXPECT_EQ(4, w.times.caretTrack);
    EXPECT_TRUE(w.zoom.OnMouseWheelHorizontal(0, 0, -120, 0));
    EXPECT_EQ(3, w.times.caretTrack);
    EXPECT_FALSE(w.zoom.OnMouseWheelHorizontal(0, 0, 120, kWheelShift));
    EXPECT_EQ(3, w.times.caretTrack);
}

TEST(ArrangementZoom, HeightPresetsGoToEveryTrackAsOneUndoStep)
{
    ZoomWorld w;
    for (int i = 0; i < 3; ++i)
        w.Append(kTrackAudio);
    w.editor.SelectTrack(1, false, -1, true, false);
    w.zoom.SetAllTrackHeights(14049);
    ASSERT_EQ(3u, w.view.presets.size());
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(i, w.view.presets[static_cast<std::size_t>(i)].index);
        EXPECT_EQ(14049, w.view.presets[static_cast<std::size_t>(i)].command);
        EXPECT_EQ(i == 2, w.view.presets[static_cast<std::size_t>(i)].last) << "only the last one lays out";
    }
    EXPECT_STREQ("UNDO_ResizeTracks", w.undo.GetUndoSetName());
    EXPECT_EQ((std::vector<int>{1, 0}), w.view.returnCodes);
}

TEST(ArrangementZoom, ResizingAllTracksKeepsTheCaretOnScreenAndUndoesTheScroll)
{
    ZoomWorld w;
    for (int i = 0; i < 6; ++i)
        w.Append(kTrackAudio);
    w.times.caretTrack = 4;
    w.times.caretTop = 320; // 80-pixel tracks
    w.times.caretHeight = 80;
    w.view.vScroll = 200; // caret centre 160 pixels down the view
    w.times.relayoutHeight = 120;
    w.zoom.ResizeAllTracks(120, true);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(120, w.view.heights[i]);
    EXPECT_EQ(4, w.times.caretTrack) << "the caret stays on its track";
    EXPECT_EQ(480 + 60 - 160, w.view.vScroll) << "the caret's centre keeps its screen height";
    EXPECT_STREQ("UNDO_ResizeTracks", w.undo.GetUndoSetName());
    w.undo.Undo();
    EXPECT_EQ(200, w.view.vScroll) << "undo gives the scroll back";
    w.undo.Redo();
    EXPECT_EQ(380, w.view.vScroll);
}

TEST(ArrangementZoom, ShowingEffectsLaysOutAndUndoes)
{
    ZoomWorld w;
    w.zoom.SetHeaderFacts([](int& depth, bool& grouped) {
        depth = 2;
        grouped = false;
    });
    w.zoom.ShowEffects(true, true, false);
    EXPECT_TRUE(w.view.layouts.empty()) << "unchanged and not forced: nothing";
    w.zoom.ShowEffects(false, true, false);
    EXPECT_FALSE(w.zoom.AreEffectsShown());
    ASSERT_EQ(1u, w.view.layouts.size());
    EXPECT_EQ(20 + 323 - 8, w.view.layouts[0]);
    EXPECT_STREQ("UNDO_ShowHideEffects", w.undo.GetUndoSetName());
    w.undo.Undo();
    EXPECT_TRUE(w.view.effectsShown);
    w.undo.Redo();
    EXPECT_FALSE(w.view.effectsShown);
    w.zoom.ShowEffects(false, false, true);
    EXPECT_EQ(2u, w.view.layouts.size()) << "forced lays out again";
}
