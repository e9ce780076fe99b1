// What the clip's look, gestures, commands and envelope editor reach of the
// preferences, the project, the arrangement, the performance panel and the
// automation editor. Each is a small interface the owning subsystem
// implements and registers in ClipViews(); while one is missing the clip uses
// the display defaults and the operations that need it do nothing.
#pragma once

#include "platform/wintypes.h"

#include <cstdint>
#include <vector>

namespace juce
{
class Component;
}

class CClip;
class CTrack;
class CEnvelope;
class IClipSlot;
struct CEnvelopePoint;

// The display preferences the clips read.
class IClipViewPreferences
{
public:
    virtual bool ShowClipButtons() const = 0;                 // "Show Clip Buttons"
    virtual bool InvertClipColours() const = 0;               // "Invert clip colors"
    virtual bool ShowWaveforms() const = 0;                   // waveforms in clips
    virtual bool UseClipOffsetSnapWhenDragging() const = 0;   // "Use Clip Offset Snap When Dragging Clips"
    virtual bool SetPlaybackIndicatorWhenClicking() const = 0; // "Set Playback Indicator When Clicking Inside Session"

protected:
    ~IClipViewPreferences() = default;
};

// The rectangle of a rubber band, in content coordinates.
struct TClipSelectRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int flags = 0;
};

// The project's operations on its clip selection that the clip's gestures,
// buttons and menu drive.
class IClipEditProject
{
public:
    // The selection cleared first; the clip (with its group) selected, made
    // the last selected clip; its track selected when selectTrack.
    virtual void SelectClipAlone(CClip& clip, bool selectTrack) = 0;
    // Adds the clip to the selection (keepOthers false clears it first).
    virtual void SelectClip(CClip& clip, bool keepOthers) = 0;
    virtual std::vector<CClip*> GetSelectedClips() const = 0;
    virtual void MuteSelectedClips(bool mute) = 0;
    virtual void LockSelectedClips(bool lock) = 0;
    virtual void UpdateAutoCrossfades(CTrack* track, double from, double to) = 0;
    // The project's asynchronous update with a full refresh.
    virtual void RefreshViews() = 0;
    virtual void RefreshClipGroups() = 0;
    // A new group key (the group manager's counter plus one).
    virtual std::uint64_t NewClipGroupKey() = 0;
    // Edge gestures on every selected, unlocked, unfrozen track clip.
    virtual void ResizeSelectedClips(int mode, double delta, bool startSet, bool apply) = 0;
    // Rubber band, phases 1 begin, 2 move, 3 end; true when it selected.
    virtual bool SelectInRect(const TClipSelectRect& rect, int phase) = 0;
    virtual void ClearSelectionRect() = 0;
    // The arrangement's selection-rectangle flag.
    virtual bool IsSelectionRectActive() const = 0;
    // Clones the selected clips for an Alt drag; true when that ended the drag.
    virtual bool CloneSelectedClips() = 0;
    virtual void SplitSelectedClips() = 0;
    // A time-range selection on the arrangement (or in the performance panel).
    virtual bool IsTimeRangeSelected(bool panel) const = 0;
    // The project's time selection (real ms); false when none.
    virtual bool GetTimeSelection(double& start, double& end) const = 0;
    // The scroll of the view showing a track clip (false) or a slot clip (true).
    virtual POINT GetViewScroll(bool slot) const = 0;
    virtual bool IsTransportPlaying() const = 0;
    virtual void StopTransport() = 0;
    virtual void MovePlaybackIndicatorToCaret(bool snapToGrid) = 0;
    // The time grid.
    virtual bool IsSnapOn() const = 0;
    virtual void SuspendSnapForModifiers(int flags) = 0;
    virtual void ClearTemporarySnap() = 0;
    virtual void FlashSnapButton() = 0;
    // True when the drag is over the arrangement's drop target.
    virtual bool IsDragOverArrangement() const = 0;
    // The x of the track body's left edge in absolute coordinates, when the
    // track is shown in the arrangement body.
    virtual bool GetTrackBodyAbsX(CTrack* track, int& x) const = 0;
    // The index of the clip's lane on its track (-1 none).
    virtual int GetClipLaneIndex(const CClip& clip) const = 0;

