#include "TrackRegionsTestSupport.h"

#include "utilities/LanguageStrings.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

using tracklisttest::ListEnvironment;
using tracklisttest::ListTrack;

namespace
{
using namespace regiontest;

juce::MouseEvent Mouse(juce::Component& c, juce::Point<int> at, juce::Point<int> down, juce::ModifierKeys mods)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(), mods,
                            juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c,
                            juce::Time::getCurrentTime(), down.toFloat(), juce::Time::getCurrentTime(), 1, at != down);
}

const juce::ModifierKeys kLeft(juce::ModifierKeys::leftButtonModifier);
}

TEST(TrackRegions, RunsOfOverlappingClips)
{
    struct Case
    {
        std::vector<TRegionClip> clips;
        std::vector<std::pair<double, double>> runs;
    };
    const Case cases[] = {
        {{{1, 0, 1000}, {2, 500, 2000}, {3, 2000, 3000}}, {{0, 2000}, {2000, 3000}}},
        {{{1, 0, 5000}, {2, 100, 200}, {3, 4999, 6000}}, {{0, 6000}}},
        {{{1, 0, 100}, {2, 0, 50}, {3, 100, 150}}, {{0, 100}, {100, 150}}},
        {{{1, 0, 100}, {2, 200, 300}}, {{0, 100}, {200, 300}}},
        {{}, {}},
    };
    for (const Case& c : cases)
    {
        const std::vector<TRegionRun> runs = BuildRegionRuns(c.clips);
        ASSERT_EQ(runs.size(), c.runs.size());
        for (std::size_t i = 0; i < runs.size(); ++i)
        {
            EXPECT_EQ(runs[i].start, c.runs[i].first);
            EXPECT_EQ(runs[i].end, c.runs[i].second);
        }
    }
}

