// CPU load of the whole system and of single processes, from the kernel's
// counters (/proc). Each object keeps its last reading: the first call
// returns 0, later calls the load since the previous call.
#pragma once

#include <cstdint>

class CMyArrayList;

class CCpuUsage
{
public:
    CCpuUsage();
    CCpuUsage(const CCpuUsage& other) = default;
    CCpuUsage& operator=(const CCpuUsage& other) = default;
    virtual ~CCpuUsage();

    // The kernel's counters are always on: nothing to switch, returns 1.
    int EnablePerformaceCounters(int enable);
    // The whole system's load in percent (0 to 100).
    int GetCpuUsage();
    // The load of one process plus that of each still-running process in the
    // list (process ids carried in the item pointers; the list may be null),
    // in percent of one processor.
    int GetCpuUsage(unsigned long processId, CMyArrayList* processes);
    // The load of the first process of that name (".exe" ignored), in percent of one processor.
    int GetCpuUsage(const char* processName);

private:
    int ProcessLoad(std::int64_t value);

    int m_firstReading = 1;
    std::int64_t m_lastCounter = 0;
    std::int64_t m_lastTime = 0;
};
