// The tags a sound takes over when it loads a file: ID3v2 and ID3v1 tags of
// MP3 files written by id3v2, genre names of RIFF INFO chunks, and a
// recording made through an audio-file writer that is loaded back.
#include "sounds/SoundTestSupport.h"

#include "tonehub/mixer/BufferType.h"
#include "tonehub/mixer/EngineStringFile.h"
#include "tonehub/sounds/CConv2FileFormat.h"
#include "tonehub/sounds/CConv2FileObj.h"
#include "tonehub/sounds/CPCMSound.h"
#include "tonehub/sounds/NewPeaks.h"
#include "tonehub/sounds/TMusicInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace soundtest;

namespace
{
// Genre 13 has a localised name that differs from its English one.
const char* const kStrings = "ID3_Blues = Blues\nID3_Rock = Rock\nID3_Hip-Hop = Hip-Hop\nID3_Pop = Popmusik\n";

class Id3InLoader : public ::testing::Test
{
protected:
    Id3InLoader()
    {
        useStrings(kStrings);
    }
    ~Id3InLoader() override { SetEngineStringFilePath(nullptr); }

    void useStrings(const std::string& text)
    {
        mStrings = engine.file("strings" + std::to_string(mStringFiles++) + ".ini");
        pvtest::writeFile(mStrings, text);
        SetEngineStringFilePath(mStrings.c_str());
    }

    // A short MP3 made by lame from a sine.
    std::string mp3(const std::string& name)
    {
        const std::string wav = engine.file(name + ".wav");
        const std::string path = engine.file(name);
        MustRun("sox -n -r 44100 -b 16 -c 2 '" + wav + "' synth 1.5 sine 440");
        MustRun("lame --quiet -b 128 '" + wav + "' '" + path + "'");
        return path;
    }

    // Loads path into sound and returns its music info.
    TMusicInfo load(CPCMSound& sound, const std::string& path)
    {
        TMusicInfo music;
        EXPECT_EQ(sound.EasyLoad(path.c_str(), 0, 0), 1) << path;
        EXPECT_NE(sound.GetMusicInfo(), nullptr);
        sound.GetMusicInfo(music);
        return music;
    }

    // The total size of the ID3v2 tag at the start of a file.
    static int id3v2Size(const std::string& path)
    {
        const std::vector<char> bytes = ReadBytes(path);
        if (bytes.size() < 10 || std::memcmp(bytes.data(), "ID3", 3) != 0)
            return 0;
        const auto b = [&](int i) { return static_cast<int>(static_cast<unsigned char>(bytes[i]) & 0x7F); };
        return 10 + ((b(6) << 21) | (b(7) << 14) | (b(8) << 7) | b(9));
    }

    SoundEngineFixture engine;

private:
    std::string mStrings;
    int mStringFiles = 0;
};

bool haveTagTools()
{
    return pvtest::haveTool("lame") && pvtest::haveTool("id3v2") && pvtest::haveTool("sox");
}
}

TEST_F(Id3InLoader, Id3v2TagFillsTheMusicInfoAndLeavesTheAudioAlone)
{
    if (!haveTagTools())
        GTEST_SKIP() << "lame, id3v2 or sox is not installed";
    const std::string plain = mp3("plain.mp3");
    const std::string tagged = engine.file("tagged.mp3");
    MustRun("cp '" + plain + "' '" + tagged + "'");
    MustRun("id3v2 -2 -t 'A title' -a 'An artist' -g 17 '" + tagged + "'");
    ASSERT_GT(id3v2Size(tagged), 10);

    CPCMSound reference;
    load(reference, plain);
    CPCMSound sound;
    const TMusicInfo music = load(sound, tagged);
    EXPECT_STREQ(music.title, "A title");
    EXPECT_STREQ(music.artist, "An artist");
    // A "(17)" frame keeps its text; the index names the genre.
    EXPECT_EQ(music.genreIndex, 17);
    EXPECT_STREQ(music.genreText, "(17)");
    EXPECT_STREQ(music.album, "");
    EXPECT_EQ(music.tagType, kTagID3v2);
    EXPECT_EQ(music.tagSize, id3v2Size(tagged));
    // Reading the tag does not move the decoder off the audio.
    EXPECT_GT(sound.Length(0, 0.0, 0), 1400.0);
    EXPECT_EQ(sound.NumSamples(), reference.NumSamples());
    EXPECT_TRUE(SamePcm(PlayWhole(sound), PlayWhole(reference), 4));
}

