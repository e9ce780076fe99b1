#include "utilities/CLastDirList.h"
#include "utilities/MbString.h"

#include "platform/text.h"

#include <ctime>
#include <iterator>
#include <new>

namespace
{
_lastDirList* MakeEntry(const char* path, std::int64_t time, int value)
{
    auto* entry = new (std::nothrow) _lastDirList{};
    if (!entry)
        return nullptr;
    pv::CopyBounded(entry->path, sizeof(entry->path), path ? path : "");
    entry->time = time;
    entry->value = value;
    return entry;
}
}

CLastDirList::CLastDirList() = default;

CLastDirList::~CLastDirList() { DeleteAll(); }

void CLastDirList::InsertByTime(_lastDirList* entry)
{
    auto it = m_entries.begin();
    while (it != m_entries.end() && (*it)->time >= entry->time)
        ++it;
    m_entries.insert(it, entry);
}

std::list<_lastDirList*>::iterator CLastDirList::Find(const char* path)
{
    if (!path)
        return m_entries.end();
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        if (MbsICmp((*it)->path, path) == 0)
            return it;
    return m_entries.end();
}

int CLastDirList::Add(const char* path, std::int64_t time, int value, int)
{
    _lastDirList* entry = MakeEntry(path, time, value);
    if (!entry)
        return 0;
    InsertByTime(entry);
    return 1;
}

int CLastDirList::AddPtr(_lastDirList* entry, int sorted)
{
    if (!entry)
        return 0;
    // Whatever the caller put there, the path ends inside its field.
    entry->path[sizeof(entry->path) - 1] = '\0';
    if (sorted)
        InsertByTime(entry);
    else
        m_entries.push_back(entry);
    return 1;
}

int CLastDirList::UpdateOrAdd(const char* path, std::int64_t time, int value, int resort)
{
    auto it = Find(path);
    if (it == m_entries.end())
        return Add(path, time, value, 0);
    _lastDirList* entry = *it;
    entry->time = time;
    entry->value = value;
    if (resort)
    {
        m_entries.erase(it);
        InsertByTime(entry);
    }
    return 1;
}

int CLastDirList::MoveOrAddToTop(const char* path)
{
    int value = 1000;
    auto it = Find(path);
    if (it != m_entries.end())
        value = (*it)->value;
    _lastDirList* entry = MakeEntry(path, static_cast<std::int64_t>(std::time(nullptr)), value);
    if (!entry)
        return 0;
    if (it != m_entries.end())
    {
        delete *it;
        m_entries.erase(it);
    }
    m_entries.push_front(entry);
    return 1;
}

_lastDirList* CLastDirList::ContainsDir(const char* path) const
{
    auto it = const_cast<CLastDirList*>(this)->Find(path);
    return it == m_entries.end() ? nullptr : *it;
}

_lastDirList* CLastDirList::Index(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_entries.size())
        return nullptr;
    return *std::next(m_entries.begin(), index);
}

void CLastDirList::DeleteIndex(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_entries.size())
        return;
    auto it = std::next(m_entries.begin(), index);
    delete *it;
    m_entries.erase(it);
}

void CLastDirList::DeletePath(const char* path)
{
    auto it = Find(path);
    if (it == m_entries.end())
        return;
    delete *it;
    m_entries.erase(it);
}

void CLastDirList::DeleteAll()
{
    for (_lastDirList* entry : m_entries)
        delete entry;
    m_entries.clear();
}

int CLastDirList::Sort()
{
    // Stable: entries with equal times keep their order.
    m_entries.sort([](const _lastDirList* a, const _lastDirList* b) { return a->time > b->time; });
    return 1;
}
