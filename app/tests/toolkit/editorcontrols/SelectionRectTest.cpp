#include "editorcontrols/CSelRectUndo.h"
#include "editorcontrols/CTrackSelRect.h"

#include "utilities/CUndoMgr.h"
#include "utilities/Observable.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Three tracks of 50 pixels: 1 (id 11) with two region rows of 10, 2 (id 12)
// with two automation lanes of 20 below a 10-pixel header, 3 (id 13) with two
// take lanes of 20. Tempo: arrangement time = 2 x real time. Snap: 100 ms.
class SelProject : public ISelRectProject
{
public:
    CUndoMgr undo;
    CSelRect* trackRect = nullptr;
    CSelRect* timelineRect = nullptr;
    std::vector<TSelTrackRows> tracks;
    int snapSetting = 1;
    int snapCalls = 0;
    int deselectCalls = 0;
    int rangeUpdates = 0;
    int windowInvalidations = 0;

    SelProject()
    {
        TSelTrackRows a;
        a.id = 11, a.top = 0, a.bottom = 50;
        a.regionRows = {{0, 10}, {10, 10}};
        TSelTrackRows b;
        b.id = 12, b.top = 50, b.bottom = 100;
        b.automationLanes = {{10, 20, true, true}, {30, 20, true, true}};
        TSelTrackRows c;
        c.id = 13, c.top = 100, c.bottom = 150;
        c.takeLanes = {{0, 20}, {20, 20}};
        tracks = {a, b, c};
    }
    CUndoMgr* GetUndoManager() override { return &undo; }
    CSelRect* GetTrackSelRect() override { return trackRect; }
    CSelRect* GetTimelineSelRect() override { return timelineRect; }
    void InvalidateProjectWindow() override { ++windowInvalidations; }
    void DeselectAll(bool) override { ++deselectCalls; }
    void UpdateRangeSelections() override { ++rangeUpdates; }
    double GetRealTime(double adjusted) override { return adjusted / 2.0; }
    double GetTempoAdjustedTime(double real) override { return real * 2.0; }
    int GetSnapSetting() override { return snapSetting; }
    int GetTimeGridHeight() override { return 24; }
    double SnapTime(double real, bool, int setting) override
    {
        ++snapCalls;
        return setting == 0 || real <= 0.0 ? std::max(real, 0.0) : std::round(real / 100.0) * 100.0;
    }
    bool HasTrackList() override { return true; }
    int GetTrackCount() override { return static_cast<int>(tracks.size()); }
    bool GetTrackRows(int index, TSelTrackRows& rows) override
    {
        if (index < 0 || index >= GetTrackCount())
            return false;
        rows = tracks[static_cast<size_t>(index)];
        return true;
    }
    int FindTrackIndexById(std::int32_t id) override
    {
        for (size_t i = 0; i < tracks.size(); ++i)
            if (tracks[i].id == id)
                return static_cast<int>(i);
        return -1;
    }
};

class CountingSelRect : public CSelRect
{
public:
    void Invalidate(const RECT* rect) override
    {
        ++invalidations;
        CSelRect::Invalidate(rect);
    }
    int invalidations = 0;
};

juce::Rectangle<int> Bounds(const KYRGuiObject& o) { return {o.GetX(), o.GetY(), o.GetWidth(), o.GetHeight()}; }
} // namespace

TEST(SelectionRect, PixelRectangleInAnyOrder)
{
    SetSelRectProject(nullptr);
    CSelRect ordered, reversed;
    ordered.SetTimePerPixel(10.0);
    reversed.SetTimePerPixel(10.0);
    ordered.SetFromPixelRect({20, -5, 60, 40}, false);
    reversed.SetFromPixelRect({60, 40, 20, -5}, false);
    for (CSelRect* r : {&ordered, &reversed})
    {
        EXPECT_TRUE(r->IsActive());
        EXPECT_TRUE(r->IsShown());
        EXPECT_DOUBLE_EQ(r->GetStart(), 200.0);
        EXPECT_DOUBLE_EQ(r->GetEnd(), 600.0);
        EXPECT_EQ(r->GetSelTop(), 0);
        EXPECT_EQ(r->GetSelBottom(), 40);
        EXPECT_EQ(Bounds(*r), juce::Rectangle<int>(20, 0, 40, 40));
    }
    bool clicks = true, childClicks = true;
    ordered.getInterceptsMouseClicks(clicks, childClicks);
    EXPECT_FALSE(clicks);
    EXPECT_FALSE(childClicks);
    EXPECT_EQ(ordered.GetLayer(), CSelRect::kLayer);
}

