// The buffer of a reader that decodes by itself: reads and seeks go to the
// decoder, the stream follows the decoder's file position, and the whole
// sound can be held in memory.
#include "fileutil/CMemObj.h"
#include "tonehub/sounds/ACMObject.h"
#include "tonehub/sounds/CPCMSound.h"
#include "tonehub/sounds/CStreamDecoderBuffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Decodes a counting pattern; one "file" byte for every two PCM bytes.
class PatternDecoder : public ACMObject
{
public:
    explicit PatternDecoder(DWORD bytes) : ACMObject(nullptr, 1), mTotal(bytes) {}

    int Read(BYTE* destination, DWORD bytes)
    {
        DWORD n = 0;
        for (; n < bytes && mPosition < mTotal; ++n, ++mPosition)
            destination[n] = static_cast<BYTE>(mPosition * 7);
        return static_cast<int>(n);
    }
    int Seek(std::uint64_t position)
    {
        if (position > mTotal)
            return 0;
        mPosition = static_cast<DWORD>(position);
        return 1;
    }
    std::uint64_t GetByteOffset() { return 44 + mPosition / 2; }

private:
    DWORD mTotal;
    DWORD mPosition = 0;
};

using PatternBuffer = CStreamDecoderBuffer<PatternDecoder>;
}

TEST(StreamDecoderBuffer, ReadsAndSeeksThroughTheDecoder)
{
    PatternDecoder decoder(10000);
    auto* stream = new CMemObj();
    std::vector<BYTE> file(6000, 0);
    ASSERT_EQ(stream->Open(file.data(), static_cast<DWORD>(file.size())), 1);
    CPCMSound owner;
    PatternBuffer buffer;
    buffer.SetParentPCMSound(&owner);
    buffer.SetACMObject(&decoder);
    buffer.SetRefObj(stream);

    ASSERT_EQ(buffer.Seek(1000), 1);
    EXPECT_EQ(stream->Tell(), 44 + 500);
    int given = 0;
    BYTE* data = buffer.ReadAudioData(16, given);
    ASSERT_EQ(given, 16);
    EXPECT_EQ(data[0], static_cast<BYTE>(1000 * 7));
    EXPECT_EQ(data[15], static_cast<BYTE>(1015 * 7));

    // Near the end the decoder gives fewer bytes: the caller's data ends.
    ASSERT_EQ(buffer.Seek(9990), 1);
    buffer.ReadAudioData(100, given);
    EXPECT_EQ(given, 10);

    // Held in memory, seeks only move the memory position.
    ASSERT_EQ(buffer.FillShareBuffer(10000), 1);
    EXPECT_EQ(buffer.IsLoadedOnce(), 1);
    EXPECT_EQ(buffer.Seek(2000), 1);
    EXPECT_EQ(buffer.MemoryPosition(), 2000);
    data = buffer.ReadAudioDataFromMemory(4, given);
    ASSERT_EQ(given, 4);
    EXPECT_EQ(data[0], static_cast<BYTE>(2000 * 7));
    CPCMBuffer* copy = buffer.Copy();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetShareData(), buffer.GetShareData());
    delete copy;
    DeleteRefObject(&stream);
}
