// A recursive mutual-exclusion lock over a critical section. Many classes
// derive from it; its only member is the critical section, so a pointer to a
// CLock is a pointer to its critical section.
#pragma once

#include "platform/winsync.h"

class CLock
{
public:
    CLock();
    ~CLock();
    // A copy gets a lock of its own; assigning leaves both locks as they are.
    CLock(const CLock&);
    CLock& operator=(const CLock&) { return *this; }

    void Lock() { EnterCriticalSection(&m_section); }
    void Unlock() { LeaveCriticalSection(&m_section); }
    // Nonzero when the caller now holds the lock (also when it already held
    // it; each nonzero result needs its own Unlock), 0 when another thread holds it.
    int TryToLock();

protected:
    CRITICAL_SECTION* GetCriticalSection() { return &m_section; }

private:
    friend class CSmartLock;
    CRITICAL_SECTION m_section;
};
