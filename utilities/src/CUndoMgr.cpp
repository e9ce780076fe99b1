#include "utilities/CUndoMgr.h"
#include "utilities/CUndoAtom.h"

#include <cstring>
#include <new>

CUndoMgr::CUndoMgr(int maxUndos)
    : m_currentSet(1),
      m_nextNodeId(1),
      m_nodes(8),
      m_position(-1),
      m_maxUndos(maxUndos),
      m_dirty(0),
      m_dirtyCallback(nullptr),
      m_dirtyCallbackData(nullptr),
      m_changeCallback(nullptr),
      m_savedPosition(-1),
      m_disableCount(0),
      m_currentSetHasRecords(false),
      m_freezeCount(0),
      m_setNames(8),
      m_undoInProgress(false),
      m_redoInProgress(false)
{
}

CUndoMgr::~CUndoMgr()
{
    ClearUndoHistory();
    m_nodes.Reset();
    m_setNames.Reset();
}

void CUndoMgr::Changed()
{
    if (m_changeCallback)
        m_changeCallback();
}

void CUndoMgr::StoreDirty(int dirty, bool always)
{
    if (!always && dirty == m_dirty)
        return;
    m_dirty = dirty;
    if (m_dirtyCallback)
        m_dirtyCallback(dirty, m_dirtyCallbackData);
}

void CUndoMgr::DeleteNodesAfter(int index)
{
    const int count = static_cast<int>(m_nodes.GetCount());
    if (index + 1 >= count)
        return;
    const int first = index + 1 < 0 ? 0 : index + 1;
    CDynArray<CUndoAtom*> removed(8);
    for (int i = count - 1; i >= first; --i)
        if (!removed.Add(m_nodes[static_cast<std::uint32_t>(i)]))
            return;
    if (!m_nodes.RemoveRange(static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(count - 1)))
        return;
    // Newest first.
    for (std::uint32_t i = 0; i < removed.GetCount(); ++i)
        delete removed[i];
    // A saved state among the discarded records can no longer be reached.
    if (m_savedPosition > index)
        m_savedPosition = kSavedStateGone;
}

void CUndoMgr::TrimOldestSets()
{
    const int count = static_cast<int>(m_nodes.GetCount());
    if (m_position < 0 || m_position >= count || !m_nodes[static_cast<std::uint32_t>(m_position)])
        return;
    const std::int64_t newestSet = m_nodes[static_cast<std::uint32_t>(m_position)]->m_setNumber;
    int cut = 0;
    while (count - cut > m_maxUndos && cut < count)
    {
        CUndoAtom* oldest = m_nodes[static_cast<std::uint32_t>(cut)];
        const std::int64_t set = oldest ? oldest->m_setNumber : -1;
        if (oldest && set == newestSet)
            break;
        do
            ++cut;
        while (cut < count && m_nodes[static_cast<std::uint32_t>(cut)] &&
               m_nodes[static_cast<std::uint32_t>(cut)]->m_setNumber == set);
    }
    if (cut == 0)
        return;
    CDynArray<CUndoAtom*> removed(8);
    for (int i = 0; i < cut; ++i)
        if (!removed.Add(m_nodes[static_cast<std::uint32_t>(i)]))
            return;
    if (!m_nodes.RemoveRange(0, static_cast<std::uint32_t>(cut - 1)))
        return;
    for (std::uint32_t i = 0; i < removed.GetCount(); ++i)
        delete removed[i];
    m_position = static_cast<int>(m_nodes.GetCount()) - 1;
    // The saved position follows its record; a saved state that lay inside the
    // trimmed records cannot be reached any more.
    if (m_savedPosition >= cut - 1)
        m_savedPosition -= cut;
    else
        m_savedPosition = kSavedStateGone;
}

std::int64_t CUndoMgr::AddNode(CUndoAtom* record)
{
    DeleteNodesAfter(m_position);
    record->m_setNumber = m_currentSet;
    record->m_nodeId = m_nextNodeId;
    if (!m_nodes.Add(record))
        return -1;
    ++m_nextNodeId;
    m_currentSetHasRecords = true;
    m_position = static_cast<int>(m_nodes.GetCount()) - 1;
    if (static_cast<int>(m_nodes.GetCount()) > m_maxUndos)
        TrimOldestSets();
    StoreDirty(1, m_nodes.GetCount() == 1);
    Changed();
    return record->m_nodeId;
}

