#include "EditUndo.h"

#include "EditTrackList.h"
#include "ProjectEditor.h"

#include "CTrack.h"

#include "utilities/CRefObject.h"

CTrackPlaceUndo::CTrackPlaceUndo(IEditTrackList& trackList, CTrack* placed, int at, CTrack* folder, bool wasInserted,
                                 bool isMove)
    : list(trackList), track(placed), index(at), parent(folder), inserted(wasInserted), moving(isMove)
{
    if (track != nullptr)
        track->IncrementRefCount();
    if (parent != nullptr)
        parent->IncrementRefCount();
}

CTrackPlaceUndo::CTrackPlaceUndo(const CTrackPlaceUndo& other)
    : CUndoAtom(other), list(other.list), track(other.track), index(other.index), parent(other.parent),
      inserted(other.inserted), moving(other.moving)
{
    if (track != nullptr)
        track->IncrementRefCount();
    if (parent != nullptr)
        parent->IncrementRefCount();
}

CTrackPlaceUndo::~CTrackPlaceUndo()
{
    DeleteMyObject(track);
    DeleteMyObject(parent);
}

CUndoAtom* CTrackPlaceUndo::Clone()
{
    return new CTrackPlaceUndo(*this);
}

void CTrackPlaceUndo::Apply(bool redo)
{
    if (track == nullptr)
        return;
    if (redo == inserted)
        Insert();
    else
        Remove();
}

void CTrackPlaceUndo::Insert()
{
    if (list.IndexOfTrack(track) >= 0)
        return;
    if (!list.InsertTrack(track, index))
        return;
    if (!moving)
        track->OnUnDelete();
    if (parent != nullptr && list.IndexOfTrack(parent) >= 0)
        list.SetParentTrack(track, parent);
}

void CTrackPlaceUndo::Remove()
{
    const int at = list.IndexOfTrack(track);
    if (at < 0)
        return;
    // A deleted track runs its deletion steps while still in the list, as
    // the edit itself did.
    if (!moving)
        track->OnDelete(false);
    DeleteMyObject(list.RemoveTrack(at));
}

CTrackSelectionUndo::CTrackSelectionUndo(CProjectEditor& owner, std::vector<std::uint32_t> selected,
                                         std::uint32_t current, bool after)
    : editor(owner), ids(std::move(selected)), currentID(current), afterEdit(after)
{
}

void CTrackSelectionUndo::Apply(bool redo)
{
    if (redo == afterEdit)
        editor.RestoreTrackSelection(ids, currentID);
}

CClipSelectionUndo::CClipSelectionUndo(CProjectEditor& owner, std::vector<std::int32_t> clipIDs,
                                       std::int32_t editorID, bool after)
    : editor(owner), ids(std::move(clipIDs)), editorClipID(editorID), afterEdit(after)
{
}

void CClipSelectionUndo::Apply(bool redo)
{
    if (redo == afterEdit)
        editor.RestoreClipSelection(ids, editorClipID);
}
