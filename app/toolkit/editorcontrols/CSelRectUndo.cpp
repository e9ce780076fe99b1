#include "editorcontrols/CSelRectUndo.h"

#include "editorcontrols/CSelRect.h"

CSelRectUndo::CSelRectUndo(CSelRect* rect, int top, int bottom, double start, double end, bool shown,
                           bool timelineToo)
    : m_top(top), m_bottom(bottom), m_start(start), m_end(end), m_rect(rect), m_shown(shown),
      m_timelineToo(timelineToo)
{
}

CSelRectUndo::CSelRectUndo(const CSelRectUndo& other)
    : CUndoAtom(other), m_top(other.m_top), m_bottom(other.m_bottom), m_start(other.m_start), m_end(other.m_end),
      m_rect(other.m_rect), m_shown(other.m_shown), m_timelineToo(other.m_timelineToo)
{
}

CSelRectUndo::~CSelRectUndo() = default;

CUndoAtom* CSelRectUndo::Clone() { return new CSelRectUndo(*this); }

void CSelRectUndo::Apply(bool redo)
{
    if (!m_rect)
        return;
    ISelRectProject* project = m_rect->GetProject();
    // The insets keep the recorded pixel edges inside the rows they bounded;
    // the recorded range is already snapped.
    m_rect->SelectRange(m_start, m_end, m_top + 1, m_bottom - 1, false);
    CSelRect* timeline = m_timelineToo && project ? project->GetTimelineSelRect() : nullptr;
    if (timeline)
        timeline->SelectRange(m_start, m_end, 0, project->GetTimeGridHeight(), false);
    const bool show = redo ? m_shown : !m_shown;
    m_rect->SetActive(show, false);
    if (timeline)
        timeline->SetActive(show, false);
    if (!project)
        return;
    if (m_shown)
        project->DeselectAll(true);
    else
        project->UpdateRangeSelections();
}
