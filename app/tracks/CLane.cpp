#include "CLane.h"

#include "CTrack.h"
#include "TrackServices.h"

#include <atomic>

namespace
{
std::atomic<std::int32_t> g_nextLaneID{1};
}

CLane::CLane(CTrack* laneOwner, std::int32_t givenID) : owner(laneOwner), laneID(g_nextLaneID.fetch_add(1))
{
    if (givenID >= 0)
    {
        laneID = givenID;
        RaiseLaneCounter(givenID);
    }
}

void CLane::RaiseLaneCounter(std::int32_t usedID)
{
    std::int32_t current = g_nextLaneID.load();
    while (current <= usedID && !g_nextLaneID.compare_exchange_weak(current, usedID + 1))
    {
    }
}

std::int32_t CLane::PeekNextLaneID() { return g_nextLaneID.load(); }

CLaneUndoUndo::CLaneUndoUndo(int recordKind, std::int32_t id, int number, int index, int before, int after,
                             bool column)
    : kind(recordKind),
      laneID(id),
      trackNumber(number),
      laneIndex(index),
      channelBefore(before),
      channelAfter(after),
      columnChanged(column)
{
}

CUndoAtom* CLaneUndoUndo::Clone()
{
    return new CLaneUndoUndo(kind, laneID, trackNumber, laneIndex, channelBefore, channelAfter, columnChanged);
}

void CLaneUndoUndo::InsertAgain(CTrack& track) const
{
    track.InsertLane(true, false, laneIndex, true, laneID, true, columnChanged);
    track.SetLaneMidiChannel(laneIndex, channelBefore, false);
}

void CLaneUndoUndo::Apply(bool redo)
{
    ITrackList* list = Tracks().trackList;
    CTrack* track = list != nullptr ? list->GetTrack(trackNumber) : nullptr;
    if (track == nullptr)
        return;
    switch (kind)
    {
    case kInserted:
        if (redo)
            InsertAgain(*track);
        else
            track->DeleteLane(laneIndex, false, false);
        break;
    case kDeleted:
        if (redo)
            track->DeleteLane(laneIndex, false, false);
        else
            InsertAgain(*track);
        break;
    case kChannelChanged:
        track->SetLaneMidiChannel(laneIndex, redo ? channelAfter : channelBefore, false);
        break;
    default:
        break;
    }
}
