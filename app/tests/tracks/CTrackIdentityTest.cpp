#include "TrackTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using trackstest::PlainTrack;

TEST(CTrackIdentity, IdsGrowByOneAndCopiesTakeNewOnes)
{
    PlainTrack first;
    PlainTrack second;
    EXPECT_EQ(second.GetTrackID(), first.GetTrackID() + 1);
    std::unique_ptr<CTrack> copy(second.Clone());
    EXPECT_NE(copy->GetTrackID(), second.GetTrackID());
    EXPECT_GT(copy->GetTrackID(), second.GetTrackID());
    EXPECT_EQ(CTrack::FindByTrackID(second.GetTrackID()), &second);
    const std::uint32_t gone = copy->GetTrackID();
    copy.reset();
    EXPECT_EQ(CTrack::FindByTrackID(gone), nullptr);
}

// A loader (or the list making ids unique) gives a track the id from its file:
// the track is found by the id it holds now, never by the one it was made with.
TEST(CTrackIdentity, ATrackIsFoundByTheIdItHoldsNow)
{
    auto older = std::make_unique<PlainTrack>();
    PlainTrack loaded;
    const std::uint32_t made = loaded.GetTrackID();
    const std::uint32_t stored = made + 1000;
    loaded.trackID = stored;
    EXPECT_EQ(&loaded, CTrack::FindByTrackID(stored));
    EXPECT_EQ(nullptr, CTrack::FindByTrackID(made));
    // Two tracks holding one id: the later made is found, the other once it goes.
    const std::uint32_t shared = older->GetTrackID();
    loaded.trackID = shared;
    EXPECT_EQ(&loaded, CTrack::FindByTrackID(shared));
    older.reset();
    EXPECT_EQ(&loaded, CTrack::FindByTrackID(shared));
    loaded.trackID = stored;
    EXPECT_EQ(nullptr, CTrack::FindByTrackID(shared));
}

#include "CProject.h"

using trackstest::ScopedTrackEnvironment;
using trackstest::TestLane;
using trackstest::TestLaneFactory;

TEST(CTrackIdentity, NewTrackDefaults)
{
    PlainTrack track(kTrackSubmix);
    EXPECT_EQ(track.GetTrackNumber(), -1);
    EXPECT_EQ(track.GetRefCount(), 0);
    EXPECT_EQ(track.kindWord, 0);
    EXPECT_EQ(track.GetRecordMode(), kRecordTakes);
    EXPECT_EQ(track.GetActiveLane(), -1);
    EXPECT_EQ(track.GetGroupID(), 0u);
    EXPECT_TRUE(track.regionEnabled);
    EXPECT_FALSE(track.regionSkipped);
    EXPECT_TRUE(track.arrangementFocused);
    EXPECT_EQ(track.GetClipType(), 4);
    EXPECT_FALSE(track.UsesRealTime());
    EXPECT_EQ(track.GetRegionLaneCount(), 0);
    // Without a default lane the drop-down colours keep their defaults.
    EXPECT_EQ(track.GetAutomationLaneCount(), 0);
    EXPECT_EQ(track.unselectableTextColour, 0x9B9B9Bu);
    EXPECT_EQ(track.textColour, 0x000000u);
    EXPECT_EQ(track.dropTextColour, 0xFF0000u);
    ASSERT_NE(track.GetHeaderFrame(), nullptr);
    EXPECT_EQ(track.GetHeaderFrame()->getName(), "track header frame");
    EXPECT_EQ(track.GetHeaderFrame()->getHeight(), 50);
    EXPECT_EQ(track.GetBodyFrame()->getName(), "track body frame");
    EXPECT_EQ(track.GetBodyFrame()->getWidth(), 67108864);
    EXPECT_EQ(track.GetBodyFrameHeight(), 50);
}

TEST(CTrackIdentity, KindNames)
{
    const char* names[] = {"Audio", "MIDI",   "Video", "Submix", "Instrument Output", "Send",
                           "Rewire", "Master", "Output", "Text", "Preview"};
    for (int k = 0; k <= 10; ++k)
        EXPECT_STREQ(GetTrackKindName(k), names[k]);
    EXPECT_STREQ(GetTrackKindName(11), "Unknown");
    EXPECT_STREQ(GetTrackKindName(-1), "Unknown");
}

