// The MP3, FLAC and Ogg Vorbis readers decode to the samples the reference
// decoders give, seek to exact samples, sleep and wake, and read loop comments.
#include "TestEnv.h"
#include "fileutil/CFileObj.h"
#include "platform/lasterror.h"
#include "tonehub/sounds/NewPeaks.h"
#include "tonehub/sounds/CInitialLoad.h"
#include "tonehub/sounds/FLACObject.h"
#include "tonehub/sounds/MP3Object.h"
#include "tonehub/sounds/OGGObject.h"
#include "tonehub/sounds/TMusicInfo.h"

#include <gtest/gtest.h>

#include <cstring>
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

WAVEFORMATEX provisional(WORD tag)
{
    WAVEFORMATEX f{};
    f.wFormatTag = tag;
    f.nChannels = 2;
    f.nSamplesPerSec = 44100;
    f.wBitsPerSample = 16;
    f.nBlockAlign = 4;
    f.nAvgBytesPerSec = 16000;
    return f;
}

template <class Reader>
std::vector<char> readAll(Reader& reader, DWORD chunk = 10000)
{
    std::vector<char> out;
    std::vector<BYTE> buffer(chunk);
    for (;;)
    {
        const int got = reader.Read(buffer.data(), chunk);
        if (got <= 0)
            break;
        out.insert(out.end(), buffer.begin(), buffer.begin() + got);
    }
    return out;
}

// A two-tone stereo source of the given length, different in each channel.
std::string makeSource(const pvtest::TempDir& dir, const std::string& name, double seconds, int rate = 44100)
{
    const std::string path = dir.path() + "/" + name;
    const std::string cmd = "ffmpeg -v error -y -f lavfi -i 'sine=frequency=440:sample_rate=" + std::to_string(rate) +
                            ":duration=" + std::to_string(seconds) +
                            "' -f lavfi -i 'sine=frequency=660:sample_rate=" + std::to_string(rate) +
                            ":duration=" + std::to_string(seconds) +
                            "' -filter_complex '[0][1]amerge=inputs=2' -c:a pcm_s16le '" + path + "'";
    EXPECT_EQ(pvtest::run(cmd), 0);
    return path;
}

template <class Reader>
void expectSeeksLikeFullDecode(Reader& reader, const std::vector<char>& full, WORD block)
{
    for (std::uint64_t frame : {0ull, 1ull, 4095ull, 44100ull, 60000ull})
    {
        const std::uint64_t at = frame * block;
        if (at + 4096 > full.size())
            continue;
        ASSERT_EQ(reader.Seek(at), 1) << "frame " << frame;
        std::vector<BYTE> got(4096);
        ASSERT_EQ(reader.Read(got.data(), 4096), 4096) << "frame " << frame;
        EXPECT_EQ(std::memcmp(got.data(), full.data() + at, 4096), 0) << "frame " << frame;
    }
}
}

class LibraryReaders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* tool : {"ffmpeg", "lame", "mpg123", "flac", "oggenc", "oggdec", "vorbiscomment"})
            if (!pvtest::haveTool(tool))
                GTEST_SKIP() << tool << " is not installed";
    }
    pvtest::TempDir dir;
};

