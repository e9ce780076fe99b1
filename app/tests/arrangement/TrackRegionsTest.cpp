#include "TrackRegions.h"

#include "ITrackClip.h"
#include "TrackListTestSupport.h"

#include "utilities/LanguageStrings.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

using tracklisttest::ListEnvironment;
using tracklisttest::ListTrack;

namespace
{
class RegionClip : public ITrackClip
{
public:
    RegionClip(std::int32_t clipID, double s, double e) : id(clipID), start(s), end(e) {}
    std::int32_t GetClipID() const override { return id; }
    double GetStartTime(bool) const override { return start; }
    double GetEndTime(bool) const override { return end; }
    double GetAdjustedStart() const override { return start; }
    double GetAdjustedEnd() const override { return end; }
    double GetAdjustedLength() const override { return end - start; }
    bool IsBeingDragged() const override { return false; }
    CTrack* GetTrack() const override { return track; }
    void SetTrack(CTrack* t) override
    {
        track = t;
        if (t != nullptr)
            t->InsertClipByStart(this);
    }
    std::int32_t GetPlacement() const override { return 0; }
    void SetPlacement(std::int32_t) override {}
    void ClearPlayingMark() override {}
    void SetPlayButtonImage(const char*) override {}
    void LeavePanelSlot(bool, bool) override {}
    std::int32_t GetLaneID() const override { return -1; }
    void SetLaneID(std::int32_t, bool) override {}
    void SetLaneByIndex(std::int32_t, bool) override {}
    void SetLaneChannel(std::int32_t) override {}
    std::int32_t GetLaneChannel() const override { return -1; }
    bool IsMuted() const override { return muted; }
    void SetMuted(bool m, bool withUndo, bool) override
    {
        muted = m;
        mutedWithUndo = withUndo;
    }
    void SetMutedLook(bool) override {}
    bool IsSelected() const override { return false; }
    std::uint64_t GetLinkGroup() const override { return 0; }
    void SetLinkGroup(std::uint64_t) override {}
    void SaveUndoState() override {}
    bool AddUndo(bool, const char*, bool) override { return true; }
    juce::Component* GetView() override { return nullptr; }
    void SetClipSize(int, int) override {}
    void SetLayer(std::int64_t) override {}
    void LayoutButtons() override {}
    void Repaint() override {}
    bool GetObeyTempoMap() const override { return true; }
    void SetObeyTempoMap(bool, bool) override {}
    bool GetObeyKeyMap() const override { return true; }
    void SetObeyKeyMap(bool, bool) override {}
    void SetTempo(double, bool) override {}
    void SetKey(std::int32_t, bool) override {}
    int GetTimeSigNumerator() const override { return 4; }
    int GetTimeSigDenominator() const override { return 4; }
    void SetTimeSig(int, int, bool) override {}
    bool SupportsClipEnvelopes() const override { return false; }
    void SetShownEnvelopeKind(std::int32_t) override {}
    void Release() override {}

