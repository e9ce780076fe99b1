// The arrangement's track list: the ordered tree of every track (folders hold
// their child tracks), the flattened order the rest of the program counts in,
// the layout of the tracks' header and body frames, heights, fold states,
// number labels, the header column width and every structural edit with its
// undo record. Edits run on the message thread; indexed lookups may also come
// from the engine's threads and are served under the list lock.
#pragma once

#include "TrackListHost.h"

#include "utilities/CLock.h"
#include "utilities/CUndoAtom.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <array>
#include <utility>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CTrack;
class Observable;
class ITrackList;
class IEditTrackList;
class CAllTracksEditList;
namespace juce
{
class Component;
}

// One node per track, plus the root that carries none.
struct TTrackNode
{
    CTrack* track = nullptr;
    // Created on the first child.
    std::unique_ptr<std::vector<TTrackNode*>> children;
    TTrackNode* parent = nullptr;
    bool expanded = true;
    // Own height plus, while expanded, the children's.
    int height = 0;
    // The header frame's top when a drag began.
    int dragStartTop = 0;

    int ChildCount() const { return children != nullptr ? static_cast<int>(children->size()) : 0; }
    TTrackNode* Child(int i) const { return (*children)[static_cast<std::size_t>(i)]; }
    bool HasChildren() const { return ChildCount() > 0; }
};

// Drag record of notification 1019: offsets since the press and the phase
// (1 first move, 2 further moves, 3 release).
struct TTrackDragRecord
{
    std::int32_t dx = 0;
    std::int32_t dy = 0;
    std::int32_t phase = 0;
};

class CAllTracks : public CLock
{
public:
    static constexpr int kKindCount = 11;
    static constexpr int kAnyKind = 11;

    // Frames go into the two containers; without them the list keeps its own.
    CAllTracks(juce::Component* headerContainer = nullptr, juce::Component* bodyContainer = nullptr);
    virtual ~CAllTracks();
    CAllTracks(const CAllTracks&) = delete;
    CAllTracks& operator=(const CAllTracks&) = delete;

    // The list the undo records act on (the last one made that still lives).
    static CAllTracks* Current();

    void SetHost(ITrackListHost* newHost) { host = newHost; }
    ITrackListHost* GetHost() const { return host; }
    // Where notifications go (the project when none is set).
    void SetNotifier(Observable* observable) { notifier = observable; }
    // The wide-header setting when no project says it.
    void SetWideHeaders(bool wide) { wideHeaders = wide; }
    // The list as the tracks see it.
    ITrackList& AsTrackList();
    // The list as editing the project sees it (AllTracksEditList.h).
    IEditTrackList& AsEditList();

    // ---- lookups ----
    // counter starts at -1 for a walk; the cache answers when allowed and filled.
    TTrackNode* GetNodeAtIndex(int index, TTrackNode* start = nullptr, int* counter = nullptr, bool useCache = true);
    TTrackNode* FindNode(const CTrack* track, TTrackNode* start = nullptr);
    void RebuildFlatList();
    int GetFlatIndex(const CTrack* track);
    int GetIndexInParent(const CTrack* track);
    CTrack* GetTrackAtIndex(int index);
    CTrack* FindAudioTrackByID(std::uint32_t trackID);
    CTrack* GetChildTrack(const CTrack* track, int i);
    int GetChildCount(const CTrack* track, bool recursive);
    void CollectDescendants(const CTrack* track, juce::Array<CTrack*>& out);
    bool IsInSubtree(const TTrackNode* node, const TTrackNode* ancestor) const;
    bool IsChildOf(const CTrack* track, const CTrack* folder);
    // 1 collapsed, 0 expanded or absent.
    int ExpandedState(const CTrack* track);
    CTrack* GetParentTrack(const CTrack* track);
    int GetTrackCount() const { return trackCount; }
    TTrackNode* GetRoot() { return &root; }
    int GetTotalHeight() const { return root.height; }
    int GetNestingDepth() const { return nestingDepth; }
    bool GroupsPresent() const { return groupsPresent; }
    void SetGroupsPresent(bool present) { groupsPresent = present; }
    const std::vector<CTrack*>& TracksOfKind(int kind) const;
    int NumTracksOfKind(int kind) const;
    CTrack* GetMasterTrack() const;
    // Shown: the header frame sits in the header container.
    bool IsShown(const CTrack* track) const;
    juce::Component* GetHeaderContainer() const { return headerContainer; }
    // Moves every shown track's frames into other containers (the window's
    // panes, made after the list); null keeps the list's own container.
    void SetContainers(juce::Component* headerParent, juce::Component* bodyParent);
    juce::Component* GetBodyContainer() const { return bodyContainer; }

