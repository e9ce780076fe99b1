// The transport's playback rules, loop, punch and master volume with undo.
#include "TransportTestSupport.h"

#include <gtest/gtest.h>

using namespace transport;
using transporttest::FakeEngine;
using transporttest::FakeProject;

TEST(PlayFrom, SongEndLoopAndPreviewRules)
{
    FakeEngine engine;
    FakeProject project;
    project.length = 10000;
    CMixMasterBar bar(engine, project);

    // Within 40 ms of the end playback starts over from 0.
    ASSERT_TRUE(bar.PlayFrom(9970, 0));
    EXPECT_EQ(engine.plays.back(), 0.0);
    bar.StopTransport();
    bar.OnProjectMessage(MN_MIX_STOP, nullptr);
    ASSERT_TRUE(bar.PlayFrom(9950, 0));
    EXPECT_EQ(engine.plays.back(), 9950.0);
    bar.StopTransport();
    bar.OnProjectMessage(MN_MIX_STOP, nullptr);

    // While looping a time outside the loop starts at the loop start.
    bar.SetLoopRegion(1000, 3000, true);
    ASSERT_TRUE(bar.PlayFrom(5000, 0));
    EXPECT_EQ(engine.plays.back(), 1000.0);
    bar.StopTransport();
    bar.OnProjectMessage(MN_MIX_STOP, nullptr);
    ASSERT_TRUE(bar.PlayFrom(3000, 0)); // the end itself is outside
    EXPECT_EQ(engine.plays.back(), 1000.0);
    bar.StopTransport();
    bar.OnProjectMessage(MN_MIX_STOP, nullptr);

    // Another player (a preview) holds the engine: it is stopped, nothing plays.
    engine.playing = true;
    const auto before = engine.plays.size();
    EXPECT_FALSE(bar.PlayFrom(2000, 0));
    EXPECT_FALSE(engine.playing);
    EXPECT_EQ(engine.plays.size(), before);

    // Without a playback device nothing starts.
    engine.device = false;
    EXPECT_FALSE(bar.PlayFrom(2000, 0));
    EXPECT_EQ(engine.plays.size(), before);
}

TEST(MixStop, IndicatorSnapsToTheEndWithin500msUnlessStopWasPressed)
{
    struct Case
    {
        double indicator;
        bool stopPressed;
        double expected;
    } cases[] = {
        {9600, false, 10000}, {9500, false, 10000}, {9499, false, 9499}, {9600, true, 9600}, {10000, false, 10000},
    };
    for (const auto& c : cases)
    {
        FakeEngine engine;
        FakeProject project;
        project.length = 10000;
        CMixMasterBar bar(engine, project);
        ASSERT_TRUE(bar.PlayFrom(100, 0));
        if (c.stopPressed)
            bar.StopTransport();
        project.indicator = c.indicator;
        bar.OnProjectMessage(MN_MIX_STOP, nullptr);
        EXPECT_EQ(project.indicator, c.expected) << c.indicator << (c.stopPressed ? " stop pressed" : "");
        EXPECT_FALSE(bar.IsPlayingFromBar());
    }
}

TEST(Loop, RegionEnableAndEmptyProjectDefaults)
{
    FakeEngine engine;
    FakeProject project;
    CMixMasterBar bar(engine, project);

    // start >= end gives a 10 ms loop.
    bar.SetLoopRegion(2000, 1000, true);
    EXPECT_EQ(bar.GetLoopStart(), 2000);
    EXPECT_EQ(bar.GetLoopEnd(), 2010);
    EXPECT_TRUE(engine.loopMode);
    EXPECT_TRUE(bar.GetLoopSection().IsShown());
    bar.SetLoopRegion(0, 0, false);
    EXPECT_FALSE(engine.loopMode);
    EXPECT_FALSE(bar.GetLoopSection().IsShown());

    // An empty project loops 4000 ms on a real-time ruler...
    {
        FakeEngine e;
        FakeProject p;
        CMixMasterBar b(e, p);
        b.SetLoopEnabled(true);
        EXPECT_EQ(b.GetLoopStart(), 0);
        EXPECT_EQ(b.GetLoopEnd(), 4000);
        EXPECT_EQ(p.Count(kMsgLoopSwitched), 1);
        EXPECT_TRUE(b.LoopButtonShowsOn());
        EXPECT_EQ(p.undo.Dirty(), 1);
    }
    // ...and four bars on a measure ruler: at 60 BPM measure 5 is 16 s in.
    {
        FakeEngine e;
        e.tempo.AddTempoEvent(0.0, true, 60.0, false, 0, false, 4, 4, 0, true, -1, palScaleChromatic);
        FakeProject p;
        p.realRuler = false;
        CMixMasterBar b(e, p);
        b.SetLoopEnabled(true);
        EXPECT_NEAR(b.GetLoopEnd(), 16000, 1e-6);
        EXPECT_NEAR(b.GetLoopSection().GetEnd(), 8000, 1e-6);
    }
    // A time selection becomes the loop, ordered.
    {
        FakeEngine e;
        FakeProject p;
        p.length = 60000;
        p.selection = true;
        p.selStart = 5000;
        p.selEnd = 2000;
        CMixMasterBar b(e, p);
        b.SetLoopEnabled(true);
        EXPECT_EQ(b.GetLoopStart(), 2000);
        EXPECT_EQ(b.GetLoopEnd(), 5000);
        EXPECT_EQ(e.loopStart, 2000);
    }
}

