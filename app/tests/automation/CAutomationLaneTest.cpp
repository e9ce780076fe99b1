// The automation lane: made by the factory with its controls, point
// operations with change records or immediate undo, the lane-state record,
// boost and reduce, targets and the touch notifications.
#include "AutomationLaneTestSupport.h"

#include "controls/GuiButton.h"
#include "valuecontrols/CGuiKnob.h"

#include <gtest/gtest.h>

using namespace lanetest;

namespace
{
class Lane : public ::testing::Test, public LaneFixture
{
};
} // namespace

TEST_F(Lane, TheFactoryMakesLanesWithControlsNamedAndNumberedFromTheLaneID)
{
    ASSERT_NE(lane, nullptr);
    EXPECT_EQ(LaneControls(lane), static_cast<IAutomationLaneControls*>(lane));
    lane->CreateControls(*track, 300, true, true, true);
    const std::int32_t id = lane->GetLaneID();
    ASSERT_NE(lane->GetDropdown(), nullptr);
    EXPECT_EQ(lane->GetDropdown()->GetControlId(), id + 100000);
    EXPECT_EQ(lane->GetArmButtonControl()->GetControlId(), id + 400000);
    EXPECT_EQ(lane->GetLockButton()->GetControlId(), id + 600000);
    EXPECT_EQ(lane->GetParamKnob()->GetControlId(), id + 700000);
    EXPECT_EQ(lane->GetSendKnob()->GetControlId(), id + 500000);
    EXPECT_EQ(lane->GetLockButton()->getName(), "automation lane: lock sliders button");
    EXPECT_EQ(lane->GetArmButtonControl()->getName(), "automation lane: arm recording button");
    EXPECT_EQ(lane->GetHeaderView()->getName(), "Auto Header");
    EXPECT_EQ(lane->GetBodyView()->getName(), "Auto Body");

    // A volume lane shows lock and arm; the arm button sits left of the lock button.
    EXPECT_TRUE(lane->GetLockButton()->isVisible());
    EXPECT_EQ(lane->GetArmButtonControl()->getRight(), lane->GetLockButton()->getX());
    EXPECT_EQ(lane->GetLockButton()->getRight(), lane->GetDropdown()->getX());
    EXPECT_FALSE(lane->GetSendKnob()->isVisible()) << "send controls only on send lanes";
    EXPECT_FALSE(lane->GetParamKnob()->isVisible());

    // A mute lane: no lock button; the arm button next to the drop-down.
    lane->SetTarget({kAutoMute, 0, 0});
    lane->AttachEnvelope(&track->mute);
    EXPECT_FALSE(lane->GetLockButton()->isVisible());
    EXPECT_EQ(lane->GetArmButtonControl()->getRight(), lane->GetDropdown()->getX());
    // A tempo lane has no arm button.
    lane->SetTarget({kAutoTempo, 0, 0});
    lane->AttachEnvelope(&track->mute);
    EXPECT_FALSE(lane->GetArmButtonControl()->isVisible());
}

TEST_F(Lane, PointOperationsRecordOrUndoAtOnce)
{
    CTrackEnvelope& v = track->volume;
    NewSet();
    lane->InsertPointAtTime(500.0, false);
    ASSERT_NE(lane->FindPointAtTime(500.0), nullptr);
    EXPECT_DOUBLE_EQ(lane->FindPointAtTime(500.0)->Value, 1.0) << "the envelope's value there";
    lane->InsertPointAtTime(500.0, false);
    EXPECT_EQ(v.GetNumPoints(), 2) << "no second point at a taken time";

    NewSet();
    const int id = lane->SetPointValueAtTime(500.0, 1.5, false);
    EXPECT_EQ(id, lane->FindPointAtTime(500.0)->UniqueID);
    EXPECT_DOUBLE_EQ(lane->FindPointAtTime(500.0)->Value, 1.5);
    environment.undo.Undo();
    EXPECT_DOUBLE_EQ(lane->FindPointAtTime(500.0)->Value, 1.0);
    environment.undo.Undo();
    EXPECT_EQ(lane->FindPointAtTime(500.0), nullptr);
    environment.undo.Redo();
    environment.undo.Redo();
    EXPECT_DOUBLE_EQ(lane->FindPointAtTime(500.0)->Value, 1.5);

    // Kept records go to the track only when flushed.
    lane->SetPointValueAtTime(800.0, 0.25, true);
    ASSERT_EQ(lane->GetChangeRecords().size(), 1u);
    EXPECT_EQ(lane->GetChangeRecords()[0].recordKind, TEnvPointChange::kAdded);
    NewSet();
    lane->FlushChangeRecords();
    EXPECT_TRUE(lane->GetChangeRecords().empty());
    environment.undo.Undo();
    EXPECT_EQ(lane->FindPointAtTime(800.0), nullptr);
}

