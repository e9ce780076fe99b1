#include "ClipSelectionUndo.h"

#include "ProjectEditor.h"

#include "CClip.h"

#include "utilities/CRefObject.h"

CClipSelectionStateUndo::CClipSelectionStateUndo(CProjectEditor& editor, const std::vector<CClip*>& selected,
                                                 CClip* editorClip)
    : m_editor(editor), m_clips(selected), m_editorClip(editorClip)
{
    TakeReferences();
}

CClipSelectionStateUndo::CClipSelectionStateUndo(const CClipSelectionStateUndo& other)
    : CUndoAtom(other), m_editor(other.m_editor), m_clips(other.m_clips), m_editorClip(other.m_editorClip)
{
    TakeReferences();
}

void CClipSelectionStateUndo::TakeReferences()
{
    for (CClip* clip : m_clips)
        if (clip != nullptr)
            clip->IncrementRefCount();
    if (m_editorClip != nullptr)
        m_editorClip->IncrementRefCount();
}

CClipSelectionStateUndo::~CClipSelectionStateUndo()
{
    for (CClip* clip : m_clips)
        DeleteMyObject(clip);
    DeleteMyObject(m_editorClip);
}

void CClipSelectionStateUndo::Apply(bool)
{
    m_editor.RestoreClipSelectionState(m_clips, m_editorClip);
}
