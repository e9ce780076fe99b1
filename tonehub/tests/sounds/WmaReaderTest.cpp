// The WMA reader: header attributes into the music information, samples equal
// to what ffmpeg decodes, seeks that land where a full decode says, and
// damaged files refused.
#include "TestEnv.h"
#include "fileutil/CFileObj.h"
#include "platform/lasterror.h"
#include "tonehub/sounds/CShareData.h"
#include "tonehub/sounds/TMusicInfo.h"
#include "tonehub/sounds/WMAObject.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
struct FileHolder
{
    explicit FileHolder(const std::string& path)
    {
        file = new CFileObj();
        opened = file->Open(path.c_str(), 0, 0) != 0;
    }
    ~FileHolder() { DeleteRefObject(&file); }
    CFileObj* file = nullptr;
    bool opened = false;
};

WAVEFORMATEX Provisional()
{
    WAVEFORMATEX f{};
    f.wFormatTag = 353;
    f.nChannels = 2;
    f.nSamplesPerSec = 44100;
    f.wBitsPerSample = 16;
    f.nBlockAlign = 4;
    f.nAvgBytesPerSec = 16000;
    return f;
}

std::vector<std::int16_t> ReadSamples(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> out(bytes.size() / 2);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                           (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    return out;
}

std::vector<std::int16_t> ConvertAll(WMAObject& reader, LONG chunk)
{
    std::vector<std::int16_t> out;
    std::vector<BYTE> buffer(static_cast<size_t>(chunk));
    for (;;)
    {
        LONG unused = 0;
        BYTE* dest = buffer.data();
        const LONG got = reader.Convert(nullptr, unused, dest, chunk, kConversionNext);
        if (got <= 0)
            break;
        for (LONG i = 0; i + 1 < got; i += 2)
            out.push_back(static_cast<std::int16_t>(buffer[static_cast<size_t>(i)] |
                                                    (buffer[static_cast<size_t>(i) + 1] << 8)));
    }
    return out;
}

// Largest difference between two runs of samples of equal length.
int MaxDifference(const std::vector<std::int16_t>& a, size_t aFrom, const std::vector<std::int16_t>& b, size_t bFrom,
                  size_t count)
{
    int worst = 0;
    for (size_t i = 0; i < count; ++i)
        worst = std::max(worst, std::abs(a[aFrom + i] - b[bFrom + i]));
    return worst;
}

class WmaReader : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!pvtest::haveTool("ffmpeg"))
            GTEST_SKIP() << "ffmpeg is not installed";
        wma = dir.path() + "/tone.wma";
        ASSERT_EQ(0, pvtest::run("ffmpeg -v error -y -f lavfi -i 'sine=frequency=440:duration=3' -f lavfi -i "
                                 "'sine=frequency=660:duration=3' -filter_complex '[0][1]amerge=inputs=2' "
                                 "-c:a wmav2 -b:a 128k -metadata title='Tone Title' -metadata artist=Someone "
                                 "-metadata album='An Album' -metadata genre=\"(17)\" -metadata date=1999 "
                                 "-metadata track=7 -metadata copyright='(c) Us' '" +
                                 wma + "'"));
        ASSERT_EQ(0, pvtest::run("ffmpeg -v error -y -i '" + wma + "' -f s16le -acodec pcm_s16le '" + dir.path() +
                                 "/ref.raw'"));
        reference = ReadSamples(dir.path() + "/ref.raw");
        ASSERT_GT(reference.size(), 44100u * 2 * 2);
    }

    pvtest::TempDir dir;
    std::string wma;
    std::vector<std::int16_t> reference;
};
} // namespace

