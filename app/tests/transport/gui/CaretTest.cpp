// The edit caret over a stand-in project and track list: snapping and the
// time at or below 0, take-lane, automation-lane and row extents, moving to a
// hidden track, collapsing the caret's folder, zoom, the strip below the
// tracks, and the dashed line drawn around the marked segment.
#include "TransportGuiSupport.h"
#include "CCaret.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
struct Track : transport::ICaretTrack
{
    int id = 0, bodyTop = 0, height = 60;
    bool shown = true, attached = true, autoShown = false;
    Track* parent = nullptr;
    std::vector<std::pair<int, int>> takeLanes;   // top, bottom (body relative)
    std::vector<std::pair<int, int>> autoLanes;   // top, height (body relative)
    int selectedTake = -2;
    int GetTrackId() override { return id; }
    bool IsShown() override { return shown; }
    ICaretTrack* GetParentTrack() override { return parent; }
    bool IsAttached() override { return attached; }
    int GetBodyTop() override { return bodyTop; }
    int GetHeight() override { return height; }
    int GetTakeLaneCount() override { return static_cast<int>(takeLanes.size()); }
    int GetTakeLaneTop(int lane) override { return takeLanes[lane].first; }
    int GetTakeLaneBottom(int lane) override { return takeLanes[lane].second; }
    void SetSelectedTakeLane(int lane) override { selectedTake = lane; }
    bool AutomationLanesShown() override { return autoShown; }
    int GetShownAutomationLaneCount() override { return autoShown ? static_cast<int>(autoLanes.size()) : 0; }
    bool HasAutomationLaneGui(int lane) override { return lane < static_cast<int>(autoLanes.size()); }
    int GetAutomationLaneTop(int lane) override { return autoLanes[lane].first; }
    int GetAutomationLaneHeight(int lane) override { return autoLanes[lane].second; }
    int GetRowOffset(int row) override { return bodyTop + 10 * row; }
    int GetRowHeight(int) override { return 10; }
};

struct Project : transport::ICaretProject, transport::ICaretTracks
{
    std::vector<std::unique_ptr<Track>> tracks;
    bool ruler = true, loading = false, selection = false;
    int snap = 0;
    double msPerPixel = 10.0;
    double editPosition = -1;
    std::vector<std::pair<double, int>> anchors;

    Track& Add(int id, int top, int height)
    {
        tracks.push_back(std::make_unique<Track>());
        tracks.back()->id = id;
        tracks.back()->bodyTop = top;
        tracks.back()->height = height;
        return *tracks.back();
    }
    // ICaretProject; tempo-adjusted time is twice the real time (60 BPM).
    bool HasRuler() override { return ruler; }
    ICaretTracks* GetTracks() override { return this; }
    int GetSnapSetting() override { return snap; }
    double SnapRealTime(double realTime, int) override { return std::round(realTime / 500.0) * 500.0; }
    double GetRealTime(double adjusted) override { return adjusted / 2; }
    double GetTempoAdjustedTime(double real) override { return real * 2; }
    double GetMsPerPixel() override { return msPerPixel; }
    bool HasTimeSelection() override { return selection; }
    void SetSelectionAnchor(double time, int y) override { anchors.emplace_back(time, y); }
    void SetEditPosition(double time) override { editPosition = time; }
    bool IsLoading() override { return loading; }
    // ICaretTracks
    transport::ICaretTrack* GetTrack(int index) override
    {
        return index >= 0 && index < static_cast<int>(tracks.size()) ? tracks[index].get() : nullptr;
    }
    int FindTrackIndex(int id) override
    {
        for (size_t i = 0; i < tracks.size(); ++i)
            if (tracks[i]->id == id)
                return static_cast<int>(i);
        return -1;
    }
    int IndexOf(transport::ICaretTrack* track) override
    {
        for (size_t i = 0; i < tracks.size(); ++i)
            if (tracks[i].get() == track)
                return static_cast<int>(i);
        return -1;
    }
    int GetTotalHeight() override
    {
        return tracks.empty() ? 0 : tracks.back()->bodyTop + tracks.back()->height;
    }
};
} // namespace

