// Editing on the lane body: the point operations with their undo entries
// (zero-length ranges act on one time, removal records only what it removes,
// the edited flag stays while points do) and the mouse gestures.
#include "AutomationLaneTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace lanetest;

namespace
{
class Editing : public ::testing::Test, public LaneFixture
{
protected:
    Editing()
    {
        for (auto [t, v] : {std::pair{1000.0, 0.5}, {2000.0, 1.5}, {3000.0, 1.0}})
            track->volume.Insert(t, v, TrackEnvLineLinear, 0.5, 0.5, -1);
    }
    CTrackEnvelope& V() { return track->volume; }
    // Toolkit events at a body position.
    void Press(int x, int y, int mods = 0) { Body().OnMouse(kLaneMouseDown, {x, y}, mods); }
    void Drag(int x, int y, int mods = 0) { Body().OnMouse(kLaneMouseMove, {x, y}, mods); }
    void Release(int x, int y, int mods = 0) { Body().OnMouse(kLaneMouseUp, {x, y}, mods); }
};
} // namespace

TEST_F(Editing, ZeroLengthRangesActOnThatTimeOnly)
{
    const Points before = PointsOf(V());
    NewSet();
    EXPECT_EQ(Body().RemovePointsInRange(true, 2000.0, 2000.0), 1);
    EXPECT_EQ(PointsOf(V()), (Points{{0, 1}, {1000, 0.5}, {3000, 1}})) << "a clicked point, not the whole lane";
    EXPECT_TRUE(V().HasBeenEdited()) << "points remain, so the envelope stays edited";
    environment.undo.Undo();
    EXPECT_EQ(PointsOf(V()), before);

    NewSet();
    EXPECT_EQ(Body().InvertRange(1000.0, 1000.0), 1);
    EXPECT_EQ(PointsOf(V()), (Points{{0, 1}, {1000, 1.5}, {2000, 1.5}, {3000, 1}})) << "2 x 1 - 0.5";
    environment.undo.Undo();
    EXPECT_EQ(PointsOf(V()), before);

    // Only a negative start means everything.
    NewSet();
    EXPECT_EQ(Body().RemovePointsInRange(true, -1.0, -1.0), 3);
    EXPECT_EQ(PointsOf(V()), (Points{{0, 1}}));
    EXPECT_FALSE(V().HasBeenEdited()) << "back to default";
    environment.undo.Undo();
    EXPECT_EQ(PointsOf(V()), before);
}

TEST_F(Editing, RemovingRecordsOnlyWhatIsRemoved)
{
    const Points before = PointsOf(V());
    NewSet();
    EXPECT_FALSE(Body().RemovePoint(1500.0)) << "no point stands exactly there";
    EXPECT_EQ(PointsOf(V()), before);
    environment.undo.Undo();
    EXPECT_EQ(PointsOf(V()), before) << "undo inserts no duplicate of the point before";

    NewSet();
    EXPECT_TRUE(Body().RemovePoint(2000.0));
    environment.undo.Undo();
    EXPECT_EQ(PointsOf(V()), before);

    // The first point is reset, never removed.
    V().Edit(*[&] {
        static CTrackEnvelopePoint p;
        p = *V().GetPointAtIndex(0);
        p.Value = 0.2;
        return &p;
    }());
    NewSet();
    EXPECT_TRUE(Body().RemovePointByIndex(0, true));
    EXPECT_EQ(V().GetNumPoints(), 4);
    EXPECT_DOUBLE_EQ(V().GetPointAtIndex(0)->Value, 1.0);
    environment.undo.Undo();
    EXPECT_DOUBLE_EQ(V().GetPointAtIndex(0)->Value, 0.2);
}

