// MPEG audio frame headers and MP3 file information of files made by lame.
#include "sounds/SoundTestSupport.h"

#include "fileutil/CFileObj.h"
#include "tonehub/sounds/CFrameHeader.h"
#include "tonehub/sounds/CMP3Info.h"
#include "tonehub/sounds/CVBitRate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

using namespace soundtest;

namespace
{
class Mp3Info : public ::testing::Test
{
protected:
    SoundEngineFixture engine;
    std::string wav;

    void SetUp() override
    {
        wav = engine.file("s.wav");
        MustRun("sox -n -r 44100 -c 2 -b 16 '" + wav + "' synth 3 sine 440 vol 0.5");
    }

    std::string lame(const std::string& name, const std::string& options)
    {
        const std::string path = engine.file(name);
        MustRun("lame --quiet " + options + " '" + wav + "' '" + path + "'");
        return path;
    }

    // Opens the file and scans it.
    int scan(const std::string& path, CMP3Info& info)
    {
        file = new CFileObj();
        EXPECT_EQ(file->Open(path.c_str(), 0, 0), 1);
        return info.loadInfo(file);
    }

    void TearDown() override
    {
        if (file != nullptr)
            DeleteRefObject(&file);
    }

    CFileObj* file = nullptr;
};
}

TEST(FrameHeader, FieldsAndValidity)
{
    const unsigned char mpeg1[4] = {0xFF, 0xFB, 0x90, 0x64}; // MPEG-1 Layer III, 128 kbit/s, 44100, joint stereo
    CFrameHeader header;
    header.loadHeader(mpeg1);
    EXPECT_EQ(header.isValidHeader(), 1);
    EXPECT_EQ(header.getBitrate(), 128);
    EXPECT_EQ(header.getFrequency(), 44100);
    EXPECT_EQ(header.getLayer(), 3);
    EXPECT_EQ(header.getVersion(), 1.0f);
    EXPECT_EQ(header.getModeIndex(), 1);
    EXPECT_EQ(header.getFrameSize(), 417);
    char mode[16];
    header.getMode(mode);
    EXPECT_STREQ(mode, "Joint Stereo");

    const unsigned char free[4] = {0xFF, 0xFB, 0x00, 0x64};
    header.loadHeader(free);
    EXPECT_EQ(header.isValidHeader(), 0);
    const unsigned char reserved[4] = {0xFF, 0xEB, 0x90, 0x64}; // version 1
    header.loadHeader(reserved);
    EXPECT_EQ(header.isValidHeader(), 0);
    const unsigned char mpeg25[4] = {0xFF, 0xE3, 0x90, 0xC4}; // MPEG 2.5 Layer III, 80 kbit/s, 11025, mono
    header.loadHeader(mpeg25);
    EXPECT_EQ(header.isValidHeader(), 1);
    EXPECT_EQ(header.getFrequency(), 11025);
    EXPECT_EQ(header.getBitrate(), 80);
    EXPECT_EQ(header.getSamplesPerFrame(), 576);

    CVBitRate xing;
    const unsigned char tag[12] = {'X', 'i', 'n', 'g', 0, 0, 0, 1, 0, 0, 0x03, 0xE8};
    EXPECT_EQ(xing.loadHeader(tag), 1);
    EXPECT_EQ(xing.getNumberOfFrames(), 1000);
    const unsigned char noCount[12] = {'X', 'i', 'n', 'g', 0, 0, 0, 0, 0, 0, 0x03, 0xE8};
    EXPECT_EQ(xing.loadHeader(noCount), 1);
    EXPECT_EQ(xing.getNumberOfFrames(), -1);
    const unsigned char info[12] = {'I', 'n', 'f', 'o', 0, 0, 0, 1, 0, 0, 0x03, 0xE8};
    EXPECT_EQ(xing.loadHeader(info), 0);
}

