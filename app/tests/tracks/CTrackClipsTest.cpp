#include "TrackTestSupport.h"

#include "CLane.h"
#include "TrackServices.h"

#include <map>
#include <vector>

#include <gtest/gtest.h>

using namespace trackstest;

TEST(TrackClipGeometry, PixelSpanAtZoom)
{
    struct Case
    {
        double start;
        double length;
        int zoom;
        int left;
        int width;
    };
    // Zoom level 0 is 1 ms per pixel, level 7 is 10 ms per pixel.
    const Case cases[] = {
        {106.0, 205.0, 7, 10, 21}, // 10.6 + 20.5: the fractions add up to 1.1, one pixel more
        {104.0, 205.0, 7, 10, 20}, // 10.4 + 20.5: 0.9, no extra pixel
        {0.0, 5.0, 7, 0, 3},       // half a pixel long: still 3 pixels
        {0.0, 0.0, 0, 0, 3},
        {1000.0, 1000.0, 0, 1000, 1000},
        {999.9, 50.0, 7, 99, 5}, // the start is truncated to whole units first
    };
    for (const Case& c : cases)
    {
        const auto [left, width] = CTrack::ClipPixelSpan(c.start, c.length, c.zoom);
        EXPECT_EQ(left, c.left) << c.start << "+" << c.length;
        EXPECT_EQ(width, c.width) << c.start << "+" << c.length;
    }
}

TEST(TrackClips, ListStaysInStartOrderEqualStartsGoAfter)
{
    PlainTrack track;
    TestClip a(1, 500, 100), b(2, 100, 100), c(3, 500, 100), d(4, 0, 10), e(5, 900, 10);
    for (TestClip* clip : {&a, &b, &c, &d, &e})
        ASSERT_TRUE(track.AddClip(clip, clip->startMs, false, 0));
    ASSERT_EQ(track.GetClipCount(), 5);
    const std::int32_t order[] = {4, 2, 1, 3, 5};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(track.GetClip(i)->GetClipID(), order[i]);
    EXPECT_EQ(track.FindClipById(3), &c);
    EXPECT_EQ(track.FindClipById(6), nullptr);
    for (TestClip* clip : {&a, &b, &c, &d, &e})
        track.RemoveClip(clip, false);
}

TEST(TrackClips, AddPlacesOnTrackAndRemoveLeavesTheClipAlive)
{
    PlainTrack track;
    TestClip clip(7, 200, 300);
    EXPECT_FALSE(track.AddClip(nullptr, 0, false, 0));
    ASSERT_TRUE(track.AddClip(&clip, 200, false, 0));
    EXPECT_EQ(clip.placement, kClipOnTrack);
    EXPECT_EQ(clip.playImage, "clipPlay");
    EXPECT_EQ(clip.track, &track);
    EXPECT_EQ(clip.layer, 10 + 250); // 200 ms at 20 ms per pixel (zoom level 10)

    clip.linkGroup = 9;
    track.RemoveClip(&clip, false);
    EXPECT_EQ(clip.placement, kClipPlacedNowhere);
    EXPECT_EQ(clip.track, nullptr);
    EXPECT_EQ(clip.linkGroup, 0u);
    EXPECT_EQ(track.GetClipCount(), 0);
    EXPECT_FALSE(clip.released);
}

TEST(TrackClips, SelectedClipLiesAboveAndMutedTrackShowsMutedClips)
{
    PlainTrack track;
    track.mute = true;
    TestClip clip(1, 1000, 100);
    clip.selectedClip = true;
    ASSERT_TRUE(track.AddClip(&clip, 1000, false, 0));
    EXPECT_EQ(clip.layer, 50 + 10000000);
    EXPECT_TRUE(clip.mutedLook);
    track.RemoveClip(&clip, false);
}

TEST(TrackClips, NegativeLaneGoesToLaneZeroAndMoveLandsInLaneZero)
{
    ScopedTrackEnvironment env;
    PlainTrack track;
    env.list.AddTrack(&track, false);
    track.SetHeight(300, true);
    for (int i = 0; i < 4; ++i)
        track.InsertLane(false, false, -1, false, -1, false, false);
    track.LayoutTakeLanes(300);
    TestClip clip(1, 0, 100);
    ASSERT_TRUE(track.AddClip(&clip, 0, false, -5));
    EXPECT_EQ(clip.laneID, track.GetLane(0)->laneID);

    TestClip other(2, 0, 100);
    ASSERT_TRUE(track.AddClip(&other, 0, false, 3));
    EXPECT_EQ(other.laneID, track.GetLane(3)->laneID);
    ASSERT_TRUE(track.MoveClip(&other, 5000, false));
    EXPECT_EQ(other.laneID, track.GetLane(0)->laneID);
    EXPECT_FALSE(track.GetLane(3)->HoldsClip(&other));
    EXPECT_TRUE(track.GetLane(0)->HoldsClip(&other));
    EXPECT_EQ(track.GetLane(0)->NumClips(), 2);
    track.RemoveClip(&clip, false);
    track.RemoveClip(&other, false);
}

