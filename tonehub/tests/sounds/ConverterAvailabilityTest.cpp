// Which writers and encoders are available here, the MP3 encoder choice, the
// writer factory and the conversion-type table.
#include "TestEnv.h"
#include "tonehub/sounds/CBladeConv2MP3.h"
#include "tonehub/sounds/CConv2FLAC.h"
#include "tonehub/sounds/CConv2Ogg.h"
#include "tonehub/sounds/CConv2WaveFile.h"
#include "tonehub/sounds/CConv2WmaFile.h"
#include "tonehub/sounds/CLameConv2MP3.h"
#include "tonehub/sounds/ConverterAvailability.h"
#include "tonehub/sounds/Mp3BitRates.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class ConverterAvailability : public ::testing::Test
{
protected:
    void SetUp() override { ResetConverterAvailability(); }
    void TearDown() override { ResetConverterAvailability(); }
};

TEST_F(ConverterAvailability, AvailabilityHere)
{
    // Before the test only the built-in writers can be made.
    int flags[5] = {9, 9, 9, 9, 9};
    int count = 0;
    GetConvertersAvailable(&count, flags);
    EXPECT_EQ(count, 5);
    const int builtIn[5] = {1, 0, 0, 1, 1};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(flags[i], builtIn[i]) << i;
    }
    EXPECT_EQ(NewCConv2FileObj(kConvMp3, -1), nullptr);
    EXPECT_EQ(GetMP3Encoder(), kMP3EncoderNone);

    DetermineConvertersAvailable(kMP3EncoderLame, nullptr);
    // This system: libmp3lame and FFmpeg's WMA encoder are installed; no BladeEnc exists.
    GetConvertersAvailable(flags);
    const int expected[5] = {1, 1, 1, 1, 1};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(flags[i], expected[i]) << i;
    }
    int encoders[2] = {9, 9};
    GetMP3EncodersAvailable(encoders);
    EXPECT_EQ(encoders[0], 1);
    EXPECT_EQ(encoders[1], 0);
    EXPECT_EQ(ConversionToMP3Allowed(), 1);
    EXPECT_EQ(ConversionToWMAAllowed(), 1);
    EXPECT_EQ(ConversionToOGGAllowed(), 1);
    EXPECT_EQ(GetMP3Encoder(), kMP3EncoderLame);
    EXPECT_EQ(ACMDecoderAvailable(), 1);
    EXPECT_EQ(WMADecoderAvailable(), 1);
    EXPECT_NE(LoadLibraryWMADecoder(), nullptr);
    EXPECT_EQ(FreeConversionLibraries(), 1);
}

TEST_F(ConverterAvailability, EncoderChoice)
{
    // Blade wanted: not here, so Lame is chosen and a given record adapted to it.
    CConv2FileFormat format(kFormatTagMp3);
    format.mpegVersion = kMpegVersion2;
    format.bitRate = 256;
    format.maxBitRate = 320;
    format.wfx.nSamplesPerSec = 44100;
    DetermineConvertersAvailable(kMP3EncoderBlade, &format);
    EXPECT_EQ(GetMP3Encoder(), kMP3EncoderLame);
    EXPECT_EQ(format.bitRate, 160u);
    EXPECT_EQ(format.wfx.nSamplesPerSec, 22050u);

    const struct
    {
        _tMP3EncoderDllTypedef encoder;
        bool accepted;
    } choices[] = {{kMP3EncoderNone, false}, {kMP3EncoderBlade, false}, {kMP3EncoderLame, true}};
    for (const auto& c : choices)
    {
        EXPECT_EQ(SetMP3Encoder(c.encoder), c.accepted) << c.encoder;
    }
    EXPECT_EQ(GetMP3Encoder(), kMP3EncoderLame);

    char row0[128], row1[128], row2[128];
    char* rows[3] = {row0, row1, row2};
    int flags[3] = {9, 9, 9};
    _tMP3EncoderDllTypedef chosen = kMP3EncoderNone;
    int count = 0;
    GetMP3EncoderMenuInfo(&chosen, &count, rows, sizeof(row0), flags);
    EXPECT_EQ(chosen, kMP3EncoderLame);
    EXPECT_EQ(count, 3);
    // Without a string file the texts are their keys; the Lame row adds the library's version.
    EXPECT_EQ(std::string(row0).rfind("IDS_STRING_LAME v1.32 (Engine 3.", 0), 0u) << row0;
    EXPECT_STREQ(row1, "IDS_STRING_BLADEIDS_STRING_NOT_AVAILABLE");
    EXPECT_STREQ(row2, "IDS_STRING_NOT_ASSIGNED");
    EXPECT_EQ(flags[0], 1);
    EXPECT_EQ(flags[1], 0);
    EXPECT_EQ(flags[2], 0);
}

