// A plain track kind and a clip for the track tests, over the real CTrack.
#pragma once

#include "CTrack.h"
#include "ITrackClip.h"
#include "ITrackViews.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "utilities/CUndoMgr.h"

#include <algorithm>
#include <string>
#include <vector>

namespace trackstest
{
// Track views that record what the track tells them.
class RecordingViews : public ITrackViews
{
public:
    void CreateTrackGui(CTrack&) override {}
    void DestroyTrackGui(CTrack&) override {}
    void SetPosition(CTrack&, int) override {}
    void SetHeight(CTrack&, int, bool) override {}
    void SetHeaderWidth(CTrack&, int) override {}
    void SetAutomationShare(CTrack&, double, bool) override {}
    void InvalidateLanes(CTrack&, double, double, bool) override {}
    void UpdateColors(CTrack&, bool includeChildren) override { colourUpdates.push_back(includeChildren); }
    void UpdateEffectsButton(CTrack&) override {}
    int RefreshEffectsView(CTrack&) override
    {
        effectsViewRefreshes++;
        return effectsViewShortfall;
    }
    void SetEffectCaptions(CTrack&, const std::vector<std::string>& shown) override { captions = shown; }
    void UpdateAutomationButton(CTrack&) override {}
    void SetIndent(CTrack&, int) override {}
    void SetTrackNumber(CTrack&, int) override {}
    void ShowName(CTrack&) override {}
    void ShowSelected(CTrack&) override {}
    void SetArmControlsEnabled(CTrack&, bool) override {}
    void Notify(CTrack&, int message, void*, Observable*) override { notices.push_back(message); }
    void ToggleEffectsDialog(CTrack&) override { dialogToggles++; }
    void BuildMenu(CTrack&, int, VyoPopupMenu&) override {}
    bool IsCommandAvailable(CTrack&, int) override { return false; }
    bool OnCommand(CTrack&, int) override { return false; }
    void ShowGroupBadge(CTrack& track) override { badges.push_back(track.GetGroupID()); }

    std::vector<std::string> captions{"untouched"};
    std::vector<bool> colourUpdates;
    std::vector<int> notices;
    std::vector<std::uint64_t> badges;
    int dialogToggles = 0;
    int effectsViewRefreshes = 0;
    int effectsViewShortfall = 0;
};

// A track kind without an engine path: its settings record is its name,
// colour and record mode.
class PlainTrack : public CTrack
{
public:
    explicit PlainTrack(int trackKind = kTrackText, bool makeDefaultLane = false) : CTrack(makeDefaultLane)
    {
        kind = trackKind;
        colour = GetDefaultColour();
    }
    PlainTrack(const PlainTrack& source) : CTrack(source) {}

    CTrack* Clone() const override { return new PlainTrack(*this); }
    void SnapshotState() override { snapshots++; }
    bool AddStateUndo(bool, const char* key, int) override
    {
        lastUndoKey = key != nullptr ? key : "";
        return true;
    }
    bool IsArmed() const override { return false; }
    bool IsSolo() const override { return solo; }
    void ToggleSolo() override { solo = !solo; }
    bool IsMute() const override { return mute; }
    bool IsMonitoring() const override { return false; }
    double GetVolume() const override { return 1.0; }
    double GetVolumeSliderPosition() const override { return 0.5; }
    double GetPan() const override { return 0.0; }
    bool Chill(bool) override { return false; }
    bool ThawOut(bool, bool) override
    {
        frozen = false;
        return true;
    }
    int Bounce(int) override { return -1; }
    bool AcceptsClips() const override { return true; }
    int GetClipType() const override { return clipType; }

    int snapshots = 0;
    std::string lastUndoKey;
    bool solo = false;
    bool mute = false;
    int clipType = 4;
};

// A clip that keeps what the track sets on it.
class TestClip : public ITrackClip
{
public:
    TestClip(std::int32_t id, double start, double length) : clipID(id), startMs(start), lengthMs(length)
    {
        view.setSize(10, 10);
    }

