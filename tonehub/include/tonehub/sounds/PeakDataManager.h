// The process-wide keeper of peak data: one copy of each peak file's data,
// mapped or loaded, shared by every NewPeaks that reads that file.
#pragma once

#include "platform/wintypes.h"
#include "utilities/CLock.h"

#include <cstdint>

// The header values of a peak file.
struct PeakFileInfo
{
    double lengthMs = 0.0;
    std::uint64_t frames = 0;
    std::uint64_t peakCount = 0;
    bool stereo = false;
    float maxLeft = 0.0f;
    float maxRight = 0.0f;
};

class PeakDataManager : public CLock
{
public:
    PeakDataManager() = default;
    virtual ~PeakDataManager();
    PeakDataManager(const PeakDataManager&) = delete;
    PeakDataManager& operator=(const PeakDataManager&) = delete;

    // The data of the peak file at path (the entry's count raised, or a new
    // entry opened); null when the file is missing or not a valid peak file.
    // A growing file (still being written) takes its count from its size.
    const BYTE* Acquire(const char* path, bool growing, PeakFileInfo& info);
    // Lowers the count of the entry that holds data; at 0 the entry is freed.
    void Release(const BYTE* data);
    // Later look-ups of path open the file afresh; holders keep their data.
    void Forget(const char* path);

    int NumEntries();
    // The reference count of the entry of path, 0 when there is none.
    int ReferencesOf(const char* path);

    // A peak file holding more peaks than this is mapped rather than read.
    static constexpr std::uint64_t kMapAbove = 10000;

private:
    struct Entry;
    static void FreeEntry(Entry* entry);
    Entry* mFirst = nullptr;
};
