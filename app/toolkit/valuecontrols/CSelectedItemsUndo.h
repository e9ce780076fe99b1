// Undo record of the selected tracks and clips. Clip and track commands add a
// record of kind 1 before their change and one of kind 2 after it, so that
// undo restores the selection from before and redo the one from after.
#pragma once

#include "utilities/CUndoAtom.h"

#include <cstdint>
#include <utility>
#include <vector>

// What the record needs of the project; the project document implements it.
class ISelectionUndoProject
{
public:
    virtual ~ISelectionUndoProject() = default;
    virtual std::vector<std::int32_t> GetSelectedTrackIds() const = 0;
    // (clip id, id of the clip's track) in selection order.
    virtual std::vector<std::pair<std::int32_t, std::int32_t>> GetSelectedClips() const = 0;
    virtual std::int32_t GetLastSelectedClipId() const = 0;
    virtual void SetLastSelectedClipId(std::int32_t clipId) = 0;
    // The clip of an id anywhere in the project: its track id (0 without a
    // track) or false when it no longer exists.
    virtual bool FindClip(std::int32_t clipId, std::int32_t* trackId) const = 0;
    // Index of the track with the id, -1 when it no longer exists.
    virtual int FindTrackIndex(std::int32_t trackId) const = 0;
    // Whether the track holds the clip.
    virtual bool TrackHasClip(std::int32_t trackId, std::int32_t clipId) const = 0;
    virtual void SelectTrack(int index, bool add) = 0;
    virtual void SelectClip(std::int32_t clipId, bool add) = 0;
    virtual std::int32_t GetEditorClipId() const = 0;
    virtual void SetEditorClip(std::int32_t clipId) = 0;
    virtual void SetLastSelectedClip(std::int32_t clipId) = 0;
};

// The project the records of this run read and change (set by the project).
void SetSelectionUndoProject(ISelectionUndoProject* project);
ISelectionUndoProject* GetSelectionUndoProject();

class CSelectedItemsUndo : public CUndoAtom
{
public:
    enum Kind
    {
        kSelectedTracks = 0,
        kClipsBefore = 1,
        kClipsAfter = 2,
        kLastSelectedClip = 3,
    };

    explicit CSelectedItemsUndo(int kind, ISelectionUndoProject* project = GetSelectionUndoProject());
    ~CSelectedItemsUndo() override;

    CUndoAtom* Clone() override;
    void Apply(bool redo) override;

    int GetKind() const { return m_kind; }
    // (element, sort value): track id twice, or clip id and track id.
    const std::vector<std::pair<std::int32_t, std::int32_t>>& GetEntries() const { return m_entries; }
    std::int32_t GetEditorClipId() const { return m_editorClipId; }

private:
    CSelectedItemsUndo(const CSelectedItemsUndo& other);
    void RecordLastSelectedClip();

    ISelectionUndoProject* m_project;
    int m_kind;
    std::vector<std::pair<std::int32_t, std::int32_t>> m_entries;
    std::int32_t m_editorClipId = 0;
};
