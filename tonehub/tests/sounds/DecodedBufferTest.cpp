// The decoded buffer of compressed WAV data: a read hands out exactly what was
// asked and keeps the rest; a seek lands on the exact PCM byte; requests are
// widened to whole source blocks and capped.
#include "sounds/SoundTestSupport.h"

#include "fileutil/CRefObj.h"
#include "tonehub/sounds/ACMObject.h"
#include "tonehub/sounds/CACMBuffer.h"
#include "tonehub/sounds/CPCMSound.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace soundtest;

namespace
{
class DecodedBuffer : public ::testing::Test
{
protected:
    SoundEngineFixture engine;

    std::string encode(const std::string& codec, int seconds = 2)
    {
        const std::string source = engine.file("src-" + codec + ".wav");
        MustRun("sox -n -r 22050 -b 16 -c 2 '" + source + "' synth " + std::to_string(seconds) +
                " sine 440 sine 555");
        const std::string path = engine.file(codec + ".wav");
        MustRun("ffmpeg -nostdin -loglevel error -i '" + source + "' -c:a " + codec + " '" + path + "'");
        return path;
    }

    // Streams (no preload) so that every read goes through the decoder.
    static CACMBuffer* bufferOf(CPCMSound& sound) { return dynamic_cast<CACMBuffer*>(sound.GetBuffer()); }
};
}

TEST_F(DecodedBuffer, SeekThenReadEqualsSequentialRead)
{
    for (const char* codec : {"adpcm_ima_wav", "adpcm_ms", "pcm_mulaw"})
    {
        SCOPED_TRACE(codec);
        const std::string path = encode(codec);
        CPCMSound sound;
        ASSERT_EQ(sound.EasyLoad(path.c_str(), 1, 0), 1);
        CACMBuffer* buffer = bufferOf(sound);
        ASSERT_NE(buffer, nullptr);
        ASSERT_EQ(buffer->IsLoadedOnce(), 0);
        const std::vector<char> whole = FfmpegPcm16(path);
        ASSERT_GT(whole.size(), 100000u);

        // Block starts, the middle of a block, single frames and the end.
        const std::uint64_t positions[] = {0, 4, 4096, 8164, 8168, 12345 * 4, 33333 * 4, whole.size() - 4000};
        for (std::uint64_t position : positions)
        {
            SCOPED_TRACE(position);
            ASSERT_NE(buffer->Seek(position), 0);
            std::vector<char> read;
            while (read.size() < 4000)
            {
                int given = 0;
                BYTE* data = buffer->ReadAudioData(static_cast<int>(4000 - read.size()), given);
                if (data == nullptr || given <= 0)
                    break;
                read.insert(read.end(), data, data + given);
            }
            ASSERT_EQ(read.size(), 4000u);
            EXPECT_EQ(std::memcmp(read.data(), whole.data() + position, 4000), 0);
        }
    }
}

TEST_F(DecodedBuffer, LeftoverServesTheNextReadWithoutTheStream)
{
    const std::string path = encode("adpcm_ima_wav");
    CPCMSound sound;
    ASSERT_EQ(sound.EasyLoad(path.c_str(), 1, 0), 1);
    CACMBuffer* buffer = bufferOf(sound);
    ASSERT_NE(buffer->Seek(0), 0);
    const std::vector<char> whole = FfmpegPcm16(path);

    int given = 0;
    BYTE* first = buffer->ReadAudioData(1000, given);
    ASSERT_EQ(given, 1000);
    EXPECT_EQ(std::memcmp(first, whole.data(), 1000), 0);
    ASSERT_GE(buffer->LeftoverCount(), 1000); // a whole block was decoded
    const std::int64_t place = sound.GetRefObj()->Tell();
    BYTE* second = buffer->ReadAudioData(1000, given);
    ASSERT_EQ(given, 1000);
    EXPECT_EQ(sound.GetRefObj()->Tell(), place);
    EXPECT_EQ(std::memcmp(second, whole.data() + 1000, 1000), 0);
}

TEST_F(DecodedBuffer, RequestsAreWholeBlocksAndCapped)
{
    const std::string path = encode("adpcm_ima_wav", 40);
    CPCMSound sound;
    ASSERT_EQ(sound.EasyLoad(path.c_str(), 1, 0), 1);
    CACMBuffer* buffer = bufferOf(sound);
    ACMObject* decoder = sound.GetACMObj();
    const DWORD block = decoder->GetSrcFormat()->nBlockAlign;

    DWORD source = 0;
    const DWORD small = buffer->BufferSanityAdjust(10, source);
    EXPECT_GE(small, 10u);
    EXPECT_GT(source, 0u);
    EXPECT_EQ(source % block, 0u);

    const DWORD large = buffer->BufferSanityAdjust(10 * 1024 * 1024, source);
    EXPECT_LE(large, 600000u);
    EXPECT_GT(large, 500000u);
    EXPECT_EQ(source % block, 0u);
}

TEST_F(DecodedBuffer, SizeQueriesOfALinearCodec)
{
    // mu-law: one source byte gives one 16-bit sample.
    const std::string path = encode("pcm_mulaw");
    CPCMSound sound;
    ASSERT_EQ(sound.EasyLoad(path.c_str(), 1, 0), 1);
    ACMObject* decoder = sound.GetACMObj();
    EXPECT_DOUBLE_EQ(decoder->GetConvertedBufferSize(100), 200.0);
    EXPECT_DOUBLE_EQ(decoder->GetConvertedBufferSize(0), 0.0);
    EXPECT_DOUBLE_EQ(decoder->GetConvertedBufferSize(3), 6.0);
    EXPECT_EQ(decoder->GetSourceBufferSize(100), 50);
    EXPECT_EQ(decoder->GetSourceBufferSize(0), 0);
    EXPECT_EQ(decoder->FirstFrameDecodesToCDQuality(), 0);
    char text[256] = {};
    EXPECT_EQ(decoder->GetSrcFormatStr(text, sizeof(text)), 1);
    EXPECT_NE(std::string(text).find("22.050"), std::string::npos) << text;
}

TEST_F(DecodedBuffer, UninstalledCodecHasNoDestination)
{
    std::string fmt = PcmFmt(0x7777, 2, 44100, 16);
    Put16(fmt, 0);
    ACMObject decoder(reinterpret_cast<const WAVEFORMATEX*>(fmt.data()), 1);
    EXPECT_EQ(decoder.SuggestPCMFormat(), 0);
    EXPECT_EQ(decoder.GetDestFormat(), nullptr);
    EXPECT_EQ(decoder.EnableStream(1), 0);
}

TEST_F(DecodedBuffer, DestinationIsFixedWhileAStreamIsOpen)
{
    const std::string path = encode("pcm_alaw");
    CPCMSound sound;
    ASSERT_EQ(sound.EasyLoad(path.c_str(), 1, 0), 1);
    ACMObject* decoder = sound.GetACMObj();
    ASSERT_EQ(decoder->EnableStream(1), 1);
    WAVEFORMATEX other = *decoder->GetDestFormat();
    other.nSamplesPerSec = 8000;
    EXPECT_EQ(decoder->SetDestFormat(&other), 0);
    EXPECT_EQ(decoder->GetDestFormat()->nSamplesPerSec, 22050u);
    EXPECT_EQ(decoder->SuggestPCMFormat(), 0);
    ASSERT_EQ(decoder->EnableStream(0), 1);
    EXPECT_EQ(decoder->SetDestFormat(&other), 1);
    EXPECT_EQ(decoder->GetDestFormat()->nSamplesPerSec, 8000u);
}
