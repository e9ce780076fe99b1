#include "tonehub/sounds/AiffTools.h"

#include "fileutil/CFileObj.h"

#include <cstring>

namespace
{
constexpr DWORD chunkId(const char (&text)[5])
{
    return static_cast<DWORD>(static_cast<BYTE>(text[0])) | (static_cast<DWORD>(static_cast<BYTE>(text[1])) << 8) |
           (static_cast<DWORD>(static_cast<BYTE>(text[2])) << 16) |
           (static_cast<DWORD>(static_cast<BYTE>(text[3])) << 24);
}

DWORD readId(const BYTE* p)
{
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
           (static_cast<DWORD>(p[3]) << 24);
}

DWORD be32(const BYTE* p)
{
    return (static_cast<DWORD>(p[0]) << 24) | (static_cast<DWORD>(p[1]) << 16) | (static_cast<DWORD>(p[2]) << 8) |
           static_cast<DWORD>(p[3]);
}

std::int16_t be16(const BYTE* p)
{
    return static_cast<std::int16_t>(static_cast<WORD>((p[0] << 8) | p[1]));
}
}

AiffTools::AiffTools() = default;

bool AiffTools::OpenAiffFile(CFileObj* stream)
{
    mStream = stream;
    mChunkListStart = 0;
    mFrameCount = 0;
    if (stream == nullptr)
        return false;
    BYTE word[4];
    if (stream->Seek(0, 0) == 0)
        return false;
    if (stream->Read(word, 4) != 4 || readId(word) != chunkId("FORM"))
        return false;
    if (stream->Read(word, 4) != 4)
        return false;
    if (stream->Read(word, 4) != 4 || readId(word) != chunkId("AIFF"))
        return false;
    mChunkListStart = static_cast<std::int32_t>(stream->Tell());

    int size = 0;
    if (!FindAiffChunk(chunkId("COMM"), &size) || size != 18)
        return false;
    BYTE comm[18];
    if (stream->Read(comm, 18) != 18)
        return false;
    const WORD channels = static_cast<WORD>(be16(comm));
    const DWORD frames = be32(comm + 2);
    const int sampleBits = be16(comm + 6);
    const int bits = 8 * ((sampleBits + 7) / 8);
    mFormat = {};
    mFormat.wFormatTag = WAVE_FORMAT_PCM;
    mFormat.nChannels = channels;
    mFormat.nSamplesPerSec = static_cast<DWORD>(TenByteFloatToInt(comm + 8));
    mFormat.wBitsPerSample = static_cast<WORD>(bits < 0 ? 0 : bits);
    mFormat.cbSize = 0;
    mFormat.nBlockAlign = static_cast<WORD>((mFormat.wBitsPerSample / 8) * channels);
    mFormat.nAvgBytesPerSec = mFormat.nSamplesPerSec * mFormat.nBlockAlign;
    mFrameCount = frames;

    if (!FindAiffChunk(chunkId("SSND"), &size) || size < 18)
        return false;
    BYTE head[8];
    if (stream->Read(head, 8) != 8)
        return false;
    const DWORD offset = be32(head);
    if (offset > 0 && stream->Seek(offset, 1) == 0)
        return false;
    const std::int64_t dataStart = stream->Tell();
    const std::int64_t dataEnd = dataStart + static_cast<std::int64_t>(mFrameCount) * mFormat.nBlockAlign;
    stream->SetDataOffsets(static_cast<std::uint32_t>(dataStart), dataEnd);

    if (FindAiffChunk(chunkId("basc"), &size) && size == 84)
    {
        BYTE basc[84];
        if (stream->Read(basc, 84) != 84)
            return false;
        if (be32(basc) != 1)
            return true;
        if (be16(basc + 16) != 1)
        {
            mLoop.loopPresent = 0;
            return true;
        }
        mLoop.beats = static_cast<std::int32_t>(be32(basc + 4));
        mLoop.rootNote = be16(basc + 8);
        mLoop.scaleType = be16(basc + 10);
        mLoop.meterNumerator = be16(basc + 12);
        mLoop.meterDenominator = be16(basc + 14);
        mLoop.loopPresent = 1;
        const double seconds =
            mFormat.nSamplesPerSec > 0 ? static_cast<double>(mFrameCount) / mFormat.nSamplesPerSec : 0.0;
        const double msPerBeat = mLoop.beats != 0 ? seconds * 1000.0 / mLoop.beats : 0.0;
        mLoop.tempo = msPerBeat > 0.0 ? 60000.0 / msPerBeat : 0.0;
    }
    return true;
}

bool AiffTools::FindAiffChunk(DWORD id, int* size)
{
    if (mStream == nullptr || mStream->Seek(mChunkListStart, 0) == 0)
        return false;
    BYTE header[4];
    if (mStream->Read(header, 4) != 4)
        return false;
    DWORD current = readId(header);
    for (;;)
    {
        if (mStream->Read(header, 4) != 4)
            return false;
        DWORD chunkSize = be32(header);
        if (current == id)
        {
            if (size != nullptr)
                *size = static_cast<int>(chunkSize);
            return true;
        }
        std::int64_t skip = chunkSize;
        if ((skip & 1) != 0)
            ++skip;
        if (mStream->Seek(skip, 1) == 0)
            return false;
        if (mStream->Read(header, 4) != 4)
            return false;
        current = readId(header);
    }
}

int AiffTools::TenByteFloatToInt(const BYTE* b)
{
    if (b[0] >= 0x80)
        return 0;
    if (b[0] <= 0x3F)
        return 1;
    if (b[0] > 0x40)
        return 67108864;
    if (b[1] > 28)
        return 800000000;
    const DWORD m = (static_cast<DWORD>(b[2]) << 23) | (static_cast<DWORD>(b[3]) << 15) |
                    (static_cast<DWORD>(b[4]) << 7) | (static_cast<DWORD>(b[5]) >> 1);
    return static_cast<int>(m >> (29 - b[1]));
}

void AiffTools::SwapBuffer(BYTE* data, int count, int bytesPerSample)
{
    if (data == nullptr || count <= 0 || bytesPerSample <= 0)
        return;
    if (bytesPerSample == 1)
    {
        for (int i = 0; i < count; ++i)
            data[i] = static_cast<BYTE>(data[i] - 128);
        return;
    }
    for (int i = 0; i < count; ++i)
        SwapBytes(data + static_cast<size_t>(i) * bytesPerSample, bytesPerSample);
}

void AiffTools::SwapBytes(BYTE* bytes, int length)
{
    for (int i = 0, j = length - 1; i < j; ++i, --j)
    {
        const BYTE t = bytes[i];
        bytes[i] = bytes[j];
        bytes[j] = t;
    }
}

void AiffTools::SwapInt(BYTE* bytes)
{
    SwapBytes(bytes, 4);
}

void AiffTools::SwapShort(BYTE* bytes)
{
    SwapBytes(bytes, 2);
}
