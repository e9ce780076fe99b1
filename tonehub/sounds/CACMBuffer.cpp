#include "tonehub/sounds/CACMBuffer.h"

#include "fileutil/CRefObj.h"
#include "tonehub/sounds/ACMObject.h"
#include "tonehub/sounds/CSeekMap.h"
#include "tonehub/sounds/CShareData.h"
#include "tonehub/sounds/SampleFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace
{
// Largest PCM output of one request.
constexpr double kMaxRequestBytes = 600000.0;

DWORD truncBytes(double v)
{
    if (!(v > 0.0))
        return 0;
    if (v >= 4294967295.0)
        return 0xFFFFFFFFu;
    return static_cast<DWORD>(v);
}
}

CACMBuffer::CACMBuffer(CSeekMap* seekMap) : mSeekMap(seekMap)
{
    if (mSeekMap != nullptr)
        mSeekMap->AddReference();
}

CACMBuffer::CACMBuffer(CACMBuffer& other) : CPCMBuffer(other), mSeekMap(other.mSeekMap)
{
    if (mSeekMap != nullptr)
        mSeekMap->AddReference();
}

CACMBuffer::~CACMBuffer()
{
    std::free(mSourceBuffer);
    mSourceBuffer = nullptr;
    CSeekMap::Release(mSeekMap);
}

CPCMBuffer* CACMBuffer::Copy()
{
    return new (std::nothrow) CACMBuffer(*this);
}

ACMObject* CACMBuffer::GetACMObject()
{
    return mDecoder;
}

void CACMBuffer::SetSeekMap(CSeekMap* seekMap)
{
    if (seekMap == mSeekMap)
        return;
    if (seekMap != nullptr)
        seekMap->AddReference();
    CSeekMap::Release(mSeekMap);
    mSeekMap = seekMap;
}

bool CACMBuffer::WarningFileTooLarge()
{
    return mSeekMap != nullptr && mSeekMap->OutOfOrder() != 0;
}

void CACMBuffer::LowActivityMode()
{
    std::free(mSourceBuffer);
    mSourceBuffer = nullptr;
    mSourceCapacity = 0;
    CPCMBuffer::LowActivityMode();
}

bool CACMBuffer::EnsureSourceBuffer(DWORD bytes)
{
    if (mSourceBuffer != nullptr && mSourceCapacity >= bytes)
        return true;
    auto* fresh = static_cast<BYTE*>(std::realloc(mSourceBuffer, bytes > 0 ? bytes : 1));
    if (fresh == nullptr)
        return false;
    mSourceBuffer = fresh;
    mSourceCapacity = bytes;
    return true;
}

DWORD CACMBuffer::BufferSanityAdjust(DWORD wanted, DWORD& source)
{
    if (mDecoder == nullptr)
    {
        source = 0;
        return 0;
    }
    WAVEFORMATEX* format = mDecoder->GetSrcFormat();
    const DWORD block = static_cast<DWORD>(std::max<LONG>(1, BlockSize(format, mDecoder)));
    source = block * (static_cast<DWORD>(std::max<LONG>(0, mDecoder->GetSourceBufferSize(wanted))) / block);
    mDecoder->CheckMinimumSrcSize(source);
    DWORD out = truncBytes(mDecoder->GetConvertedBufferSize(static_cast<LONG>(source)));
    DWORD steps = std::max<DWORD>(1, source / block);
    // Bounded: a decoder that never reports more output must not hang the caller.
    for (int round = 0; out < wanted && round < 64; ++round)
    {
        const DWORD previous = source;
        source = previous + (block == 1 ? 512 : steps * block);
        out = truncBytes(mDecoder->GetConvertedBufferSize(static_cast<LONG>(source)));
        source = static_cast<DWORD>(std::max<LONG>(0, mDecoder->GetSourceBufferSize(out)));
        if (source <= previous)
        {
            steps *= 2;
            source = previous + (block == 1 ? 512 : steps * block);
        }
    }
    if (out > kMaxRequestBytes)
    {
        source = truncBytes(kMaxRequestBytes / out * source);
        source -= source % block;
        if (source == 0)
            source = block;
        return truncBytes(mDecoder->GetConvertedBufferSize(static_cast<LONG>(source)));
    }
    return out;
}

