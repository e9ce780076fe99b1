// The ruler widget over a stand-in project: ticks drawn up to y 50 with
// measure lines 3 pixels wide, a short drag being a click that moves the play
// position, a longer one selecting a range, Shift suspending snapping, and
// double and right clicks.
#include "ArrangementGuiSupport.h"

#include "utilities/KeyText.h"

namespace
{
using arrgui::NoEvent;
using arrgui::RulerHost;

bool Mouse(CTimeGrid& ruler, int code, int x, int flags = 0)
{
    return ruler.OnMouse(code, POINT{x, 20}, flags, NoEvent());
}
} // namespace

TEST(TimeRulerGui, TicksEndAtTheBottomAndMeasureLinesAreThreeWide)
{
    ctltest::UseDefaultSkin();
    RulerHost host;
    CTimeGrid ruler(host, 800);
    ruler.setBounds(0, 0, 800, CTimeGrid::kRulerHeight);
    ruler.SetDisplayMode(ruler::kModeMeasures);
    ASSERT_FALSE(ruler.GetSnapLines().empty());
    const juce::Image image = ruler.createComponentSnapshot(ruler.getLocalBounds());
    arrgui::SavePng(image, "arrangement-ruler-measures.png");
    const juce::Colour background = image.getPixelAt(160, 5);
    // Measure 2 at pixel 200: 10 high, x 199..201; a beat at 250: 8 high; an eighth at 225: 3 high.
    for (int x : {199, 200, 201})
    {
        EXPECT_NE(image.getPixelAt(x, 40), background) << x;
        EXPECT_NE(image.getPixelAt(x, 48), background) << x;
    }
    EXPECT_EQ(image.getPixelAt(198, 45), background);
    EXPECT_EQ(image.getPixelAt(200, 39), image.getPixelAt(160, 39));
    EXPECT_NE(image.getPixelAt(250, 42), background);
    EXPECT_EQ(image.getPixelAt(250, 41), image.getPixelAt(160, 41));
    EXPECT_NE(image.getPixelAt(225, 47), background);
    EXPECT_EQ(image.getPixelAt(225, 46), image.getPixelAt(160, 46));

    ruler.SetDisplayMode(ruler::kModeClock);
    arrgui::SavePng(ruler.createComponentSnapshot(ruler.getLocalBounds()), "arrangement-ruler-clock.png");
    EXPECT_EQ(ruler.GetTimeLabelGranularity(), 2);
}

TEST(TimeRulerGui, ADragOfFivePixelsIsAClickThatMovesThePlayPosition)
{
    RulerHost host;
    CTimeGrid ruler(host, 800);
    ruler.SetDisplayMode(ruler::kModeMeasures);
    ASSERT_EQ(ruler.GetSnapSetting(), 10); // eighth notes: 250 ms, 25 pixels
    Mouse(ruler, kGuiMouseLeftDown, 101);
    EXPECT_EQ(ruler.GetPressPixel(), 100);
    Mouse(ruler, kGuiMouseMove, 105);
    Mouse(ruler, kGuiMouseLeftUp, 105);
    EXPECT_TRUE(host.rubberModes.empty());
    ASSERT_EQ(host.indicatorMoves.size(), 1u);
    EXPECT_DOUBLE_EQ(host.indicatorMoves[0].first, 1000.0);
    EXPECT_TRUE(host.indicatorMoves[0].second) << "snapped: given as real time";
    EXPECT_EQ(host.cleared, 1);

    // Playing: the click plays from there.
    host.playing = true;
    Mouse(ruler, kGuiMouseLeftDown, 140);
    Mouse(ruler, kGuiMouseLeftUp, 140);
    ASSERT_EQ(host.playFroms.size(), 1u);
    EXPECT_DOUBLE_EQ(host.playFroms[0].first, 1500.0);
    // Recording: nothing moves.
    host.recording = true;
    Mouse(ruler, kGuiMouseLeftDown, 300);
    Mouse(ruler, kGuiMouseLeftUp, 300);
    EXPECT_EQ(host.playFroms.size(), 1u);
    EXPECT_EQ(host.indicatorMoves.size(), 1u);
}

