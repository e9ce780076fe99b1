// Processes a test starts (servers, helper clients): started by this process
// so that it reaps them, stopped by their process id.
#pragma once

#include "TestEnv.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace pvtest
{
// Starts a program (searched on PATH) with its output in a log file; its
// process id, 0 when it could not start.
inline int SpawnProcess(const std::vector<std::string>& args, const std::string& log)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : 0;
}

// Running and not yet a zombie.
inline bool ProcessAlive(int pid)
{
    const std::string stat = pvtest::readFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

// Waits (bounded) for a child to end: its exit status, or -1 when it did not
// end in time or did not exit normally.
inline int WaitProcess(int pid, int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    int status = 0;
    for (;;)
    {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (std::chrono::steady_clock::now() >= end)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// SIGTERM, then SIGKILL after three seconds. Only a running child of this
// process gets a signal (an ended or reaped one, whose id may be reused, not).
inline void StopProcess(int pid)
{
    if (pid <= 0 || waitpid(pid, nullptr, WNOHANG) != 0)
        return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 150; ++i)
    {
        if (waitpid(pid, nullptr, WNOHANG) != 0)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// A child stopped when the object goes.
class ChildProcess
{
public:
    ChildProcess(const std::vector<std::string>& args, const std::string& log) : mPid(SpawnProcess(args, log)) {}
    ~ChildProcess() { StopProcess(mPid); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    int Pid() const { return mPid; }
    // The exit status once it ended (bounded wait), -1 otherwise.
    int Wait(int milliseconds)
    {
        const int status = WaitProcess(mPid, milliseconds);
        if (status >= 0)
            mPid = 0;
        return status;
    }

private:
    int mPid;
};
} // namespace pvtest