TEST(SelectionRect, SameBoundsInvalidateNothingAndRangeKeepsExactTimes)
{
    SetSelRectProject(nullptr);
    CountingSelRect r;
    r.SetTimePerPixel(10.0);
    r.SelectRange(205.0, 599.0, 0, 30, false);
    EXPECT_DOUBLE_EQ(r.GetStart(), 205.0);
    EXPECT_DOUBLE_EQ(r.GetEnd(), 599.0);
    EXPECT_EQ(Bounds(r), juce::Rectangle<int>(20, 0, 39, 30));
    r.invalidations = 0;
    r.SelectRange(209.0, 591.0, 0, 30, false);   // the same pixels
    EXPECT_EQ(r.invalidations, 0);
    r.SelectRange(300.0, 591.0, 0, 30, false);
    EXPECT_GE(r.invalidations, 8);   // at least the four edges of the old and of the new bounds
}

TEST(SelectionRect, ExtendingNeverMovesTheAnchor)
{
    SetSelRectProject(nullptr);
    CSelRect r;
    r.SetTimePerPixel(2.0);
    r.SetAnchor(-30.0, 40);
    EXPECT_DOUBLE_EQ(r.GetAnchorTime(), 0.0);
    EXPECT_FALSE(r.IsShown());   // setting the anchor does not show it
    r.SetAnchor(500.0, 40);
    r.ExtendTo(120.0, 10, true);
    EXPECT_DOUBLE_EQ(r.GetStart(), 120.0);
    EXPECT_DOUBLE_EQ(r.GetEnd(), 500.0);
    EXPECT_EQ(r.GetSelTop(), 10);
    EXPECT_EQ(r.GetSelBottom(), 40);
    EXPECT_DOUBLE_EQ(r.GetAnchorTime(), 500.0);
    r.ExtendToPoint({400, 70}, false);
    EXPECT_DOUBLE_EQ(r.GetStart(), 500.0);
    EXPECT_DOUBLE_EQ(r.GetEnd(), 800.0);
    EXPECT_EQ(r.GetSelBottom(), 70);
}

TEST(SelectionRect, ZoomNotifications)
{
    SetSelRectProject(nullptr);
    Observable zoom;
    CSelRect shown, hidden;
    zoom.AddObserver(&shown);
    zoom.AddObserver(&hidden);
    shown.SetTimePerPixel(10.0);
    shown.SelectRange(1000.0, 2000.0, 5, 25, false);
    hidden.SelectRange(1000.0, 2000.0, 5, 25, false);
    hidden.SetActive(false, false);
    const juce::Rectangle<int> hiddenBefore = Bounds(hidden);
    zoom.SendNotification(CSelRect::kZoomChanged, reinterpret_cast<void*>(std::intptr_t{20}));
    EXPECT_EQ(Bounds(shown), juce::Rectangle<int>(50, 5, 50, 20));
    EXPECT_EQ(Bounds(hidden), hiddenBefore);
    EXPECT_DOUBLE_EQ(hidden.GetTimePerPixel(), 20.0);
    double editorZoom = 4.0;
    zoom.SendNotification(CSelRect::kEditorZoomChanged, &editorZoom);
    EXPECT_EQ(Bounds(shown), juce::Rectangle<int>(250, 5, 250, 20));
    zoom.SendNotification(CSelRect::kZoomChanged, nullptr);   // a zoom of 0 is refused
    EXPECT_DOUBLE_EQ(shown.GetTimePerPixel(), 4.0);
    zoom.RemoveObserver(&shown);
    zoom.RemoveObserver(&hidden);

    // The audio editor's rectangle reads its editor and ignores zoom messages.
    struct Editor : ISelRectAudioEditor
    {
        double GetCurrentTimePerPixel() override { return 5.0; }
        double SnapTime(double t, bool, bool, int reach, bool, bool) override { return reach == 100 ? std::floor(t / 50) * 50 : t; }
    } editor;
    CSelRectAudio audio(&editor);
    audio.SelectRange(130.0, 390.0, 0, 10, true);
    EXPECT_DOUBLE_EQ(audio.GetStart(), 100.0);
    EXPECT_DOUBLE_EQ(audio.GetEnd(), 350.0);
    EXPECT_EQ(Bounds(audio), juce::Rectangle<int>(20, 0, 50, 10));
    zoom.AddObserver(&audio);
    zoom.SendNotification(CSelRect::kZoomChanged, reinterpret_cast<void*>(std::intptr_t{50}));
    EXPECT_EQ(Bounds(audio), juce::Rectangle<int>(20, 0, 50, 10));
    zoom.RemoveObserver(&audio);
}

