#include "utilities/CReadWriteLock.h"

CReadWriteLock::CReadWriteLock() : m_readers(0)
{
    InitializeCriticalSection(&m_countLock);
    InitializeCriticalSection(&m_writerLock);
    m_noReaders = CreateEventA(nullptr, TRUE, TRUE, nullptr);
}

CReadWriteLock::~CReadWriteLock()
{
    DeleteCriticalSection(&m_countLock);
    DeleteCriticalSection(&m_writerLock);
    if (m_noReaders)
        CloseHandle(m_noReaders);
}

void CReadWriteLock::ReadLock()
{
    // Registering passes through the writer lock, so a waiting writer holds new readers back.
    EnterCriticalSection(&m_writerLock);
    EnterCriticalSection(&m_countLock);
    if (m_readers++ == 0)
        ResetEvent(m_noReaders);
    LeaveCriticalSection(&m_countLock);
    LeaveCriticalSection(&m_writerLock);
}

void CReadWriteLock::ReadUnlock()
{
    EnterCriticalSection(&m_countLock);
    if (m_readers-- == 1)
        SetEvent(m_noReaders);
    LeaveCriticalSection(&m_countLock);
}

void CReadWriteLock::WriteLock()
{
    EnterCriticalSection(&m_writerLock);
    // While the writer lock is held the count can only fall, and the manual-reset
    // event stays signalled once it reaches 0. (Read under the count lock only
    // so that the read is not a data race.)
    EnterCriticalSection(&m_countLock);
    const bool readersInside = m_readers > 0;
    LeaveCriticalSection(&m_countLock);
    if (readersInside)
        WaitForSingleObject(m_noReaders, INFINITE);
}

void CReadWriteLock::WriteUnlock() { LeaveCriticalSection(&m_writerLock); }
