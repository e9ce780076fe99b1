// Undo record of a selection rectangle being shown or hidden: its range and
// rows, and whether the timeline's selection went with it.
#pragma once

#include "utilities/CUndoAtom.h"

class CSelRect;

class CSelRectUndo : public CUndoAtom
{
public:
    CSelRectUndo(CSelRect* rect, int top, int bottom, double start, double end, bool shown, bool timelineToo);
    ~CSelRectUndo() override;

    CUndoAtom* Clone() override;
    void Apply(bool redo) override;

    int GetTop() const { return m_top; }
    int GetBottom() const { return m_bottom; }
    double GetStart() const { return m_start; }
    double GetEnd() const { return m_end; }
    bool WasShown() const { return m_shown; }
    bool IsTimelineToo() const { return m_timelineToo; }

private:
    CSelRectUndo(const CSelRectUndo& other);

    int m_top;
    int m_bottom;
    double m_start;
    double m_end;
    CSelRect* m_rect;   // not owned; lives for the whole run
    bool m_shown;
    bool m_timelineToo;
};
