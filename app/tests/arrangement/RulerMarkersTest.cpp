#include "RulerMarkerTestSupport.h"

#include <gtest/gtest.h>

using rulertest::MarkerEnvironment;

namespace
{
TMarkerRecord TimeSig(double time, int n, int d)
{
    TMarkerRecord r = MarkerEnvironment::Record(time, "sig");
    r.event.IsTimeSigChange = true;
    r.event.Numerator = n;
    r.event.Denominator = d;
    return r;
}

TMarkerRecord Tempo(double time, double bpm)
{
    TMarkerRecord r = MarkerEnvironment::Record(time, "tempo");
    r.event.IsTempoChange = true;
    r.event.Tempo = bpm;
    return r;
}

int MeasureAt(TempoMap& map, double time)
{
    int measure = 0, beat = 0, n = 0, d = 0;
    double fraction = 0.0;
    map.GetMeasureAndBeat(time, &measure, &beat, &fraction, &n, &d);
    return measure;
}
}

// 120 BPM 4/4: a beat lasts 500 ms, a measure 2000 ms.
TEST(RulerMarkers, TimeSignaturesMoveToAMeasureStartOnlyWithUndo)
{
    struct Case
    {
        double time;
        bool withUndo;
        double placed;
    };
    for (const Case& c : {Case{3000, true, 4000}, Case{2500, true, 2000}, Case{2250, true, 2000}, Case{3000, false, 3000},
                          Case{6000, true, 6000}})
    {
        MarkerEnvironment env;
        TMarkerRecord r = TimeSig(c.time, 3, 4);
        const int index = env.markers.AddTempoMarker(r, c.withUndo, true, false, false, true);
        ASSERT_EQ(index, 1) << c.time;
        EXPECT_EQ(env.At(1).event.Time, c.placed) << c.time << (c.withUndo ? " with undo" : "");
        EXPECT_EQ(r.event.ID, env.At(1).event.ID) << "the record receives the stored event";
        EXPECT_EQ(env.undo.NumUndoNodes(), c.withUndo ? 1 : 0);
    }
}

TEST(RulerMarkers, AnOccupiedTimeIsRefused)
{
    MarkerEnvironment env;
    TMarkerRecord first = MarkerEnvironment::Record(1000, "A");
    ASSERT_EQ(env.markers.AddTempoMarker(first, true, true, false, false, true), 1);
    TMarkerRecord again = MarkerEnvironment::Record(1000, "B");
    EXPECT_EQ(env.markers.AddTempoMarker(again, true, true, false, false, true), -1);
    EXPECT_EQ(env.markers.GetMarkerCount(), 2);
    EXPECT_STREQ(env.At(1).data.name, "A");

    // A change that would land on another marker's time is refused too.
    TMarkerRecord moved = env.At(1);
    moved.event.Time = 0.0;
    EXPECT_EQ(env.markers.ChangeTempoMarker(1, moved, true, false, true, true), -1);
    EXPECT_EQ(env.At(1).event.Time, 1000.0);
    EXPECT_EQ(env.markers.ChangeTempoMarker(7, moved, true, false, true, true), -1);
    EXPECT_FALSE(env.markers.DeleteTempoMarker(7, true, true, true, false, true));
}

// Tempo and key edits reach the marker standing exactly at the time,
// including the start marker at 0.
TEST(RulerMarkers, OneStepEditsTakeTheMarkerAtTheirOwnTime)
{
    MarkerEnvironment env;
    TMarkerRecord t = Tempo(4000, 90);
    ASSERT_GE(env.markers.AddTempoMarker(t, false, true, false, false, true), 0);
    TMarkerRecord k = MarkerEnvironment::Record(6000, "key");
    k.event.IsKeyChange = true;
    k.event.Key = 5;
    ASSERT_GE(env.markers.AddTempoMarker(k, false, true, false, false, true), 0);

    struct Case
    {
        double time;
        double bpm;
        int changedIndex;
    };
    for (const Case& c : {Case{0, 100, 0}, Case{3999, 110, 0}, Case{4000, 130, 1}, Case{5000, 140, 1}})
    {
        ASSERT_TRUE(env.markers.SetTempoAt(c.time, c.bpm)) << c.time;
        EXPECT_EQ(env.At(c.changedIndex).event.Tempo, c.bpm) << c.time;
    }
    ASSERT_TRUE(env.markers.SetKeyAt(0, 3));
    EXPECT_EQ(env.At(0).event.Key, 3);
    ASSERT_TRUE(env.markers.SetKeyAt(6000, 8));
    EXPECT_EQ(env.At(2).event.Key, 8);
    ASSERT_TRUE(env.markers.SetKeyAt(7000, -1));
    EXPECT_EQ(env.At(2).event.Key, 11);
    ASSERT_TRUE(env.markers.SetTimeSignatureAt(5000, 3, 4));
    EXPECT_EQ(env.At(0).event.Numerator, 3) << "the signature in force: the start marker's";
    EXPECT_FALSE(env.markers.SetTimeSignatureAt(5000, 0, 4));
}