TEST(Loop, RefusedWhileRecordingAndPlayingLeavesStateAlone)
{
    FakeEngine engine;
    FakeProject project;
    project.length = 10000;
    CMixMasterBar bar(engine, project);
    bar.SetRecording(true);
    engine.playing = true;
    bar.SetLoopEnabled(true);
    EXPECT_FALSE(bar.IsLoopOn());
    EXPECT_FALSE(engine.loopMode);
    bar.SetLoopRegion(0, 1000, true);
    EXPECT_FALSE(bar.IsLoopOn());
}

TEST(Punch, EnableWithoutSelectionSpansCaretToEnd)
{
    struct Case
    {
        double caret, length, start, end;
    } cases[] = {{2000, 10000, 2000, 10000}, {10000, 10000, 10000, 11000}, {12000, 10000, 12000, 13000}};
    for (const auto& c : cases)
    {
        FakeEngine engine;
        FakeProject project;
        project.caret = c.caret;
        project.length = c.length;
        CMixMasterBar bar(engine, project);
        bar.TogglePunch();
        EXPECT_TRUE(bar.IsPunchOn());
        EXPECT_TRUE(bar.PunchButtonShowsOn());
        EXPECT_EQ(bar.GetPunchSection().GetStart(), c.start);
        EXPECT_EQ(bar.GetPunchSection().GetEnd(), c.end);
        EXPECT_EQ(project.Count(kMsgPunchSwitched), 1);
        bar.TogglePunch();
        EXPECT_FALSE(bar.IsPunchOn());
        // Recording blocks the toggle.
        bar.SetRecording(true);
        bar.TogglePunch();
        EXPECT_FALSE(bar.IsPunchOn());
    }
}

TEST(Punch, RecordRangeFollowsPunchAndLoop)
{
    FakeEngine engine;
    FakeProject project;
    project.length = 20000;
    CMixMasterBar bar(engine, project);
    double s, e;
    bar.GetPunchRecordRange(s, e);
    EXPECT_EQ(s, -1);
    EXPECT_EQ(e, -1);
    bar.SetPunchRange(3000, 9000);
    bar.SetLoopRegion(1000, 5000, true);
    bar.GetPunchRecordRange(s, e);
    EXPECT_EQ(s, 3000);
    EXPECT_EQ(e, 5000);
    bar.ResetPunch();
    EXPECT_FALSE(bar.IsPunchOn());
    bar.GetPunchRecordRange(s, e);
    EXPECT_EQ(s, 1000);
    EXPECT_EQ(e, 5000);
}

TEST(MasterVolume, ActionsMakeOneUndoStepEachAndUndoMakesNone)
{
    FakeEngine engine;
    FakeProject project;
    CMixMasterBar bar(engine, project);
    for (int action = 21; action <= 30; ++action)
    {
        bar.SetMasterVolume(0.2 * (action - 20), true);
        EXPECT_NEAR(engine.outputVolume, 0.2 * (action - 20), 1e-12);
        EXPECT_NEAR(project.masterFader, 0.2 * (action - 20), 1e-12);
    }
    EXPECT_EQ(project.undo.NumUndoNodes(), 10);
    EXPECT_EQ(project.Count(kMsgMasterVolume), 10);
    project.undo.Undo();
    EXPECT_NEAR(engine.outputVolume, 1.8, 1e-12);
    EXPECT_NEAR(bar.GetFaderValue(), 1.8, 1e-12);
    project.undo.Undo();
    EXPECT_NEAR(engine.outputVolume, 1.6, 1e-12);
    project.undo.Redo();
    EXPECT_NEAR(engine.outputVolume, 1.8, 1e-12);
    EXPECT_EQ(project.undo.NumUndoNodes(), 10);

    // Outside the fader's range the volume stays.
    bar.SetMasterVolume(2.5, true);
    EXPECT_NEAR(engine.outputVolume, 1.8, 1e-12);
    bar.SetMasterVolume(-0.1, false);
    EXPECT_NEAR(engine.outputVolume, 1.8, 1e-12);
}
