// The loop and punch range controls: the minimum length, unchanged ranges,
// the first change of a never-set range, undo of changes and of show/hide,
// shades made once, handle drags stopped before the other end, bar drags that
// keep the length, locked handles, and the 3-pixel distance at coarse zoom.
#include "ArrangementGuiSupport.h"

#include "TransportServices.h"

#include <thread>

namespace
{
using arrgui::NoEvent;

struct Fixture
{
    arrgui::SectionHost host;
    transport::SectionRange range;
    CSectionControl control{kLoopSectionID, "SectionControlLoop", range, host};
    RecordingObserver changes{{kNotifyRangeChanged, kNotifyRangeShown}};
    Fixture() { control.AddObserver(&changes); }
    ~Fixture() { control.RemoveObserver(&changes); }
};
} // namespace

TEST(LoopPunchGui, RangeKeepsItsMinimumAndRecordsChangesOnce)
{
    Fixture f;
    EXPECT_TRUE(f.control.SetRange(1000, 1010, true, true));
    EXPECT_DOUBLE_EQ(f.range.GetStart(), 1000.0);
    EXPECT_DOUBLE_EQ(f.range.GetEnd(), 1020.0);
    EXPECT_EQ(f.changes.Count(kNotifyRangeChanged), 1);
    const int undos = f.host.rulerHost.undo.CanUndo();
    EXPECT_FALSE(f.control.SetRange(1000, 1020, true, true));
    EXPECT_EQ(f.host.rulerHost.undo.CanUndo(), undos);
    EXPECT_EQ(f.changes.Count(kNotifyRangeChanged), 1);

    // The never-set range returns to 0..2000.
    f.host.rulerHost.undo.Undo();
    EXPECT_DOUBLE_EQ(f.range.GetStart(), 0.0);
    EXPECT_DOUBLE_EQ(f.range.GetEnd(), 2000.0);
    f.host.rulerHost.undo.Redo();
    EXPECT_DOUBLE_EQ(f.range.GetEnd(), 1020.0);
}

TEST(LoopPunchGui, ShowingTwiceMakesShadesOnceAndHidingDeletesThem)
{
    Fixture f;
    f.control.SetRange(1000, 3000, true, false);
    f.control.SetShown(true, true, true);
    EXPECT_EQ(f.control.GetShadeCount(), 2);
    EXPECT_TRUE(f.control.GetStartHandle().IsShown());
    EXPECT_EQ(f.control.GetShade(0)->GetWidth(), 100);
    EXPECT_EQ(f.control.GetShade(1)->GetX(), 300);
    f.control.SetShown(true, false, false);
    EXPECT_EQ(f.control.GetShadeCount(), 2);
    KYRGuiObject* firstShade = f.control.GetShade(0);
    EXPECT_EQ(firstShade->GetParent(), &f.host.bodies);
    f.control.SetShown(false, true, true);
    EXPECT_EQ(f.control.GetShadeCount(), 0);
    EXPECT_TRUE(f.control.IsActivated());
    EXPECT_FALSE(f.range.IsShown());
    EXPECT_EQ(f.changes.Count(kNotifyRangeShown), 3);
    f.host.rulerHost.undo.Undo();
    EXPECT_TRUE(f.range.IsShown());
    EXPECT_EQ(f.control.GetShadeCount(), 2);

    // Inside shading: one shade from start + 2.
    f.control.SetShading(false, juce::Colours::red, 20);
    ASSERT_EQ(f.control.GetShadeCount(), 1);
    EXPECT_EQ(f.control.GetShade(0)->GetX(), 102);
    EXPECT_EQ(f.control.GetShade(0)->GetWidth(), 198);
}

TEST(LoopPunchGui, StartHandleStopsBeforeTheEnd)
{
    Fixture f;
    f.control.SetRange(1000, 3000, true, false);
    f.control.SetShown(true, false, false);
    CSectionHandle& start = f.control.GetStartHandle();
    EXPECT_EQ(start.GetGrip(), 100);
    EXPECT_EQ(start.GetMaxX(), 297);
    RecordingObserver gestures({1023});
    f.control.AddObserver(&gestures);
    start.OnMouse(kGuiMouseLeftDown, POINT{2, 5}, 0, NoEvent());
    ASSERT_TRUE(start.IsDragging());
    start.OnMouse(kGuiMouseMove, POINT{2 + 120, 5}, 0, NoEvent());
    EXPECT_EQ(start.GetGrip(), 225) << "snapped to eighths";
    EXPECT_EQ(f.control.GetMiddle().GetX(), 225);
    // Snapped to 3000 the grip would pass its limit: it stays.
    start.OnMouse(kGuiMouseMove, POINT{602 - 225, 5}, 0, NoEvent());
    EXPECT_EQ(start.GetGrip(), 225);
    // Without snapping it stops 3 pixels before the end.
    f.host.ruler.SetSnapSetting(0);
    start.OnMouse(kGuiMouseMove, POINT{602 - 225, 5}, 0, NoEvent());
    EXPECT_EQ(start.GetGrip(), 297);
    start.OnMouse(kGuiMouseLeftUp, POINT{602 - 297, 5}, 0, NoEvent());
    EXPECT_FALSE(start.IsDragging());
    EXPECT_DOUBLE_EQ(f.range.GetStart(), 2970.0);
    EXPECT_LE(f.range.GetStart(), 3000.0 - 20.0);
    EXPECT_GE(f.range.GetStart(), 0.0);
    EXPECT_DOUBLE_EQ(f.range.GetEnd(), 3000.0);
    EXPECT_EQ(gestures.Count(1023), 2);
    f.control.RemoveObserver(&gestures);
}

