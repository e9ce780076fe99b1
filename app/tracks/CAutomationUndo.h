// The undo record of every automation edit: it hands its two states back to
// the track that made the edit, which applies the edit or its inverse.
#pragma once

#include "TrackTypes.h"

#include "utilities/CUndoAtom.h"

class CAutomationUndo : public CUndoAtom
{
public:
    CAutomationUndo(int operation, TEnvPointInfo state);
    CAutomationUndo(int operation, TEnvPointInfo before, TEnvPointInfo after);

    CUndoAtom* Clone() override;
    void Apply(bool redo) override;

    // 0<->1, 5<->6, 7<->8; every other operation is its own inverse.
    static int InverseOperation(int operation);

    int GetOperation() const { return operation; }
    const TEnvPointInfo& GetBefore() const { return before; }
    const TEnvPointInfo& GetAfter() const { return after; }

private:
    int operation;
    TEnvPointInfo before;
    TEnvPointInfo after;
};
