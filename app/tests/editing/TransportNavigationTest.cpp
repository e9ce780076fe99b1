// Navigation over markers, start and end, the marker commands and the
// commands that need a CD writer or the audio device.
#include "NavigationTestSupport.h"

#include "utilities/CUndoMgr.h"

#include <gtest/gtest.h>

using navtest::NavWorld;

TEST(TransportNavigation, PreviousAndNextMarkerTargets)
{
    struct Case
    {
        const char* what;
        double position;
        int previous, next;
    };
    const std::vector<double> markers = {0.0, 1000.0, 2000.0, 5000.0};
    const Case cases[] = {
        {"200 ms after a marker goes to the one before it", 2200.0, 1, 3},
        {"300 ms after a marker goes to it", 2300.0, 2, 3},
        {"on a marker: next is that marker", 2000.0, 1, 2},
        {"before the second marker", 500.0, 0, 1},
        {"after the last marker", 9000.0, 3, -1},
        {"at the start", 0.0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.previous, CTransportNavigator::PreviousMarkerIndex(markers, c.position));
        EXPECT_EQ(c.next, CTransportNavigator::NextMarkerIndex(markers, c.position));
    }
    EXPECT_EQ(-1, CTransportNavigator::PreviousMarkerIndex({}, 100.0));
    EXPECT_EQ(-1, CTransportNavigator::NextMarkerIndex({}, 100.0));
}

TEST(TransportNavigation, GoingToAMarkerPlaysFromItInsideTheProject)
{
    NavWorld w;
    w.times.length = 10000.0;
    w.markers.Set({0.0, 1000.0, 2000.0, 5000.0});
    w.transport.position = 2200.0;
    w.navigator.GoToPreviousMarker();
    ASSERT_EQ(1u, w.transport.playedFrom.size());
    EXPECT_DOUBLE_EQ(1000.0, w.transport.playedFrom.back()) << "120 BPM without a tempo map: times equal";
    w.transport.position = 2000.0;
    w.navigator.GoToNextMarker();
    EXPECT_DOUBLE_EQ(2000.0, w.transport.playedFrom.back());
    w.navigator.GoToMarkerByID(4);
    EXPECT_DOUBLE_EQ(5000.0, w.transport.playedFrom.back());
    const std::size_t plays = w.transport.playedFrom.size();
    w.navigator.GoToMarkerByID(99);
    w.navigator.GoToMarker(-1);
    w.navigator.GoToMarker(4);
    w.markers.failReads = true;
    w.navigator.GoToMarker(1);
    w.markers.failReads = false;
    w.transport.recording = true;
    w.navigator.GoToMarker(1);
    w.navigator.GoToNextMarker();
    w.navigator.ReturnToStart();
    w.navigator.GoToEnd();
    EXPECT_EQ(plays, w.transport.playedFrom.size()) << "unknown ids, bad indexes, failed reads and recording do nothing";
    EXPECT_DOUBLE_EQ(2000.0, w.transport.position);
}

TEST(TransportNavigation, AMarkerPastTheEndMovesTheCaretThereAndStops)
{
    NavWorld w;
    w.times.length = 3000.0;
    CTrack* a = w.Append(kTrackAudio);
    CTrack* b = w.Append(kTrackAudio);
    w.editor.SelectTrack(1, false, -1, true, false);
    w.markers.Set({0.0, 8000.0});
    w.transport.playing = true;
    w.navigator.GoToMarker(1);
    EXPECT_FALSE(w.transport.playing);
    EXPECT_EQ(1, w.transport.stops);
    EXPECT_TRUE(w.transport.playedFrom.empty()) << "no playback from past the end";
    EXPECT_DOUBLE_EQ(8000.0, w.editor.Caret().realTime);
    EXPECT_EQ(w.editList.IndexOfTrack(b), w.editor.Caret().trackIndex);
    EXPECT_DOUBLE_EQ(8000.0, w.transport.position) << "the play position follows as a ruler click does";
    (void)a;
}

