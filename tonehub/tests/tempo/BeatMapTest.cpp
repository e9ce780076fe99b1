#include "tonehub/tempo/BeatMap.h"

#include "fileutil/CFileObj.h"
#include "tonehub/sounds/EngineTempFolder.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

WAVEFORMATEX pcm16(int rate, int channels)
{
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = static_cast<WORD>(channels);
    f.nSamplesPerSec = static_cast<DWORD>(rate);
    f.wBitsPerSample = 16;
    f.nBlockAlign = static_cast<WORD>(2 * channels);
    f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
    return f;
}

// Analyses the samples as the sound at soundPath (which names the ".mbt").
bool analyse(BeatMap& map, const std::string& soundPath, const std::vector<std::int16_t>& samples, int rate,
             int channels)
{
    pvtest::writeFile(soundPath, "sound");
    auto* file = new CFileObj();
    EXPECT_NE(file->Open(soundPath.c_str(), 0, 0), 0);
    const bool started = map.StartBeatMapGeneration(file, pcm16(rate, channels));
    DeleteRefObject(&file);
    if (!started)
        return false;
    const int frames = static_cast<int>(samples.size()) / channels;
    for (int at = 0; at < frames; at += 4410)
        map.AddBeatMapAudio(samples.data() + static_cast<size_t>(at) * channels, std::min(4410, frames - at));
    return map.EndBeatMapGeneration();
}

std::vector<std::int16_t> soxRaw(const pvtest::TempDir& dir, const std::string& name, const std::string& effects,
                                 int rate = 44100)
{
    const std::string path = dir.file(name + ".raw");
    const std::string command = "sox -n -r " + std::to_string(rate) + " -c 1 -b 16 -e signed-integer -t raw '" +
                                path + "' " + effects;
    EXPECT_EQ(pvtest::run(command), 0) << command;
    const std::string bytes = pvtest::readFile(path);
    std::vector<std::int16_t> out(bytes.size() / 2);
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}

// A hand-made ".mbt": transients and beats at the given times.
std::string mbt(const std::vector<double>& transients, const std::vector<double>& beats, float version = 1.0f,
                std::int32_t transientCount = -1, std::int32_t beatCount = -1)
{
    std::string file(36, '\0');
    const float tempo = 120.0f;
    const std::int32_t t = transientCount >= 0 ? transientCount : static_cast<std::int32_t>(transients.size());
    const std::int32_t b = beatCount >= 0 ? beatCount : static_cast<std::int32_t>(beats.size());
    std::memcpy(file.data(), &version, 4);
    std::memcpy(file.data() + 4, &tempo, 4);
    std::memcpy(file.data() + 8, &t, 4);
    std::memcpy(file.data() + 12, &b, 4);
    file[24] = 3;
    file[25] = 1;
    const float keyAccuracy = 0.9f;
    std::memcpy(file.data() + 28, &keyAccuracy, 4);
    for (double time : transients)
    {
        char r[16] = {};
        std::memcpy(r, &time, 8);
        file.append(r, 16);
    }
    for (double time : beats)
    {
        char r[16] = {};
        std::memcpy(r, &time, 8);
        std::memcpy(r + 8, &tempo, 4);
        file.append(r, 16);
    }
    return file;
}

class BeatMapTest : public ::testing::Test
{
protected:
    void SetUp() override { SetTempSndPath(temp.path().c_str()); }
    void TearDown() override { SetTempSndPath(nullptr); }

    pvtest::IsolatedHome home;
    pvtest::TempDir temp;
    pvtest::TempDir sounds;
};
} // namespace

TEST_F(BeatMapTest, TheSoundsGetTheirBeatMapsFromHere)
{
    ASSERT_TRUE(BeatMapAvailable());
    IBeatMap* map = NewBeatMap();
    EXPECT_NE(dynamic_cast<BeatMap*>(map), nullptr);
    delete map;
}

