// Playing an audio-file sound through its sample buffer: the pass counters at
// the mixer's rate, loop wraps, data that ends early, memory copies, MixData's
// frame counts and what Play asks of the mixer.
#include "sounds/SoundTestSupport.h"
#include "support/EngineTestSupport.h"

#include "fileutil/CRefObj.h"
#include "tonehub/sounds/CPCMBuffer.h"
#include "tonehub/sounds/CPCMSound.h"
#include "tonehub/sounds/CShareData.h"
#include "tonehub/sounds/SoundMixerLinks.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace soundtest;

namespace
{
class Playback : public ::testing::Test
{
protected:
    SoundEngineFixture engine;

    // A mono 16-bit ramp: sample n holds n (wrapping), so positions can be read back.
    std::string ramp(const std::string& name, int frames, DWORD rate = 44100)
    {
        std::string data;
        for (int i = 0; i < frames; ++i)
            Put16(data, static_cast<unsigned>(i & 0x7FFF));
        const std::string path = engine.file(name);
        const std::string bytes = WaveFile(PcmFmt(1, 1, rate, 16), {{"data", data}});
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return path;
    }

    static int sampleAt(const std::vector<char>& bytes, size_t frame)
    {
        std::int16_t v;
        std::memcpy(&v, &bytes[2 * frame], 2);
        return v;
    }
};

int gPlayCalls = 0;
int countPlay(CAudioAtom*, double, double, double, int)
{
    ++gPlayCalls;
    return 7;
}
}

TEST_F(Playback, PassCountersAtTheMixersRate)
{
    auto mixer = enginetest::makeMixer(48000);
    const std::string path = ramp("r.wav", 44100);
    CPCMSound sound;
    ASSERT_EQ(sound.EasyLoad(path.c_str(), 1, 0), 1);
    ASSERT_EQ(sound.Load(0.0), 1);
    CPCMBuffer* buffer = sound.GetBuffer();
    EXPECT_EQ(buffer->TotalSamplesToRead(), 48000u);
    EXPECT_EQ(buffer->RateStep(), 147u);
    EXPECT_DOUBLE_EQ(buffer->RateRatio(), 48000.0 / 44100.0);
    DWORD left = 0;
    EXPECT_EQ(buffer->SamplesLeftToRead(&left), 1);
    EXPECT_EQ(left, 48000u);

    buffer->UpdateReadOffset(48000);
    EXPECT_EQ(buffer->BufferFinished(), 1);
    EXPECT_EQ(buffer->SamplesLeftToRead(&left), 0);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(buffer->SamplesLeftToRead(&left), 0);

    // With noise reduction on, the pass ends 16384 frames later.
    ASSERT_EQ(sound.Load(0.0), 1);
    sound.TurnOnNoiseReduction();
    buffer->UpdateReadOffset(48000);
    EXPECT_EQ(buffer->BufferFinished(), 0);
    buffer->UpdateReadOffset(16383);
    EXPECT_EQ(buffer->BufferFinished(), 0);
    buffer->UpdateReadOffset(1);
    EXPECT_EQ(buffer->BufferFinished(), 1);
}

TEST_F(Playback, PassStartWrapsIntoTheLoop)
{
    const std::string path = ramp("l.wav", 44100 * 4);
    CPCMSound sound;
    ASSERT_EQ(sound.EasyLoad(path.c_str(), 1, 0), 1);
    sound.SetLoopStart(1000.0);
    sound.SetLoopEnd(3000.0);
    ASSERT_EQ(sound.Load(3500.0), 1);
    EXPECT_DOUBLE_EQ(sound.GetBuffer()->PlayPosition(), 1500.0);
}

TEST_F(Playback, ReadAcrossTheLoopEndGoesOnAtTheLoopStart)
{
    const std::string path = ramp("w.wav", 44100);
    CPCMSound sound;
    ASSERT_EQ(sound.EasyLoad(path.c_str(), 1, 0), 1);
    sound.SetLoopStart(100.0);
    sound.SetLoopEnd(500.0);
    ASSERT_EQ(sound.Load(0.0), 1);
    FakeClipBuffer* clip = ClipOf(sound);
    clip->received.clear();
    // 700 ms in one read: 0..500 ms, then 100..300 ms.
    const DWORD handed = sound.GetBuffer()->ReadData(44100 * 7 / 10 * 2);
    EXPECT_EQ(handed, 44100u * 7 / 10 * 2);
    ASSERT_EQ(clip->received.size(), handed);
    EXPECT_EQ(sampleAt(clip->received, 0), 0);
    EXPECT_EQ(sampleAt(clip->received, 22049), 22049);
    EXPECT_EQ(sampleAt(clip->received, 22050), 4410);
    EXPECT_EQ(sampleAt(clip->received, 30869), 4410 + 8819);
}