std::int64_t CUndoMgr::AddUndoNode(CUndoAtom* record)
{
    if (!record || m_disableCount > 0)
        return -1;
    return AddNode(record);
}

std::int64_t CUndoMgr::AddUndoNode(CUndoAtom& record)
{
    if (m_disableCount > 0)
        return -1;
    CUndoAtom* copy = record.Clone();
    if (!copy)
        return -1;
    const std::int64_t id = AddNode(copy);
    if (id < 0)
    {
        delete copy;
        return -1;
    }
    StoreDirty(1, false);
    Changed();
    return id;
}

void CUndoMgr::Undo()
{
    const int count = static_cast<int>(m_nodes.GetCount());
    if (m_position < 0 || m_position >= count || !m_nodes[static_cast<std::uint32_t>(m_position)])
        return;
    ++m_disableCount;
    m_undoInProgress = true;
    const std::int64_t set = m_nodes[static_cast<std::uint32_t>(m_position)]->m_setNumber;
    // Newest first.
    do
    {
        m_nodes[static_cast<std::uint32_t>(m_position)]->Apply(false);
        --m_position;
    } while (m_position >= 0 && m_position < static_cast<int>(m_nodes.GetCount()) &&
             m_nodes[static_cast<std::uint32_t>(m_position)] &&
             m_nodes[static_cast<std::uint32_t>(m_position)]->m_setNumber == set);
    UpdateDirtyStatus();
    StoreDirty(m_position == m_savedPosition ? 0 : 1, false);
    Changed();
    if (m_disableCount > 0)
        --m_disableCount;
    m_undoInProgress = false;
}

void CUndoMgr::Redo()
{
    const int next = m_position + 1;
    if (next < 0 || next >= static_cast<int>(m_nodes.GetCount()) || !m_nodes[static_cast<std::uint32_t>(next)])
        return;
    m_position = next;
    ++m_disableCount;
    m_redoInProgress = true;
    const std::int64_t set = m_nodes[static_cast<std::uint32_t>(m_position)]->m_setNumber;
    // Oldest first; the position ends on the last record of the set.
    for (;;)
    {
        m_nodes[static_cast<std::uint32_t>(m_position)]->Apply(true);
        const int after = m_position + 1;
        if (after < static_cast<int>(m_nodes.GetCount()) && m_nodes[static_cast<std::uint32_t>(after)] &&
            m_nodes[static_cast<std::uint32_t>(after)]->m_setNumber == set)
            m_position = after;
        else
            break;
    }
    UpdateDirtyStatus();
    if (m_disableCount > 0)
        --m_disableCount;
    m_redoInProgress = false;
}

int CUndoMgr::CanUndo() const { return (m_nodes.GetCount() > 0 && m_position >= 0) ? 1 : 0; }

int CUndoMgr::CanRedo() const { return m_position + 1 < static_cast<int>(m_nodes.GetCount()) ? 1 : 0; }

bool CUndoMgr::NextUndoSet()
{
    if (!m_currentSetHasRecords || m_freezeCount > 0)
        return false;
    ++m_currentSet;
    m_currentSetHasRecords = false;
    return true;
}

bool CUndoMgr::NextUndoSet(const char* name)
{
    if (m_freezeCount > 0)
        return false;
    const bool started = NextUndoSet();
    SetUndoSetName(m_currentSet, name, false);
    return started;
}

void CUndoMgr::SetCurrentUndoSetName(const char* name) { SetUndoSetName(m_currentSet, name, false); }

void CUndoMgr::SetUndoSetName(std::int64_t set, const char* name) { SetUndoSetName(set, name, true); }

int CUndoMgr::FindSetName(std::int64_t set) const
{
    int lower = 0;
    int upper = static_cast<int>(m_setNames.GetCount()) - 1;
    while (lower <= upper)
    {
        const int middle = lower + (upper - lower) / 2;
        const std::int64_t at = m_setNames[static_cast<std::uint32_t>(middle)]->set;
        if (at == set)
            return middle;
        if (at < set)
            lower = middle + 1;
        else
            upper = middle - 1;
    }
    return -1;
}

