// Recording into a sound: a WAV file that sox reads back with the frames and
// samples written, blocks cut to whole frames, recording to memory.
#include "sounds/SoundTestSupport.h"

#include "tonehub/mixer/BufferType.h"
#include "tonehub/sounds/CPCMBuffer.h"
#include "tonehub/sounds/CPCMSound.h"
#include "tonehub/sounds/NewPeaks.h"
#include "tonehub/sounds/SoundMixerLinks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace soundtest;

namespace
{
WAVEFORMATEX stereo16()
{
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = 2;
    f.nSamplesPerSec = 44100;
    f.wBitsPerSample = 16;
    f.nBlockAlign = 4;
    f.nAvgBytesPerSec = 176400;
    return f;
}

std::vector<char> sine(int frames, int startFrame)
{
    std::vector<char> bytes(static_cast<size_t>(frames) * 4);
    for (int i = 0; i < frames; ++i)
    {
        const auto v = static_cast<std::int16_t>(12000 * std::sin((startFrame + i) * 0.05));
        std::memcpy(&bytes[4 * static_cast<size_t>(i)], &v, 2);
        const auto w = static_cast<std::int16_t>(-v / 2);
        std::memcpy(&bytes[4 * static_cast<size_t>(i) + 2], &w, 2);
    }
    return bytes;
}

int gRecordCalls = 0;
int acceptRecord(CPCMSound*, WAVEFORMATEX*, int)
{
    ++gRecordCalls;
    return 1;
}

class Record : public ::testing::Test
{
protected:
    SoundEngineFixture engine;

    TRenderResult write(CPCMSound& sound, std::vector<char>& data, DWORD bytes)
    {
        WAVEFORMATEX f = stereo16();
        _bufferType block;
        block.format = &f;
        block.byteLength = bytes;
        block.data = data.data();
        const TRenderResult result = sound.WriteData(&block);
        lastLength = block.byteLength;
        return result;
    }
    DWORD lastLength = 0;
};
}

TEST_F(Record, RecordedWaveHasTheLengthAndSamplesSoxReads)
{
    const std::string path = engine.file("take.wav");
    WAVEFORMATEX f = stereo16();
    CPCMSound sound;
    ASSERT_EQ(sound.Record(kRecordStart, &f, path.c_str(), 1, 0, false, nullptr), 1);
    std::vector<char> all;
    int frames = 0;
    for (int i = 0; i < 15; ++i)
    {
        std::vector<char> block = sine(4410, frames);
        ASSERT_EQ(write(sound, block, static_cast<DWORD>(block.size())), kRenderDone);
        all.insert(all.end(), block.begin(), block.end());
        frames += 4410;
    }
    // 1001 bytes: whole frames only, 1000 bytes and 250 frames.
    std::vector<char> odd = sine(251, frames);
    ASSERT_EQ(write(sound, odd, 1001), kRenderDone);
    EXPECT_EQ(lastLength, 1000u);
    all.insert(all.end(), odd.begin(), odd.begin() + 1000);
    frames += 250;
    ASSERT_EQ(sound.Record(kRecordFinish, nullptr, nullptr, 0, 0, false, nullptr), 1);

    EXPECT_EQ(pvtest::capture("soxi -s '" + path + "'"), std::to_string(frames) + "\n");
    EXPECT_EQ(pvtest::capture("soxi -r '" + path + "'"), "44100\n");
    EXPECT_EQ(pvtest::capture("soxi -c '" + path + "'"), "2\n");
    MustRun("sox '" + path + "' -t raw '" + path + ".raw'");
    EXPECT_TRUE(ReadBytes(path + ".raw") == all);

    const double length = frames / 44.1;
    EXPECT_NEAR(sound.Length(0, 0.0, 0), length, 1e-6);
    EXPECT_NEAR(sound.GetLoopEnd(), length, 1e-6);
    ASSERT_NE(sound.GetNewPeaks(), nullptr);
    EXPECT_EQ(sound.GetNewPeaks()->NumPeaks(), static_cast<std::uint64_t>(std::ceil(length)));
    EXPECT_TRUE(sound.IsValid());
    EXPECT_TRUE(SamePcm(PlayWhole(sound), all, 4));
}

TEST_F(Record, RecordingToMemoryMakesNoPeaks)
{
    WAVEFORMATEX f = stereo16();
    CPCMSound sound;
    ASSERT_EQ(sound.Record(kRecordStart, &f, nullptr, 1, 0, false, nullptr), 1);
    std::vector<char> block = sine(2000, 0);
    ASSERT_EQ(write(sound, block, static_cast<DWORD>(block.size())), kRenderDone);
    ASSERT_EQ(sound.Record(kRecordFinish, nullptr, nullptr, 0, 0, false, nullptr), 1);
    EXPECT_EQ(sound.GetNewPeaks(), nullptr);
    EXPECT_NEAR(sound.Length(0, 0.0, 0), 2000 / 44.1, 1e-6);
    EXPECT_TRUE(SamePcm(PlayWhole(sound), block, 4));

    // A format without block align is refused; a finish without a start fails.
    WAVEFORMATEX broken = stereo16();
    broken.nBlockAlign = 0;
    CPCMSound other;
    EXPECT_EQ(other.Record(kRecordStart, &broken, nullptr, 0, 0, false, nullptr), 0);
    EXPECT_EQ(other.Record(kRecordFinish, nullptr, nullptr, 0, 0, false, nullptr), 0);
}

TEST_F(Record, StartedThroughTheMixer)
{
    SoundMixerLinks links = GetSoundMixerLinks();
    links.record = &acceptRecord;
    SetSoundMixerLinks(links);
    gRecordCalls = 0;
    WAVEFORMATEX f = stereo16();
    CPCMSound sound;
    EXPECT_EQ(sound.Record(kRecordStart, &f, engine.file("m.wav").c_str(), 0, 0, true, nullptr), 1);
    EXPECT_EQ(gRecordCalls, 1);
    EXPECT_EQ(sound.RecordingArmed(), 1);
    EXPECT_EQ(sound.Record(kRecordFinish, nullptr, nullptr, 0, 0, false, nullptr), 1);
    EXPECT_EQ(sound.RecordingArmed(), 0);
}
