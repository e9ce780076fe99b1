// The project-level undo records: one project setting (CProjectUndo) and the
// whole clip selection (CAllClipSelectionStateUndo).
#pragma once

#include "EditorStateUndo.h"

#include "utilities/CUndoAtom.h"

#include <cstdint>
#include <vector>

// What the records change on the project; the project implements it.
class IProjectUndoTarget
{
public:
    virtual ~IProjectUndoTarget() = default;
    virtual bool GetTimeMode() const = 0;
    // Without recording undo.
    virtual void SetTimeMode(bool timeMode) = 0;
    virtual int GetAutomationMode() const = 0;
    virtual void SetAutomationMode(int mode) = 0;
    // Shows the envelope kind on the selected clips and refreshes the toolbar.
    virtual void ShowEnvelopeKind(int kind) = 0;
    // All clips of all tracks, with notification.
    virtual void DeselectAllClips() = 0;
    // Toggles "bShowTrackHeaderEffectArea" and lays the arrangement out again.
    virtual void ToggleTrackHeaderEffectArea() = 0;
    virtual void SetVerticalScroll(int position) = 0;
    // The clip selection.
    virtual void ClearClipSelection() = 0;
    virtual void SelectClip(IEditorViewClip* clip) = 0;
    virtual void SetEditorClip(IEditorViewClip* clip) = 0;
    // m_nClipSelectionRecorded takes m_nClipSelectionChanges.
    virtual void MarkClipSelectionRecorded() = 0;
};

void SetProjectUndoTarget(IProjectUndoTarget* target);

class CProjectUndo : public CUndoAtom
{
public:
    enum Kind
    {
        kEnvelopeKind = 0,
        kClipsRemovedEnd = 1,
        kClipsRemovedStart = 2,
        kAutomationMode = 3,
        kEffectsArea = 4,
        kTimeMode = 5,
        kVerticalScroll = 6
    };
#pragma pack(push, 4)
    struct Block
    {
        std::int32_t envelopeKind = 0;
        std::int32_t automationMode = 0;
        std::uint8_t reserved[24] = {};
        std::uint8_t timeMode = 0;
        std::int32_t verticalScroll = 0;
    };
#pragma pack(pop)

    // Both blocks cleared; the time mode captured (after: now, before: its opposite).
    explicit CProjectUndo(int kind);
    CProjectUndo(const CProjectUndo& other) = default;

    CUndoAtom* Clone() override { return new CProjectUndo(*this); }
    void Apply(bool redo) override;

    Block& Before() { return m_before; }
    Block& After() { return m_after; }
    int GetKind() const { return m_kind; }

private:
    std::int32_t m_kind;
    Block m_before;
    Block m_after;
};

class CAllClipSelectionStateUndo : public CUndoAtom
{
public:
    // References are taken on every clip.
    CAllClipSelectionStateUndo(const std::vector<IEditorViewClip*>& selected, IEditorViewClip* editorClip);
    CAllClipSelectionStateUndo(const CAllClipSelectionStateUndo& other);
    ~CAllClipSelectionStateUndo() override;
    CAllClipSelectionStateUndo& operator=(const CAllClipSelectionStateUndo&) = delete;

    CUndoAtom* Clone() override { return new CAllClipSelectionStateUndo(*this); }
    // Reselects the recorded clips and editor clip.
    void Apply(bool redo) override;

private:
    void TakeReferences();

    std::vector<IEditorViewClip*> m_clips;
    IEditorViewClip* m_editorClip;
};
