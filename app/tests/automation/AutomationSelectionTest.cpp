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

namespace
{
// Two tracks in the track list, one above the other (100 pixels each), each
// with its first lane's body over the top 50 pixels of the track.
class RectangleSelection : public ::testing::Test
{
protected:
    RectangleSelection()
    {
        AutomationLaneFactory() = &factory;
        for (int i = 0; i < 2; ++i)
        {
            tracks.push_back(std::make_unique<SelTrack>());
            SelTrack& t = *tracks.back();
            environment.list.tracks.push_back(&t);
            t.GetHeaderFrame()->setVisible(true);
            t.GetBodyFrame()->setBounds(0, 100 * i, 4000, 100);
            t.GetAutomationLane(0)->AttachEnvelope(&t.volume);
            t.GetAutomationLane(0)->GetBodyView()->setBounds(0, 0, 4000, 50);
        }
    }
    ~RectangleSelection() override { AutomationLaneFactory() = nullptr; }
    IAutomationLane& LaneOf(int i) { return *tracks[static_cast<size_t>(i)]->GetAutomationLane(0); }
    Spans RangesOf(int i) { return selection.GetRangesForLane(*tracks[static_cast<size_t>(i)], LaneOf(i)); }

    trackstest::ScopedTrackEnvironment environment;
    trackstest::TestLaneFactory factory;
    std::vector<std::unique_ptr<SelTrack>> tracks;
    TAutomationSelection selection;
};
} // namespace

TEST_F(RectangleSelection, LanesUnderTheRectangleGetRangesThatGrowByOverlap)
{
    selection.SelectInRectangle(100.0, 10, 400.0, 20, true, false, -1, false);
    EXPECT_EQ(RangesOf(0), (Spans{{100, 400}}));
    EXPECT_TRUE(RangesOf(1).empty());
    EXPECT_TRUE(selection.AreValuesCaptured());
    EXPECT_EQ(selection.GetSelectedPointIDs(*tracks[0], LaneOf(0)).size(), 2u) << "the points at 100 and 300 ms";

    // Without clearing, a rectangle that starts inside the range widens it.
    selection.SelectInRectangle(300.0, 10, 600.0, 20, false, false, -1, false);
    EXPECT_EQ(RangesOf(0), (Spans{{100, 600}}));
    // Rows 60..70 lie below the first track's lane body (0..50): nothing new.
    selection.SelectInRectangle(700.0, 60, 800.0, 70, false, false, -1, false);
    EXPECT_EQ(RangesOf(0), (Spans{{100, 600}}));
    // Over both tracks' lanes.
    selection.SelectInRectangle(900.0, 40, 1000.0, 120, false, false, -1, false);
    EXPECT_EQ(RangesOf(0), (Spans{{100, 600}, {900, 1000}}));
    EXPECT_EQ(RangesOf(1), (Spans{{900, 1000}}));
    EXPECT_EQ(selection.GetStart(), 100.0);
    EXPECT_EQ(selection.GetEnd(), 1000.0);

    // A rectangle without width selects nothing; clearing drops the rest.
    selection.SelectInRectangle(500.0, 10, 500.0, 120, true, false, -1, false);
    EXPECT_EQ(selection.GetRangeCount(), 0);
}

TEST_F(RectangleSelection, TemporaryRangesGiveWayAndWholeLanesFollowTheFilter)
{
    selection.SelectInRectangle(100.0, 10, 200.0, 20, true, false, -1, false);
    selection.SelectInRectangle(300.0, 110, 400.0, 120, false, false, -1, true);
    EXPECT_EQ(selection.GetRangeCount(), 2);
    selection.SelectInRectangle(500.0, 110, 600.0, 120, false, false, -1, true);
    EXPECT_EQ(RangesOf(1), (Spans{{500, 600}})) << "the earlier temporary range is gone";
    EXPECT_EQ(RangesOf(0), (Spans{{100, 200}}));

    tracks[0]->GetHeaderFrame()->setVisible(false);
    selection.SelectInRectangle(0.0, 0, 0.0, 0, true, true, -1, false);
    ASSERT_EQ(selection.GetRangeCount(), 1) << "hidden tracks are skipped";
    EXPECT_TRUE(selection.GetRange(0)->wholeLane);
    EXPECT_EQ(selection.GetRange(0)->end, -1.0);
    EXPECT_EQ(selection.GetRange(0)->trackID, static_cast<std::int32_t>(tracks[1]->GetTrackID()));
    EXPECT_EQ(selection.GetRange(0)->points.size(), 4u) << "every point of the lane";
    tracks[0]->GetHeaderFrame()->setVisible(true);
    selection.SelectInRectangle(0.0, 0, 0.0, 0, true, true, 0, false);
    ASSERT_EQ(selection.GetRangeCount(), 1);
    EXPECT_EQ(selection.GetRange(0)->trackID, static_cast<std::int32_t>(tracks[0]->GetTrackID()));
}
