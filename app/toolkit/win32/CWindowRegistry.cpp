#include "CWindowRegistry.h"

#include <new>

bool CWindowRegistry::s_alive = false;

namespace
{
CWindowRegistry* gRegistry = nullptr;
// Made with the module and gone at exit, like the module's other statics.
CWindowRegistry gModuleRegistry;

class SectionLock
{
public:
    explicit SectionLock(CRITICAL_SECTION& section) : m_section(section) { EnterCriticalSection(&m_section); }
    ~SectionLock() { LeaveCriticalSection(&m_section); }

private:
    CRITICAL_SECTION& m_section;
};
}

CWindowRegistry::CWindowRegistry()
{
    InitializeCriticalSection(&m_lock);
    s_alive = true;
    if (gRegistry == nullptr)
        gRegistry = this;
}

CWindowRegistry::~CWindowRegistry()
{
    {
        SectionLock lock(m_lock);
        for (std::uint32_t i = 0; i < m_count; ++i)
            delete m_entries[i];
        delete[] m_entries;
        m_entries = nullptr;
        m_count = m_capacity = 0;
    }
    if (gRegistry == this)
    {
        gRegistry = nullptr;
        s_alive = false;
    }
    DeleteCriticalSection(&m_lock);
}

CWindowRegistry* CWindowRegistry::Instance()
{
    return s_alive ? gRegistry : nullptr;
}

std::int32_t CWindowRegistry::Add(CWindowBase* object)
{
    if (!s_alive)
        return 0;
    SectionLock lock(m_lock);
    for (std::uint32_t i = 0; i < m_count; ++i)
        if (m_entries[i]->object == object)
            return m_entries[i]->id;
    auto* entry = new (std::nothrow) Entry{object, m_nextId};
    if (entry == nullptr)
        return 0;
    if (m_count == m_capacity)
    {
        const std::uint32_t capacity = m_capacity < kMinimumCapacity ? kMinimumCapacity : m_capacity * 2;
        auto** grown = new (std::nothrow) Entry*[capacity];
        if (grown == nullptr)
        {
            delete entry;
            return 0;
        }
        for (std::uint32_t i = 0; i < m_count; ++i)
            grown[i] = m_entries[i];
        delete[] m_entries;
        m_entries = grown;
        m_capacity = capacity;
    }
    m_entries[m_count++] = entry;
    ++m_nextId;
    return entry->id;
}

CWindowBase* CWindowRegistry::Find(std::int32_t id)
{
    if (!s_alive)
        return nullptr;
    SectionLock lock(m_lock);
    if (m_count <= 4)
    {
        for (std::uint32_t i = 0; i < m_count; ++i)
            if (m_entries[i]->id == id)
                return m_entries[i]->object;
        return nullptr;
    }
    // Ids are in ascending order: ids only grow and removal keeps the order.
    std::uint32_t low = 0, high = m_count;
    while (low < high)
    {
        const std::uint32_t mid = low + (high - low) / 2;
        const std::int32_t midId = m_entries[mid]->id;
        if (midId == id)
            return m_entries[mid]->object;
        if (midId < id)
            low = mid + 1;
        else
            high = mid;
    }
    return nullptr;
}

bool CWindowRegistry::Remove(CWindowBase* object)
{
    if (!s_alive)
        return false;
    SectionLock lock(m_lock);
    std::uint32_t index = m_count;
    for (std::uint32_t i = 0; i < m_count; ++i)
        if (m_entries[i]->object == object)
        {
            index = i;
            break;
        }
    if (index == m_count)
        return true;
    delete m_entries[index];
    const std::uint32_t remaining = m_count - 1;
    std::uint32_t capacity = m_capacity;
    if (remaining <= capacity / 2 && capacity > kMinimumCapacity)
        capacity = capacity / 2 < kMinimumCapacity ? kMinimumCapacity : capacity / 2;
    auto** rebuilt = new (std::nothrow) Entry*[capacity];
    if (rebuilt == nullptr)
    {
        // Keep the old block: close the gap in place.
        for (std::uint32_t i = index; i < remaining; ++i)
            m_entries[i] = m_entries[i + 1];
        m_count = remaining;
        return true;
    }
    std::uint32_t out = 0;
    for (std::uint32_t i = 0; i < m_count; ++i)
        if (i != index)
            rebuilt[out++] = m_entries[i];
    delete[] m_entries;
    m_entries = rebuilt;
    m_capacity = capacity;
    m_count = remaining;
    return true;
}
