// The parts of the program the tracks reach that later subsystems build: the
// track list of the arrangement, the project's clip and selection commands,
// the performance panel's lane columns, the track views and the automation
// lanes. Each is an interface those subsystems implement and register in the
// track environment; while one is missing the operations that need it do
// nothing (and say so where a caller asks).
#pragma once

#include "TrackTypes.h"

#include <cstdint>
#include <vector>

namespace juce
{
class Colour;
class Component;
}
class CTrack;
class CTrackEnvelope;
class ITrackClip;
class CUndoMgr;
class TempoMap;
class CPCMMixer;
class CProject;
class VyoPopupMenu;
class CTrackGroupManager;

// The arrangement's track list.
class ITrackList
{
public:
    virtual int GetTrackCount() const = 0;
    virtual CTrack* GetTrack(int trackNumber) const = 0;
    virtual void AddTrack(CTrack* track, bool withUndo) = 0;
    virtual void InsertTrack(CTrack* track, int position, bool withUndo) = 0;
    virtual void ResizeTrack(int trackNumber, int height, bool layout, bool withUndo, bool relayout, int oldHeight) = 0;
    // Folder structure: none / 0 when the track is not in the list.
    virtual CTrack* GetParentTrack(CTrack* track) const = 0;
    virtual int GetChildTrackCount(CTrack* track) const = 0;
    virtual int GetDeepestNestingLevel() const = 0;
    // A folder track's children show only while it is expanded.
    virtual bool IsFolderExpanded(CTrack* folder) const = 0;
    virtual void SetFolderExpanded(CTrack* folder, bool expanded) = 0;
    virtual bool GroupsExist() const = 0;
    virtual void SetGroupsExist(bool exist) = 0;
    virtual void LayoutArrangement() = 0;
    virtual CTrack* GetMasterTrack() const = 0;

protected:
    ~ITrackList() = default;
};

// The project's commands on clips, selection and transport state that the
// track operations call.
class ITrackProjectServices
{
public:
    virtual bool IsLoading() const = 0;
    virtual bool IsClipDragInProgress() const = 0;
    virtual void SelectTrack(int trackNumber) = 0;
    virtual void SelectClip(ITrackClip* clip) = 0;
    virtual void DeselectClip(ITrackClip* clip) = 0;
    // Editor clip: its id (0 none); the sound page's shown clip id.
    virtual std::int32_t GetEditorClipID() const = 0;
    virtual void SetEditorClipID(std::int32_t id) = 0;
    virtual bool ClipExists(std::int32_t id) const = 0;
    virtual std::int32_t GetSoundPageClipID() const = 0;
    virtual void ClearSoundPage() = 0;
    // Splits a clip at a tempo-adjusted time; the part after it, or none.
    virtual ITrackClip* SplitClipAt(ITrackClip* clip, double adjustedTime) = 0;
    virtual void RemoveClip(ITrackClip* clip) = 0;
    virtual bool IsPanelSoloOn() const = 0;
    // The edit caret's track and take lane (-1 when elsewhere).
    virtual CTrack* GetCaretTrack() const = 0;
    virtual int GetCaretLane() const = 0;
    virtual void ReplaceCaret() = 0;
    // Recording range in real time: punch region (when shown), loop.
    virtual bool GetPunchRegion(double& start, double& end) const = 0;
    virtual bool GetLoopRecording(double& start, double& end) const = 0;
    virtual bool CreatesPerformanceColumns() const = 0;
    // Take-lane commands of the project ("UNDO_AddLane", "UNDO_DelUnusedLanes").
    virtual void AddLaneToSelectedTracks() = 0;
    virtual void DeleteUnusedLanes() = 0;
    // The performance panel has the focus: lane commands act on its column.
    virtual bool IsPerformancePanelFocused() const = 0;
    virtual void MutePanelColumn(std::int32_t laneID, bool mute) = 0;
    virtual void SelectPanelColumn(std::int32_t laneID) = 0;
    // The selection rectangle over a span of a track's body frame.
    virtual void SelectRange(CTrack* track, double from, double to, int top, int bottom) = 0;
    virtual void SetLastSelectedClip(ITrackClip* clip) = 0;

protected:
    ~ITrackProjectServices() = default;
};

// The performance panel's columns bound to take lanes.
class IPerformancePanelLanes
{
public:
    virtual bool HasColumnForLane(std::int32_t laneID) const = 0;
    virtual void DropLane(std::int32_t laneID) = 0;
    virtual void GetOrAddTrack(CTrack* track, std::int32_t laneID, bool withUndo, bool columnOption, bool flag) = 0;
    virtual bool ReassignPerformanceTrack(CTrack* track, std::int32_t laneID, int toLane, bool withUndo) = 0;
    virtual void RemoveTrack(std::int32_t laneID, bool withUndo) = 0;
    virtual int CountColumnsOfTrack(CTrack* track) const = 0;
    // The clips in the slots of the column bound to a take lane.
    virtual std::vector<ITrackClip*> GetSlotClips(std::int32_t laneID) const = 0;

protected:
    ~IPerformancePanelLanes() = default;
};

// The registry the program fills at start-up (tests fill it themselves).
struct TrackEnvironment
{
    CProject* project = nullptr;
    CUndoMgr* undo = nullptr;
    ITrackList* trackList = nullptr;
    ITrackProjectServices* projectServices = nullptr;
    IPerformancePanelLanes* performancePanel = nullptr;
    // The project's track groups.
    CTrackGroupManager* trackGroups = nullptr;
    // The arrangement's zoom table index (project when set, else this).
    int zoomLevel = 10;
};

TrackEnvironment& Tracks();
// The program's undo manager for track records (the environment's, else the
// start-up's global one).
CUndoMgr& TrackUndoManager();
// Milliseconds per pixel of a zoom level (10 for a level outside 0..34).
int ZoomMsPerPixel(int level);

class IAutomationLaneFactory;
class ITrackViews;
// Set beside the environment's other services.
IAutomationLaneFactory*& AutomationLaneFactory();
ITrackViews*& TrackViews();
