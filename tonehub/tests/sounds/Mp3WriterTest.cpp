// The MP3 writers over the system's libmp3lame: files checked with mpg123,
// ffprobe and id3v2, every preset and bit-rate mode, the ID3 tags, re-tagging
// through a new file, and the MP3 format rules.
#include "TestEnv.h"
#include "sounds/SoundTestSupport.h"
#include "fileutil/CFileObj.h"
#include "tonehub/mixer/EngineStringFile.h"
#include "tonehub/sounds/CBladeConv2MP3.h"
#include "tonehub/sounds/CLameConv2MP3.h"
#include "tonehub/sounds/ConverterAvailability.h"
#include "tonehub/sounds/Mp3BitRates.h"
#include "tonehub/sounds/TMusicInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
bool haveTools()
{
    return pvtest::haveTool("mpg123") && pvtest::haveTool("ffprobe") && pvtest::haveTool("ffmpeg") &&
           pvtest::haveTool("id3v2");
}

std::string probe(const std::string& path, const std::string& entries)
{
    std::string out = pvtest::capture("ffprobe -v error -select_streams a:0 -show_entries " + entries +
                                      " -of default=nw=1:nk=1 '" + path + "'");
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

// Interleaved 16-bit PCM: a sine per channel (the right one an octave up, or
// the same as the left when same is set).
std::vector<short> sine(int frames, int channels, DWORD rate, double amplitude, bool same = false)
{
    std::vector<short> pcm(static_cast<size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
        {
            const double f = 440.0 * (same ? 1 : c + 1);
            pcm[static_cast<size_t>(i) * channels + c] =
                static_cast<short>(amplitude * std::sin(2 * M_PI * f * i / static_cast<double>(rate)));
        }
    return pcm;
}

// The channel mode bits of the first MPEG frame after the ID3 tag.
int firstFrameMode(const std::string& path)
{
    const std::string bytes = pvtest::readFile(path);
    size_t at = 0;
    if (bytes.compare(0, 3, "ID3") == 0)
    {
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
        at = 10 + ((b[6] << 21) | (b[7] << 14) | (b[8] << 7) | b[9]);
    }
    for (; at + 4 < bytes.size(); ++at)
        if (static_cast<unsigned char>(bytes[at]) == 0xFF && (static_cast<unsigned char>(bytes[at + 1]) & 0xE0) == 0xE0)
            return static_cast<unsigned char>(bytes[at + 3]) >> 6;
    return -1;
}

class Mp3Writer : public soundtest::WithConvertersFound
{
protected:
    // Encodes pcm (in source's layout) to path in the writer's order; tags
    // are written when the record asks for them.
    void Encode(const std::string& path, CConv2FileFormat& target, const WAVEFORMATEX& source,
                const std::vector<short>& pcm, TMusicInfo* info)
    {
        CConv2FileObj* writer = NewCConv2FileObj(kConvMp3, -1);
        ASSERT_NE(writer, nullptr);
        writer->SetTagType(static_cast<_tTagTypedef>(target.tagType));
        WAVEFORMATEX src = source;
        ASSERT_NE(writer->Create(path.c_str(), &target, &src, info), 0);
        if (target.tagType == kTagID3v2)
        {
            EXPECT_EQ(writer->ReserveTagSpace(), 2048);
        }
        const LONG block = writer->GetDesiredBufferSize();
        ASSERT_GT(block, 0);
        const auto* bytes = reinterpret_cast<const char*>(pcm.data());
        const DWORD total = static_cast<DWORD>(pcm.size() * 2);
        soundtest::WriteInBlocks(writer, bytes, total, static_cast<size_t>(block));
        EXPECT_EQ(writer->EndWriteStream(), 0);
        int done = 0;
        EXPECT_GE(writer->FinalData(path.c_str(), "Test Suite", &done, info), 0);
        EXPECT_EQ(done, 1);
        writer->Close();
        if (target.tagType != kTagNone)
        {
            EXPECT_GT(writer->WriteTag(path.c_str(), "Test Suite", info, nullptr), 0);
        }
        DeleteRefObject(&writer);
    }

    static CConv2FileFormat presetRecord(int preset)
    {
        CConv2FileFormat f(kFormatTagMp3);
        CLameConv2MP3 rules;
        rules.GetFormatFromPreset(&f, preset, kTagNone, kQualityKeep);
        return f;
    }

    static std::string decodedMd5(const std::string& path)
    {
        return pvtest::capture("ffmpeg -nostdin -v error -i '" + path + "' -f s16le - | md5sum");
    }

    pvtest::TempDir dir;
};

TEST_F(Mp3Writer, EveryPresetDecodesAtItsRateChannelsModeAndLength)
{
    if (!haveTools())
        GTEST_SKIP() << "mpg123, ffprobe, ffmpeg or id3v2 missing";
    // Mode bits of the frame header: 0 stereo, 1 joint stereo, 3 mono.
    for (int preset = kMp3FirstPreset; preset <= kMp3LastPreset; ++preset)
    {
        SCOPED_TRACE(preset);
        CConv2FileFormat target = presetRecord(preset);
        const Mp3Preset* row = GetMp3Preset(preset);
        ASSERT_NE(row, nullptr);
        const int frames = static_cast<int>(row->sampleRate);  // one second
        const std::string path = dir.file("preset" + std::to_string(preset) + ".mp3");
        Encode(path, target, target.wfx, sine(frames, row->channels, row->sampleRate, 8000), nullptr);
        EXPECT_EQ(pvtest::run("mpg123 -q -t '" + path + "' >/dev/null 2>&1"), 0);
        EXPECT_EQ(probe(path, "stream=sample_rate"), std::to_string(row->sampleRate));
        EXPECT_EQ(probe(path, "stream=channels"), std::to_string(row->channels));
        EXPECT_EQ(firstFrameMode(path), row->channelMode);
        // Whole frames: the source plus the encoder's delay and padding.
        const int perFrame = row->mpegVersion == kMpegVersion1 ? 1152 : 576;
        const long decoded = std::stol(probe(path, "stream=nb_read_frames -count_frames")) * perFrame;
        EXPECT_GE(decoded, frames);
        EXPECT_LE(decoded, frames + 576 + 3 * perFrame);
    }
}

TEST_F(Mp3Writer, VariableAndAverageBitRatesWriteTheVbrHeader)
{
    if (!haveTools())
        GTEST_SKIP() << "tools missing";
    struct Case
    {
        const char* name;
        int abr;
        int expectedKbits;
    };
    const Case cases[] = {{"vbr", 0, 0}, {"abr", 1, 160}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CConv2FileFormat target = presetRecord(9);
        target.variableBitRate = 1;
        target.averageBitRate = c.abr;
        target.abrBitRate = 160;
        target.writeVbrHeader = 1;
        const std::string path = dir.file(std::string(c.name) + ".mp3");
        const int frames = 44100 * 3;
        Encode(path, target, target.wfx, sine(frames, 2, 44100, 8000), nullptr);
        EXPECT_EQ(pvtest::run("mpg123 -q -t '" + path + "' >/dev/null 2>&1"), 0);
        const std::string bytes = pvtest::readFile(path);
        EXPECT_NE(bytes.find("Xing"), std::string::npos);
        // With the header, the decoder trims delay and padding: the exact length.
        const double seconds = std::stod(probe(path, "stream=duration"));
        EXPECT_NEAR(seconds, 3.0, 0.06);
        if (c.expectedKbits != 0)
        {
            EXPECT_NEAR(std::stod(probe(path, "format=bit_rate")) / 1000.0, c.expectedKbits, c.expectedKbits * 0.2);
        }
    }
}

TEST_F(Mp3Writer, MonoFromStereoAveragesTheSidesAndOtherWidthsAreWidened)
{
    if (!haveTools())
        GTEST_SKIP() << "tools missing";
    CConv2FileFormat target = presetRecord(9);
    target.channelMode = kMp3ModeMono;
    target.wfx.nChannels = 1;
    WAVEFORMATEX stereo = presetRecord(9).wfx;
    const std::string path = dir.file("downmix.mp3");
    Encode(path, target, stereo, sine(44100, 2, 44100, 20000, true), nullptr);
    EXPECT_EQ(probe(path, "stream=channels"), "1");
    const std::string raw = dir.file("downmix.raw");
    ASSERT_EQ(pvtest::run("ffmpeg -nostdin -v error -i '" + path + "' -f s16le '" + raw + "'"), 0);
    const std::string pcm = pvtest::readFile(raw);
    int peak = 0;
    for (size_t i = 0; i + 1 < pcm.size(); i += 2)
    {
        short v;
        std::memcpy(&v, pcm.data() + i, 2);
        peak = std::max(peak, std::abs(static_cast<int>(v)));
    }
    // A sum of the two sides would reach full scale and clip.
    EXPECT_NEAR(peak, 20000, 2000);

    // 24-bit source samples go in widened to 16 bits.
    CConv2FileFormat wide = presetRecord(9);
    WAVEFORMATEX source24 = wide.wfx;
    source24.wBitsPerSample = 24;
    source24.nBlockAlign = 6;
    source24.nAvgBytesPerSec = 6 * 44100;
    const std::vector<short> pcm16 = sine(44100, 2, 44100, 8000);
    std::vector<short> packed((pcm16.size() * 3 + 1) / 2);
    auto* p = reinterpret_cast<unsigned char*>(packed.data());
    for (size_t i = 0; i < pcm16.size(); ++i)
    {
        p[i * 3] = 0;
        p[i * 3 + 1] = static_cast<unsigned char>(pcm16[i] & 0xFF);
        p[i * 3 + 2] = static_cast<unsigned char>((pcm16[i] >> 8) & 0xFF);
    }
    packed.resize(pcm16.size() * 3 / 2);
    const std::string path24 = dir.file("wide.mp3");
    Encode(path24, wide, source24, packed, nullptr);
    EXPECT_EQ(pvtest::run("mpg123 -q -t '" + path24 + "' >/dev/null 2>&1"), 0);
    EXPECT_NEAR(std::stod(probe(path24, "stream=duration")), 1.0, 0.08);
}

TEST_F(Mp3Writer, StreamLayoutsTheEncoderCannotTakeAreRefused)
{
    CConv2FileFormat target = presetRecord(7);  // joint stereo
    WAVEFORMATEX mono = target.wfx;
    mono.nChannels = 1;
    mono.nBlockAlign = 2;
    mono.nAvgBytesPerSec = 88200;
    CConv2FileObj* writer = NewCConv2FileObj(kConvMp3, -1);
    ASSERT_NE(writer, nullptr);
    const std::string path = dir.file("refused.mp3");
    ASSERT_NE(writer->Create(path.c_str(), &target, &mono, nullptr), 0);
    std::vector<short> pcm = sine(4096, 1, 44100, 1000);
    DWORD consumed = 7;
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(writer->WriteStreamData(pcm.data(), 8192, &consumed), -1);
        EXPECT_EQ(consumed, 0u);
    }
    writer->Close();
    DeleteRefObject(&writer);

    // A block larger than the input buffer is taken whole, in pieces.
    CConv2FileObj* stereo = NewCConv2FileObj(kConvMp3, -1);
    ASSERT_NE(stereo, nullptr);
    ASSERT_NE(stereo->Create(dir.file("big.mp3").c_str(), &target, &target.wfx, nullptr), 0);
    const std::vector<short> big = sine(44100, 2, 44100, 8000);
    const DWORD bigBytes = static_cast<DWORD>(big.size() * 2);
    ASSERT_GT(bigBytes, static_cast<DWORD>(stereo->GetDesiredBufferSize()));
    EXPECT_GT(stereo->WriteStreamData(const_cast<short*>(big.data()), bigBytes, &consumed), 0);
    EXPECT_EQ(consumed, bigBytes);
    int done = 0;
    EXPECT_GT(stereo->FinalData(dir.file("big.mp3").c_str(), "", &done, nullptr), 0);
    stereo->Close();
    DeleteRefObject(&stereo);
    if (haveTools())
    {
        EXPECT_NEAR(std::stol(probe(dir.file("big.mp3"), "stream=nb_read_frames -count_frames")) * 1152, 44100, 3 * 1152);
    }
    // Without a record nothing is created.
    CLameConv2MP3 lame;
    EXPECT_EQ(lame.Create(dir.file("none.mp3").c_str(), static_cast<CConv2FileFormat*>(nullptr),
                          static_cast<tWAVEFORMATEX*>(nullptr), nullptr),
              0);
}

TEST_F(Mp3Writer, TagsAreReadBackByTheTagTools)
{
    if (!haveTools())
        GTEST_SKIP() << "tools missing";
    TMusicInfo info;
    std::snprintf(info.title, sizeof(info.title), "Night Drive");
    std::snprintf(info.artist, sizeof(info.artist), "The Testers");
    std::snprintf(info.album, sizeof(info.album), "Checks");
    std::snprintf(info.comment, sizeof(info.comment), "made by a test");
    info.year = 2021;
    info.track = 3;
    info.totalTracks = 12;
    info.genreIndex = 17;
    struct Case
    {
        _tTagTypedef type;
        const char* name;
    };
    for (const Case c : {Case{kTagID3v2, "v2"}, Case{kTagID3v1, "v1"}})
    {
        SCOPED_TRACE(c.name);
        CConv2FileFormat target = presetRecord(9);
        target.tagType = c.type;
        const std::string path = dir.file(std::string("tagged_") + c.name + ".mp3");
        Encode(path, target, target.wfx, sine(44100, 2, 44100, 8000), &info);
        const std::string bytes = pvtest::readFile(path);
        EXPECT_EQ(bytes.compare(0, 3, "ID3"), 0);
        ASSERT_GT(bytes.size(), 256u);
        EXPECT_EQ(bytes.compare(bytes.size() - 128, 3, "TAG"), 0);
        EXPECT_NE(bytes.compare(bytes.size() - 256, 3, "TAG"), 0);
        const std::string listed = pvtest::capture("id3v2 -l '" + path + "'");
        EXPECT_NE(listed.find("TIT2 (Title/songname/content description): Night Drive"), std::string::npos) << listed;
        EXPECT_NE(listed.find("TPE1 (Lead performer(s)/Soloist(s)): The Testers"), std::string::npos);
        EXPECT_NE(listed.find("TALB (Album/Movie/Show title): Checks"), std::string::npos);
        EXPECT_NE(listed.find("TYER (Year): 2021"), std::string::npos);
        EXPECT_NE(listed.find("TRCK (Track number/Position in set): 3/12"), std::string::npos);
        EXPECT_NE(listed.find("TENC (Encoded by): Test Suite"), std::string::npos);
        EXPECT_NE(listed.find("id3v1 tag info"), std::string::npos);
        EXPECT_NE(listed.find("Title  : Night Drive"), std::string::npos);
        EXPECT_EQ(pvtest::run("mpg123 -q -t '" + path + "' >/dev/null 2>&1"), 0);
    }
}

TEST_F(Mp3Writer, RetaggingKeepsTheAudioAndReplacesTheFileWhole)
{
    if (!haveTools())
        GTEST_SKIP() << "tools missing";
    TMusicInfo info;
    std::snprintf(info.title, sizeof(info.title), "First");
    CConv2FileFormat target = presetRecord(8);
    target.tagType = kTagID3v2;
    const std::string path = dir.file("retag.mp3");
    Encode(path, target, target.wfx, sine(44100 * 2, 2, 44100, 8000), &info);
    const std::string audio = decodedMd5(path);
    const auto sizeBefore = std::filesystem::file_size(path);

    // Texts too long for the reserved 2048 bytes grow the tag to 4096.
    std::snprintf(info.title, sizeof(info.title), "Second");
    const std::string longText(1000, 'c');
    std::snprintf(info.comment, sizeof(info.comment), "%s", longText.c_str());
    std::snprintf(info.copyright, sizeof(info.copyright), "%s", longText.c_str());
    CLameConv2MP3 writer;
    EXPECT_EQ(writer.WriteTag(path.c_str(), "Test Suite", &info, nullptr), 2048 + 128);
    const std::string retagged = pvtest::readFile(path);
    EXPECT_EQ(retagged.compare(retagged.size() - 128, 3, "TAG"), 0);
    EXPECT_NE(retagged.compare(retagged.size() - 256, 3, "TAG"), 0);
    EXPECT_EQ(decodedMd5(path), audio);
    EXPECT_EQ(std::filesystem::file_size(path), sizeBefore + 2048);
    EXPECT_NE(pvtest::capture("id3v2 -l '" + path + "'").find("Second"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.file("retag.$$$")));

    // When the new file cannot be written the original stays as it was.
    const std::string before = pvtest::readFile(path);
    std::filesystem::create_directory(dir.file("retag.$$$"));
    std::filesystem::create_directory(dir.file("retag.$$$/block"));
    std::snprintf(info.title, sizeof(info.title), "Third");
    EXPECT_EQ(writer.WriteTag(path.c_str(), "Test Suite", &info, nullptr), -1);
    EXPECT_EQ(pvtest::readFile(path), before);
    EXPECT_EQ(writer.WriteTag(dir.file("missing.mp3").c_str(), "", &info, nullptr), -1);
}

TEST(Mp3FormatRules, SourcesEncoderChangesAndValidation)
{
    CLameConv2MP3 lame;
    CBladeConv2MP3 blade;
    struct Natural
    {
        CConv2MP3* writer;
        DWORD rate;
        WORD channels;
        DWORD expectedRate;
        std::int32_t expectedVersion;
        DWORD expectedBitRate;
    };
    const Natural naturals[] = {
        {&lame, 22050, 2, 22050, kMpegVersion2, 96},  {&lame, 8000, 1, 8000, kMpegVersion25, 8},
        {&lame, 44100, 1, 44100, kMpegVersion1, 96},  {&lame, 32000, 2, 32000, kMpegVersion1, 128},
        {&blade, 22050, 1, 44100, kMpegVersion1, 48}, {&blade, 8000, 2, 32000, kMpegVersion1, 32},
    };
    for (const auto& n : naturals)
    {
        CConv2FileFormat f(kFormatTagMp3);
        f.wfx.nSamplesPerSec = n.rate;
        f.wfx.nChannels = n.channels;
        f.bitRate = 0;
        n.writer->MakeMostNaturalFormatCallback(&f, nullptr, nullptr);
        EXPECT_EQ(f.wfx.nSamplesPerSec, n.expectedRate) << n.rate;
        EXPECT_EQ(f.mpegVersion, n.expectedVersion) << n.rate;
        EXPECT_EQ(f.bitRate, n.expectedBitRate) << n.rate;
        EXPECT_EQ(f.channelMode, n.channels == 1 ? kMp3ModeMono : kMp3ModeStereo);
    }

    // A Blade record with an MPEG-2 preset: refused, then raised to preset 5.
    CConv2FileFormat f(kFormatTagMp3);
    blade.GetFormatFromPreset(&f, 3, kTagID3v2, kQualityKeep);
    EXPECT_FALSE(blade.ValidateFormat(&f));
    blade.UpdateSettingsAfterEncoderChange(&f);
    EXPECT_EQ(f.preset, 5);
    EXPECT_EQ(f.mpegVersion, kMpegVersion1);
    EXPECT_EQ(f.wfx.nSamplesPerSec, 32000u);
    EXPECT_TRUE(blade.ValidateFormat(&f));

    // Joint stereo presets become stereo on an encoder without it... Blade has none.
    CConv2FileFormat joint(kFormatTagMp3);
    blade.GetFormatFromPreset(&joint, 7, kTagID3v2, kQualityKeep);
    EXPECT_EQ(joint.channelMode, kMp3ModeStereo);
    lame.GetFormatFromPreset(&joint, 7, kTagID3v2, kQualityKeep);
    EXPECT_EQ(joint.channelMode, kMp3ModeJointStereo);

    // The ABR bit rate must lie within the range.
    CConv2FileFormat abr(kFormatTagMp3);
    lame.GetFormatFromPreset(&abr, 9, kTagID3v2, kQualityKeep);
    abr.abrBitRate = abr.maxBitRate;
    EXPECT_TRUE(lame.ValidateFormat(&abr));
    abr.abrBitRate = abr.maxBitRate + 1;
    EXPECT_FALSE(lame.ValidateFormat(&abr));
    abr.abrBitRate = 192;
    abr.bitRate = 100;
    EXPECT_FALSE(lame.ValidateFormat(&abr));
    abr.bitRate = 192;
    abr.wfx.cbSize = 18;
    EXPECT_FALSE(lame.ValidateFormat(&abr));

    // Changing to Lame pulls MPEG-2 values into its table; the ABR follows the range.
    CConv2FileFormat m2(kFormatTagMp3);
    m2.mpegVersion = kMpegVersion2;
    m2.bitRate = 200;
    m2.maxBitRate = 320;
    m2.minBitRate = 192;
    m2.abrBitRate = 300;
    m2.wfx.nSamplesPerSec = 44100;
    lame.UpdateSettingsAfterEncoderChange(&m2);
    EXPECT_EQ(m2.bitRate, 160u);
    EXPECT_EQ(m2.maxBitRate, 160u);
    EXPECT_EQ(m2.minBitRate, 128u);
    EXPECT_EQ(m2.abrBitRate, 159u);
    EXPECT_EQ(m2.wfx.nSamplesPerSec, 22050u);

    // Bit rate for the size estimate: VBR quality 2 between 128 and 320.
    CConv2FileFormat vbr(kFormatTagMp3);
    vbr.variableBitRate = 1;
    vbr.vbrQuality = 2;
    vbr.minBitRate = 128;
    vbr.maxBitRate = 320;
    EXPECT_EQ(lame.GetBitrateForBytesToWrite(&vbr), 272u);
    EXPECT_EQ(blade.GetBitrateForBytesToWrite(&vbr), vbr.bitRate);
    vbr.averageBitRate = 1;
    vbr.abrBitRate = 200;
    EXPECT_EQ(lame.GetBitrateForBytesToWrite(&vbr), 200u);
}

TEST(Mp3FormatRules, TargetsDerivedFromASource)
{
    ResetConverterAvailability();
    DetermineConvertersAvailable(kMP3EncoderLame, nullptr);
    CLameConv2MP3 lame;
    WAVEFORMATEX source{};
    source.wFormatTag = WAVE_FORMAT_PCM;
    source.nChannels = 1;
    source.nSamplesPerSec = 22050;
    source.wBitsPerSample = 16;
    source.nBlockAlign = 2;
    source.nAvgBytesPerSec = 44100;
    // Following the source: its rate and channels, the encoder's natural bit rate.
    CConv2FileFormat user(kFormatTagMp3);
    user.usePreset = 0;
    user.soundQuality = kQualityFollowSource;
    CConv2FileFormat target(kFormatTagMp3);
    TMusicInfo info;
    info.tagType = kTagID3v1;
    lame.GetTargetFormat(&target, &user, &source, &info, nullptr);
    EXPECT_EQ(target.wfx.nSamplesPerSec, 22050u);
    EXPECT_EQ(target.wfx.nChannels, 1);
    EXPECT_EQ(target.mpegVersion, kMpegVersion2);
    EXPECT_EQ(target.bitRate, 48u);
    EXPECT_EQ(target.channelMode, kMp3ModeMono);
    EXPECT_EQ(target.tagType, kTagID3v1);
    EXPECT_TRUE(lame.ValidateFormat(&target));

    // The user's preset as set, and the size estimate from its bit rate.
    CConv2FileFormat preset(kFormatTagMp3);
    preset.soundQuality = kQualityUserSettings;
    preset.usePreset = 1;
    preset.preset = 9;
    preset.tagType = kTagNone;
    source.nChannels = 2;
    source.nSamplesPerSec = 44100;
    source.nBlockAlign = 4;
    source.nAvgBytesPerSec = 176400;
    lame.GetTargetFormat(&target, &preset, &source, nullptr, nullptr);
    EXPECT_EQ(target.bitRate, 192u);
    EXPECT_EQ(target.wfx.nSamplesPerSec, 44100u);
    EXPECT_EQ(target.channelMode, kMp3ModeStereo);
    EXPECT_DOUBLE_EQ(lame.GetBytesToWrite(&preset, &source, 1000), 24000.0);
    ResetConverterAvailability();
}

TEST(Mp3FormatRules, UserMaximumsLowerTheRecord)
{
    CLameConv2MP3 lame;
    CConv2FileFormat source(kFormatTagMp3);
    lame.GetFormatFromPreset(&source, 10, kTagID3v2, kQualityKeep);  // 256 kbit/s stereo MPEG-1
    CConv2FileFormat maximums(kFormatTagMp3);
    lame.GetFormatFromPreset(&maximums, 4, kTagID3v1, kQualityKeep);  // MPEG-2, 96 kbit/s, joint stereo
    lame.UserMaximumsCallback(&source, &maximums);
    EXPECT_EQ(source.mpegVersion, kMpegVersion2);
    EXPECT_EQ(source.bitRate, 96u);
    EXPECT_EQ(source.wfx.nSamplesPerSec, 22050u);
    EXPECT_EQ(source.channelMode, kMp3ModeJointStereo);
    EXPECT_EQ(source.tagType, kTagID3v1);
    EXPECT_LE(source.maxBitRate, 160u);
}

TEST(Mp3FormatRules, FormatTextsTakeOnlyPatternsWithTheExpectedArguments)
{
    pvtest::TempDir dir;
    const std::string strings = dir.file("tonehub-strings.ini");
    pvtest::writeFile(strings, "[Strings]\nIDS_MPEG1 = MPEG-1\nIDS_STEREO_CB_ITEM = Stereo\n"
                               "IDS_MONO_CB_ITEM = Mono\nIDS_MP3_FORMAT_SIMPLE = %s %s %s\n"
                               "IDS_MP3_FORMAT_TEXT_CBR = %s%s%n\nIDS_MP3_FORMAT_TEXT_VBR = VBR %d..%d q%d\n"
                               "IDS_PRIVATE_SET = , private\nIDS_MP3_FORMAT_LAYER3 = %s L3 %s %s\n");
    SetEngineStringFilePath(strings.c_str());
    CLameConv2MP3 lame;
    CConv2FileFormat f(kFormatTagMp3);
    lame.GetFormatFromPreset(&f, 9, kTagID3v2, kQualityKeep);
    char text[256];
    lame.GetTargetFormatStr(text, sizeof(text), &f);
    EXPECT_STREQ(text, "MPEG-1 192 kbit/s Stereo");
    f.variableBitRate = 1;
    f.writeVbrHeader = 0;
    f.privateBit = 1;
    lame.GetSettingsStr(text, sizeof(text), &f);
    EXPECT_STREQ(text, "MPEG-1 L3 VBR 128..320 q2 Stereo, private");
    SetEngineStringFilePath(nullptr);
}
} // namespace