    // ---- menu commands ----
    virtual void ShowDetailsClipPage(bool slotClip) = 0;
    // A details page holds the keyboard focus: whether it accepts the command.
    virtual bool FocusedDetailsPage(int commandId, bool& accepts) const = 0;
    virtual bool HasSelectedAutomationRanges() const = 0;
    virtual bool HasSomethingToDelete() const = 0;
    virtual void CutSelection() = 0;
    virtual void CopySelection() = 0;
    virtual void CropSelection() = 0;
    virtual void DeleteSelection() = 0;
    virtual void SetLoopToTrim() = 0;
    virtual void MergeSelectedClips() = 0;
    virtual void ResetCropOnSelectedClips() = 0;
    // The envelope shape on the selected automation ranges.
    virtual void ProcessEnvelopeSelectedRanges(int shape, double amount) = 0;
    // Takes a clip out of the project (it lives on while a holder keeps it).
    virtual void RemoveClip(CClip& clip) = 0;
    // Adds a clip to a track at a real time on a lane, with undo.
    virtual bool AddClipToTrack(CTrack& track, CClip& clip, double start, int laneIndex) = 0;
    // ---- clipboard ----
    // The id of the application command being handled (19066 copy whole,
    // 19067 cut whole, 19068 delete whole), 0 none.
    virtual int GetCurrentCommandID() const = 0;
    // Take-lane rows between the topmost selected clip of the kind and this one.
    virtual int GetRowDistance(const CClip& clip) const = 0;
    // The master track or any track has an automation lane with a selected region.
    virtual bool HasSelectedAutomationRegions() const = 0;
    // Group remapping of pieces and pasted copies: the new id of an old group.
    virtual void ClearGroupRemap() = 0;
    virtual std::uint64_t RemapGroup(std::uint64_t oldGroup) = 0;
    // Switches the time selections off without undo (notification 1115).
    virtual void HideTimeSelections() = 0;
    // The performance-panel set (column of slots) that holds a slot clip, -1 none.
    virtual int GetPerformanceSet(const CClip& clip) const = 0;
    // ---- paste ----
    // The track under a row (track-area pixels) when it has the kind, else the
    // nearest shown track of the kind (downward, or alternately both ways).
    virtual CTrack* FindTrackNearY(int y, int trackKind, bool bothWays) = 0;
    // A track for a clip kind's track kind when none is found: a new audio (0)
    // or MIDI (1) track at the end, the video track (2, made when missing), the
    // first text track (9, none when missing).
    virtual CTrack* AddTrackOfKind(int trackKind) = 0;
    // The track and lane that lie rows take-lane rows below the anchor lane
    // over shown tracks of the anchor's kind (new tracks added at the end).
    virtual bool FindTrackForRow(CTrack* anchor, int anchorLane, int rows, CTrack*& track, int& lane) = 0;
    virtual CTrack* FindTrackByID(std::uint32_t id) = 0;
    // The take lane of a track under a row (track-area pixels), -1 none.
    virtual int GetTakeLaneAtY(CTrack& track, int y) = 0;
    // The absolute top of the track area.
    virtual int GetTrackAreaTop() const = 0;
    // The clip selection becomes the pasted clips (after clearing the
    // selection rectangle and refreshing the view).
    virtual void SelectPastedClips(const std::vector<CClip*>& clips) = 0;
    // The caret moves to a tempo-adjusted time, keeping its track and lanes.
    virtual void MoveCaret(double adjustedTime) = 0;
    // The selection undo record: 1 the clip selection before, 2 after.
    virtual void RecordSelectionUndo(int kind) = 0;
    // Double click: the details panel's sound tab shows the clip.
    virtual void ShowSoundTab(CClip& clip) = 0;

protected:
    ~IClipEditProject() = default;
};

