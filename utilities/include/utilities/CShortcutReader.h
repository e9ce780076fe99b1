// Resolves folder shortcuts on a worker thread of its own, one request at a
// time, so that a target on a slow or missing file system costs the caller at
// most the request's time-out. Here the shortcuts are symbolic links; the
// target is the resolved path of the file system object they name.
#pragma once

#include "utilities/CLock.h"

#include "platform/winsync.h"

#include <memory>

struct TShortcutThreadProps
{
    const char* path = nullptr;
    char* output = nullptr;
    int outputSize = 0;
    HANDLE done = nullptr;
    HANDLE request = nullptr;
    unsigned timeoutMs = 50;
    bool abort = false;
    bool busy = false;
    CLock lock;

    void Lock() { lock.Lock(); }
    void Unlock() { lock.Unlock(); }
};

class CShortcutReader
{
public:
    CShortcutReader();
    ~CShortcutReader();
    CShortcutReader(const CShortcutReader&) = delete;
    CShortcutReader& operator=(const CShortcutReader&) = delete;

    // The target of the shortcut file into target (size bytes); false with an
    // empty buffer when it is no shortcut or cannot be resolved within the
    // time-out (0: the default of 3000 milliseconds).
    bool GetShortcutTarget(const char* shortcut, char* target, int size, int timeoutMs);

    static constexpr unsigned kDefaultTimeoutMs = 3000;

private:
    // The request fields and events, shared with the worker, which keeps them
    // alive when it is still inside a file system call at destruction.
    struct Shared;
    void RequestAbort();
    bool AbortRequested();
    bool ThreadBusy();
    static void Worker(std::shared_ptr<Shared> shared);

    std::shared_ptr<Shared> m_shared;
    bool m_started = false;
};
