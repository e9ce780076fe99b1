// The WMA writer over FFmpeg's WMA encoder and ASF container: files checked
// with ffprobe and decoded by ffmpeg, attributes written by re-tagging through
// a new file, and the WMA presets and per-rate rules.
#include "TestEnv.h"
#include "sounds/SoundTestSupport.h"
#include "platform/lasterror.h"
#include "tonehub/sounds/CConv2WmaFile.h"
#include "tonehub/sounds/ConverterAvailability.h"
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
    return pvtest::haveTool("ffprobe") && pvtest::haveTool("ffmpeg");
}

std::string probe(const std::string& path, const std::string& entries)
{
    std::string out = pvtest::capture("ffprobe -v error -show_entries " + entries + " -of default=nw=1:nk=1 '" +
                                      path + "'");
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

std::vector<short> sine(int frames, int channels, DWORD rate)
{
    std::vector<short> pcm(static_cast<size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            pcm[static_cast<size_t>(i) * channels + c] =
                static_cast<short>(10000 * std::sin(2 * M_PI * 440.0 * (c + 1) * i / static_cast<double>(rate)));
    return pcm;
}

std::vector<short> readPcm(const std::string& path)
{
    const std::string bytes = pvtest::readFile(path);
    std::vector<short> pcm(bytes.size() / 2);
    std::memcpy(pcm.data(), bytes.data(), pcm.size() * 2);
    return pcm;
}

// The best normalised correlation of the decoded channel against the source
// over the codec's possible delays.
double bestCorrelation(const std::vector<short>& source, const std::vector<short>& decoded, int channels, int channel)
{
    double best = 0;
    const size_t frames = source.size() / channels;
    for (int lag = 0; lag <= 4096; lag += 1)
    {
        double sxy = 0, sxx = 0, syy = 0;
        for (size_t i = 2048; i + 2048 < frames && (i + lag) * channels < decoded.size(); i += 3)
        {
            const double x = source[i * channels + channel];
            const double y = decoded[(i + lag) * channels + channel];
            sxy += x * y;
            sxx += x * x;
            syy += y * y;
        }
        if (sxx > 0 && syy > 0)
            best = std::max(best, sxy / std::sqrt(sxx * syy));
    }
    return best;
}

class WmaWriter : public soundtest::WithConvertersFound
{
protected:
    void Encode(const std::string& path, CConv2FileFormat& target, const std::vector<short>& pcm, TMusicInfo* info)
    {
        CConv2FileObj* writer = NewCConv2FileObj(kConvWma, -1);
        ASSERT_NE(writer, nullptr);
        WAVEFORMATEX source = target.wfx;
        source.wFormatTag = WAVE_FORMAT_PCM;
        source.cbSize = 0;
        ASSERT_NE(writer->Create(path.c_str(), &target, &source, info), 0);
        EXPECT_EQ(writer->GetDesiredBufferSize(), static_cast<LONG>(target.wfx.nAvgBytesPerSec));
        const auto* bytes = reinterpret_cast<const char*>(pcm.data());
        const DWORD total = static_cast<DWORD>(pcm.size() * 2);
        const DWORD block = 17640;
        soundtest::WriteInBlocks(writer, bytes, total, block);
        EXPECT_EQ(writer->EndWriteStream(), 0);
        int done = 0;
        EXPECT_EQ(writer->FinalData(path.c_str(), "Test Suite", &done, info), 0);
        EXPECT_EQ(done, 1);
        writer->Close();
        if (info != nullptr)
        {
            EXPECT_EQ(writer->WriteTag(path.c_str(), "Test Suite", info, nullptr), 0);
        }
        DeleteRefObject(&writer);
    }

    pvtest::TempDir dir;
};

TEST_F(WmaWriter, PresetsEncodeToWmaVersion2)
{
    if (!haveTools())
        GTEST_SKIP() << "ffprobe or ffmpeg missing";
    CConv2WmaFile wma;
    for (int preset = kWMAFirstPreset; preset <= kWMALastPreset; ++preset)
    {
        SCOPED_TRACE(preset);
        if (!wma.IsWMAFormatAvailable(preset))
            continue;
        CConv2FileFormat target(kFormatTagWma);
        wma.GetFormatFromPreset(&target, preset, kTagWmaAttributes, kQualityKeep);
        ASSERT_TRUE(wma.ValidateFormat(&target));
        const WMAPreset* row = GetWMAPreset(preset);
        const int frames = static_cast<int>(row->sampleRate * 2);
        const std::vector<short> pcm = sine(frames, row->channels, row->sampleRate);
        const std::string path = dir.file("preset" + std::to_string(preset) + ".wma");
        Encode(path, target, pcm, nullptr);
        EXPECT_EQ(probe(path, "stream=codec_name"), "wmav2");
        EXPECT_EQ(probe(path, "stream=sample_rate"), std::to_string(row->sampleRate));
        EXPECT_EQ(probe(path, "stream=channels"), std::to_string(row->channels));
        EXPECT_NEAR(std::stod(probe(path, "format=duration")), 2.0, 0.15);
        if (row->bitRate >= 64)
        {
            const std::string raw = dir.file("preset" + std::to_string(preset) + ".raw");
            ASSERT_EQ(pvtest::run("ffmpeg -nostdin -v error -i '" + path + "' -f s16le '" + raw + "'"), 0);
            const std::vector<short> decoded = readPcm(raw);
            for (int c = 0; c < row->channels; ++c)
            {
                EXPECT_GT(bestCorrelation(pcm, decoded, row->channels, c), 0.95) << "channel " << c;
            }
        }
    }
    // The common presets are there with FFmpeg's encoder.
    EXPECT_TRUE(wma.IsWMAFormatAvailable(7));
    EXPECT_TRUE(wma.IsWMAFormatAvailable(8));
    EXPECT_FALSE(wma.IsWMAFormatAvailable(9));
    EXPECT_GE(wma.NumPresetWMAFormatsAvailable(), 4);
}

TEST_F(WmaWriter, AttributesAreWrittenThroughANewFile)
{
    if (!haveTools())
        GTEST_SKIP() << "ffprobe or ffmpeg missing";
    CConv2WmaFile rules;
    CConv2FileFormat target(kFormatTagWma);
    rules.GetFormatFromPreset(&target, 7, kTagWmaAttributes, kQualityKeep);
    const std::string path = dir.file("song.wma");
    const std::vector<short> pcm = sine(44100 * 2, 2, 44100);
    TMusicInfo info;
    std::snprintf(info.title, sizeof(info.title), "Night Drive");
    std::snprintf(info.artist, sizeof(info.artist), "The Testers");
    std::snprintf(info.album, sizeof(info.album), "Checks");
    std::snprintf(info.comment, sizeof(info.comment), "made by a test");
    info.year = 2021;
    info.track = 3;
    info.totalTracks = 12;
    info.genreIndex = 17;
    Encode(path, target, pcm, &info);
    const auto tag = [&](const char* name) { return probe(path, std::string("format_tags=") + name); };
    EXPECT_EQ(tag("title"), "Night Drive");
    EXPECT_EQ(tag("artist"), "The Testers");
    EXPECT_EQ(tag("album"), "Checks");
    EXPECT_EQ(tag("comment"), "made by a test");
    EXPECT_EQ(tag("WM/Year"), "2021");
    EXPECT_EQ(tag("track"), "03");
    EXPECT_EQ(tag("genre"), "(17)");
    EXPECT_EQ(tag("WM/Track"), "3/12");
    const std::string audio =
        pvtest::capture("ffmpeg -nostdin -v error -i '" + path + "' -f s16le - | md5sum");

    // Re-tagging replaces the attributes and keeps the audio.
    std::snprintf(info.title, sizeof(info.title), "Second Take");
    CConv2WmaFile writer;
    EXPECT_EQ(writer.WriteTag(path.c_str(), "Test Suite", &info, nullptr), 0);
    EXPECT_EQ(tag("title"), "Second Take");
    EXPECT_EQ(tag("artist"), "The Testers");
    EXPECT_EQ(pvtest::capture("ffmpeg -nostdin -v error -i '" + path + "' -f s16le - | md5sum"), audio);
    EXPECT_FALSE(std::filesystem::exists(dir.file("song.$$$")));

    // A new file that cannot be written leaves the original untouched.
    const std::string before = pvtest::readFile(path);
    std::filesystem::create_directories(dir.file("song.$$$/block"));
    std::snprintf(info.title, sizeof(info.title), "Third");
    EXPECT_EQ(writer.WriteTag(path.c_str(), "Test Suite", &info, nullptr), -1);
    EXPECT_EQ(pvtest::readFile(path), before);
    // A file that is not an ASF file is refused.
    const std::string text = dir.file("notes.wma");
    pvtest::writeFile(text, "not a media file at all");
    EXPECT_EQ(writer.WriteTag(text.c_str(), "", &info, nullptr), -1);
    EXPECT_EQ(pvtest::readFile(text), "not a media file at all");
    // Tag type 0 touches nothing.
    writer.SetTagType(kTagNone);
    EXPECT_EQ(writer.WriteTag(path.c_str(), "", &info, nullptr), 0);
}

TEST_F(WmaWriter, FormatsTheCodecCannotMakeAreRefusedAtCreate)
{
    CConv2FileObj* writer = NewCConv2FileObj(kConvWma, -1);
    ASSERT_NE(writer, nullptr);
    CConv2FileFormat target(kFormatTagWma);
    target.bitRate = 5;
    target.wfx.nSamplesPerSec = 44100;
    WAVEFORMATEX source = target.wfx;
    source.wFormatTag = WAVE_FORMAT_PCM;
    EXPECT_EQ(writer->Create(dir.file("low.wma").c_str(), &target, &source, nullptr), 0);
    EXPECT_EQ(GetLastError(), WMA_ERR_PROFILE_BITRATE);
    EXPECT_EQ(writer->IsOpen(), 0);
    DWORD consumed = 5;
    short pcm[4] = {};
    EXPECT_EQ(writer->WriteStreamData(pcm, sizeof(pcm), &consumed), -1);
    EXPECT_EQ(consumed, 0u);
    DeleteRefObject(&writer);
}

TEST(WmaFormatRules, RatesBitRatesAndChannels)
{
    const struct
    {
        DWORD kbits, nearest;
    } nearest[] = {{100, 96}, {150, 160}, {144, 128}, {0, 5}, {500, 192}, {21, 20}};
    for (const auto& n : nearest)
    {
        EXPECT_EQ(CConv2WmaFile::FindMostNaturalWMABitRate(n.kbits), n.nearest) << n.kbits;
    }

    struct Case
    {
        DWORD rate;
        WORD channels;
        DWORD bitRate;
        int row;
        WORD expectedChannels;
        DWORD expectedRate;
    };
    const Case choose[] = {
        {44100, 1, 128, 0, 2, 44100}, {44100, 1, 40, 0, 1, 44100}, {44100, 2, 40, 0, 2, 44100},
        {44100, 2, 8, -1, 2, 44100},  {48000, 1, 20, 1, 2, 48000}, {24000, 2, 32, 3, 2, 22050},
        {96000, 2, 128, -1, 2, 96000},
    };
    for (const auto& c : choose)
    {
        CConv2FileFormat f(kFormatTagWma);
        f.wfx.nSamplesPerSec = c.rate;
        f.wfx.nChannels = c.channels;
        f.bitRate = c.bitRate;
        EXPECT_EQ(CConv2WmaFile::ChooseWMAChannels(&f), c.row) << c.rate << "/" << c.bitRate;
        EXPECT_EQ(f.wfx.nChannels, c.expectedChannels) << c.rate << "/" << c.bitRate;
        EXPECT_EQ(f.wfx.nSamplesPerSec, c.expectedRate);
    }

    const Case natural[] = {
        {48000, 1, 64, 1, 2, 48000}, {11025, 2, 96, 5, 1, 11025}, {44100, 2, 0, 0, 2, 44100},
        {44100, 1, 192, 0, 1, 44100}, {8000, 2, 5, 6, 2, 8000},
    };
    const DWORD naturalRates[] = {128, 8, 160, 48, 12};
    for (size_t i = 0; i < std::size(natural); ++i)
    {
        const Case& c = natural[i];
        CConv2FileFormat f(kFormatTagWma);
        f.wfx.nSamplesPerSec = c.rate;
        f.wfx.nChannels = c.channels;
        f.bitRate = c.bitRate;
        EXPECT_EQ(CConv2WmaFile::MakeMostNaturalWMABitrateFromC2FFSettings(&f), c.row);
        EXPECT_EQ(f.wfx.nChannels, c.expectedChannels) << c.rate;
        EXPECT_EQ(f.bitRate, naturalRates[i]) << c.rate;
    }

    CConv2WmaFile wma;
    CConv2FileFormat f(kFormatTagWma);
    f.wfx.nSamplesPerSec = 24000;
    f.bitRate = 30;
    f.tagType = kTagID3v2;
    wma.MakeMostNaturalFormatCallback(&f, nullptr, nullptr);
    EXPECT_EQ(f.wfx.nSamplesPerSec, 22050u);
    EXPECT_EQ(f.bitRate, 32u);
    EXPECT_EQ(f.tagType, kTagWmaAttributes);

    CConv2FileFormat twenty(kFormatTagWma);
    twenty.bitRate = 20;
    EXPECT_DOUBLE_EQ(wma.GetBytesToWrite(&twenty, nullptr, 1000), 2000.0);

    // Validation: exact WMA values only.
    CConv2FileFormat v(kFormatTagWma);
    wma.GetFormatFromPreset(&v, 7, kTagWmaAttributes, kQualityKeep);
    EXPECT_TRUE(wma.ValidateFormat(&v));
    const struct
    {
        const char* name;
        void (*spoil)(CConv2FileFormat&);
    } spoils[] = {
        {"bit rate", [](CConv2FileFormat& r) { r.bitRate = 100; }},
        {"rate", [](CConv2FileFormat& r) { r.wfx.nSamplesPerSec = 96000; }},
        {"preset", [](CConv2FileFormat& r) { r.preset = 9; }},
        {"tag type", [](CConv2FileFormat& r) { r.tagType = kTagID3v2; }},
        {"quality", [](CConv2FileFormat& r) { r.soundQuality = 4; }},
        {"cbSize", [](CConv2FileFormat& r) { r.wfx.cbSize = 0; }},
        {"format tag", [](CConv2FileFormat& r) { r.wfx.wFormatTag = 85; }},
    };
    for (const auto& s : spoils)
    {
        CConv2FileFormat spoilt = v;
        s.spoil(spoilt);
        EXPECT_FALSE(wma.ValidateFormat(&spoilt)) << s.name;
    }

    // The free preset function sets the tag type; the format text falls back to a built-in pattern.
    CConv2FileFormat p(kFormatTagWma);
    GetFormatFromPreset(&p, 3, kTagNone);
    EXPECT_EQ(p.bitRate, 32u);
    EXPECT_EQ(p.wfx.nSamplesPerSec, 22050u);
    EXPECT_EQ(p.tagType, kTagNone);
    char text[128];
    wma.GetTargetFormatStr(text, sizeof(text), &p);
    EXPECT_STREQ(text, "32 kbit/s, 22.050 kHz, IDS_STEREO_CB_ITEM");
}
} // namespace