BYTE* CACMBuffer::ReadAudioData(int wanted, int& given)
{
    given = 0;
    if (mDecoder == nullptr || mParent == nullptr || wanted < 0)
        return nullptr;
    if (mLeftoverCount > 0 && mLeftoverCount >= wanted)
    {
        BYTE* out = mLeftover;
        mLeftover += wanted;
        mLeftoverCount -= wanted;
        given = wanted;
        return out;
    }
    if (mDecoder->EnableStream(1) == 0)
    {
        given = 0;
        return mReadBuffer;
    }
    const TConversionFlag flag = mStreamStarted == 0 ? kConversionFirst : kConversionNext;
    mStreamStarted = 1;

    DWORD source = 0;
    DWORD destination = BufferSanityAdjust(static_cast<DWORD>(wanted - mLeftoverCount), source);
    const std::int64_t dataSize = mStream != nullptr ? mStream->DataSize() : 0;
    if (dataSize >= 0 && static_cast<std::int64_t>(source) > dataSize)
    {
        source = static_cast<DWORD>(dataSize);
        destination = truncBytes(mDecoder->GetConvertedBufferSize(static_cast<LONG>(dataSize)));
    }
    if (!EnsureSourceBuffer(source))
        return mReadBuffer;
    int read = 0;
    if (mStream != nullptr && source > 0)
    {
        const int mode = mStream->DataMode();
        mStream->SetDataMode(0);
        read = mStream->ReadData(mSourceBuffer, static_cast<int>(source));
        mStream->SetDataMode(mode);
        if (read < 0)
            read = 0;
    }

    const std::int64_t need = static_cast<std::int64_t>(destination) + mLeftoverCount;
    if (need > 0x7FFFFFFF)
        return mReadBuffer;
    if (mLeftoverCount > 0 && mReadBuffer != nullptr && mReadBufferCapacity >= need)
    {
        std::memmove(mReadBuffer, mLeftover, static_cast<size_t>(mLeftoverCount));
    }
    else if (mLeftoverCount > 0 || mReadBuffer == nullptr || mReadBufferCapacity < need)
    {
        auto* fresh = static_cast<BYTE*>(std::malloc(static_cast<size_t>(need > 0 ? need : 1)));
        if (fresh == nullptr)
            return mReadBuffer;
        if (mLeftoverCount > 0)
            std::memcpy(fresh, mLeftover, static_cast<size_t>(mLeftoverCount));
        std::free(mReadBuffer);
        mReadBuffer = fresh;
        mReadBufferCapacity = static_cast<std::int32_t>(need > 0 ? need : 1);
    }
    mLeftover = nullptr;

    LONG used = read;
    BYTE* out = mReadBuffer + mLeftoverCount;
    LONG produced = mDecoder->Convert(mSourceBuffer, used, out, static_cast<LONG>(destination), flag);
    if (produced < 0)
        produced = 0;
    if (used < read && mStream != nullptr)
        mStream->Seek(-(read - used), 1);

    const std::int64_t total = static_cast<std::int64_t>(produced) + mLeftoverCount;
    if (total > wanted)
    {
        mLeftover = mReadBuffer + wanted;
        mLeftoverCount = static_cast<std::int32_t>(total - wanted);
        given = wanted;
    }
    else
    {
        mLeftover = nullptr;
        mLeftoverCount = 0;
        given = static_cast<int>(total);
    }
    return mReadBuffer;
}

int CACMBuffer::Seek(std::uint64_t position)
{
    if (mInMemory != 0)
    {
        mMemoryPosition = static_cast<std::int32_t>(position);
        return 1;
    }
    mLeftover = nullptr;
    mLeftoverCount = 0;
    mStreamStarted = 0;
    if (mDecoder == nullptr || mStream == nullptr)
        return 0;
    mDecoder->EnableStream(0);

    WAVEFORMATEX* sourceFormat = mDecoder->GetSrcFormat();
    const LONG block = std::max<LONG>(1, BlockSize(sourceFormat, mDecoder));
    const double unit = mDecoder->GetConvertedBufferSize(block);
    // Whole source blocks: decoding can start only at a block's beginning.
    const double blocks = unit > 0.0 ? std::floor(static_cast<double>(position) / unit) : 0.0;
    std::uint64_t sourceOffset = static_cast<std::uint64_t>(block * blocks);
    const std::int64_t dataSize = mStream->DataSize();
    const WORD destBlock = mDecoder->GetDestFormat() != nullptr ? mDecoder->GetDestFormat()->nBlockAlign : 1;

    if (mSeekMap != nullptr && mSeekMap->NumEntries() > 0)
    {
        const int step = mDecoder->GetInitialNumOffsetsInRev();
        const std::uint64_t total = mSeekMap->PositionAt(mSeekMap->NumEntries() - 1);
        std::uint64_t wraps = 0;
        std::uint64_t rest = position;
        if (total != 0)
        {
            wraps = position / total;
            rest = position % total;
        }
        DWORD offset = 0;
        int index = 0;
        const DWORD found = mSeekMap->FindEntry(static_cast<DWORD>(rest), &offset, &index, step);
        mDecoder->AdjustSrcOffset(offset);
        sourceOffset = offset;
        mDecodedPosition = static_cast<DWORD>(found + wraps * total);
    }
    else
    {
        if (dataSize > 0 && sourceOffset > static_cast<std::uint64_t>(dataSize))
        {
            sourceOffset %= static_cast<std::uint64_t>(dataSize);
            sourceOffset -= sourceOffset % static_cast<std::uint64_t>(block);
        }
        std::uint64_t decoded = static_cast<std::uint64_t>(blocks * unit);
        if (destBlock > 0)
            decoded -= decoded % destBlock;
        mDecodedPosition = static_cast<DWORD>(decoded);
    }

    const int result = mStream->Seek(mStream->GetDataStart() + static_cast<std::int64_t>(sourceOffset), 0);
    mDecoder->EnableStream(1);

    DWORD sourceChunk = static_cast<DWORD>(16 * block);
    const DWORD destChunk = BufferSanityAdjust(truncBytes(16.0 * unit), sourceChunk);
    if (sourceChunk == 0 || destChunk == 0)
        return result;
    std::vector<BYTE> sourceData;
    std::vector<BYTE> destData;
    try
    {
        sourceData.resize(sourceChunk);
        destData.resize(destChunk);
    }
    catch (const std::bad_alloc&)
    {
        return result;
    }

    bool first = true;
    while (mDecodedPosition < position)
    {
        const int read = mStream->ReadData(sourceData.data(), static_cast<int>(sourceChunk));
        if (read <= 0)
            break;
        LONG used = read;
        BYTE* out = destData.data();
        const LONG produced = mDecoder->Convert(sourceData.data(), used, out, static_cast<LONG>(destChunk),
                                                first ? kConversionFirst : kConversionNext);
        first = false;
        mStreamStarted = 1;
        if (produced < 0)
            return 0;
        if (used < read)
            mStream->Seek(-(read - used), 1);
        if (used == 0 && produced == 0)
            break;
        if (produced == 0)
            continue;
        if (mDecodedPosition + static_cast<std::uint64_t>(produced) > position)
        {
            const auto skip = static_cast<size_t>(position - mDecodedPosition);
            const size_t keep = static_cast<size_t>(produced) - skip;
            if (!EnsureReadBuffer(static_cast<int>(keep)))
                break;
            std::memcpy(mReadBuffer, destData.data() + skip, keep);
            mLeftover = mReadBuffer;
            mLeftoverCount = static_cast<std::int32_t>(keep);
            mDecodedPosition = static_cast<DWORD>(position);
        }
        else
        {
            mDecodedPosition += static_cast<DWORD>(produced);
        }
    }
    return result;
}