    std::int32_t GetClipID() const override { return clipID; }
    double GetStartTime(bool) const override { return startMs; }
    double GetEndTime(bool) const override { return startMs + lengthMs; }
    double GetAdjustedStart() const override { return startMs; }
    double GetAdjustedEnd() const override { return startMs + lengthMs; }
    double GetAdjustedLength() const override { return lengthMs; }
    bool IsBeingDragged() const override { return false; }
    CTrack* GetTrack() const override { return track; }
    void SetTrack(CTrack* newTrack) override
    {
        if (track != nullptr)
            track->TakeClipOut(this);
        track = newTrack;
        if (track != nullptr)
            track->InsertClipByStart(this);
    }
    std::int32_t GetPlacement() const override { return placement; }
    void SetPlacement(std::int32_t p) override { placement = p; }
    void ClearPlayingMark() override { playing = false; }
    void SetPlayButtonImage(const char* image) override { playImage = image; }
    void LeavePanelSlot(bool, bool) override { placement = kClipPlacedNowhere; }
    std::int32_t GetLaneID() const override { return laneID; }
    void SetLaneID(std::int32_t id, bool) override { laneID = id; }
    void SetLaneByIndex(std::int32_t index, bool) override;
    void SetLaneChannel(std::int32_t channel) override { laneChannel = channel; }
    std::int32_t GetLaneChannel() const override { return laneChannel; }
    bool IsMuted() const override { return muted; }
    void SetMuted(bool m, bool, bool) override { muted = m; }
    void SetMutedLook(bool m) override { mutedLook = m; }
    bool IsSelected() const override { return selectedClip; }
    std::uint64_t GetLinkGroup() const override { return linkGroup; }
    void SetLinkGroup(std::uint64_t g) override { linkGroup = g; }
    void SaveUndoState() override { savedLinkGroup = linkGroup; }
    bool AddUndo(bool newSet, const char*, bool) override
    {
        undoSteps.push_back({savedLinkGroup, linkGroup, newSet});
        return true;
    }
    juce::Component* GetView() override { return &view; }
    void SetClipSize(int w, int h) override { view.setSize(w, h); }
    void SetLayer(std::int64_t l) override { layer = l; }
    void LayoutButtons() override {}
    void Repaint() override {}
    bool GetObeyTempoMap() const override { return obeyTempo; }
    void SetObeyTempoMap(bool value, bool) override { obeyTempo = value; }
    bool GetObeyKeyMap() const override { return obeyKey; }
    void SetObeyKeyMap(bool value, bool) override { obeyKey = value; }
    void SetTempo(double value, bool) override { tempo = value; }
    void SetKey(std::int32_t value, bool) override { key = value; }
    int GetTimeSigNumerator() const override { return numerator; }
    int GetTimeSigDenominator() const override { return denominator; }
    void SetTimeSig(int n, int d, bool) override
    {
        numerator = n;
        denominator = d;
    }
    bool SupportsClipEnvelopes() const override { return true; }
    void SetShownEnvelopeKind(std::int32_t k) override { envelopeKind = k; }
    void Release() override { released = true; }

    std::int32_t clipID;
    double startMs;
    double lengthMs;
    CTrack* track = nullptr;
    std::int32_t placement = kClipPlacedNowhere;
    bool playing = true;
    std::string playImage;
    std::int32_t laneID = -1;
    std::int32_t laneChannel = -1;
    bool muted = false;
    bool mutedLook = false;
    bool selectedClip = false;
    std::uint64_t linkGroup = 0;
    bool obeyTempo = true;
    bool obeyKey = true;
    double tempo = 120.0;
    std::int32_t key = 0;
    int numerator = 4;
    int denominator = 4;
    struct UndoStep
    {
        std::uint64_t before;
        std::uint64_t after;
        bool newSet;
    };
    std::uint64_t savedLinkGroup = 0;
    std::vector<UndoStep> undoSteps;
    std::int64_t layer = 0;
    std::int32_t envelopeKind = 0;
    bool released = false;
    juce::Component view;
};
}

#include "TrackServices.h"

#include <map>
#include <set>
#include <vector>

