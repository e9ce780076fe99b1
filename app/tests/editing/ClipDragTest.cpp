// Dragging clips with the mouse on real tracks and clips: locked clips and
// their groups stay, lane distances to the anchor hold (new tracks below the
// last), snapping to a grid or to the pixel, limits, cancel, the copy
// modifier and crossfades after the drop; every drop is one undo set whose
// undo gives the saved bytes back.
#include "EditTestSupport.h"

#include "CAudioClip.h"
#include "TrackServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
struct DragWorld : edittest::SoundWorld
{
    DragWorld() : SoundWorld("Drag", "-c 1", "synth 1 sine 330") {}
    CAudioClip* Clip(CTrack* track, double start, int lane = 0)
    {
        CAudioClip* clip = SoundWorld::Clip(track, start, 300.0, false);
        if (lane != 0)
            clip->SetLaneIndex(lane, false);
        return clip;
    }
    double Step() const { return ZoomMsPerPixel(editor.GetZoomLevel()); }
    // A whole drag: start, a few moves, the drop at (dx, dy).
    void Drag(CClip* grabbed, int dx, int dy, bool copy = false, bool snap = true)
    {
        TClipDragRecord r;
        r.clip = grabbed;
        TClipDragOptions o;
        o.copy = copy;
        o.snap = snap;
        editor.OnClipDragStart(r, o);
        r.dx = dx / 2;
        r.dy = dy / 2;
        editor.UpdateClipDrag(r);
        r.dx = dx;
        r.dy = dy;
        editor.UpdateClipDrag(r);
        editor.OnClipDragEnd(r);
    }
    int LaneOf(const CClip* clip) const { return clip->GetTrack()->FindLaneIndex(clip->GetLaneID()); }
};

// A grid line every 500 ms.
struct HalfSecondGrid : IClipDragGrid
{
    bool on = true;
    bool IsSnapOn() const override { return on; }
    double SnapRealTime(double t) const override { return std::round(t / 500.0) * 500.0; }
};
} // namespace

TEST(DraggingClips, LockedClipsAndEveryClipOfTheirGroupStay)
{
    DragWorld w;
    ASSERT_TRUE(w.ok);
    CTrack* track = w.Append(kTrackAudio);
    CAudioClip* free1 = w.Clip(track, 1000);
    CAudioClip* locked = w.Clip(track, 2000);
    CAudioClip* grouped = w.Clip(track, 3000);
    CAudioClip* free2 = w.Clip(track, 4000);
    locked->SetGroup(7);
    grouped->SetGroup(7);
    locked->SetLocked(true, false);
    for (CClip* c : {static_cast<CClip*>(free1), static_cast<CClip*>(locked), static_cast<CClip*>(grouped)})
        w.editor.SelectClip(c, false);
    const auto before = w.SavedTracks();
    w.Drag(free2, 20, 0);
    const double shift = 20 * w.Step();
    EXPECT_NEAR(1000 + shift, free1->GetStartTime(false), 0.01);
    EXPECT_NEAR(4000 + shift, free2->GetStartTime(false), 0.01);
    EXPECT_NEAR(2000, locked->GetStartTime(false), 0.01);
    EXPECT_NEAR(3000, grouped->GetStartTime(false), 0.01) << "its group's locked clip keeps it in place";
    EXPECT_STREQ("UNDO_DragClips", w.undo.GetUndoSetName());
    w.ExpectUndoRedo(before, w.SavedTracks());
    EXPECT_FALSE(w.editor.IsDragging());
}