TEST_F(BeatMapTest, ClickTrackAt120BeatsPerMinute)
{
    if (!pvtest::haveTool("sox"))
        GTEST_SKIP() << "sox is not installed";
    const auto clicks = soxRaw(sounds, "clicks", "synth 0.02 sine 1000 pad 0 0.48 repeat 39");
    BeatMap map;
    const std::string sound = sounds.file("clicks.wav");
    ASSERT_TRUE(analyse(map, sound, clicks, 44100, 1));
    ASSERT_TRUE(map.IsLoaded());
    EXPECT_NEAR(map.GetTempo(), 120.0, 1.0);
    EXPECT_GE(map.GetNumBeats(), 38);
    EXPECT_LE(map.GetNumBeats(), 40);
    EXPECT_NEAR(map.MilsPerBeat(), 500.0, 15.0);
    ASSERT_TRUE(map.OpenBeatMap());
    BeatData previous{};
    ASSERT_TRUE(map.GetBeatData(0, &previous));
    EXPECT_NEAR(std::fmod(previous.time + 250.0, 500.0), 250.0, 15.0) << previous.time;
    for (int i = 1; i < map.GetNumBeats(); ++i)
    {
        BeatData beat{};
        ASSERT_TRUE(map.GetBeatData(i, &beat));
        EXPECT_NEAR(beat.time - previous.time, 500.0, 15.0) << i;
        EXPECT_NEAR(beat.tempo, 120.0, 4.0) << i;
        previous = beat;
    }
    map.CloseBeatMap();
    EXPECT_GE(map.GetNumTransients(), 38);
    TransientData transient{};
    EXPECT_EQ(map.GetTransientIndex(4990.0, false, &transient), 10);
    EXPECT_NEAR(transient.time, 5000.0, 15.0);

    // The file, read by another program: header, then 16-byte records.
    char path[260] = {};
    auto* file = new CFileObj();
    ASSERT_NE(file->Open(sound.c_str(), 0, 0), 0);
    map.GenerateBeatFileName(file, path);
    DeleteRefObject(&file);
    EXPECT_EQ(std::string(path), std::string(map.GetBeatMapFileName()));
    EXPECT_EQ(path, temp.path() + sound + ".mbt");
    const std::string script =
        "import struct,sys\n"
        "d=open(sys.argv[1],'rb').read()\n"
        "v,tempo,t,b,fd,acc,key,major,kacc,bpm=struct.unpack('<ffiiifBB2xfi',d[:36])\n"
        "assert v==1.0 and len(d)==36+16*(t+b), (v,len(d),t,b)\n"
        "beats=[struct.unpack('<dff',d[36+16*(t+i):52+16*(t+i)]) for i in range(b)]\n"
        "print(round(tempo), b, bpm, round(beats[1][0]-beats[0][0]))\n";
    pvtest::writeFile(sounds.file("check.py"), script);
    if (pvtest::haveTool("python3"))
    {
        const std::string printed = pvtest::capture("python3 '" + sounds.file("check.py") + "' '" + path + "'");
        EXPECT_EQ(printed.substr(0, 4), "120 ") << printed;
    }
}

TEST_F(BeatMapTest, KeyOfACMajorChord)
{
    if (!pvtest::haveTool("sox"))
        GTEST_SKIP() << "sox is not installed";
    const auto chord = soxRaw(sounds, "chord", "synth 10 sine 261.63 sine 329.63 sine 392 remix 1-3 vol 0.3");
    BeatMap map;
    ASSERT_TRUE(analyse(map, sounds.file("chord.wav"), chord, 44100, 1));
    EXPECT_EQ(map.GetKey(), 3); // C, counted from A
    EXPECT_TRUE(map.IsMajor());
    EXPECT_TRUE(map.HasKey());
    EXPECT_GT(map.GetPercentKeyAccuracy(), 0.7f);
    char name[35];
    GetKeyStr(name, map.GetKey(), map.IsMajor(), false);
    EXPECT_STREQ(name, "C");
}

TEST_F(BeatMapTest, SoundsWithoutBeatsGiveAHeaderOnly)
{
    std::mt19937 random(11);
    std::uniform_int_distribution<int> noise(-8000, 8000);
    std::vector<std::int16_t> hiss(44100 * 3);
    for (auto& s : hiss)
        s = static_cast<std::int16_t>(noise(random));
    std::vector<std::int16_t> shortSound(1000, 1000); // under one analysis block
    for (const auto* samples : {&hiss, &shortSound})
    {
        BeatMap map;
        ASSERT_TRUE(analyse(map, sounds.file("quiet.wav"), *samples, 44100, 1));
        EXPECT_EQ(map.GetNumBeats(), 0);
        EXPECT_EQ(map.GetNumTransients(), 0);
        EXPECT_EQ(map.GetTempo(), 0.0);
        EXPECT_FALSE(map.HasKey());
        EXPECT_EQ(map.GetKey(), 0);
        EXPECT_TRUE(map.IsMajor());
        EXPECT_EQ(fs::file_size(map.GetBeatMapFileName()), 36u);
        EXPECT_EQ(map.LastBeatTime(nullptr), -1.0);
        EXPECT_EQ(map.FirstBeatTime(nullptr), -1.0);
    }
}

