// Loading WAV, RF64 and AIFF files made by sox and ffmpeg into sounds: the
// formats, lengths, sample counts and the samples the sample buffer hands on.
#include "sounds/SoundTestSupport.h"

#include "fileutil/CFileObj.h"
#include "platform/lasterror.h"
#include "tonehub/sounds/CInitialLoad.h"
#include "tonehub/sounds/CPCMBuffer.h"
#include "tonehub/sounds/CPCMSound.h"
#include "tonehub/sounds/NewPeaks.h"
#include "tonehub/sounds/SoundTypes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

using namespace soundtest;

namespace
{
class SoundFileLoad : public ::testing::Test
{
protected:
    SoundEngineFixture engine;

    // Makes a file with a shell command that names it as {out}.
    std::string make(const std::string& name, const std::string& command)
    {
        const std::string path = engine.file(name);
        std::string c = command;
        const auto at = c.find("{out}");
        c.replace(at, 5, "'" + path + "'");
        MustRun(c);
        return path;
    }

    // The raw little-endian samples of a file as sox reads them.
    std::vector<char> soxRaw(const std::string& path, const std::string& encoding)
    {
        const std::string raw = path + ".raw";
        MustRun("sox '" + path + "' " + encoding + " -t raw '" + raw + "'");
        return ReadBytes(raw);
    }

