#include "ProjectUndo.h"

namespace
{
IProjectUndoTarget* g_target = nullptr;
}

void SetProjectUndoTarget(IProjectUndoTarget* target) { g_target = target; }

CProjectUndo::CProjectUndo(int kind) : m_kind(kind)
{
    const bool timeMode = g_target != nullptr && g_target->GetTimeMode();
    m_after.timeMode = timeMode ? 1 : 0;
    m_before.timeMode = timeMode ? 0 : 1;
}

void CProjectUndo::Apply(bool redo)
{
    if (g_target == nullptr)
        return;
    const Block& block = redo ? m_after : m_before;
    switch (m_kind)
    {
    case kEnvelopeKind:
        g_target->ShowEnvelopeKind(block.envelopeKind);
        break;
    case kClipsRemovedEnd:
        if (!redo)
            g_target->DeselectAllClips();
        break;
    case kClipsRemovedStart:
        if (redo)
            g_target->DeselectAllClips();
        break;
    case kAutomationMode:
        if (g_target->GetAutomationMode() != block.automationMode)
            g_target->SetAutomationMode(block.automationMode);
        break;
    case kEffectsArea:
        // Both directions toggle from the present state.
        g_target->ToggleTrackHeaderEffectArea();
        break;
    case kTimeMode:
        g_target->SetTimeMode(block.timeMode != 0);
        break;
    case kVerticalScroll:
        g_target->SetVerticalScroll(block.verticalScroll);
        break;
    default:
        break;
    }
}

CAllClipSelectionStateUndo::CAllClipSelectionStateUndo(const std::vector<IEditorViewClip*>& selected,
                                                       IEditorViewClip* editorClip)
    : m_clips(selected), m_editorClip(editorClip)
{
    TakeReferences();
}

CAllClipSelectionStateUndo::CAllClipSelectionStateUndo(const CAllClipSelectionStateUndo& other)
    : CUndoAtom(other), m_clips(other.m_clips), m_editorClip(other.m_editorClip)
{
    TakeReferences();
}

void CAllClipSelectionStateUndo::TakeReferences()
{
    for (IEditorViewClip* clip : m_clips)
        if (clip != nullptr)
            clip->IncrementRefCount();
    if (m_editorClip != nullptr)
        m_editorClip->IncrementRefCount();
}

CAllClipSelectionStateUndo::~CAllClipSelectionStateUndo()
{
    for (IEditorViewClip* clip : m_clips)
        DeleteMyObject(clip);
    DeleteMyObject(m_editorClip);
}

void CAllClipSelectionStateUndo::Apply(bool)
{
    if (g_target == nullptr)
        return;
    g_target->ClearClipSelection();
    for (IEditorViewClip* clip : m_clips)
        if (clip != nullptr)
            g_target->SelectClip(clip);
    g_target->SetEditorClip(m_editorClip);
    g_target->MarkClipSelectionRecorded();
}
