// Doubles of the project, preferences, live manager and envelope editor
// the clip's look, gestures and commands talk to, each recording what it was
// asked, and an observer recording the clip's notifications.
#pragma once

#include "CClip.h"
#include "ClipViewServices.h"

#include "tonehub/tempo/CEnvelope.h"
#include "utilities/Observable.h"
#include "utilities/Observer.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace clipstest
{
struct ViewPreferences : IClipViewPreferences
{
    bool ShowClipButtons() const override { return showButtons; }
    bool InvertClipColours() const override { return invert; }
    bool ShowWaveforms() const override { return waveforms; }
    bool UseClipOffsetSnapWhenDragging() const override { return offsetSnap; }
    bool SetPlaybackIndicatorWhenClicking() const override { return indicator; }
    bool showButtons = true;
    bool invert = false;
    bool waveforms = true;
    bool offsetSnap = false;
    bool indicator = false;
};

// Records every call as a line "Name(args)".
struct RecordingProject : IClipEditProject
{
    void Log(const std::string& line) { calls.push_back(line); }
    bool Called(const std::string& prefix) const
    {
        for (const auto& c : calls)
            if (c.rfind(prefix, 0) == 0)
                return true;
        return false;
    }
    void SelectClipAlone(CClip& clip, bool) override
    {
        for (CClip* c : selection)
            c->SetSelected(false);
        selection = {&clip};
        clip.SetSelected(true);
        Log("SelectClipAlone");
    }
    void SelectClip(CClip& clip, bool keepOthers) override
    {
        if (!keepOthers)
            selection.clear();
        selection.push_back(&clip);
        clip.SetSelected(true);
        Log(keepOthers ? "SelectClip(keep)" : "SelectClip");
    }
    std::vector<CClip*> GetSelectedClips() const override { return selection; }
    void MuteSelectedClips(bool mute) override { Log(mute ? "MuteSelectedClips(1)" : "MuteSelectedClips(0)"); }
    void LockSelectedClips(bool lock) override { Log(lock ? "LockSelectedClips(1)" : "LockSelectedClips(0)"); }
    void UpdateAutoCrossfades(CTrack*, double, double) override { Log("UpdateAutoCrossfades"); }
    void RefreshViews() override { Log("RefreshViews"); }
    void RefreshClipGroups() override { Log("RefreshClipGroups"); }
    std::uint64_t NewClipGroupKey() override { return ++groupCounter; }
    void ResizeSelectedClips(int mode, double delta, bool startSet, bool apply) override
    {
        resizes.push_back({mode, delta, startSet, apply});
        Log("ResizeSelectedClips");
    }
    bool SelectInRect(const TClipSelectRect& rect, int phase) override
    {
        bands.push_back({rect.x, rect.y, rect.width, rect.height, phase});
        Log("SelectInRect");
        return phase == 3 && bandSelects;
    }
    void ClearSelectionRect() override { Log("ClearSelectionRect"); }
    bool IsSelectionRectActive() const override { return false; }
    bool CloneSelectedClips() override
    {
        Log("CloneSelectedClips");
        return false;
    }
    void SplitSelectedClips() override { Log("SplitSelectedClips"); }
    bool IsTimeRangeSelected(bool) const override { return false; }
    bool GetTimeSelection(double& start, double& end) const override
    {
        start = selectionStart;
        end = selectionEnd;
        return hasTimeSelection;
    }
    POINT GetViewScroll(bool) const override { return scroll; }
    bool IsTransportPlaying() const override { return false; }
    void StopTransport() override { Log("StopTransport"); }
    void MovePlaybackIndicatorToCaret(bool) override { Log("MovePlaybackIndicatorToCaret"); }
    bool IsSnapOn() const override { return snapOn; }
    void SuspendSnapForModifiers(int) override {}
    void ClearTemporarySnap() override {}
    void FlashSnapButton() override {}
    bool IsDragOverArrangement() const override { return true; }
    bool GetTrackBodyAbsX(CTrack*, int&) const override { return false; }
    int GetClipLaneIndex(const CClip&) const override { return 0; }
    void ShowDetailsClipPage(bool) override { Log("ShowDetailsClipPage"); }
    bool FocusedDetailsPage(int, bool& accepts) const override
    {
        accepts = focusedPageAccepts;
        return focusedPage;
    }
    bool HasSelectedAutomationRanges() const override { return automationRanges; }
    bool HasSomethingToDelete() const override { return !selection.empty() || automationRanges; }
    void CutSelection() override { Log("CutSelection"); }
    void CopySelection() override { Log("CopySelection"); }
    void CropSelection() override { Log("CropSelection"); }
    void DeleteSelection() override { Log("DeleteSelection"); }
    void SetLoopToTrim() override { Log("SetLoopToTrim"); }
    void MergeSelectedClips() override { Log("MergeSelectedClips"); }
    void ResetCropOnSelectedClips() override { Log("ResetCropOnSelectedClips"); }
    void ProcessEnvelopeSelectedRanges(int shape, double) override { Log("ProcessEnvelopeSelectedRanges(" + std::to_string(shape) + ")"); }
    void RemoveClip(CClip& clip) override
    {
        Log("RemoveClip");
        removed.push_back(&clip);
        if (CTrack* t = clip.GetTrack(); t != nullptr && removeFromTracks)
            t->RemoveClip(&clip, false);
    }
    std::vector<CClip*> removed;
    bool removeFromTracks = false;
    bool AddClipToTrack(CTrack& track, CClip& clip, double start, int lane) override
    {
        Log("AddClipToTrack");
        added.push_back({&clip, start});
        clip.SetAbsoluteOffset(start, false);
        return track.AddClip(&clip, start, true, lane);
    }
    void ShowSoundTab(CClip&) override { Log("ShowSoundTab"); }
    int GetCurrentCommandID() const override { return commandID; }
    int GetRowDistance(const CClip&) const override { return 0; }
    bool HasSelectedAutomationRegions() const override { return false; }
    void ClearGroupRemap() override { remap.clear(); }
    std::uint64_t RemapGroup(std::uint64_t old) override
    {
        for (const auto& [from, to] : remap)
            if (from == old)
                return to;
        remap.emplace_back(old, ++groupCounter);
        return groupCounter;
    }
    void HideTimeSelections() override { Log("HideTimeSelections"); }
    int GetPerformanceSet(const CClip&) const override { return -1; }
    CTrack* FindTrackNearY(int y, int trackKind, bool) override
    {
        for (const auto& [kind, t] : tracksByKind)
            if (kind == trackKind && y >= 0)
                return t;
        return nullptr;
    }
    CTrack* AddTrackOfKind(int trackKind) override
    {
        Log("AddTrackOfKind(" + std::to_string(trackKind) + ")");
        if (makeTrack)
        {
            CTrack* t = makeTrack(trackKind);
            if (t != nullptr)
                tracksByKind.emplace_back(trackKind, t);
            return t;
        }
        return nullptr;
    }
    bool FindTrackForRow(CTrack* anchor, int anchorLane, int rows, CTrack*& t, int& lane) override
    {
        t = anchor;
        lane = anchorLane + rows;
        return anchor != nullptr;
    }
    CTrack* FindTrackByID(std::uint32_t id) override
    {
        for (const auto& [kind, t] : tracksByKind)
            if (t->GetTrackID() == id)
                return t;
        return nullptr;
    }
    int GetTakeLaneAtY(CTrack&, int) override { return 0; }
    int GetTrackAreaTop() const override { return 0; }
    void SelectPastedClips(const std::vector<CClip*>& clips) override
    {
        pastedSelection = clips;
        Log("SelectPastedClips");
    }
    void MoveCaret(double time) override { caret = time; }
    void RecordSelectionUndo(int kind) override { Log("RecordSelectionUndo(" + std::to_string(kind) + ")"); }
    std::vector<std::pair<int, CTrack*>> tracksByKind;
    std::function<CTrack*(int)> makeTrack;
    std::vector<CClip*> pastedSelection;
    double caret = -1.0;
    int commandID = 0;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> remap;
    struct Added
    {
        CClip* clip;
        double start;
    };
    std::vector<Added> added;

    struct Resize
    {
        int mode;
        double delta;
        bool startSet;
        bool apply;
    };
    struct Band
    {
        int x, y, width, height, phase;
    };
    std::vector<std::string> calls;
    std::vector<CClip*> selection;
    std::vector<Resize> resizes;
    std::vector<Band> bands;
    std::uint64_t groupCounter = 40;
    bool bandSelects = false;
    bool snapOn = false;
    bool focusedPage = false;
    bool focusedPageAccepts = false;
    bool automationRanges = false;
    bool hasTimeSelection = false;
    double selectionStart = 0.0;
    double selectionEnd = 0.0;
    POINT scroll{0, 0};
};

// An envelope editor that edits the envelope it shows directly and counts
// the undo atoms a real editor records, one per point operation.
struct DirectEnvelopeEditor : IClipEnvelopeEditor
{
    void SetEnvelope(CEnvelope* e, int t, double, double, double, double, double, double, double) override
    {
        envelope = e;
        type = t;
    }
    CEnvelope* GetShownEnvelope() const override { return envelope; }
    int GetShownType() const override { return type; }
    void UpdateVisibility() override {}
    void SetVisible(bool v) override { visible = v; }
    bool IsVisible() const override { return visible; }
    void SetSplitMode(bool on) override { splitMode = on; }
    void SetBounds(int x, int y, int w, int h) override { bounds = {x, y, w, h}; }
    void ClearSelectedPoint() override {}
    void SwitchTimeBase(int) override {}
    void Realign() override { ++realigns; }
    void Repaint() override {}
    bool GetTooltipText(POINT, char* buffer) override
    {
        std::strcpy(buffer, "envelope tip");
        return true;
    }
    bool HandleKey(bool, int, int) override { return false; }
    int AddPoint(const CEnvelopePoint& point) override
    {
        ++atoms;
        CEnvelopePoint copy = point;
        copy.PointID = 0;
        return envelope->Insert(copy, true);
    }
    void SetPoint(int index, const CEnvelopePoint& point) override
    {
        ++atoms;
        CEnvelopePoint* target = envelope->GetPointAtIndex(index);
        const int id = target->PointID;
        envelope->RemoveByIndex(index, false);
        CEnvelopePoint copy = point;
        copy.PointID = id;
        envelope->Insert(copy, true);
    }
    void RemovePoint(int index) override
    {
        ++atoms;
        envelope->RemoveByIndex(index, true);
    }
    juce::Component* GetComponent() override { return nullptr; }

    CEnvelope* envelope = nullptr;
    int type = 0;
    bool visible = false;
    bool splitMode = false;
    juce::Rectangle<int> bounds;
    int realigns = 0;
    int atoms = 0;
};

struct DirectEnvelopeEditors : IClipEnvelopeEditorFactory
{
    IClipEnvelopeEditor* CreateEnvelopeEditor(CClip&) override
    {
        auto* editor = new DirectEnvelopeEditor();
        made.push_back(editor);
        return editor;
    }
    std::vector<DirectEnvelopeEditor*> made;
};

// Records the clip's notifications with copies of their records.
struct NoticeRecorder : Observer
{
    void Notify(int message, void* data, Observable*) override
    {
        messages.push_back(message);
        values.push_back(static_cast<int>(reinterpret_cast<std::intptr_t>(data)));
        if (message == kClipNotifyDrag && data != nullptr)
            drags.push_back(*static_cast<TClipDragRecord*>(data));
        if ((message == kClipNotifyClick || message == kClipNotifyCtrlClick) && data != nullptr)
            clicks.push_back(*static_cast<TClipClickRecord*>(data));
        if (message == kClipNotifyCaret && data != nullptr)
            carets.push_back(*static_cast<TClipCaretRecord*>(data));
    }
    void NotificationsWanted(Observable* from) override
    {
        from->RegisterObservations(this, kClipNotifyGestureEnd, kClipNotifyGestureState, kClipNotifyClick,
                                   kClipNotifyCtrlClick, kClipNotifyCaret, kClipNotifyDrag, kClipNotifyDeleteRequest,
                                   -1);
    }
    int Count(int message) const
    {
        int n = 0;
        for (int m : messages)
            n += m == message ? 1 : 0;
        return n;
    }
    std::vector<int> messages;
    std::vector<int> values;
    std::vector<TClipDragRecord> drags;
    std::vector<TClipClickRecord> clicks;
    std::vector<TClipCaretRecord> carets;
};

struct ScopedViewEnvironment
{
    ScopedViewEnvironment()
    {
        ClipViews().preferences = &preferences;
        ClipViews().project = &project;
        ClipViews().envelopeEditors = &editors;
    }
    ~ScopedViewEnvironment() { ClipViews() = ClipViewEnvironment(); }
    ViewPreferences preferences;
    RecordingProject project;
    DirectEnvelopeEditors editors;
};
}
