// The decoded buffer of a library reader that decodes by itself (the FLAC,
// MP3 and Ogg Vorbis readers): reads and seeks go straight to the decoder,
// which keeps undelivered samples itself. Decoder provides
//   int Read(BYTE* destination, DWORD bytes)      PCM bytes decoded
//   int Seek(std::uint64_t pcmBytePosition)
//   std::uint64_t GetByteOffset()                 its position in its file
// The readers name their buffer after it (FLACBuffer for FLACObject, ...).
#pragma once

#include "fileutil/CRefObj.h"
#include "tonehub/sounds/CACMBuffer.h"
#include "tonehub/sounds/CShareData.h"

#include <cstdint>
#include <new>

template <class Decoder>
class CStreamDecoderBuffer : public CACMBuffer
{
public:
    explicit CStreamDecoderBuffer(CSeekMap* seekMap = nullptr) : CACMBuffer(seekMap) {}
    CStreamDecoderBuffer(CStreamDecoderBuffer& other) : CACMBuffer(other) {}

    ~CStreamDecoderBuffer() override = default;

    CPCMBuffer* Copy() override { return new (std::nothrow) CStreamDecoderBuffer(*this); }

    BYTE* ReadAudioData(int wanted, int& given) override
    {
        given = 0;
        Decoder* decoder = decoderOf();
        if (decoder == nullptr || wanted < 0 || !EnsureReadBuffer(wanted))
            return mReadBuffer;
        const int got = decoder->Read(mReadBuffer, static_cast<DWORD>(wanted));
        given = got > 0 ? got : 0;
        return mReadBuffer;
    }

    int Seek(std::uint64_t position) override
    {
        if (mInMemory != 0)
        {
            mMemoryPosition = static_cast<std::int32_t>(position);
            return 1;
        }
        Decoder* decoder = decoderOf();
        if (decoder == nullptr)
            return 0;
        const int result = decoder->Seek(position);
        if (mStream != nullptr)
            mStream->Seek(static_cast<std::int64_t>(decoder->GetByteOffset()), 0);
        return result;
    }

    int FillShareBuffer(int total) override
    {
        if (total <= 0)
            return 0;
        if (mShared == nullptr)
        {
            Decoder* decoder = decoderOf();
            if (decoder == nullptr)
                return 0;
            auto* block = new (std::nothrow) CShareData(static_cast<DWORD>(total));
            if (block == nullptr || block->Data() == nullptr)
            {
                // The buffer keeps streaming rather than read memory without data.
                if (block != nullptr)
                    block->Release();
                return 0;
            }
            Seek(0);
            DWORD filled = 0;
            while (filled < static_cast<DWORD>(total))
            {
                const int got = decoder->Read(block->Data() + filled, static_cast<DWORD>(total) - filled);
                if (got <= 0)
                    break;
                filled += static_cast<DWORD>(got);
            }
            for (DWORD i = filled; i < static_cast<DWORD>(total); ++i)
                block->Data()[i] = 0;
            Seek(0);
            mShared = block;
            mMemoryPosition = 0;
        }
        mInMemory = 1;
        return 1;
    }

private:
    Decoder* decoderOf() const { return static_cast<Decoder*>(mDecoder); }
};