TEST(TransportNavigation, StartAndEndMoveThePlayPositionCaretAndScroll)
{
    NavWorld w;
    w.Append(kTrackAudio);
    w.editor.SelectTrack(0, false, -1, true, false);
    w.times.length = 10000.0;
    w.view.width = 400;
    w.zoom.StoreZoomLevel(10); // 20 ms per pixel
    w.navigator.GoToEnd();
    EXPECT_EQ(130, w.view.hScroll) << "10,000 / 20 - 400 + 30";
    EXPECT_DOUBLE_EQ(10000.0, w.transport.position);
    EXPECT_DOUBLE_EQ(10000.0, w.editor.Caret().realTime);
    EXPECT_EQ((std::vector<double>{10000.0}), w.transport.automationAt);
    EXPECT_EQ(0, CTransportNavigator::EndScroll(1000.0, 20.0, 400)) << "not below 0";

    w.navigator.ReturnToStart();
    EXPECT_EQ(0, w.view.hScroll);
    EXPECT_DOUBLE_EQ(0.0, w.transport.position);
    EXPECT_DOUBLE_EQ(0.0, w.editor.Caret().realTime);

    w.transport.playing = true;
    w.navigator.ReturnToStart();
    EXPECT_EQ((std::vector<double>{0.0}), w.transport.playedFrom) << "playing: restart at 0";
    w.navigator.GoToEnd();
    EXPECT_FALSE(w.transport.playing) << "the end stops playback";

    w.navigator.MoveToTime(30000.0);
    EXPECT_DOUBLE_EQ(30000.0, w.transport.position);
    EXPECT_DOUBLE_EQ(30000.0, w.editor.Caret().realTime);
    EXPECT_EQ(1500 - 400, w.view.hScroll) << "the time scrolled into view";
}

TEST(TransportNavigation, AddingAMarkerWhilePlayingSnapsAndColoursIt)
{
    struct Case
    {
        std::vector<std::uint32_t> palette;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {{0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004, 0xFF112233}, 0xFF332211}, // the fifth colour
        {{0xFFAA0000, 0xFF000002}, 0xFF0000AA},                                       // else the first
        {{}, 0xFFD8783C},                                                             // else the default
    };
    for (const Case& c : cases)
    {
        NavWorld w;
        w.markers.palette = c.palette;
        w.markers.Set({0.0});
        w.transport.playing = true;
        w.transport.position = 1700.0;
        w.navigator.SetSnapLevel([] { return 10; });
        w.navigator.AddMarker();
        ASSERT_EQ(2, w.markers.GetMarkerCount());
        EXPECT_DOUBLE_EQ(1500.0, w.markers.list[1].time) << "snapped, whole milliseconds";
        EXPECT_EQ(c.expected, w.markers.colours.back());
        EXPECT_STREQ("UNDO_AddMarker", w.undo.GetUndoSetName());
        EXPECT_TRUE(w.markers.dialogAt.empty());
    }
    NavWorld stopped;
    stopped.transport.position = 900.0;
    stopped.navigator.AddMarker();
    EXPECT_EQ((std::vector<double>{900.0}), stopped.markers.dialogAt) << "stopped: the dialog adds it";
}

TEST(TransportNavigation, DeleteAllMarkersKeepsTheFirst)
{
    struct Case
    {
        int markers;
        std::vector<bool> refreshes;
    };
    for (const Case& c : {Case{1, {}}, Case{2, {true}}, Case{4, {false, false, true}}})
    {
        SCOPED_TRACE(c.markers);
        NavWorld w;
        for (int i = 0; i < c.markers; ++i)
            w.markers.list.push_back({i + 1, i * 1000.0, -1});
        w.navigator.DeleteAllMarkers();
        EXPECT_EQ(1, w.markers.GetMarkerCount());
        EXPECT_EQ(1, w.markers.list[0].id);
        EXPECT_EQ(c.refreshes, w.markers.refreshes) << "only the last deletion refreshes";
        EXPECT_EQ(1, w.markers.snapshots);
        EXPECT_EQ(1, w.markers.commits);
        if (c.markers > 1)
            EXPECT_STREQ("UNDO_DeleteAllMarkers", w.undo.GetUndoSetName());
    }
}

