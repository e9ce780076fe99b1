// MPEG layer 3 bit-rate tables, nearest-value rules and presets; the presets
// are encoded with lame and read back with ffprobe.
#include "TestEnv.h"
#include "tonehub/sounds/Mp3BitRates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

TEST(Mp3BitRates, NearestTableValue)
{
    const struct
    {
        DWORD in, mpeg1, mpeg2x;
    } cases[] = {{100, 96, 96}, {104, 96, 96}, {105, 112, 112}, {0, 32, 8},   {500, 320, 160},
                 {320, 320, 160}, {36, 32, 32},  {37, 40, 40},    {12, 32, 8}, {13, 32, 16}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(FindMostNaturalMPEG1BitRate(c.in), c.mpeg1);
        EXPECT_EQ(FindMostNaturalMPEG2XBitRate(c.in), c.mpeg2x);
    }
}

TEST(Mp3BitRates, RangeAroundABitRate)
{
    const struct
    {
        bool mpeg1;
        DWORD in, max, min, abr, rate;
    } cases[] = {
        {true, 200, 224, 192, 200, 192}, {true, 192, 192, 160, 191, 192}, {true, 400, 320, 256, 319, 320},
        {true, 20, 40, 32, 33, 32},      {true, 210, 224, 192, 210, 224}, {false, 160, 160, 128, 159, 160},
        {false, 8, 16, 8, 9, 8},         {false, 20, 24, 16, 20, 16},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.in);
        DWORD max = 0, min = 0, abr = 0, rate = c.in;
        if (c.mpeg1)
            FindMostNaturalMPEG1BitRates(max, min, abr, rate);
        else
            FindMostNaturalMPEG2XBitRates(max, min, abr, rate);
        EXPECT_EQ(max, c.max);
        EXPECT_EQ(min, c.min);
        EXPECT_EQ(abr, c.abr);
        EXPECT_EQ(rate, c.rate);
    }
}

TEST(Mp3BitRates, SampleRatesPerVersion)
{
    EXPECT_EQ(Mp3SampleRateForVersion(kMpegVersion1, 48000), 48000u);
    EXPECT_EQ(Mp3SampleRateForVersion(kMpegVersion1, 22050), 44100u);
    EXPECT_EQ(Mp3SampleRateForVersion(kMpegVersion2, 24000), 24000u);
    EXPECT_EQ(Mp3SampleRateForVersion(kMpegVersion2, 44100), 22050u);
    EXPECT_EQ(Mp3SampleRateForVersion(kMpegVersion25, 8000), 8000u);
    EXPECT_EQ(Mp3SampleRateForVersion(7, 44100), 11025u);
}

TEST(Mp3BitRates, PresetsAreLegalAndEncodable)
{
    EXPECT_EQ(GetMp3Preset(0), nullptr);
    EXPECT_EQ(GetMp3Preset(12), nullptr);
    ASSERT_NE(GetMp3Preset(kMp3DefaultPreset), nullptr);
    EXPECT_STREQ(GetMp3Preset(kMp3DefaultPreset)->nameKey, "IDS_MP3_PRESET_CD");
    const bool tools = pvtest::haveTool("lame") && pvtest::haveTool("ffmpeg") && pvtest::haveTool("ffprobe");
    pvtest::TempDir dir;
    for (int n = kMp3FirstPreset; n <= kMp3LastPreset; ++n)
    {
        SCOPED_TRACE(n);
        const Mp3Preset* p = GetMp3Preset(n);
        ASSERT_NE(p, nullptr);
        const DWORD* table = p->mpegVersion == kMpegVersion1 ? kMpeg1BitRates : kMpeg2XBitRates;
        const int count = p->mpegVersion == kMpegVersion1 ? 14 : 13;
        for (DWORD rate : {p->bitRate, p->minBitRate, p->maxBitRate})
            EXPECT_NE(std::find(table, table + count, rate), table + count) << rate;
        EXPECT_LE(p->minBitRate, p->bitRate);
        EXPECT_LE(p->bitRate, p->maxBitRate);
        EXPECT_EQ(Mp3SampleRateForVersion(p->mpegVersion, p->sampleRate), p->sampleRate);
        EXPECT_EQ(p->channels, p->channelMode == kMp3ModeMono ? 1 : 2);
        if (!tools)
            continue;
        // The real encoder accepts the row and the file says what the row says.
        const std::string mp3 = dir.path() + "/p" + std::to_string(n) + ".mp3";
        const char* mode = p->channelMode == kMp3ModeMono ? "m" : p->channelMode == kMp3ModeJointStereo ? "j" : "s";
        const std::string rate = std::to_string(p->sampleRate);
        ASSERT_EQ(pvtest::run("ffmpeg -v error -f lavfi -i sine=duration=0.5:sample_rate=" + rate + " -ac " +
                              std::to_string(p->channels) + " -f wav - | lame --quiet --cbr -b " +
                              std::to_string(p->bitRate) + " -m " + mode + " --resample " +
                              std::to_string(p->sampleRate / 1000.0) + " - '" + mp3 + "'"),
                  0);
        const std::string probe = pvtest::capture("ffprobe -v error -select_streams a:0 -show_entries "
                                                  "stream=sample_rate,channels,bit_rate -of default=nw=1 '" +
                                                  mp3 + "'");
        EXPECT_NE(probe.find("sample_rate=" + rate), std::string::npos) << probe;
        EXPECT_NE(probe.find("channels=" + std::to_string(p->channels)), std::string::npos) << probe;
        EXPECT_NE(probe.find("bit_rate=" + std::to_string(p->bitRate * 1000)), std::string::npos) << probe;
    }
}
