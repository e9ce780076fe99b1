#include "utilities/CSlipLock.h"

CSlipLock::CSlipLock() : m_lockEvent(nullptr), m_guardEvent(nullptr), m_owner(0), m_depth(0)
{
    m_lockEvent = CreateEventA(nullptr, FALSE, TRUE, "");
    m_guardEvent = CreateEventA(nullptr, FALSE, TRUE, "");
}

CSlipLock::~CSlipLock()
{
    if (m_lockEvent)
        CloseHandle(m_lockEvent);
    if (m_guardEvent)
        CloseHandle(m_guardEvent);
}

bool CSlipLock::LockWithTimeout(DWORD milliseconds)
{
    const DWORD me = GetCurrentThreadId();
    WaitForSingleObject(m_guardEvent, INFINITE);
    if (m_owner != 0 && m_owner == me)
    {
        ++m_depth;
    }
    else
    {
        SetEvent(m_guardEvent);
        if (WaitForSingleObject(m_lockEvent, milliseconds) == WAIT_TIMEOUT)
            return false;
        WaitForSingleObject(m_guardEvent, INFINITE);
        m_owner = me;
        m_depth = 1;
    }
    SetEvent(m_guardEvent);
    return true;
}

void CSlipLock::Unlock()
{
    const DWORD me = GetCurrentThreadId();
    WaitForSingleObject(m_guardEvent, INFINITE);
    if (m_owner == me && m_depth <= 1)
    {
        m_owner = 0;
        m_depth = 0;
        SetEvent(m_guardEvent);
        SetEvent(m_lockEvent);
        return;
    }
    if (m_owner == me)
        --m_depth;
    SetEvent(m_guardEvent);
}
