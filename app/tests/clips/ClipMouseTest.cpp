// Mouse gestures and keys on a clip: edit modes, cursors, the dead zone,
// trim and stretch deltas, and the notifications of whole gestures.
#include "ClipMouseLogic.h"
#include "ClipTestSupport.h"
#include "ClipViewTestSupport.h"

#include <gtest/gtest.h>

using namespace clipstest;

TEST(ClipHitTest, EditModeTable)
{
    struct Case
    {
        const char* name;
        int width, x, y, flags;
        bool recording, inSlot, onTrack, canStretch;
        int mode;
    };
    const int ctrl = kClipCtrl, alt = kClipAlt;
    const Case cases[] = {
        {"recording", 200, 100, 30, 0, true, false, true, true, kEditNone},
        {"slot title", 200, 100, 10, 0, false, true, false, true, kEditMove},
        {"slot body", 200, 100, 30, 0, false, true, false, true, kEditEnvelope},
        {"11 px wide is all title", 11, 1, 40, 0, false, false, true, true, kEditMove},
        {"12 px wide has a left edge", 12, 1, 40, 0, false, false, true, true, kEditTrimStart},
        {"12 px wide has a right edge", 12, 7, 40, 0, false, false, true, true, kEditTrimEnd},
        {"left edge x 6", 200, 6, 30, 0, false, false, true, true, kEditTrimStart},
        {"left edge with Ctrl stretches", 200, 6, 30, ctrl, false, false, true, true, kEditStretchStart},
        {"Ctrl without stretch trims", 200, 6, 30, ctrl, false, false, true, false, kEditTrimStart},
        {"x 7 is body", 200, 7, 30, 0, false, false, true, true, kEditEnvelope},
        {"right edge", 200, 194, 30, 0, false, false, true, true, kEditTrimEnd},
        {"right edge with Ctrl", 200, 194, 30, ctrl, false, false, true, true, kEditStretchEnd},
        {"Ctrl+Alt body splits", 200, 100, 30, ctrl | alt, false, false, true, true, kEditSplit},
        {"Ctrl+Alt+Shift is not exactly Ctrl+Alt", 200, 100, 30, ctrl | alt | kClipShift, false, false, true, true,
         kEditEnvelope},
        {"y 17 is still title", 200, 100, 17, 0, false, false, true, true, kEditMove},
        {"title right end trims", 200, 195, 5, 0, false, false, true, true, kEditTrimEnd},
        {"title right end with Ctrl", 200, 195, 5, ctrl, false, false, true, true, kEditStretchEnd},
    };
    for (const Case& c : cases)
    {
        THitTestInput in;
        in.width = c.width;
        in.x = c.x;
        in.y = c.y;
        in.flags = c.flags;
        in.recording = c.recording;
        in.inSlot = c.inSlot;
        in.onTrack = c.onTrack;
        in.canStretch = c.canStretch;
        EXPECT_EQ(DecideEditMode(in), c.mode) << c.name;
    }
    EXPECT_EQ(DecideVerticalLock(false, kClipShift | kClipCtrl), 1);
    EXPECT_EQ(DecideVerticalLock(false, kClipShift | kClipAlt), 1);
    EXPECT_EQ(DecideVerticalLock(false, kClipShift | kClipCtrl | kClipAlt), 0);
    EXPECT_EQ(DecideVerticalLock(true, kClipShift | kClipCtrl), 0);
}

TEST(ClipHitTest, CursorTable)
{
    struct Case
    {
        const char* name;
        int mode, flags;
        bool leftDown, verticalLock, unlocked, movedY, envelopes;
        int cursor;
    };
    const Case cases[] = {
        {"move", kEditMove, 0, false, false, false, false, false, kCursorArrow},
        {"vertical lock", kEditMove, 0, false, true, false, false, false, kCursorSizeNS},
        {"locked move went down", kEditMove, 0, true, false, false, true, false, kCursorSizeNS},
        {"unlocked Ctrl move", kEditMove, kClipCtrl, true, false, true, false, false, 31},
        {"split", kEditSplit, kClipCtrl | kClipAlt, false, false, false, false, false, 14},
        {"trim", kEditTrimStart, 0, false, false, false, false, false, 30},
        {"stretch start hovering", kEditStretchStart, 0, false, false, false, false, false, 28},
        {"stretch start pressed", kEditStretchStart, 0, true, false, false, false, false, 6},
        {"stretch end hovering", kEditStretchEnd, 0, false, false, false, false, false, 29},
        {"envelope", kEditEnvelope, 0, false, false, false, false, true, 16},
        {"envelope with Ctrl", kEditEnvelope, kClipCtrl, false, false, false, false, true, 17},
    };
    for (const Case& c : cases)
    {
        TCursorInput in;
        in.mode = c.mode;
        in.flags = c.flags;
        in.onTrack = true;
        in.leftButtonDown = c.leftDown;
        in.verticalLock = c.verticalLock;
        in.horizontalUnlocked = c.unlocked;
        in.movedVertically = c.movedY;
        in.hasEnvelopes = c.envelopes;
        EXPECT_EQ(DecideClipCursor(in), c.cursor) << c.name;
    }
}

