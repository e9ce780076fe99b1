// One instance at a time: an exclusive lock on a file in the user's runtime
// folder, held until Release (the kernel drops it when the process dies).
#pragma once

#include <string>

namespace pvstart
{
// $PALAVEEN_HOME/run, else $XDG_RUNTIME_DIR/palaveen, else a "run" folder in
// the private temporary folder; created 0700.
std::string RuntimeFolder();

class InstanceLock
{
public:
    InstanceLock() = default;
    ~InstanceLock() { Release(); }
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    enum class Result
    {
        Acquired,
        HeldElsewhere,
        Failed,
    };
    Result Acquire(const std::string& path);
    void Release();
    bool IsHeld() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};
}
