// A take lane of a track and the undo record of lane insertions, deletions
// and MIDI channel changes.
#pragma once

#include "utilities/CMyArrayList.h"
#include "utilities/CUndoAtom.h"

#include <cstdint>

class CTrack;
class ITrackClip;

class CLane
{
public:
    // A new lane takes the next value of the process-wide counter (which
    // advances even when an id is given); a given id (0 or more) replaces it.
    CLane(CTrack* owner, std::int32_t givenID);

    int Height() const { return bottom - top; }
    int NumClips() const { return clips.NumNodes(); }
    ITrackClip* ClipAt(int index) const { return static_cast<ITrackClip*>(clips.Index(index)); }
    bool HoldsClip(ITrackClip* clip) const { return clips.MemberIndex(clip, -1) >= 0; }

    // The counter moves past an id read from a project file or an undo record.
    static void RaiseLaneCounter(std::int32_t usedID);
    static std::int32_t PeekNextLaneID();

    CTrack* owner;
    std::int32_t top = 0;
    std::int32_t bottom = 0;
    std::int32_t laneID;
    CMyArrayList clips{10};
    std::int32_t midiChannel = -1;
};

class CLaneUndoUndo : public CUndoAtom
{
public:
    enum Kind
    {
        kInserted = 0,
        kDeleted = 1,
        kChannelChanged = 2,
    };
    CLaneUndoUndo(int kind, std::int32_t laneID, int trackNumber, int laneIndex, int channelBefore, int channelAfter,
                  bool columnChanged);

    CUndoAtom* Clone() override;
    void Apply(bool redo) override;

    int kind;
    std::int32_t laneID;
    int trackNumber;
    int laneIndex;
    int channelBefore;
    int channelAfter;
    bool columnChanged;

private:
    void InsertAgain(CTrack& track) const;
};
