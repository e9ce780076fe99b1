#include "tonehub/sounds/CCDAParser.h"

#include "fileutil/CFileObj.h"
#include "fileutil/CRIFF.h"

#include <new>

namespace
{
constexpr DWORD kCDDA = MakeChunkID('C', 'D', 'D', 'A');
constexpr DWORD kFmt = MakeChunkID('f', 'm', 't', ' ');

LONG msfToMs(BYTE frame, BYTE second, BYTE minute)
{
    return static_cast<LONG>(second * 1000.0 + frame * 1000.0 / 75.0 + minute * 60000.0);
}
}

int CCDAParser::Parse(const char* path)
{
    auto* file = new (std::nothrow) CFileObj();
    if (file == nullptr)
        return 0;
    int result = 0;
    if (file->Open(path, 0, 0) != 0)
        result = Parse(file);
    DeleteRefObject(&file);
    return result;
}

int CCDAParser::Parse(CRefObj* stream)
{
    CRIFF riff;
    _chunkInfo header;
    if (stream == nullptr || riff.Open(stream, &header) == 0)
        return 0;
    if (header.formType != kCDDA)
        return 0;
    if (riff.SeekToChunk(kFmt, 0, 0) == 0)
        return 0;
    _chunkInfo master;
    _subChunk current;
    riff.GetCurrentChunkInfo(&master, &current);
    BYTE bytes[24] = {};
    const int want = current.chunkSize < sizeof(bytes) ? static_cast<int>(current.chunkSize) : 24;
    const int got = riff.ReadCurrentSubChunk(bytes, want);
    if (got == 24)
    {
        for (int i = 0; i < 24; ++i)
            mFormat[i] = bytes[i];
        mValid = 1;
        return 1;
    }
    mValid = 0;
    return 0;
}

int CCDAParser::TrackNum() const
{
    return mFormat[2] | (mFormat[3] << 8);
}

DWORD CCDAParser::SerialNumber() const
{
    return static_cast<DWORD>(mFormat[4]) | (static_cast<DWORD>(mFormat[5]) << 8) |
           (static_cast<DWORD>(mFormat[6]) << 16) | (static_cast<DWORD>(mFormat[7]) << 24);
}

LONG CCDAParser::TrackOffset() const
{
    return msfToMs(mFormat[16], mFormat[17], mFormat[18]);
}

LONG CCDAParser::TrackLength() const
{
    return msfToMs(mFormat[20], mFormat[21], mFormat[22]);
}