// The live-performance manager and the slots' state.
class IClipLiveManager
{
public:
    virtual bool IsSoundPlaying(const CClip& clip) const = 0;
    virtual bool IsSlotQueued(const IClipSlot& slot) const = 0;
    virtual bool IsSlotRecording(const IClipSlot& slot) const = 0;
    virtual bool IsSlotRecordingQueued(const IClipSlot& slot) const = 0;
    virtual bool QueueSound(CClip& clip, int snap, bool transBeat, double position) = 0;
    // Stops the clip (or the slot's recording) at the snap; 0 at once.
    virtual void StopClip(CClip& clip, int snap) = 0;
    virtual void StopSlotRecording(IClipSlot& slot, int snap) = 0;
    virtual double GetPlayPosition(const CClip& clip) const = 0;
    // The panel's global launch snap (an index of the snap choices).
    virtual int GetGlobalLaunchSnap() const = 0;
    // The slot's 50 ms refresh timer, its lane, the project's 1163 notice.
    virtual void SlotLaunched(IClipSlot& slot) = 0;
    // The mixer plays this clip's sound alone.
    virtual bool IsSoloPlayingClipSound(const CClip& clip) const = 0;

protected:
    ~IClipLiveManager() = default;
};

// The clip's envelope editor (the automation subsystem's): each point
// operation records its own undo atom.
class IClipEnvelopeEditor
{
public:
    virtual ~IClipEnvelopeEditor() = default;
    // Feeds the editor the envelope it shows and the clip's times.
    virtual void SetEnvelope(CEnvelope* envelope, int type, double realStart, double adjustedStart, double realEnd,
                             double adjustedEnd, double cropOffset, double loops, double offset) = 0;
    virtual CEnvelope* GetShownEnvelope() const = 0;
    virtual int GetShownType() const = 0;
    virtual void UpdateVisibility() = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual bool IsVisible() const = 0;
    virtual void SetSplitMode(bool on) = 0;
    virtual void SetBounds(int x, int y, int width, int height) = 0;
    virtual void ClearSelectedPoint() = 0;
    virtual void SwitchTimeBase(int timeBase) = 0;
    virtual void Realign() = 0;
    virtual void Repaint() = 0;
    virtual bool GetTooltipText(POINT point, char* buffer) = 0;
    virtual bool HandleKey(bool up, int keyCode, int flags) = 0;
    // Point operations with their undo atoms.
    virtual int AddPoint(const CEnvelopePoint& point) = 0;
    virtual void SetPoint(int index, const CEnvelopePoint& point) = 0;
    virtual void RemovePoint(int index) = 0;
    // The editor's component, made a child of the clip below its title bar
    // (none for an editor without one).
    virtual juce::Component* GetComponent() = 0;
};

// Makes the envelope editor of a clip.
class IClipEnvelopeEditorFactory
{
public:
    virtual IClipEnvelopeEditor* CreateEnvelopeEditor(CClip& clip) = 0;

protected:
    ~IClipEnvelopeEditorFactory() = default;
};

// Ruler markers of the time grid.
class IClipMarkers
{
public:
    // Index of the marker at exactly that time, -1 none.
    virtual int FindMarkerAt(double time) const = 0;
    virtual void AddMarker(double time, const char* name, std::uint32_t colour) = 0;
    // Reads the marker and writes it back as changed.
    virtual void TouchMarker(int index) = 0;

protected:
    ~IClipMarkers() = default;
};

struct ClipViewEnvironment
{
    IClipViewPreferences* preferences = nullptr;
    IClipEditProject* project = nullptr;
    IClipLiveManager* live = nullptr;
    IClipEnvelopeEditorFactory* envelopeEditors = nullptr;
    IClipMarkers* markers = nullptr;
};

ClipViewEnvironment& ClipViews();
