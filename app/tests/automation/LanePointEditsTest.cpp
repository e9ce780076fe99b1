// The point operations of a lane: insert, set, remove by id (the first point
// reset instead), remove a range, with their change records; target matching
// and knob values.
#include "LanePointEdits.h"

#include "TrackTypes.h"

#include <gtest/gtest.h>

namespace
{
// 0..2, start 1: the envelope's own point at 0 (1.0), then 100 (0.5), 200 (1.5), 300 (2.0).
struct Lane
{
    Lane() : envelope(0.0, 2.0, 1.0)
    {
        for (auto [t, v] : {std::pair{100.0, 0.5}, {200.0, 1.5}, {300.0, 2.0}})
            envelope.Insert(t, v, TrackEnvLineLinear, 0.5, 0.5, -1);
    }
    int IdAt(double t) { return FindLanePointAtTime(&envelope, t)->UniqueID; }
    CTrackEnvelope envelope;
    std::vector<TEnvPointChange> records;
};
} // namespace

TEST(LanePointEdits, InsertTakesTheValueThereAndSkipsATakenTime)
{
    Lane lane;
    ASSERT_TRUE(InsertLanePointAtTime(&lane.envelope, 150.0, lane.records));
    ASSERT_EQ(lane.records.size(), 1u);
    EXPECT_EQ(lane.records[0].recordKind, TEnvPointChange::kAdded);
    EXPECT_NEAR(FindLanePointAtTime(&lane.envelope, 150.0)->Value, 1.0, 1e-6);
    EXPECT_FALSE(InsertLanePointAtTime(&lane.envelope, 100.0, lane.records));
    EXPECT_EQ(lane.envelope.GetNumPoints(), 5);
    EXPECT_EQ(lane.records.size(), 1u);
    EXPECT_EQ(FindLanePointAtTime(&lane.envelope, 150.5), nullptr);
}

TEST(LanePointEdits, SetValueChangesAPointInPlaceOrAddsOne)
{
    Lane lane;
    const int id = lane.IdAt(200.0);
    EXPECT_EQ(SetLanePointValueAtTime(&lane.envelope, 200.0, 0.25, TrackEnvLineLinear, 0.5, 0.5, lane.records), id);
    ASSERT_EQ(lane.records.size(), 1u);
    EXPECT_EQ(lane.records[0].recordKind, TEnvPointChange::kChanged);
    EXPECT_DOUBLE_EQ(lane.records[0].before.Value, 1.5);
    EXPECT_DOUBLE_EQ(lane.records[0].after.Value, 0.25);
    EXPECT_DOUBLE_EQ(lane.records[0].after.Time, 200.0);
    const int added = SetLanePointValueAtTime(&lane.envelope, 250.0, 0.75, TrackEnvLineLinear, 0.5, 0.5, lane.records);
    EXPECT_GE(added, 0);
    EXPECT_NE(added, id);
    EXPECT_EQ(lane.records.back().recordKind, TEnvPointChange::kAdded);
    EXPECT_EQ(SetLanePointValueAtTime(nullptr, 1.0, 1.0, TrackEnvLineLinear, 0.5, 0.5, lane.records), -1);
}

TEST(LanePointEdits, RemovingTheFirstPointResetsItToTheStartValue)
{
    Lane lane;
    ASSERT_TRUE(RemoveLanePointByID(&lane.envelope, lane.IdAt(0.0), lane.records));
    EXPECT_TRUE(lane.records.empty());   // already at the start value
    SetLanePointValueAtTime(&lane.envelope, 0.0, 0.3, TrackEnvLineLinear, 0.5, 0.5, lane.records);
    lane.records.clear();
    ASSERT_TRUE(RemoveLanePointByID(&lane.envelope, lane.IdAt(0.0), lane.records));
    ASSERT_EQ(lane.records.size(), 1u);
    EXPECT_EQ(lane.records[0].recordKind, TEnvPointChange::kChanged);
    EXPECT_DOUBLE_EQ(lane.records[0].after.Value, 1.0);
    EXPECT_EQ(lane.envelope.GetNumPoints(), 4);

    const int id = lane.IdAt(100.0);
    ASSERT_TRUE(RemoveLanePointByID(&lane.envelope, id, lane.records));
    EXPECT_EQ(lane.records.back().recordKind, TEnvPointChange::kRemoved);
    EXPECT_EQ(lane.records.back().before.UniqueID, id);
    EXPECT_EQ(lane.envelope.GetNumPoints(), 3);
    EXPECT_FALSE(RemoveLanePointByID(&lane.envelope, id, lane.records));
}

TEST(LanePointEdits, RemovingARangeTakesItsEndsToo)
{
    Lane lane;
    EXPECT_EQ(RemoveLanePointsInTimeRange(&lane.envelope, 100.0, 200.0, lane.records), 2);
    ASSERT_EQ(lane.records.size(), 2u);
    EXPECT_DOUBLE_EQ(lane.records[0].before.Time, 200.0);   // last first
    EXPECT_DOUBLE_EQ(lane.records[1].before.Time, 100.0);
    EXPECT_EQ(lane.envelope.GetNumPoints(), 2);
    EXPECT_EQ(RemoveLanePointsInTimeRange(nullptr, 0.0, 1.0, lane.records), 0);
}

TEST(LanePointEdits, TargetsAndKnobValues)
{
    struct Case
    {
        int kind, effect, param, otherKind, otherEffect, otherParam;
        bool matches;
    };
    for (const Case c : {Case{kAutoVolume, 1, 2, kAutoVolume, 3, 4, true}, Case{kAutoPan, 0, 0, kAutoVolume, 0, 0, false},
                         Case{kAutoEffect, 1, 2, kAutoEffect, 1, 2, true}, Case{kAutoEffect, 1, 2, kAutoEffect, 2, 2, false},
                         Case{kAutoSend, 0, 7, kAutoSend, 0, 8, false}, Case{9, 1, 1, 9, 5, 5, true}})
        EXPECT_EQ(LaneMatchesTarget(c.kind, c.effect, c.param, c.otherKind, c.otherEffect, c.otherParam), c.matches)
            << c.kind << " " << c.otherKind;
    CTrackEnvelope pan(-1.0, 1.0, 0.0);
    EXPECT_DOUBLE_EQ(NormaliseLaneValue(&pan, 0.0), 0.5);
    EXPECT_DOUBLE_EQ(NormaliseLaneValue(&pan, 3.0), 1.0);
    CTrackEnvelope flat(1.0, 1.0, 1.0);
    EXPECT_DOUBLE_EQ(NormaliseLaneValue(&flat, 1.0), 0.0);
    EXPECT_DOUBLE_EQ(NormaliseLaneValue(nullptr, -0.5), 0.0);
}