TEST_F(WmaReader, HeaderGivesFormatSizesAndTags)
{
    FileHolder file(wma);
    ASSERT_TRUE(file.opened);
    const WAVEFORMATEX provisional = Provisional();
    WMAObject reader(&provisional, 1);
    TMusicInfo music;
    ASSERT_TRUE(reader.LoadInfo(file.file, &music));
    EXPECT_FALSE(reader.IsOpen());

    const WAVEFORMATEX* dest = reader.GetDestFormat();
    EXPECT_EQ(1, dest->wFormatTag);
    EXPECT_EQ(2, dest->nChannels);
    EXPECT_EQ(44100u, dest->nSamplesPerSec);
    EXPECT_EQ(16, dest->wBitsPerSample);
    EXPECT_EQ(353, reader.GetSrcFormat()->wFormatTag);
    EXPECT_EQ(128000, reader.GetBitRate());
    EXPECT_EQ(16000u, reader.GetSrcFormat()->nAvgBytesPerSec);
    EXPECT_NEAR(3000.0, reader.GetDuration(), 100.0);
    // The virtual source: duration x bit rate / 8000 bytes, set as the stream's data region.
    EXPECT_EQ(reader.GetDuration() * 128000u / 8000u, reader.GetDataSize());
    EXPECT_EQ(static_cast<std::int64_t>(reader.GetDataSize()), file.file->DataSize());
    // One second of virtual source is one second of PCM; a source block is 4 x 128.
    EXPECT_DOUBLE_EQ(176400.0, reader.GetConvertedBufferSize(16000));
    EXPECT_EQ(512, reader.BlockSize(reader.GetSrcFormat()));

    EXPECT_STREQ("Tone Title", music.title);
    EXPECT_STREQ("Someone", music.artist);
    EXPECT_STREQ("An Album", music.album);
    EXPECT_STREQ("(c) Us", music.copyright);
    EXPECT_EQ(1999, music.year);
    EXPECT_EQ(7, music.track);
    EXPECT_EQ(17, music.genreIndex);
    EXPECT_STREQ("(17)", music.genreText);
    EXPECT_EQ(3, music.tagType);
}

TEST_F(WmaReader, DecodesAndSeeksAsFfmpeg)
{
    FileHolder file(wma);
    ASSERT_TRUE(file.opened);
    const WAVEFORMATEX provisional = Provisional();
    WMAObject reader(&provisional, 1);
    ASSERT_TRUE(reader.LoadInfo(file.file, nullptr));
    // A copy reopens the file by its stored path, as the sound's copy does.
    std::unique_ptr<ACMObject> copy(reader.Copy());
    auto* player = static_cast<WMAObject*>(copy.get());
    ASSERT_EQ(1, player->EnableStream(1));

    // An odd chunk size splits samples: the rest comes first next time.
    const std::vector<std::int16_t> decoded = ConvertAll(*player, 3001 * 4);
    EXPECT_TRUE(player->IsEOF());
    ASSERT_EQ(reference.size(), decoded.size());
    EXPECT_LE(MaxDifference(decoded, 0, reference, 0, decoded.size()), 1);

    // Forward and backward seeks land on the sample a full decode has there.
    for (double ms : {1000.0, 2500.0, 10.0, 0.0, 1234.0})
    {
        ASSERT_TRUE(player->Seek(ms)) << ms;
        EXPECT_FALSE(player->IsEOF());
        std::vector<BYTE> buffer(4096 * 4);
        LONG unused = 0;
        BYTE* dest = buffer.data();
        const LONG got = player->Convert(nullptr, unused, dest, static_cast<LONG>(buffer.size()), kConversionFirst);
        ASSERT_EQ(static_cast<LONG>(buffer.size()), got) << ms;
        std::vector<std::int16_t> samples(buffer.size() / 2);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<std::int16_t>(buffer[2 * i] | (buffer[2 * i + 1] << 8));
        const size_t at = static_cast<size_t>(ms * 44.1) * 2;
        EXPECT_LE(MaxDifference(samples, 0, reference, at, samples.size()), 1) << ms;
    }
    // Beyond the end: refused.
    EXPECT_FALSE(player->Seek(reader.GetDuration() + 1000.0));
}

