// Enters a critical section for the lifetime of a local object.
#pragma once

#include "platform/winsync.h"

class CLock;

class CSmartLock
{
public:
    // Null guards nothing.
    explicit CSmartLock(CRITICAL_SECTION* section);
    // The lock object itself stands for its critical section.
    explicit CSmartLock(CLock* lock);
    ~CSmartLock();
    CSmartLock(const CSmartLock&) = delete;
    CSmartLock& operator=(const CSmartLock&) = delete;

private:
    CRITICAL_SECTION* m_section;
};
