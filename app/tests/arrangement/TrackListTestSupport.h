// A track kind without engine path for the track-list tests, a notice
// recorder and an environment that wires a list, an undo manager and them.
#pragma once

#include "CAllTracks.h"
#include "CTrack.h"
#include "IAutomationLane.h"
#include "TrackServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "utilities/CUndoMgr.h"
#include "utilities/Observable.h"
#include "utilities/Observer.h"

#include <string>
#include <utility>
#include <vector>

namespace tracklisttest
{
// A lane with no envelope: enough for rows and heights.
class RowLane : public IAutomationLane
{
public:
    explicit RowLane(std::int32_t id) : laneID(id) {}
    std::int32_t GetLaneID() const override { return laneID; }
    void SetLaneID(std::int32_t id) override { laneID = id; }
    TAutomationTarget GetTarget() const override { return {}; }
    void SetTarget(const TAutomationTarget&) override {}
    bool IsArmed() const override { return false; }
    void SetArmed(bool) override {}
    juce::Component* GetHeaderView() override { return &header; }
    juce::Component* GetBodyView() override { return &body; }
    int GetHeight() const override { return 50; }
    void SetHeight(int) override {}
    CTrackEnvelope* GetEnvelope() const override { return nullptr; }
    void AttachEnvelope(CTrackEnvelope*) override {}
    void StartPass(double, int) override {}
    void FinishSliderEdit(double) override {}
    void EnableArmButton(bool) override {}
    void SetRecordedEffect(void*, std::int32_t) override {}
    void SetHighlightedSpan(double, double, double) override {}
    void Invalidate() override {}
    void RefreshViews() override {}

    std::int32_t laneID;
    juce::Component header, body;
};

class ListTrack : public CTrack
{
public:
    ListTrack(int trackKind, const char* trackName, int height = 50) : CTrack(false)
    {
        kind = trackKind;
        SetName(trackName, false);
        SetHeight(height, true);
    }
    CTrack* Clone() const override { return nullptr; }
    void SnapshotState() override {}
    bool AddStateUndo(bool, const char*, int) override { return true; }
    bool IsArmed() const override { return false; }
    bool IsSolo() const override { return false; }
    bool IsMute() const override { return false; }
    bool IsMonitoring() const override { return false; }
    double GetVolume() const override { return 1.0; }
    double GetVolumeSliderPosition() const override { return 0.5; }
    double GetPan() const override { return 0.0; }
    bool Chill(bool) override { return false; }
    bool ThawOut(bool, bool) override { return false; }
    int Bounce(int) override { return -1; }
    bool CanHaveChildren() const override
    {
        return kind == kTrackSubmix || kind == kTrackMIDI || kind == kTrackVideo;
    }
    bool IsMasterTrack() const override { return kind == kTrackMaster; }
    int GetMinHeight(bool) const override { return 20; }
    int GetMaxHeight() const override { return 700; }
    bool AutomationInBody() const override { return inBody; }
    // Shown automation with n lanes (made here, owned by the track).
    void ShowLanes(int n, bool firstInBody)
    {
        inBody = firstInBody;
        for (int i = 0; i < n; ++i)
            automationLanes.push_back(new RowLane(i + 1));
        automationShown = n > 0;
    }

    bool inBody = true;
};

// Records every notification the list sends, with its index when it has one.
class NoticeLog : public Observable, public Observer
{
public:
    NoticeLog() { AddObserver(this); }
    ~NoticeLog() override { RemoveObserver(this); }
    void NotificationsWanted(Observable* from) override
    {
        from->RegisterObservations(this, 1018, 1115, 1152, 1153, 1154, 1155, -1);
    }
    void Notify(int message, void* data, Observable*) override
    {
        notices.emplace_back(message, data != nullptr ? *static_cast<int*>(data) : -1);
    }
    std::vector<std::pair<int, int>> notices;
};

struct ListEnvironment
{
    ListEnvironment()
    {
        Tracks().undo = &undo;
        Tracks().trackList = &list.AsTrackList();
        list.SetNotifier(&log);
    }
    ~ListEnvironment() { Tracks() = TrackEnvironment(); }

    // A new track of the kind appended to the list (the list holds it).
    ListTrack* Add(int trackKind, const char* name, bool withUndo = false)
    {
        auto* track = new ListTrack(trackKind, name);
        list.AddTrack(track, withUndo);
        return track;
    }
    // "name@depth" of every node in flattened order, "-" marking hidden ones.
    std::string Shape()
    {
        std::string out;
        for (int i = 0; i < list.GetTrackCount(); ++i)
        {
            TTrackNode* node = list.GetNodeAtIndex(i);
            int depth = 0;
            for (TTrackNode* n = node->parent; n != nullptr && n != list.GetRoot(); n = n->parent)
                ++depth;
            if (!out.empty())
                out += ' ';
            out += node->track->GetName();
            out += '@' + std::to_string(depth);
            if (!list.IsShown(node->track))
                out += '-';
        }
        return out;
    }

    CUndoMgr undo{1000};
    NoticeLog log;
    CAllTracks list;
};
}
