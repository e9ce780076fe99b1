// Peak data: one byte per millisecond and channel, the peak file's layout,
// shared data, and reading at a scale with and without a loop.
#include "sounds/SoundTestSupport.h"
#include "TestEnv.h"

#include "tonehub/sounds/NewPeaks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

using namespace soundtest;

namespace
{
WAVEFORMATEX pcm16(WORD channels, DWORD rate)
{
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = channels;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = 16;
    f.nBlockAlign = static_cast<WORD>(2 * channels);
    f.nAvgBytesPerSec = rate * f.nBlockAlign;
    return f;
}

WAVEFORMATEX float32(WORD channels, DWORD rate)
{
    WAVEFORMATEX f = pcm16(channels, rate);
    f.wFormatTag = WAVE_FORMAT_IEEE_FLOAT;
    f.wBitsPerSample = 32;
    f.nBlockAlign = static_cast<WORD>(4 * channels);
    f.nAvgBytesPerSec = rate * f.nBlockAlign;
    return f;
}

class Peaks : public ::testing::Test
{
protected:
    SoundEngineFixture engine;
};
}

TEST_F(Peaks, OneSecondOfMonoInAnyChunks)
{
    const std::string path = engine.file("mono.mpk");
    const WAVEFORMATEX f = pcm16(1, 44100);
    std::vector<std::int16_t> samples(44100, 1000);
    NewPeaks peaks;
    ASSERT_TRUE(peaks.CreatePeakFile(path.c_str(), f));
    // Chunks of uneven sizes, cutting through milliseconds.
    size_t done = 0;
    const size_t sizes[] = {1, 440, 4411, 10007, 29241};
    for (size_t size : sizes)
    {
        peaks.WritePeakData(samples.data() + done, static_cast<DWORD>(size * 2));
        done += size;
    }
    ASSERT_EQ(done, 44100u);
    EXPECT_EQ(peaks.NumPeaks(), 999u);
    peaks.FinishPeakFile();
    EXPECT_EQ(peaks.NumPeaks(), 1000u);
    EXPECT_DOUBLE_EQ(peaks.GetLengthOfSound(), 1000.0);
    EXPECT_EQ(ReadBytes(path).size(), 1112u);

    const std::vector<char> bytes = ReadBytes(path);
    std::int32_t signature;
    float version;
    double length;
    std::uint64_t frames, count;
    std::int32_t stereo;
    std::memcpy(&signature, &bytes[0], 4);
    std::memcpy(&version, &bytes[4], 4);
    std::memcpy(&length, &bytes[8], 8);
    std::memcpy(&frames, &bytes[16], 8);
    std::memcpy(&count, &bytes[24], 8);
    std::memcpy(&stereo, &bytes[32], 4);
    EXPECT_EQ(signature, -1);
    EXPECT_EQ(version, 1.0f);
    EXPECT_DOUBLE_EQ(length, 1000.0);
    EXPECT_EQ(frames, 44100u);
    EXPECT_EQ(count, 1000u);
    EXPECT_EQ(stereo, 0);
    EXPECT_EQ(static_cast<BYTE>(bytes[112]), static_cast<BYTE>(1000.0 / 32767.0 * 255.0));
}

TEST_F(Peaks, LevelsToBytes)
{
    const std::string path = engine.file("levels.mpk");
    const WAVEFORMATEX f = float32(2, 1000); // one frame per millisecond
    const float frames[] = {-1.0f, 0.5f, 0.5f, -0.25f, 2.0f, 0.0f};
    NewPeaks peaks;
    ASSERT_TRUE(peaks.CreatePeakFile(path.c_str(), f));
    peaks.WritePeakData(frames, sizeof(frames));
    peaks.FinishPeakFile();
    ASSERT_TRUE(peaks.OpenPeakFile(path.c_str()));
    EXPECT_TRUE(peaks.IsStereo());
    EXPECT_EQ(peaks.NumPeaks(), 3u);
    const BYTE* both = peaks.ReadStereoPeaks(3, false);
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(both[0], 255); // -1.0
    EXPECT_EQ(both[1], 127); // 0.5
    EXPECT_EQ(both[2], 127);
    EXPECT_EQ(both[3], 63);
    EXPECT_EQ(both[4], 255); // limited to 1.0
    EXPECT_EQ(both[5], 0);
    EXPECT_FLOAT_EQ(peaks.GetMaxLeft(), 2.0f);
    EXPECT_FLOAT_EQ(peaks.GetMaxRight(), 0.5f);
}

