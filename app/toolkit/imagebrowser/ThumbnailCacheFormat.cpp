#include "imagebrowser/ThumbnailCacheFormat.h"

#include <chrono>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>

namespace thumbcache
{
void PutU16(unsigned char* at, std::uint16_t value)
{
    at[0] = static_cast<unsigned char>(value);
    at[1] = static_cast<unsigned char>(value >> 8);
}

void PutU32(unsigned char* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

std::uint16_t GetU16(const unsigned char* at)
{
    return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}

std::uint32_t GetU32(const unsigned char* at)
{
    return static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
           (static_cast<std::uint32_t>(at[2]) << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
}

void WriteHeader(unsigned char* at, const TThumbHeader& h)
{
    PutU32(at + 0, static_cast<std::uint32_t>(h.previous));
    PutU32(at + 4, static_cast<std::uint32_t>(h.next));
    PutU16(at + 8, h.deleted);
    PutU16(at + 10, h.reserved0);
    PutU32(at + 12, h.capacity);
    PutU32(at + 16, static_cast<std::uint32_t>(h.directoryId));
    PutU32(at + 20, h.pixelOffset);
    PutU32(at + 24, h.timeLow);
    PutU32(at + 28, h.timeHigh);
    PutU32(at + 32, h.dataSize);
    PutU16(at + 36, h.width);
    PutU16(at + 38, h.height);
    PutU16(at + 40, h.bitsPerPixel);
    PutU16(at + 42, h.reserved1);
    PutU16(at + 44, h.sourceWidth);
    PutU16(at + 46, h.sourceHeight);
    PutU16(at + 48, h.colourDepth);
    PutU16(at + 50, h.reserved2);
    PutU32(at + 52, static_cast<std::uint32_t>(h.storageType));
}

TThumbHeader ReadHeader(const unsigned char* at)
{
    TThumbHeader h;
    h.previous = GetI32(at + 0);
    h.next = GetI32(at + 4);
    h.deleted = GetU16(at + 8);
    h.reserved0 = GetU16(at + 10);
    h.capacity = GetU32(at + 12);
    h.directoryId = GetI32(at + 16);
    h.pixelOffset = GetU32(at + 20);
    h.timeLow = GetU32(at + 24);
    h.timeHigh = GetU32(at + 28);
    h.dataSize = GetU32(at + 32);
    h.width = GetU16(at + 36);
    h.height = GetU16(at + 38);
    h.bitsPerPixel = GetU16(at + 40);
    h.reserved1 = GetU16(at + 42);
    h.sourceWidth = GetU16(at + 44);
    h.sourceHeight = GetU16(at + 46);
    h.colourDepth = GetU16(at + 48);
    h.reserved2 = GetU16(at + 50);
    h.storageType = GetI32(at + 52);
    return h;
}

std::vector<unsigned char> MakeDirectoryRecord(std::int32_t id, std::int32_t pair, std::int32_t firstEntry,
                                               const std::string& path)
{
    const auto length = static_cast<std::uint32_t>(path.size() + 1);
    std::vector<unsigned char> record(Align4(kDirectoryFixedSize + length), 0);
    PutU32(record.data(), kDirectoryMagic);
    PutU32(record.data() + 4, static_cast<std::uint32_t>(id));
    PutU32(record.data() + 8, static_cast<std::uint32_t>(pair));
    PutU32(record.data() + 12, static_cast<std::uint32_t>(firstEntry));
    PutU32(record.data() + 16, length);
    std::memcpy(record.data() + kDirectoryFixedSize, path.data(), path.size());
    return record;
}

std::vector<unsigned char> MakeEntryRecord(const TThumbHeader& header, const std::string& name)
{
    const auto length = static_cast<std::uint32_t>(name.size() + 1);
    std::vector<unsigned char> record(Align4(kEntryFixedSize + length), 0);
    PutU32(record.data(), kEntryMagic);
    WriteHeader(record.data() + 4, header);
    PutU32(record.data() + 60, length);
    std::memcpy(record.data() + kEntryFixedSize, name.data(), name.size());
    return record;
}

std::vector<unsigned char> MakePixelRecordHead(const TThumbHeader& header)
{
    std::vector<unsigned char> record(kPixelFixedSize, 0);
    PutU32(record.data(), kPixelMagic);
    WriteHeader(record.data() + 4, header);
    return record;
}

bool UnpackRunLength(const unsigned char* stream, std::uint32_t streamLength, unsigned char* pixels,
                     std::uint32_t pixelsLength, int rows, int width, std::uint32_t rowStride)
{
    if (stream == nullptr || pixels == nullptr || rows <= 0 || width <= 0)
        return false;
    if (static_cast<std::uint64_t>(rows) * rowStride > pixelsLength || rowStride < static_cast<std::uint32_t>(width) * 3u)
        return false;
    if (streamLength <= 3 || GetU32(stream) != kRunLengthMagic)
        return false;
    const std::uint64_t wanted = static_cast<std::uint64_t>(rows) * static_cast<std::uint64_t>(width);
    std::uint64_t produced = 0;
    int row = 0;
    int column = 0;
    std::uint32_t at = 4;
    while (at < streamLength && produced < wanted && row < rows)
    {
        unsigned char* out = pixels + static_cast<std::size_t>(row) * rowStride;
        if (stream[at] == kRunToken)
        {
            if (streamLength - at < 5)
                return false;
            const int count = stream[at + 1];
            if (column + count > width)
                return false;
            for (int i = 0; i < count; ++i)
                std::memcpy(out + (column + i) * 3, stream + at + 2, 3);
            column += count;
            produced += static_cast<std::uint64_t>(count);
            at += 5;
        }
        else
        {
            if (streamLength - at < 3)
                return false;
            std::memcpy(out + column * 3, stream + at, 3);
            ++column;
            ++produced;
            at += 3;
        }
        if (column == width)
        {
            column = 0;
            ++row;
        }
    }
    return produced == wanted;
}

bool FileWriteTime(const std::string& path, std::uint64_t& fileTime)
{
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0)
        return false;
    const std::int64_t seconds = static_cast<std::int64_t>(info.st_mtim.tv_sec) + 11644473600LL;
    if (seconds < 0)
        return false;
    fileTime = static_cast<std::uint64_t>(seconds) * 10000000ULL +
               static_cast<std::uint64_t>(info.st_mtim.tv_nsec) / 100ULL;
    return true;
}

std::uint64_t CurrentFileTime()
{
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100;
    return static_cast<std::uint64_t>(ticks) + 11644473600ULL * 10000000ULL;
}

int CompareKeys(const std::string& a, const std::string& b)
{
    const int folded = ::strcasecmp(a.c_str(), b.c_str());
    if (folded != 0)
        return folded;
    return std::strcmp(a.c_str(), b.c_str());
}
}
