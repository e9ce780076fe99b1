// The audio track's state record and undo: equal states record nothing,
// an undo restores the input and the tuner without a new step, and a deleted
// track comes back on its engine id.
#include "AudioTrackTestSupport.h"

#include "tonehub/mixer/CPCMTrack.h"
#include "utilities/CUndoMgr.h"

#include <gtest/gtest.h>

using kindstest::KindsWorld;

TEST(AudioTrackState, NewTrackIsKindZeroWithNoInputChosen)
{
    KindsWorld w;
    CAudioTrack& t = w.AddAudio();
    EXPECT_EQ(0, t.GetKind());
    EXPECT_EQ(-1, t.GetInputDevice());
    EXPECT_EQ(2, t.GetInputChannels());
    EXPECT_EQ(0, t.GetInputDriverType());
    EXPECT_FALSE(t.IsArmedFlag());
    EXPECT_DOUBLE_EQ(1.0, t.GetInputLevel());
    ASSERT_NE(nullptr, t.GetEngineTrack());
}

TEST(AudioTrackState, TwoCapturesOfOneStateAreEqualAndNothingIsRecorded)
{
    KindsWorld w;
    CAudioTrack& t = w.AddAudio();
    EXPECT_TRUE(t.CaptureState() == t.CaptureState());
    const int before = w.undo.NumUndoNodes();
    t.SaveUndoState();
    EXPECT_FALSE(t.AddUndo(true, "UNDO_MonitorOn", false));
    EXPECT_EQ(before, w.undo.NumUndoNodes());
    EXPECT_TRUE(t.AddUndo(true, "UNDO_MonitorOn", true));
    EXPECT_EQ(before + 1, w.undo.NumUndoNodes());
}

TEST(AudioTrackState, MonitoringAndTunerUndoRestoreWithoutANewStep)
{
    KindsWorld w;
    CAudioTrack& t = w.AddAudio();
    t.SetMonitoring(true, true);
    EXPECT_TRUE(t.IsMonitoring());
    t.SetTunerShown(true, true);
    EXPECT_TRUE(t.IsTunerShown());
    const int nodes = w.undo.NumUndoNodes();

    w.undo.Undo();
    EXPECT_FALSE(t.IsTunerShown());
    EXPECT_TRUE(t.IsMonitoring());
    w.undo.Undo();
    EXPECT_FALSE(t.IsMonitoring());
    EXPECT_EQ(nodes, w.undo.NumUndoNodes());
    w.undo.Redo();
    EXPECT_TRUE(t.IsMonitoring());
}

TEST(AudioTrackState, DeleteAndRestoreKeepTheEngineTrackID)
{
    KindsWorld w;
    CAudioTrack& t = w.AddAudio();
    const std::uint32_t id = t.GetEngineTrack()->GetTrackID();
    t.SetVolume(0.5, false);
    t.OnDelete(false);
    EXPECT_EQ(nullptr, t.GetEngineTrack());
    t.OnUnDelete();
    ASSERT_NE(nullptr, t.GetEngineTrack());
    EXPECT_EQ(id, t.GetEngineTrack()->GetTrackID());
    EXPECT_DOUBLE_EQ(0.5, t.GetVolume());
}
