#include "TrackTestSupport.h"

#include "CLane.h"

#include <gtest/gtest.h>

using namespace trackstest;

namespace
{
// Lanes laid out at the given tops and bottoms.
void SetLanes(CTrack& track, std::initializer_list<std::pair<int, int>> spans)
{
    for (auto [top, bottom] : spans)
    {
        CLane* lane = track.InsertLane(false, false, -1, false, -1, false, false);
        lane->top = top;
        lane->bottom = bottom;
    }
}
}

TEST(TakeLanes, LaneCounterMovesPastGivenAndLoadedIds)
{
    PlainTrack track;
    CLane* first = track.InsertLane(false, false, -1, false, -1, false, false);
    const std::int32_t next = CLane::PeekNextLaneID();
    EXPECT_GT(next, first->laneID);

    // A given id far above the counter: the next new lane lies beyond it.
    CLane* loaded = track.InsertLane(false, false, -1, false, next + 500, false, false);
    EXPECT_EQ(loaded->laneID, next + 500);
    CLane* fresh = track.InsertLane(false, false, -1, false, -1, false, false);
    EXPECT_GT(fresh->laneID, next + 500);

    // A given id below the counter still advances it.
    const std::int32_t before = CLane::PeekNextLaneID();
    CLane* old = track.InsertLane(false, false, 0, false, 1, false, false);
    EXPECT_EQ(old->laneID, 1);
    EXPECT_EQ(track.GetLane(0), old);
    EXPECT_EQ(CLane::PeekNextLaneID(), before + 1);
    EXPECT_EQ(track.FindLaneIndex(fresh->laneID), 3);
    EXPECT_EQ(track.FindLane(12345678), nullptr);
}

TEST(TakeLanes, FindLaneForSpan)
{
    PlainTrack track;
    EXPECT_EQ(track.FindLaneForSpan(0, 10, 0), -1);
    SetLanes(track, {{0, 40}, {40, 80}, {80, 120}});
    struct Case
    {
        int top;
        int bottom;
        int direction;
        int lane;
    };
    const Case cases[] = {
        {0, 40, 0, 0},     // exactly lane 0
        {10, 50, 0, 0},    // 30 of 40 in lane 0, 10 in lane 1
        {30, 70, 0, 1},    // 10 in lane 0, 30 in lane 1
        {20, 60, 0, 0},    // equal shares: the first found wins going down
        {20, 60, -1, 1},   // ... and going up
        {45, 75, 0, 1},    // inside lane 1
        {-50, -20, 0, 0},  // above every lane: the nearest
        {200, 230, 0, 2},  // below every lane: the nearest
        {0, 120, 0, 0},    // covers all: lane 0 is fully covered first
    };
    for (const Case& c : cases)
        EXPECT_EQ(track.FindLaneForSpan(c.top, c.bottom, c.direction), c.lane)
            << c.top << ".." << c.bottom << " dir " << c.direction;
}

TEST(TakeLanes, HitTestsStartBelowTheRegionLanes)
{
    PlainTrack track;
    SetLanes(track, {{0, 40}, {40, 80}});
    EXPECT_EQ(track.LaneIndexAtY(0), 0);
    EXPECT_EQ(track.LaneIndexAtY(39), 0);
    EXPECT_EQ(track.LaneIndexAtY(40), 1);
    EXPECT_EQ(track.LaneIndexAtY(80), -1);
    EXPECT_EQ(track.LaneIndexAtY(-1), -1);
    EXPECT_EQ(track.LaneAtY(50), track.GetLane(1));
}

