// A recursive lock with a time-out, built on two auto-reset events.
#pragma once

#include "platform/winsync.h"

class CSlipLock
{
public:
    CSlipLock();
    ~CSlipLock();
    CSlipLock(const CSlipLock&) = delete;
    CSlipLock& operator=(const CSlipLock&) = delete;

    void Lock() { LockWithTimeout(INFINITE); }
    // True when the caller holds the lock on return, false when the wait timed out.
    bool LockWithTimeout(DWORD milliseconds);
    // Takes the lock only if it is free or already the caller's.
    bool RequestLock() { return LockWithTimeout(0); }
    // Has no effect when the calling thread is not the owner.
    void Unlock();

private:
    HANDLE m_lockEvent;     // signalled while nobody owns the lock
    HANDLE m_guardEvent;    // a one-slot semaphore around the two fields below
    DWORD m_owner;          // thread id of the owner, 0 when free
    INT m_depth;
};