TEST_F(Editing, EditPointByIdKeepsTheIdAndUndoes)
{
    const std::int32_t id = V().GetPointAtIndex(2)->UniqueID;
    CTrackEnvelopePoint moved = *V().GetPointAtIndex(2);
    moved.Time = 2500.0;
    moved.Value = 0.25;
    NewSet();
    const int index = Body().EditPoint(id, moved);
    ASSERT_GE(index, 0);
    EXPECT_EQ(V().GetPointAtIndex(index)->UniqueID, id);
    EXPECT_EQ(V().GetPointAtIndex(index)->Time, 2500.0);
    EXPECT_EQ(Body().EditPoint(id, *V().GetPointAtIndex(index)), index) << "no change";
    environment.undo.Undo();
    EXPECT_EQ(V().GetEnvelopePointAtTime(2000.0)->Value, 1.5);
    EXPECT_EQ(V().GetEnvelopePointAtTime(2500.0), nullptr);
    EXPECT_EQ(Body().EditPoint(99999, moved), -1);
}

TEST_F(Editing, AClickOnALineAddsAPointOnIt)
{
    // 1000 ms (0.5) to 2000 ms (1.5): at 1500 ms the line is at 1.0, row 50.
    const TLaneHit hit = Body().HitTestEnvelope({130, 60});
    ASSERT_EQ(hit.kind, kHitLine) << "row 60 lies on the line at column 130";
    const double lineValue = V().GetValueAtRealTimeOffset(1300.0);
    Press(130, 60);
    Release(130, 60);
    ASSERT_NE(V().GetEnvelopePointAtTime(1300.0), nullptr);
    EXPECT_NEAR(V().GetEnvelopePointAtTime(1300.0)->Value, lineValue, 1e-9);
    EXPECT_NEAR(V().GetValueAtRealTimeOffset(1700.0), 1.2, 1e-9) << "the line itself is unchanged";
    environment.undo.Undo();
    EXPECT_EQ(V().GetEnvelopePointAtTime(1300.0), nullptr);
}

TEST_F(Editing, DraggedPointsStopShortOfNeighboursUntilPushedPast)
{
    // The point at 2000 ms (column 200, row 25) dragged left towards 1000 ms.
    Press(200, 25);
    ASSERT_EQ(Body().hitKind, kHitPoint);
    EXPECT_EQ(Body().dragMinTime, 1001.0);
    EXPECT_EQ(Body().dragMaxTime, 2999.0);
    Drag(95, 25); // 950 ms: within 16 px (160 ms) of the limit
    Release(95, 25);
    ASSERT_NE(V().GetEnvelopePointAtTime(1001.0), nullptr) << "held 1 ms after its neighbour";
    EXPECT_EQ(V().GetNumPoints(), 4);

    environment.undo.Undo();
    Press(200, 25);
    Drag(60, 25); // 600 ms: more than 160 ms past the limit
    Release(60, 25);
    EXPECT_EQ(V().GetEnvelopePointAtTime(1000.0), nullptr) << "the passed point is gone";
    ASSERT_NE(V().GetEnvelopePointAtTime(600.0), nullptr);
    EXPECT_EQ(V().GetNumPoints(), 3);
}

TEST_F(Editing, AltClickDeletesButNeverTheFirstPoint)
{
    Press(100, 75, kLaneAlt);
    Release(100, 75, kLaneAlt);
    EXPECT_EQ(V().GetEnvelopePointAtTime(1000.0), nullptr);

    const Points before = PointsOf(V());
    Press(0, 50, kLaneAlt);
    Drag(40, 90, kLaneAlt);
    Release(40, 90, kLaneAlt);
    EXPECT_EQ(PointsOf(V()), before) << "the first point stays and later moves of the press do nothing";
}

