#include "ShellChannel.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace shellipc
{
namespace
{
// Waits until fd is readable (or writable); 1 ready, 0 time-out, -1 error or hang-up without data.
int WaitFor(int fd, short events, int timeoutMs)
{
    pollfd p{fd, events, 0};
    for (;;)
    {
        const int r = ::poll(&p, 1, timeoutMs < 0 ? -1 : timeoutMs);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return -1;
        if (r == 0)
            return 0;
        if (p.revents & events)
            return 1;
        return -1;
    }
}

long long NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

long ReadSome(int fd, void* data, std::size_t len, int timeoutMs)
{
    if (fd < 0)
        return -1;
    if (len == 0)
        return 0;
    const int w = WaitFor(fd, POLLIN, timeoutMs);
    if (w == 0)
        return 0;
    if (w < 0)
    {
        // POLLHUP may still leave data to read.
        const ssize_t n = ::recv(fd, data, len, MSG_DONTWAIT);
        return n > 0 ? static_cast<long>(n) : -1;
    }
    for (;;)
    {
        const ssize_t n = ::recv(fd, data, len, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return -1;
        return static_cast<long>(n);
    }
}

bool WriteAll(int fd, const void* data, std::size_t len, int timeoutMs)
{
    if (fd < 0)
        return false;
    const auto* p = static_cast<const char*>(data);
    const long long end = NowMs() + timeoutMs;
    while (len > 0)
    {
        const long long left = end - NowMs();
        if (left < 0 || WaitFor(fd, POLLOUT, static_cast<int>(left)) != 1)
            return false;
        const ssize_t n = ::send(fd, p, len, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return false;
        p += n;
        len -= static_cast<std::size_t>(n);
    }
    return true;
}

ReadOutcome ReadExact(int fd, void* data, std::size_t len, int totalMs, const std::atomic<bool>* abort, pid_t peer)
{
    ReadOutcome out;
    auto* p = static_cast<char*>(data);
    int waited = 0;
    while (out.bytes < len)
    {
        const long n = ReadSome(fd, p + out.bytes, len - out.bytes, 100);
        if (n < 0)
        {
            out.closed = true;
            return out;
        }
        if (n > 0)
        {
            out.bytes += static_cast<std::size_t>(n);
            continue;
        }
        waited += 100;
        if (waited >= totalMs || (abort && abort->load()) || (peer > 0 && !IsProcessAlive(peer)))
            return out;
    }
    return out;
}

bool SendWithDescriptor(int fd, const void* data, std::size_t len, int passFd, int timeoutMs)
{
    if (passFd < 0)
        return WriteAll(fd, data, len, timeoutMs);
    if (fd < 0 || WaitFor(fd, POLLOUT, timeoutMs) != 1)
        return false;
    iovec iov{const_cast<void*>(data), len};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof(control);
    cmsghdr* c = CMSG_FIRSTHDR(&msg);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(c), &passFd, sizeof(int));
    ssize_t n;
    do
        n = ::sendmsg(fd, &msg, MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    if (n < 0)
        return false;
    // The descriptor went with the first byte; the rest follows plainly.
    return static_cast<std::size_t>(n) == len ||
           WriteAll(fd, static_cast<const char*>(data) + n, len - static_cast<std::size_t>(n), timeoutMs);
}

int ReceiveWithDescriptor(int fd, void* data, std::size_t len, int* received, int timeoutMs,
                          const std::atomic<bool>* abort)
{
    *received = -1;
    auto* p = static_cast<char*>(data);
    std::size_t got = 0;
    int waited = 0;
    while (got < len)
    {
        const int step = timeoutMs < 0 ? 100 : std::min(100, std::max(1, timeoutMs - waited));
        const int w = WaitFor(fd, POLLIN, step);
        if (w == 0)
        {
            waited += step;
            if (abort && abort->load())
                return got ? -1 : 0;
            if (timeoutMs >= 0 && waited >= timeoutMs)
                return got ? -1 : 0;
            continue;
        }
        iovec iov{p + got, len - got};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * 4)] = {};
        msghdr msg{};
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof(control);
        ssize_t n;
        do
            n = ::recvmsg(fd, &msg, MSG_CMSG_CLOEXEC);
        while (n < 0 && errno == EINTR);
        if (n <= 0)
        {
            if (*received >= 0)
                ::close(*received);
            *received = -1;
            return -1;
        }
        for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c))
        {
            if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS)
                continue;
            const std::size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            for (std::size_t i = 0; i < count; ++i)
            {
                int f;
                std::memcpy(&f, CMSG_DATA(c) + i * sizeof(int), sizeof(int));
                // One descriptor per message: any further one is closed.
                if (*received < 0)
                    *received = f;
                else
                    ::close(f);
            }
        }
        got += static_cast<std::size_t>(n);
    }
    return 1;
}