TEST_F(Playback, DataEndingEarlyIsPaddedWithSilence)
{
    const std::string path = ramp("e.wav", 22050);
    CPCMSound sound;
    ASSERT_EQ(sound.EasyLoad(path.c_str(), 1, 0), 1);
    // A preview reads to the file's end whatever the sound's length; with the
    // loop end beyond the data nothing wraps before the data ends.
    sound.SetPlayOnceMode(1);
    sound.SetLoopEnd(1.0e9);
    const std::vector<char> played = PlayWhole(sound);
    ASSERT_EQ(played.size(), 44100u);
    EXPECT_EQ(sampleAt(played, 22049), 22049);
    CPCMBuffer* buffer = sound.GetBuffer();
    EXPECT_EQ(buffer->DataExhausted(), 1);
    EXPECT_EQ(buffer->TotalSamplesToRead(), buffer->FramesHanded());
    EXPECT_GT(ClipOf(sound)->silenceFrames, 0);
    // Later fills only pad.
    const int before = ClipOf(sound)->addCalls;
    ClipOf(sound)->ConsumeAll();
    EXPECT_EQ(sound.Idle(nullptr), 1);
    EXPECT_EQ(ClipOf(sound)->addCalls, before);
}

TEST_F(Playback, CopiesShareTheBlockHeldInMemory)
{
    const std::string path = ramp("m.wav", 30000);
    auto* source = new CPCMSound();
    ASSERT_EQ(source->EasyLoad(path.c_str(), 0, 1), 1);
    ASSERT_EQ(source->GetBuffer()->IsLoadedOnce(), 1);
    CShareData* block = source->GetBuffer()->GetShareData();
    ASSERT_NE(block, nullptr);
    CAudioAtom* copied = source->Copy();
    ASSERT_NE(copied, nullptr);
    auto* copy = static_cast<CPCMSound*>(copied);
    EXPECT_EQ(copy->GetBuffer()->GetShareData(), block);
    EXPECT_EQ(block->References(), 2);
    const std::vector<char> expected = PlayWhole(*source);
    CAudioAtom* gone = source;
    DeleteAtom(&gone);
    EXPECT_EQ(block->References(), 1);
    EXPECT_EQ(PlayWhole(*copy), expected);
    DeleteAtom(&copied);

    // A sound without a buffer cannot be copied.
    CPCMSound empty;
    EXPECT_EQ(empty.Copy(), nullptr);
    EXPECT_EQ(empty.Type(), kAtomTypePCMSound);
    EXPECT_EQ(empty.GetForceKey(), -1);
    EXPECT_EQ(empty.GetTotalSamplesToRecord(), -1);
    EXPECT_EQ(empty.GetAutoTrimTimeEnd(), 0x7FFFFFFF);
    EXPECT_FALSE(empty.IsValid());
}

TEST_F(Playback, RangeCopiesAndStartsInTheLoop)
{
    const std::string path = ramp("c.wav", 44100 * 4);
    CPCMSound source;
    ASSERT_EQ(source.EasyLoad(path.c_str(), 1, 0), 1);
    CPCMSound whole(source, 0.0, 2147483647.0);
    EXPECT_DOUBLE_EQ(whole.Length(0, 0.0, 0), source.Length(0, 0.0, 0));
    CPCMSound part(source, 1000.0, 3000.0);
    EXPECT_DOUBLE_EQ(part.Length(0, 0.0, 0), 2000.0);
    EXPECT_DOUBLE_EQ(part.GetVirtualTimeStart(), 1000.0);
    EXPECT_EQ(part.GetVirtualDataStart(), 88200);
    const std::vector<char> played = PlayWhole(part);
    ASSERT_EQ(played.size(), 88200u * 2);
    EXPECT_EQ(sampleAt(played, 0), 44100 & 0x7FFF);

    // A start beyond the loop length is wrapped into the loop.
    source.SetLoopStart(0.0);
    source.SetLoopEnd(1000.0);
    CPCMSound wrapped(source, 2500.0, 3000.0);
    EXPECT_DOUBLE_EQ(wrapped.GetVirtualTimeStart(), 500.0);
    EXPECT_DOUBLE_EQ(ClipOf(wrapped)->envelopeOffset, -2000.0);

    source.SetDoNotCopyMelodyneFlag();
    CPCMSound flagged(source);
    EXPECT_FALSE(source.GetDoNotCopyMelodyneFlag());
    source.SetDoNotCopyMelodyneFlag();
    EXPECT_TRUE(source.GetDoNotCopyMelodyneFlag());
    EXPECT_FALSE(source.GetDoNotCopyMelodyneFlag());
}

