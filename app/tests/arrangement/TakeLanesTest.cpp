// Take-lane undo records replayed through the real track list: a removed
// lane on channel 5 comes back with its id and channel, records name their
// track by its place in the list, and a record whose track has left the list
// does nothing.
#include "TrackListTestSupport.h"

#include "CLane.h"

#include <gtest/gtest.h>

using tracklisttest::ListEnvironment;

TEST(TakeLanesThroughTheTrackList, RemovalOfALaneOnChannel5IsUndoneWithItsIdAndChannel)
{
    ListEnvironment env;
    env.Add(kTrackAudio, "Bass");
    auto* keys = env.Add(kTrackMIDI, "Keys");
    keys->InsertLane(false, false, -1, false, -1, false, false);
    keys->InsertLane(false, false, -1, false, -1, false, false);
    ASSERT_EQ(keys->GetLaneCount(), 2);
    const std::int32_t id = keys->GetLane(1)->laneID;

    env.undo.NextUndoSet("channel");
    keys->SetLaneMidiChannel(1, 5, true);
    env.undo.NextUndoSet("delete");
    ASSERT_TRUE(keys->DeleteLane(1, true, false));
    ASSERT_EQ(keys->GetLaneCount(), 1);

    env.undo.Undo();
    ASSERT_EQ(keys->GetLaneCount(), 2);
    EXPECT_EQ(keys->GetLane(1)->laneID, id);
    EXPECT_EQ(keys->GetLane(1)->midiChannel, 5);
    env.undo.Undo();
    EXPECT_EQ(keys->GetLane(1)->midiChannel, -1);
    env.undo.Redo();
    EXPECT_EQ(keys->GetLane(1)->midiChannel, 5);
    env.undo.Redo();
    EXPECT_EQ(keys->GetLaneCount(), 1);
    EXPECT_EQ(env.list.GetTrackAtIndex(0)->GetLaneCount(), 0) << "the other track is untouched";
}

TEST(TakeLanesThroughTheTrackList, ARecordOfATrackThatLeftTheListDoesNothing)
{
    ListEnvironment env;
    auto* keys = env.Add(kTrackMIDI, "Keys");
    keys->InsertLane(false, false, -1, false, -1, false, false);
    CLaneUndoUndo record(CLaneUndoUndo::kDeleted, 77, 3, 0, 2, 2, false);
    record.Apply(false); // no track at flattened index 3
    EXPECT_EQ(keys->GetLaneCount(), 1);
    CLaneUndoUndo negative(CLaneUndoUndo::kInserted, 78, -1, 0, -1, -1, false);
    negative.Apply(false);
    EXPECT_EQ(keys->GetLaneCount(), 1);
    CLaneUndoUndo insertAgain(CLaneUndoUndo::kDeleted, 79, 0, 1, 9, 9, false);
    insertAgain.Apply(false);
    ASSERT_EQ(keys->GetLaneCount(), 2);
    EXPECT_EQ(keys->GetLane(1)->laneID, 79);
    EXPECT_EQ(keys->GetLane(1)->midiChannel, 9);
}
