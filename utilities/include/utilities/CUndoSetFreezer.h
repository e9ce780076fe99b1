// Opens a named undo set (when given a name) and freezes set changes for its
// lifetime, so that every record added meanwhile joins one set. Freezers nest:
// only the outermost one's name takes effect. An empty set that it opened is
// deleted when the last freeze ends.
#pragma once

class CUndoMgr;

class CUndoSetFreezer
{
public:
    CUndoSetFreezer(CUndoMgr* manager, const char* name = nullptr);
    ~CUndoSetFreezer();
    CUndoSetFreezer(const CUndoSetFreezer&) = delete;
    CUndoSetFreezer& operator=(const CUndoSetFreezer&) = delete;

private:
    CUndoMgr* m_manager;
    bool m_started;
};
