#include "platform/winsync.h"
#include "platform/lasterror.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>

#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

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

namespace
{
class Event final : public pv::WaitableObject
{
public:
    Event(bool manualReset, bool initialState) : mManualReset(manualReset), mSignalled(initialState) {}

    void Set()
    {
        {
            std::lock_guard<std::mutex> guard(mMutex);
            mSignalled = true;
        }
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