int CACMBuffer::FillShareBuffer(int bytes)
{
    if (bytes <= 0)
        return 0;
    if (mShared == nullptr)
    {
        if (mDecoder == nullptr || mStream == nullptr || mDecoder->EnableStream(1) == 0)
            return 0;
        auto* block = new (std::nothrow) CShareData(static_cast<DWORD>(bytes));
        if (block == nullptr || block->Data() == nullptr)
        {
            if (block != nullptr)
                block->Release();
            return 0;
        }
        const LONG blockAlign = std::max<LONG>(1, BlockSize(mDecoder->GetSrcFormat(), mDecoder));
        LONG chunk = blockAlign * 10;
        if (chunk < 200)
            chunk = blockAlign * (2000 / blockAlign);
        if (chunk <= 0)
            chunk = blockAlign;
        LONG capacity = static_cast<LONG>(mDecoder->GetConvertedBufferSize(chunk));
        std::vector<BYTE> source;
        std::vector<BYTE> destination;
        try
        {
            source.resize(static_cast<size_t>(chunk));
            destination.resize(static_cast<size_t>(std::max<LONG>(capacity, 1)));
        }
        catch (const std::bad_alloc&)
        {
            block->Release();
            return 0;
        }
        if (mStream->Seek(mStream->GetDataStart(), 0) == 0)
        {
            block->Release();
            return 0;
        }
        const int mode = mStream->DataMode();
        mStream->SetDataMode(0);
        DWORD filled = 0;
        bool first = true;
        const std::int64_t dataEnd = mStream->GetDataEnd();
        while (mStream->Tell() < dataEnd && filled < static_cast<DWORD>(bytes))
        {
            const int want = static_cast<int>(std::min<std::int64_t>(chunk, dataEnd - mStream->Tell()));
            const int read = mStream->Read(source.data(), want);
            if (read <= 0)
                break;
            LONG used = read;
            BYTE* out = destination.data();
            const LONG produced =
                mDecoder->Convert(source.data(), used, out, capacity, first ? kConversionFirst : kConversionNext);
            first = false;
            if (used < read)
                mStream->Seek(-(read - used), 1);
            if (produced <= 0 && used == 0)
                break;
            const DWORD copy = std::min<DWORD>(static_cast<DWORD>(bytes) - filled, static_cast<DWORD>(
                                                                                          std::max<LONG>(produced, 0)));
            std::memcpy(block->Data() + filled, destination.data(), copy);
            filled += copy;
        }
        mStream->SetDataMode(mode);
        if (filled < static_cast<DWORD>(bytes))
            std::memset(block->Data() + filled, 0, static_cast<size_t>(bytes) - filled);
        mShared = block;
        mMemoryPosition = 0;
    }
    mInMemory = 1;
    return 1;
}