TEST(CTrackIdentity, HeaderWidthFollowsNestingGroupsAndEffectArea)
{
    ScopedTrackEnvironment env;
    env.list.nesting = 2;
    {
        PlainTrack track;
        EXPECT_EQ(track.GetHeaderFrame()->getWidth(), 423 + 20 - 8); // no group yet
    }
    env.list.groupsExist = true;
    {
        PlainTrack track;
        EXPECT_EQ(track.GetHeaderFrame()->getWidth(), 443);
    }
}

TEST(CTrackIdentity, CopyTakesNameColourModeButNotFrozenOrGroup)
{
    PlainTrack source(kTrackAudio);
    source.SetName("Lead vocal", false);
    source.SetColour(juce::Colour(0xFF123456), false);
    source.SetRecordMode(kRecordReplace);
    source.frozen = true;
    source.groupID = 7;
    source.regionEnabled = false;
    source.regionSkipped = true;
    source.nameSetByUser = true;
    source.automationShare = 0.3;
    std::unique_ptr<CTrack> copy(source.Clone());
    EXPECT_STREQ(copy->GetName(), "Lead vocal");
    EXPECT_EQ(copy->GetColour(), juce::Colour(0xFF123456));
    EXPECT_EQ(copy->GetRecordMode(), kRecordReplace);
    EXPECT_EQ(copy->GetKind(), kTrackAudio);
    EXPECT_FALSE(copy->IsFrozen());
    EXPECT_EQ(copy->GetGroupID(), 0u);
    EXPECT_FALSE(copy->regionEnabled);
    EXPECT_FALSE(copy->regionSkipped);
    EXPECT_TRUE(copy->nameSetByUser);
    EXPECT_DOUBLE_EQ(copy->automationShare, 0.3);
    EXPECT_EQ(copy->GetTrackNumber(), -1);
    EXPECT_EQ(copy->GetActiveLane(), -1);
}

TEST(CTrackIdentity, LongNamesStayBounded)
{
    PlainTrack track;
    const std::string longName(600, 'n');
    track.SetName(longName.c_str(), false);
    EXPECT_EQ(std::strlen(track.GetName()), 255u);
    track.SetIcon(longName.c_str(), false);
    EXPECT_EQ(std::strlen(track.imageName), 259u);
}

TEST(CTrackConstruction, DefaultLaneAndItsShare)
{
    TestLaneFactory factory;
    factory.laneHeight = 50;
    AutomationLaneFactory() = &factory;
    {
        PlainTrack track(kTrackSubmix, true);
        ASSERT_EQ(track.GetAutomationLaneCount(), 1);
        EXPECT_EQ(track.GetAutomationLane(0)->GetLaneID(), 1);
        EXPECT_EQ(track.lastLaneId, 1);
        EXPECT_FALSE(track.automationShown);
        EXPECT_DOUBLE_EQ(track.automationShare, 0.5); // 50 / (50 + 50)
        EXPECT_EQ(TestLane::alive, 1);
    }
    EXPECT_EQ(TestLane::alive, 0);
    AutomationLaneFactory() = nullptr;
}

TEST(CTrackConstruction, DuplicateGoesIntoTheListWithUndoableLanes)
{
    ScopedTrackEnvironment env;
    PlainTrack source(kTrackAudio);
    env.list.AddTrack(&source, false);
    source.SetHeight(120, true);
    source.InsertLane(false, false, -1, false, -1, false, false);
    source.frozen = true;

    CTrack* copy = source.Duplicate(0, nullptr);
    ASSERT_NE(copy, nullptr);
    std::unique_ptr<CTrack> owned(copy);
    EXPECT_EQ(env.list.GetTrack(0), copy);
    EXPECT_EQ(copy->GetTrackNumber(), 0);
    EXPECT_EQ(source.GetTrackNumber(), 1);
    EXPECT_FALSE(copy->IsFrozen());
    ASSERT_FALSE(env.list.resizes.empty());
    EXPECT_EQ(env.list.resizes.back().height, 120);
    EXPECT_EQ(copy->GetBodyFrameHeight(), 120);
    env.list.tracks.clear();
}
