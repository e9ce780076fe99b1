// The window, transport and ruler as the zoom, navigation and observer tests
// see them: a viewport with a scroll and a visible width, the times the
// arrangement depends on, a transport that records its calls, markers in a
// sorted list, and the project settings the project's undo records restore.
#pragma once

#include "ArrangementZoom.h"
#include "EditTestSupport.h"
#include "ProjectUndo.h"
#include "TransportNavigation.h"

#include "ProjectLayout.h"

#include "utilities/CUndoAtom.h"
#include "utilities/CUndoMgr.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace navtest
{
// What the real ruler and track list record for their own edits (nothing to apply here).
struct RecordedEdit : CUndoAtom
{
    CUndoAtom* Clone() override { return new RecordedEdit(*this); }
    void Apply(bool) override {}
    static void Add(CUndoMgr* undo)
    {
        if (undo != nullptr)
            undo->AddUndoNode(new RecordedEdit());
    }
};

struct Viewport : IArrangementViewport
{
    explicit Viewport(IEditTrackList& list) : list(list) {}
    int GetHorizontalScroll() const override { return hScroll; }
    void SetHorizontalScroll(int x) override
    {
        hScroll = std::max(0, x);
        ++hScrollSets;
    }
    int GetVerticalScroll() const override { return vScroll; }
    void SetVerticalScroll(int y) override { vScroll = std::max(0, y); }
    int GetVisibleTimeWidth() const override { return width; }
    int GetVisibleTrackHeight() const override { return trackAreaVisible; }
    void SetHorizontalRange(int w) override { range = w; }
    void SetTrackAreaHeight(int h) override { trackAreaHeight = h; }
    bool IsWindowEnabled() const override { return enabled; }
    void SetReturnCode(int code) override { returnCodes.push_back(code); }
    void Invalidate() override { ++invalidations; }
    void LayoutArrangement(int headerWidth) override { layouts.push_back(headerWidth); }
    int ScrollStep(bool vertical) const override { return vertical ? 40 : 100; }
    void ZoomChanged(double msPerPixel) override { zoomNotices.push_back(msPerPixel); }
    void RedrawRecordingDisplay() override { ++recordingRedraws; }
    bool GetMouseContentX(int& x) const override
    {
        x = mouseX;
        return mouseInside;
    }
    void ApplyHeightPreset(int trackIndex, int command, bool last) override
    {
        presets.push_back({trackIndex, command, last});
    }
    void ResizeTrack(int trackIndex, int height) override
    {
        heights[trackIndex] = height;
        RecordedEdit::Add(undo);
    }
    bool WheelOverPerformancePanel(int, int, int) override { return overPerformance; }
    bool WheelOverMarkerList(int, int, int) override { return false; }
    bool IsPointInTrackArea(int, int) const override { return inTrackArea; }
    int TrackIndexAtPoint(int, int) const override { return trackUnderPointer; }
    int ContentYOfPoint(int y) const override { return y + vScroll; }
    bool IsDetailsPanelFocused() const override { return detailsFocused; }
    void FocusArrangement() override { detailsFocused = false; }
    bool AreEffectsShown() const override { return effectsShown; }
    void StoreEffectsShown(bool shown) override { effectsShown = shown; }

    struct Preset
    {
        int index;
        int command;
        bool last;
    };
    IEditTrackList& list;
    CUndoMgr* undo = nullptr;
    int hScroll = 0, vScroll = 0, width = 400, trackAreaVisible = 300, range = 0, trackAreaHeight = 0;
    int hScrollSets = 0, invalidations = 0, recordingRedraws = 0;
    int mouseX = 0;
    bool mouseInside = false, enabled = true, overPerformance = false, inTrackArea = true, detailsFocused = false;
    bool effectsShown = true;
    int trackUnderPointer = -1;
    std::vector<int> returnCodes, layouts;
    std::vector<double> zoomNotices;
    std::vector<Preset> presets;
    std::map<int, int> heights;
};

struct Times : IArrangementTimes
{
    double GetCaretTime() const override { return caret; }
    double GetPlayPosition() const override { return play; }
    bool IsPlaying() const override { return playing; }
    bool IsRecording() const override { return recording; }
    double GetTransportEndTime() const override { return std::max(length, recordingEnd); }
    double GetProjectLength() const override { return length; }
    bool GetRegionEnd(double& end) const override
    {
        end = regionEnd;
        return regionEnd > 0.0;
    }
    bool GetLastTempoEventTime(double& time) const override
    {
        time = lastTempo;
        return lastTempo > 0.0;
    }
    bool GetCaretTrack(int& index, int& top, int& height) const override
    {
        index = caretTrack;
        top = caretTop;
        height = caretHeight;
        return caretTrack >= 0;
    }
    void MoveCaretToTrack(int index) override
    {
        caretTrack = index;
        if (relayoutHeight > 0)
        {
            caretTop = index * relayoutHeight;
            caretHeight = relayoutHeight;
        }
    }
    void MoveCaretByTracks(int tracks) override { caretTrack += tracks; }

    double caret = 0.0, play = 0.0, length = 0.0, recordingEnd = 0.0, regionEnd = 0.0, lastTempo = 0.0;
    bool playing = false, recording = false;
    int caretTrack = -1, caretTop = 0, caretHeight = 0;
    // Track height after a relayout (0: the caret keeps its place).
    int relayoutHeight = 0;
};

struct Transport : INavigationTransport
{
    bool IsPlaying() const override { return playing; }
    bool IsRecording() const override { return recording; }
    void PlayFrom(double adjusted) override
    {
        playing = true;
        playedFrom.push_back(adjusted);
    }
    void Stop() override
    {
        playing = false;
        ++stops;
    }
    void StopTransport() override { Stop(); }
    void PlayFromCursor() override { playing = true; }
    void PressRecord() override { ++records; }
    void EndRecordingIfActive() override { recording = false; }
    double GetPlayPosition() const override { return position; }
    void SetPlayPosition(double t) override { position = t; }
    void SetAutomationOnAllTracks(double t) override { automationAt.push_back(t); }
    void LockEngine() override { ++locks; }
    void UnlockEngine() override { --locks; }

    bool playing = false, recording = false;
    double position = 0.0;
    int stops = 0, records = 0, locks = 0;
    std::vector<double> playedFrom, automationAt;
};

struct Markers : IProjectMarkers
{
    int GetMarkerCount() const override { return static_cast<int>(list.size()); }
    bool GetMarkerAtIndex(int index, TNavMarker& out) const override
    {
        if (index < 0 || index >= GetMarkerCount() || failReads)
            return false;
        out = list[static_cast<std::size_t>(index)];
        return true;
    }
    int GetMarkerIndexByID(std::int32_t id) const override
    {
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].id == id)
                return static_cast<int>(i);
        return -1;
    }
    bool AddMarker(double realTime, std::uint32_t colour) override
    {
        list.push_back({nextID++, realTime, -1});
        colours.push_back(colour);
        RecordedEdit::Add(undo);
        std::sort(list.begin(), list.end(), [](const TNavMarker& a, const TNavMarker& b) { return a.time < b.time; });
        return true;
    }
    bool DeleteMarker(int index, bool refresh) override
    {
        list.erase(list.begin() + index);
        refreshes.push_back(refresh);
        RecordedEdit::Add(undo);
        return true;
    }
    void TakeMarkerSnapshot() override { ++snapshots; }
    void CommitMarkerSnapshot() override { ++commits; }
    bool SetMarkerKey(int index, int key, bool lastEdit) override
    {
        list[static_cast<std::size_t>(index)].key = key;
        lastEdits.push_back(lastEdit);
        RecordedEdit::Add(undo);
        return true;
    }
    double SnapTime(double realTime, int level) const override
    {
        return level == 0 ? realTime : std::floor(realTime / 500.0) * 500.0 + 0.75;
    }
    std::vector<std::uint32_t> MarkerColours() const override { return palette; }
    void OpenMarkerDialog(double realTime) override { dialogAt.push_back(realTime); }

    // Markers at times (ids from 1).
    void Set(std::initializer_list<double> times)
    {
        list.clear();
        for (double t : times)
            list.push_back({nextID++, t, -1});
    }
    std::vector<TNavMarker> list;
    CUndoMgr* undo = nullptr;
    std::vector<std::uint32_t> palette, colours;
    std::vector<bool> refreshes, lastEdits;
    std::vector<double> dialogAt;
    int nextID = 1, snapshots = 0, commits = 0;
    bool failReads = false;
};