namespace trackstest
{
// A flat track list: the track number is the index.
class TestTrackList : public ITrackList
{
public:
    int GetTrackCount() const override { return static_cast<int>(tracks.size()); }
    CTrack* GetTrack(int n) const override
    {
        return n >= 0 && n < GetTrackCount() ? tracks[static_cast<std::size_t>(n)] : nullptr;
    }
    void AddTrack(CTrack* track, bool) override { InsertTrack(track, GetTrackCount(), false); }
    void InsertTrack(CTrack* track, int position, bool) override
    {
        tracks.insert(tracks.begin() + std::clamp(position, 0, GetTrackCount()), track);
        Renumber();
    }
    void ResizeTrack(int n, int height, bool, bool withUndo, bool, int) override
    {
        resizes.push_back({n, height, withUndo});
        if (CTrack* track = GetTrack(n))
            track->SetHeight(height, true);
    }
    CTrack* GetParentTrack(CTrack* track) const override
    {
        auto it = parents.find(track);
        return it != parents.end() ? it->second : nullptr;
    }
    int GetChildTrackCount(CTrack* track) const override
    {
        int n = 0;
        for (const auto& [child, parent] : parents)
            n += parent == track && child != nullptr;
        return n;
    }
    int GetDeepestNestingLevel() const override { return nesting; }
    bool IsFolderExpanded(CTrack* folder) const override { return collapsed.count(folder) == 0; }
    void SetFolderExpanded(CTrack* folder, bool expanded) override
    {
        if (expanded)
            collapsed.erase(folder);
        else
            collapsed.insert(folder);
    }
    bool GroupsExist() const override { return groupsExist; }
    void SetGroupsExist(bool e) override { groupsExist = e; }
    void LayoutArrangement() override { layouts++; }
    CTrack* GetMasterTrack() const override { return nullptr; }
    void Renumber()
    {
        for (int i = 0; i < GetTrackCount(); ++i)
            tracks[static_cast<std::size_t>(i)]->SetTrackNumber(i);
    }

    struct Resize
    {
        int track;
        int height;
        bool withUndo;
    };
    std::vector<CTrack*> tracks;
    std::map<CTrack*, CTrack*> parents;
    std::set<CTrack*> collapsed;
    std::vector<Resize> resizes;
    int nesting = 0;
    bool groupsExist = false;
    int layouts = 0;
};

// Installs a track list and an undo manager for one test and removes them after.
struct ScopedTrackEnvironment
{
    ScopedTrackEnvironment()
    {
        Tracks().trackList = &list;
        Tracks().undo = &undo;
    }
    ~ScopedTrackEnvironment() { Tracks() = TrackEnvironment(); }
    TestTrackList list;
    CUndoMgr undo{1000};
};
}

#include "IAutomationLane.h"

namespace trackstest
{
// A lane with a header and body view of a fixed height.
class TestLane : public IAutomationLane
{
public:
    TestLane(std::int32_t id, int height) : laneID(id)
    {
        headerView.setSize(100, height);
        bodyView.setSize(100, height);
    }
    ~TestLane() override { alive--; }
    std::int32_t GetLaneID() const override { return laneID; }
    void SetLaneID(std::int32_t id) override { laneID = id; }
    TAutomationTarget GetTarget() const override { return target; }
    void SetTarget(const TAutomationTarget& t) override { target = t; }
    bool IsArmed() const override { return armed; }
    void SetArmed(bool a) override { armed = a; }
    juce::Component* GetHeaderView() override { return &headerView; }
    juce::Component* GetBodyView() override { return &bodyView; }
    int GetHeight() const override { return headerView.getHeight(); }
    void SetHeight(int h) override
    {
        headerView.setSize(headerView.getWidth(), h);
        bodyView.setSize(bodyView.getWidth(), h);
    }
    CTrackEnvelope* GetEnvelope() const override { return envelope; }
    void AttachEnvelope(CTrackEnvelope* e) override { envelope = e; }
    void StartPass(double, int) override { passes++; }
    void FinishSliderEdit(double) override { finished++; }
    void EnableArmButton(bool) override {}
    void SetRecordedEffect(void*, std::int32_t) override {}
    void SetHighlightedSpan(double, double, double) override {}
    void Invalidate() override {}
    void RefreshViews() override {}

    static inline int alive = 0;
    std::int32_t laneID;
    TAutomationTarget target;
    bool armed = false;
    CTrackEnvelope* envelope = nullptr;
    int passes = 0;
    int finished = 0;
    juce::Component headerView;
    juce::Component bodyView;
};

class TestLaneFactory : public IAutomationLaneFactory
{
public:
    IAutomationLane* CreateLane(CTrack&, std::int32_t id, bool) override
    {
        TestLane::alive++;
        return new TestLane(id, laneHeight);
    }
    int laneHeight = 50;
};
}