TEST_F(Lane, TheFirstPointIsResetNotRemoved)
{
    CTrackEnvelope& v = track->volume;
    lane->SetPointValueAtTime(0.0, 0.3, false);
    lane->SetPointValueAtTime(400.0, 0.6, false);
    const int firstID = v.GetPointAtIndex(0)->UniqueID;
    ASSERT_TRUE(lane->RemovePointByID(firstID, true));
    EXPECT_EQ(v.GetNumPoints(), 2);
    EXPECT_DOUBLE_EQ(v.GetPointAtIndex(0)->Value, 1.0) << "back to the start value";
    ASSERT_EQ(lane->GetChangeRecords().size(), 1u);
    EXPECT_EQ(lane->GetChangeRecords()[0].recordKind, TEnvPointChange::kChanged);
    EXPECT_FALSE(lane->RemovePointByID(12345, true));

    ASSERT_TRUE(lane->RemovePointByID(v.GetPointAtIndex(1)->UniqueID, false));
    EXPECT_EQ(v.GetNumPoints(), 1);
    EXPECT_EQ(lane->RemovePointsInTimeRange(0.0, 1000.0), 1) << "the range removal takes the first point too";
}

TEST_F(Lane, TheLaneStateRecordBringsTheTargetBack)
{
    lane->SetTarget({kAutoMute, 0, 0});
    lane->AttachEnvelope(&track->mute);
    NewSet();
    ASSERT_TRUE(lane->RecordLaneState(0));
    // The lane is cleared to another target after the record.
    lane->SetTarget({kAutoPan, 0, 0});
    lane->AttachEnvelope(&track->pan);
    environment.undo.Undo();
    EXPECT_EQ(lane->GetTarget().type, kAutoMute);
    EXPECT_EQ(lane->GetEnvelope(), &track->mute);
    lane->SetTarget({kAutoPan, 0, 0});
    environment.undo.Redo();
    EXPECT_EQ(lane->GetTarget().type, kAutoMute) << "both directions restore the recorded state";
}

TEST_F(Lane, BoostAddsToTheRangeAndKeepsTheOutsideWithBoundaryPoints)
{
    CTrackEnvelope& v = track->volume;
    lane->SetPointValueAtTime(1000.0, 1.0, false);
    lane->SetPointValueAtTime(2000.0, 1.9, false);
    lane->SetPointValueAtTime(3000.0, 1.0, false);
    AutomationSelection().AddOrRemoveSpan(*track, *lane, 1500.0, 2500.0, false);
    NewSet();
    const void* lastBefore = environment.undo.LastUndoNode();
    EXPECT_EQ(lane->BoostSelection(10.0, true, true), kAutoVolume);
    EXPECT_NE(environment.undo.LastUndoNode(), lastBefore);
    const Points after = PointsOf(v);
    auto valueAt = [&](double t) {
        for (const auto& [time, value] : after)
            if (time == t)
                return value;
        return -99.0;
    };
    EXPECT_NEAR(valueAt(2000.0), 2.0, 1e-9) << "1.9 + 0.2 clamped to the maximum";
    // 1 ms outside the range the old line's value stays; at the edges that value boosted.
    EXPECT_NEAR(valueAt(1499.0), 1.0 + 0.9 * 0.499, 1e-9);
    EXPECT_NEAR(valueAt(2501.0), 1.9 - 0.9 * 0.501, 1e-9);
    EXPECT_NEAR(valueAt(1500.0), 1.0 + 0.9 * 0.499 + 0.2, 1e-9);
    EXPECT_NEAR(v.GetValueAtRealTimeOffset(1200.0), 1.18, 1e-9) << "outside unchanged";
    EXPECT_NEAR(v.GetValueAtRealTimeOffset(2800.0), 1.18, 1e-9);

    // Undo takes the whole boost back.
    environment.undo.Undo();
    EXPECT_EQ(PointsOf(v), (Points{{0, 1}, {1000, 1}, {2000, 1.9}, {3000, 1}}));

    // Mute lanes are not boosted; a boost without a change opens no undo set.
    lane->SetTarget({kAutoMute, 0, 0});
    lane->AttachEnvelope(&track->mute);
    AutomationSelection().Clear();
    AutomationSelection().AddOrRemoveSpan(*track, *lane, 0.0, 500.0, false);
    const void* lastNode = environment.undo.LastUndoNode();
    lane->BoostSelection(50.0, true, true);
    EXPECT_EQ(PointsOf(track->mute), (Points{{0, 0}}));
    EXPECT_EQ(environment.undo.LastUndoNode(), lastNode);
}