TEST(RulerMarkers, ARunOfTempoNudgesIsOneUndoStep)
{
    MarkerEnvironment env;
    TMarkerRecord t = Tempo(4000, 90);
    env.markers.AddTempoMarker(t, false, true, false, false, true);

    env.undo.NextUndoSet("UNDO_Tempo");
    env.markers.SetTempoAt(4500, 91);
    env.markers.SetTempoAt(4500, 92);
    env.markers.SetTempoAt(4000, 93);
    EXPECT_EQ(env.undo.NumUndoNodes(), 1);
    EXPECT_EQ(env.At(1).event.Tempo, 93);

    // Another marker starts a record of its own.
    env.markers.SetTempoAt(100, 125);
    EXPECT_EQ(env.undo.NumUndoNodes(), 2);
    env.undo.Undo();
    EXPECT_EQ(env.At(0).event.Tempo, 120);
    env.undo.Undo();
    EXPECT_EQ(env.At(1).event.Tempo, 90) << "the tempo from before the first nudge";
    env.undo.Redo();
    EXPECT_EQ(env.At(1).event.Tempo, 93);

    // After an undo the next nudge never extends the undone step.
    env.undo.Undo();
    env.markers.SetTempoAt(4000, 95);
    env.undo.Undo();
    EXPECT_EQ(env.At(1).event.Tempo, 90);
}

TEST(RulerMarkers, DeletingATimeSignatureKeepsLaterBars)
{
    MarkerEnvironment env;
    TMarkerRecord threeFour = TimeSig(4000, 3, 4);  // measure 3
    env.markers.AddTempoMarker(threeFour, false, true, false, false, true);
    TMarkerRecord sixEight = TimeSig(7000, 6, 8);   // measure 5 under 3/4
    env.markers.AddTempoMarker(sixEight, false, true, false, false, true);
    ASSERT_EQ(MeasureAt(env.map, 7000), 5);

    env.undo.NextUndoSet("UNDO_DeleteMarker");
    ASSERT_TRUE(env.markers.DeleteTempoMarker(1, true, true, true, true, true));
    ASSERT_EQ(env.markers.GetMarkerCount(), 2);
    TMarkerRecord kept = env.At(1);
    EXPECT_EQ(kept.event.ID, sixEight.event.ID);
    EXPECT_EQ(kept.event.Time, 8000.0) << "measure 5 under 4/4";
    EXPECT_EQ(MeasureAt(env.map, kept.event.Time), 5);
    EXPECT_EQ(kept.event.Numerator, 6);

    env.undo.Undo();
    EXPECT_EQ(env.Times(), (std::vector<double>{0, 4000, 7000}));
    EXPECT_EQ(env.At(1).event.ID, threeFour.event.ID);

    // Without keeping bars the later marker stays where it was.
    env.markers.DeleteTempoMarker(1, false, true, true, false, true);
    EXPECT_EQ(env.Times(), (std::vector<double>{0, 7000}));
}

TEST(RulerMarkers, UndoneDeletionBringsBackEveryField)
{
    MarkerEnvironment env;
    TMarkerRecord r = MarkerEnvironment::Record(5000, "Chorus");
    r.data.colour = 0xFF336699u;
    r.data.cdTrack = 1;
    std::snprintf(r.data.isrc, sizeof r.data.isrc, "%s", "USRC17607839");
    env.markers.AddTempoMarker(r, false, true, false, false, true);
    const TMarkerRecord before = env.At(1);

    env.undo.NextUndoSet("UNDO_DeleteMarker");
    env.markers.DeleteTempoMarker(1, true, true, true, true, true);
    EXPECT_EQ(env.markers.GetMarkerCount(), 1);
    env.undo.Undo();
    ASSERT_EQ(env.markers.GetMarkerCount(), 2);
    EXPECT_TRUE(env.At(1).SameAs(before));
    EXPECT_STREQ(env.At(1).data.isrc, "USRC17607839");
    env.undo.Redo();
    EXPECT_EQ(env.markers.GetMarkerCount(), 1);
}