TEST_F(Editing, CtrlClickAddsAtThePointerAndClicksSelect)
{
    Press(250, 80, kLaneCtrl);
    Release(250, 80, kLaneCtrl);
    ASSERT_NE(V().GetEnvelopePointAtTime(2500.0), nullptr);
    EXPECT_NEAR(V().GetEnvelopePointAtTime(2500.0)->Value, 0.4, 1e-9) << "row 80 of 100 on 0..2";

    // A click on a point selects it alone; Ctrl toggles it.
    Press(100, 75);
    Release(100, 75);
    EXPECT_EQ(Body().GetSelectedPointCount(), 1);
    Press(300, 50, kLaneCtrl);
    Release(300, 50, kLaneCtrl);
    EXPECT_EQ(Body().GetSelectedPointCount(), 2);
    Press(300, 50, kLaneCtrl);
    Release(300, 50, kLaneCtrl);
    EXPECT_EQ(Body().GetSelectedPointCount(), 1);
}

TEST_F(Editing, ShiftDragRaisesBothPointsOfASegment)
{
    // The segment 2000 (1.5) .. 3000 (1.0), Shift on its line at 2200 ms
    // (its middle holds the bend handle).
    EXPECT_EQ(Body().HitTestEnvelope({250, 37}).kind, kHitCurveHandle);
    const TLaneHit hit = Body().HitTestEnvelope({220, 30});
    ASSERT_EQ(hit.kind, kHitLine);
    Press(220, 30, kLaneShift);
    Drag(220, 20, kLaneShift);
    Release(220, 20, kLaneShift);
    EXPECT_NEAR(V().GetEnvelopePointAtTime(2000.0)->Value, 1.7, 1e-9) << "10 rows = 0.2";
    EXPECT_NEAR(V().GetEnvelopePointAtTime(3000.0)->Value, 1.2, 1e-9);
    EXPECT_NEAR(V().GetEnvelopePointAtTime(1000.0)->Value, 0.5, 1e-9);
}

TEST_F(Editing, ABendReleasedNearTheLineIsStraight)
{
    CTrackEnvelopePoint curved = *V().GetPointAtIndex(1);
    curved.LineType = TrackEnvLineCurve;
    V().Edit(curved);
    Body().hitKind = kHitCurveHandle;
    Body().activePoint = 1;
    Body().dragging = true;
    Body().pivotBounds = {104.0f, 28.0f, 100.0f, 50.0f};
    // On the diagonal: offset 0.5, value 0.51 (within 0.07) -> straight.
    Body().pivotDragX = 154;
    Body().pivotDragY = 52;
    Release(154, 52);
    EXPECT_EQ(V().GetPointAtIndex(1)->LineType, TrackEnvLineLinear);
    EXPECT_EQ(V().GetPointAtIndex(1)->PivotX, 0.5);

    V().Edit(curved);
    Body().hitKind = kHitCurveHandle;
    Body().activePoint = 1;
    Body().dragging = true;
    Body().pivotDragX = 124; // offset 0.2, value 0.8
    Body().pivotDragY = 37;
    Release(124, 37);
    EXPECT_EQ(V().GetPointAtIndex(1)->LineType, TrackEnvLineCurve);
    EXPECT_NEAR(V().GetPointAtIndex(1)->PivotX, 0.2, 1e-9);
    EXPECT_NEAR(V().GetPointAtIndex(1)->PivotY, 0.8, 1e-9);
}

TEST(EditingUntouched, UndoMakesAnUntouchedEnvelopeUntouchedAgain)
{
    LaneFixture f;
    CTrackEnvelope& v = f.track->volume;
    ASSERT_FALSE(v.HasBeenEdited());
    f.NewSet();
    f.Body().OnMouse(kLaneMouseDown, {250, 80}, kLaneCtrl);
    f.Body().OnMouse(kLaneMouseUp, {250, 80}, kLaneCtrl);
    ASSERT_EQ(v.GetNumPoints(), 2);
    EXPECT_TRUE(v.HasBeenEdited());
    f.environment.undo.Undo();
    EXPECT_EQ(v.GetNumPoints(), 1);
    EXPECT_FALSE(v.HasBeenEdited()) << "the lane shows the control's value again";
    EXPECT_TRUE(f.Body().UsesInitialValue());
}