    // Any thread: runs visit on the track at a flattened index under the list
    // lock (false when none stands there), so the track cannot leave the list
    // meanwhile.
    bool VisitTrackAtIndex(int index, const std::function<void(CTrack&)>& visit);
    // Any thread: the flattened index of the first track that matches, -1.
    int FindFlatIndexWhere(const std::function<bool(const CTrack&)>& match);

    int GetHeaderColumnWidth() const;
    // "2.1.3"; zero padded "02.1" (width = digits of the count at each level).
    std::string FormatTrackNumber(const TTrackNode* node, bool zeroPadded);

    // ---- positional searches and caret rows (y in track-area coordinates) ----
    // The next shown flattened index after start in the step's direction, -1.
    int NextVisibleIndex(int start, int step);
    TTrackNode* FindNodeAtY(int y, int kind, bool clamp);
    CTrack* FindTrackNearY(int y, int kind, bool outward, bool downwardFirst);
    CTrack* FindTrackInRect(int top, int bottom, int direction, int kind);
    // Moves the caret |delta| rows; lane -1 is a track's own row.
    bool StepCaretRow(int& trackIndex, int& laneIndex, int delta);
    // A track's caret rows in order: -1 and its shown automation lanes.
    static std::vector<int> CaretRowsOf(const CTrack& track);

    // ---- dragging tracks by their headers (message thread) ----
    // One phase of the drag; the record's vertical offset may be corrected in place.
    void DragTracks(CTrack* grabbed, TTrackDragRecord& record);
    void BeginTrackDrag(CTrack* grabbed);
    void MarkSubtreeDragging(TTrackNode* node);
    bool IsUnderDraggedNode(const TTrackNode* node) const;
    // Places the block; the drop rectangle's top and bottom.
    std::pair<int, int> PlaceDraggedTracks(TTrackNode* grabbed, int dy, bool release);
    int PlaceSubtree(TTrackNode* node, int y, bool release);
    TTrackNode* FindDropParent(int y);
    bool CanDropInto(const TTrackNode* parent) const;
    void LayoutAroundDrag(std::pair<int, int> dropRect, TTrackNode* dropParent);
    void CommitTrackDrag(TTrackNode* dropParent, int dy);
    TTrackNode* GetLastDropParent() const { return lastDropParent; }

    // ---- edits ----
    int AddTrack(CTrack* track, bool undo);
    int InsertTrack(CTrack* track, int index, bool undo);
    bool RemoveTrack(int index, bool undo);
    bool RemoveTrackAt(int index, bool deleteTrack, bool undo);
    bool HideTrack(int index, bool undo);
    int ShowTrack(CTrack* track, int index, bool undo);
    bool MoveTrack(CTrack* track, int newIndex, bool undo);
    bool MoveTrackByOffset(int index, int offset);
    bool SetParent(CTrack* track, CTrack* newParent, bool undo);
    // state 1 collapses, 0 expands.
    void SetExpandedState(CTrack* track, int state, bool undo);
    void ResizeTrack(int index, int height, bool trackFlag, bool undo, bool relayout, int oldHeight);
    void SetAllTrackHeights(int height);
    void Relayout(bool notify, bool rebuildKindLists);
    void SetDepth(TTrackNode* node, int depth);
    void RecomputeHeights(TTrackNode* node = nullptr);
    void AddHeightToAncestors(TTrackNode* node, int delta);
    // Recomputes the nesting depth and hands the header width to the window.
    void UpdateHeaderWidth();

    // ---- flattened-order edits (no undo record; the caller keeps its own) ----
    // Places a track at a flattened index, in the folder of the track standing
    // there (before that folder when it does not take the kind; appended past
    // the end); the list takes a reference of its own.
    bool InsertAtFlatIndex(CTrack* track, int index);
    // Takes the track at a flattened index out and hands the list's reference
    // to the caller; its children stay where they stand, in its folder.
    CTrack* TakeTrackAt(int index);
    // Moves a track with its subtree into a folder (null: the top level) at the
    // place its flattened index asks, kept where the folder allows.
    bool SetParentKeepingPlace(CTrack* track, CTrack* parent);
    // Content pixels of the track at a flattened index: the shown tracks above
    // it, and its own height (0 while a collapsed folder hides it).
    int GetTrackTopAt(int index);
    int GetTrackHeightAt(int index);
    // False while a collapsed folder above the track hides it (or it is not listed).
    bool IsUnfolded(const CTrack* track);
    // A track of the kind taken out of view whose reference the list keeps.
    CTrack* FindHiddenTrackOfKind(int kind) const;