    void writeFile(const std::string& path, const std::string& bytes)
    {
        std::ofstream out(path, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
};
}

TEST_F(SoundFileLoad, PcmAndFloatWavesOfEveryWidth)
{
    struct Case
    {
        const char* name;
        const char* sox;  // encoding options of the file
        WORD tag;
        WORD bits;
    };
    const Case cases[] = {
        {"u8.wav", "-e unsigned-integer -b 8", WAVE_FORMAT_PCM, 8},
        {"s16.wav", "-e signed-integer -b 16", WAVE_FORMAT_PCM, 16},
        {"s24.wav", "-e signed-integer -b 24", WAVE_FORMAT_PCM, 24},
        {"s32.wav", "-e signed-integer -b 32", WAVE_FORMAT_PCM, 32},
        {"f32.wav", "-e floating-point -b 32", WAVE_FORMAT_IEEE_FLOAT, 32},
        {"f64.wav", "-e floating-point -b 64", WAVE_FORMAT_IEEE_FLOAT, 64},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path =
            make(c.name, std::string("sox -n -r 44100 -c 2 ") + c.sox + " {out} synth 1.0 sine 440 vol 0.5");
        CPCMSound sound;
        ASSERT_EQ(sound.EasyLoad(path.c_str(), 0, 0), 1) << std::hex << GetLastError();
        ASSERT_TRUE(sound.IsValid());
        const tWAVEFORMATEX* f = sound.Format();
        EXPECT_EQ(f->wFormatTag, c.tag);
        EXPECT_EQ(f->wBitsPerSample, c.bits);
        EXPECT_EQ(f->nChannels, 2);
        EXPECT_EQ(f->nBlockAlign, 2 * c.bits / 8);
        EXPECT_EQ(sound.NumSamples(), 44100u);
        ASSERT_NE(sound.GetNewPeaks(), nullptr);
        EXPECT_EQ(sound.GetNewPeaks()->NumPeaks(), 1000u);
        EXPECT_DOUBLE_EQ(sound.DataLength(), 1000.0);
        EXPECT_DOUBLE_EQ(sound.Length(0, 0.0, 0), 1000.0);
        EXPECT_NEAR(sound.GetNewPeaks()->GetMaxLeft(), 0.5f, 0.02f);
        // The samples reach the clip buffer unchanged.
        EXPECT_EQ(PlayWhole(sound), soxRaw(path, ""));
    }
}

TEST_F(SoundFileLoad, TwoAndAHalfSecondsOfStereo)
{
    const std::string path = make("t.wav", "sox -n -r 44100 -b 16 -c 2 {out} synth 2.5 sine 440");
    CPCMSound sound;
    ASSERT_EQ(sound.EasyLoad(path.c_str(), 0, 0), 1);
    EXPECT_EQ(sound.NumSamples(), 110250u);
    EXPECT_DOUBLE_EQ(sound.Length(0, 0.0, 0), 2500.0);
    ASSERT_NE(sound.GetNewPeaks(), nullptr);
    EXPECT_EQ(sound.GetNewPeaks()->NumPeaks(), 2500u);
    EXPECT_EQ(ReadBytes(sound.GetNewPeaks()->GetPeakFileName()).size(), 112u + 2 * 2500);
    // Read-ahead of 2000 ms; a 2.5 s sound is preloaded whole (a = 1 through EasyLoad).
    EXPECT_EQ(sound.GetBuffer()->BufferSize(), 352800u);
    EXPECT_EQ(sound.GetBuffer()->IsLoadedOnce(), 1);
    // The derived file lies inside the temporary folder.
    EXPECT_EQ(std::string(sound.GetNewPeaks()->GetPeakFileName()).rfind(engine.tempFolder(), 0), 0u);
}

TEST_F(SoundFileLoad, ShortFileReadAheadIsItsDataSize)
{
    const std::string path = make("short.wav", "sox -n -r 44100 -b 16 -c 2 {out} synth 0.5 sine 440");
    CPCMSound sound;
    ASSERT_EQ(sound.EasyLoad(path.c_str(), 1, 0), 1);
    EXPECT_EQ(sound.GetBuffer()->BufferSize(), 88200u);
    EXPECT_EQ(sound.GetNewPeaks(), nullptr); // quick: no analyses
    EXPECT_EQ(sound.GetBuffer()->IsLoadedOnce(), 0);
}

TEST_F(SoundFileLoad, ExtensibleRf64AndDamagedHeaders)
{
    const std::string base = make("base.wav", "sox -n -r 48000 -b 16 -c 2 {out} synth 0.5 sine 300");
    const std::vector<char> expected = soxRaw(base, "");

    // 24-bit from ffmpeg: WAVE_FORMAT_EXTENSIBLE with the PCM sub-format.
    const std::string ext = make("ext.wav", "ffmpeg -nostdin -loglevel error -i '" + base + "' -c:a pcm_s24le {out}");
    {
        CPCMSound sound;
        ASSERT_EQ(sound.EasyLoad(ext.c_str(), 0, 0), 1);
        EXPECT_EQ(sound.Format()->wFormatTag, WAVE_FORMAT_PCM);
        EXPECT_EQ(sound.Format()->nBlockAlign, 6);
        EXPECT_EQ(sound.NumSamples(), 24000u);
        EXPECT_TRUE(SamePcm(PlayWhole(sound), soxRaw(ext, ""), 6));
    }
    // RF64 with a ds64 chunk.
    const std::string rf64 =
        make("rf64.wav", "ffmpeg -nostdin -loglevel error -i '" + base + "' -c:a pcm_s16le -rf64 always {out}");
    ASSERT_EQ(ReadBytes(rf64)[0], 'R');
    ASSERT_EQ(ReadBytes(rf64)[1], 'F');
    {
        CPCMSound sound;
        ASSERT_EQ(sound.EasyLoad(rf64.c_str(), 0, 0), 1);
        EXPECT_EQ(sound.NumSamples(), 24000u);
        EXPECT_TRUE(SamePcm(PlayWhole(sound), expected, 4));
    }
    std::vector<char> bytes = ReadBytes(base);
    // A RIFF size of 0: the size is taken from the file's length.
    {
        std::string zero(bytes.begin(), bytes.end());
        std::memset(&zero[4], 0, 4);
        const std::string path = engine.file("zero.wav");
        writeFile(path, zero);
        CPCMSound sound;
        ASSERT_EQ(sound.EasyLoad(path.c_str(), 0, 0), 1);
        EXPECT_TRUE(SamePcm(PlayWhole(sound), expected, 4));
    }
    // A data chunk that claims more than the file holds ends at the file's end.
    {
        std::string past(bytes.begin(), bytes.end());
        const auto data = past.find("data");
        ASSERT_NE(data, std::string::npos);
        const std::uint32_t huge = 0x7FFFFFF0;
        std::memcpy(&past[data + 4], &huge, 4);
        const std::string path = engine.file("past.wav");
        writeFile(path, past);
        CPCMSound sound;
        ASSERT_EQ(sound.EasyLoad(path.c_str(), 0, 0), 1);
        EXPECT_EQ(sound.NumSamples(), 24000u);
        EXPECT_TRUE(SamePcm(PlayWhole(sound), expected, 4));
    }
}

TEST_F(SoundFileLoad, SixChannelsAreRefused)
{
    const std::string path = make("six.wav", "sox -n -r 44100 -b 16 -c 6 {out} synth 0.2 sine 440");
    CFileObj* file = new CFileObj();
    ASSERT_EQ(file->Open(path.c_str(), 0, 0), 1);
    {
        CInitialLoad loader;
        EXPECT_EQ(loader.DoInitialLoad(file, 0, 1, 1, 1, 1, nullptr, nullptr, 0, 0), 0);
        EXPECT_EQ(GetLastError(), SND_ERR_UNSUPPORTED_PCM);
    }
    DeleteRefObject(&file);
    CPCMSound sound;
    EXPECT_EQ(sound.EasyLoad(path.c_str(), 0, 0), 0);
    EXPECT_FALSE(sound.IsValid());
    CPCMSound again(path.c_str(), 0);
    EXPECT_EQ(GetLastError(), SND_ERR_LOAD_FAILED);
    EXPECT_FALSE(again.IsValid());
}

TEST_F(SoundFileLoad, AiffIsReadBigEndianAndAifcRefused)
{
    const std::string wav = make("a.wav", "sox -n -r 22050 -b 16 -c 2 {out} synth 0.7 sine 500");
    const std::string aiff = make("a.aiff", "sox '" + wav + "' {out}");
    CPCMSound sound;
    ASSERT_EQ(sound.EasyLoad(aiff.c_str(), 0, 0), 1) << std::hex << GetLastError();
    EXPECT_EQ(sound.Format()->nSamplesPerSec, 22050u);
    EXPECT_EQ(sound.NumSamples(), 15435u);
    EXPECT_EQ(sound.GetBuffer()->BigEndian(), true);
    // Streamed and held in memory alike, the samples arrive little-endian.
    EXPECT_TRUE(SamePcm(PlayWhole(sound), soxRaw(wav, ""), 4));
    CPCMSound streamed;
    ASSERT_EQ(streamed.EasyLoad(aiff.c_str(), 1, 0), 1);
    EXPECT_EQ(streamed.GetBuffer()->IsLoadedOnce(), 0);
    EXPECT_TRUE(SamePcm(PlayWhole(streamed), soxRaw(wav, ""), 4));

    const std::string aifc = make("a.aifc", "sox '" + wav + "' -t aifc {out}");
    const std::string renamed = engine.file("c.aif");
    std::rename(aifc.c_str(), renamed.c_str());
    CPCMSound refused;
    EXPECT_EQ(refused.EasyLoad(renamed.c_str(), 0, 0), 0);
}

TEST_F(SoundFileLoad, CompressedWavesDecodeAsFfmpegDoes)
{
    const std::string base = make("src.wav", "sox -n -r 22050 -b 16 -c 2 {out} synth 1.3 sine 440 sine 660");
    struct Case
    {
        const char* codec;
        WORD tag;
    };
    const Case cases[] = {
        {"adpcm_ima_wav", 0x11},
        {"adpcm_ms", 0x02},
        {"pcm_mulaw", 0x07},
        {"pcm_alaw", 0x06},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.codec);
        const std::string path = make(std::string(c.codec) + ".wav", "ffmpeg -nostdin -loglevel error -i '" + base +
                                                                          "' -c:a " + c.codec + " {out}");
        CPCMSound sound;
        ASSERT_EQ(sound.EasyLoad(path.c_str(), 0, 0), 1) << std::hex << GetLastError();
        ASSERT_NE(sound.GetACMObj(), nullptr);
        EXPECT_EQ(sound.ActualFormat()->wFormatTag, c.tag);
        EXPECT_EQ(sound.Format()->wFormatTag, WAVE_FORMAT_PCM);
        EXPECT_EQ(sound.Format()->wBitsPerSample, 16);
        const std::vector<char> reference = FfmpegPcm16(path);
        const std::vector<char> played = PlayWhole(sound);
        EXPECT_TRUE(SamePcm(played, reference, 4));
        EXPECT_EQ(static_cast<size_t>(sound.NumSamples()) * 4, reference.size());
        ASSERT_NE(sound.GetNewPeaks(), nullptr);
        EXPECT_NEAR(sound.DataLength(), reference.size() / 4 / 22.05, 1.0);
    }
}
