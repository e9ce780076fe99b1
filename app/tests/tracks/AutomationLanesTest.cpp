// Automation lanes of real tracks on a mixer with no device: lane ids and
// their limit, insertion places, hitting lanes by y, sharing the height
// between body and lanes.
#include "AutomationTestSupport.h"

#include "AutomationLaneLayout.h"
#include "TrackTestSupport.h"

#include "utilities/LanguageStrings.h"

#include "tonehub/mixer/CPCMMixer.h"

#include <gtest/gtest.h>

#include <memory>

using namespace automationtest;

namespace
{
class AutomationLanes : public ::testing::Test
{
protected:
    std::unique_ptr<CPCMMixer> mixer = MakeMixer();
    LaneFactoryScope lanes;
};
} // namespace

TEST_F(AutomationLanes, IdsCountFromOneAndNeverRepeat)
{
    AudioTrack track(*mixer, kTrackAudio, true);
    ASSERT_EQ(track.GetAutomationLaneCount(), 1);
    EXPECT_EQ(track.GetAutomationLane(0)->GetLaneID(), 1);

    // An id in use gives the counter's next id; a free one is taken as asked.
    IAutomationLane* second = track.CreateAutomationLane(0, false, false, true, 0, 0, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetLaneID(), 2);
    IAutomationLane* asked = track.CreateAutomationLane(1, false, false, true, 0, 0, 40);
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->GetLaneID(), 40);
    // The counter moved past the id it did not hand out itself.
    EXPECT_EQ(track.CreateAutomationLane(2, false, false, true)->GetLaneID(), 41);

    // Ids stay below 100000, also after lanes were removed.
    track.lastLaneId = 99998;
    IAutomationLane* last = track.CreateAutomationLane(3, false, false, true);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->GetLaneID(), 99999);
    EXPECT_EQ(track.CreateAutomationLane(4, false, false, true), nullptr);
    track.RemoveAutomationLane(99999, false);
    track.RemoveAutomationLane(41, false);
    EXPECT_EQ(track.CreateAutomationLane(0, false, false, true), nullptr);
    EXPECT_EQ(track.FindAutomationLaneIndex(-5), -1);
    EXPECT_EQ(track.FindAutomationLaneIndex(12345), -1);
}

TEST_F(AutomationLanes, InsertionPlaces)
{
    AudioTrack audio(*mixer, kTrackAudio, true);
    audio.CreateAutomationLane(0, false, false, true);
    audio.CreateAutomationLane(1, false, false, true);
    ASSERT_EQ(audio.GetAutomationLaneCount(), 3);
    // After index 5 on a track with 3 lanes: appended.
    IAutomationLane* appended = audio.CreateAutomationLane(5, false, false, true);
    EXPECT_EQ(audio.GetAutomationLane(3), appended);

    // Index -1 on a track whose first lane is in the body: after the body lane.
    AudioTrack send(*mixer, kTrackSend, true);
    send.CreateAutomationLane(0, false, false, true);
    IAutomationLane* inserted = send.CreateAutomationLane(-1, false, false, true);
    EXPECT_EQ(send.GetAutomationLane(1), inserted);
    // Index -1 on a clip track: the new first lane.
    IAutomationLane* first = audio.CreateAutomationLane(-1, false, false, true);
    EXPECT_EQ(audio.GetAutomationLane(0), first);
}

TEST_F(AutomationLanes, RemovingTheBodyLaneKeepsItWithTheNextTarget)
{
    AudioTrack send(*mixer, kTrackSend, true);
    send.CreateAutomationLane(0, false, false, true);
    send.CreateAutomationLane(1, false, false, true);
    ASSERT_EQ(send.GetAutomationLaneCount(), 3);
    send.SetAutomationLaneTarget(1, {kAutoMute, 0, 0}, false, false, true);
    IAutomationLane* body = send.GetAutomationLane(0);
    send.RemoveAutomationLaneAt(0, false);
    ASSERT_EQ(send.GetAutomationLaneCount(), 2);
    EXPECT_EQ(send.GetAutomationLane(0), body);
    EXPECT_EQ(body->GetTarget().type, kAutoMute);

    // Removing the last lane below the body hides the lanes.
    send.automationShown = true;
    send.RemoveAutomationLaneAt(1, false);
    EXPECT_EQ(send.GetAutomationLaneCount(), 1);
    EXPECT_FALSE(send.automationShown);
}

TEST_F(AutomationLanes, RemovingALaneDeletesOnlyAnUnusedNonVolumeEnvelope)
{
    AudioTrack track(*mixer, kTrackAudio, true);
    track.CreateAutomationLane(0, false, false, true);
    track.SetAutomationLaneTarget(1, {kAutoPan, 0, 0}, false, false, true);
    ASSERT_NE(track.GetPanEnvelope(), nullptr);
    track.RemoveAutomationLaneAt(1, false);
    EXPECT_EQ(track.GetPanEnvelope(), nullptr);

    // The volume lane goes; the volume envelope stays.
    ASSERT_NE(track.GetVolumeEnvelope(), nullptr);
    track.CreateAutomationLane(0, false, false, true);
    track.RemoveAutomationLaneAt(0, false);
    EXPECT_NE(track.GetVolumeEnvelope(), nullptr);
}

