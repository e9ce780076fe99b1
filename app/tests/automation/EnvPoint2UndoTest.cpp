// Clip envelope point undo: undo and redo of added, removed and changed points
// keep ids; a gone clip or envelope is left alone.
#include "AutomationTestSupport.h"

#include "CEnvPoint2Undo.h"

#include "utilities/CUndoMgr.h"

#include <gtest/gtest.h>

#include <memory>

using namespace automationtest;

namespace
{
CEnvelopePoint PointWithID(CEnvelope& e, int id)
{
    int index = -1;
    CEnvelopePoint* p = e.GetPointByID(id, &index);
    return p != nullptr ? *p : CEnvelopePoint{-1.0, 0.0, 0};
}

class EnvPointUndo : public ::testing::Test
{
protected:
    EnvPointUndo() { directory.clips.push_back(&clip); }
    FakeClipDirectory directory;
    FakeClip clip{7};
    CEnvelope& volume() { return *clip.GetClipEnvelope(kClipEnvVolume); }
};
} // namespace

TEST_F(EnvPointUndo, AddedPointGoesOnUndoAndComesBackWithItsIdOnRedo)
{
    const int index = volume().Insert(400.0, 0.25, -1, EnvLineCurve, 0.3, 0.6, true);
    ASSERT_GE(index, 0);
    const CEnvelopePoint added = *volume().GetPointAtIndex(index);
    CUndoMgr undo;
    undo.NextUndoSet();
    undo.AddUndoNode(new CEnvPoint2Undo(CEnvPoint2Undo::kPointAdded, clip, kClipEnvVolume, added, true));

    undo.Undo();
    EXPECT_EQ(volume().GetNumPoints(), 2);
    EXPECT_EQ(PointWithID(volume(), added.PointID).Time, -1.0);
    undo.Redo();
    const CEnvelopePoint back = PointWithID(volume(), added.PointID);
    EXPECT_EQ(back.Time, 400.0);
    EXPECT_EQ(back.Value, 0.25);
    EXPECT_EQ(back.LineType, EnvLineCurve);
    EXPECT_EQ(back.PivotY, 0.3);
    EXPECT_EQ(back.PivotX, 0.6);
    EXPECT_EQ(clip.changed, (std::vector<int>{0, 0}));
    EXPECT_EQ(clip.refreshes, 2);
}

TEST_F(EnvPointUndo, RemovedPointReturnsOnUndoUnderItsOldId)
{
    volume().Insert(600.0, 1.5, -1, EnvLineLinear, 0.5, 0.5, true);
    const CEnvelopePoint removed = *volume().GetPointAtIndex(1);
    ASSERT_TRUE(volume().RemoveByID(removed.PointID, true));
    CEnvPoint2Undo record(CEnvPoint2Undo::kPointRemoved, clip, kClipEnvVolume, removed, false);

    record.Apply(false);
    EXPECT_EQ(PointWithID(volume(), removed.PointID).Time, 600.0);
    record.Apply(true);
    EXPECT_EQ(PointWithID(volume(), removed.PointID).Time, -1.0);
    EXPECT_TRUE(clip.changed.empty()) << "no refresh asked";
}

TEST_F(EnvPointUndo, ChangedPointKeepsItsIdBothWays)
{
    volume().Insert(300.0, 0.5, -1, EnvLineLinear, 0.5, 0.5, true);
    const CEnvelopePoint before = *volume().GetPointAtIndex(1);
    CEnvelopePoint after = before;
    after.Time = 350.0;
    after.Value = 1.75;
    volume().RemoveByID(before.PointID, true);
    volume().Insert(after, true);
    CEnvPoint2Undo record(clip, kClipEnvVolume, before, after, true);
    clip.shows = false;

    record.Apply(false);
    EXPECT_EQ(PointWithID(volume(), before.PointID).Time, 300.0);
    EXPECT_EQ(PointWithID(volume(), before.PointID).Value, 0.5);
    EXPECT_EQ(volume().GetNumPoints(), 3);
    record.Apply(true);
    EXPECT_EQ(PointWithID(volume(), before.PointID).Time, 350.0);
    EXPECT_EQ(volume().GetNumPoints(), 3);
    EXPECT_EQ(clip.refreshes, 0) << "a clip that shows no envelopes is not refreshed";
    EXPECT_EQ(clip.changed.size(), 2u);

    std::unique_ptr<CUndoAtom> copy(record.Clone());
    auto* cloned = dynamic_cast<CEnvPoint2Undo*>(copy.get());
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(cloned->GetAction(), CEnvPoint2Undo::kPointChanged);
    EXPECT_EQ(cloned->GetBefore().Time, 300.0);
    EXPECT_EQ(cloned->GetAfter().Time, 350.0);
}

TEST_F(EnvPointUndo, GoneEnvelopeOrClipIsLeftAlone)
{
    FakeClip midi(8, 6); // no pitch envelope
    directory.clips.push_back(&midi);
    CEnvPoint2Undo noEnvelope(CEnvPoint2Undo::kPointRemoved, midi, kClipEnvPitch, {100.0, 1.0, 5}, true);
    noEnvelope.Apply(false);
    noEnvelope.Apply(true);
    EXPECT_TRUE(midi.changed.empty());

    CEnvPoint2Undo goneClip(CEnvPoint2Undo::kPointRemoved, midi, kClipEnvVolume, {100.0, 1.0, 5}, true);
    directory.clips.pop_back();
    goneClip.Apply(false);
    EXPECT_EQ(midi.GetClipEnvelope(kClipEnvVolume)->GetNumPoints(), 2);
}
