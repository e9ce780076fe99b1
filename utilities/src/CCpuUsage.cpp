#include "utilities/CCpuUsage.h"

#include "utilities/CMyArrayList.h"
#include "utilities/MbString.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <string>
#include <unistd.h>

namespace
{
// 100-ns units of the monotonic clock.
std::int64_t NowIn100ns()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 10000000 + now.tv_nsec / 100;
}

// Busy time of a process (user and system) in 100-ns units; false when it is gone.
bool ProcessTime(unsigned long pid, std::int64_t& time, bool requireRunning)
{
    char path[64];
    std::snprintf(path, sizeof(path), "/proc/%lu/stat", pid);
    FILE* f = std::fopen(path, "r");
    if (!f)
        return false;
    char line[1024] = {};
    const bool read = std::fgets(line, sizeof(line), f) != nullptr;
    std::fclose(f);
    const char* close = read ? std::strrchr(line, ')') : nullptr;
    if (!close)
        return false;
    char state = 0;
    unsigned long long utime = 0, stime = 0;
    // Fields after the name: state (3) ... utime (14), stime (15).
    if (std::sscanf(close + 1, " %c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &state, &utime, &stime) != 3)
        return false;
    if (requireRunning && (state == 'Z' || state == 'X'))
        return false;
    const long ticks = sysconf(_SC_CLK_TCK);
    time = static_cast<std::int64_t>((utime + stime) * 10000000ULL / static_cast<unsigned long long>(ticks > 0 ? ticks : 100));
    return true;
}

bool ProcessIdByName(const char* name, unsigned long& pid)
{
    std::string wanted(name);
    if (wanted.size() > 4 && strcasecmp(wanted.c_str() + wanted.size() - 4, ".exe") == 0)
        wanted.resize(wanted.size() - 4);
    DIR* proc = opendir("/proc");
    if (!proc)
        return false;
    bool found = false;
    while (dirent* entry = readdir(proc))
    {
        if (!std::isdigit(static_cast<unsigned char>(entry->d_name[0])))
            continue;
        char path[300];
        std::snprintf(path, sizeof(path), "/proc/%s/comm", entry->d_name);
        FILE* f = std::fopen(path, "r");
        if (!f)
            continue;
        char comm[256] = {};
        const bool read = std::fgets(comm, sizeof(comm), f) != nullptr;
        std::fclose(f);
        comm[std::strcspn(comm, "\n")] = 0;
        if (read && MbsICmp(comm, wanted.c_str()) == 0)
        {
            pid = std::strtoul(entry->d_name, nullptr, 10);
            found = true;
            break;
        }
    }
    closedir(proc);
    return found;
}
}

CCpuUsage::CCpuUsage() = default;

CCpuUsage::~CCpuUsage() = default;

int CCpuUsage::EnablePerformaceCounters(int) { return 1; }

int CCpuUsage::GetCpuUsage()
{
    FILE* f = std::fopen("/proc/stat", "r");
    if (!f)
        return -1;
    unsigned long long v[8] = {};
    const int fields = std::fscanf(f, "cpu %llu %llu %llu %llu %llu %llu %llu %llu", &v[0], &v[1], &v[2], &v[3],
                                   &v[4], &v[5], &v[6], &v[7]);
    std::fclose(f);
    if (fields < 4)
        return -1;
    std::int64_t total = 0;
    for (int i = 0; i < fields; ++i)
        total += static_cast<std::int64_t>(v[i]);
    const auto idle = static_cast<std::int64_t>(v[3] + (fields > 4 ? v[4] : 0));
    if (m_firstReading)
    {
        m_lastCounter = idle;
        m_lastTime = total;
        m_firstReading = 0;
        return 0;
    }
    const std::int64_t elapsed = total - m_lastTime;
    int result = 0;
    if (elapsed > 0)
    {
        const double busy = (1.0 - static_cast<double>(idle - m_lastCounter) / static_cast<double>(elapsed)) * 100.0;
        result = static_cast<int>(busy + 0.5);
    }
    m_lastCounter = idle;
    m_lastTime = total;
    return result < 0 ? 0 : (result > 100 ? 100 : result);
}

int CCpuUsage::ProcessLoad(std::int64_t value)
{
    const std::int64_t now = NowIn100ns();
    if (m_firstReading)
    {
        m_lastCounter = value;
        m_lastTime = now;
        m_firstReading = 0;
        return 0;
    }
    const std::int64_t elapsed = now - m_lastTime;
    int result = 0;
    if (elapsed > 0)
        result = static_cast<int>(static_cast<double>(value - m_lastCounter) / static_cast<double>(elapsed) * 100.0);
    m_lastCounter = value;
    m_lastTime = now;
    return result < 0 ? 0 : result;
}

int CCpuUsage::GetCpuUsage(unsigned long processId, CMyArrayList* processes)
{
    std::int64_t value = 0;
    if (!ProcessTime(processId, value, false))
        value = 0;
    for (int i = 0; processes && i < processes->NumNodes(); ++i)
    {
        const auto pid = static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(processes->Index(i)));
        std::int64_t time = 0;
        if (pid != 0 && ProcessTime(pid, time, true))
            value += time;
    }
    return ProcessLoad(value);
}

int CCpuUsage::GetCpuUsage(const char* processName)
{
    unsigned long pid = 0;
    std::int64_t value = -1;
    if (processName && ProcessIdByName(processName, pid) && !ProcessTime(pid, value, false))
        value = -1;
    return ProcessLoad(value);
}