TEST_F(ConverterAvailability, FactoryMakesTheWriterOfEachType)
{
    DetermineConvertersAvailable(kMP3EncoderLame, nullptr);
    struct Case
    {
        _tFileConversionTypedef type;
        int encoder;
        const char* ext;
    };
    const Case cases[] = {{kConvWav, -1, "wav"}, {kConvMp3, -1, "mp3"}, {kConvWma, -1, "wma"},
                          {kConvOgg, -1, "ogg"}, {kConvFlac, -1, "flac"}, {kConvMp3, 1, "mp3"}};
    for (const auto& c : cases)
    {
        CConv2FileObj* writer = NewCConv2FileObj(c.type, c.encoder);
        ASSERT_NE(writer, nullptr) << c.type;
        EXPECT_EQ(writer->GetConversionType(), c.type);
        EXPECT_STREQ(writer->DefaultExt(), c.ext);
        if (c.type == kConvMp3)
        {
            EXPECT_EQ(static_cast<CConv2MP3*>(writer)->GetMP3EncoderType(), c.encoder == -1 ? 0 : c.encoder);
        }
        DeleteRefObject(&writer);
    }
    EXPECT_EQ(NewCConv2FileObj(kConvMp3, 5), nullptr);
    EXPECT_EQ(NewCConv2FileObj(kConvNone, -1), nullptr);

    // The Blade writer can be made, but its library does not exist here.
    CBladeConv2MP3 blade;
    pvtest::TempDir dir;
    CConv2FileFormat target(kFormatTagMp3);
    EXPECT_EQ(blade.Create(dir.file("b.mp3").c_str(), &target, &target.wfx, nullptr), 0);
}

TEST(ConversionTable, TagsQualitiesAndTargets)
{
    const struct
    {
        WORD tag;
        _tFileConversionTypedef type;
    } tags[] = {{1, kConvWav},     {3, kConvWav},        {85, kConvMp3},  {0x0161, kConvWma},
                {0x0162, kConvOgg}, {0xF1AC, kConvFlac}, {2, kConvNone}, {0, kConvNone}};
    for (const auto& t : tags)
    {
        EXPECT_EQ(GetFileConversionTypeFromFormatTag(t.tag), t.type) << t.tag;
    }

    const struct
    {
        _tFileConversionTypedef type;
        std::int32_t valueA, quality;
    } rows[] = {{kConvWav, 2, 1}, {kConvMp3, 9, 2}, {kConvWma, 7, 3}, {kConvOgg, 5, 2}, {kConvFlac, 2, 1}};
    for (const auto& r : rows)
    {
        EXPECT_EQ(DefaultPresetForConversionType(r.type), r.valueA);
        EXPECT_EQ(DefaultQualityForConversionType(r.type), r.quality);
    }

    std::int32_t quality = 4;
    EXPECT_FALSE(ValidateConversionQuality(&quality, kConvMp3));
    EXPECT_EQ(quality, 0);
    quality = 2;
    EXPECT_TRUE(ValidateConversionQuality(&quality, kConvMp3));
    quality = 1;
    EXPECT_FALSE(ValidateConversionQuality(&quality, kConvNone));

    ResetConverterAvailability();
    EXPECT_EQ(DetermineTargetConversion("/music/take.wav"), kConvNone);
    EXPECT_EQ(DetermineTargetConversion("/music/take.mp3"), kConvWav);
    DetermineConvertersAvailable(kMP3EncoderLame, nullptr);
    EXPECT_EQ(DetermineTargetConversion("/music/take.WAV"), kConvMp3);
    EXPECT_EQ(DetermineTargetConversion("/music.wav/take"), kConvWav);
    ResetConverterAvailability();
}
} // namespace
