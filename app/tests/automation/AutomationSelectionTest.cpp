// The automation selection: spans added, merged and split; values captured
// with boundary copies; selected points deleted and cropped with undo; ranges
// of gone tracks skipped.
#include "../tracks/TrackTestSupport.h"

#include "TAutomationSelection.h"

#include "utilities/CUndoMgr.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Spans = std::vector<std::pair<double, double>>;

class SelTrack : public trackstest::PlainTrack
{
public:
    SelTrack() : PlainTrack(kTrackText, true), volume(0.0, 2.0, 1.0)
    {
        for (auto [t, v] : {std::pair{100.0, 0.5}, {300.0, 1.5}, {600.0, 1.0}})
            volume.Insert(t, v, TrackEnvLineLinear, 0.5, 0.5, -1);
    }
    CTrackEnvelope* GetAutomationEnvelope(const TAutomationTarget& t, bool) override
    {
        return t.type == kAutoVolume ? &volume : nullptr;
    }
    std::vector<double> Times() const
    {
        std::vector<double> out;
        for (int i = 0; i < volume.GetNumPoints(); ++i)
            out.push_back(volume.GetPointAtIndex(i)->Time);
        return out;
    }
    CTrackEnvelope volume;
};

class Selection : public ::testing::Test
{
protected:
    Selection() { AutomationLaneFactory() = &factory; }
    ~Selection() override { AutomationLaneFactory() = nullptr; }
    IAutomationLane& Lane() { return *track->GetAutomationLane(0); }

    trackstest::ScopedTrackEnvironment environment;
    trackstest::TestLaneFactory factory;
    std::unique_ptr<SelTrack> track = [this] {
        AutomationLaneFactory() = &factory;
        return std::make_unique<SelTrack>();
    }();
    TAutomationSelection selection;
};
} // namespace

TEST_F(Selection, EmptyAndSpansMergeAndSplit)
{
    EXPECT_EQ(selection.GetStart(), 1e11);
    EXPECT_EQ(selection.GetEnd(), 0.0);
    ASSERT_NE(track->GetAutomationLane(0), nullptr);

    selection.AddOrRemoveSpan(*track, Lane(), 0.0, 100.0, false);
    selection.AddOrRemoveSpan(*track, Lane(), 40.0, 60.0, true);
    EXPECT_EQ(selection.GetRangesForLane(*track, Lane()), (Spans{{0, 40}, {60, 100}}));
    selection.AddOrRemoveSpan(*track, Lane(), 200.0, 300.0, true);
    EXPECT_EQ(selection.GetRangesForLane(*track, Lane()), (Spans{{0, 40}, {60, 100}})) << "neither end inside";

    // An end inside a range merges; a span enclosing a range is a range of its own.
    selection.AddOrRemoveSpan(*track, Lane(), 90.0, 150.0, false);
    EXPECT_EQ(selection.GetRangesForLane(*track, Lane()), (Spans{{0, 40}, {60, 150}}));
    selection.AddOrRemoveSpan(*track, Lane(), 50.0, 200.0, false);
    EXPECT_EQ(selection.GetRangesForLane(*track, Lane()), (Spans{{0, 40}, {60, 150}, {50, 200}}));
    selection.AddOrRemoveSpan(*track, Lane(), 300.0, 500.0, false);
    selection.AddOrRemoveSpan(*track, Lane(), 250.0, 550.0, false);
    EXPECT_EQ(selection.CountRangesOnLane(*track, Lane()), 5);
    EXPECT_EQ(selection.GetStart(), 0.0);
    EXPECT_EQ(selection.GetEnd(), 550.0);
    double a = 0, b = 0;
    EXPECT_TRUE(selection.GetRangeOnLane(*track, Lane(), 1, a, b));
    EXPECT_EQ(std::make_pair(a, b), std::make_pair(60.0, 150.0));
    EXPECT_FALSE(selection.GetRangeOnLane(*track, Lane(), 5, a, b));
    EXPECT_EQ(std::make_pair(a, b), std::make_pair(-1.0, -1.0));
    selection.Clear();
    EXPECT_EQ(selection.GetRangeCount(), 0);
    EXPECT_EQ(selection.GetStart(), 1e11);
}