TEST(DraggingClips, LaneDistancesHoldAndANewTrackTakesTheClipsBelowTheLast)
{
    DragWorld w;
    ASSERT_TRUE(w.ok);
    CTrack* first = w.Append(kTrackAudio);
    first->InsertLane(false, false, -1, false, -1, false, false);
    first->InsertLane(false, false, -1, false, -1, false, false);
    ASSERT_EQ(3, first->GetLaneCount());
    CTrack* second = w.Append(kTrackAudio);
    CAudioClip* upper = w.Clip(first, 500, 2);
    CAudioClip* lower = w.Clip(second, 900, 0);
    ASSERT_EQ(2, w.LaneOf(upper));
    upper->SetGroup(3);
    w.editor.SelectClip(lower, false);
    const auto before = w.SavedTracks();
    const int laneHeight = w.editList.trackHeight / 3;
    w.Drag(upper, 0, laneHeight);
    ASSERT_EQ(3, w.editList.GetTrackCount()) << "the lower clip ran out of tracks";
    EXPECT_EQ(second, upper->GetTrack());
    EXPECT_EQ(0, w.LaneOf(upper));
    CTrack* added = w.editList.GetTrack(2);
    EXPECT_EQ(kTrackAudio, added->GetKind());
    EXPECT_EQ(added, lower->GetTrack());
    EXPECT_EQ(1, w.editor.LaneDistance(upper, lower));
    EXPECT_EQ(3u, upper->GetGroup()) << "a clip keeps its group on another track";
    EXPECT_NEAR(500, upper->GetStartTime(false), 0.01) << "a vertical drag keeps the times";
    EXPECT_NEAR(900, lower->GetStartTime(false), 0.01);
    const auto after = w.SavedTracks();
    w.undo.Undo();
    EXPECT_EQ(2, w.editList.GetTrackCount()) << "the new track goes with the same undo";
    EXPECT_EQ(first, upper->GetTrack());
    w.undo.Redo();
    w.undo.Undo();
    EXPECT_TRUE(before == w.SavedTracks());
    w.undo.Redo();
    EXPECT_TRUE(after == w.SavedTracks());
}

TEST(DraggingClips, SnapPutsTheSnapPointOnTheGridElseThePixelTime)
{
    struct Case
    {
        bool gridOn;
        bool recordSnaps;
        double snapOffset;
        int dx;
        double expectedStart; // < 0: the exact pixel time
    };
    const Case cases[] = {
        {true, true, 0.0, 23, 1500.0},  {true, true, 100.0, 23, 1400.0}, {true, true, 0.0, -7, 1000.0},
        {false, true, 0.0, 23, -1.0},   {true, false, 0.0, 23, -1.0},
    };
    for (const Case& k : cases)
    {
        DragWorld w;
        ASSERT_TRUE(w.ok);
        w.editor.SetZoomLevel(8);
        HalfSecondGrid grid;
        grid.on = k.gridOn;
        w.editor.SetDragGrid(&grid);
        CTrack* track = w.Append(kTrackAudio);
        CAudioClip* clip = w.Clip(track, 1000);
        if (k.snapOffset > 0)
            clip->SetSnapOffset(k.snapOffset, false, false);
        w.Drag(clip, k.dx, 0, false, k.recordSnaps);
        const double pixelTime = (std::lround(1000.0 / w.Step()) + k.dx) * w.Step();
        const double expected = k.expectedStart >= 0 ? k.expectedStart : pixelTime;
        EXPECT_NEAR(expected, clip->GetStartTime(false), 0.01)
            << "grid " << k.gridOn << " snap " << k.recordSnaps << " offset " << k.snapOffset << " dx " << k.dx;
    }
}

TEST(DraggingClips, NoClipGoesLeftOfTheStartOrAboveTheTracks)
{
    DragWorld w;
    ASSERT_TRUE(w.ok);
    CTrack* first = w.Append(kTrackAudio);
    CTrack* second = w.Append(kTrackAudio);
    CAudioClip* early = w.Clip(second, 200);
    CAudioClip* late = w.Clip(second, 2000);
    w.editor.SelectClip(early, false);
    w.Drag(late, -100000, -100000);
    EXPECT_NEAR(0.0, early->GetStartTime(false), w.Step());
    EXPECT_NEAR(1800.0, late->GetStartTime(false), w.Step()) << "the clips keep their spacing";
    EXPECT_EQ(first, early->GetTrack());
    EXPECT_EQ(first, late->GetTrack());
}

