#include "TestEnv.h"
#include "fileutil/CRegKey.h"
#include "tonehub/sounds/CConv2FileFormat.h"
#include "tonehub/sounds/CConv2FileObj.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
struct DefaultsCase
{
    WORD tag;
    DWORD type;
    std::int32_t tagType;
    std::int32_t preset;
    std::int32_t usePreset;
    std::int32_t quality;
};

TEST(Conv2FileFormat, DefaultsFollowTheConversionTable)
{
    const DefaultsCase cases[] = {
        {1, kConvWav, 4, 2, 1, 1},          {3, kConvWav, 2, 2, 1, 1},
        {kFormatTagMp3, kConvMp3, 2, 9, 1, 2}, {kFormatTagWma, kConvWma, 3, 7, 1, 3},
        {kFormatTagOgg, kConvOgg, 5, 0, 0, 2}, {kFormatTagFlac, kConvFlac, 6, 2, 1, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.tag);
        CConv2FileFormat f(c.tag);
        EXPECT_EQ(f.conversionType, c.type);
        EXPECT_EQ(f.tagType, c.tagType);
        EXPECT_EQ(f.preset, c.preset);
        EXPECT_EQ(f.usePreset, c.usePreset);
        EXPECT_EQ(f.soundQuality, c.quality);
        EXPECT_EQ(f.wfx.cbSize, 110);
        EXPECT_EQ(f.wfx.nSamplesPerSec, 44100u);
        EXPECT_EQ(f.wfx.nAvgBytesPerSec, 176400u);
    }
    CConv2FileFormat ogg(kFormatTagOgg);
    EXPECT_EQ(ogg.vbrQuality, 60);
    EXPECT_EQ(ogg.spareBitRate1, 128u);
    EXPECT_EQ(ogg.spareBitRate2, 192u);
    EXPECT_EQ(CConv2FileFormat(kFormatTagFlac).compressionQuality, 5);
}

TEST(Conv2FileFormat, QualityIsMappedForTheType)
{
    CConv2FileFormat mp3(kFormatTagMp3);
    mp3.SetSoundQuality(1);
    EXPECT_EQ(mp3.soundQuality, 2);
    mp3.soundQuality = 0;
    EXPECT_FALSE(mp3.ValidateSoundQuality());
    EXPECT_EQ(mp3.soundQuality, 3);
    EXPECT_TRUE(mp3.ValidateSoundQuality());

    CConv2FileFormat ogg(kFormatTagOgg);
    for (int q = 0; q <= 3; ++q)
    {
        ogg.SetSoundQuality(q);
        EXPECT_EQ(ogg.soundQuality, 2);
    }
    CConv2FileFormat wav(1);
    wav.SetSoundQuality(4);
    EXPECT_EQ(wav.soundQuality, 0);
    // A damaged value falls back to the type's default.
    wav.SetSoundQuality(17);
    EXPECT_EQ(wav.soundQuality, 1);
}

TEST(Conv2FileFormat, PreferencesRoundTripThroughTheRegistry)
{
    pvtest::IsolatedHome home;
    CRegKey user(HKEY_CURRENT_USER);
    std::unique_ptr<CRegKey> key(user.CreateSubKey("Software\\Test\\Render\\FLAC"));
    ASSERT_TRUE(key);

    CConv2FileFormat empty(1);
    EXPECT_FALSE(empty.ReadPreferences(key.get()));
    EXPECT_EQ(empty.conversionType, kConvWav);

    CConv2FileFormat stored(kFormatTagFlac);
    stored.wfx.nSamplesPerSec = 48000;
    stored.wfx.wBitsPerSample = 24;
    stored.compressionQuality = 8;
    stored.soundQuality = 4;
    stored.WritePreferences(key.get());
    EXPECT_EQ(key->GetKeyNum("ConvertToCompressionQuality"), 8u);
    EXPECT_EQ(key->SubKeyExists("ConvertToMode"), 0);

    CConv2FileFormat loaded(1);
    EXPECT_TRUE(loaded.ReadPreferences(key.get()));
    EXPECT_EQ(loaded.wfx.wFormatTag, kFormatTagFlac);
    EXPECT_EQ(loaded.conversionType, kConvFlac);
    EXPECT_EQ(loaded.wfx.nSamplesPerSec, 48000u);
    EXPECT_EQ(loaded.wfx.wBitsPerSample, 24);
    EXPECT_EQ(loaded.wfx.nBlockAlign, 6);
    EXPECT_EQ(loaded.compressionQuality, 8);
    EXPECT_EQ(loaded.soundQuality, 0);
    EXPECT_EQ(loaded.wfx.cbSize, 110);

    key->SetKeyNum("ConvertToChannels", 0);
    CConv2FileFormat zero(1);
    EXPECT_FALSE(zero.ReadPreferences(key.get()));
    EXPECT_EQ(zero.wfx.nChannels, 0);
    EXPECT_EQ(zero.compressionQuality, 8);
}

TEST(Conv2FileFormat, SmartCopyFollowsTheSourceWithinTheUsersMaximums)
{
    CConv2FileFormat user(1);
    user.usePreset = 0;
    user.soundQuality = 3;
    user.wfx.nChannels = 1;
    user.wfx.nSamplesPerSec = 22050;
    user.CalcBlockAlignNAvgBytesPerSec();
    user.copyright = 1;

    WAVEFORMATEX source = {1, 2, 48000, 192000, 4, 16, 0};
    CConv2FileFormat target(1);
    target.SmartCopy(1, &user, &source, nullptr, nullptr, nullptr);
    EXPECT_EQ(target.wfx.nChannels, 1);
    EXPECT_EQ(target.wfx.nSamplesPerSec, 22050u);
    EXPECT_EQ(target.wfx.wBitsPerSample, 16);
    EXPECT_EQ(target.wfx.nAvgBytesPerSec, 44100u);
    EXPECT_EQ(target.copyright, 1);
    EXPECT_EQ(target.wfx.cbSize, 110);

    // Following the source without a cap takes its format as it is.
    user.soundQuality = 0;
    target.SmartCopy(1, &user, &source, nullptr, nullptr, nullptr);
    EXPECT_EQ(target.wfx.nChannels, 2);
    EXPECT_EQ(target.wfx.nSamplesPerSec, 48000u);
}

TEST(Conv2FileFormat, WritersRefuseARecordWithAnotherSettingsSize)
{
    CConv2FileObj* writer = NewCConv2FileObj(kConvWav, -1);
    ASSERT_NE(writer, nullptr);
    CConv2FileFormat f(1);
    EXPECT_TRUE(writer->ValidateFormat(&f));
    f.wfx.cbSize = 22;
    EXPECT_FALSE(writer->ValidateFormat(&f));
    DeleteRefObject(&writer);
}

TEST(Conv2FileFormat, DefaultTagTitleIsTheFileNameWithoutExtension)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/music/song.take1.wav", "song.take1"},
        {"/music/song", "song"},
        {"/music/.hidden", ".hidden"},
        {"C:\\music\\a.mp3", "a"},
        {"/music/", ""},
    };
    for (const auto& [path, expected] : cases)
    {
        std::string title;
        CConv2FileObj::CreateDefaultTagTitleString(path, title);
        EXPECT_EQ(title, expected) << path;
    }
}
} // namespace
