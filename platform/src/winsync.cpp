#include "platform/winsync.h"
#include "platform/lasterror.h"
#include "platform/spinwait.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#if defined(__SANITIZE_THREAD__)
void InitializeCriticalSection(CRITICAL_SECTION* section)
{
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&section->mutex, &attr);
    pthread_mutexattr_destroy(&attr);
}

void EnterCriticalSection(CRITICAL_SECTION* section) { pthread_mutex_lock(&section->mutex); }

BOOL TryEnterCriticalSection(CRITICAL_SECTION* section)
{
    return pthread_mutex_trylock(&section->mutex) == 0 ? TRUE : FALSE;
}

void LeaveCriticalSection(CRITICAL_SECTION* section) { pthread_mutex_unlock(&section->mutex); }

void DeleteCriticalSection(CRITICAL_SECTION* section) { pthread_mutex_destroy(&section->mutex); }
#else
namespace
{
__attribute__((noinline)) void FutexWait(int* word, int expected)
{
    syscall(SYS_futex, word, FUTEX_WAIT_PRIVATE, expected, nullptr, nullptr, 0);
}

__attribute__((noinline)) void FutexWakeOne(int* word)
{
    syscall(SYS_futex, word, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

// The calling thread's identity: its thread pointer, unique among live threads.
pthread_t Self()
{
    return reinterpret_cast<pthread_t>(__builtin_thread_pointer());
}

bool HeldBy(const CRITICAL_SECTION* section, pthread_t self)
{
    return __atomic_load_n(&section->owner, __ATOMIC_RELAXED) == self;
}

void Acquired(CRITICAL_SECTION* section, pthread_t self)
{
    __atomic_store_n(&section->owner, self, __ATOMIC_RELAXED);
    section->depth = 1;
}
} // namespace

void InitializeCriticalSection(CRITICAL_SECTION* section)
{
    __atomic_store_n(&section->state, 0, __ATOMIC_RELAXED);
    section->depth = 0;
    __atomic_store_n(&section->owner, pthread_t(0), __ATOMIC_RELAXED);
}

namespace
{
// Sections are held briefly: a contended enter spins a little for the holder
// to leave before sleeping, unless others already sleep on it.
constexpr int kEnterSpins = 128;

// Contended: mark the word as having waiters and sleep until it is free.
__attribute__((noinline)) void EnterContended(CRITICAL_SECTION* section, pthread_t self, int seen)
{
    for (int i = 0; i < kEnterSpins && seen == 1; ++i)
    {
        YieldProcessor();
        seen = __atomic_load_n(&section->state, __ATOMIC_RELAXED);
        if (seen == 0 &&
            __atomic_compare_exchange_n(&section->state, &seen, 1, false, __ATOMIC_ACQUIRE, __ATOMIC_RELAXED))
            return Acquired(section, self);
    }
    if (seen != 2)
        seen = __atomic_exchange_n(&section->state, 2, __ATOMIC_ACQUIRE);
    while (seen != 0)
    {
        FutexWait(&section->state, 2);
        seen = __atomic_exchange_n(&section->state, 2, __ATOMIC_ACQUIRE);
    }
    Acquired(section, self);
}
} // namespace

void EnterCriticalSection(CRITICAL_SECTION* section)
{
    const pthread_t self = Self();
    if (HeldBy(section, self))
    {
        ++section->depth;
        return;
    }
    int seen = 0;
    if (!__atomic_compare_exchange_n(&section->state, &seen, 1, false, __ATOMIC_ACQUIRE, __ATOMIC_RELAXED))
        return EnterContended(section, self, seen);
    Acquired(section, self);
}

BOOL TryEnterCriticalSection(CRITICAL_SECTION* section)
{
    const pthread_t self = Self();
    if (HeldBy(section, self))
    {
        ++section->depth;
        return TRUE;
    }
    int seen = 0;
    if (!__atomic_compare_exchange_n(&section->state, &seen, 1, false, __ATOMIC_ACQUIRE, __ATOMIC_RELAXED))
        return FALSE;
    Acquired(section, self);
    return TRUE;
}

void LeaveCriticalSection(CRITICAL_SECTION* section)
{
    // As a recursive pthread mutex: leaving a section this thread does not hold does nothing.
    if (!HeldBy(section, Self()) || --section->depth > 0)
        return;
    __atomic_store_n(&section->owner, pthread_t(0), __ATOMIC_RELAXED);
    if (__atomic_exchange_n(&section->state, 0, __ATOMIC_RELEASE) == 2)
        return FutexWakeOne(&section->state);
}

void DeleteCriticalSection(CRITICAL_SECTION*) {}
#endif

namespace
{
class Event final : public pv::WaitableObject
{
public:
    Event(bool manualReset, bool initialState) : mManualReset(manualReset), mSignalled(initialState) {}

    // Notifies under the lock: a waiter woken by the flag may close the event
    // as soon as it can take the lock.
    void Set()
    {
        std::lock_guard<std::mutex> guard(mMutex);
        mSignalled = true;
        if (mManualReset)
            mCondition.notify_all();
        else
            mCondition.notify_one();
    }

    void Reset()
    {
        std::lock_guard<std::mutex> guard(mMutex);
        mSignalled = false;
    }

    DWORD Wait(DWORD ms) override
    {
        std::unique_lock<std::mutex> lock(mMutex);
        const auto signalled = [this] { return mSignalled; };
        if (ms == INFINITE)
            mCondition.wait(lock, signalled);
        else if (!mCondition.wait_for(lock, std::chrono::milliseconds(ms), signalled))
            return WAIT_TIMEOUT;
        // An auto-reset event lets exactly one waiter through per signal.
        if (!mManualReset)
            mSignalled = false;
        return WAIT_OBJECT_0;
    }

private:
    std::mutex mMutex;
    std::condition_variable mCondition;
    const bool mManualReset;
    bool mSignalled;
};

Event* AsEvent(HANDLE handle)
{
    return dynamic_cast<Event*>(static_cast<pv::WaitableObject*>(handle));
}
}

HANDLE CreateEventA(LPVOID, BOOL manualReset, BOOL initialState, LPCSTR name)
{
    if (name && *name)
    {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    auto* event = new (std::nothrow) Event(manualReset != FALSE, initialState != FALSE);
    if (!event)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return static_cast<pv::WaitableObject*>(event);
}

BOOL SetEvent(HANDLE handle)
{
    Event* event = handle ? AsEvent(handle) : nullptr;
    if (!event)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    event->Set();
    return TRUE;
}

BOOL ResetEvent(HANDLE handle)
{
    Event* event = handle ? AsEvent(handle) : nullptr;
    if (!event)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    event->Reset();
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    if (!handle)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    return static_cast<pv::WaitableObject*>(handle)->Wait(milliseconds);
}

BOOL CloseHandle(HANDLE handle)
{
    if (!handle)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    delete static_cast<pv::WaitableObject*>(handle);
    return TRUE;
}

DWORD GetCurrentThreadId()
{
    thread_local const DWORD id = static_cast<DWORD>(::syscall(SYS_gettid));
    return id;
}

ULONGLONG GetTickCount64()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<ULONGLONG>(now.tv_sec) * 1000u + static_cast<ULONGLONG>(now.tv_nsec / 1000000);
}

DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

void Sleep(DWORD milliseconds)
{
    timespec wait{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&wait, &wait) == -1 && errno == EINTR)
    {
    }
}