TEST(TrackRegions, TheStripGroupsItsTracks)
{
    Group g;
    ASSERT_EQ(g.strip->GetRegionCount(), 2);
    TrackRegion* first = g.strip->GetRegion(0);
    TrackRegion* second = g.strip->GetRegion(1);
    EXPECT_EQ(first->GetClipIDs(), (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(second->GetClipIDs(), (std::vector<std::int32_t>{3}));
    EXPECT_EQ(first->getBounds(), juce::Rectangle<int>(0, 0, 200, 13));
    EXPECT_EQ(second->getBounds(), juce::Rectangle<int>(200, 0, 100, 13));
    // The empty track is still listed in every region.
    EXPECT_EQ(first->GetTrackIDs().size(), 4u);
    EXPECT_EQ(g.strip->FindRegions(1999, 2000).size(), 2u);
    EXPECT_EQ(g.strip->FindRegions(2500, 2600).size(), 1u);

    // An excluded clip leaves its run.
    g.host.excluded.insert(2);
    g.strip->UpdateRegions(false, false, false);
    EXPECT_EQ(g.strip->GetRegionCount(), 2);
    EXPECT_EQ(g.strip->GetRegion(0)->GetEnd(), 1000.0);

    // Asynchronous requests collapse into one rebuild, held while a region is pressed.
    g.strip->SetRegionPressed(true);
    g.host.excluded.clear();
    g.strip->UpdateRegions(true, false, false);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_EQ(g.strip->GetRegion(0)->GetEnd(), 1000.0);
    g.strip->SetRegionPressed(false);
    g.strip->UpdateRegions(true, false, false);
    g.strip->UpdateRegions(true, false, false);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_EQ(g.strip->GetRegion(0)->GetEnd(), 2000.0);
}

TEST(TrackRegions, MutedLockedAndTheMenu)
{
    Group g;
    g.Clip(1)->muted = true;
    g.strip->RefreshSelection();
    TrackRegion* region = g.strip->GetRegion(0);
    EXPECT_FALSE(region->IsMuted()) << "one clip still plays";
    g.Clip(2)->muted = true;
    g.strip->RefreshSelection();
    EXPECT_TRUE(region->IsMuted());
    const auto items = g.strip->BuildMenuItems(region);
    const auto mute = std::find_if(items.begin(), items.end(), [](const TRegionMenuItem& i) { return i.id == 1; });
    ASSERT_NE(mute, items.end());
    EXPECT_TRUE(mute->ticked);

    // Unmute through the menu: one undo set, every clip of the region.
    g.strip->HandleMenuResult(region, 1);
    char title[256];
    MyLoadString("UNDO_MuteClips", title, sizeof title);
    EXPECT_STREQ(g.env.undo.GetUndoSetName(static_cast<int>(g.env.undo.CurrentUndoID())), title);
    EXPECT_FALSE(g.Clip(1)->muted);
    EXPECT_FALSE(g.Clip(2)->muted);
    EXPECT_TRUE(g.Clip(1)->mutedWithUndo);
    EXPECT_FALSE(g.Clip(3)->muted) << "the other region is left alone";

    g.strip->HandleMenuResult(nullptr, 2);
    EXPECT_TRUE(region->IsLocked());
    EXPECT_TRUE(g.strip->GetRegion(1)->IsLocked());
    g.strip->HandleMenuResult(nullptr, 3);
    EXPECT_TRUE(region->IsSelected());
    EXPECT_TRUE(g.strip->GetRegion(1)->IsSelected());
    EXPECT_EQ(g.strip->BuildMenuItems(nullptr)[9].textKey, "RC_UnselectAll");
    g.strip->HandleMenuResult(nullptr, 3);
    EXPECT_FALSE(region->IsSelected());
    g.strip->HandleMenuResult(nullptr, 40006);
    EXPECT_EQ(g.host.help, "track-regions-palaveen-vertex-tier");
    g.strip->HandleMenuResult(nullptr, 12008);
    EXPECT_EQ(g.host.commands, (std::vector<int>{12008}));
}

TEST(TrackRegions, SelectionFollowsClipsAutomationAndTheActiveStrip)
{
    Group g;
    g.kids[1]->ShowLanes(1, true);
    TrackRegion* region = g.strip->GetRegion(0);
    region->Select(true);
    EXPECT_TRUE(region->IsSelected());
    EXPECT_EQ(g.host.selection, (std::set<std::int32_t>{1, 2}));
    EXPECT_EQ(g.host.automation.count(g.kids[1]), 1u);
    EXPECT_EQ(region->GetTrackIDs(), (std::vector<std::uint32_t>{g.kids[1]->GetTrackID()}))
        << "tracks without shown automation leave the region's list";
    EXPECT_EQ(TrackRegionContainer::ActiveStrip(), g.strip.get());

    // A clip leaving the selection unselects the region.
    g.host.selection.erase(2);
    g.strip->RefreshSelection();
    EXPECT_FALSE(region->IsSelected());
    region->Select(true);

    // Another strip becomes active: the first one's marks go.
    ListTrack* other = g.env.Add(kTrackSubmix, "S2");
    ListTrack* kid = g.env.Add(kTrackAudio, "K");
    g.env.list.SetParent(kid, other, false);
    g.host.children[other] = {kid};
    g.Place(9, 0, 400, kid);
    TrackRegionContainer second(*other, &g.host);
    second.UpdateRegions(false, false, false);
    second.GetRegion(0)->Select(false);
    EXPECT_FALSE(region->IsSelected());
    EXPECT_TRUE(second.GetRegion(0)->IsSelected());
    EXPECT_EQ(TrackRegionContainer::ActiveStrip(), &second);
    second.GetRegion(0)->Deselect();
    EXPECT_EQ(g.host.selection.count(9), 0u);
    kid->TakeClipOut(g.Clip(9));
    g.Clip(9)->track = nullptr;
}

TEST(TrackRegions, ClicksDragsCopiesAndSplits)
{
    Group g;
    TrackRegion* region = g.strip->GetRegion(0);
    // Less than 2 pixels is a click: it selects.
    region->mouseDown(Mouse(*region, {50, 5}, {50, 5}, kLeft));
    region->mouseDrag(Mouse(*region, {51, 5}, {50, 5}, kLeft));
    region->mouseUp(Mouse(*region, {51, 5}, {50, 5}, juce::ModifierKeys()));
    EXPECT_TRUE(region->IsSelected());
    EXPECT_TRUE(g.host.phases.empty());
    EXPECT_EQ(g.host.caret, 500.0);

    // A locked group does not move...
    g.host.locked.insert(2);
    g.strip->RefreshSelection();
    region->mouseDown(Mouse(*region, {50, 5}, {50, 5}, kLeft));
    region->mouseDrag(Mouse(*region, {80, 5}, {50, 5}, kLeft));
    region->mouseUp(Mouse(*region, {80, 5}, {50, 5}, juce::ModifierKeys()));
    EXPECT_TRUE(g.host.phases.empty());
    // ...but Alt copies it, as one undo set.
    const juce::ModifierKeys altLeft(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    region->mouseDown(Mouse(*region, {50, 5}, {50, 5}, altLeft));
    region->mouseDrag(Mouse(*region, {80, 5}, {50, 5}, altLeft));
    EXPECT_EQ(region->getX(), 30);
    region->mouseUp(Mouse(*region, {80, 5}, {50, 5}, juce::ModifierKeys()));
    EXPECT_EQ(g.host.phases, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(g.host.clones, 1);
    char title[256];
    MyLoadString("UNDO_DragClipsAndAuto", title, sizeof title);
    EXPECT_STREQ(g.env.undo.GetUndoSetName(static_cast<int>(g.env.undo.CurrentUndoID())), title);
    EXPECT_FALSE(g.host.dragMark);

    // Ctrl+Alt before the press: the click splits at the snapped time.
    g.strip->UpdateRegions(false, false, false);
    region = g.strip->GetRegion(1);
    const juce::ModifierKeys ctrlAlt(juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier);
    region->mouseMove(Mouse(*region, {37, 5}, {37, 5}, ctrlAlt));
    EXPECT_EQ(region->GetSplitMode(), 1);
    region->mouseDown(Mouse(*region, {37, 5}, {37, 5}, ctrlAlt.withFlags(juce::ModifierKeys::leftButtonModifier)));
    region->mouseUp(Mouse(*region, {37, 5}, {37, 5}, ctrlAlt));
    EXPECT_EQ(g.host.splits, 1);
    EXPECT_EQ(g.host.caret, 2000.0) << "2370 snapped down to 2000";
    EXPECT_EQ(g.host.phases.size(), 3u) << "a split never drags";
}

TEST(TrackRegions, RubberBandOnTheEmptyStripStartsAfterThreePixels)
{
    Group g;
    g.strip->mouseDown(Mouse(*g.strip, {400, 5}, {400, 5}, kLeft));
    g.strip->mouseDrag(Mouse(*g.strip, {402, 6}, {400, 5}, kLeft));
    EXPECT_TRUE(g.host.rects.empty());
    g.strip->mouseDrag(Mouse(*g.strip, {403, 6}, {400, 5}, kLeft));
    g.strip->mouseDrag(Mouse(*g.strip, {420, 9}, {400, 5}, kLeft));
    g.strip->mouseUp(Mouse(*g.strip, {420, 9}, {400, 5}, juce::ModifierKeys()));
    EXPECT_EQ(g.host.rects, (std::vector<int>{1, 2, 3}));
}
