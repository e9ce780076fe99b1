// A clip, a recording project host and a sub-mix group with clips for the
// track-region tests.
#pragma once

#include "TrackRegions.h"

#include "ITrackClip.h"
#include "TrackListTestSupport.h"

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace regiontest
{
using tracklisttest::ListEnvironment;
using tracklisttest::ListTrack;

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

}
