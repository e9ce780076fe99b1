// The live-window registry: small integer ids, kept in a window's user data,
// that lead back to the CWindowBase serving the window. One per module,
// constructed at start-up and destroyed at exit; ids grow and are never reused.
#pragma once

#include "platform/winsync.h"

#include <cstdint>

class CWindowBase;

class CWindowRegistry
{
public:
    CWindowRegistry();
    ~CWindowRegistry();
    CWindowRegistry(const CWindowRegistry&) = delete;
    CWindowRegistry& operator=(const CWindowRegistry&) = delete;

    // The module's registry (null after it has been destroyed).
    static CWindowRegistry* Instance();
    // True from the registry's construction until its destruction.
    static bool IsAlive() { return s_alive; }

    // The object's id (an existing one when it is registered already); 0 while
    // not alive or when memory runs out.
    std::int32_t Add(CWindowBase* object);
    // The object of that id, or null.
    CWindowBase* Find(std::int32_t id);
    // Forgets the object; true (false only while not alive).
    bool Remove(CWindowBase* object);

    std::uint32_t GetCount() const { return m_count; }
    std::uint32_t GetCapacity() const { return m_capacity; }
    std::int32_t GetNextId() const { return m_nextId; }

private:
    struct Entry
    {
        CWindowBase* object;
        std::int32_t id;
    };
    static constexpr std::uint32_t kMinimumCapacity = 8;

    std::int32_t m_nextId = 1;
    Entry** m_entries = nullptr;
    std::uint32_t m_count = 0;
    std::uint32_t m_capacity = 0;
    CRITICAL_SECTION m_lock{};
    static bool s_alive;
};