TEST_F(LibraryReaders, Mp3DecodesLikeMpg123AndSeeksToExactSamples)
{
    const std::string wav = makeSource(dir, "src.wav", 3.0);
    struct Case
    {
        const char* name;
        const char* lameArgs;
        DWORD rate;
    };
    // CBR, VBR with its Xing header, and a file resampled to 32 kHz.
    const Case cases[] = {{"cbr.mp3", "-b 128", 44100}, {"vbr.mp3", "-V 2", 44100},
                          {"rs.mp3", "--resample 32 -b 96", 32000}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string mp3 = dir.path() + "/" + c.name;
        const std::string raw = mp3 + ".raw";
        ASSERT_EQ(pvtest::run(std::string("lame --quiet ") + c.lameArgs + " '" + wav + "' '" + mp3 + "'"), 0);
        ASSERT_EQ(pvtest::run("mpg123 -q -s '" + mp3 + "' > '" + raw + "'"), 0);
        const std::string expected = pvtest::readFile(raw);
        ASSERT_GT(expected.size(), 100000u);

        FileHolder stream(mp3);
        ASSERT_TRUE(stream.opened);
        WAVEFORMATEX f = provisional(WAVE_FORMAT_MPEGLAYER3);
        MP3Object reader(&f, 1);
        ASSERT_TRUE(reader.LoadInfo(stream.file));
        EXPECT_EQ(reader.GetDestFormat()->nSamplesPerSec, c.rate);
        EXPECT_EQ(reader.GetDestFormat()->nBlockAlign, 4);
        EXPECT_EQ(reader.GetDestFormat()->nAvgBytesPerSec, c.rate * 4);

        const std::vector<char> full = readAll(reader);
        EXPECT_TRUE(reader.IsEOF());
        ASSERT_EQ(full.size(), expected.size());
        EXPECT_TRUE(std::memcmp(full.data(), expected.data(), full.size()) == 0);
        expectSeeksLikeFullDecode(reader, full, 4);

        // Length without a scan: the exact sample count.
        CSeekMap* seekMap = nullptr;
        NewPeaks* peaks = nullptr;
        IBeatMap* beatMap = nullptr;
        double length = 0.0;
        reader.ParseScanAndBuild(stream.file, seekMap, peaks, &length, nullptr, 0, 1000, 0, 0, 0, 0, 0, 0, beatMap,
                                 0, 0, 0, nullptr, nullptr);
        EXPECT_NEAR(length, full.size() / 4 * 1000.0 / c.rate, 0.001);

        // A copy takes the seek index and decodes the same samples.
        std::unique_ptr<ACMObject> copy(reader.Copy());
        ASSERT_NE(copy, nullptr);
        auto* other = static_cast<MP3Object*>(copy.get());
        ASSERT_TRUE(other->LoadInfo(stream.file));
        EXPECT_EQ(readAll(*other), full);
    }
}

TEST_F(LibraryReaders, Mp3SleepsAndWakesAtTheSamePlace)
{
    const std::string wav = makeSource(dir, "src.wav", 2.0);
    const std::string mp3 = dir.path() + "/s.mp3";
    ASSERT_EQ(pvtest::run("lame --quiet -b 128 '" + wav + "' '" + mp3 + "'"), 0);
    FileHolder stream(mp3);
    WAVEFORMATEX f = provisional(WAVE_FORMAT_MPEGLAYER3);
    MP3Object reader(&f, 1);
    ASSERT_TRUE(reader.LoadInfo(stream.file));
    const std::vector<char> full = readAll(reader);
    ASSERT_EQ(reader.Seek(0), 1);
    std::vector<BYTE> a(20000), b(20000);
    ASSERT_EQ(reader.Read(a.data(), 20000), 20000);
    reader.Sleep();
    ASSERT_EQ(reader.Read(b.data(), 20000), 20000);
    EXPECT_EQ(std::memcmp(b.data(), full.data() + 20000, 20000), 0);

    // A file gone while asleep leaves the reader closed.
    reader.Sleep(true);
    ASSERT_EQ(std::remove(mp3.c_str()), 0);
    EXPECT_EQ(reader.Read(b.data(), 100), 0);
    EXPECT_FALSE(reader.IsOpen());
}

TEST_F(LibraryReaders, Mp3WithTruncatedLastFrameStillGivesLengthOfWhatDecoded)
{
    const std::string wav = makeSource(dir, "src.wav", 1.0);
    const std::string mp3 = dir.path() + "/t.mp3";
    ASSERT_EQ(pvtest::run("lame --quiet -b 128 '" + wav + "' '" + mp3 + "'"), 0);
    std::string bytes = pvtest::readFile(mp3);
    bytes.resize(bytes.size() - 200);
    pvtest::writeFile(mp3, bytes);
    FileHolder stream(mp3);
    WAVEFORMATEX f = provisional(WAVE_FORMAT_MPEGLAYER3);
    MP3Object reader(&f, 1);
    ASSERT_TRUE(reader.LoadInfo(stream.file));
    const std::vector<char> full = readAll(reader);
    ASSERT_TRUE(reader.Seek(0));
    CSeekMap* seekMap = nullptr;
    NewPeaks* peaks = nullptr;
    IBeatMap* beatMap = nullptr;
    double length = 0.0;
    LONG processed = 0;
    int calls = 0;
    auto count = [](DWORD, void* user) {
        ++*static_cast<int*>(user);
        return 1;
    };
    // Peaks asked for: the scan decodes everything (the peak file itself may fail in this bare set-up).
    reader.ParseScanAndBuild(stream.file, seekMap, peaks, &length, &processed, 0, 1000, 0, 0, 1, 0, 0, 0, beatMap,
                             0, 0, 0, count, &calls);
    delete peaks;
    EXPECT_NEAR(length, full.size() * 1000.0 / 176400.0, 0.001);
    EXPECT_EQ(processed, static_cast<LONG>(full.size()));
    EXPECT_GT(calls, 0);
}

