// Byte layout of the thumbnail disk cache files: the directory table, the
// entry and pixel files of each pair and the free-block log. All integers are
// little-endian; every record starts at and is padded to a multiple of 4.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace thumbcache
{
constexpr std::uint32_t kDirectoryMagic = 0xC0001B01u;
constexpr std::uint32_t kEntryMagic = 0x0700A101u;
constexpr std::uint32_t kPixelMagic = 0x0D401011u;
constexpr std::uint32_t kRunLengthMagic = 0x0C010E11u;
constexpr std::uint32_t kFreeEntryBlock = 0x0001B001u;
constexpr std::uint32_t kFreePixelBlock = 0x00100A10u;
constexpr std::uint32_t kFreeStateFree = 0;
constexpr std::uint32_t kFreeStateTaken = 255;
constexpr std::uint8_t kRunToken = 0xFB;
constexpr int kHeaderSize = 56;
constexpr int kEntryFixedSize = 64;     // magic, header, name length
constexpr int kPixelFixedSize = 60;     // magic, header
constexpr int kDirectoryFixedSize = 20; // magic, id, pair, first entry, path length
constexpr int kMaxPathBytes = 260;      // including the NUL
constexpr int kFreeRecordSize = 16;
constexpr int kEntriesPerPair = 3000;
constexpr const char* kVersionTag = "04v";

enum TStorageType : std::int32_t
{
    kStorageRaw = 0,
    kStorageJpeg = 1,
    kStorageRunLength = 2,
    kStoragePalette = 3,
};

// The 56-byte header that follows the magic of an entry and of a pixel record.
struct TThumbHeader
{
    std::int32_t previous = -1;
    std::int32_t next = -1;
    std::uint16_t deleted = 0;
    std::uint16_t reserved0 = 0;
    std::uint32_t capacity = 0;
    std::int32_t directoryId = 0;
    std::uint32_t pixelOffset = 0;
    std::uint32_t timeLow = 0;
    std::uint32_t timeHigh = 0;
    std::uint32_t dataSize = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint16_t bitsPerPixel = 0;
    std::uint16_t reserved1 = 0;
    std::uint16_t sourceWidth = 0;
    std::uint16_t sourceHeight = 0;
    std::uint16_t colourDepth = 0;
    std::uint16_t reserved2 = 0;
    std::int32_t storageType = kStorageRaw;

    std::uint64_t Time() const { return (static_cast<std::uint64_t>(timeHigh) << 32) | timeLow; }
    void SetTime(std::uint64_t fileTime)
    {
        timeLow = static_cast<std::uint32_t>(fileTime);
        timeHigh = static_cast<std::uint32_t>(fileTime >> 32);
    }
};

inline std::uint32_t Align4(std::uint32_t n) { return (n + 3u) & ~3u; }
inline std::uint32_t RowStride(int width, int bitsPerPixel)
{
    return Align4(static_cast<std::uint32_t>(width) * static_cast<std::uint32_t>(bitsPerPixel / 8));
}

void PutU16(unsigned char* at, std::uint16_t value);
void PutU32(unsigned char* at, std::uint32_t value);
std::uint16_t GetU16(const unsigned char* at);
std::uint32_t GetU32(const unsigned char* at);
inline std::int32_t GetI32(const unsigned char* at) { return static_cast<std::int32_t>(GetU32(at)); }

void WriteHeader(unsigned char* at, const TThumbHeader& header);
TThumbHeader ReadHeader(const unsigned char* at);

// Whole records, padded with zero bytes to a multiple of 4.
std::vector<unsigned char> MakeDirectoryRecord(std::int32_t id, std::int32_t pair, std::int32_t firstEntry,
                                               const std::string& path);
std::vector<unsigned char> MakeEntryRecord(const TThumbHeader& header, const std::string& name);
// Magic and header only; the pixel data follows at offset 60.
std::vector<unsigned char> MakePixelRecordHead(const TThumbHeader& header);

// Unpacks a run-length stream into 24-bit rows of the given stride.
bool UnpackRunLength(const unsigned char* stream, std::uint32_t streamLength, unsigned char* pixels,
                     std::uint32_t pixelsLength, int rows, int width, std::uint32_t rowStride);

// Windows FILETIME (100 ns since 1601, UTC) of a file's last write; false when
// the file cannot be found. CurrentFileTime is the system time in the same unit.
bool FileWriteTime(const std::string& path, std::uint64_t& fileTime);
std::uint64_t CurrentFileTime();

// Case-insensitive order of names and directory paths; names that differ only
// in case stay apart (file names are case-sensitive here).
int CompareKeys(const std::string& a, const std::string& b);
}
