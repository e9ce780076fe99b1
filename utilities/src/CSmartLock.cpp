#include "utilities/CSmartLock.h"
#include "utilities/CLock.h"

CSmartLock::CSmartLock(CRITICAL_SECTION* section) : m_section(section)
{
    if (m_section)
        EnterCriticalSection(m_section);
}

CSmartLock::CSmartLock(CLock* lock) : CSmartLock(lock ? &lock->m_section : nullptr) {}

CSmartLock::~CSmartLock()
{
    if (m_section)
        LeaveCriticalSection(m_section);
}