TEST_F(LibraryReaders, FlacDecodesLikeFlacToolAtEachDepth)
{
    struct Case
    {
        const char* name;
        const char* codec;
        WORD bits;
    };
    const Case cases[] = {{"s16.flac", "pcm_s16le", 16}, {"s24.flac", "pcm_s24le", 24}, {"u8.flac", "pcm_u8", 8}};
    const std::string wav16 = makeSource(dir, "src.wav", 3.0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string wav = dir.path() + "/" + c.name + ".wav";
        const std::string flacPath = dir.path() + "/" + c.name;
        const std::string raw = flacPath + ".raw";
        ASSERT_EQ(pvtest::run("ffmpeg -v error -y -i '" + wav16 + "' -c:a " + c.codec + " '" + wav + "'"), 0);
        ASSERT_EQ(pvtest::run("flac -s -f -o '" + flacPath + "' '" + wav + "'"), 0);
        // 8-bit raw output is signed; the reader stages unsigned bytes like WAV.
        ASSERT_EQ(pvtest::run("flac -s -d -f --force-raw-format --endian=little --sign=" +
                              std::string(c.bits == 8 ? "unsigned" : "signed") + " -o '" + raw + "' '" + flacPath +
                              "'"),
                  0);
        const std::string expected = pvtest::readFile(raw);

        FileHolder stream(flacPath);
        WAVEFORMATEX f = provisional(WAVE_FORMAT_FLAC_TAG);
        FLACObject reader(&f, 1);
        ASSERT_TRUE(reader.LoadInfo(stream.file));
        const WORD block = static_cast<WORD>(c.bits / 8 * 2);
        EXPECT_EQ(reader.GetDestFormat()->nBlockAlign, block);
        EXPECT_EQ(reader.GetDestFormat()->nAvgBytesPerSec, 44100u * block);
        const std::vector<char> full = readAll(reader, 1000);
        EXPECT_TRUE(reader.IsEOF());
        ASSERT_EQ(full.size(), expected.size());
        EXPECT_TRUE(std::memcmp(full.data(), expected.data(), full.size()) == 0);
        expectSeeksLikeFullDecode(reader, full, block);

        reader.Sleep();
        ASSERT_EQ(reader.Seek(0), 1);
        std::vector<BYTE> head(1000);
        ASSERT_EQ(reader.Read(head.data(), 1000), 1000);
        EXPECT_EQ(std::memcmp(head.data(), full.data(), 1000), 0);
        // A read of 1000 bytes keeps the rest of the decoded frame staged.
        EXPECT_GT(reader.StagedBytes(), 0u);
    }
}

TEST_F(LibraryReaders, OggDecodesLikeOggdecAndReadsComments)
{
    const std::string wav = makeSource(dir, "src.wav", 3.0);
    const std::string ogg = dir.path() + "/s.ogg";
    const std::string raw = dir.path() + "/s.raw";
    ASSERT_EQ(pvtest::run("oggenc -Q -q 4 -t 'A Title' -a 'Someone' -l 'The Album' -G Rock -d 1999 -N 7 -o '" +
                          ogg + "' '" + wav + "'"),
              0);
    ASSERT_EQ(pvtest::run("oggdec -Q -R -o '" + raw + "' '" + ogg + "'"), 0);
    const std::string expected = pvtest::readFile(raw);

    FileHolder stream(ogg);
    WAVEFORMATEX f = provisional(WAVE_FORMAT_OGG_TAG);
    OGGObject reader(&f, 1);
    TMusicInfo music;
    ASSERT_TRUE(reader.LoadInfo(stream.file, &music));
    EXPECT_STREQ(music.title, "A Title");
    EXPECT_STREQ(music.artist, "Someone");
    EXPECT_STREQ(music.album, "The Album");
    EXPECT_EQ(music.year, 1999);
    EXPECT_EQ(music.track, 7);
    // The genre table names Rock (see the ID3 tests' string file).
    EXPECT_EQ(music.genreIndex, 17);
    EXPECT_STREQ(music.genreText, "(17)");
    EXPECT_EQ(reader.GetLoopData()->loop, 0);

    const std::vector<char> full = readAll(reader);
    ASSERT_EQ(full.size(), expected.size());
    EXPECT_TRUE(std::memcmp(full.data(), expected.data(), full.size()) == 0);
    expectSeeksLikeFullDecode(reader, full, 4);

    reader.Sleep(true);
    ASSERT_EQ(reader.Seek(4000), 1);
    std::vector<BYTE> b(4000);
    ASSERT_EQ(reader.Read(b.data(), 4000), 4000);
    EXPECT_EQ(std::memcmp(b.data(), full.data() + 4000, 4000), 0);

    std::unique_ptr<ACMObject> copy(reader.Copy());
    ASSERT_NE(copy, nullptr);
}

