#include "TrackTestSupport.h"

#include "CLane.h"

#include <gtest/gtest.h>

#include <memory>

using namespace trackstest;

TEST(ParseInputChannelPair, Names)
{
    struct Case
    {
        const char* name;
        bool found;
        const char* first;
        const char* second;
    };
    const Case cases[] = {
        {"In 3/4", true, "3", "4"},
        {"Input 10-11", true, "10", "11"},
        {"Inputs 1 + 2", true, "1", "2"},
        {"Line 1", false, "", ""},
        {"Line 12", false, "", ""},
        {"Mic 5", false, "", ""},
        {"Out 65/66 In 7-8", true, "7", "8"}, // runs outside 1..64 are skipped
        {"Ch 0 1 2", true, "1", "2"},
        {"", false, "", ""},
        {"No digits", false, "", ""},
    };
    for (const Case& c : cases)
    {
        std::string first = "x";
        std::string second = "y";
        EXPECT_EQ(ParseInputChannelPair(c.name, first, second), c.found) << c.name;
        EXPECT_EQ(first, c.found ? c.first : "x") << c.name;
        EXPECT_EQ(second, c.found ? c.second : "y") << c.name;
    }
    std::string a, b;
    EXPECT_FALSE(ParseInputChannelPair(nullptr, a, b));
}

namespace
{
// A track with lanes 0..n-1 laid out 40 pixels each.
struct LaneTrack
{
    explicit LaneTrack(int lanes)
    {
        for (int i = 0; i < lanes; ++i)
        {
            CLane* lane = track.InsertLane(false, false, -1, false, -1, false, false);
            lane->top = 40 * i;
            lane->bottom = 40 * (i + 1);
        }
    }
    TestClip& Add(std::int32_t id, double start, double length, int lane)
    {
        owned.push_back(std::make_unique<TestClip>(id, start, length));
        TestClip& clip = *owned.back();
        track.AddClip(&clip, start, false, lane);
        return clip;
    }
    ~LaneTrack()
    {
        for (auto& clip : owned)
            if (clip->track != nullptr)
                track.RemoveClip(clip.get(), false);
    }
    PlainTrack track;
    std::vector<std::unique_ptr<TestClip>> owned;
};
}

TEST(RecordLane, LowestLaneOfTheFreeRunAtTheEnd)
{
    {
        LaneTrack t(4);
        t.Add(1, 0, 1000, 1);
        EXPECT_EQ(t.track.ChooseRecordLane(), 2);
    }
    {
        LaneTrack t(3);
        t.Add(1, 0, 1000, 2); // last lane occupied
        EXPECT_EQ(t.track.ChooseRecordLane(), 2);
    }
    {
        LaneTrack t(3);
        EXPECT_EQ(t.track.ChooseRecordLane(), 0);
    }
    PlainTrack none;
    EXPECT_EQ(none.ChooseRecordLane(), -1);
}

TEST(RecordModes, TakesMutesTheOthersThenUnmutesWhatTheTakeDoesNotCover)
{
    LaneTrack t(2);
    TestClip& inside = t.Add(1, 1200, 300, 0);     // within the take
    TestClip& startsIn = t.Add(2, 1800, 1000, 0);  // starts within it
    TestClip& covering = t.Add(3, 500, 3000, 0);   // covers the whole take
    TestClip& elsewhere = t.Add(4, 5000, 500, 0);  // far away
    TestClip& wasMuted = t.Add(5, 6000, 500, 0);
    wasMuted.muted = true;
    TestClip& take = t.Add(6, 1000, 1000, 1);
    t.track.SetRecordMode(kRecordTakes);
    t.track.SetRecordLane(1);

    t.track.ApplyRecordMode(&take, 0, 1, -1, -1, true, true, -1);
    for (TestClip* c : {&inside, &startsIn, &covering, &elsewhere, &wasMuted})
        EXPECT_TRUE(c->muted) << c->clipID;
    EXPECT_FALSE(take.muted);

    t.track.AddRecordedClip(&take);
    t.track.ApplyRecordMode(&take, 2, 1, -1, -1, true, true, -1);
    EXPECT_TRUE(inside.muted);
    EXPECT_TRUE(startsIn.muted);
    EXPECT_FALSE(covering.muted);
    EXPECT_FALSE(elsewhere.muted);
    EXPECT_TRUE(wasMuted.muted); // never unmuted by the pass
    EXPECT_EQ(t.track.GetMutedForRecording(), nullptr);
}

TEST(RecordModes, OverdubNeverMutesButMovesACollidingTake)
{
    LaneTrack t(2);
    TestClip& old = t.Add(1, 0, 2000, 0);
    TestClip& take = t.Add(2, 500, 1000, 0);
    t.track.SetRecordMode(kRecordOverdub);
    t.track.SetRecordLane(0);
    t.track.ApplyRecordMode(&take, 0, 1, -1, -1, true, true, -1);
    EXPECT_FALSE(old.muted);
    EXPECT_EQ(take.laneID, t.track.GetLane(1)->laneID);
    EXPECT_EQ(t.track.GetRecordLane(), 1);
    t.track.AddRecordedClip(&take);
    t.track.ApplyRecordMode(&take, 2, 1, -1, -1, true, true, -1);
    EXPECT_FALSE(old.muted);
    EXPECT_FALSE(take.muted);
}

TEST(RecordModes, ATakeThatCollidesWithNothingStaysInItsLane)
{
    LaneTrack t(3);
    t.Add(1, 5000, 100, 2);
    TestClip& take = t.Add(2, 0, 1000, 2);
    t.track.SetRecordLane(1);
    t.track.ApplyRecordMode(&take, 0, 1, -1, -1, true, true, -1);
    EXPECT_EQ(take.laneID, t.track.GetLane(2)->laneID);
}

TEST(RecordModes, LaterPhasesNeedAPassStarted)
{
    LaneTrack t(1);
    TestClip& other = t.Add(1, 0, 100, 0);
    other.muted = true;
    t.track.ClearRecordPass();
    t.track.ApplyRecordMode(nullptr, 2, 1, -1, -1, true, false, -1);
    EXPECT_TRUE(other.muted);
    EXPECT_FALSE(t.track.IsRecordPassActive());
}
