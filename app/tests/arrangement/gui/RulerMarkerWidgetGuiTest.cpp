// The ruler marker widget over real markers: its label, the start marker and
// time-signature markers that cannot be dragged, a drag stopping at the last
// free place before another marker, and a drop where it was picked up that
// changes nothing.
#include "ArrangementGuiSupport.h"

#include "../RulerMarkerTestSupport.h"
#include "RulerMarkerWidget.h"

namespace
{
using arrgui::NoEvent;

struct WidgetHost : ITrackMarkerHost
{
    rulertest::MarkerEnvironment env;
    struct Ruler : arrgui::RulerHost
    {
        TempoMap* map = nullptr;
        TempoMap& GetTempoMap() override { return *map; }
    } rulerHost;
    CTimeGrid ruler{rulerHost, 2000};
    KYRGuiObject tracks{2000, 300};
    int warnings = 0;
    std::vector<int> menus;

    WidgetHost()
    {
        rulerHost.map = &env.map;
        env.markers.AddStartMarker();
    }
    CRulerMarkers& GetMarkers() override { return env.markers; }
    CTimeGrid& GetRuler() override { return ruler; }
    KYRGuiObject* GetTrackArea() override { return &tracks; }
    int GetTrackAreaScrollX() override { return 0; }
    bool IsRecording() override { return env.host.recording; }
    CUndoMgr& GetUndoManager() override { return env.undo; }
    void OpenMarkerDialog(int, double) override {}
    void ShowMarkerMenu(int index) override { menus.push_back(index); }
    void ShowTimelineMenu(double) override {}
    void WarnTimeSignatureCannotMove() override { ++warnings; }
    void RefreshTransportDisplays() override {}

    std::int32_t Add(double time, const char* name)
    {
        TRulerMarkerRecord r = rulertest::MarkerEnvironment::Record(time, name);
        const int index = env.markers.AddTempoMarker(r, false, true, false, false, true);
        return env.At(index).event.ID;
    }
};

bool Mouse(CTrackMarker& m, int code, int x, int y = 5)
{
    return m.OnMouse(code, POINT{x, y}, 0, NoEvent());
}
} // namespace

TEST(RulerMarkerWidgetGui, LabelNamesTempoSignatureAndKey)
{
    SetLanguageFile(PV_ENGLISH_TEXTS);
    TRulerMarkerRecord r = rulertest::MarkerEnvironment::Record(4000, "Verse");
    r.event.IsTempoChange = r.event.IsTimeSigChange = r.event.IsKeyChange = true;
    r.event.Tempo = 128.0;
    r.event.Numerator = 6;
    r.event.Denominator = 8;
    r.event.Key = 3; // C
    r.event.Scale = palScaleMajor;
    EXPECT_EQ(CTrackMarker::MakeLabel(r), "Verse\n128.0 6/8 C (Maj)");
    r.event.Scale = palScaleChromatic;
    EXPECT_EQ(CTrackMarker::MakeLabel(r), "Verse\n128.0 6/8 C");
    r.event.IsKeyChange = r.event.IsTimeSigChange = false;
    EXPECT_EQ(CTrackMarker::MakeLabel(r), "Verse\n128.0 ");
    r.event.IsTempoChange = false;
    EXPECT_EQ(CTrackMarker::MakeLabel(r), "Verse");
}

TEST(RulerMarkerWidgetGui, TheStartMarkerCannotBeDragged)
{
    WidgetHost host;
    TRulerMarkerRecord start = host.env.At(0);
    CTrackMarker marker(host, start.event.ID);
    EXPECT_FALSE(Mouse(marker, kGuiMouseMove, 2));
    EXPECT_FALSE(marker.IsHoveringDraggable());
    Mouse(marker, kGuiMouseLeftDown, 2);
    Mouse(marker, kGuiMouseMove, 100);
    EXPECT_EQ(marker.GetDragState(), CTrackMarker::kIdle);
    Mouse(marker, kGuiMouseLeftUp, 100);
    EXPECT_EQ(host.env.Times(), (std::vector<double>{0.0}));
    EXPECT_EQ(marker.GetBodyLine()->GetParent(), &host.tracks);
}