TEST_F(LibraryReaders, OggLoopCommentsGiveTempoAndReachTheLoader)
{
    const std::string wav = makeSource(dir, "src.wav", 2.0);
    const std::string ogg = dir.path() + "/loop.ogg";
    ASSERT_EQ(pvtest::run("oggenc -Q -o '" + ogg + "' '" + wav + "'"), 0);
    ASSERT_EQ(pvtest::run("vorbiscomment -w -t LOOP=1 -t LOOPSAMPLES=88200 -t LOOPBEATS=4 -t LOOPKEY=5 "
                          "-t LOOPHASKEY=1 -t LOOPISMAJOR=1 -t LOOPTIMESIGNATURENUMERATOR=3 "
                          "-t LOOPTIMESIGNATUREDENOMINATOR=4 -t LOOPGENRE=Funk -t LOOPINSTRUMENT=Bass "
                          "-t 'GENRE=(17)' '" +
                          ogg + "'"),
              0);
    FileHolder stream(ogg);
    WAVEFORMATEX f = provisional(WAVE_FORMAT_OGG_TAG);
    OGGObject reader(&f, 1);
    TMusicInfo music;
    ASSERT_TRUE(reader.LoadInfo(stream.file, &music));
    const OggLoopData* loop = reader.GetLoopData();
    EXPECT_EQ(loop->loop, 1);
    EXPECT_DOUBLE_EQ(loop->tempo, 120.0);
    EXPECT_EQ(loop->beats, 4);
    EXPECT_EQ(loop->key, 5);
    EXPECT_EQ(loop->hasKey, 1);
    EXPECT_EQ(loop->isMajor, 1);
    EXPECT_EQ(loop->timeSigNumerator, 3);
    EXPECT_EQ(loop->timeSigDenominator, 4);
    EXPECT_STREQ(loop->genre, "Funk");
    EXPECT_STREQ(loop->instrument, "Bass");
    EXPECT_EQ(music.genreIndex, 17);
    EXPECT_STREQ(music.genreText, "(17)");

    // "LOOP" 0: none of the loop comments are read.
    ASSERT_EQ(pvtest::run("vorbiscomment -w -t LOOP=0 -t LOOPBEATS=4 -t 'GENRE=(1234)' '" + ogg + "'"), 0);
    FileHolder again(ogg);
    OGGObject plain(&f, 1);
    TMusicInfo music2;
    ASSERT_TRUE(plain.LoadInfo(again.file, &music2));
    EXPECT_EQ(plain.GetLoopData()->beats, 0);
    EXPECT_DOUBLE_EQ(plain.GetLoopData()->tempo, 0.0);
    EXPECT_STREQ(music2.genreText, "(1234)");
    EXPECT_EQ(music2.genreIndex, 255);
}

TEST_F(LibraryReaders, MissingFilesFailWithTheReadersCodes)
{
    const std::string path = dir.path() + "/none.flac";
    pvtest::writeFile(path, "not a flac file at all");
    FileHolder stream(path);
    WAVEFORMATEX f = provisional(WAVE_FORMAT_FLAC_TAG);
    FLACObject flacReader(&f, 1);
    EXPECT_FALSE(flacReader.LoadInfo(stream.file));
    EXPECT_EQ(GetLastError(), 0x20000109u);
    OGGObject oggReader(&f, 1);
    EXPECT_FALSE(oggReader.LoadInfo(stream.file, nullptr));
    EXPECT_EQ(GetLastError(), 0x2000011Bu);
    MP3Object mp3Reader(&f, 1);
    EXPECT_FALSE(mp3Reader.LoadInfo(stream.file));
    EXPECT_EQ(GetLastError(), 0x20000109u);
}
