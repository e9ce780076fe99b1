#include "utilities/CShortcutReader.h"

#include "FileAccess.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <thread>

struct CShortcutReader::Shared
{
    TShortcutThreadProps props;
    // Copies of the request and its answer: a request given up by its caller
    // never writes into the caller's buffer.
    std::string path;
    std::string result;
    unsigned requestId = 0;
    unsigned resultId = 0;

    ~Shared()
    {
        if (props.done)
            CloseHandle(props.done);
        if (props.request)
            CloseHandle(props.request);
    }
};

CShortcutReader::CShortcutReader() : m_shared(std::make_shared<Shared>())
{
    TShortcutThreadProps& props = m_shared->props;
    props.done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    props.request = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (props.done == nullptr || props.request == nullptr)
        return;
    props.busy = true;
    m_started = true;
    std::thread(&CShortcutReader::Worker, m_shared).detach();
}

CShortcutReader::~CShortcutReader()
{
    if (!m_started)
        return;
    TShortcutThreadProps& props = m_shared->props;
    // A worker stuck in a file system call is not waited for: it ends once the
    // call returns and releases the shared state itself.
    const DWORD start = GetTickCount();
    while (ThreadBusy() && GetTickCount() - start < kDefaultTimeoutMs)
        Sleep(10);
    props.Lock();
    ResetEvent(props.done);
    props.abort = true;
    SetEvent(props.request);
    const bool stuck = props.busy;
    props.Unlock();
    if (!stuck)
        WaitForSingleObject(props.done, INFINITE);
}

void CShortcutReader::RequestAbort()
{
    m_shared->props.Lock();
    m_shared->props.abort = true;
    m_shared->props.Unlock();
}

bool CShortcutReader::AbortRequested()
{
    m_shared->props.Lock();
    const bool abort = m_shared->props.abort;
    m_shared->props.Unlock();
    return abort;
}

bool CShortcutReader::ThreadBusy()
{
    m_shared->props.Lock();
    const bool busy = m_shared->props.busy;
    m_shared->props.Unlock();
    return busy;
}

void CShortcutReader::Worker(std::shared_ptr<Shared> shared)
{
    TShortcutThreadProps& props = shared->props;
    props.Lock();
    for (;;)
    {
        props.busy = false;
        props.Unlock();
        WaitForSingleObject(props.request, INFINITE);
        props.Lock();
        ResetEvent(props.request);
        if (props.abort)
            break;
        props.busy = true;
        const std::string path = shared->path;
        const unsigned id = shared->requestId;
        // The file system call runs without the lock, so that a caller that
        // gives up is not held by it.
        props.Unlock();
        std::string target;
        const std::string native = ut::detail::NativePath(path.c_str());
        struct stat st{};
        if (::lstat(native.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        {
            char resolved[PATH_MAX];
            if (::realpath(native.c_str(), resolved))
                target = ut::detail::NarrowFromNative(resolved);
        }
        props.Lock();
        shared->result = target;
        shared->resultId = id;
        SetEvent(props.done);
    }
    props.busy = false;
    SetEvent(props.done);
    props.Unlock();
}

bool CShortcutReader::GetShortcutTarget(const char* shortcut, char* target, int size, int timeoutMs)
{
    if (shortcut == nullptr || target == nullptr || size <= 0)
        return false;
    target[0] = 0;
    if (!m_started || AbortRequested())
        return false;
    TShortcutThreadProps& props = m_shared->props;
    const unsigned limit = timeoutMs > 0 ? static_cast<unsigned>(timeoutMs) : kDefaultTimeoutMs;
    const DWORD start = GetTickCount();
    while (ThreadBusy())
    {
        if (GetTickCount() - start >= limit)
            return false;
        Sleep(std::min<DWORD>(100, limit));
    }
    props.Lock();
    m_shared->path = shortcut;
    const unsigned id = ++m_shared->requestId;
    props.path = m_shared->path.c_str();
    props.output = target;
    props.outputSize = size;
    props.timeoutMs = limit;
    ResetEvent(props.done);
    SetEvent(props.request);
    props.Unlock();

    const DWORD elapsed = GetTickCount() - start;
    WaitForSingleObject(props.done, elapsed < limit ? limit - elapsed : 1);
    props.Lock();
    if (m_shared->resultId == id && !m_shared->result.empty())
    {
        const size_t count = std::min(m_shared->result.size(), static_cast<size_t>(size - 1));
        std::memcpy(target, m_shared->result.data(), count);
        target[count] = 0;
    }
    props.output = nullptr;
    props.path = nullptr;
    ResetEvent(props.done);
    props.Unlock();
    return target[0] != 0;
}
