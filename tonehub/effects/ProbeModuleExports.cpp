#include "tonehub/effects/ProbeModuleExports.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace
{
constexpr std::uint16_t kMagicPE32 = 0x10B;
constexpr std::uint16_t kMagicPE64 = 0x20B;
constexpr std::uint16_t kCharacteristicsDLL = 0x2000;
constexpr std::uint32_t kMaxOptionalHeader = 240;
constexpr std::uint32_t kMaxNames = 200000;

std::uint16_t le16(const unsigned char* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t le32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Reads through stdio and keeps the code of the last failure.
class ProbeReader
{
public:
    explicit ProbeReader(const char* path) : mFile(path ? std::fopen(path, "rb") : nullptr)
    {
        if (mFile && std::fseek(mFile, 0, SEEK_END) == 0)
        {
            const long size = std::ftell(mFile);
            mSize = size > 0 ? static_cast<std::uint64_t>(size) : 0;
            std::rewind(mFile);
        }
    }
    ~ProbeReader()
    {
        if (mFile)
            std::fclose(mFile);
    }
    ProbeReader(const ProbeReader&) = delete;
    ProbeReader& operator=(const ProbeReader&) = delete;

    bool isOpen() const { return mFile != nullptr; }
    std::uint64_t size() const { return mSize; }
    int error() const { return mError; }

    // Exactly `count` bytes at `offset`; a short read sets kProbeShortRead.
    bool readAt(std::uint64_t offset, void* buffer, size_t count)
    {
        if (!seek(offset))
            return false;
        const size_t got = std::fread(buffer, 1, count, mFile);
        if (got != count)
        {
            mError = std::ferror(mFile) ? kProbeIOFailed : kProbeShortRead;
            return false;
        }
        return true;
    }

    // Up to `count` bytes at `offset`; returns how many arrived (0 on failure).
    size_t readUpTo(std::uint64_t offset, void* buffer, size_t count)
    {
        if (!seek(offset))
            return 0;
        return std::fread(buffer, 1, count, mFile);
    }

private:
    bool seek(std::uint64_t offset)
    {
        if (offset > static_cast<std::uint64_t>(INT32_MAX) || std::fseek(mFile, static_cast<long>(offset), SEEK_SET) != 0)
        {
            mError = kProbeIOFailed;
            return false;
        }
        return true;
    }

    std::FILE* mFile;
    std::uint64_t mSize = 0;
    int mError = 0;
};

struct Section
{
    std::uint32_t virtualAddress;
    std::uint32_t virtualSize;
    std::uint32_t rawPointer;
};

std::uint64_t toFileOffset(const std::vector<Section>& sections, std::uint32_t rva)
{
    for (const Section& s : sections)
        if (rva >= s.virtualAddress && rva - s.virtualAddress < s.virtualSize)
            return static_cast<std::uint64_t>(rva) - s.virtualAddress + s.rawPointer;
    return rva;
}
} // namespace

int ProbeModuleExports(const char* path, const char* const* names, int nameCount, bool& is64Bit)
{
    ProbeReader reader(path);
    if (!reader.isOpen())
        return kProbeCannotOpen;

    unsigned char dos[64];
    if (!reader.readAt(0, dos, sizeof(dos)))
        return reader.error();
    if (dos[0] != 'M' || dos[1] != 'Z')
        return kProbeNoMZ;

    // Signature, file header (20 bytes) and the optional header's magic.
    const std::uint32_t peOffset = le32(dos + 0x3C);
    unsigned char pe[26];
    if (!reader.readAt(peOffset, pe, sizeof(pe)))
        return reader.error();
    if (std::memcmp(pe, "PE\0\0", 4) != 0)
        return kProbeNotPE;
    const std::uint16_t sectionCount = le16(pe + 4 + 2);
    const std::uint16_t optionalSize = le16(pe + 4 + 16);
    const std::uint16_t characteristics = le16(pe + 4 + 18);
    const std::uint16_t magic = le16(pe + 24);
    if (magic != kMagicPE32 && magic != kMagicPE64)
        return kProbeNotPE;
    if ((characteristics & kCharacteristicsDLL) == 0)
        return kProbeNotDLL;
    is64Bit = magic == kMagicPE64;

    // The optional header up to the export directory entry.
    const std::uint32_t neededSize = is64Bit ? 120 : 104;
    const std::uint32_t optionalRead = optionalSize < kMaxOptionalHeader ? optionalSize : kMaxOptionalHeader;
    if (optionalRead < neededSize)
        return kProbeNoExport;
    unsigned char optional[kMaxOptionalHeader];
    if (!reader.readAt(static_cast<std::uint64_t>(peOffset) + 24, optional, optionalRead))
        return reader.error();
    const std::uint32_t directoryCount = le32(optional + (is64Bit ? 108 : 92));
    if (directoryCount == 0)
        return kProbeNoExport;
    const std::uint32_t exportRva = le32(optional + (is64Bit ? 112 : 96));
    if (exportRva == 0)
        return kProbeNoExport;

    // Section table, bounded by the file's size.
    const std::uint64_t sectionOffset = static_cast<std::uint64_t>(peOffset) + 24 + optionalSize;
    const std::uint64_t sectionBytes = static_cast<std::uint64_t>(sectionCount) * 40;
    if (sectionOffset + sectionBytes > reader.size())
        return kProbeShortRead;
    std::vector<unsigned char> table(static_cast<size_t>(sectionBytes));
    if (sectionBytes > 0 && !reader.readAt(sectionOffset, table.data(), table.size()))
        return reader.error();
    std::vector<Section> sections;
    sections.reserve(sectionCount);
    for (std::uint16_t i = 0; i < sectionCount; ++i)
    {
        const unsigned char* s = table.data() + i * 40;
        std::uint32_t vsize = le32(s + 8);
        if (vsize == 0)
            vsize = le32(s + 16); // size of raw data
        sections.push_back({le32(s + 12), vsize, le32(s + 20)});
    }

    // Candidate names by length; names are read with the longest length + 1.
    std::set<size_t> lengths;
    for (int i = 0; i < nameCount; ++i)
        if (names[i] != nullptr)
            lengths.insert(std::strlen(names[i]));
    if (lengths.empty())
        return kProbeNoExport;
    const size_t readSize = *lengths.rbegin() + 1;

    const std::uint64_t exportOffset = toFileOffset(sections, exportRva);
    if (exportOffset + 40 > reader.size())
        return kProbeNoExport;
    unsigned char directory[40];
    if (!reader.readAt(exportOffset, directory, sizeof(directory)))
        return reader.error();
    const std::uint32_t nameTotal = le32(directory + 24);
    if (nameTotal < 1 || nameTotal > kMaxNames)
        return kProbeNoExport;
    const std::uint64_t namesOffset = toFileOffset(sections, le32(directory + 32));
    if (namesOffset + static_cast<std::uint64_t>(nameTotal) * 4 > reader.size())
        return kProbeNoExport;
    std::vector<unsigned char> nameRvas(static_cast<size_t>(nameTotal) * 4);
    if (!reader.readAt(namesOffset, nameRvas.data(), nameRvas.size()))
        return reader.error();

    std::set<std::string> exported;
    std::vector<char> name(readSize);
    for (std::uint32_t i = 0; i < nameTotal; ++i)
    {
        const std::uint64_t offset = toFileOffset(sections, le32(nameRvas.data() + i * 4));
        if (offset >= reader.size())
            continue;
        const size_t got = reader.readUpTo(offset, name.data(), readSize);
        const void* zero = std::memchr(name.data(), 0, got);
        if (zero == nullptr)
            continue;
        const size_t length = static_cast<size_t>(static_cast<const char*>(zero) - name.data());
        if (lengths.count(length))
            exported.emplace(name.data(), length);
    }

    for (int i = 0; i < nameCount; ++i)
        if (names[i] != nullptr && exported.count(names[i]))
            return kProbeExported;
    return kProbeNoExport;
}