TEST(LoopPunchGui, BarDragKeepsTheLengthAndUndoesInOneStep)
{
    Fixture f;
    f.control.SetRange(1000, 3000, true, false);
    f.control.SetShown(true, false, false);
    CSectionMiddle& bar = f.control.GetMiddle();
    bar.BeginBarDrag();
    bar.DragBarBy(52);
    EXPECT_EQ(bar.GetX(), 150);
    EXPECT_EQ(f.control.GetEndHandle().GetGrip(), 350);
    bar.EndBarDrag(52);
    EXPECT_DOUBLE_EQ(f.range.GetStart(), 1500.0) << "dropped where it was shown";
    EXPECT_DOUBLE_EQ(f.range.GetEnd(), 3500.0);
    f.host.rulerHost.undo.Undo();
    EXPECT_DOUBLE_EQ(f.range.GetStart(), 1000.0);
    EXPECT_DOUBLE_EQ(f.range.GetEnd(), 3000.0);
    // Double click selects the span.
    bar.mouseDoubleClick(NoEvent());
    EXPECT_EQ(f.host.spans, (std::vector<std::pair<double, double>>{{1000.0, 3000.0}}));
}

TEST(LoopPunchGui, LockedHandlesNeitherHighlightNorDrag)
{
    Fixture f;
    f.control.SetRange(1000, 3000, true, false);
    f.control.SetShown(true, false, false);
    f.control.SetLocked(true);
    EXPECT_TRUE(f.range.IsLocked());
    CSectionHandle& end = f.control.GetEndHandle();
    EXPECT_FALSE(end.OnMouse(kGuiMouseMove, POINT{3, 3}, 0, NoEvent()));
    EXPECT_FALSE(end.IsHovering());
    EXPECT_FALSE(end.OnMouse(kGuiMouseLeftDown, POINT{3, 3}, 0, NoEvent()));
    EXPECT_FALSE(end.IsDragging());
}

TEST(LoopPunchGui, CoarseZoomStillKeepsThreePixels)
{
    Fixture f;
    f.host.rulerHost.z = 2500;
    f.control.SetRange(0, 100000, true, false);
    EXPECT_EQ(f.control.GetEndHandle().GetGrip(), 40);
    EXPECT_EQ(f.control.GetStartHandle().GetMaxX(), 37);
    EXPECT_EQ(f.control.GetEndHandle().GetMinX(), 3);
}

TEST(LoopPunchGui, RangeSetOnAnotherThreadReachesTheWindowsOnTheMessageThread)
{
    Fixture f;
    f.control.SetShown(true, false, false);
    std::thread([&] { f.control.SetRange(2000, 4000, true, true); }).join();
    EXPECT_DOUBLE_EQ(f.range.GetStart(), 2000.0);
    ctltest::RunMessageLoop(1000, [&] { return f.changes.Count(kNotifyRangeChanged) == 1; });
    EXPECT_EQ(f.changes.Count(kNotifyRangeChanged), 1);
    EXPECT_EQ(f.control.GetStartHandle().GetGrip(), 200);
    EXPECT_EQ(f.host.rulerHost.undo.CanUndo(), 1);
}

TEST(LoopPunchGui, UndoOutlivingItsControlDoesNothing)
{
    arrgui::SectionHost host;
    transport::SectionRange range;
    {
        CSectionControl punch(kPunchSectionID, "PunchInControl", range, host);
        punch.SetRange(1000, 3000, true, true);
        EXPECT_EQ(CSectionControl::FindControl(kPunchSectionID), &punch);
    }
    EXPECT_EQ(CSectionControl::FindControl(kPunchSectionID), nullptr);
    host.rulerHost.undo.Undo(); // no control: nothing happens, nothing crashes
    EXPECT_DOUBLE_EQ(range.GetStart(), 1000.0);
}