TEST(Caret, TimesSnapAndNeverGoBelowZero)
{
    Project project;
    CCaret caret(&project);
    struct Case
    {
        double time;
        bool noSnap;
        int snap;
        double time2, real;
    };
    const Case cases[] = {
        {-300, false, 3, 0, 0}, {-300, true, 0, 0, 0}, {0, false, 3, 0, 0},
        {2600, false, 3, 3000, 1500},   // real 1300 snaps to 1500
        {2600, true, 3, 2600, 1300},    // not snapped when told
        {2600, false, 0, 2600, 1300},   // snap off
    };
    for (const Case& c : cases)
    {
        project.snap = c.snap;
        caret.SetTime(c.time, c.noSnap);
        EXPECT_DOUBLE_EQ(caret.GetTime(), c.time2) << c.time << " " << c.noSnap << " " << c.snap;
        EXPECT_DOUBLE_EQ(caret.GetRealTimeValue(), c.real) << c.time;
        EXPECT_EQ(caret.GetX(), static_cast<int>(c.time2 / 10)) << c.time;
        EXPECT_DOUBLE_EQ(project.editPosition, c.time2);
    }

    project.snap = 3;
    caret.SetTimeFromRealTime(1234);   // never snapped
    EXPECT_DOUBLE_EQ(caret.GetTime(), 2468);
    EXPECT_EQ(caret.GetX(), 246);
    project.loading = true;
    caret.SetTimeFromRealTime(100);
    EXPECT_DOUBLE_EQ(project.editPosition, 2468) << "a loading project keeps its edit position";

    project.msPerPixel = 2;
    caret.Notify(CCaret::kZoomChanged, nullptr, nullptr);
    EXPECT_EQ(caret.GetX(), 100);

    project.ruler = false;
    caret.SetTime(5000, true);
    EXPECT_DOUBLE_EQ(caret.GetTime(), 200) << "without a ruler nothing moves";
}

TEST(Caret, ExtentsOfLanesRowsAndBodies)
{
    Project project;
    Track& plain = project.Add(11, 0, 60);
    Track& takes = project.Add(12, 60, 90);
    takes.takeLanes = {{0, 30}, {30, 60}, {60, 90}};
    Track& automated = project.Add(13, 150, 120);
    automated.autoLanes = {{60, 30}, {90, 30}};
    CCaret caret(&project);

    caret.MoveToTrack(1000, 0, 0, true, -1, -1);
    EXPECT_EQ(caret.GetTrackId(), 11);
    EXPECT_EQ(caret.GetTakeLaneIndex(), -1) << "no take lanes";
    EXPECT_EQ(caret.GetSegmentTop(), 0);
    EXPECT_EQ(caret.GetSegmentBottom(), 60);
    EXPECT_EQ(plain.selectedTake, -1);
    ASSERT_EQ(project.anchors.size(), 1u);
    EXPECT_EQ(project.anchors[0], std::make_pair(1000.0, 0));

    struct Case
    {
        int lane, row, expectLane, top, bottom;
    };
    const Case laneCases[] = {
        {7, -1, 2, 120, 150},    // past the last lane: the last
        {-1, -1, 0, 60, 90},     // negative without a row: lane 0
        {1, -1, 1, 90, 120},
    };
    for (const Case& c : laneCases)
    {
        caret.MoveToTrack(1000, 1, c.lane, true, -1, c.row);
        EXPECT_EQ(caret.GetTakeLaneIndex(), c.expectLane) << c.lane;
        EXPECT_EQ(caret.GetSegmentTop(), c.top) << c.lane;
        EXPECT_EQ(caret.GetSegmentBottom(), c.bottom) << c.lane;
        EXPECT_EQ(takes.selectedTake, c.expectLane);
    }

    // A row of a track without take lanes.
    caret.MoveToTrack(1000, 0, -1, true, -1, 2);
    EXPECT_EQ(caret.GetSegmentTop(), 20);
    EXPECT_EQ(caret.GetSegmentBottom(), 30);

    // Shown automation lanes: lane 0 when none is given, else the one given.
    automated.autoShown = true;
    caret.MoveToTrack(1000, 2, 0, true, -1, -1);
    EXPECT_EQ(caret.GetAutomationLaneIndex(), 0);
    EXPECT_EQ(caret.GetSegmentTop(), 210);
    EXPECT_EQ(caret.GetSegmentBottom(), 240);
    caret.MoveToTrack(1000, 2, 0, true, 1, -1);
    EXPECT_EQ(caret.GetSegmentTop(), 240);
    caret.MoveToTrack(1000, 2, 0, true, 5, -1);   // no such lane: the body
    EXPECT_EQ(caret.GetSegmentTop(), 150);
    EXPECT_EQ(caret.GetSegmentBottom(), 270);

    // A missing track index changes nothing but the stored lane values.
    caret.MoveToTrack(9000, 9, 0, true, -1, -1);
    EXPECT_EQ(caret.GetTrackId(), 13);
    EXPECT_DOUBLE_EQ(caret.GetTime(), 1000);

    // With a time selection the anchor stays.
    project.selection = true;
    const size_t anchors = project.anchors.size();
    caret.MoveToTrack(3000, 0, 0, true, -1, -1);
    EXPECT_EQ(project.anchors.size(), anchors);
    EXPECT_DOUBLE_EQ(project.editPosition, 3000);
}

