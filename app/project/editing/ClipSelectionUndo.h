// The undo record of the whole clip selection: the selected clips and the
// editor clip, each held by one reference, so that undo can select clips
// again that were taken out of the project meanwhile. Undo and redo do the
// same: the captured selection comes back, and no new record follows from it.
#pragma once

#include "utilities/CUndoAtom.h"

#include <vector>

class CClip;
class CProjectEditor;

class CClipSelectionStateUndo : public CUndoAtom
{
public:
    CClipSelectionStateUndo(CProjectEditor& editor, const std::vector<CClip*>& selected, CClip* editorClip);
    CClipSelectionStateUndo(const CClipSelectionStateUndo& other);
    ~CClipSelectionStateUndo() override;
    CClipSelectionStateUndo& operator=(const CClipSelectionStateUndo&) = delete;

    CUndoAtom* Clone() override { return new CClipSelectionStateUndo(*this); }
    void Apply(bool redo) override;

    const std::vector<CClip*>& GetClips() const { return m_clips; }

private:
    void TakeReferences();

    CProjectEditor& m_editor;
    std::vector<CClip*> m_clips;
    CClip* m_editorClip;
};