TEST(TrackClips, DestroyingATrackReleasesItsClipsWithoutViews)
{
    TestClip clip(1, 0, 100);
    {
        PlainTrack track;
        ASSERT_TRUE(track.AddClip(&clip, 0, false, 0));
    }
    EXPECT_TRUE(clip.released);
}

#include "ITrackRegionView.h"

namespace
{
class CountingRegionView : public ITrackRegionView
{
public:
    juce::Component* GetView() override { return &view; }
    void UpdateRegions(bool, double, double) override { updates++; }
    std::vector<TDirtyRange> GetSpans(double, double) const override { return {}; }
    void SelectAll(bool) override {}
    int updates = 0;
    juce::Component view;
};

class MasterList : public TestTrackList
{
public:
    CTrack* GetMasterTrack() const override { return master; }
    CTrack* master = nullptr;
};
}

TEST(TrackClips, SummariesOfATopLevelTrackAndTheMaster)
{
    MasterList list;
    Tracks().trackList = &list;
    PlainTrack track(kTrackSubmix);
    PlainTrack master(kTrackMaster);
    list.master = &master;
    auto* own = new CountingRegionView;
    auto* masters = new CountingRegionView;
    track.regionView = own;
    master.regionView = masters;
    UpdateParentTrackSummaries(&track, nullptr);
    EXPECT_EQ(own->updates, 1);
    EXPECT_EQ(masters->updates, 1);
    EXPECT_EQ(track.GetRegionLaneCount(), 1);

    // A clip that lies nowhere refreshes nothing.
    TestClip loose(1, 0, 10);
    UpdateParentTrackSummaries(&track, &loose);
    EXPECT_EQ(own->updates, 1);
    Tracks() = TrackEnvironment();
}

namespace
{
// A performance panel whose columns hold slot clips by take-lane id.
class SlotPanel : public IPerformancePanelLanes
{
public:
    bool HasColumnForLane(std::int32_t id) const override { return slots.count(id) != 0; }
    void DropLane(std::int32_t) override {}
    void GetOrAddTrack(CTrack*, std::int32_t, bool, bool, bool) override {}
    bool ReassignPerformanceTrack(CTrack*, std::int32_t, int, bool) override { return false; }
    void RemoveTrack(std::int32_t, bool) override {}
    int CountColumnsOfTrack(CTrack*) const override { return static_cast<int>(slots.size()); }
    std::vector<ITrackClip*> GetSlotClips(std::int32_t id) const override
    {
        auto it = slots.find(id);
        return it != slots.end() ? it->second : std::vector<ITrackClip*>{};
    }
    std::map<std::int32_t, std::vector<ITrackClip*>> slots;
};
} // namespace

TEST(TrackClips, ClipEnvelopeKindReachesTrackClipsAndTheSlotsOfItsLanes)
{
    ScopedTrackEnvironment env;
    SlotPanel panel;
    Tracks().performancePanel = &panel;
    PlainTrack track;
    PlainTrack other;
    env.list.AddTrack(&track, false);
    env.list.AddTrack(&other, false);
    for (int i = 0; i < 2; ++i)
        track.InsertLane(false, false, -1, false, -1, false, false);
    other.InsertLane(false, false, -1, false, -1, false, false);
    TestClip onTrack(1, 0, 100), inSlot(2, 0, 100), inSecondSlot(3, 0, 100), otherSlot(4, 0, 100);
    ASSERT_TRUE(track.AddClip(&onTrack, 0, false, 0));
    panel.slots[track.GetLane(0)->laneID] = {&inSlot};
    panel.slots[track.GetLane(1)->laneID] = {&inSecondSlot, nullptr};
    panel.slots[other.GetLane(0)->laneID] = {&otherSlot};

    track.SetClipEnvelopeKind(3);
    for (TestClip* clip : {&onTrack, &inSlot, &inSecondSlot})
        EXPECT_EQ(clip->envelopeKind, 3) << clip->GetClipID();
    // Another track's slots keep theirs.
    EXPECT_EQ(otherSlot.envelopeKind, 0);
    track.RemoveClip(&onTrack, false);
}