    std::int32_t id;
    double start, end;
    CTrack* track = nullptr;
    bool muted = false;
    bool mutedWithUndo = false;
};

class FakeHost : public IRegionHost
{
public:
    ITrackClip* FindClip(std::int32_t id) override
    {
        auto it = clips.find(id);
        return it != clips.end() ? it->second : nullptr;
    }
    bool IsRegionClip(ITrackClip& clip) override { return excluded.count(clip.GetClipID()) == 0; }
    bool IsLocked(ITrackClip& clip) override { return locked.count(clip.GetClipID()) != 0; }
    void SetLocked(ITrackClip& clip, bool on) override
    {
        if (on)
            locked.insert(clip.GetClipID());
        else
            locked.erase(clip.GetClipID());
    }
    bool GetOnScreenSpan(ITrackClip&, double&, double&) override { return false; }
    bool IsClipDragRunning() const override { return dragRunning; }
    bool IsTimeBasedDrag() const override { return false; }
    int UnitsPerPixel() const override { return 10; }
    double GetRealTime(double adjusted) override { return adjusted; }
    bool IsInClipSelection(ITrackClip& clip) override { return selection.count(clip.GetClipID()) != 0; }
    void AddToClipSelection(ITrackClip& clip, std::uint32_t) override { selection.insert(clip.GetClipID()); }
    void RemoveFromClipSelection(ITrackClip& clip) override { selection.erase(clip.GetClipID()); }
    void ClearClipSelection() override { selection.clear(); }
    void ClearAutomationSelection() override { automation.clear(); }
    void ClearSelectionRect() override {}
    bool IsAutomationSpanSelected(CTrack& t, double, double) override { return automation.count(&t) != 0; }
    void SelectAutomationSpan(CTrack& t, double, double, bool select) override
    {
        if (select)
            automation.insert(&t);
        else
            automation.erase(&t);
    }
    void CaptureAutomationValues() override {}
    void SetTrackAreaDragMark(bool on) override { dragMark = on; }
    void CloneSelectedClips() override { ++clones; }
    void ClipDrag(const TDragSelection& drag) override
    {
        phases.push_back(drag.phase);
        dragRunning = drag.phase < 3;
    }
    double SnapTime(double adjusted) override { return std::floor(adjusted / 500.0) * 500.0; }
    void MoveCaret(CTrack&, double adjusted) override { caret = adjusted; }
    void SplitSelectedClips() override { ++splits; }
    void SelectTrack(CTrack&) override {}
    void DeselectAll() override {}
    void SelectInRect(int phase, juce::Rectangle<int>, const juce::ModifierKeys&) override { rects.push_back(phase); }
    int ShowMenu(const std::vector<TRegionMenuItem>& items, juce::Point<int>, double) override
    {
        lastMenu = items;
        return menuChoice;
    }
    void HandleCommand(int id) override { commands.push_back(id); }
    void OpenHelpTopic(const std::string& topic, const std::string&) override { help = topic; }
    void ScheduleViewRefresh() override {}
    std::vector<CTrack*> AllTracks() override { return all; }
    std::vector<CTrack*> Descendants(CTrack& folder) override { return children[&folder]; }

    std::map<std::int32_t, ITrackClip*> clips;
    std::set<std::int32_t> excluded, locked, selection;
    std::set<CTrack*> automation;
    std::map<CTrack*, std::vector<CTrack*>> children;
    std::vector<CTrack*> all;
    bool dragRunning = false;
    bool dragMark = false;
    int clones = 0, splits = 0, menuChoice = 0;
    double caret = -1;
    std::vector<int> phases, rects, commands;
    std::vector<TRegionMenuItem> lastMenu;
    std::string help;
};

// A sub-mix S grouping T1 (A 0-1000, C 2000-3000), T2 (B 500-2000) and T3 (empty).
struct Group
{
    Group()
    {
        bus = env.Add(kTrackSubmix, "S");
        for (const char* name : {"T1", "T2", "T3"})
        {
            ListTrack* t = env.Add(kTrackAudio, name);
            env.list.SetParent(t, bus, false);
            kids.push_back(t);
        }
        host.children[bus] = {kids[0], kids[1], kids[2]};
        Place(1, 0, 1000, kids[0]);
        Place(2, 500, 2000, kids[1]);
        Place(3, 2000, 3000, kids[0]);
        strip = std::make_unique<TrackRegionContainer>(*bus, &host);
        strip->UpdateRegions(false, false, false);
    }
    ~Group()
    {
        strip.reset();
        for (auto& clip : clips)
            if (clip->track != nullptr)
                clip->track->TakeClipOut(clip.get());
    }
    void Place(std::int32_t id, double s, double e, CTrack* t)
    {
        clips.push_back(std::make_unique<RegionClip>(id, s, e));
        clips.back()->SetTrack(t);
        host.clips[id] = clips.back().get();
    }
    RegionClip* Clip(std::int32_t id) { return static_cast<RegionClip*>(host.clips[id]); }

    ListEnvironment env;
    FakeHost host;
    ListTrack* bus = nullptr;
    std::vector<ListTrack*> kids;
    std::vector<std::unique_ptr<RegionClip>> clips;
    std::unique_ptr<TrackRegionContainer> strip;
};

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
