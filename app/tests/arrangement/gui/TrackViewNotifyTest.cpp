// What a track does with the notifications of its header, lanes and
// controls: lane-boundary drags as one undo step, hiding a lane after the
// click, frozen tracks keeping their lanes, menus only where they belong,
// renaming, and the colour swatch's menu.
#include "TrackViewTestSupport.h"

#include "../../tracks/AutomationTestSupport.h"

#include "ResizeMoveHelper.h"
#include "TrackViewNotices.h"

#include "controls/CEditTextPanel.h"
#include "text/GuiUtilities.h"
#include "utilities/CUndoMgr.h"

#include <gtest/gtest.h>

using viewtest::ViewWorld;

namespace
{
void Click(CTrack& track, int controlID)
{
    track.Notify(1001, reinterpret_cast<void*>(static_cast<std::intptr_t>(controlID)), nullptr);
}

void RightClick(CTrack& track, int controlID)
{
    track.Notify(1003, reinterpret_cast<void*>(static_cast<std::intptr_t>(controlID)), nullptr);
}

// A track with its body lane and two lanes below, shown.
struct LaneWorld
{
    LaneWorld()
    {
        CTrack& t = w.Add(kTrackSend);
        track = &t;
        t.SetTrackNumber(0);
        t.CreateTrackGui();
        const std::int32_t first = t.GetAutomationLane(0)->GetLaneID();
        IAutomationLane* a = t.AddAutomationLaneAfter(first, -1, true, false);
        t.AddAutomationLaneAfter(a->GetLaneID(), -1, true, false);
        t.ShowAutomation(true, false, false);
        t.SetHeight(300, true);
    }
    automationtest::LaneFactoryScope lanes;
    ViewWorld w;
    CTrack* track = nullptr;
};
}

TEST(TrackViewNotify, ALaneBoundaryDragIsOneUndoStepThatRestoresTheShare)
{
    LaneWorld lw;
    CTrack& track = *lw.track;
    ASSERT_EQ(3, track.GetAutomationLaneCount());
    const double before = track.automationShare;
    const int undoBefore = lw.w.undo.NumUndoNodes();

    TrackLaneDragNotice drag{-20, false};
    track.Notify(1015, &drag, nullptr);
    drag.change = -40;
    track.Notify(1015, &drag, nullptr);
    EXPECT_EQ(undoBefore, lw.w.undo.NumUndoNodes()) << "no undo step while dragging";
    drag.change = -60;
    drag.finished = true;
    track.Notify(1015, &drag, nullptr);
    const double after = track.automationShare;
    EXPECT_GT(after, before);
    EXPECT_EQ(0, track.dragLanesHeight);
    EXPECT_EQ(undoBefore + 1, lw.w.undo.NumUndoNodes());

    lw.w.undo.Undo();
    EXPECT_DOUBLE_EQ(before, track.automationShare);
}

TEST(TrackViewNotify, TheHideButtonHidesItsLaneOnlyAfterTheClickReturns)
{
    if (!ctltest::HaveDisplay())
        GTEST_SKIP() << "no display";
    LaneWorld lw;
    CTrack& track = *lw.track;
    const std::int32_t laneID = track.GetAutomationLane(2)->GetLaneID();
    const int shownBefore = track.GetShownAutomationLaneCount();
    Click(track, 300000 + laneID);
    EXPECT_EQ(shownBefore, track.GetShownAutomationLaneCount());
    ctltest::RunMessageLoop(500, [&]() { return track.GetShownAutomationLaneCount() < shownBefore; });
    EXPECT_EQ(shownBefore - 1, track.GetShownAutomationLaneCount());
}

TEST(TrackViewNotify, ArmingOrLockingALaneOfAFrozenTrackDoesNothing)
{
    LaneWorld lw;
    CTrack& track = *lw.track;
    IAutomationLane* lane = track.GetAutomationLane(1);
    track.frozen = true;
    Click(track, 400000 + lane->GetLaneID());
    EXPECT_FALSE(lane->IsArmed());
    const bool locked = track.volumeLocked;
    Click(track, 600000 + lane->GetLaneID());
    EXPECT_EQ(locked, track.volumeLocked);

    track.frozen = false;
    Click(track, 400000 + lane->GetLaneID());
    EXPECT_TRUE(lane->IsArmed());
}

TEST(TrackViewNotify, RightClicksOpenTheTrackMenuExceptOnTheEffectsButton)
{
    ViewWorld w;
    CTrack& track = w.AddShown(kTrackAudio);
    struct Case
    {
        int control;
        const char* menu; // none: no menu
    };
    for (const Case& c : {Case{12, nullptr}, Case{10, nullptr}, Case{100000, "auto_body"}, Case{5, "track_menu"},
                          Case{3, "track_menu"}})
    {
        w.host.shownMenus.clear();
        RightClick(track, c.control);
        EXPECT_EQ(c.menu != nullptr, !w.host.shownMenus.empty()) << c.control;
        if (c.menu != nullptr && !w.host.shownMenus.empty())
            EXPECT_EQ(c.menu, w.host.shownMenus.front()) << c.control;
    }
    // The menu's target is set while it shows and reset after.
    ASSERT_GE(w.host.targets.size(), 2u);
    EXPECT_EQ(static_cast<int>(track.GetTrackID()), w.host.targets[w.host.targets.size() - 2].first);
    EXPECT_EQ(-1, w.host.targets.back().first);
}

