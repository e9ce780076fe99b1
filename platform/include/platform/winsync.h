// Thread primitives in place of the Win32 ones: critical sections, events,
// waits, thread ids, tick counts and Sleep.
#pragma once

#include "platform/wintypes.h"

#include <pthread.h>

// A recursive mutex. A plain struct so that classes can embed it and a pointer
// to the embedding object can stand for a pointer to its critical section.
// All zeros is a free section. The engine takes these many times per block, so
// an uncontended enter or leave is a few instructions over a futex word; under
// ThreadSanitizer it is a pthread mutex, which the sanitizer understands.
struct CRITICAL_SECTION
{
#if defined(__SANITIZE_THREAD__)
    pthread_mutex_t mutex;
#else
    int state = 0;         // 0 free, 1 held, 2 held with waiters
    int depth = 0;         // the holder's nesting
    pthread_t owner = 0;   // the holding thread, 0 when free
#endif
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;

void InitializeCriticalSection(CRITICAL_SECTION* section);
void EnterCriticalSection(CRITICAL_SECTION* section);
// Nonzero when the caller now holds the section (also when it already held it).
BOOL TryEnterCriticalSection(CRITICAL_SECTION* section);
void LeaveCriticalSection(CRITICAL_SECTION* section);
void DeleteCriticalSection(CRITICAL_SECTION* section);

constexpr DWORD INFINITE = 0xFFFFFFFFu;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;
constexpr DWORD ERROR_NOT_SUPPORTED = 50;

namespace pv
{
// Base of everything a HANDLE from this layer points to. CloseHandle deletes
// the object; WaitForSingleObject calls Wait.
class WaitableObject
{
public:
    virtual ~WaitableObject() = default;
    // WAIT_OBJECT_0 when the object became signalled within ms, else WAIT_TIMEOUT.
    virtual DWORD Wait(DWORD ms) = 0;
};
}

// An event (manual or auto reset). Names shared between processes are not
// offered: a non-empty name fails with ERROR_NOT_SUPPORTED; null or "" is unnamed.
HANDLE CreateEventA(LPVOID securityAttributes, BOOL manualReset, BOOL initialState, LPCSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
// WAIT_OBJECT_0, WAIT_TIMEOUT, or WAIT_FAILED for a null handle.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
BOOL CloseHandle(HANDLE handle);

// The kernel's thread id of the calling thread (never 0).
DWORD GetCurrentThreadId();
// Milliseconds since an arbitrary start (CLOCK_MONOTONIC); the 32-bit form wraps.
DWORD GetTickCount();
ULONGLONG GetTickCount64();
void Sleep(DWORD milliseconds);