TEST_F(Mp3Info, ConstantBitRate)
{
    const std::string path = lame("cbr.mp3", "-b 128");
    CMP3Info info;
    ASSERT_EQ(scan(path, info), 0);
    EXPECT_EQ(info.BestSamplingRate(), 44100);
    EXPECT_EQ(info.BestNumChannels(), 2);
    EXPECT_EQ(info.getBitrate(), 128);
    EXPECT_EQ(info.BestBitrate(), 128);
    EXPECT_EQ(info.getLayer(), 3);
    EXPECT_EQ(info.HasVbrHeader(), 0);
    EXPECT_EQ(info.isVBitRate(), 0);
    EXPECT_EQ(info.DataStart(), 0);
    EXPECT_EQ(info.DataEnd(), info.getFileSize());
    EXPECT_EQ(info.GetTagType(), kTagNone);
    char version[32];
    info.getVersion(version);
    EXPECT_STREQ(version, "MPEG 1 Layer III");
    EXPECT_NEAR(info.GetAverageFrameSize(), 417.96f, 0.01f);
    EXPECT_EQ(info.getLengthInSeconds(), 3);
    file->Seek(0, 0);
    const int counted = info.GetLengthByCountingFrames(file);
    EXPECT_GE(counted, 3000);
    EXPECT_LE(counted, 3100);
}

TEST_F(Mp3Info, XingHeaderOfVariableBitRate)
{
    const std::string path = lame("vbr.mp3", "-V 2");
    const int frames = std::atoi(pvtest::capture("ffprobe -v error -count_frames -select_streams a "
                                                 "-show_entries stream=nb_read_frames -of csv=p=0 '" +
                                                 path + "'")
                                     .c_str());
    CMP3Info info;
    ASSERT_EQ(scan(path, info), 0);
    EXPECT_EQ(info.HasVbrHeader(), 1);
    EXPECT_EQ(info.isVBitRate(), 1);
    EXPECT_NEAR(info.getNumberOfFrames(), frames, 1);
    const double average = static_cast<double>(info.getFileSize()) / info.getNumberOfFrames() * 44100 / 144000;
    EXPECT_EQ(info.getBitrate(), static_cast<int>(average));
}

TEST_F(Mp3Info, TagsAtBothEnds)
{
    const std::string both =
        lame("both.mp3", "-b 128 --tt Title --ta Artist --tl Album --ty 2001 --tn 5 --add-id3v2");
    CMP3Info info;
    ASSERT_EQ(scan(both, info), 0);
    EXPECT_EQ(info.GetTagType(), kTagID3v2);
    EXPECT_EQ(info.GetID3V2TagOffset(), 0);
    const std::vector<char> bytes = ReadBytes(both);
    const unsigned declared = (static_cast<unsigned>(bytes[6]) << 21) | (static_cast<unsigned>(bytes[7]) << 14) |
                              (static_cast<unsigned>(bytes[8]) << 7) | static_cast<unsigned>(bytes[9]);
    EXPECT_EQ(info.GetTagSize(), 10 + declared);
    EXPECT_GE(info.DataStart(), static_cast<int>(info.GetTagSize()));
    EXPECT_EQ(info.isTagged(), 1);
    EXPECT_EQ(info.DataEnd(), info.getFileSize() - 128);
    char title[31];
    info.getTitle(title);
    EXPECT_STREQ(title, "Title");
    EXPECT_EQ(info.getYear(), 2001);
    EXPECT_EQ(info.getTrackNumber(), 5);

    const std::string v1 = lame("v1.mp3", "-b 128 --tt Only --id3v1-only");
    CMP3Info first;
    TearDown();
    ASSERT_EQ(scan(v1, first), 0);
    EXPECT_EQ(first.GetTagType(), kTagID3v1);
    EXPECT_EQ(first.GetTagSize(), 128u);
    EXPECT_EQ(first.DataStart(), 0);
}

TEST_F(Mp3Info, ResampledAndRefused)
{
    const std::string low = lame("low.mp3", "--resample 22.05 -b 64");
    CMP3Info info;
    ASSERT_EQ(scan(low, info), 0);
    EXPECT_EQ(info.BestSamplingRate(), 22050);
    char version[32];
    info.getVersion(version);
    EXPECT_STREQ(version, "MPEG 2 Layer III");

    const std::string noise = engine.file("noise.mp3");
    std::ofstream(noise, std::ios::binary) << std::string(5000, 'x');
    CMP3Info none;
    TearDown();
    EXPECT_EQ(scan(noise, none), 4);
    CMP3Info nothing;
    EXPECT_EQ(nothing.loadInfo(nullptr), 2);
}