// The project settings the project's undo records change.
struct UndoTarget : IProjectUndoTarget
{
    explicit UndoTarget(Viewport* view = nullptr) : view(view) { SetProjectUndoTarget(this); }
    ~UndoTarget() override { SetProjectUndoTarget(nullptr); }
    bool GetTimeMode() const override { return timeMode; }
    void SetTimeMode(bool on) override { timeMode = on; }
    int GetAutomationMode() const override { return 0; }
    void SetAutomationMode(int) override {}
    void ShowEnvelopeKind(int) override {}
    void DeselectAllClips() override {}
    void ToggleTrackHeaderEffectArea() override
    {
        if (view != nullptr)
            view->effectsShown = !view->effectsShown;
    }
    void SetVerticalScroll(int position) override
    {
        if (view != nullptr)
            view->vScroll = position;
    }
    void ClearClipSelection() override {}
    void SelectClip(IEditorViewClip*) override {}
    void SetEditorClip(IEditorViewClip*) override {}
    void MarkClipSelectionRecorded() override {}

    Viewport* view;
    bool timeMode = false;
};

// An editing world with the window, times and zoom over it.
struct ZoomWorld : edittest::EditWorld
{
    ZoomWorld() : view(editList), target(&view), zoom(view, times, editor) { view.undo = &undo; }
    Viewport view;
    Times times;
    UndoTarget target;
    CArrangementZoom zoom;
};

// With a transport, markers and the navigator too.
struct NavWorld : ZoomWorld
{
    NavWorld() : navigator(transport, markers, zoom, view, times, editor) { markers.undo = &undo; }
    Transport transport;
    Markers markers;
    CTransportNavigator navigator;
};
} // namespace navtest
