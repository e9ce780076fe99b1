#include "tonehub/effects/GuitarTuner.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
// A sine from sox as 16-bit signed little-endian samples.
std::vector<std::int16_t> soxSine(const pvtest::TempDir& dir, int rate, double hz, int channels, double seconds = 0.5)
{
    const std::string path = dir.file("sine-" + std::to_string(rate) + "-" + std::to_string(hz) + ".raw");
    const std::string command = "sox -n -r " + std::to_string(rate) + " -c " + std::to_string(channels) +
                                " -b 16 -e signed-integer -t raw '" + path + "' synth " + std::to_string(seconds) +
                                " sine " + std::to_string(hz) + " vol 0.5";
    EXPECT_EQ(pvtest::run(command), 0) << command;
    const std::string bytes = pvtest::readFile(path);
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

struct Reading
{
    bool found = false;
    double frequency = 0.0;
    LONG key = -1;
    LONG index = -1;
    double cents = 0.0;
    std::string name;
};

Reading read(GuitarTuner& tuner)
{
    Reading r;
    char* name = nullptr;
    r.found = tuner.GetTuningInfo(&r.frequency, &r.key, &r.index, &r.cents, &name);
    if (name)
        r.name = name;
    return r;
}
} // namespace

TEST(GuitarTuner, FrameLengthFollowsTheRate)
{
    EXPECT_EQ(GuitarTuner::FrameLengthForRate(44100), 3192);
    EXPECT_EQ(GuitarTuner::FrameLengthForRate(48000), 3474);
    EXPECT_EQ(GuitarTuner::FrameLengthForRate(96000), 6948);
}

TEST(GuitarTuner, SoxSinesGiveTheirNotesAtBothRates)
{
    if (!pvtest::haveTool("sox"))
        GTEST_SKIP() << "sox is not installed";
    pvtest::TempDir dir;
    struct Case
    {
        int rate;
        double hz;
        const char* name;
        LONG key;
        LONG index;
        double cents;
        double noteFrequency;
    };
    const Case cases[] = {
        {44100, 440.0, "A", 49, 0, 0.0, 440.0},
        {48000, 440.0, "A", 49, 0, 0.0, 440.0},
        {44100, 452.0, "A", 49, 0, 46.58, 440.0},
        {48000, 452.0, "A", 49, 0, 46.58, 440.0},
        {44100, 454.0, "A#", 50, 1, -45.79, 466.1638},
        {48000, 454.0, "A#", 50, 1, -45.79, 466.1638},
        {44100, 261.63, "C", 40, 3, 0.0, 261.6256},
        {48000, 82.41, "E", 20, 7, 0.0, 82.4069}, // the low E string
    };
    for (const Case& c : cases)
    {
        GuitarTuner tuner(c.rate);
        for (std::int16_t s : soxSine(dir, c.rate, c.hz, 1))
            tuner.AddSample(s / 32768.0);
        const Reading r = read(tuner);
        ASSERT_TRUE(r.found) << c.rate << " " << c.hz;
        EXPECT_EQ(r.name, c.name) << c.rate << " " << c.hz;
        EXPECT_EQ(r.key, c.key) << c.rate << " " << c.hz;
        EXPECT_EQ(r.index, c.index);
        EXPECT_NEAR(r.cents, c.cents, 2.0) << c.rate << " " << c.hz;
        EXPECT_NEAR(r.frequency, c.noteFrequency, 0.01);
    }
}

TEST(GuitarTuner, QueuedBlocksAreAnalysedByTheWorker)
{
    if (!pvtest::haveTool("sox"))
        GTEST_SKIP() << "sox is not installed";
    pvtest::TempDir dir;
    std::vector<std::int16_t> stereo = soxSine(dir, 48000, 454.0, 2);
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = 48000;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 4;
    format.nAvgBytesPerSec = 48000 * 4;

    GuitarTuner tuner(48000);
    EXPECT_FALSE(read(tuner).found);
    const int frames = static_cast<int>(stereo.size() / 2);
    for (int at = 0; at < frames; at += 512)
        tuner.AddSample(format, reinterpret_cast<char*>(stereo.data() + 2 * at), std::min(512, frames - at));
    // The worker runs on its own; the bound only ends a broken run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    Reading r;
    while (!(r = read(tuner)).found && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_TRUE(r.found);
    EXPECT_EQ(r.name, "A#");
    EXPECT_NEAR(r.cents, -45.79, 2.0);
}

TEST(GuitarTuner, SilenceAndNoiseHaveNoPitch)
{
    GuitarTuner silent(44100);
    for (int i = 0; i < 3192 * 2; ++i)
        silent.AddSample(0.0);
    EXPECT_FALSE(read(silent).found);

    GuitarTuner noisy(44100);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> noise(-0.5, 0.5);
    for (int i = 0; i < 3192 * 2; ++i)
        noisy.AddSample(noise(random));
    EXPECT_FALSE(read(noisy).found);
}

TEST(GuitarTuner, ResetKeepsTheResultForTheSameRateAndIgnoresBadRates)
{
    GuitarTuner tuner(44100);
    for (int i = 0; i < 3192; ++i)
        tuner.AddSample(0.5 * std::sin(2.0 * M_PI * 220.0 * i / 44100.0));
    ASSERT_TRUE(read(tuner).found);
    tuner.Reset(0);
    tuner.Reset(-5);
    tuner.Reset(44100);
    EXPECT_TRUE(read(tuner).found);
    EXPECT_EQ(read(tuner).key, 37);
    tuner.Reset(48000); // a new detector has found nothing yet
    EXPECT_FALSE(read(tuner).found);
}
