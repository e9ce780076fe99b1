// The published BladeEnc encoder library interface as the MP3 writers call it:
// result codes, the version record, the configuration block's layout and the
// entry point types looked up by name in an encoder library.
#pragma once

#include "platform/wintypes.h"

#include <cstdint>
#include <cstring>

using BE_ERR = DWORD;
// Stream handles are 32-bit numbers handed out by the library.
using HBE_STREAM = DWORD;

constexpr BE_ERR BE_ERR_SUCCESSFUL = 0;
constexpr BE_ERR BE_ERR_INVALID_FORMAT = 1;
constexpr BE_ERR BE_ERR_INVALID_FORMAT_PARAMETERS = 2;
constexpr BE_ERR BE_ERR_NO_MORE_HANDLES = 3;
constexpr BE_ERR BE_ERR_INVALID_HANDLE = 4;
constexpr BE_ERR BE_ERR_BUFFER_TOO_SMALL = 5;

#pragma pack(push, 1)
struct BE_VERSION
{
    BYTE byDLLMajorVersion;
    BYTE byDLLMinorVersion;
    BYTE byMajorVersion;
    BYTE byMinorVersion;
    BYTE byDay;
    BYTE byMonth;
    WORD wYear;
    char zHomepage[129];
    BYTE byAlphaLevel;
    BYTE byBetaLevel;
    BYTE byMMXEnabled;
    BYTE btReserved[125];
};
#pragma pack(pop)
static_assert(sizeof(BE_VERSION) == 265);

// The configuration block: 331 bytes, little-endian fields at fixed offsets.
namespace beconfig
{
constexpr int kSize = 331;
constexpr DWORD kKindMp3 = 0;     // the basic kind
constexpr DWORD kKindLame = 256;  // the extended kind
constexpr DWORD kLameVersion = 1;

// Both kinds: the kind at offset 0.
constexpr int kKind = 0;
// The basic kind.
constexpr int kMp3SampleRate = 4;
constexpr int kMp3Mode = 8;        // one byte
constexpr int kMp3BitRate = 9;     // two bytes
constexpr int kMp3Private = 11;
constexpr int kMp3Crc = 15;
constexpr int kMp3Copyright = 19;
constexpr int kMp3Original = 23;
// The extended kind.
constexpr int kStructVersion = 4;
constexpr int kStructSize = 8;
constexpr int kSampleRate = 12;
constexpr int kReSampleRate = 16;
constexpr int kMode = 20;
constexpr int kBitRate = 24;
constexpr int kMaxBitRate = 28;
constexpr int kPreset = 32;
constexpr int kMpegVersion = 36;
constexpr int kPsyModel = 40;
constexpr int kEmphasis = 44;
constexpr int kPrivate = 48;
constexpr int kCrc = 52;
constexpr int kCopyright = 56;
constexpr int kOriginal = 60;
constexpr int kWriteVbrHeader = 64;
constexpr int kEnableVbr = 68;
constexpr int kVbrQuality = 72;
constexpr int kVbrAbrBps = 76;
constexpr int kVbrMethod = 80;
constexpr int kNoRes = 84;

constexpr std::int32_t kVbrMethodNone = -1;
constexpr std::int32_t kVbrMethodMtrh = 3;
constexpr std::int32_t kVbrMethodAbr = 4;

inline void Put32(BYTE* block, int offset, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        block[offset + i] = static_cast<BYTE>(value >> (8 * i));
}
inline void Put16(BYTE* block, int offset, std::uint16_t value)
{
    block[offset] = static_cast<BYTE>(value);
    block[offset + 1] = static_cast<BYTE>(value >> 8);
}
inline std::uint32_t Get32(const BYTE* block, int offset)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | block[offset + i];
    return v;
}
inline std::uint16_t Get16(const BYTE* block, int offset)
{
    return static_cast<std::uint16_t>(block[offset] | (block[offset + 1] << 8));
}
} // namespace beconfig

// Entry points, named "beInitStream", "beEncodeChunk", "beDeinitStream",
// "beCloseStream", "beVersion" and "beWriteVBRHeader" in a library.
using BEINITSTREAM = BE_ERR (*)(void* config, DWORD* samples, DWORD* outputBufferSize, HBE_STREAM* stream);
// samples counts 16-bit samples of all channels.
using BEENCODECHUNK = BE_ERR (*)(HBE_STREAM stream, DWORD samples, short* pcm, BYTE* output, DWORD* outputBytes);
using BEDEINITSTREAM = BE_ERR (*)(HBE_STREAM stream, BYTE* output, DWORD* outputBytes);
using BECLOSESTREAM = BE_ERR (*)(HBE_STREAM stream);
using BEVERSION = void (*)(BE_VERSION* version);
using BEWRITEVBRHEADER = BE_ERR (*)(const char* path);
