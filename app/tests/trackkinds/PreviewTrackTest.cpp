// The preview track: the engine's preview track, its command table, its
// volume undo (a drag is one step, none when it ends where it began), its
// state record, and that it can never be armed.
#include "MixTrackTestSupport.h"

#include "PreviewTrack.h"
#include "TrackNotices.h"

#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"

#include <gtest/gtest.h>

using mixkinds::MixWorld;

namespace
{
void Drag(CPreviewTrack& track, std::initializer_list<double> values)
{
    std::size_t i = 0;
    for (double v : values)
    {
        SliderNotice notice{0, v, i == 0 ? 1 : (i + 1 == values.size() ? 3 : 2)};
        track.Notify(1007, &notice, nullptr);
        ++i;
    }
}
} // namespace

TEST(PreviewTrackCommands, TableGivenTheBaseAnswer)
{
    EXPECT_FALSE(CPreviewTrack::SupportsCommand(true, 14063));
    EXPECT_FALSE(CPreviewTrack::SupportsCommand(false, 14063));
    for (int id : {11, 12, 13, 17, 18, 29, 12000, 12001, 12007, 14014, 14053, 14068, 14069, 14070, 14071})
        EXPECT_FALSE(CPreviewTrack::SupportsCommand(true, id)) << id;
    EXPECT_TRUE(CPreviewTrack::SupportsCommand(true, 14021));
    EXPECT_TRUE(CPreviewTrack::SupportsCommand(false, 12));
}

TEST(PreviewTrackVolume, DragsAndSetsAreOneStepEachAndNoneWithoutAChange)
{
    MixWorld w;
    CPreviewTrack preview;
    ASSERT_EQ(w.mixer->GetPreviewTrack(), preview.GetEngineTrack());
    EXPECT_EQ(-1, preview.GetTrackNumber());
    EXPECT_FALSE(preview.ArmTrack(0, 2));

    preview.SetVolume(0.5, true);
    EXPECT_DOUBLE_EQ(0.5, w.mixer->GetPreviewTrack()->GetVolume());
    const int steps = w.undo.CanUndo();
    preview.SetVolume(0.5, true);
    EXPECT_EQ(steps, w.undo.CanUndo());

    Drag(preview, {0.5, 0.9, 0.5});
    EXPECT_EQ(steps, w.undo.CanUndo());
    Drag(preview, {0.5, 0.7, 1.2});
    EXPECT_DOUBLE_EQ(1.2, preview.GetVolume());
    w.undo.Undo();
    EXPECT_DOUBLE_EQ(0.5, preview.GetVolume());
    w.undo.Redo();
    EXPECT_DOUBLE_EQ(1.2, preview.GetVolume());
}

TEST(PreviewTrackState, UnchangedStateRecordsNothingAndUndoRestoresTheMixerFlag)
{
    MixWorld w;
    CPreviewTrack preview;
    preview.SnapshotState();
    EXPECT_FALSE(preview.AddStateUndo(true, nullptr, 0));
    preview.SetShownInMixer(false, true);
    EXPECT_FALSE(preview.IsShownInMixer());
    w.undo.Undo();
    EXPECT_TRUE(preview.IsShownInMixer());
}