TEST_F(BeatMapTest, LoadRefusesFilesThatDoNotAddUp)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        bool loads;
    };
    std::string oneLonger = mbt({}, {0, 10});
    oneLonger.append(16, '\0');
    const Case cases[] = {
        {"good", mbt({5}, {0, 10}), true},
        {"short", mbt({}, {}).substr(0, 35), false},
        {"version2", mbt({}, {0}, 2.0f), false},
        {"longer", oneLonger, false},
    };
    for (const Case& c : cases)
    {
        const std::string path = sounds.file(std::string(c.name) + ".mbt");
        pvtest::writeFile(path, c.bytes);
        BeatMap map;
        EXPECT_EQ(map.LoadBeatMap(path.c_str()), c.loads) << c.name;
        EXPECT_EQ(map.IsLoaded(), c.loads) << c.name;
        EXPECT_FALSE(map.IsOpen());
    }
    // A -1 transient count written by hand: the header's counts decide, not the size.
    std::string negative = mbt({}, {0, 10, 20});
    const std::int32_t minusOne = -1, four = 4;
    std::memcpy(negative.data() + 8, &minusOne, 4);
    std::memcpy(negative.data() + 12, &four, 4);
    pvtest::writeFile(sounds.file("neg.mbt"), negative);
    BeatMap map;
    EXPECT_FALSE(map.LoadBeatMap(sounds.file("neg.mbt").c_str()));
}

TEST_F(BeatMapTest, IndexSearchesOverBeatsAndTransients)
{
    const std::string path = sounds.file("grid.mbt");
    pvtest::writeFile(path, mbt({1, 2, 3, 4, 5, 6, 7, 8}, {0, 10, 20, 30, 40}));
    BeatMap map;
    ASSERT_TRUE(map.LoadBeatMap(path.c_str()));
    EXPECT_EQ(map.MilsPerBeat(), 10.0);
    struct Case
    {
        double time;
        int index;
        int indexBefore;
    };
    const Case cases[] = {{25, 3, 2}, {20, 2, 1}, {45, 5, 4}, {-5, 1, 0}, {0, 1, 0}};
    for (bool open : {false, true})
    {
        if (open)
        {
            ASSERT_TRUE(map.OpenBeatMap());
        }
        for (const Case& c : cases)
        {
            BeatData beat{};
            EXPECT_EQ(map.GetBeatIndex(c.time, false, &beat), c.index) << c.time;
            const int before = map.GetBeatIndex(c.time, true, &beat);
            EXPECT_EQ(before, c.indexBefore) << c.time;
            EXPECT_EQ(beat.time, 10.0 * before) << c.time;
        }
    }
    map.CloseBeatMap();
    BeatData beat{};
    EXPECT_FALSE(map.GetBeatData(-1, &beat));
    EXPECT_FALSE(map.GetBeatData(5, &beat));
    EXPECT_EQ(map.LastBeatTime(&beat), 40.0);
    // More transients than beats: the transient search uses its own count.
    TransientData transient{};
    EXPECT_EQ(map.GetTransientIndex(6.5, false, &transient), 6);
    EXPECT_EQ(transient.time, 7.0);
    EXPECT_EQ(map.GetTransientIndex(100.0, false, nullptr), 8);
}

TEST_F(BeatMapTest, MovingAdoptsAnExistingFileOrTakesItsOwnAlong)
{
    const std::string path = sounds.file("a.mbt");
    pvtest::writeFile(path, mbt({}, {0, 10}));
    BeatMap map;
    ASSERT_TRUE(map.LoadBeatMap(path.c_str()));
    BeatMap copy(map);
    EXPECT_TRUE(copy.IsLoaded());
    EXPECT_EQ(copy.GetNumBeats(), 2);

    const std::string existing = sounds.file("b.mbt");
    pvtest::writeFile(existing, mbt({}, {0, 10, 20}));
    EXPECT_TRUE(map.MoveBeatFile(existing.c_str()));
    EXPECT_EQ(std::string(map.GetBeatMapFileName()), existing);
    EXPECT_TRUE(fs::exists(path));

    const std::string fresh = sounds.file("c.mbt");
    EXPECT_TRUE(copy.MoveBeatFile(fresh.c_str()));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(fs::exists(fresh));
    BeatData beat{};
    EXPECT_TRUE(copy.GetBeatData(1, &beat));
    copy.DeleteBeatMapFile();
    EXPECT_FALSE(fs::exists(fresh));
}

TEST(BeatMapKeys, KeyNamesAndTheirParsing)
{
    char out[35];
    GetKeyStr(out, 14, false, true);
    EXPECT_STREQ(out, "B Minor");
    GetKeyStr(out, -3, true, false);
    EXPECT_STREQ(out, "A");
    GetKeyStr(out, 11, true, true);
    EXPECT_STREQ(out, "Ab Major");

    struct Case
    {
        const char* text;
        bool exact;
        bool parses;
        int key;
    };
    const Case cases[] = {
        {"bbm", false, true, 1}, {"BBM", false, true, 1}, {"bbm", true, false, 0}, {"c", true, true, 3},
        {"H", false, false, 0},  {"F#", true, true, 9},   {"Gb", false, true, 9},  {"E minor", false, true, 7},
        {"Ab", true, true, 11},  {"D", true, true, 5},
    };
    for (const Case& c : cases)
    {
        int key = -1;
        EXPECT_EQ(ParseKeyStr(c.text, key, c.exact), c.parses) << c.text;
        if (c.parses)
        {
            EXPECT_EQ(key, c.key) << c.text;
        }
    }
}