TEST(SelectionRect, PaintColoursFollowFocusAndLook)
{
    SetSelRectProject(nullptr);
    CSelRect r;
    r.SetAlternateLook(true);
    r.SetFocused(false);
    EXPECT_EQ(r.GetPaintFill().getAlpha(), juce::Colour(0xFFFFFFFFu).withAlpha(0.3f).getAlpha());
    r.SetTimePerPixel(1.0);
    r.SelectRange(0.0, 100000.0, 0, 40, false);   // far wider than anything painted
    juce::Image image(juce::Image::ARGB, 60, 40, true);
    {
        juce::Graphics g(image);
        r.paint(g);
    }
    EXPECT_GT(image.getPixelAt(30, 20).getAlpha(), 0);
}

TEST(TrackSelectionRect, SnapsToRowsAndGrid)
{
    SelProject project;
    SetSelRectProject(&project);
    CTrackSelRect r;
    project.trackRect = &r;
    r.SetTimePerPixel(10.0);
    EXPECT_EQ(r.firstTrackId, 11);
    EXPECT_EQ(r.lastTrackIndex, 2);
    EXPECT_EQ(r.lastTrackId, 13);

    // Inside track 2's second automation lane down to track 3's second take lane.
    double start = 330.0, end = 0.0;
    int top = 85, bottom = 125;
    project.snapCalls = 0;
    r.SnapRange(&start, &end, &top, &bottom);
    EXPECT_DOUBLE_EQ(start, 400.0);   // 165 real -> 200 real -> 400
    EXPECT_DOUBLE_EQ(end, 0.0);       // 0 is not snapped
    EXPECT_EQ(project.snapCalls, 1);
    EXPECT_EQ(r.firstTrackIndex, 1);
    EXPECT_EQ(r.firstAutomationLane, 1);
    EXPECT_EQ(top, 50 + 30 + 1);
    EXPECT_EQ(r.lastTrackIndex, 2);
    EXPECT_EQ(r.lastTakeLane, 1);
    EXPECT_EQ(bottom, 100 + 40 - 1);

    // Snap setting 0 snaps nothing; a bottom below the last track gives its bottom.
    project.snapSetting = 0;
    start = 333.0, end = 777.0, top = 5, bottom = 900;
    project.snapCalls = 0;
    r.SnapRange(&start, &end, &top, &bottom);
    EXPECT_EQ(project.snapCalls, 0);
    EXPECT_DOUBLE_EQ(start, 333.0);
    EXPECT_EQ(r.firstRegionRow, 0);
    EXPECT_EQ(top, 0);
    EXPECT_EQ(r.lastTrackIndex, 2);
    EXPECT_EQ(bottom, 149);

    r.SelectRange(-50.0, 1000.0, 60, 400, false);
    EXPECT_DOUBLE_EQ(r.startRealTime, 0.0);
    EXPECT_DOUBLE_EQ(r.endRealTime, 500.0);
    EXPECT_EQ(r.firstTrackId, 12);
    EXPECT_EQ(r.lastTrackId, 13);
    EXPECT_TRUE(r.IsShown());
    EXPECT_EQ(r.lastTakeLane, 1);   // below every take lane: the last one
    EXPECT_EQ(Bounds(r), juce::Rectangle<int>(0, 60, 100, 80));
    SetSelRectProject(nullptr);
}