TEST_F(Peaks, StereoFileOf500PeaksAndSizeRule)
{
    const std::string path = engine.file("stereo.mpk");
    const WAVEFORMATEX f = pcm16(2, 8000);
    std::vector<std::int16_t> samples(2 * 4000, 16384);
    {
        NewPeaks peaks;
        ASSERT_TRUE(peaks.CreatePeakFile(path.c_str(), f));
        peaks.WritePeakData(samples.data(), static_cast<DWORD>(samples.size() * 2));
        peaks.FinishPeakFile();
    }
    std::vector<char> bytes = ReadBytes(path);
    ASSERT_EQ(bytes.size(), 1112u);
    std::int32_t stereo;
    std::memcpy(&stereo, &bytes[32], 4);
    EXPECT_EQ(stereo, 1);

    // A size that does not match the count is refused.
    bytes.pop_back();
    const std::string damaged = engine.file("damaged.mpk");
    std::ofstream(damaged, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    NewPeaks reader;
    EXPECT_FALSE(reader.OpenPeakFile(damaged.c_str()));
    EXPECT_EQ(reader.ReadPeaks(3, false, PEAK_CHANNELS_MAX), nullptr);
    EXPECT_FALSE(reader.OpenPeakFile(engine.file("missing.mpk").c_str()));
}

TEST_F(Peaks, SharedDataAndScaledReads)
{
    const std::string path = engine.file("shared.mpk");
    const WAVEFORMATEX f = pcm16(1, 1000);
    std::vector<std::int16_t> samples(40);
    for (int i = 0; i < 40; ++i)
        samples[static_cast<size_t>(i)] = static_cast<std::int16_t>(i * 800);
    {
        NewPeaks writer;
        ASSERT_TRUE(writer.CreatePeakFile(path.c_str(), f));
        writer.WritePeakData(samples.data(), 80);
        writer.FinishPeakFile();
    }
    NewPeaks a;
    NewPeaks b;
    ASSERT_TRUE(a.OpenPeakFile(path.c_str()));
    ASSERT_TRUE(b.OpenPeakFile(path.c_str()));
    EXPECT_EQ(NewPeaks::mPeakDataManager.ReferencesOf(path.c_str()), 2);

    a.SetScale(10);
    a.Seek(0);
    const BYTE* points = a.ReadPeaks(3, false, PEAK_CHANNELS_MAX);
    ASSERT_NE(points, nullptr);
    auto byteOf = [](int i) { return static_cast<BYTE>(std::fmin(i * 800 / 32767.0, 1.0) * 255.0); };
    EXPECT_EQ(points[0], byteOf(9));
    EXPECT_EQ(points[1], byteOf(19));
    EXPECT_EQ(points[2], byteOf(29));

    a.Sleep();
    EXPECT_EQ(NewPeaks::mPeakDataManager.ReferencesOf(path.c_str()), 1);
    b.Sleep();
    EXPECT_EQ(NewPeaks::mPeakDataManager.ReferencesOf(path.c_str()), 0);
    // The next read takes the data again.
    EXPECT_NE(b.ReadPeaks(1, false, PEAK_CHANNELS_LEFT), nullptr);
    EXPECT_EQ(NewPeaks::mPeakDataManager.ReferencesOf(path.c_str()), 1);
    EXPECT_EQ(b.ReadStereoPeaks(1, false), nullptr);
}

TEST_F(Peaks, LoopMovesThePositionBack)
{
    const std::string path = engine.file("loop.mpk");
    const WAVEFORMATEX f = pcm16(1, 1000);
    // One frame per millisecond; the level rises with the time.
    std::vector<std::int16_t> samples(3000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(i * 10);
    auto byteAt = [](int ms) { return static_cast<BYTE>(ms * 10 / 32767.0 * 255.0); };
    NewPeaks peaks;
    ASSERT_TRUE(peaks.CreatePeakFile(path.c_str(), f));
    peaks.WritePeakData(samples.data(), 6000);
    peaks.FinishPeakFile();
    ASSERT_TRUE(peaks.OpenPeakFile(path.c_str()));
    peaks.SetLoopStart(1000);
    peaks.SetLoopEnd(2000);
    peaks.SetScale(100);
    peaks.Seek(1950);
    const BYTE* points = peaks.ReadPeaks(2, true, PEAK_CHANNELS_MAX);
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points[0], byteAt(2099)); // index 20
    EXPECT_EQ(points[1], byteAt(1199)); // position 1050, index 11
    // Without the loop the points go on.
    peaks.Seek(1950);
    points = peaks.ReadPeaks(2, false, PEAK_CHANNELS_MAX);
    EXPECT_EQ(points[1], byteAt(2199));
}

TEST_F(Peaks, ReadsWhileWritingSeeTheGrowingFile)
{
    const std::string path = engine.file("growing.mpk");
    const WAVEFORMATEX f = pcm16(1, 1000);
    std::vector<std::int16_t> samples(50, 32767);
    NewPeaks peaks;
    ASSERT_TRUE(peaks.CreatePeakFile(path.c_str(), f));
    peaks.WritePeakData(samples.data(), 40);
    const BYTE* first = peaks.ReadPeaks(20, false, PEAK_CHANNELS_MAX);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(peaks.NumPeaks(), 20u);
    EXPECT_EQ(first[19], 255);
    peaks.WritePeakData(samples.data(), 60);
    peaks.Seek(0);
    const BYTE* more = peaks.ReadPeaks(50, false, PEAK_CHANNELS_MAX);
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(peaks.NumPeaks(), 50u);
    EXPECT_EQ(more[49], 255);
    peaks.CancelWrite();
    EXPECT_TRUE(ReadBytes(path).empty());
}

// Peak files the fuzzer found: a scale and times that put the position far past
// any peak, and a loop so short that stepping back one length at a time never
// ended (testdata/tonehub/). Reads finish and stay inside the file's peaks.
TEST_F(Peaks, FuzzerFindingsReadInBoundedTime)
{
    for (const char* name : {"looping.mpk", "far-seek.mpk"})
    {
        SCOPED_TRACE(name);
        const std::string path = pvtest::testDataDir() + "/tonehub/" + name;
        NewPeaks peaks;
        if (!peaks.OpenPeakFile(path.c_str()))
            continue;
        peaks.SetScale(10.0);
        peaks.Seek(0.0);
        EXPECT_NE(peaks.ReadPeaks(64, false, PEAK_CHANNELS_MAX), nullptr);
        EXPECT_NE(peaks.ReadStereoPeaks(64, true), nullptr);
        peaks.SetScale(0.01);
        peaks.Seek(peaks.GetLengthOfSound() / 2);
        EXPECT_NE(peaks.ReadPeaks(16, false, PEAK_CHANNELS_RIGHT), nullptr);
    }
}