pid_t PeerProcessId(int fd)
{
    ucred cred{};
    socklen_t len = sizeof(cred);
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return 0;
    return cred.pid;
}

bool IsSocket(int fd)
{
    struct stat st{};
    return ::fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

bool IsProcessAlive(pid_t pid)
{
    if (pid <= 0)
        return false;
    if (::kill(pid, 0) != 0 && errno == ESRCH)
        return false;
    // A child of ours that has ended but is not reaped yet counts as gone.
    char path[64];
    std::snprintf(path, sizeof(path), "/proc/%d/stat", static_cast<int>(pid));
    FILE* f = std::fopen(path, "r");
    if (!f)
        return false;
    char buf[512] = {};
    const std::size_t n = std::fread(buf, 1, sizeof(buf) - 1, f);
    std::fclose(f);
    const char* close = std::strrchr(buf, ')');
    if (n == 0 || !close || close[1] == 0)
        return false;
    const char state = close[2];
    return state != 'Z' && state != 'X';
}

bool MakeChannelPair(int fds[2])
{
    return ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) == 0;
}

int CreateSharedMemory(std::size_t size, const char* name)
{
    const int fd = ::memfd_create(name ? name : "palaveen-shell", MFD_CLOEXEC);
    if (fd < 0)
        return -1;
    if (::ftruncate(fd, static_cast<off_t>(size)) != 0)
    {
        ::close(fd);
        return -1;
    }
    return fd;
}

long long SharedMemorySize(int fd)
{
    struct stat st{};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return static_cast<long long>(st.st_size);
}

SharedView& SharedView::operator=(SharedView&& other) noexcept
{
    if (this != &other)
    {
        Reset();
        mData = other.mData;
        mSize = other.mSize;
        mFd = other.mFd;
        other.mData = nullptr;
        other.mSize = 0;
        other.mFd = -1;
    }
    return *this;
}

bool SharedView::Create(std::size_t size, const char* name)
{
    Reset();
    const int fd = CreateSharedMemory(size ? size : 1, name);
    return fd >= 0 && Adopt(fd, size ? size : 1);
}

bool SharedView::Adopt(int fd, std::size_t size)
{
    Reset();
    const long long have = SharedMemorySize(fd);
    if (have < 0 || size == 0 || static_cast<unsigned long long>(have) < size)
    {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED)
    {
        ::close(fd);
        return false;
    }
    mData = p;
    mSize = size;
    mFd = fd;
    return true;
}

void SharedView::Reset()
{
    if (mData)
        ::munmap(mData, mSize);
    if (mFd >= 0)
        ::close(mFd);
    mData = nullptr;
    mSize = 0;
    mFd = -1;
}

pid_t StartHostProgram(const std::string& program, const std::vector<std::string>& args,
                       const std::vector<int>& channels)
{
    // Move the channels out of the way of 3, 4, ... so that each dup2 below
    // copies a descriptor onto a different number (which clears close-on-exec).
    std::vector<int> high;
    for (int fd : channels)
    {
        const int h = ::fcntl(fd, F_DUPFD_CLOEXEC, 64);
        if (h < 0)
        {
            for (int x : high)
                ::close(x);
            return -1;
        }
        high.push_back(h);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (std::size_t i = 0; i < high.size(); ++i)
        posix_spawn_file_actions_adddup2(&actions, high[i], 3 + static_cast<int>(i));
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int r = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    for (int x : high)
        ::close(x);
    return r == 0 ? pid : -1;
}

void ReapIfEnded(pid_t pid)
{
    if (pid > 0)
        ::waitpid(pid, nullptr, WNOHANG);
}

void EndChild(pid_t pid)
{
    if (pid <= 0)
        return;
    if (::waitpid(pid, nullptr, WNOHANG) == pid)
        return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

std::string ExecutableFolder()
{
    char buf[PATH_MAX] = {};
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0)
        return "./";
    std::string path(buf, static_cast<std::size_t>(n));
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

std::string SanitisedLogName(const std::string& pluginPath)
{
    std::string name = pluginPath;
    const auto slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        name = name.substr(slash + 1);
    const auto dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name = name.substr(0, dot);
    const auto first = name.find_first_not_of(" \t");
    const auto last = name.find_last_not_of(" \t");
    name = first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
    for (char& c : name)
    {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-' || c == '.';
        if (!ok)
            c = '_';
    }
    while (!name.empty() && name[0] == '.')
        name[0] = '_';
    if (name.size() > 128)
        name.resize(128);
    return name;
}

bool VerifyParentChannel(int fd, pid_t expectedPid)
{
    return expectedPid > 0 && IsSocket(fd) && ::getppid() == expectedPid && PeerProcessId(fd) == expectedPid;
}
} // namespace shellipc