TEST_F(Playback, MixDataFrameCounts)
{
    auto mixer = enginetest::makeMixer(48000);
    const std::string path = ramp("x.wav", 44100 * 2);
    CPCMSound sound;
    ASSERT_EQ(sound.EasyLoad(path.c_str(), 1, 0), 1);
    ASSERT_EQ(sound.Load(0.0), 1);
    sound.Idle(nullptr);
    ASSERT_GE(ClipOf(sound)->GetNumReadableSamples(), 557);
    WAVEFORMATEX format = *sound.Format();
    LONG bytes = 0;
    EXPECT_EQ(sound.MixData(512, &format, bytes, nullptr, 0, 0.0), kRenderSourceFinished);
    EXPECT_EQ(bytes, 557 * 2);

    auto mixer44 = enginetest::makeMixer(44100);
    ASSERT_EQ(sound.Load(0.0), 1);
    sound.Idle(nullptr);
    sound.MixData(512, &format, bytes, nullptr, 0, 10.0);
    EXPECT_EQ(bytes, (512 - 441) * 2);
}

TEST_F(Playback, PlayAsksTheMixerOnlyWhenItCan)
{
    SoundMixerLinks links = GetSoundMixerLinks();
    links.play = &countPlay;
    SetSoundMixerLinks(links);
    gPlayCalls = 0;
    const std::string path = ramp("p.wav", 44100);
    CPCMSound sound;
    ASSERT_EQ(sound.EasyLoad(path.c_str(), 1, 0), 1);
    EXPECT_EQ(sound.Play(2000, 1.0), 0);
    EXPECT_EQ(gPlayCalls, 0);
    EXPECT_EQ(sound.Play(500, 1.0), 7);
    EXPECT_EQ(gPlayCalls, 1);
    sound.SetPlayMode(1, 0);
    EXPECT_EQ(sound.Play(500, 1.0), 0);
    EXPECT_EQ(sound.Stop(), 1);
    EXPECT_NE(sound.GetFlag(kMixerFlagStopRequested), 0u);
    sound.SetPlayMode(0, 0);
    // Neither tempo nor key map: no tempo events.
    ASSERT_EQ(sound.Load(0.0), 1);
    EXPECT_TRUE(ClipOf(sound)->tempoEvents.empty());
    EXPECT_EQ(sound.Load(5000.0), 0);
}

TEST_F(Playback, LoopPointCounts)
{
    const std::string path = ramp("lp.wav", 44100 * 4);
    CPCMSound sound;
    ASSERT_EQ(sound.EasyLoad(path.c_str(), 1, 0), 1);
    sound.SetLoopStart(0.0);
    sound.SetLoopEnd(1000.0);
    sound.SetVirtualLength(3000.05, 1, 1);
    EXPECT_EQ(sound.GetNumLoopPoints(), 2);
    sound.SetVirtualLength(999.99, 1, 1);
    EXPECT_EQ(sound.GetNumLoopPoints(), 0);
    sound.SetVirtualLength(3500.0, 1, 1);
    EXPECT_EQ(sound.GetNumLoopPoints(), 3);
    EXPECT_DOUBLE_EQ(sound.GetLoopPointReal(1, false), 2000.0);
    sound.SetAbsoluteOffset(500.0);
    EXPECT_DOUBLE_EQ(sound.GetLoopPoint(0, false), 1000.0);
}
