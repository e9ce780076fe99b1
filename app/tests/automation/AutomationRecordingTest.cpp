// Automation recording passes: Overwrite and Touch, the lead-in, the 2-ms
// dedupe, points changed in place, a loop jump-back, thinning, and change
// records that undo every pass back to the envelope it began with.
#include "CAutomationLaneRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace
{
using Points = std::vector<std::pair<double, double>>;

class RecordingLane : public IAutomationRecordingHost
{
public:
    RecordingLane() : envelope(0.0, 1.0, 0.5) { envelope.Insert(5000.0, 0.5, TrackEnvLineLinear, 0.5, 0.5, -1); }

    CTrackEnvelope* GetEnvelope() override { return &envelope; }
    bool HasBody() const override { return true; }
    bool HasTrack() const override { return true; }
    bool GetControlValue(double& value) override
    {
        value = controlValue;
        return hasControl;
    }
    double GetLeadInRemaining() override { return leadIn; }
    void SetBodyRecording(bool r) override { bodyRecording = r; }
    void RepaintBody() override {}
    void RepaintSameTargetLanes() override {}
    void UpdateLockButton() override {}
    void FlushChangeRecords(std::vector<TEnvPointChange>& records) override
    {
        flushed.insert(flushed.end(), records.begin(), records.end());
        ++flushes;
    }

    Points Now() const
    {
        Points out;
        for (int i = 0; i < envelope.GetNumPoints(); ++i)
            out.emplace_back(envelope.GetPointAtIndex(i)->Time, envelope.GetPointAtIndex(i)->Value);
        return out;
    }
    bool HasPoint(double time, double value) const
    {
        const Points p = Now();
        return std::any_of(p.begin(), p.end(),
                           [&](const auto& q) { return q.first == time && std::abs(q.second - value) < 1e-6; });
    }
    // Undoes the flushed records, newest first, as the track's undo entries do.
    void UndoAll()
    {
        for (auto it = flushed.rbegin(); it != flushed.rend(); ++it)
        {
            switch (it->recordKind)
            {
            case TEnvPointChange::kAdded:
                envelope.RemoveByIndex(envelope.GetIndexOfPointWithUniqueID(it->after.UniqueID));
                break;
            case TEnvPointChange::kRemoved:
                envelope.InsertFromPtr(&it->before);
                break;
            case TEnvPointChange::kChanged:
                envelope.RemoveByIndex(envelope.GetIndexOfPointWithUniqueID(it->after.UniqueID));
                envelope.InsertFromPtr(&it->before);
                break;
            default:
                break;
            }
        }
    }

    CTrackEnvelope envelope;
    double controlValue = 0.7;
    bool hasControl = true;
    double leadIn = 0.0;
    bool bodyRecording = false;
    std::vector<TEnvPointChange> flushed;
    int flushes = 0;
};

const Points kOriginal{{0, 0.5}, {5000, 0.5}};
} // namespace

TEST(AutomationRecording, TouchWithoutATouchChangesNothing)
{
    RecordingLane lane;
    CAutomationLaneRecorder recorder(lane);
    recorder.BeginRecordingPass(0.0, kAutoRecordTouch);
    EXPECT_TRUE(lane.bodyRecording);
    recorder.FinishRecordingPass(3000.0);
    EXPECT_FALSE(lane.bodyRecording);
    EXPECT_EQ(lane.Now(), kOriginal);
    EXPECT_TRUE(lane.flushed.empty());
}

TEST(AutomationRecording, TouchReleaseHoldsTheLastValueThenReturnsToTheOldAutomation)
{
    RecordingLane lane;
    CAutomationLaneRecorder recorder(lane);
    recorder.BeginRecordingPass(0.0, kAutoRecordTouch);
    recorder.OnSliderMoveDuringRecording(0.8, 1000.0);
    recorder.OnSliderMoveDuringRecording(0.9, 1200.0);
    recorder.OnSliderUpDuringRecording(1500.0);
    EXPECT_FALSE(recorder.HasGuardPoint());
    EXPECT_TRUE(lane.HasPoint(999.0, 0.5)) << "anchor with the old value";
    EXPECT_TRUE(lane.HasPoint(1000.0, 0.8));
    EXPECT_TRUE(lane.HasPoint(1500.0, 0.9)) << "release: the last written value";
    EXPECT_TRUE(lane.HasPoint(1501.0, 0.5)) << "1 ms later: the value before the pass";
    EXPECT_TRUE(lane.HasPoint(5000.0, 0.5));

    // Moves after the release write nothing until the control is touched again.
    recorder.OnSliderMoveDuringRecording(0.9, 1501.0);
    recorder.FinishRecordingPass(3000.0);
    EXPECT_GE(lane.flushed.size(), 4u);
    lane.UndoAll();
    EXPECT_EQ(lane.Now(), kOriginal);
}