TEST(ClipDeadZone, ThresholdTable)
{
    // Without the preference: 3 pixels.
    EXPECT_FALSE(MoveUnlocks(false, true, 10.0, 2, 0));
    EXPECT_TRUE(MoveUnlocks(false, true, 10.0, -3, 0));
    // 10 ms per pixel: base 5 - trunc(3.2) = 2; 4 pixels down raises it to 14.
    EXPECT_EQ(MoveDeadZone(true, true, 10.0, 0), 2);
    EXPECT_EQ(MoveDeadZone(true, true, 10.0, 4), 14);
    EXPECT_FALSE(MoveUnlocks(true, true, 10.0, 14, 4));
    EXPECT_TRUE(MoveUnlocks(true, true, 10.0, 15, 4));
    // 32 ms per pixel and more: base 5; clamped to 30.
    EXPECT_EQ(MoveDeadZone(true, true, 32.0, 0), 5);
    EXPECT_EQ(MoveDeadZone(true, true, 40.0, 20), 30);
    // Fine zoom: base 0, clamped up to 1.
    EXPECT_EQ(MoveDeadZone(true, true, 1.0, 0), 1);
    // A clip in a slot ignores the preference.
    EXPECT_EQ(MoveDeadZone(true, false, 10.0, 4), 3);
}

TEST(ClipEdgeDeltas, TrimAndStretch)
{
    // 10 ms per pixel; pointer 30 px right of the press.
    EXPECT_DOUBLE_EQ(TrimTarget(130, 100, 10.0, 2000.0, {}), 2300.0);
    EXPECT_DOUBLE_EQ(TrimTarget(0, 100, 10.0, 500.0, {}), 0.0);  // not before 0
    const TAdjustedSnap toQuarter = [](double t) { return std::round(t / 250.0) * 250.0; };
    EXPECT_DOUBLE_EQ(TrimTarget(130, 100, 10.0, 2000.0, toQuarter), 2250.0);
    // Stretch from the start: whole pixels from the start.
    EXPECT_DOUBLE_EQ(StretchStartDelta(95, 100, 10.0, 1000.0, {}), -50.0);
    EXPECT_DOUBLE_EQ(StretchStartDelta(100, 100, 10.0, 1005.0, {}), -5.0);
    // Stretch from the end: the delta of the end.
    EXPECT_DOUBLE_EQ(StretchEndDelta(120, 100, 10.0, 1000.0, 3000.0, {}), 200.0);
    EXPECT_DOUBLE_EQ(StretchEndDelta(120, 100, 10.0, 1000.0, 3000.0, toQuarter), 250.0);
}

namespace
{
juce::MouseEvent Event(juce::Component* c, juce::ModifierKeys mods = {})
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {5.0f, 6.0f}, mods, 0, 0, 0, 0, 0, c, c,
                            juce::Time(), {5.0f, 6.0f}, juce::Time(), 1, false);
}

class ClipGestureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        track = std::make_unique<PlainTrack>();
        clip = new PlainClip();
        track->AddClip(clip, 0.0, false, 0);
        clip->SetClipSize(200, 60, true);
        clip->AddObserver(&notices);
    }
    void TearDown() override { clip->RemoveObserver(&notices); }
    bool Mouse(int code, int x, int y, int flags = 0) { return clip->OnMouse(code, POINT{x, y}, flags, Event(clip)); }

    ScopedClipEnvironment clips;
    ScopedViewEnvironment views;
    std::unique_ptr<PlainTrack> track;
    PlainClip* clip = nullptr;
    NoticeRecorder notices;
};
}

TEST_F(ClipGestureTest, ClickWithoutMovementSelectsAndPlacesTheCaret)
{
    ASSERT_TRUE(Mouse(kGuiMouseLeftDown, 50, 8));
    EXPECT_EQ(clip->GetEditMode(), kEditMove);
    ASSERT_TRUE(Mouse(kGuiMouseLeftUp, 50, 8));
    EXPECT_EQ(notices.Count(kClipNotifyClick), 1);
    EXPECT_EQ(notices.Count(kClipNotifyCaret), 1);
    EXPECT_EQ(notices.Count(kClipNotifyDrag), 0);
    ASSERT_EQ(notices.clicks.size(), 1u);
    EXPECT_EQ(notices.clicks[0].clip, clip);
    EXPECT_EQ(notices.carets[0].x, 50 + clip->GetX());
    EXPECT_TRUE(views.project.resizes.empty());
    // Press sends 0x10000, release 0 for a move.
    ASSERT_GE(notices.values.size(), 1u);
    EXPECT_EQ(notices.messages.front(), kClipNotifyGestureState);
    EXPECT_EQ(notices.values.front(), 0x10000);
    EXPECT_EQ(notices.messages.back(), kClipNotifyGestureState);
    EXPECT_EQ(notices.values.back(), 0);
}

