// Launch settings, slot launches and stops, and the launch commands of the
// clip menu on the selected clips.
#include "ClipTestSupport.h"
#include "ClipViewTestSupport.h"

#include "text/GuiUtilities.h"

#include <gtest/gtest.h>

using namespace clipstest;

namespace
{
struct RecordingLive : IClipLiveManager
{
    bool IsSoundPlaying(const CClip& clip) const override { return playing == &clip; }
    bool IsSlotQueued(const IClipSlot&) const override { return queued; }
    bool IsSlotRecording(const IClipSlot&) const override { return recordingSlot; }
    bool IsSlotRecordingQueued(const IClipSlot&) const override { return false; }
    bool QueueSound(CClip& clip, int snap, bool transBeat, double) override
    {
        queuedSnaps.push_back(snap);
        lastTransBeat = transBeat;
        if (accept)
            playing = &clip;
        return accept;
    }
    void StopClip(CClip& clip, int snap) override
    {
        stopSnaps.push_back(snap);
        if (playing == &clip)
            playing = nullptr;
    }
    void StopSlotRecording(IClipSlot&, int snap) override { stopSnaps.push_back(snap); }
    double GetPlayPosition(const CClip&) const override { return 0.25; }
    int GetGlobalLaunchSnap() const override { return globalSnap; }
    void SlotLaunched(IClipSlot&) override { ++launches; }
    bool IsSoloPlayingClipSound(const CClip&) const override { return false; }

    const CClip* playing = nullptr;
    bool queued = false;
    bool recordingSlot = false;
    bool accept = true;
    bool lastTransBeat = false;
    int globalSnap = 3;
    int launches = 0;
    std::vector<int> queuedSnaps;
    std::vector<int> stopSnaps;
};

struct CountingBoxes : GuiMessageBoxRunner
{
    int ShowModal(HINSTANCE, HWND, const char*, const char*, UINT, bool&) override
    {
        ++shown;
        return 1;
    }
    int shown = 0;
};

// A clip with a play button.
struct PlayableClip : PlainClip
{
    bool HasPlayButton() override { return true; }
};

class ClipLaunchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClipViews().live = &live;
        SetGuiMessageBoxRunner(&boxes);
        track = std::make_unique<PlainTrack>();
        slot.laneTrack = track.get();
    }
    void TearDown() override
    {
        slot.SetClip(nullptr);
        SetGuiMessageBoxRunner(nullptr);
    }
    PlayableClip* SlotClip()
    {
        auto* clip = new PlayableClip();
        track->AddClip(clip, 0.0, false, 0);
        clip->SetSlot(&slot, true);
        return clip;
    }

    ScopedClipEnvironment clips;
    ScopedViewEnvironment views;
    RecordingLive live;
    CountingBoxes boxes;
    std::unique_ptr<PlainTrack> track;
    PlainSlot slot;
};
}

TEST(ClipLaunchSnap, CountTable)
{
    const int expected[] = {0, 0, 1, 2, 4, 8, 12, 16, 32, 64};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(CClip::GetLaunchSnapCount(i), expected[i]) << i;
    EXPECT_EQ(CClip::GetLaunchSnapCount(10), 0);
    EXPECT_EQ(CClip::GetLaunchSnapCount(-1), 0);
}

TEST_F(ClipLaunchTest, SettersRecordOnlyChanges)
{
    auto clip = std::make_unique<PlainClip>();
    clip->SetTriggerMode(0, true);
    clip->SetControlMode(0, true);
    clip->SetPlayOnce(false, true);
    clip->SetSnap(7, true, true);  // global on both times: unchanged whatever the interval
    EXPECT_EQ(clip->saves, 0);
    clip->SetSnap(7, false, true);
    clip->SetPlayOnce(true, true);
    EXPECT_EQ(clip->saves, 2);
    EXPECT_EQ(clip->snapInterval, 7);
    EXPECT_FALSE(clip->loop);
    EXPECT_EQ(clip->GetEffectiveSnap(), 7);
    clip->SetSnap(7, true, false);
    EXPECT_EQ(clip->GetEffectiveSnap(), live.globalSnap);
}