TEST(DraggingClips, CancelAndAnUnmovedDropChangeNothing)
{
    DragWorld w;
    ASSERT_TRUE(w.ok);
    CTrack* track = w.Append(kTrackAudio);
    w.Append(kTrackAudio);
    CAudioClip* clip = w.Clip(track, 1000);
    const auto before = w.SavedTracks();
    const int undoNodes = w.undo.NumUndoNodes();

    TClipDragRecord r;
    r.clip = clip;
    w.editor.OnClipDragStart(r, {});
    r.dx = 40;
    r.dy = 90;
    w.editor.UpdateClipDrag(r);
    EXPECT_TRUE(w.editor.IsClipDragged(clip));
    int x = 0;
    int y = 0;
    ASSERT_TRUE(w.editor.GetDraggedClipPosition(clip, x, y));
    EXPECT_EQ(static_cast<int>(std::lround(1000 / w.Step())) + 40, x);
    EXPECT_EQ(w.editList.trackHeight + 1, y) << "it floats over the lane it aims at";
    w.editor.CancelClipDrag();
    EXPECT_FALSE(w.editor.IsClipDragged(clip));
    EXPECT_TRUE(before == w.SavedTracks());

    w.Drag(clip, 0, 5);
    EXPECT_TRUE(before == w.SavedTracks());
    EXPECT_EQ(undoNodes, w.undo.NumUndoNodes()) << "no undo set for a drop that moved nothing";
}

TEST(DraggingClips, TheCopyModifierLeavesTheClipAndDropsACopyOnTheTargetLane)
{
    DragWorld w;
    ASSERT_TRUE(w.ok);
    CTrack* first = w.Append(kTrackAudio);
    CTrack* second = w.Append(kTrackAudio);
    CAudioClip* clip = w.Clip(first, 1000);
    w.editor.SelectClip(clip, true);
    const auto before = w.SavedTracks();
    w.Drag(clip, 10, w.editList.trackHeight, true);
    EXPECT_EQ(first, clip->GetTrack());
    EXPECT_NEAR(1000, clip->GetStartTime(false), 0.01);
    ASSERT_EQ(1u, w.editor.GetSelectedClips().size());
    CClip* copy = w.editor.GetSelectedClips().front();
    EXPECT_NE(clip, copy);
    EXPECT_EQ(second, copy->GetTrack());
    EXPECT_NEAR(1000 + 10 * w.Step(), copy->GetStartTime(false), 0.01);
    EXPECT_NEAR(clip->GetLength(), copy->GetLength(), 0.01);
    EXPECT_STREQ("UNDO_DragClip", w.undo.GetUndoSetName());
    w.ExpectUndoRedo(before, w.SavedTracks());
}

TEST(DraggingClips, ADropOverlappingAClipCrossfadesAndUndoRemovesTheFades)
{
    DragWorld w;
    ASSERT_TRUE(w.ok);
    CTrack* first = w.Append(kTrackAudio);
    CTrack* second = w.Append(kTrackAudio);
    CAudioClip* staying = w.Clip(second, 1000);
    CAudioClip* dragged = w.Clip(first, 1000);
    const auto before = w.SavedTracks();
    // 200 ms later onto the second track: 100 ms of overlap.
    const int dx = static_cast<int>(std::lround(200.0 / w.Step()));
    w.Drag(dragged, dx, w.editList.trackHeight);
    ASSERT_EQ(second, dragged->GetTrack());
    const int overlap = static_cast<int>(std::lround(1300 - dragged->GetStartTime(false)));
    EXPECT_EQ(overlap, staying->fadeOutLength);
    EXPECT_EQ(overlap, dragged->fadeInLength);
    w.ExpectUndoRedo(before, w.SavedTracks());
    w.undo.Undo();
    EXPECT_EQ(0, staying->fadeOutLength);
}