    // Whether a folder accepts the track as a child.
    static bool CanParentAccept(const CTrack* parent, const CTrack* child);
    // Only audio, MIDI and sub-mix tracks change their folder.
    static bool CanChangeParent(const CTrack* track);

private:
    class TrackListAdapter;
    class RefreshTrigger;

    int InsertNode(CTrack* track, int index);
    // The list's own containers stand in for those not given.
    void UseOwnContainersWhereNone();
    int AddAt(CTrack* track, int index, bool undo, bool queueNotice);
    void RemoveNode(TTrackNode* node, bool deleteTrack, bool undo, bool notifyTrack);
    void InvalidateFlatList();
    TTrackNode* WalkToIndex(TTrackNode* node, int index, int& counter);
    TTrackNode* FindNodeLocked(const CTrack* track, TTrackNode* start);
    int IndexInParent(const TTrackNode* node) const;
    int CountDescendants(const TTrackNode* node) const;
    void ShowChildren(TTrackNode* node, bool show);
    // Frames shown or hidden as the folds above each track say; depths and heights after a change.
    void ApplyFoldVisibility(TTrackNode* node, bool shown);
    void AfterStructureChange();
    // A track's colours, mixer strip and both folders' summaries after it changed folder.
    void AfterParentChange(CTrack* track, CTrack* oldParent, CTrack* newParent);
    void DeselectChildren(TTrackNode* node);
    void AttachFrames(CTrack* track);
    void DetachFrames(CTrack* track);
    void ComputeNestingDepth();
    int ComputeHeight(TTrackNode* node);
    void UpdateShowMasterButton(CTrack* track);
    void UpdateSubTrackButton(CTrack* track);
    void SendNotice(int code, int index);
    void SendNotice(int code);
    void QueueNotice(int code, int index);
    void DeleteSubtree(TTrackNode* node);
    Observable* Notifier() const;
    void LogMissing(const char* format, const void* track);

    TTrackNode root;
    int trackCount = 0;
    juce::Component* headerContainer = nullptr;
    juce::Component* bodyContainer = nullptr;
    std::unique_ptr<juce::Component> ownHeaderContainer;
    std::unique_ptr<juce::Component> ownBodyContainer;

public:
    // Drag state of the track drag.
    std::vector<TTrackNode*> dragged, draggedAbove, draggedBelow;
    int draggedHeight = 0;
    int heightAbove = 0;

private:
    TTrackNode* lastDropParent = nullptr;
    bool IsDragged(const TTrackNode* node) const;

private:
    int nestingDepth = 0;
    bool groupsPresent = false;
    bool wideHeaders = true;
    std::array<std::vector<CTrack*>, kKindCount> kindLists;
    juce::Array<TTrackNode*> flatList;
    bool flatValid = false;
    ITrackListHost* host = nullptr;
    Observable* notifier = nullptr;
    // Tracks taken out of view (hidden) whose reference the list keeps.
    std::vector<CTrack*> keptTracks;
    std::unique_ptr<TrackListAdapter> adapter;
    std::unique_ptr<CAllTracksEditList> editAdapter;
    std::unique_ptr<RefreshTrigger> refresh;
};

// The undo record of the list's structural edits.
class CTrackPositionUndo : public CUndoAtom
{
public:
    enum Kind
    {
        kAdded = 0,
        kMoved = 1,
        kRemoved = 2,
        kResized = 3,
        kHidden = 5,
        kShown = 6,
        kParentChanged = 7,
        kExpanded = 8,
        kCollapsed = 9
    };

    CTrackPositionUndo(int kind, int firstIndex, int secondIndex, CTrack* track, CTrack* oldParent, CTrack* newParent,
                       int oldHeight = -1, int newHeight = -1);
    CTrackPositionUndo(const CTrackPositionUndo& other);
    ~CTrackPositionUndo() override;

    CUndoAtom* Clone() override { return new CTrackPositionUndo(*this); }
    void Apply(bool redo) override;

    std::int32_t kind;
    std::int32_t firstIndex;
    std::int32_t oldHeight;
    std::int32_t secondIndex;
    std::int32_t newHeight;
    bool selected = false;
    CTrack* track = nullptr;
    CTrack* oldParent = nullptr;
    CTrack* newParent = nullptr;
    bool collapsed = false;

private:
    void Restore(CAllTracks& list, CTrack* parent, int index);
};