TEST(TransportNavigation, PlayToggleAndRecordGoToTheTransport)
{
    NavWorld w;
    w.navigator.TogglePlay();
    EXPECT_TRUE(w.transport.playing);
    w.navigator.TogglePlay();
    EXPECT_FALSE(w.transport.playing);
    w.navigator.PressRecord();
    EXPECT_EQ(1, w.transport.records);
    EXPECT_FALSE(w.navigator.PlayAlso(nullptr)) << "no mixer: false";
}

TEST(TransportNavigation, MixToCDIsDisabledWithItsReasonWithoutAWriter)
{
    NavWorld w;
    const char* reason = nullptr;
    EXPECT_FALSE(w.navigator.CanBurnMixToCD(&reason));
    ASSERT_NE(nullptr, reason);
    EXPECT_STREQ("CD_WriterNotAvailable", reason);
    std::vector<std::string> shown;
    NavigationHooks hooks;
    hooks.showError = [&](const char* body, const char*) { shown.emplace_back(body); };
    int saves = 0;
    hooks.saveProject = [&] { return ++saves > 0; };
    w.navigator.SetHooks(hooks);
    EXPECT_FALSE(w.navigator.BurnMixToCD());
    EXPECT_EQ((std::vector<std::string>{"CD_WriterNotAvailable"}), shown);
    EXPECT_EQ(0, saves) << "nothing else happens";
}

namespace
{
struct Writer : ICDWriter
{
    bool IsInitialised() const override { return initialised; }
    bool HasChangedCondition() const override { return changed; }
    bool Initialise(int engine) override
    {
        engineAsked = engine;
        initialised = true;
        return true;
    }
    void SetSource(double s, double e, bool whole) override
    {
        start = s;
        end = e;
        wholeMix = whole;
    }
    int GetBurnEngine() const override { return engineAsked; }
    void RunDialog() override { ++dialogs; }
    bool initialised = false, changed = false, wholeMix = false;
    int engineAsked = 0, dialogs = 0;
    double start = 0, end = 0;
};
} // namespace

TEST(TransportNavigation, MixToCDAsksItsQuestionsAndUsesTheRegion)
{
    struct Case
    {
        const char* what;
        bool modified;
        int saveAnswer;
        bool saveWorks;
        bool changed;
        int dialogs;
    };
    const Case cases[] = {
        {"saved project", false, 6, true, false, 1},
        {"save first", true, 6, true, false, 1},
        {"failed save stops", true, 6, false, false, 0},
        {"without saving", true, 7, true, false, 1},
        {"cancel", true, 2, true, false, 0},
        {"changed condition shows its message", false, 6, true, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        NavWorld w;
        Writer writer;
        writer.changed = c.changed;
        w.navigator.SetCDWriter(&writer);
        w.navigator.SetRegion([](double& s, double& e) {
            s = 1000.0;
            e = 4000.0;
            return true;
        });
        std::vector<std::string> errors;
        NavigationHooks hooks;
        hooks.isProjectModified = [&] { return c.modified; };
        hooks.ask = [&](const char*, const char*, int) { return c.saveAnswer; };
        hooks.saveProject = [&] { return c.saveWorks; };
        hooks.showError = [&](const char* body, const char*) { errors.emplace_back(body); };
        w.navigator.SetHooks(hooks);
        w.navigator.BurnMixToCD();
        EXPECT_EQ(c.dialogs, writer.dialogs);
        if (c.dialogs > 0)
        {
            EXPECT_DOUBLE_EQ(1000.0, writer.start);
            EXPECT_DOUBLE_EQ(4000.0, writer.end);
            EXPECT_FALSE(writer.wholeMix);
            EXPECT_EQ(4, writer.engineAsked);
        }
        EXPECT_EQ(c.changed, std::find(errors.begin(), errors.end(), "GOLDEN_Changed") != errors.end());
    }
}