TEST(TrackViewNotify, AFinishedNameEditRenamesTheSelectedTracks)
{
    ViewWorld w;
    CTrack& track = w.AddShown(kTrackAudio);
    track.SetName("Old", false);
    track.nameBox->SetText("Old");
    track.Notify(1053, nullptr, nullptr);
    EXPECT_TRUE(w.host.renames.empty()) << "an unchanged name renames nothing";
    EXPECT_TRUE(track.nameSetByUser);
    track.nameBox->SetText("Lead vocal");
    track.Notify(1053, nullptr, nullptr);
    EXPECT_EQ(std::vector<std::string>{"Lead vocal"}, w.host.renames);

    // Without the project window the track renames itself as one undo step.
    SetTrackViewHost(nullptr);
    track.nameBox->SetText("Choir");
    const int undoBefore = w.undo.NumUndoNodes();
    track.Notify(1053, nullptr, nullptr);
    EXPECT_STREQ("Choir", track.GetName());
    EXPECT_EQ(undoBefore + 1, w.undo.NumUndoNodes());
    w.undo.Undo();
    EXPECT_STREQ("Old", track.GetName());
    SetTrackViewHost(&w.host);
}

TEST(TrackViewNotify, AClickOnTheNameOfASelectedTrackStartsEditing)
{
    ViewWorld w;
    CTrack& track = w.AddShown(kTrackAudio);
    RecordingObserver clicks({1013});
    track.AddObserver(&clicks);
    POINT onName{track.nameBox->GetX() + 2, track.nameBox->GetY() + 2};

    track.Notify(1020, &onName, nullptr);
    EXPECT_EQ(1, clicks.Count(1013)) << "unselected: a click selects";
    EXPECT_FALSE(track.nameBox->IsBeingEdited());

    track.SetSelected(true);
    track.Notify(1020, &onName, nullptr);
    EXPECT_EQ(1, clicks.Count(1013));
    EXPECT_TRUE(track.nameBox->IsBeingEdited());
    track.nameBox->EndEdit(false, false);
    track.RemoveObserver(&clicks);
}

TEST(TrackViewNotify, TheSwatchMenuColoursOneTrackOrTheSelectedOnes)
{
    ViewWorld w;
    CTrack& track = w.AddShown(kTrackAudio);
    ASSERT_GT(TrackColourPalette().size(), 3u);
    w.host.menuResult = 22003;
    track.Notify(0x60000001, reinterpret_cast<void*>(static_cast<std::intptr_t>(22000)), nullptr);
    ASSERT_EQ(std::vector<std::string>{"track_color"}, w.host.shownMenus);
    EXPECT_EQ(TrackColourPalette()[3], track.GetColour());
    EXPECT_TRUE(w.host.colours.empty());
    EXPECT_EQ(1, w.host.detailRefreshes);

    track.SetSelected(true);
    track.Notify(0x60000001, reinterpret_cast<void*>(static_cast<std::intptr_t>(22000)), nullptr);
    EXPECT_EQ(std::vector<int>{3}, w.host.colours);

    // Another swatch id opens nothing.
    w.host.shownMenus.clear();
    track.Notify(0x60000001, reinterpret_cast<void*>(static_cast<std::intptr_t>(21999)), nullptr);
    EXPECT_TRUE(w.host.shownMenus.empty());
}

TEST(TrackViewNotify, HeaderClicksGoOnWithTheTrackNumberAndSelection)
{
    ViewWorld w;
    CTrack& track = w.AddShown(kTrackAudio);
    track.SetTrackNumber(6);
    track.SetSelected(true);
    TrackClickNotice seen;
    RecordingObserver observer({1013, 1014});
    observer.onNotify = [&](int message, void* data) {
        if (message == 1013)
            seen = *static_cast<TrackClickNotice*>(data);
    };
    track.AddObserver(&observer);
    TrackClickNotice notice;
    notice.keyFlags = 8;
    track.Notify(1013, &notice, nullptr);
    EXPECT_EQ(6, seen.trackNumber);
    EXPECT_TRUE(seen.selected);
    EXPECT_EQ(8, seen.keyFlags);
    TrackResizeNotice resize;
    resize.distance = 12;
    track.Notify(1014, &resize, nullptr);
    EXPECT_EQ(6, resize.trackNumber);
    EXPECT_EQ(1, observer.Count(1014));
    track.RemoveObserver(&observer);
}