TEST(TimeRulerGui, ALongerDragSelectsASnappedRange)
{
    RulerHost host;
    CTimeGrid ruler(host, 800);
    ruler.SetDisplayMode(ruler::kModeMeasures);
    Mouse(ruler, kGuiMouseLeftDown, 100);
    Mouse(ruler, kGuiMouseMove, 120);
    Mouse(ruler, kGuiMouseMove, 131);
    Mouse(ruler, kGuiMouseLeftUp, 131);
    EXPECT_EQ(host.rubberModes, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(host.indicatorMoves.empty());
    EXPECT_DOUBLE_EQ(ruler.GetSelectionStart(), 1000.0);
    EXPECT_DOUBLE_EQ(ruler.GetSelectionEnd(), 1250.0);
    EXPECT_FALSE(ruler.IsRangeDragging());

    // Without tracks a drag selects nothing.
    host.tracks = 0;
    host.rubberModes.clear();
    Mouse(ruler, kGuiMouseLeftDown, 100);
    Mouse(ruler, kGuiMouseMove, 200);
    Mouse(ruler, kGuiMouseLeftUp, 200);
    EXPECT_TRUE(host.rubberModes.empty());
}

TEST(TimeRulerGui, ShiftSuspendsSnappingUnlessThePreferenceSaysNo)
{
    RulerHost host;
    CTimeGrid ruler(host, 800);
    ruler.SetSnapSetting(9);
    Mouse(ruler, kGuiMouseMove, 10, kGuiKeyShift);
    EXPECT_EQ(ruler.GetSnapSetting(), 0);
    EXPECT_TRUE(ruler.IsSnapSuspended());
    EXPECT_DOUBLE_EQ(ruler.SnapTime(760.0, false, 0, snap::kSnapNearest), 760.0);
    Mouse(ruler, kGuiMouseMove, 12, kGuiKeyShift);
    Mouse(ruler, kGuiMouseMove, 14);
    EXPECT_EQ(ruler.GetSnapSetting(), 9);
    EXPECT_EQ(host.snapNames, (std::vector<std::string>{LoadKeyText("SS0"), LoadKeyText("SS9")}));
    EXPECT_DOUBLE_EQ(ruler.SnapTime(760.0, false, 0, snap::kSnapNearest), 1000.0);

    host.tempSnapOff = true;
    Mouse(ruler, kGuiMouseMove, 16, kGuiKeyShift);
    EXPECT_EQ(ruler.GetSnapSetting(), 9);
    EXPECT_EQ(host.snapNames.size(), 2u);
}

TEST(TimeRulerGui, DoubleClickAddsAMarkerAndRightClickOpensTheTimelineMenu)
{
    RulerHost host;
    CTimeGrid ruler(host, 800);
    Mouse(ruler, kGuiMouseLeftDoubleClick, 123);
    ASSERT_EQ(host.markerDialogs.size(), 1u);
    EXPECT_EQ(host.markerDialogs[0].first, -1);
    EXPECT_DOUBLE_EQ(host.markerDialogs[0].second, 1230.0) << "not snapped";
    host.recording = true;
    Mouse(ruler, kGuiMouseLeftDoubleClick, 200);
    EXPECT_EQ(host.markerDialogs.size(), 1u);
    Mouse(ruler, kGuiMouseRightUp, 77);
    EXPECT_EQ(host.timelineMenus, (std::vector<double>{770.0}));
}

TEST(TimeRulerGui, AdjustedTimesSnapThroughTheTempoMap)
{
    RulerHost host;
    host.tempo.AddTempoEvent(0.0, true, 60.0, false, 0, true, 4, 4, 0, true, -1, palScaleChromatic);
    CTimeGrid ruler(host, 800);
    double real = -1;
    // 60 BPM: played 1700 is real 850, nearest eighth 750, played 1500.
    EXPECT_DOUBLE_EQ(ruler.SnapAdjustedTime(1700.0, true, 10, real, snap::kSnapNearest), 1500.0);
    EXPECT_DOUBLE_EQ(real, 750.0);
    EXPECT_DOUBLE_EQ(ruler.SnapAdjustedTime(1700.0, true, 0, real, snap::kSnapNearest), 1700.0);
    EXPECT_DOUBLE_EQ(real, 850.0);
    EXPECT_DOUBLE_EQ(ruler.SnapAdjustedTime(-3.0, true, 10, real, snap::kSnapNearest), 0.0);
    EXPECT_DOUBLE_EQ(real, 0.0);
}

TEST(TimeRulerGui, ZoomChangesRelabelAndGesturesPassThrough)
{
    RulerHost host;
    host.z = 1;
    CTimeGrid ruler(host, 800);
    EXPECT_EQ(ruler.GetTimeLabelGranularity(), 3);
    RecordingObserver gestures({kNotifyGesture});
    ruler.AddObserver(&gestures);
    host.z = 1000;
    ruler.Notify(kNotifyZoomChanged, nullptr, nullptr);
    EXPECT_EQ(ruler.GetTimeLabelGranularity(), 1);
    EXPECT_FALSE(ruler.GetSnapLines().empty());
    EXPECT_EQ(ruler.GetSnapLines().front().label, "00:00");
    ruler.Notify(kNotifyGesture, reinterpret_cast<void*>(1), nullptr);
    ruler.Notify(kNotifyGesture, nullptr, nullptr);
    EXPECT_EQ(gestures.datas, (std::vector<int>{1, 0}));
    ruler.Notify(kNotifyOpenMarkerDialog, reinterpret_cast<void*>(7), nullptr);
    EXPECT_EQ(host.markerDialogs, (std::vector<std::pair<int, double>>{{7, 0.0}}));
    ruler.RemoveObserver(&gestures);
}
