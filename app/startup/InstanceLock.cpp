#include "InstanceLock.h"

#include "platform/folders.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pvstart
{
namespace
{
bool MakePrivateFolder(const std::string& path)
{
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid();
}
}

std::string RuntimeFolder()
{
    std::string base;
    if (const char* home = std::getenv("PALAVEEN_HOME"); home != nullptr && home[0] != 0)
    {
        MakePrivateFolder(home);
        base = std::string(home) + "/run";
    }
    else if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] == '/')
        base = std::string(runtime) + "/palaveen";
    else
        base = pv::UserTempFolder() + "/run";
    return MakePrivateFolder(base) ? base : std::string();
}

InstanceLock::Result InstanceLock::Acquire(const std::string& path)
{
    Release();
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return Result::Failed;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        const int error = errno;
        close(fd);
        return error == EWOULDBLOCK ? Result::HeldElsewhere : Result::Failed;
    }
    m_fd = fd;
    return Result::Acquired;
}

void InstanceLock::Release()
{
    if (m_fd < 0)
        return;
    flock(m_fd, LOCK_UN);
    close(m_fd);
    m_fd = -1;
}
}
