// The clip menu's shared commands and the colour swatches.
#include "ClipMenuContext.h"
#include "ClipTestSupport.h"
#include "ClipViewTestSupport.h"

#include "text/GuiUtilities.h"

#include <gtest/gtest.h>

using namespace clipstest;

namespace
{
class ClipMenuTest : public ::testing::Test
{
protected:
    ScopedClipEnvironment clips;
    ScopedViewEnvironment views;
};
}

TEST_F(ClipMenuTest, EnabledCommandsDependOnPlacement)
{
    auto track = std::make_unique<PlainTrack>();
    auto* onTrack = new PlainClip();
    track->AddClip(onTrack, 0.0, false, 0);
    for (int id : {10, 11, 17, 18, 10027, 10030, 12002, 12003, 12006, 12010, 12011, 12012, 12013, 15002, 15009, 15022})
        EXPECT_TRUE(onTrack->IsCommandEnabled(id)) << id;
    EXPECT_TRUE(onTrack->IsCommandEnabled(12005));
    EXPECT_TRUE(onTrack->IsCommandEnabled(12008));
    EXPECT_FALSE(onTrack->IsCommandEnabled(12009));
    EXPECT_FALSE(onTrack->IsCommandEnabled(15010));

    PlainSlot slot;
    slot.laneTrack = track.get();
    auto* inSlot = new PlainClip();
    track->AddClip(inSlot, 0.0, false, 0);
    inSlot->SetSlot(&slot, true);
    EXPECT_FALSE(inSlot->IsCommandEnabled(12005));
    EXPECT_FALSE(inSlot->IsCommandEnabled(12008));
    slot.SetClip(nullptr);
}

TEST_F(ClipMenuTest, FocusRuleOfCutCopyCrop)
{
    auto clip = std::make_unique<PlainClip>();
    // Nothing selected, no automation ranges: nothing happens.
    clip->HandleMenuCommand(12003);
    EXPECT_FALSE(views.project.Called("CopySelection"));
    // Only automation ranges: copied.
    views.project.automationRanges = true;
    clip->HandleMenuCommand(12003);
    EXPECT_TRUE(views.project.Called("CopySelection"));
    // A focused details page decides.
    views.project.focusedPage = true;
    clip->HandleMenuCommand(12002);
    EXPECT_FALSE(views.project.Called("CutSelection"));
    views.project.focusedPageAccepts = true;
    clip->HandleMenuCommand(12002);
    EXPECT_TRUE(views.project.Called("CutSelection"));
}

TEST_F(ClipMenuTest, GroupingCommands)
{
    auto a = std::make_unique<PlainClip>();
    auto b = std::make_unique<PlainClip>();
    views.project.selection = {a.get(), b.get()};
    a->HandleMenuCommand(12011);
    EXPECT_EQ(a->GetGroup(), 41u);
    EXPECT_EQ(b->GetGroup(), 41u);
    a->HandleMenuCommand(12012);
    EXPECT_EQ(a->GetGroup(), 0u);
    EXPECT_EQ(b->GetGroup(), 0u);
    EXPECT_FALSE(a->IsSelected());
    // Unlinking a clip in no group still records its undo step.
    const size_t before = a->undoKeys.size();
    a->HandleMenuCommand(12013);
    EXPECT_EQ(a->undoKeys.size(), before + 1);
}

TEST_F(ClipMenuTest, ShapeCommandsReachSelectedClipsAndRanges)
{
    auto clip = std::make_unique<PlainClip>();
    views.project.selection = {clip.get()};
    struct Case
    {
        int id;
        const char* ranges;  // the automation ranges get the shape too
    };
    for (const Case c : {Case{15010, "ProcessEnvelopeSelectedRanges(3)"}, Case{15011, "ProcessEnvelopeSelectedRanges(4)"},
                         Case{15040, "ProcessEnvelopeSelectedRanges(0)"}})
    {
        views.project.calls.clear();
        EXPECT_TRUE(clip->HandleMenuCommand(c.id));
        EXPECT_TRUE(views.project.Called(c.ranges)) << c.id;
    }
    views.project.calls.clear();
    clip->HandleMenuCommand(15015);  // fades act on clips only
    EXPECT_FALSE(views.project.Called("ProcessEnvelopeSelectedRanges"));
}

TEST_F(ClipMenuTest, SwatchColoursEverySelectedClip)
{
    TrackColourPalette() = {juce::Colour(0xff112233), juce::Colour(0xff445566), juce::Colour(0xff778899)};
    auto track = std::make_unique<PlainTrack>();
    auto* a = new PlainClip();
    auto* b = new PlainClip();
    track->AddClip(a, 0.0, false, 0);
    track->AddClip(b, 2000.0, false, 0);
    views.project.selection = {a, b};
    a->OnMenuComponentResult(22100, 2);
    EXPECT_EQ(a->GetColourIndex(), 2);
    EXPECT_EQ(b->GetColourIndex(), 2);
    EXPECT_FALSE(b->useTrackColour);
    a->OnMenuComponentResult(22100, 10031);
    EXPECT_TRUE(a->useTrackColour);
    EXPECT_TRUE(b->useTrackColour);
    const int before = a->GetColourIndex();
    a->OnMenuComponentResult(22100, 99);  // not a palette index
    EXPECT_EQ(a->GetColourIndex(), before);
    // Another component hands its value to the command handler.
    a->OnMenuComponentResult(5, 15009);
    EXPECT_TRUE(views.project.Called("LockSelectedClips(1)"));
    TrackColourPalette().clear();
}