TEST_F(AutomationLanes, LaneAtY)
{
    AudioTrack track(*mixer, kTrackAudio, true);
    track.CreateAutomationLane(0, false, false, true);
    track.bodyFrame->setBounds(0, 100, 1000, 300);
    // Hidden lanes on a clip track: nothing to hit.
    EXPECT_EQ(track.AutomationLaneAtY(150), -3);

    track.automationShown = true;
    Lane(track, 0)->body.setBounds(0, 20, 1000, 50);
    Lane(track, 1)->body.setBounds(0, 70, 1000, 50);
    struct Case
    {
        int y;
        int lane;
    } cases[] = {
        {119, -1}, // one pixel above the first lane's body
        {120, 0},  {170, 0}, // the bottom edge belongs to the lane
        {171, 1},  {220, 1}, {221, -2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(track.AutomationLaneAtY(c.y), c.lane) << "y " << c.y;

    // A track whose first lane is in the body hits it while the others are hidden.
    AudioTrack send(*mixer, kTrackSend, true);
    send.bodyFrame->setBounds(0, 0, 1000, 100);
    Lane(send, 0)->body.setBounds(0, 0, 1000, 100);
    EXPECT_EQ(send.AutomationLaneAtY(40), 0);
}

TEST(AutomationLaneLayout, HeightSharedBetweenBodyAndLanes)
{
    struct Case
    {
        int height;
        int lanes;
        int takeLanes;
        double share;
        int body;
        std::vector<int> laneHeights;
    } cases[] = {
        {200, 3, 1, 0.5, 50, {50, 50, 50}},  // the 50-per-lane floor wins over 100
        {400, 3, 1, 0.5, 200, {66, 66, 68}}, // the last lane takes the rest
        {100, 3, 1, 0.5, 30, {70}},          // the body keeps 30
    };
    for (const Case& c : cases)
    {
        const TLaneLayout layout = ShareTrackHeight(c.height, c.share, c.lanes, c.takeLanes);
        EXPECT_EQ(layout.bodyHeight, c.body) << c.height;
        if (c.lanes == 3 && c.body == 30)
        {
            int sum = 0;
            for (int h : layout.laneHeights)
                sum += h;
            EXPECT_EQ(sum, 70);
        }
        else
            EXPECT_EQ(layout.laneHeights, c.laneHeights) << c.height;
    }
}

TEST_F(AutomationLanes, LayoutPlacesShownLanesUnderTheBody)
{
    AudioTrack track(*mixer, kTrackAudio, true);
    track.CreateAutomationLane(0, false, false, true);
    track.CreateAutomationLane(1, false, false, true);
    track.automationShown = true;
    track.automationShare = 0.5;
    for (int height : {200, 400})
    {
        const int body = track.LayoutAutomationLanes(height);
        EXPECT_EQ(body, height == 200 ? 50 : 200);
        int y = body;
        for (int i = 0; i < 3; ++i)
        {
            TestLane* lane = Lane(track, i);
            EXPECT_EQ(lane->body.getY(), y) << height << " lane " << i;
            y += lane->body.getHeight();
        }
        EXPECT_EQ(y, height);
        EXPECT_EQ(Lane(track, 2)->GetHeight(), height == 200 ? 50 : 68);
    }
}

TEST_F(AutomationLanes, ArmingLocksTheMatchingSlider)
{
    AudioTrack track(*mixer, kTrackAudio, true);
    const std::int32_t id = track.GetAutomationLane(0)->GetLaneID();
    EXPECT_TRUE(track.ToggleAutomationLaneArm(id));
    EXPECT_TRUE(track.volumeLocked);
    EXPECT_TRUE(track.GetAutomationLane(0)->IsArmed());
    EXPECT_FALSE(track.ToggleAutomationLaneArm(id));
    EXPECT_FALSE(track.GetAutomationLane(0)->IsArmed());
    // Disarming does not unlock.
    EXPECT_TRUE(track.volumeLocked);
    EXPECT_FALSE(track.ToggleAutomationLaneArm(777));
}

TEST_F(AutomationLanes, BuildingTheViewsNamesTheVolumeLanesByKind)
{
    trackstest::RecordingViews views;
    TrackViews() = &views;
    auto text = [](const char* key) {
        char out[512] = {};
        MyLoadString(key, out, sizeof out);
        return std::string(out);
    };
    struct Case
    {
        int kind;
        const char* key;
    } cases[] = {{kTrackMaster, "TLA_MasterVolume"}, {kTrackAudio, "TLA_Volume"}, {kTrackSend, "TLA_Volume"}};
    for (const Case& c : cases)
    {
        AudioTrack track(*mixer, c.kind, true);
        track.CreateAutomationLane(0, false, false, true);
        track.SetAutomationLaneTarget(1, {kAutoMute, 0, 0}, false, false, true);
        Lane(track, 0)->targetText = "stale";
        Lane(track, 1)->targetText = "stale";
        track.CreateTrackGui();
        EXPECT_EQ(Lane(track, 0)->targetText, text(c.key)) << c.kind;
        // A lane on another target keeps its own name.
        EXPECT_EQ(Lane(track, 1)->targetText, "stale") << c.kind;
    }
    TrackViews() = nullptr;
}