TEST_F(WmaReader, DamagedFilesFailClearly)
{
    std::ifstream in(wma, std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    struct Case
    {
        const char* what;
        std::string bytes;
    };
    std::string garbage(20000, '\0');
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<char>((i * 7919u + 13u) & 0xFF);
    const Case cases[] = {
        {"empty", ""},
        {"header cut", whole.substr(0, 100)},
        {"not a media file", garbage},
    };
    for (const Case& c : cases)
    {
        const std::string path = dir.path() + "/bad.wma";
        std::ofstream(path, std::ios::binary) << c.bytes;
        FileHolder file(path);
        const WAVEFORMATEX provisional = Provisional();
        WMAObject reader(&provisional, 1);
        SetLastError(0);
        if (file.opened)
        {
            EXPECT_FALSE(reader.LoadInfo(file.file, nullptr)) << c.what;
            EXPECT_EQ(WMA_ERR_LOAD_INFO, GetLastError()) << c.what;
        }
        EXPECT_FALSE(reader.IsOpen()) << c.what;
    }

    // Cut in the middle of the audio: the header reads, decoding stops early
    // with the samples that were there.
    const std::string path = dir.path() + "/half.wma";
    std::ofstream(path, std::ios::binary) << whole.substr(0, whole.size() / 2);
    FileHolder file(path);
    ASSERT_TRUE(file.opened);
    const WAVEFORMATEX provisional = Provisional();
    WMAObject reader(&provisional, 1);
    ASSERT_TRUE(reader.LoadInfo(file.file, nullptr));
    std::unique_ptr<ACMObject> copy(reader.Copy());
    auto* player = static_cast<WMAObject*>(copy.get());
    ASSERT_EQ(1, player->EnableStream(1));
    const std::vector<std::int16_t> decoded = ConvertAll(*player, 8192);
    EXPECT_TRUE(player->IsEOF());
    EXPECT_LT(decoded.size(), reference.size());
    EXPECT_GT(decoded.size(), reference.size() / 4);
    // The last, cut packet decodes as garbage in any decoder: compare before it.
    EXPECT_LE(MaxDifference(decoded, 0, reference, 0, decoded.size() / 2), 1);
}

TEST_F(WmaReader, BufferReadsAndSeeksByPcmPosition)
{
    FileHolder file(wma);
    ASSERT_TRUE(file.opened);
    const WAVEFORMATEX provisional = Provisional();
    WMAObject reader(&provisional, 1);
    ASSERT_TRUE(reader.LoadInfo(file.file, nullptr));
    std::unique_ptr<ACMObject> copy(reader.Copy());
    std::unique_ptr<CACMBuffer> buffer(copy->NewBuffer(static_cast<CSeekMap*>(nullptr)));
    ASSERT_NE(nullptr, buffer);
    buffer->SetACMObject(copy.get());

    auto readAt = [&](std::uint64_t frame) {
        EXPECT_EQ(1, buffer->Seek(frame * 4)) << frame;
        int given = 0;
        BYTE* data = buffer->ReadAudioData(4000, given);
        EXPECT_EQ(4000, given) << frame;
        std::vector<std::int16_t> samples(static_cast<size_t>(given) / 2);
        for (size_t i = 0; data != nullptr && i < samples.size(); ++i)
            samples[i] = static_cast<std::int16_t>(data[2 * i] | (data[2 * i + 1] << 8));
        return samples;
    };
    for (std::uint64_t frame : {44100ull, 0ull, 88200ull})
    {
        const std::vector<std::int16_t> samples = readAt(frame);
        ASSERT_EQ(2000u, samples.size());
        EXPECT_LE(MaxDifference(samples, 0, reference, frame * 2, samples.size()), 1) << frame;
    }
    // Past the virtual size: refused.
    EXPECT_EQ(0, buffer->Seek(static_cast<std::uint64_t>(reader.GetDuration() + 2000) * 176400 / 1000));

    // The whole sound in memory equals the full decode.
    const int bytes = static_cast<int>(reference.size() * 2);
    ASSERT_EQ(1, buffer->FillShareBuffer(bytes));
    ASSERT_NE(nullptr, buffer->GetShareData());
    const BYTE* data = buffer->GetShareData()->Data();
    std::vector<std::int16_t> all(reference.size());
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<std::int16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    EXPECT_LE(MaxDifference(all, 0, reference, 0, all.size()), 1);
}