TEST(RulerMarkerWidgetGui, DragStopsBeforeAnotherMarkerAndDropsThere)
{
    WidgetHost host;
    const std::int32_t a = host.Add(2000, "A");
    host.Add(4000, "B");
    CTrackMarker marker(host, a);
    marker.SetPosition(200, 0);
    EXPECT_TRUE(Mouse(marker, kGuiMouseMove, 1));
    EXPECT_TRUE(marker.IsHoveringDraggable());
    Mouse(marker, kGuiMouseLeftDown, 1);
    Mouse(marker, kGuiMouseMove, 1 + 152 - 0);
    EXPECT_EQ(marker.GetDragState(), CTrackMarker::kMoved);
    EXPECT_EQ(marker.GetX(), 350) << "snapped to an eighth";
    // B's exact time: the widget stays where it was.
    Mouse(marker, kGuiMouseMove, 1 + 200 - 150);
    EXPECT_EQ(marker.GetX(), 350);
    Mouse(marker, kGuiMouseLeftUp, 1 + 200 - 150);
    EXPECT_EQ(host.env.Times(), (std::vector<double>{0.0, 3500.0, 4000.0}));
    EXPECT_EQ(marker.GetDragState(), CTrackMarker::kIdle);
    EXPECT_EQ(marker.GetBodyLine()->GetX(), 350);
}

TEST(RulerMarkerWidgetGui, DroppingWherePickedUpChangesNothing)
{
    WidgetHost host;
    const std::int32_t a = host.Add(2000, "A");
    CTrackMarker marker(host, a);
    marker.SetPosition(200, 0);
    const int undos = host.env.undo.CanUndo();
    Mouse(marker, kGuiMouseLeftDown, 1);
    Mouse(marker, kGuiMouseMove, 101);
    EXPECT_EQ(marker.GetX(), 300);
    Mouse(marker, kGuiMouseMove, 1 - 100); // points are the widget's own: it stands at 300
    EXPECT_EQ(marker.GetX(), 200);
    Mouse(marker, kGuiMouseLeftUp, 1);
    ctltest::RunMessageLoop(200);
    EXPECT_EQ(host.env.Times(), (std::vector<double>{0.0, 2000.0}));
    EXPECT_EQ(host.env.undo.CanUndo(), undos);
}

TEST(RulerMarkerWidgetGui, TimeSignatureMarkersExplainThatTheyCannotMove)
{
    WidgetHost host;
    TRulerMarkerRecord sig = rulertest::MarkerEnvironment::Record(4000, "3/4");
    sig.event.IsTimeSigChange = true;
    sig.event.Numerator = 3;
    const int index = host.env.markers.AddTempoMarker(sig, false, true, false, false, true);
    ASSERT_GE(index, 0);
    CTrackMarker marker(host, host.env.At(index).event.ID);
    marker.SetPosition(400, 0);
    EXPECT_TRUE(marker.IsTimeSignature());
    EXPECT_FALSE(Mouse(marker, kGuiMouseMove, 1));
    Mouse(marker, kGuiMouseLeftDown, 1);
    Mouse(marker, kGuiMouseMove, 60);
    Mouse(marker, kGuiMouseLeftUp, 60);
    EXPECT_EQ(host.warnings, 1);
    EXPECT_EQ(host.env.At(index).event.Time, 4000.0);
    Mouse(marker, kGuiMouseRightUp, 3);
    EXPECT_EQ(host.menus, (std::vector<int>{index}));

    host.env.host.recording = true;
    EXPECT_FALSE(Mouse(marker, kGuiMouseLeftDown, 1));
}

TEST(RulerMarkerWidgetGui, WidgetsFollowTheMarkersAndLeaveRoomForTheNextOne)
{
    WidgetHost host;
    host.Add(2000, "A");
    const std::int32_t b = host.Add(2300, "B");
    CRulerMarkerWidgets widgets(host);
    widgets.Sync();
    ASSERT_EQ(widgets.GetCount(), 3);
    EXPECT_EQ(widgets.GetWidget(1)->GetX(), 200);
    EXPECT_EQ(widgets.GetWidget(2)->GetX(), 230);
    EXPECT_LE(widgets.GetWidget(1)->GetWidth(), CTrackMarker::kImageWidth + 2 + 30) << "room up to B";
    EXPECT_EQ(widgets.GetWidget(1)->GetParent(), &host.ruler);
    CTrackMarker* kept = widgets.GetWidget(1);

    TRulerMarkerRecord gone;
    const int index = host.env.markers.GetMarkerByID(b, gone);
    ASSERT_TRUE(host.env.markers.DeleteTempoMarker(index, false, true, true, false, true));
    widgets.Sync();
    ASSERT_EQ(widgets.GetCount(), 2);
    EXPECT_EQ(widgets.GetWidget(1), kept) << "widgets of remaining markers stay";
    EXPECT_EQ(widgets.FindWidget(b), nullptr);
    EXPECT_GT(widgets.GetWidget(1)->GetWidth(), CTrackMarker::kImageWidth + 2) << "the last one has room";

    host.rulerHost.z = 20;
    widgets.Layout();
    EXPECT_EQ(widgets.GetWidget(1)->GetX(), 100);
}
