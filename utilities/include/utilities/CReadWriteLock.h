// Any number of readers or one writer. A waiting writer stops new readers at
// once, so a stream of readers cannot starve it. A writer may take read locks
// inside its own write; a reader must release its read lock before writing.
#pragma once

#include "platform/winsync.h"

class CReadWriteLock
{
public:
    CReadWriteLock();
    ~CReadWriteLock();
    CReadWriteLock(const CReadWriteLock&) = delete;
    CReadWriteLock& operator=(const CReadWriteLock&) = delete;

    void ReadLock();
    void ReadUnlock();
    void WriteLock();
    void WriteUnlock();

private:
    friend class CReadWriteLockInspector;   // tests look at the writer lock

    CRITICAL_SECTION m_countLock;
    CRITICAL_SECTION m_writerLock;
    HANDLE m_noReaders;     // manual reset; signalled exactly while m_readers is 0
    INT m_readers;
};
