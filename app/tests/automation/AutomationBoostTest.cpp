// Boost and reduce of selected ranges: boundary points keep the automation
// outside the ranges, values are clamped and quantised, and the records undo.
#include "AutomationBoost.h"

#include "TrackTypes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Points = std::vector<std::pair<double, double>>;

Points PointsOf(const CTrackEnvelope& e)
{
    Points out;
    for (int i = 0; i < e.GetNumPoints(); ++i)
        out.emplace_back(e.GetPointAtIndex(i)->Time, std::round(e.GetPointAtIndex(i)->Value * 1e6) / 1e6);
    return out;
}

// A volume envelope 0..2 with points at 0 (1.0), 1000 (1.0) and 2000 (1.8).
CTrackEnvelope MakeVolume()
{
    CTrackEnvelope e(0.0, 2.0, 1.0);
    e.Insert(1000.0, 1.0, TrackEnvLineLinear, 0.5, 0.5, -1);
    e.Insert(2000.0, 1.8, TrackEnvLineLinear, 0.5, 0.5, -1);
    return e;
}

void Undo(CTrackEnvelope& e, const std::vector<TEnvPointChange>& records)
{
    for (auto it = records.rbegin(); it != records.rend(); ++it)
    {
        if (it->recordKind == TEnvPointChange::kAdded)
            e.RemoveByIndex(e.GetIndexOfPointWithUniqueID(it->after.UniqueID));
        else if (it->recordKind == TEnvPointChange::kChanged)
        {
            CTrackEnvelopePoint before = it->before;
            e.Edit(before);
        }
    }
}
} // namespace

TEST(AutomationBoost, EmptyRangeGetsABoostedPlateauBetweenBoundaryPoints)
{
    CTrackEnvelope e = MakeVolume();
    std::vector<TEnvPointChange> records;
    const int n = BoostEnvelopeRanges(e, kAutoVolume, {{400.0, 600.0}}, false, 10.0, true, records);
    EXPECT_EQ(PointsOf(e), (Points{{0, 1}, {399, 1}, {400, 1.2}, {600, 1.2}, {601, 1}, {1000, 1}, {2000, 1.8}}));
    EXPECT_EQ(n, 4);
    Undo(e, records);
    EXPECT_EQ(PointsOf(e), PointsOf(MakeVolume()));
}

TEST(AutomationBoost, ReduceChangesPointsInsideAndHoldsTheOldValueAfter)
{
    CTrackEnvelope e = MakeVolume();
    std::vector<TEnvPointChange> records;
    BoostEnvelopeRanges(e, kAutoVolume, {{0.0, 1000.0}}, false, -25.0, true, records);
    // amount = 2 x -25 % = -0.5; the point after the range keeps its place.
    EXPECT_EQ(PointsOf(e), (Points{{0, 0.5}, {1000, 0.5}, {1001, 1.0008}, {2000, 1.8}}));
    Undo(e, records);
    EXPECT_EQ(PointsOf(e), PointsOf(MakeVolume()));
}

TEST(AutomationBoost, ClampsToTheRangeAndQuantisesSteps)
{
    CTrackEnvelope e = MakeVolume();
    std::vector<TEnvPointChange> records;
    BoostEnvelopeRanges(e, kAutoVolume, {{1500.0, 2500.0}}, false, 50.0, true, records);
    EXPECT_EQ(e.GetEnvelopePointAtTime(2000.0)->Value, 2.0) << "1.8 + 1.0 clamps to the maximum";

    CTrackEnvelope stepped(0.0, 4.0, 0.0);
    stepped.SetNumDiscreteValues(4); // steps of 1
    stepped.Insert(500.0, 2.0, TrackEnvLineLinear, 0.5, 0.5, -1);
    records.clear();
    // A stepped envelope changes as a whole, without boundary points.
    EXPECT_EQ(BoostEnvelopeRanges(stepped, kAutoEffect, {{400.0, 450.0}}, false, 20.0, true, records), 2);
    EXPECT_EQ(PointsOf(stepped), (Points{{0, 1}, {500, 3}}));
}

TEST(AutomationBoost, MuteSoloZeroAndUnrecordedChangeNothingCounted)
{
    struct Case
    {
        int kind;
        double percent;
        bool record;
        bool changes;
    } cases[] = {
        {kAutoMute, 10.0, true, false},
        {kAutoSolo, 10.0, true, false},
        {kAutoVolume, 0.0, true, false},
        {kAutoVolume, 10.0, false, true},
    };
    for (const Case& c : cases)
    {
        CTrackEnvelope e = MakeVolume();
        std::vector<TEnvPointChange> records;
        EXPECT_EQ(BoostEnvelopeRanges(e, c.kind, {{0.0, 1000.0}}, false, c.percent, c.record, records), 0);
        EXPECT_TRUE(records.empty());
        EXPECT_EQ(PointsOf(e) != PointsOf(MakeVolume()), c.changes) << c.kind << " " << c.percent;
    }
    EXPECT_STREQ(BoostUndoKey(5.0), "UNDO_AutoBoost");
    EXPECT_STREQ(BoostUndoKey(-5.0), "UNDO_AutoReduce");
}
