#include "sounds/SoundTestSupport.h"

#include "tonehub/sounds/CConv2FileObj.h"
#include "tonehub/sounds/CPCMBuffer.h"
#include "tonehub/sounds/CPCMSound.h"
#include "tonehub/sounds/ConverterAvailability.h"
#include "tonehub/sounds/CSoundLoaded.h"
#include "tonehub/sounds/EngineTempFolder.h"
#include "tonehub/sounds/SoundMixerLinks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace soundtest
{
FakeClipBuffer::FakeClipBuffer(int frames, double span, int, bool) : envelopeEnd(static_cast<float>(span)),
                                                                     mCapacity(frames)
{
}

int FakeClipBuffer::AddSilence(int frames)
{
    const int n = frames < mCapacity - mBuffered ? frames : mCapacity - mBuffered;
    silenceFrames += n;
    mBuffered += n;
    return n;
}

int FakeClipBuffer::AddRawData(WAVEFORMATEX format, const char* bytes, int frames)
{
    ++addCalls;
    received.insert(received.end(), bytes, bytes + static_cast<size_t>(frames) * format.nBlockAlign);
    mBuffered += frames;
    return frames;
}

WAVEFORMATEX FakeClipBuffer::GetInternalFormat()
{
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_IEEE_FLOAT;
    f.nChannels = 2;
    f.nSamplesPerSec = 44100;
    f.wBitsPerSample = 32;
    f.nBlockAlign = 8;
    f.nAvgBytesPerSec = 44100 * 8;
    return f;
}

void FakeClipBuffer::InitializeTimeVariables(double start, double virtualStart, double end, double factor)
{
    timeStart = start;
    timeVirtualStart = virtualStart;
    timeEnd = end;
    timeFactor = factor;
}

void FakeClipBuffer::WarpEventPush(std::uint64_t frame, double ratePercent)
{
    warpEvents.push_back({frame, ratePercent, 0.0, false, false});
}

void FakeClipBuffer::TempoEventPush(std::uint64_t frame, bool tempoChanged, double tempoPercent, bool pitchChanged,
                                    double pitchPercent)
{
    tempoEvents.push_back({frame, tempoPercent, pitchPercent, tempoChanged, pitchChanged});
}

void FakeClipBuffer::Consume(int frames)
{
    mBuffered = frames < mBuffered ? mBuffered - frames : 0;
}

FakeClipBuffer* ClipOf(CPCMSound& sound)
{
    return static_cast<FakeClipBuffer*>(sound.GetClipBuffer());
}

namespace
{
IClipAudioBuffer* makeFakeClip(int frames, double span, int sizeType, bool simple)
{
    return new FakeClipBuffer(frames, span, sizeType, simple);
}

int engineRunning()
{
    return 1;
}
}

SoundEngineFixture::SoundEngineFixture()
{
    mTemp = mFiles.file("enginetmp");
    SetTempSndPath(mTemp.c_str());
    SetClipAudioBufferFactory(&makeFakeClip);
    SoundMixerLinks links;
    links.engineStarted = &engineRunning;
    SetSoundMixerLinks(links);
    CreateSoundRegistry();
}

SoundEngineFixture::~SoundEngineFixture()
{
    DestroySoundRegistry();
    SetSoundMixerLinks(SoundMixerLinks{});
    SetClipAudioBufferFactory(nullptr);
    SetTempSndPath(nullptr);
}

void MustRun(const std::string& command)
{
    ASSERT_EQ(pvtest::run(command + " >/dev/null 2>&1"), 0) << command;
}

std::vector<char> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<char> FfmpegPcm16(const std::string& path)
{
    const std::string raw = path + ".ref.raw";
    MustRun("ffmpeg -nostdin -y -loglevel error -i '" + path + "' -f s16le -acodec pcm_s16le '" + raw + "'");
    return ReadBytes(raw);
}

std::vector<char> PlayWhole(CPCMSound& sound, double from)
{
    FakeClipBuffer* clip = ClipOf(sound);
    if (clip == nullptr || sound.Load(from) == 0)
        return {};
    clip->received.clear();
    // Each fill hands on at most the clip's capacity; the pass ends in silence.
    for (int turn = 0; turn < 100000; ++turn)
    {
        clip->ConsumeAll();
        const int before = clip->silenceFrames;
        sound.Idle(nullptr);
        if (clip->silenceFrames > before)
            break;
    }
    return clip->received;
}

::testing::AssertionResult SamePcm(const std::vector<char>& played, const std::vector<char>& expected, int blockAlign)
{
    if (played.size() < expected.size() || played.size() > expected.size() + static_cast<size_t>(blockAlign))
        return ::testing::AssertionFailure() << "played " << played.size() << " bytes, expected " << expected.size();
    for (size_t i = 0; i < expected.size(); ++i)
        if (played[i] != expected[i])
            return ::testing::AssertionFailure() << "first difference at byte " << i << " of " << expected.size();
    return ::testing::AssertionSuccess();
}

void Put16(std::string& s, unsigned v)
{
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& s, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::string WaveFile(const std::string& fmt, const std::vector<std::pair<std::string, std::string>>& chunks,
                     std::int64_t riffSize)
{
    std::string body = "WAVE";
    body += "fmt ";
    Put32(body, static_cast<std::uint32_t>(fmt.size()));
    body += fmt;
    if (fmt.size() % 2 == 1)
        body += '\0';
    for (const auto& [id, data] : chunks)
    {
        body += id;
        Put32(body, static_cast<std::uint32_t>(data.size()));
        body += data;
        if (data.size() % 2 == 1)
            body += '\0';
    }
    std::string file = "RIFF";
    Put32(file, riffSize >= 0 ? static_cast<std::uint32_t>(riffSize) : static_cast<std::uint32_t>(body.size()));
    return file + body;
}

std::string PcmFmt(WORD tag, WORD channels, DWORD rate, WORD bits)
{
    std::string s;
    Put16(s, tag);
    Put16(s, channels);
    Put32(s, rate);
    Put32(s, rate * channels * bits / 8);
    Put16(s, static_cast<unsigned>(channels * bits / 8));
    Put16(s, bits);
    return s;
}

void WithConvertersFound::SetUp()
{
    ResetConverterAvailability();
    DetermineConvertersAvailable(kMP3EncoderLame, nullptr);
}

void WithConvertersFound::TearDown() { ResetConverterAvailability(); }

void WriteInBlocks(CConv2FileObj* writer, const char* bytes, size_t total, size_t block)
{
    for (size_t at = 0; at < total; at += block)
    {
        DWORD consumed = 0;
        const DWORD count = static_cast<DWORD>(std::min(block, total - at));
        EXPECT_GE(writer->WriteStreamData(const_cast<char*>(bytes + at), count, &consumed), 0);
        EXPECT_EQ(consumed, count);
    }
}
}
