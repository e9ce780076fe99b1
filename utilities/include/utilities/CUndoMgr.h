// The undo history of a document: records grouped into numbered undo sets, so
// that one user action is undone and redone as a whole. Tracks whether the
// document differs from its last saved state, names sets for the Undo and
// Redo menu entries, limits the history to a number of records and can be
// frozen so that a long operation collects its records into one set.
// Not locked: used on the thread that owns the document.
#pragma once

#include "utilities/CDynArray.h"

#include <cstdint>

class CUndoAtom;

class CUndoMgr
{
public:
    using DirtyStatusCallback = void (*)(int dirty, void* data);
    using ChangeCallback = void (*)();

    explicit CUndoMgr(int maxUndos = 400);
    virtual ~CUndoMgr();
    CUndoMgr(const CUndoMgr&) = delete;
    CUndoMgr& operator=(const CUndoMgr&) = delete;

    // Takes over the record and returns its node id; -1 for null or while
    // adding is disabled (the record then stays the caller's).
    std::int64_t AddUndoNode(CUndoAtom* record);
    // Stores a Clone of the record; the caller keeps its own.
    std::int64_t AddUndoNode(CUndoAtom& record);

    void Undo();
    void Redo();
    int CanUndo() const;
    int CanRedo() const;

    // Starts a new set unless the current one is still empty or sets are
    // frozen; true when a new set began.
    bool NextUndoSet();
    // False (nothing changes) while frozen; else NextUndoSet, then names the
    // current set.
    bool NextUndoSet(const char* name);
    void SetCurrentUndoSetName(const char* name);
    void SetUndoSetName(std::int64_t set, const char* name);
    const char* GetUndoSetName(int set) const;
    // The set that Undo / Redo would apply next; null when there is none.
    const char* GetUndoSetName() const;
    const char* GetRedoSetName() const;
    void GetCurrentUndoText(char* buffer, unsigned size);
    void GetCurrentRedoText(char* buffer, unsigned size);

    void FreezeUndoSet();
    void UnfreezeUndoSet();
    bool UndoSetsFrozen() const { return m_freezeCount > 0; }
    int GetUndoSetFreezeCount() const { return m_freezeCount; }
    void DisableNewUndos();
    void EnableNewUndos();
    int CanAddUndoNodes() const { return m_disableCount == 0 ? 1 : 0; }
    int GetDisableUndoCount() const { return m_disableCount; }
    bool IsUndoInProgress() const { return m_undoInProgress; }
    bool IsRedoInProgress() const { return m_redoInProgress; }

    void ClearUndoHistory();
    // The record becomes the newest: every later record is deleted.
    void DeleteAllNodesAfterNode(CUndoAtom* record);
    bool DeleteCurrentUndoSetIfEmpty();
    // Deletes every record of the set, wherever it lies.
    void DeleteUndoEventsByID(std::int64_t set);
    bool AtomInList(CUndoAtom* record) const;
    CUndoAtom* GetUndoNodeByID(std::int64_t id) const;
    CUndoAtom* GetLastNode() const;
    const void* LastUndoNode() const { return GetLastNode(); }
    std::int64_t LastUndoNodeID() const;
    int NumUndoNodes() const { return static_cast<int>(m_nodes.GetCount()); }
    std::int64_t CurrentUndoID() const { return m_currentSet; }

    // The document now matches the state at the current position.
    void OnSave();
    int Dirty() const { return m_dirty; }
    void SetDirty(int dirty);
    void ForceSetDirty(int dirty);
    // Clean exactly when the position is the saved position.
    void UpdateDirtyStatus();
    void SetDirtyStatusCallback(DirtyStatusCallback callback, void* data);
    void SetSetDirtyCallback(ChangeCallback callback);
    // Takes effect at the next AddUndoNode.
    void SetMaxUndos(int maxUndos) { m_maxUndos = maxUndos; }

protected:
    void ClearUndoSetNames();
    void DeleteUndoSetNameInfo(std::int64_t set);
    void SetUndoSetName(std::int64_t set, const char* name, bool sort);

private:
    struct SetName
    {
        std::int32_t set;
        char* name;
    };
    // A saved position that no undo or redo can reach any more.
    static constexpr int kSavedStateGone = -2;

    std::int64_t AddNode(CUndoAtom* record);
    void TrimOldestSets();
    void DeleteNodesAfter(int index);
    int FindSetName(std::int64_t set) const;
    const char* NameOfSet(std::int64_t set) const;
    void StoreDirty(int dirty, bool always);
    void Changed();

    std::int64_t m_currentSet;
    std::int64_t m_nextNodeId;
    CDynArray<CUndoAtom*> m_nodes;
    int m_position;
    int m_maxUndos;
    int m_dirty;
    DirtyStatusCallback m_dirtyCallback;
    void* m_dirtyCallbackData;
    ChangeCallback m_changeCallback;
    int m_savedPosition;
    int m_disableCount;
    bool m_currentSetHasRecords;
    int m_freezeCount;
    CDynArray<SetName*> m_setNames;
    bool m_undoInProgress;
    bool m_redoInProgress;
};