TEST_F(Lane, TargetsMatchByKindAloneOnlyForTrackTargets)
{
    struct Case
    {
        TAutomationTarget lane;
        TAutomationTarget asked;
        bool matches;
    };
    const Case cases[] = {
        {{kAutoVolume, 3, 9}, {kAutoVolume, 0, 0}, true},
        {{kAutoPan, 1, 1}, {kAutoPan, 5, 5}, true},
        {{kAutoMute, 0, 0}, {kAutoSolo, 0, 0}, false},
        {{kAutoTempo, 2, 2}, {kAutoTempo, 0, 0}, true},
        {{kAutoEffect, 1, 4}, {kAutoEffect, 1, 4}, true},
        {{kAutoEffect, 1, 4}, {kAutoEffect, 1, 5}, false},
        {{kAutoEffect, 1, 4}, {kAutoEffect, 2, 4}, false},
        {{kAutoSend, 0, 7}, {kAutoSend, 0, 8}, false},
        {{kAutoSend, 0, 7}, {kAutoSend, 0, 7}, true},
    };
    for (const Case& c : cases)
    {
        lane->SetTarget(c.lane);
        EXPECT_EQ(lane->MatchesTarget(c.asked.type, c.asked.effectIndex, c.asked.parameter), c.matches)
            << c.lane.type << "/" << c.lane.effectIndex << "/" << c.lane.parameter;
    }
}

TEST_F(Lane, TouchNotificationsActOnlyDuringAPassOnTheirOwnControl)
{
    lane->CreateControls(*track, 300, true, true, true);
    lane->SetTarget({kAutoEffect, 0, 0});
    lane->AttachEnvelope(&track->volume);
    lane->SetPointValueAtTime(1000.0, 1.5, false);
    lane->SetArmed(true, true);
    EXPECT_TRUE(lane->GetParamKnob()->isVisible()) << "an armed parameter lane shows its knob";
    const TLaneControlTouch touch{lane->GetParamKnob()->GetControlId(), 1};
    // A touch holds the automation ahead with a point 1 ms before the next one.
    auto guarded = [&] { return lane->FindPointAtTime(999.0) != nullptr; };

    lane->Notify(1196, const_cast<TLaneControlTouch*>(&touch), nullptr);
    EXPECT_FALSE(guarded()) << "no pass running";

    EXPECT_FALSE(lane->GetParamKnob()->mouseInput) << "armed but no pass: the knob does not move";
    lane->BeginRecordingPass(0.0, kAutoRecordTouch);
    ASSERT_TRUE(lane->IsWriting());
    EXPECT_TRUE(lane->GetParamKnob()->mouseInput);
    TLaneControlTouch other{touch.id + 1, 1};
    lane->Notify(1196, &other, nullptr);
    EXPECT_FALSE(guarded()) << "another control's touch";
    lane->Notify(1012, const_cast<TLaneControlTouch*>(&touch), nullptr);
    EXPECT_FALSE(guarded()) << "send touches act on send lanes only";
    lane->Notify(1196, const_cast<TLaneControlTouch*>(&touch), nullptr);
    EXPECT_TRUE(guarded());

    // Disarming cancels the pass.
    lane->SetArmed(false, true);
    EXPECT_FALSE(lane->IsWriting());
    EXPECT_FALSE(lane->GetParamKnob()->isVisible());
    EXPECT_FALSE(lane->GetParamKnob()->mouseInput);
}