namespace
{
// The names of the menu's sub-menus and the ids of its plain items.
void Walk(const VyoPopupMenu& menu, std::vector<std::string>& subMenus, std::vector<int>& items)
{
    for (int i = 0; i < menu.NumEntries(); ++i)
    {
        const auto& e = menu.GetEntry(i);
        if (e.item == nullptr || e.item->separator)
            continue;
        if (e.item->subMenu != nullptr)
        {
            subMenus.push_back(e.item->subMenu->GetName().toStdString());
            Walk(*e.item->subMenu, subMenus, items);
        }
        else
            items.push_back(e.item->id);
    }
}
}

TEST_F(ClipMenuTest, ContextMenuContentFollowsPlacementAndSelection)
{
    auto track = std::make_unique<PlainTrack>();
    auto* clip = new PlainClip();
    track->AddClip(clip, 0.0, false, 0);
    views.project.selection = {clip};
    {
        TClipMenu m;
        clip->BuildContextMenu(m);
        std::vector<std::string> subs;
        std::vector<int> items;
        Walk(m.menu, subs, items);
        EXPECT_EQ(std::count(subs.begin(), subs.end(), "cue_level_sub_menu"), 0);
        EXPECT_EQ(std::count(items.begin(), items.end(), 40016), 0);
        EXPECT_EQ(std::count(items.begin(), items.end(), 40009), 1);
        EXPECT_EQ(std::count(subs.begin(), subs.end(), "clip_env_sub"), 1);  // an audio-kind clip
        EXPECT_EQ(std::count(subs.begin(), subs.end(), "link_menu"), 1);
        EXPECT_NE(m.menu.FindColorChooser(22100), nullptr);
    }

    PlainSlot slot;
    slot.laneTrack = track.get();
    auto* inSlot = new PlainClip();
    track->AddClip(inSlot, 0.0, false, 0);
    inSlot->SetSlot(&slot, true);
    {
        TClipMenu m;
        inSlot->BuildContextMenu(m);
        std::vector<std::string> subs;
        std::vector<int> items;
        Walk(m.menu, subs, items);
        EXPECT_EQ(std::count(subs.begin(), subs.end(), "cue_level_sub_menu"), 1);
        EXPECT_EQ(std::count(subs.begin(), subs.end(), "rec_level_sub_menu"), 2);
        EXPECT_EQ(std::count(items.begin(), items.end(), 40016), 1);
        for (int id : {19000, 19001, 19014, 19015, 19018, 19019, 19021})
            EXPECT_EQ(std::count(items.begin(), items.end(), id), 1) << id;
    }
    slot.SetClip(nullptr);
}

TEST_F(ClipMenuTest, MergeEntryNamesOneOrSeveralClips)
{
    auto a = std::make_unique<PlainClip>();
    auto b = std::make_unique<PlainClip>();
    for (size_t count : {1u, 2u})
    {
        views.project.selection = count == 1 ? std::vector<CClip*>{a.get()} : std::vector<CClip*>{a.get(), b.get()};
        TClipMenu m;
        a->BuildContextMenu(m);
        juce::String text;
        for (int i = 0; i < m.menu.NumEntries(); ++i)
            if (m.menu.GetEntry(i).item != nullptr && m.menu.GetEntry(i).item->id == 12010)
                text = m.menu.GetEntry(i).item->text;
        EXPECT_EQ(text, GetLocalString(count == 1 ? "ACM_MergeOneClip" : "ACM_Merge").removeCharacters("&")) << count;
    }
}

TEST_F(ClipMenuTest, ContextMenuResultsRecolourEverySelectedClipInOneStep)
{
    TrackColourPalette() = {juce::Colour(0xff112233), juce::Colour(0xff445566), juce::Colour(0xff778899)};
    auto track = std::make_unique<PlainTrack>();
    auto* a = new PlainClip();
    auto* b = new PlainClip();
    track->AddClip(a, 0.0, false, 0);
    track->AddClip(b, 2000.0, false, 0);
    views.project.selection = {a, b};
    TClipMenu m;
    a->BuildContextMenu(m);
    a->DispatchContextMenuResult(m, 22101);
    EXPECT_EQ(a->GetColourIndex(), 1);
    EXPECT_EQ(b->GetColourIndex(), 1);
    a->DispatchContextMenuResult(m, 10031);
    EXPECT_TRUE(a->useTrackColour);
    EXPECT_TRUE(b->useTrackColour);
    // Any other id goes to the clip's command handler.
    a->DispatchContextMenuResult(m, 15009);
    EXPECT_TRUE(views.project.Called("LockSelectedClips(1)"));
    a->DispatchContextMenuResult(m, 0);  // nothing chosen
    TrackColourPalette().clear();
}

TEST_F(ClipMenuTest, RecordingClipShowsNoMenu)
{
    auto clip = std::make_unique<PlainClip>();
    clip->SetRecording(true);
    clip->ShowContextMenu();  // returns at once: no modal menu, no state kept
    EXPECT_EQ(clip->GetMenuButtonRow(), nullptr);
}