TEST(RulerMarkers, PlaybackResumesAtTheSameBeatAndRecordingStops)
{
    MarkerEnvironment env;
    env.host.playing = true;
    env.host.playReal = 4000; // measure 3, beat 1
    env.markers.SetTempoAt(0, 60);
    ASSERT_EQ(env.host.playedFrom.size(), 2u) << "the change and the bracket around it";
    // At 60 BPM real 4000 plays at 8000 ms.
    EXPECT_DOUBLE_EQ(env.host.playedFrom.back(), 8000.0);
    EXPECT_DOUBLE_EQ(env.map.GetRealTime(env.host.playedFrom.back()), 4000.0);
    EXPECT_EQ(env.host.locks, 0) << "the engine lock is released";

    env.host.playedFrom.clear();
    env.host.recording = true;
    env.markers.SetTempoAt(0, 90);
    EXPECT_EQ(env.host.stops, 1);
    EXPECT_TRUE(env.host.playedFrom.empty());
}

TEST(RulerMarkers, SnapshotRestoreAndCommit)
{
    MarkerEnvironment env;
    TMarkerRecord a = MarkerEnvironment::Record(1000, "A");
    env.markers.AddTempoMarker(a, false, true, false, false, true);
    env.markers.TakeMarkerSnapshot();
    TMarkerRecord b = Tempo(3000, 100);
    env.markers.AddTempoMarker(b, false, true, false, false, true);
    TMarkerRecord renamed = env.At(1);
    std::snprintf(renamed.data.name, sizeof renamed.data.name, "%s", "A2");
    env.markers.ChangeTempoMarker(1, renamed, false, false, true, true);
    env.markers.RestoreMarkerSnapshot(false, false);
    EXPECT_EQ(env.Times(), (std::vector<double>{0, 1000}));
    EXPECT_STREQ(env.At(1).data.name, "A");
    EXPECT_EQ(env.At(1).event.ID, a.event.ID);

    // A commit records one add, one change and one delete.
    env.markers.TakeMarkerSnapshot();
    TMarkerRecord c = MarkerEnvironment::Record(2000, "C");
    env.markers.AddTempoMarker(c, false, true, false, false, true);
    env.markers.ChangeTempoMarker(1, renamed, false, false, true, true);
    env.markers.DeleteTempoMarker(2, false, true, true, false, true);
    env.markers.AddTempoMarker(b = Tempo(3000, 100), false, true, false, false, true);
    env.undo.NextUndoSet("UNDO_EditMarker");
    env.markers.CommitMarkerSnapshot();
    EXPECT_EQ(env.undo.NumUndoNodes(), 2) << "C went in and out; A changed, B added";
    env.undo.Undo();
    EXPECT_EQ(env.Times(), (std::vector<double>{0, 1000}));
    EXPECT_STREQ(env.At(1).data.name, "A");
}

TEST(RulerMarkers, DeleteAllKeepsTheStartMarkerAndStartMarkerDefaults)
{
    MarkerEnvironment env;
    for (double t : {1000.0, 2000.0, 3000.0})
    {
        TMarkerRecord r = MarkerEnvironment::Record(t, "m");
        env.markers.AddTempoMarker(r, false, true, false, false, true);
    }
    env.undo.NextUndoSet("UNDO_DeleteAllMarkers");
    EXPECT_EQ(env.markers.DeleteAllMarkers(true), 3);
    EXPECT_EQ(env.Times(), (std::vector<double>{0}));
    env.undo.Undo();
    EXPECT_EQ(env.markers.GetMarkerCount(), 4);

    env.markers.SetPalette({1, 2, 3, 4, 0xFF00FF00u});
    env.markers.SetStartDefaults({100.0, 2, 1, 3, 4});
    env.markers.AddStartMarker();
    const TMarkerRecord start = env.At(0);
    EXPECT_EQ(start.event.Tempo, 100.0);
    EXPECT_EQ(start.event.Key, 2);
    EXPECT_EQ(start.event.Numerator, 3);
    EXPECT_EQ(start.data.colour, 0xFF00FF00u);
    EXPECT_EQ(start.data.cdTrack, 1);
    EXPECT_STREQ(start.data.name, "Start");
}

TEST(RulerMarkers, SpansBetweenMarkers)
{
    MarkerEnvironment env;
    TMarkerRecord r = MarkerEnvironment::Record(4000, "verse");
    env.markers.AddTempoMarker(r, false, true, false, false, true);
    struct Case
    {
        double time, songEnd, caret, start, end;
    };
    for (const Case& c : {Case{100, 9000, 0, 0, 4000}, Case{4000, 9000, 0, 4000, 9000}, Case{5000, 3000, 7000, 4000, 7000},
                          Case{5000, 1000, 2000, 4000, 6000}})
    {
        double start = -1, end = -1;
        ASSERT_TRUE(env.markers.SpanBetweenMarkers(c.time, c.songEnd, c.caret, start, end));
        EXPECT_EQ(start, c.start) << c.time;
        EXPECT_EQ(end, c.end) << c.time;
    }
}