TEST(Caret, HiddenTracksFoldersAndTheStripBelow)
{
    Project project;
    Track& folder = project.Add(1, 0, 40);
    Track& inner = project.Add(2, 40, 40);
    Track& child = project.Add(3, 80, 40);
    inner.parent = &folder;
    child.parent = &inner;
    CCaret caret(&project);
    caret.MoveToTrack(1000, 2, 0, true, -1, -1);
    ASSERT_EQ(caret.GetTrackId(), 3);

    // Moving again to the same column and extent changes nothing.
    const size_t anchors = project.anchors.size();
    child.shown = false;
    caret.MoveToTrack(1000, 2, 0, true, -1, -1);
    EXPECT_EQ(project.anchors.size(), anchors);

    // Collapsing: the nearest shown ancestor takes the caret.
    inner.shown = false;
    caret.Notify(CCaret::kFolderCollapsed, nullptr, nullptr);
    EXPECT_EQ(caret.GetTrackId(), 1);
    EXPECT_EQ(caret.GetSegmentTop(), 0);
    EXPECT_DOUBLE_EQ(caret.GetTime(), 1000);
    caret.Notify(CCaret::kFolderCollapsed, nullptr, nullptr);   // a shown track stays
    EXPECT_EQ(caret.GetTrackId(), 1);

    // A track that went away: the caret marks none.
    project.tracks.erase(project.tracks.begin());
    caret.RefreshTrack();
    EXPECT_EQ(caret.GetTrackIndex(), -1);
    EXPECT_EQ(caret.GetTrackId(), 0);

    caret.SetBelowTracks(true, 2600);
    EXPECT_TRUE(caret.IsBelowTracks());
    EXPECT_EQ(caret.GetHeight(), 120 + 50);
    caret.SetBelowTracks(false, -1);
    EXPECT_EQ(caret.GetHeight(), 120);
}

TEST(Caret, DashedOutsideTheMarkedSegment)
{
    if (!ctltest::HaveDisplay())
        GTEST_SKIP() << "no display";
    ASSERT_TRUE(ctltest::UseDefaultSkin());
    Project project;
    project.Add(1, 0, 40);
    project.Add(2, 40, 40);
    project.Add(3, 80, 40);
    KYRGuiObject area(200, 120);
    area.setOpaque(true);
    CCaret caret(&project);
    caret.SetSize(1, 120);
    area.AddChild(&caret, 0, 0);
    caret.MoveToTrack(500, 1, 0, true, -1, -1);
    ASSERT_EQ(caret.GetX(), 50);

    const juce::Image shot = area.createComponentSnapshot(area.getLocalBounds(), true, 1.0f);
    const juce::uint32 line = caret.GetColour().getARGB();
    // Dashes of 3 pixels and gaps of 3 above and below; none along the track.
    EXPECT_EQ(shot.getPixelAt(50, 0).getARGB(), line);
    EXPECT_EQ(shot.getPixelAt(50, 2).getARGB(), line);
    EXPECT_NE(shot.getPixelAt(50, 4).getARGB(), line);
    EXPECT_EQ(shot.getPixelAt(50, 6).getARGB(), line);
    for (int y = 40; y < 80; ++y)
        EXPECT_NE(shot.getPixelAt(50, y).getARGB(), line) << y;
    int below = 0;
    for (int y = 81; y < 120; ++y)
        below += shot.getPixelAt(50, y).getARGB() == line ? 1 : 0;
    EXPECT_GT(below, 15);
    EXPECT_LT(below, 25);

    transportgui::SavePng(shot, "edit-caret.png");
    area.RemoveChild(&caret, false);
}
