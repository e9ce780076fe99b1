// Undo records of the project's track edits: a track placed into or taken out
// of the arrangement's list, and the track selection as it was.
#pragma once

#include "utilities/CUndoAtom.h"

#include <cstdint>
#include <vector>

class CTrack;
class CProjectEditor;
class IEditTrackList;

// A track inserted into (inserted = true) or removed from the list at an
// index, inside a folder or not. Holds one reference on the track. A track
// created or deleted leaves and rejoins the project (OnDelete/OnUnDelete); one
// half of a move (moving = true) only changes its place in the list.
class CTrackPlaceUndo : public CUndoAtom
{
public:
    CTrackPlaceUndo(IEditTrackList& list, CTrack* track, int index, CTrack* parent, bool inserted,
                    bool moving = false);
    ~CTrackPlaceUndo() override;
    CUndoAtom* Clone() override;
    void Apply(bool redo) override;

private:
    CTrackPlaceUndo(const CTrackPlaceUndo& other);
    void Insert();
    void Remove();

    IEditTrackList& list;
    CTrack* track;
    int index;
    CTrack* parent;
    bool inserted;
    bool moving;
};

// The track selection at one moment of an edit: the record made before the
// edit restores it on undo, the one made after it on redo.
class CTrackSelectionUndo : public CUndoAtom
{
public:
    CTrackSelectionUndo(CProjectEditor& editor, std::vector<std::uint32_t> ids, std::uint32_t currentID,
                        bool afterEdit);
    CUndoAtom* Clone() override { return new CTrackSelectionUndo(editor, ids, currentID, afterEdit); }
    void Apply(bool redo) override;

private:
    CProjectEditor& editor;
    std::vector<std::uint32_t> ids;
    std::uint32_t currentID;
    bool afterEdit;
};

// The clip selection at one moment of an edit: the record made before the
// edit restores it on undo, the one made after it on redo.
class CClipSelectionUndo : public CUndoAtom
{
public:
    CClipSelectionUndo(CProjectEditor& editor, std::vector<std::int32_t> clipIDs, std::int32_t editorClipID,
                       bool afterEdit);
    CUndoAtom* Clone() override { return new CClipSelectionUndo(editor, ids, editorClipID, afterEdit); }
    void Apply(bool redo) override;

private:
    CProjectEditor& editor;
    std::vector<std::int32_t> ids;
    std::int32_t editorClipID;
    bool afterEdit;
};
