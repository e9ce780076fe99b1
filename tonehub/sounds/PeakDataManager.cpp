#include "tonehub/sounds/PeakDataManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr int kHeaderSize = 112;

std::uint64_t get64(const BYTE* p)
{
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

std::uint32_t get32(const BYTE* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

float getFloat(const BYTE* p)
{
    const std::uint32_t u = get32(p);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

double getDouble(const BYTE* p)
{
    const std::uint64_t u = get64(p);
    double d;
    std::memcpy(&d, &u, 8);
    return d;
}

// The header's values, or false when it is not a peak file header.
bool parseHeader(const BYTE* h, PeakFileInfo& info)
{
    if (get32(h) != 0xFFFFFFFFu || getFloat(h + 4) != 1.0f)
        return false;
    info.lengthMs = getDouble(h + 8);
    info.frames = get64(h + 16);
    info.peakCount = get64(h + 24);
    info.stereo = get32(h + 32) == 1;
    info.maxLeft = getFloat(h + 36);
    info.maxRight = getFloat(h + 40);
    return true;
}
}

struct PeakDataManager::Entry
{
    char path[MAX_PATH] = {};
    int references = 0;
    PeakFileInfo info;
    BYTE* data = nullptr;     // the peaks
    void* mapping = nullptr;  // the mapped view, when mapped
    size_t mappedSize = 0;
    bool forgotten = false;
    Entry* next = nullptr;
};

PeakDataManager::~PeakDataManager()
{
    Entry* entry = mFirst;
    while (entry != nullptr)
    {
        Entry* next = entry->next;
        FreeEntry(entry);
        entry = next;
    }
    mFirst = nullptr;
}

void PeakDataManager::FreeEntry(Entry* entry)
{
    if (entry->mapping != nullptr)
        ::munmap(entry->mapping, entry->mappedSize);
    else
        std::free(entry->data);
    delete entry;
}

const BYTE* PeakDataManager::Acquire(const char* path, bool growing, PeakFileInfo& info)
{
    if (path == nullptr || path[0] == 0)
        return nullptr;
    Lock();
    for (Entry* e = mFirst; e != nullptr; e = e->next)
    {
        if (!e->forgotten && strcasecmp(e->path, path) == 0)
        {
            ++e->references;
            info = e->info;
            const BYTE* data = e->data;
            Unlock();
            return data;
        }
    }

    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        Unlock();
        return nullptr;
    }
    auto fail = [&]() -> const BYTE* {
        ::close(fd);
        Unlock();
        return nullptr;
    };
    struct stat st;
    if (::fstat(fd, &st) != 0 || st.st_size < kHeaderSize)
        return fail();
    BYTE header[kHeaderSize];
    if (::pread(fd, header, kHeaderSize, 0) != kHeaderSize)
        return fail();
    PeakFileInfo found;
    if (!parseHeader(header, found))
        return fail();
    const std::uint64_t channels = found.stereo ? 2 : 1;
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (growing)
    {
        found.peakCount = (size - kHeaderSize) / channels;
    }
    else
    {
        // The count must be exactly what the size holds (and not overflow).
        if (found.peakCount > (size - kHeaderSize) / channels ||
            kHeaderSize + found.peakCount * channels != size)
            return fail();
    }

    auto* entry = new (std::nothrow) Entry();
    if (entry == nullptr)
        return fail();
    std::snprintf(entry->path, sizeof(entry->path), "%s", path);
    entry->info = found;
    const size_t dataBytes = static_cast<size_t>(found.peakCount * channels);
    if (growing || found.peakCount > kMapAbove)
    {
        void* view = ::mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_SHARED, fd, 0);
        if (view == MAP_FAILED)
        {
            delete entry;
            return fail();
        }
        entry->mapping = view;
        entry->mappedSize = static_cast<size_t>(size);
        entry->data = static_cast<BYTE*>(view) + kHeaderSize;
    }
    else
    {
        entry->data = static_cast<BYTE*>(std::malloc(dataBytes > 0 ? dataBytes : 1));
        if (entry->data == nullptr ||
            (dataBytes > 0 && ::pread(fd, entry->data, dataBytes, kHeaderSize) != static_cast<ssize_t>(dataBytes)))
        {
            std::free(entry->data);
            delete entry;
            return fail();
        }
    }
    ::close(fd);
    entry->references = 1;
    entry->next = mFirst;
    mFirst = entry;
    info = found;
    const BYTE* data = entry->data;
    Unlock();
    return data;
}

void PeakDataManager::Release(const BYTE* data)
{
    if (data == nullptr)
        return;
    Lock();
    Entry* previous = nullptr;
    for (Entry* e = mFirst; e != nullptr; previous = e, e = e->next)
    {
        if (e->data != data)
            continue;
        if (--e->references <= 0)
        {
            if (previous != nullptr)
                previous->next = e->next;
            else
                mFirst = e->next;
            FreeEntry(e);
        }
        break;
    }
    Unlock();
}

void PeakDataManager::Forget(const char* path)
{
    if (path == nullptr)
        return;
    Lock();
    for (Entry* e = mFirst; e != nullptr; e = e->next)
        if (!e->forgotten && strcasecmp(e->path, path) == 0)
            e->forgotten = true;
    Unlock();
}

int PeakDataManager::NumEntries()
{
    Lock();
    int count = 0;
    for (Entry* e = mFirst; e != nullptr; e = e->next)
        ++count;
    Unlock();
    return count;
}

int PeakDataManager::ReferencesOf(const char* path)
{
    if (path == nullptr)
        return 0;
    Lock();
    int references = 0;
    for (Entry* e = mFirst; e != nullptr; e = e->next)
        if (!e->forgotten && strcasecmp(e->path, path) == 0)
            references = e->references;
    Unlock();
    return references;
}
