// Moving the selected clips and the caret by keys, on real tracks and clips:
// no clip before the project start, locked clips stay, lanes run through the
// tracks of the clip's kind (a new track below the last), undo and redo.
#include "EditTestSupport.h"

#include "CAudioClip.h"
#include "CLane.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;
using edittest::EditWorld;

namespace
{
struct MoveWorld : edittest::SoundWorld
{
    MoveWorld() : SoundWorld("Beat", "-c 1", "synth 1 sine 440") {}
    CAudioClip* Clip(CTrack* track, double start) { return SoundWorld::Clip(track, start, 300.0, true); }
};
} // namespace

TEST(MovingClips, NoClipMovesBeforeTheStartAndLockedClipsStay)
{
    MoveWorld w;
    ASSERT_TRUE(w.ok);
    CTrack* track = w.Append(kTrackAudio);
    CAudioClip* early = w.Clip(track, 10);
    CAudioClip* late = w.Clip(track, 1000);
    CAudioClip* locked = w.Clip(track, 2000);
    locked->SetLocked(true, false);
    w.editor.SetEditorClip(early);
    const auto before = w.SavedTracks();
    w.editor.MoveClips(-20, 0, false);
    EXPECT_NEAR(0.0, early->GetStartTime(false), 0.01);
    EXPECT_NEAR(990.0, late->GetStartTime(false), 0.01) << "moved by 10 ms only";
    EXPECT_NEAR(2000.0, locked->GetStartTime(false), 0.01);
    const auto after = w.SavedTracks();
    w.ExpectUndoRedo(before, after);
}

TEST(MovingClips, DownFromTheLastAudioTrackMakesANewOne)
{
    MoveWorld w;
    ASSERT_TRUE(w.ok);
    CTrack* first = w.Append(kTrackAudio);
    w.Append(kTrackSend);
    CTrack* second = w.Append(kTrackAudio);
    CAudioClip* clip = w.Clip(first, 500);
    w.editor.MoveClips(0, 1, false);
    EXPECT_EQ(second, clip->GetTrack()) << "over the send track to the next audio track";
    w.editor.MoveClips(0, 1, false);
    ASSERT_EQ(4, w.editList.GetTrackCount());
    CTrack* added = w.editList.GetTrack(3);
    EXPECT_EQ(kTrackAudio, added->GetKind());
    EXPECT_EQ(added, clip->GetTrack());
    EXPECT_NEAR(500.0, clip->GetStartTime(false), 0.01);
    w.editor.MoveClips(0, -1, false);
    EXPECT_EQ(second, clip->GetTrack());
}

TEST(MovingClips, LaneDistancesCountTheLanesOfTracksOfTheSameKind)
{
    MoveWorld w;
    CTrack* a = w.Append(kTrackAudio);
    w.Append(kTrackSend);
    CTrack* b = w.Append(kTrackAudio);
    CTrack* c = w.Append(kTrackAudio);
    a->InsertLane(false, false, -1, false, -1, false, false);
    a->InsertLane(false, false, -1, false, -1, false, false);
    b->InsertLane(false, false, -1, false, -1, false, false);
    ASSERT_EQ(3, a->GetLaneCount());
    ASSERT_EQ(2, b->GetLaneCount());
    struct Case
    {
        int ta, la, tb, lb, distance;
    };
    const Case cases[] = {{0, 2, 0, 0, 2}, {0, 2, 2, 1, 2}, {0, 0, 3, 0, 5}, {2, 1, 3, 0, 1}, {7, 0, 0, 0, 0}};
    for (const Case& k : cases)
        EXPECT_EQ(k.distance, w.editor.LaneDistanceByIndex(k.ta, k.la, k.tb, k.lb))
            << k.ta << ":" << k.la << " -> " << k.tb << ":" << k.lb;
    int track = -1;
    int lane = -1;
    ASSERT_TRUE(w.editor.FindLaneBelow(0, 1, 3, false, track, lane));
    EXPECT_EQ(2, track);
    EXPECT_EQ(1, lane);
    EXPECT_FALSE(w.editor.FindLaneBelow(3, 0, 2, false, track, lane));
    ASSERT_TRUE(w.editor.FindLaneBelow(3, 0, 2, true, track, lane));
    EXPECT_EQ(6, w.editList.GetTrackCount()) << "one new track for each lane missing";
    EXPECT_EQ(5, track);
    EXPECT_EQ(0, lane);
    (void)c;
}

TEST(MovingTheCaret, ItStaysOnTheFirstTrackAndNeverBeforeZero)
{
    MoveWorld w;
    w.Append(kTrackAudio);
    CTrack* second = w.Append(kTrackAudio);
    w.editor.SelectTrack(0, true, -1, true, false);
    w.editor.Caret().time = 15.0;
    w.editor.MoveCaret(-20.0, -1, false);
    EXPECT_EQ(0, w.editor.Caret().trackIndex);
    EXPECT_EQ(0.0, w.editor.Caret().time);
    w.editor.MoveCaret(20.0, 1, false);
    EXPECT_EQ(1, w.editor.Caret().trackIndex);
    EXPECT_EQ(20.0, w.editor.Caret().time);
    EXPECT_EQ(second->GetTrackID(), w.editor.GetCurrentTrackID()) << "the caret's track becomes the selection";
    w.editor.MoveCaret(0.0, 5, false);
    EXPECT_EQ(1, w.editor.Caret().trackIndex) << "no track below the last";
}
