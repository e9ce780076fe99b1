#include "tonehub/sounds/CMP3Info.h"
#include "tonehub/sounds/CVBitRate.h"

#include "fileutil/CFileObj.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <string>

TEST(XingHeader, BigEndianFrameCount)
{
    const unsigned char header[12] = {'X', 'i', 'n', 'g', 0, 0, 0, 1, 0x00, 0x00, 0x1A, 0x2B};
    CVBitRate vbr;
    EXPECT_EQ(vbr.loadHeader(header), 1);
    EXPECT_EQ(vbr.getNumberOfFrames(), 6699);
}

TEST(XingHeader, FrameCountOfALameVbrFileIsFfprobesPacketCount)
{
    if (!pvtest::haveTool("sox") || !pvtest::haveTool("lame") || !pvtest::haveTool("ffprobe"))
        GTEST_SKIP() << "sox, lame or ffprobe is not installed";
    pvtest::TempDir dir;
    const std::string wav = dir.file("tone.wav");
    ASSERT_EQ(pvtest::run("sox -n -r 44100 -c 2 '" + wav + "' synth 4.3 sine 300-3000 vol 0.5"), 0);
    struct Case
    {
        const char* options;
        bool vbr;
    };
    for (const Case& c : {Case{"-V2", true}, Case{"-V6 --resample 32", true}, Case{"-b128", false}})
    {
        const std::string mp3 = dir.file("tone.mp3");
        ASSERT_EQ(pvtest::run("lame --quiet " + std::string(c.options) + " '" + wav + "' '" + mp3 + "'"), 0);
        auto* file = new CFileObj();
        ASSERT_NE(file->Open(mp3.c_str(), 0, 0), 0);
        CMP3Info info;
        ASSERT_EQ(info.loadInfo(file), 0);
        file->Close();
        DeleteRefObject(&file);
        if (!c.vbr)
        {
            // A constant-rate file carries "Info", which is not a Xing header.
            EXPECT_EQ(info.HasVbrHeader(), 0) << c.options;
            continue;
        }
        const std::string packets = pvtest::capture("ffprobe -v error -count_packets -select_streams a "
                                                    "-show_entries stream=nb_read_packets -of csv=p=0 '" +
                                                    mp3 + "'");
        ASSERT_EQ(info.HasVbrHeader(), 1) << c.options;
        EXPECT_EQ(info.VbrHeader().getNumberOfFrames(), std::stoi(packets)) << c.options;
    }
}