TEST(AutomationRecording, OverwriteOpensDuringLeadInAndClosesAtTheStop)
{
    RecordingLane lane;
    CAutomationLaneRecorder recorder(lane);
    lane.leadIn = 500.0;
    const std::int32_t firstID = lane.envelope.GetPointAtIndex(0)->UniqueID;
    recorder.BeginRecordingPass(0.0, kAutoRecordOverwrite);
    // The point at the start changes in place with a new id; it is never removed.
    ASSERT_EQ(lane.envelope.GetPointAtIndex(0)->Time, 0.0);
    EXPECT_EQ(lane.envelope.GetPointAtIndex(0)->Value, 0.7);
    EXPECT_NE(lane.envelope.GetPointAtIndex(0)->UniqueID, firstID);
    EXPECT_EQ(recorder.GetStartPointID(), lane.envelope.GetPointAtIndex(0)->UniqueID);
    recorder.OnSliderMoveDuringRecording(0.1, 200.0);
    EXPECT_FALSE(lane.HasPoint(200.0, 0.1)) << "nothing is written during the lead-in";
    EXPECT_TRUE(recorder.HasGuardPoint()) << "the touch still holds the value before the next old point";

    lane.leadIn = 0.0;
    recorder.OnSliderMoveDuringRecording(0.2, 1000.0);
    recorder.OnSliderMoveDuringRecording(0.2, 1002.0);
    const int afterDedupe = lane.envelope.GetNumPoints();
    recorder.OnSliderMoveDuringRecording(0.2, 1001.0);
    EXPECT_EQ(lane.envelope.GetNumPoints(), afterDedupe) << "same value within 2 ms";
    recorder.OnSliderMoveDuringRecording(0.4, 2000.0);
    const double atStop = lane.envelope.GetValueAtRealTimeOffset(2500.0);
    recorder.FinishRecordingPass(2500.0);
    EXPECT_TRUE(lane.HasPoint(2500.0, atStop)) << "the stop holds the current value";
    EXPECT_TRUE(lane.HasPoint(2000.0, 0.4));
    EXPECT_TRUE(lane.HasPoint(2501.0, 0.5)) << "then the old automation";
    EXPECT_TRUE(lane.HasPoint(0.0, 0.7));
    lane.UndoAll();
    EXPECT_EQ(lane.Now(), kOriginal);
}

TEST(AutomationRecording, LoopJumpBackOverwritesThePreviousCycle)
{
    RecordingLane lane;
    CAutomationLaneRecorder recorder(lane);
    recorder.BeginRecordingPass(0.0, kAutoRecordOverwrite);
    for (double t = 1000.0; t <= 2000.0; t += 250.0)
        recorder.OnSliderMoveDuringRecording(t / 4000.0, t); // 0.25 .. 0.5
    ASSERT_TRUE(lane.HasPoint(1500.0, 0.375));
    // The loop jumps back to 1000: the first cycle's points are old now.
    for (double t = 1000.0; t <= 2000.0; t += 250.0)
        recorder.OnSliderMoveDuringRecording(0.9, t + 10.0);
    EXPECT_FALSE(lane.HasPoint(1250.0, 0.3125));
    EXPECT_FALSE(lane.HasPoint(1500.0, 0.375));
    EXPECT_FALSE(lane.HasPoint(1750.0, 0.4375));
    EXPECT_TRUE(lane.HasPoint(1510.0, 0.9));
    recorder.FinishRecordingPass(2100.0);
    lane.UndoAll();
    EXPECT_EQ(lane.Now(), kOriginal);
}

TEST(AutomationRecording, WrittenStretchIsThinnedAndEveryRemovalIsRecorded)
{
    RecordingLane lane;
    CAutomationLaneRecorder recorder(lane);
    recorder.BeginRecordingPass(0.0, kAutoRecordOverwrite);
    // A straight ramp written every 10 ms: thinning keeps its ends.
    for (double t = 100.0; t <= 1000.0; t += 10.0)
        recorder.OnSliderMoveDuringRecording(0.7 - 0.5 * (t - 100.0) / 900.0, t);
    const int written = lane.envelope.GetNumPoints();
    recorder.FinishRecordingPass(1000.0);
    EXPECT_LT(lane.envelope.GetNumPoints(), written - 80);
    EXPECT_TRUE(lane.HasPoint(1000.0, 0.2));
    const auto removed = std::count_if(lane.flushed.begin(), lane.flushed.end(), [](const TEnvPointChange& c) {
        return c.recordKind == TEnvPointChange::kRemoved;
    });
    EXPECT_GE(removed, 80);
    lane.UndoAll();
    EXPECT_EQ(lane.Now(), kOriginal);
}

TEST(AutomationRecording, CancelKeepsThePointsAndTheirRecords)
{
    RecordingLane lane;
    CAutomationLaneRecorder recorder(lane);
    recorder.BeginRecordingPass(0.0, kAutoRecordTouch);
    recorder.OnSliderMoveDuringRecording(0.3, 400.0);
    recorder.OnSliderMoveDuringRecording(0.35, 800.0);
    recorder.FinishRecordingPass(kNoRecordTime);
    EXPECT_FALSE(recorder.IsRecording());
    EXPECT_TRUE(lane.HasPoint(400.0, 0.3));
    EXPECT_TRUE(lane.HasPoint(800.0, 0.35));
    EXPECT_EQ(lane.flushes, 1);
    lane.UndoAll();
    EXPECT_EQ(lane.Now(), kOriginal);
}