TEST_F(ClipLaunchTest, LaunchCommandsApplyToEverySelectedClip)
{
    auto a = std::make_unique<PlainClip>();
    auto b = std::make_unique<PlainClip>();
    b->SetSnap(5, false, false);
    views.project.selection = {a.get(), b.get()};
    EXPECT_TRUE(a->HandleMenuCommand(19003));
    EXPECT_EQ(a->snapInterval, 5);
    EXPECT_FALSE(a->useGlobalSnap);
    EXPECT_EQ(a->undoKeys.size(), 1u);
    EXPECT_TRUE(b->undoKeys.empty());  // already so: no undo atom
    EXPECT_TRUE(views.project.Called("RefreshViews"));

    a->HandleMenuCommand(19017);
    EXPECT_EQ(a->triggerMode, 2);
    EXPECT_EQ(b->triggerMode, 2);
    a->HandleMenuCommand(19020);
    EXPECT_EQ(b->controlMode, 1);
    a->HandleMenuCommand(19018);
    EXPECT_FALSE(a->loop);
    EXPECT_FALSE(b->loop);
    a->HandleMenuCommand(19000);  // a's global snap is off: both turn it on
    EXPECT_TRUE(a->useGlobalSnap);
    EXPECT_TRUE(b->useGlobalSnap);
}

TEST_F(ClipLaunchTest, SlotClipOnAFrozenTrackIsRefused)
{
    PlayableClip* clip = SlotClip();
    track->frozen = true;
    EXPECT_FALSE(clip->Play(false, false, 0.0));
    EXPECT_EQ(boxes.shown, 1);
    EXPECT_TRUE(live.queuedSnaps.empty());
}

TEST_F(ClipLaunchTest, DownUpAndToggleControlModes)
{
    PlayableClip* clip = SlotClip();
    clip->SetSnap(6, false, false);
    clip->controlMode = 1;
    clip->Notify(kClipNotifyButtonDown, reinterpret_cast<void*>(static_cast<std::intptr_t>(kClipPlayButtonID)), nullptr);
    ASSERT_EQ(live.queuedSnaps.size(), 1u);
    EXPECT_EQ(live.queuedSnaps[0], 6);
    EXPECT_EQ(live.launches, 1);
    EXPECT_TRUE(clip->playButtonFlashing);
    clip->Notify(kClipNotifyButton, reinterpret_cast<void*>(static_cast<std::intptr_t>(kClipPlayButtonID)), nullptr);
    ASSERT_EQ(live.stopSnaps.size(), 1u);
    EXPECT_EQ(live.stopSnaps[0], 6);
    EXPECT_EQ(live.playing, nullptr);

    clip->controlMode = 2;
    clip->Notify(kClipNotifyButtonDown, reinterpret_cast<void*>(static_cast<std::intptr_t>(kClipPlayButtonID)), nullptr);
    EXPECT_EQ(live.playing, clip);
    clip->Notify(kClipNotifyButtonDown, reinterpret_cast<void*>(static_cast<std::intptr_t>(kClipPlayButtonID)), nullptr);
    EXPECT_EQ(live.playing, nullptr);
    EXPECT_EQ(live.queuedSnaps.size(), 2u);
}

TEST_F(ClipLaunchTest, TriggerOnceIgnoresAPlayingClipAndRecordingRefuses)
{
    PlayableClip* clip = SlotClip();
    clip->triggerMode = 1;
    ASSERT_TRUE(clip->Play(false, false, 0.0));
    EXPECT_TRUE(live.lastTransBeat == false);
    ASSERT_TRUE(clip->Play(false, false, 0.0));
    EXPECT_EQ(live.queuedSnaps.size(), 1u);

    live.playing = nullptr;
    live.recordingSlot = true;
    EXPECT_FALSE(clip->Play(false, false, 0.0));
    EXPECT_FALSE(clip->playButtonFlashing && live.queuedSnaps.size() > 1);
}

TEST_F(ClipLaunchTest, FeedbackResetsThePlayButton)
{
    PlayableClip* clip = SlotClip();
    clip->controlMode = 2;
    clip->OnLaunchStarted();
    EXPECT_EQ(clip->playButtonImage, "clipStop");
    clip->OnLaunchStopped();
    EXPECT_EQ(clip->playButtonImage, "pp-play");
    EXPECT_EQ(clip->playCursorX, -1);
    EXPECT_DOUBLE_EQ(clip->GetPlayPosition(), 0.25);  // slot clips ask the live manager
}