TEST_F(ClipGestureTest, MoveDragSendsDragRecordsInPhases)
{
    Mouse(kGuiMouseLeftDown, 50, 8);
    Mouse(kGuiMouseMove, 60, 8);  // beyond the 3-pixel dead zone
    Mouse(kGuiMouseMove, 80, 9);
    Mouse(kGuiMouseLeftUp, 80, 9);
    ASSERT_EQ(notices.drags.size(), 3u);
    EXPECT_EQ(notices.drags[0].phase, 1);
    EXPECT_EQ(notices.drags[0].dx, 10);
    EXPECT_EQ(notices.drags[1].phase, 2);
    EXPECT_EQ(notices.drags[1].dx, 30);
    EXPECT_EQ(notices.drags[1].dy, 1);
    EXPECT_EQ(notices.drags[2].phase, 3);
    EXPECT_EQ(notices.drags[2].clip, clip);
    EXPECT_EQ(notices.Count(kClipNotifyClick), 0);
    EXPECT_TRUE(views.project.Called("SelectClip"));
}

TEST_F(ClipGestureTest, MoveInsideTheDeadZoneKeepsTime)
{
    Mouse(kGuiMouseLeftDown, 50, 8);
    Mouse(kGuiMouseMove, 52, 30);  // 2 px across, 22 down
    ASSERT_EQ(notices.drags.size(), 1u);
    EXPECT_EQ(notices.drags[0].dx, 0);
    EXPECT_EQ(notices.drags[0].moveInTime, 0);
    EXPECT_EQ(notices.drags[0].dy, 22);
    Mouse(kGuiMouseLeftUp, 52, 30);
}

TEST_F(ClipGestureTest, TrimAtTheRightEdgeDrivesTheProjectResize)
{
    Mouse(kGuiMouseLeftDown, 197, 30);
    EXPECT_EQ(clip->GetEditMode(), kEditTrimEnd);
    ASSERT_EQ(views.project.resizes.size(), 1u);
    EXPECT_TRUE(views.project.resizes[0].startSet);
    Mouse(kGuiMouseMove, 207, 30);
    Mouse(kGuiMouseLeftUp, 217, 30);
    ASSERT_EQ(views.project.resizes.size(), 3u);
    const double perPixel = clip->GetTimePerPixel();
    EXPECT_NEAR(views.project.resizes[1].delta, 10 * perPixel, 1e-9);
    EXPECT_FALSE(views.project.resizes[1].apply);
    EXPECT_NEAR(views.project.resizes[2].delta, 20 * perPixel, 1e-9);
    EXPECT_TRUE(views.project.resizes[2].apply);
    // Trims send 0, then 1 at the first unlocked movement.
    EXPECT_EQ(notices.values.front(), 0);
}

TEST_F(ClipGestureTest, LockedClipIsNotTrimmedAtItsEnd)
{
    clip->SetLocked(true, false);
    Mouse(kGuiMouseLeftDown, 197, 30);
    Mouse(kGuiMouseLeftUp, 227, 30);
    for (const auto& r : views.project.resizes)
        EXPECT_FALSE(r.apply);
}

TEST_F(ClipGestureTest, KeysSwitchTrimAndStretchAndAskForDelete)
{
    clip->HitTestEditMode(POINT{3, 30}, 0);
    EXPECT_EQ(clip->GetEditMode(), kEditTrimStart);
    juce::KeyPress key;
    EXPECT_TRUE(clip->HandleKey(false, 17, kClipCtrl, 0, key));
    EXPECT_EQ(clip->GetEditMode(), kEditStretchStart);
    EXPECT_TRUE(clip->HandleKey(true, 17, 0, 0, key));
    EXPECT_EQ(clip->GetEditMode(), kEditTrimStart);
    EXPECT_TRUE(clip->HandleKey(true, 46, 0, 0, key));
    EXPECT_EQ(notices.Count(kClipNotifyDeleteRequest), 1);
    EXPECT_FALSE(clip->HandleKey(false, 65, 0, 0, key));
    EXPECT_TRUE(clip->HandleKey(false, 65, kClipCtrl | kClipAlt, 0, key));
    EXPECT_EQ(clip->GetEditMode(), kEditSplit);
}

TEST_F(ClipGestureTest, CtrlAltReleaseSplitsTheSelection)
{
    Mouse(kGuiMouseLeftDown, 100, 30, kClipCtrl | kClipAlt);
    EXPECT_EQ(clip->GetEditMode(), kEditSplit);
    Mouse(kGuiMouseLeftUp, 100, 30, kClipCtrl | kClipAlt);
    EXPECT_TRUE(views.project.Called("SelectClipAlone"));
    EXPECT_TRUE(views.project.Called("SplitSelectedClips"));
    EXPECT_EQ(notices.Count(kClipNotifyCaret), 1);
}