TEST(TrackSelectionRect, LayoutAfterTracksChange)
{
    SelProject project;
    SetSelRectProject(&project);
    project.snapSetting = 0;
    CTrackSelRect r;
    r.SetTimePerPixel(10.0);
    r.SelectRange(0.0, 200.0, 65, 135, false);   // from lane 0 of track 2 to take lane 1 of track 3
    EXPECT_EQ(r.firstAutomationLane, 0);
    EXPECT_EQ(Bounds(r), juce::Rectangle<int>(0, 60, 20, 80));

    // The lane was hidden and the last track removed.
    project.tracks[1].automationLanes[0].visible = false;
    project.tracks.pop_back();
    r.UpdateGeometry();
    EXPECT_EQ(r.firstAutomationLane, -1);
    EXPECT_EQ(r.lastTrackIndex, 1);
    EXPECT_EQ(r.lastTrackId, 12);
    EXPECT_EQ(Bounds(r), juce::Rectangle<int>(0, 50, 20, 50));

    // A drag that starts in a region row keeps to that row of that track.
    r.SetAnchor(100.0, 15);
    EXPECT_TRUE(r.IsRegionRowMode());
    EXPECT_EQ(r.GetRowKind(), 0);
    EXPECT_TRUE(r.HasAlternateLook());
    r.SetExtending(true);
    r.ExtendTo(300.0, 90, false);
    EXPECT_EQ(r.firstTrackIndex, 0);
    EXPECT_EQ(r.lastTrackIndex, 0);
    EXPECT_EQ(r.firstRegionRow, 1);
    EXPECT_EQ(Bounds(r), juce::Rectangle<int>(10, 10, 20, 10));   // row 1 of track 1 only
    r.SetExtending(false);
    r.SetAnchor(0.0, 70);
    EXPECT_FALSE(r.IsRegionRowMode());
    EXPECT_EQ(r.GetRowKind(), 3);
    SetSelRectProject(nullptr);
}

TEST(TrackSelectionRect, ClearingWithUndoRestoresBothSelections)
{
    SelProject project;
    SetSelRectProject(&project);
    CTrackSelRect r;
    CSelRect timeline;
    project.trackRect = &r;
    project.timelineRect = &timeline;
    r.SetTimePerPixel(10.0);
    timeline.SetTimePerPixel(10.0);
    r.SelectRange(400.0, 800.0, 60, 140, false);
    timeline.SelectRange(400.0, 800.0, 0, 24, false);
    const juce::Rectangle<int> shownBounds = Bounds(r);

    project.undo.NextUndoSet("UNDO_ClearSelection");
    r.SetActive(false, true);
    EXPECT_FALSE(r.IsShown());
    EXPECT_EQ(project.windowInvalidations, 1);
    timeline.SetActive(false, false);
    ASSERT_EQ(project.undo.NumUndoNodes(), 1);

    project.undo.Undo();
    EXPECT_TRUE(r.IsShown());
    EXPECT_TRUE(r.IsActive());
    EXPECT_TRUE(timeline.IsShown());
    EXPECT_EQ(Bounds(r), shownBounds);
    EXPECT_DOUBLE_EQ(timeline.GetStart(), 400.0);
    EXPECT_EQ(timeline.GetSelBottom(), 24);
    EXPECT_EQ(project.rangeUpdates, 1);
    EXPECT_EQ(project.deselectCalls, 0);

    project.undo.Redo();
    EXPECT_FALSE(r.IsShown());
    EXPECT_FALSE(timeline.IsShown());
    EXPECT_EQ(project.rangeUpdates, 2);

    // A record made while showing asks the project to deselect in both directions.
    CSelRect other;
    other.SetTimePerPixel(10.0);
    project.undo.NextUndoSet("UNDO_Select");
    other.SelectRange(0.0, 100.0, 0, 10, false);
    other.SetActive(true, true);
    project.undo.Undo();
    EXPECT_FALSE(other.IsShown());
    EXPECT_EQ(project.deselectCalls, 1);
    project.undo.Redo();
    EXPECT_TRUE(other.IsShown());
    EXPECT_EQ(project.deselectCalls, 2);
    SetSelRectProject(nullptr);
}
