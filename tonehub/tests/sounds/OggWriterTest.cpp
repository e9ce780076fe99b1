#include "TestEnv.h"
#include "sounds/SoundTestSupport.h"
#include "tonehub/sounds/CConv2FileObj.h"
#include "tonehub/sounds/CConv2Ogg.h"
#include "tonehub/sounds/TMusicInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace
{
class AddsOwnComment : public OggCommentCallback
{
public:
    void WriteComments(CConv2Ogg* writer) override { writer->WriteAdditionalComment("PUBLISHER", "Us"); }
};

class OggWriter : public ::testing::Test
{
protected:
    // Encodes a stereo or mono sine of the given length through a factory writer.
    void Encode(const std::string& path, CConv2FileFormat& target, int frames, TMusicInfo* info,
                OggCommentCallback* callback = nullptr)
    {
        CConv2FileObj* writer = NewCConv2FileObj(kConvOgg, -1);
        ASSERT_NE(writer, nullptr);
        if (callback != nullptr)
            static_cast<CConv2Ogg*>(writer)->SetCommentCallback(callback);
        WAVEFORMATEX src = target.wfx;
        ASSERT_NE(writer->Create(path.c_str(), &target, &src, info), 0);
        const int channels = target.wfx.nChannels;
        std::vector<short> pcm(static_cast<size_t>(frames) * channels);
        for (int i = 0; i < frames; ++i)
            for (int c = 0; c < channels; ++c)
                pcm[static_cast<size_t>(i) * channels + c] = static_cast<short>(9000 * std::sin(i * 0.03 * (c + 1)));
        const DWORD total = static_cast<DWORD>(pcm.size() * 2);
        const char* bytes = reinterpret_cast<const char*>(pcm.data());
        soundtest::WriteInBlocks(writer, bytes, total, 16384);
        EXPECT_GE(writer->EndWriteStream(), 0);
        int done = 0;
        EXPECT_EQ(writer->FinalData(path.c_str(), "", &done, info), 0);
        EXPECT_EQ(done, 1);
        writer->Close();
        DeleteRefObject(&writer);
    }

    // Decoded length in samples per channel, as oggdec writes it (16-bit raw).
    long DecodedFrames(const std::string& path, int channels)
    {
        const std::string raw = path + ".raw";
        soundtest::MustRun("oggdec -Q -R -o '" + raw + "' '" + path + "'");
        std::ifstream in(raw, std::ios::binary | std::ios::ate);
        return static_cast<long>(in.tellg()) / (2 * channels);
    }

    pvtest::TempDir dir;
};

TEST_F(OggWriter, EncodesAtTheRecordsRateInEveryMode)
{
    struct Case
    {
        const char* name;
        DWORD rate;
        int vbr, abr;
    };
    const Case cases[] = {{"vbr44", 44100, 1, 0}, {"vbr48", 48000, 1, 0}, {"abr48", 48000, 0, 1},
                          {"cbr48", 48000, 0, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CConv2FileFormat target(kFormatTagOgg);
        target.wfx.nSamplesPerSec = c.rate;
        target.CalcBlockAlignNAvgBytesPerSec();
        target.variableBitRate = c.vbr;
        target.averageBitRate = c.abr;
        target.bitRate = 128;
        const std::string path = dir.file(std::string(c.name) + ".ogg");
        Encode(path, target, static_cast<int>(c.rate) + 1234, nullptr);
        const std::string info = pvtest::capture("ogginfo '" + path + "'");
        EXPECT_NE(info.find("Rate: " + std::to_string(c.rate)), std::string::npos) << info;
        EXPECT_NE(info.find("Channels: 2"), std::string::npos) << info;
        EXPECT_EQ(DecodedFrames(path, 2), static_cast<long>(c.rate) + 1234);
    }
}

TEST_F(OggWriter, MonoBitRateIsCappedAndQualityMapped)
{
    CConv2FileFormat mono(kFormatTagOgg);
    mono.wfx.nChannels = 1;
    mono.CalcBlockAlignNAvgBytesPerSec();
    mono.variableBitRate = 0;
    mono.averageBitRate = 1;
    mono.bitRate = 256;
    const std::string path = dir.file("mono.ogg");
    Encode(path, mono, 44100, nullptr);
    const std::string info = pvtest::capture("ogginfo '" + path + "'");
    EXPECT_NE(info.find("Nominal bitrate: 192"), std::string::npos) << info;
    EXPECT_EQ(DecodedFrames(path, 1), 44100);

    CConv2FileFormat defaults(kFormatTagOgg);
    char text[128];
    CConv2Ogg writer;
    writer.GetTargetFormatStr(text, sizeof(text), &defaults);
    EXPECT_STREQ(text, "Variable bit rate 60% stereo OGG");
    writer.GetFormatFromPreset(&defaults, 1, kTagKeep, kQualityKeep);
    EXPECT_EQ(defaults.wfx.nChannels, 1);
    EXPECT_EQ(defaults.bitRate, 64u);
    writer.GetTargetFormatStr(text, sizeof(text), &defaults);
    EXPECT_STREQ(text, "Average bitrate 64 kbps mono OGG");
}

TEST_F(OggWriter, CommentsAreWrittenAndRewritten)
{
    TMusicInfo info;
    std::strcpy(info.title, "First");
    std::strcpy(info.artist, "Band");
    std::strcpy(info.genreText, "Old");
    info.genreIndex = 17;
    info.year = 1999;
    info.track = 4;
    CConv2FileFormat target(kFormatTagOgg);
    AddsOwnComment callback;
    const std::string path = dir.file("tags.ogg");
    Encode(path, target, 100000, &info, &callback);
    EXPECT_STREQ(info.genreText, "(17)");
    const std::string comments = pvtest::capture("vorbiscomment -l '" + path + "'");
    for (const char* expected : {"TITLE=First", "ARTIST=Band", "GENRE=(17)", "DATE=1999", "TRACKNUMBER=4",
                                 "PUBLISHER=Us", "ENCODER=Orvendale Sound Engine"})
        EXPECT_NE(comments.find(expected), std::string::npos) << expected << " in " << comments;

    const std::string before = pvtest::capture("oggdec -Q -R -o - '" + path + "' | md5sum");
    std::strcpy(info.title, "Second");
    info.genreIndex = 255;
    CConv2FileObj* writer = NewCConv2FileObj(kConvOgg, -1);
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(writer->WriteTag(path.c_str(), "", &info, nullptr), 1);
    const std::string after = pvtest::capture("vorbiscomment -l '" + path + "'");
    EXPECT_NE(after.find("TITLE=Second"), std::string::npos) << after;
    EXPECT_NE(after.find("GENRE=(17)"), std::string::npos) << after;
    EXPECT_EQ(after.find("PUBLISHER"), std::string::npos) << after;
    EXPECT_EQ(after.find("TITLE=First"), std::string::npos) << after;
    EXPECT_EQ(pvtest::capture("oggdec -Q -R -o - '" + path + "' | md5sum"), before);
    soundtest::MustRun("ogginfo '" + path + "' > /dev/null");

    // Not an Ogg file: refused, left as it was, no temporary file left.
    const std::string bad = dir.file("bad.ogg");
    {
        std::ofstream out(bad, std::ios::binary);
        out << "plain text";
    }
    EXPECT_EQ(writer->WriteTag(bad.c_str(), "", &info, nullptr), 0);
    EXPECT_EQ(pvtest::capture("cat '" + bad + "'"), "plain text");
    EXPECT_FALSE(std::ifstream(dir.file("bad.$$$")).good());
    DeleteRefObject(&writer);
}
} // namespace