TEST_F(Selection, CaptureAddsBoundaryCopiesBetweenPointsOnly)
{
    selection.AddOrRemoveSpan(*track, Lane(), 200.0, 400.0, false);
    selection.CaptureValues();
    const TAutomationSelRange& between = *selection.GetRange(0);
    ASSERT_EQ(between.points.size(), 3u);
    EXPECT_EQ(between.points[0].Time, 200.0);
    EXPECT_EQ(between.points[0].UniqueID, -1);
    EXPECT_NEAR(between.points[0].Value, 1.0, 1e-6) << "interpolated between 100 (0.5) and 300 (1.5)";
    EXPECT_EQ(between.points[1].Time, 300.0);
    EXPECT_GE(between.points[1].UniqueID, 0);
    EXPECT_EQ(between.points[2].Time, 400.0);
    EXPECT_NEAR(between.points[2].Value, 1.5 - 0.5 / 3.0, 1e-6);
    EXPECT_TRUE(between.startPointAdded && between.endPointAdded);

    selection.Clear();
    selection.AddOrRemoveSpan(*track, Lane(), 100.0, 300.0, false);
    selection.CaptureValues();
    EXPECT_EQ(selection.GetRange(0)->points.size(), 2u) << "a range on points adds no copies";
    EXPECT_EQ(selection.GetSelectedPointIDs(*track, Lane()).size(), 2u);

    auto whole = std::make_unique<TAutomationSelRange>();
    whole->trackID = static_cast<std::int32_t>(track->GetTrackID());
    whole->laneID = Lane().GetLaneID();
    whole->start = 0.0;
    whole->end = -1.0;
    whole->wholeLane = true;
    selection.Clear();
    selection.AddRange(std::move(whole));
    selection.CaptureValues();
    EXPECT_EQ(selection.GetRange(0)->points.size(), 4u);
    EXPECT_FALSE(selection.GetRange(0)->startPointAdded);

    // A copy holds its own ranges and points.
    TAutomationSelection copy = selection;
    copy.GetRange(0)->points.clear();
    EXPECT_EQ(selection.GetRange(0)->points.size(), 4u);
}

TEST_F(Selection, DeleteSelectedPointsResetsTheFirstAndUndoes)
{
    CTrackEnvelopePoint first = *track->volume.GetPointAtIndex(0);
    first.Value = 0.25;
    track->volume.Edit(first);
    selection.AddOrRemoveSpan(*track, Lane(), 0.0, 300.0, false);
    environment.undo.NextUndoSet();
    EXPECT_TRUE(selection.DeleteSelectedPoints());
    EXPECT_EQ(track->Times(), (std::vector<double>{0, 600}));
    EXPECT_EQ(track->volume.GetPointAtIndex(0)->Value, 1.0) << "the point at 0 goes back to the start value";
    EXPECT_EQ(selection.CountRangesOnLane(*track, Lane()), 0) << "the range is spent";
    environment.undo.Undo();
    EXPECT_EQ(track->Times(), (std::vector<double>{0, 100, 300, 600}));
    EXPECT_EQ(track->volume.GetPointAtIndex(0)->Value, 0.25);
}

TEST_F(Selection, CropKeepsOnlySelectedPoints)
{
    selection.AddOrRemoveSpan(*track, Lane(), 250.0, 650.0, false);
    EXPECT_TRUE(selection.CropToSelection());
    EXPECT_EQ(track->Times(), (std::vector<double>{0, 300, 600})) << "the first point is never removed";
}

TEST_F(Selection, RangesOfGoneTracksAreSkipped)
{
    auto orphan = std::make_unique<TAutomationSelRange>();
    orphan->trackID = 987654;
    orphan->laneID = 3;
    orphan->start = 10.0;
    orphan->end = 20.0;
    selection.AddRange(std::move(orphan));
    selection.CaptureValues();
    EXPECT_TRUE(selection.GetRange(0)->points.empty());
    EXPECT_FALSE(selection.CropToSelection());
    EXPECT_TRUE(selection.DeleteSelectedPoints());
    EXPECT_TRUE(selection.GetRangesForLane(*track, Lane()).empty());
    EXPECT_EQ(track->Times(), (std::vector<double>{0, 100, 300, 600}));
}