TEST(TakeLanes, ClipsInAndOutOfLanes)
{
    PlainTrack track;
    SetLanes(track, {{0, 40}, {40, 80}});
    track.SetLaneMidiChannel(1, 4, false);
    TestClip clip(1, 0, 100);
    EXPECT_FALSE(track.AddToLane(&clip, 2));
    EXPECT_FALSE(track.AddToLane(nullptr, 0));
    ASSERT_TRUE(track.AddToLane(&clip, 1));
    EXPECT_EQ(clip.track, &track);
    EXPECT_EQ(clip.laneChannel, 4);
    EXPECT_EQ(clip.view.getHeight(), 38);
    EXPECT_EQ(clip.view.getY(), 41);
    // Already there: refitted only.
    ASSERT_TRUE(track.AddToLane(&clip, 1));
    EXPECT_EQ(track.GetLane(1)->NumClips(), 1);

    // A lane id that names no lane of its track: nothing changes.
    TestClip stray(2, 0, 10);
    stray.track = &track;
    stray.laneID = 987654;
    EXPECT_FALSE(track.RemoveFromLane(&stray));
    EXPECT_EQ(stray.laneID, 987654);

    ASSERT_TRUE(track.RemoveFromLane(&clip));
    EXPECT_EQ(clip.laneID, -1);
    EXPECT_EQ(clip.laneChannel, -1);
    EXPECT_EQ(track.GetLane(1)->NumClips(), 0);
    track.RemoveClip(&clip, false);
}

TEST(TakeLanes, DeleteLaneKeepsTheTrackAtLeast50High)
{
    ScopedTrackEnvironment env;
    PlainTrack track;
    env.list.AddTrack(&track, false);
    track.SetHeight(100, true);
    SetLanes(track, {{0, 40}, {40, 100}});
    ASSERT_TRUE(track.DeleteLane(1, true, false));
    EXPECT_EQ(track.GetBodyFrameHeight(), 50);
    ASSERT_FALSE(env.list.resizes.empty());
    EXPECT_EQ(env.list.resizes.back().height, 50);
    EXPECT_TRUE(env.list.resizes.back().withUndo);
    EXPECT_FALSE(track.DeleteLane(5, true, false));
}

TEST(TakeLanes, UndoAndRedoOfLaneEdits)
{
    ScopedTrackEnvironment env;
    PlainTrack track;
    env.list.AddTrack(&track, false);
    track.SetHeight(200, true);

    env.undo.NextUndoSet();
    CLane* lane = track.InsertLane(false, true, -1, false, -1, false, false);
    const std::int32_t id = lane->laneID;
    env.undo.NextUndoSet();
    track.SetLaneMidiChannel(0, 9, true);
    ASSERT_EQ(track.GetLane(0)->midiChannel, 9);

    env.undo.Undo();
    EXPECT_EQ(track.GetLane(0)->midiChannel, -1);
    env.undo.Undo();
    EXPECT_EQ(track.GetLaneCount(), 0);
    env.undo.Redo();
    ASSERT_EQ(track.GetLaneCount(), 1);
    EXPECT_EQ(track.GetLane(0)->laneID, id);
    env.undo.Redo();
    EXPECT_EQ(track.GetLane(0)->midiChannel, 9);

    env.undo.NextUndoSet();
    ASSERT_TRUE(track.DeleteLane(0, true, false));
    EXPECT_EQ(track.GetLaneCount(), 0);
    env.undo.Undo();
    ASSERT_EQ(track.GetLaneCount(), 1);
    EXPECT_EQ(track.GetLane(0)->laneID, id);
    EXPECT_EQ(track.GetLane(0)->midiChannel, 9);
}

TEST(TakeLanes, ChannelCommandsMapTo0Through15)
{
    ScopedTrackEnvironment env;
    PlainTrack track;
    env.list.AddTrack(&track, false);
    SetLanes(track, {{0, 40}});
    struct Case
    {
        int command;
        int channel;
    };
    for (const Case& c : {Case{27009, 0}, Case{27024, 15}, Case{27016, 7}, Case{27008, -1}})
    {
        EXPECT_TRUE(track.OnLaneCommand(0, c.command));
        EXPECT_EQ(track.GetLane(0)->midiChannel, c.channel) << c.command;
    }
    EXPECT_FALSE(track.OnLaneCommand(0, 27025));
}