void CUndoMgr::SetUndoSetName(std::int64_t set, const char* name, bool sort)
{
    if (m_freezeCount > 0)
        return;
    int index = FindSetName(set);
    bool appended = false;
    if (index < 0)
    {
        auto* record = new (std::nothrow) SetName{static_cast<std::int32_t>(set), nullptr};
        if (!record || !m_setNames.Add(record))
        {
            delete record;
            return;
        }
        index = static_cast<int>(m_setNames.GetCount()) - 1;
        appended = true;
    }
    SetName* record = m_setNames[static_cast<std::uint32_t>(index)];
    char* copy = nullptr;
    if (name && *name)
    {
        const size_t length = std::strlen(name);
        copy = new (std::nothrow) char[length + 1];
        if (copy)
            std::memcpy(copy, name, length + 1);
    }
    delete[] record->name;
    record->name = copy;
    if (appended && sort)
        m_setNames.Sort([](const SetName* a, const SetName* b) { return a->set < b->set ? -1 : (a->set > b->set ? 1 : 0); });
}

const char* CUndoMgr::NameOfSet(std::int64_t set) const
{
    const int index = FindSetName(set);
    return index < 0 ? nullptr : m_setNames[static_cast<std::uint32_t>(index)]->name;
}

const char* CUndoMgr::GetUndoSetName(int set) const { return NameOfSet(set); }

const char* CUndoMgr::GetUndoSetName() const
{
    if (!CanUndo() || !m_nodes[static_cast<std::uint32_t>(m_position)])
        return nullptr;
    return NameOfSet(m_nodes[static_cast<std::uint32_t>(m_position)]->m_setNumber);
}

const char* CUndoMgr::GetRedoSetName() const
{
    if (!CanRedo() || !m_nodes[static_cast<std::uint32_t>(m_position + 1)])
        return nullptr;
    return NameOfSet(m_nodes[static_cast<std::uint32_t>(m_position + 1)]->m_setNumber);
}

void CUndoMgr::GetCurrentUndoText(char* buffer, unsigned size)
{
    if (!buffer)
        return;
    CUndoAtom* record = CanUndo() ? m_nodes[static_cast<std::uint32_t>(m_position)] : nullptr;
    if (record)
        record->GetUndoText(buffer, size);
    else
        std::memset(buffer, 0, size);
}

void CUndoMgr::GetCurrentRedoText(char* buffer, unsigned size)
{
    if (!buffer || size == 0)
        return;
    CUndoAtom* record = CanRedo() ? m_nodes[static_cast<std::uint32_t>(m_position + 1)] : nullptr;
    if (!record)
    {
        std::memset(buffer, 0, size);
        return;
    }
    // The last record of the set that follows the position.
    const std::int64_t set = record->m_setNumber;
    for (std::uint32_t i = static_cast<std::uint32_t>(m_position + 2); i < m_nodes.GetCount(); ++i)
    {
        if (!m_nodes[i] || m_nodes[i]->m_setNumber != set)
            break;
        record = m_nodes[i];
    }
    record->GetUndoText(buffer, size);
}

void CUndoMgr::FreezeUndoSet() { ++m_freezeCount; }

void CUndoMgr::UnfreezeUndoSet()
{
    if (m_freezeCount > 0)
        --m_freezeCount;
}

void CUndoMgr::DisableNewUndos() { ++m_disableCount; }

void CUndoMgr::EnableNewUndos()
{
    if (m_disableCount > 0)
        --m_disableCount;
}

void CUndoMgr::ClearUndoHistory()
{
    for (std::uint32_t i = 0; i < m_nodes.GetCount(); ++i)
        delete m_nodes[i];
    m_nodes.Reset();
    ClearUndoSetNames();
    m_position = -1;
    m_savedPosition = -1;
    StoreDirty(0, false);
    Changed();
}

void CUndoMgr::DeleteAllNodesAfterNode(CUndoAtom* record)
{
    if (!record)
        return;
    int index = -1;
    for (std::uint32_t i = 0; i < m_nodes.GetCount(); ++i)
        if (m_nodes[i] == record)
            index = static_cast<int>(i);
    if (index < 0)
        return;
    m_position = index;
    m_currentSet = record->m_setNumber;
    // The record's set is now the current one, and it has records.
    m_currentSetHasRecords = true;
    DeleteNodesAfter(index);
}

bool CUndoMgr::DeleteCurrentUndoSetIfEmpty()
{
    if (m_freezeCount > 0 || m_currentSetHasRecords || m_currentSet <= 1)
        return false;
    DeleteUndoSetNameInfo(m_currentSet);
    --m_currentSet;
    m_currentSetHasRecords = false;
    for (std::uint32_t i = 0; i < m_nodes.GetCount(); ++i)
    {
        if (m_nodes[i] && m_nodes[i]->m_setNumber == m_currentSet)
        {
            m_currentSetHasRecords = true;
            break;
        }
    }
    return true;
}

