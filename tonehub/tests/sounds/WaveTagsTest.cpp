// What the loader takes from a WAV file beside its samples: the INFO list's
// texts and the "acid" loop chunk's tempo, key and meter.
#include "sounds/SoundTestSupport.h"

#include "tonehub/sounds/CPCMSound.h"
#include "tonehub/sounds/TMusicInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

using namespace soundtest;

namespace
{
class WaveTags : public ::testing::Test
{
protected:
    SoundEngineFixture engine;

    std::string write(const std::string& name, const std::string& bytes)
    {
        const std::string path = engine.file(name);
        std::ofstream out(path, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    static std::string sub(const std::string& id, const std::string& text)
    {
        std::string s = id;
        Put32(s, static_cast<std::uint32_t>(text.size()));
        s += text;
        if (text.size() % 2 == 1)
            s += '\0';
        return s;
    }

    // Two seconds of 44100 Hz mono silence with an "acid" chunk.
    std::string acid(std::uint32_t flags, unsigned root, std::uint32_t beats, float tempo)
    {
        std::string chunk;
        Put32(chunk, flags);
        Put16(chunk, root);
        Put16(chunk, 0);
        Put32(chunk, 0);
        Put32(chunk, beats);
        Put16(chunk, 8); // denominator
        Put16(chunk, 6); // numerator
        std::uint32_t bits;
        std::memcpy(&bits, &tempo, 4);
        Put32(chunk, bits);
        return WaveFile(PcmFmt(1, 1, 44100, 16), {{"acid", chunk}, {"data", std::string(176400, '\0')}});
    }
};
}

TEST_F(WaveTags, InfoListTexts)
{
    std::string info = "INFO";
    info += sub("INAM", std::string("Title\0", 6));
    info += sub("IART", "Artist");
    info += sub("IPRD", "Album");
    info += sub("ICRD", "1999-05-01");
    info += sub("ITRK", "3/12");
    info += sub("IGNR", "(17)");
    info += sub("ICOP", "(c) us");
    info += sub("ZZZZ", "ignored");
    const std::string path =
        write("info.wav", WaveFile(PcmFmt(1, 1, 8000, 16), {{"LIST", info}, {"data", std::string(800, '\0')}}));
    CPCMSound sound;
    ASSERT_EQ(sound.EasyLoad(path.c_str(), 1, 0), 1);
    ASSERT_NE(sound.GetMusicInfo(), nullptr);
    TMusicInfo m;
    sound.GetMusicInfo(m);
    EXPECT_STREQ(m.title, "Title");
    EXPECT_STREQ(m.artist, "Artist");
    EXPECT_STREQ(m.album, "Album");
    EXPECT_EQ(m.year, 1999);
    EXPECT_EQ(m.track, 3);
    EXPECT_EQ(m.totalTracks, 12);
    EXPECT_EQ(m.genreIndex, 17);
    EXPECT_STREQ(m.genreText, "(17)");
    EXPECT_STREQ(m.copyright, "(c) us");
    EXPECT_EQ(m.tagType, kTagRiffInfo);

    struct Track
    {
        const char* text;
        int track;
        int total;
    };
    for (const Track& t : {Track{"0/0", -1, -1}, Track{"7/", 7, -1}, Track{"150", -1, -1}})
    {
        SCOPED_TRACE(t.text);
        std::string list = "INFO" + sub("ITRK", t.text);
        const std::string p =
            write("t.wav", WaveFile(PcmFmt(1, 1, 8000, 16), {{"LIST", list}, {"data", std::string(80, '\0')}}));
        CPCMSound s;
        ASSERT_EQ(s.EasyLoad(p.c_str(), 1, 0), 1);
        EXPECT_EQ(s.GetMusicInfo()->track, t.track);
        EXPECT_EQ(s.GetMusicInfo()->totalTracks, t.total);
    }
}

TEST_F(WaveTags, TagsWrittenByFfmpeg)
{
    const std::string source = engine.file("s.wav");
    MustRun("sox -n -r 8000 -b 16 -c 1 '" + source + "' synth 0.2 sine 440");
    const std::string path = engine.file("tagged.wav");
    MustRun("ffmpeg -nostdin -loglevel error -i '" + source +
            "' -metadata title='Night Ride' -metadata artist=Someone -metadata comment=Notes '" + path + "'");
    CPCMSound sound;
    ASSERT_EQ(sound.EasyLoad(path.c_str(), 1, 0), 1);
    ASSERT_NE(sound.GetMusicInfo(), nullptr);
    EXPECT_STREQ(sound.GetMusicInfo()->title, "Night Ride");
    EXPECT_STREQ(sound.GetMusicInfo()->artist, "Someone");
    EXPECT_STREQ(sound.GetMusicInfo()->comment, "Notes");
}

TEST_F(WaveTags, AcidLoopTempo)
{
    struct Case
    {
        float stored;
        double expected;
    };
    // Four beats in exactly two seconds compute to 120.
    for (const Case& c : {Case{120.0f, 120.0}, Case{0.0f, 120.0}, Case{70.0f, 70.0}, Case{110.0f, 120.0}})
    {
        SCOPED_TRACE(c.stored);
        const std::string path = write("loop.wav", acid(2, 60, 4, c.stored));
        CPCMSound sound;
        ASSERT_EQ(sound.EasyLoad(path.c_str(), 1, 0), 1);
        EXPECT_NEAR(sound.GetAcidTempo(), c.expected, 1e-3);
        EXPECT_EQ(sound.GetSoundNumBeats(), 4);
        EXPECT_EQ(sound.GetSoundMeterNumerator(), 6);
        EXPECT_EQ(sound.GetSoundMeterDenominator(), 8);
        EXPECT_TRUE(sound.GetAcidHasRootNote());
        EXPECT_EQ(sound.GetAcidRootNote(), (60 + 3) % 12);
        EXPECT_FALSE(sound.GetSoundIsOneShot());
        // The tempo in 6/8 counts in eighth notes: normalised to quarters.
        EXPECT_NEAR(sound.GetSoundTempo(true, false), c.expected * 4 / 8, 1e-3);
        EXPECT_NEAR(sound.GetSoundTempo(false, false), c.expected, 1e-3);
    }
    CPCMSound none;
    EXPECT_EQ(none.GetSoundTempo(false, true), 0.0);
    EXPECT_EQ(none.GetSoundTempo(true, false), 120.0);
}