TEST_F(Id3InLoader, Id3v2WinsAndId3v1FillsWhatIsMissing)
{
    if (!haveTagTools())
        GTEST_SKIP() << "lame, id3v2 or sox is not installed";
    const std::string path = mp3("both.mp3");
    MustRun("id3v2 -1 -t 'Old title' -A 'Old album' -g 13 -y 1999 -T 7 '" + path + "'");
    MustRun("id3v2 -2 -t 'New title' -a 'New artist' '" + path + "'");
    const std::vector<char> bytes = ReadBytes(path);
    ASSERT_GT(bytes.size(), 128u);
    ASSERT_EQ(std::string(bytes.end() - 128, bytes.end() - 125), "TAG");
    ASSERT_GT(id3v2Size(path), 10);

    CPCMSound sound;
    const TMusicInfo music = load(sound, path);
    EXPECT_STREQ(music.title, "New title");
    EXPECT_STREQ(music.artist, "New artist");
    EXPECT_STREQ(music.album, "Old album");
    // The version 1 genre comes with its localised name.
    EXPECT_EQ(music.genreIndex, 13);
    EXPECT_STREQ(music.genreText, "Popmusik");
    EXPECT_EQ(music.year, 1999);
    EXPECT_EQ(music.track, 7);
    EXPECT_EQ(music.tagType, kTagID3v2);
    EXPECT_EQ(music.tagSize, id3v2Size(path));

    // With the version 1 tag alone, its texts and genre name are taken.
    const std::string only = mp3("v1.mp3");
    MustRun("id3v2 -1 -t 'Only title' -g 17 '" + only + "'");
    CPCMSound other;
    const TMusicInfo v1 = load(other, only);
    EXPECT_STREQ(v1.title, "Only title");
    EXPECT_EQ(v1.genreIndex, 17);
    EXPECT_STREQ(v1.genreText, "Rock");
    EXPECT_EQ(v1.tagType, kTagID3v1);
    EXPECT_EQ(v1.tagSize, 128);
}

TEST_F(Id3InLoader, RiffInfoGenresUseTheGenreNames)
{
    // notSupported: the text of "ID3_not_supported" in the string file (none: the key is missing).
    struct Case
    {
        const char* text;
        const char* notSupported;
        int index;
        const char* genreText;
    };
    const Case cases[] = {
        {"Rock", nullptr, 17, "(17)"},
        {"rOCK", nullptr, 17, "(17)"},
        {"(13)", nullptr, 13, "(13)"},
        {"(13)", "Not supported", 13, "(13)"},
        {"(13)", "", 13, "Popmusik"},
        {"(300)", nullptr, 255, "(300)"},
        {"Polka Jive", nullptr, 255, "Polka Jive"},
    };
    std::string pcm(4000, '\0');
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " / " + (c.notSupported != nullptr ? c.notSupported : "<no key>"));
        useStrings(std::string(kStrings) +
                   (c.notSupported != nullptr ? std::string("ID3_not_supported = ") + c.notSupported + "\n" : ""));
        std::string genre = c.text;
        genre += '\0';
        std::string list = "INFOIGNR";
        Put32(list, static_cast<std::uint32_t>(genre.size()));
        list += genre;
        if (genre.size() % 2 == 1)
            list += '\0';
        const std::string path = engine.file("g" + std::to_string(n++) + ".wav");
        pvtest::writeFile(path, WaveFile(PcmFmt(WAVE_FORMAT_PCM, 2, 44100, 16), {{"data", pcm}, {"LIST", list}}));
        CPCMSound sound;
        const TMusicInfo music = load(sound, path);
        EXPECT_EQ(music.genreIndex, c.index);
        EXPECT_STREQ(music.genreText, c.genreText);
        EXPECT_EQ(music.tagType, kTagRiffInfo);
    }
}

TEST_F(Id3InLoader, RecordingThroughAWaveWriterIsLoadedBack)
{
    const std::string path = engine.file("take.wav");
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = 2;
    f.nSamplesPerSec = 44100;
    f.wBitsPerSample = 16;
    f.nBlockAlign = 4;
    f.nAvgBytesPerSec = 176400;
    CConv2FileObj* writer = NewCConv2FileObj(kConvWav, -1);
    ASSERT_NE(writer, nullptr);
    CConv2FileFormat target(WAVE_FORMAT_PCM);
    WAVEFORMATEX source = f;
    if (writer->Create(path.c_str(), &target, &source, nullptr) == 0)
    {
        DeleteRefObject(&writer);
        FAIL() << "the writer could not create " << path;
    }

    CPCMSound sound;
    // The sound takes the writer over.
    ASSERT_EQ(sound.Record(kRecordStart, &f, nullptr, 1, 0, false, writer), 1);
    std::vector<char> all;
    int frames = 0;
    for (int i = 0; i < 10; ++i)
    {
        std::vector<char> block(4410 * 4 + 3);
        for (int k = 0; k < 4410; ++k)
        {
            const auto v = static_cast<std::int16_t>(9000 * std::sin((frames + k) * 0.03));
            std::memcpy(&block[4 * static_cast<size_t>(k)], &v, 2);
            std::memcpy(&block[4 * static_cast<size_t>(k) + 2], &v, 2);
        }
        _bufferType b;
        b.format = &f;
        b.data = block.data();
        b.byteLength = static_cast<DWORD>(block.size());
        ASSERT_EQ(sound.WriteData(&b), kRenderDone);
        // Only whole frames are written.
        EXPECT_EQ(b.byteLength, 4410u * 4);
        all.insert(all.end(), block.begin(), block.begin() + 4410 * 4);
        frames += 4410;
    }
    ASSERT_EQ(sound.Record(kRecordFinish, nullptr, nullptr, 0, 0, false, nullptr), 1);

    EXPECT_EQ(pvtest::capture("soxi -s '" + path + "'"), std::to_string(frames) + "\n");
    MustRun("sox '" + path + "' -t raw '" + path + ".raw'");
    EXPECT_TRUE(ReadBytes(path + ".raw") == all);
    EXPECT_EQ(sound.NumSamples(), static_cast<DWORD>(frames));
    EXPECT_NEAR(sound.GetLoopEnd(), frames / 44.1, 1e-6);
    ASSERT_NE(sound.GetNewPeaks(), nullptr);
    EXPECT_TRUE(SamePcm(PlayWhole(sound), all, 4));
}