void CUndoMgr::DeleteUndoEventsByID(std::int64_t set)
{
    const int count = static_cast<int>(m_nodes.GetCount());
    CDynArray<CUndoAtom*> kept(8);
    CDynArray<CUndoAtom*> removed(8);
    // Deleted records at or before each index, to carry the positions along.
    CDynArray<int> deletedUpTo(8);
    int deleted = 0;
    for (int i = 0; i < count; ++i)
    {
        CUndoAtom* record = m_nodes[static_cast<std::uint32_t>(i)];
        const bool drop = record && record->m_setNumber == set;
        if (drop)
            ++deleted;
        if (!(drop ? removed.Add(record) : kept.Add(record)) || !deletedUpTo.Add(deleted))
            return;
    }
    if (deleted == 0)
        return;
    auto deletedThrough = [&](int index) { return index < 0 ? 0 : deletedUpTo[static_cast<std::uint32_t>(index)]; };
    if (m_savedPosition >= -1)
    {
        // Undo and redo between the position and the saved position no longer
        // pass through deleted records: if any lay between, the saved state is gone.
        const int low = m_position < m_savedPosition ? m_position : m_savedPosition;
        const int high = m_position < m_savedPosition ? m_savedPosition : m_position;
        if (deletedThrough(high) != deletedThrough(low))
            m_savedPosition = kSavedStateGone;
        else
            m_savedPosition -= deletedThrough(m_savedPosition);
    }
    // The position stays on its record, or moves to the nearest older one kept.
    m_position -= deletedThrough(m_position);
    m_nodes = kept;
    if (m_nodes.GetCount() != kept.GetCount())
    {
        // Out of memory: the history cannot be kept.
        for (std::uint32_t i = 0; i < kept.GetCount(); ++i)
            delete kept[i];
        m_position = -1;
        m_savedPosition = kSavedStateGone;
    }
    for (std::uint32_t i = 0; i < removed.GetCount(); ++i)
        delete removed[i];
}

bool CUndoMgr::AtomInList(CUndoAtom* record) const
{
    for (std::uint32_t i = 0; i < m_nodes.GetCount(); ++i)
        if (m_nodes[i] == record)
            return true;
    return false;
}

CUndoAtom* CUndoMgr::GetUndoNodeByID(std::int64_t id) const
{
    for (std::uint32_t i = m_nodes.GetCount(); i > 0; --i)
        if (m_nodes[i - 1] && m_nodes[i - 1]->m_nodeId == id)
            return m_nodes[i - 1];
    return nullptr;
}

CUndoAtom* CUndoMgr::GetLastNode() const
{
    return m_nodes.GetCount() > 0 ? m_nodes[m_nodes.GetCount() - 1] : nullptr;
}

std::int64_t CUndoMgr::LastUndoNodeID() const
{
    CUndoAtom* last = GetLastNode();
    return last ? last->m_nodeId : 0;
}

void CUndoMgr::OnSave()
{
    m_savedPosition = m_position;
    StoreDirty(0, false);
    Changed();
}

void CUndoMgr::SetDirty(int dirty)
{
    StoreDirty(dirty, false);
    Changed();
}

void CUndoMgr::ForceSetDirty(int dirty)
{
    StoreDirty(dirty, true);
    Changed();
}

void CUndoMgr::UpdateDirtyStatus()
{
    StoreDirty(m_position == m_savedPosition ? 0 : 1, false);
    Changed();
}

void CUndoMgr::SetDirtyStatusCallback(DirtyStatusCallback callback, void* data)
{
    m_dirtyCallback = callback;
    m_dirtyCallbackData = data;
}

void CUndoMgr::SetSetDirtyCallback(ChangeCallback callback) { m_changeCallback = callback; }

void CUndoMgr::ClearUndoSetNames()
{
    for (std::uint32_t i = 0; i < m_setNames.GetCount(); ++i)
    {
        delete[] m_setNames[i]->name;
        delete m_setNames[i];
    }
    m_setNames.Reset();
}

void CUndoMgr::DeleteUndoSetNameInfo(std::int64_t set)
{
    const int index = FindSetName(set);
    if (index < 0)
        return;
    SetName* record = m_setNames[static_cast<std::uint32_t>(index)];
    if (!m_setNames.RemoveAt(static_cast<std::uint32_t>(index)))
        return;
    delete[] record->name;
    delete record;
}
