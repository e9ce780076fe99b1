#include "TestEnv.h"
#include "sounds/SoundTestSupport.h"
#include "tonehub/sounds/CConv2FLAC.h"
#include "tonehub/sounds/CConv2FileObj.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace
{
std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes bytes through a FLAC writer made by the factory; returns the bytes it reported.
LONG WriteFlac(const std::string& path, CConv2FileFormat& target, const std::string& bytes, DWORD block = 17640)
{
    CConv2FileObj* writer = NewCConv2FileObj(kConvFlac, -1);
    EXPECT_NE(writer, nullptr);
    if (writer == nullptr)
        return -1;
    WAVEFORMATEX src = target.wfx;
    EXPECT_NE(writer->Create(path.c_str(), &target, &src, nullptr), 0);
    EXPECT_NE(writer->IsOpen(), 0);
    soundtest::WriteInBlocks(writer, bytes.data(), bytes.size(), block);
    const LONG total = writer->EndWriteStream();
    int done = 0;
    EXPECT_EQ(writer->FinalData(path.c_str(), "", &done, nullptr), 0);
    EXPECT_EQ(done, 1);
    writer->Close();
    EXPECT_EQ(writer->IsOpen(), 0);
    DeleteRefObject(&writer);
    return total;
}

CConv2FileFormat Record(WORD tag, WORD channels, DWORD rate, WORD bits)
{
    CConv2FileFormat f(kFormatTagFlac);
    f.usePreset = 0;
    f.wfx.wFormatTag = tag;
    f.wfx.nChannels = channels;
    f.wfx.nSamplesPerSec = rate;
    f.wfx.wBitsPerSample = bits;
    f.CalcBlockAlignNAvgBytesPerSec();
    return f;
}

class FlacWriter : public ::testing::Test
{
protected:
    pvtest::TempDir dir;
};

TEST_F(FlacWriter, SixteenBitStereoDecodesToTheSameSamples)
{
    const int frames = 48000 + 333;
    std::vector<short> pcm(frames * 2);
    for (int i = 0; i < frames; ++i)
    {
        pcm[2 * i] = static_cast<short>(12000 * std::sin(i * 0.05));
        pcm[2 * i + 1] = static_cast<short>(-9000 * std::sin(i * 0.031));
    }
    const std::string bytes(reinterpret_cast<const char*>(pcm.data()), pcm.size() * 2);
    CConv2FileFormat target = Record(kFormatTagFlac, 2, 48000, 16);
    const std::string path = dir.file("out.flac");
    const LONG total = WriteFlac(path, target, bytes);
    EXPECT_EQ(static_cast<size_t>(total), Slurp(path).size());

    soundtest::MustRun("flac -s -t '" + path + "'");
    EXPECT_EQ(pvtest::capture("metaflac --show-sample-rate --show-channels --show-bps --show-total-samples '" +
                              path + "'"),
              "48000\n2\n16\n48333\n");
    const std::string raw = dir.file("out.raw");
    soundtest::MustRun("flac -s -d --force-raw-format --endian=little --sign=signed -o '" + raw + "' '" + path + "'");
    EXPECT_EQ(Slurp(raw), bytes);
}

TEST_F(FlacWriter, SampleWidthsMapOntoTheStream)
{
    struct Case
    {
        WORD tag;
        WORD bits;
        std::vector<std::int32_t> in; // sample values as stored in the input
        std::vector<std::int32_t> out; // decoded values at the stream's width
        const char* bps;
    };
    auto floatBits = [](float f) {
        std::int32_t v;
        std::memcpy(&v, &f, 4);
        return v;
    };
    const Case cases[] = {
        {WAVE_FORMAT_PCM, 8, {0, 255, 128, 1}, {-128, 127, 0, -127}, "8"},
        {WAVE_FORMAT_PCM, 24, {-8388608, 8388607, -1, 5}, {-8388608, 8388607, -1, 5}, "24"},
        {WAVE_FORMAT_PCM, 32, {INT32_MIN, INT32_MAX, -256, 0x7F00}, {-8388608, 8388607, -1, 0x7F}, "24"},
        {WAVE_FORMAT_IEEE_FLOAT, 32,
         {floatBits(1.0f), floatBits(-1.0f), floatBits(2.5f), floatBits(-0.5f)},
         {8388607, -8388608, 8388607, -4194304},
         "24"},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(n);
        std::string bytes;
        for (int rep = 0; rep < 100; ++rep)
            for (std::int32_t v : c.in)
                bytes.append(reinterpret_cast<const char*>(&v), c.bits / 8);
        CConv2FileFormat target = Record(c.tag, 1, 44100, c.bits);
        const std::string path = dir.file("w" + std::to_string(n) + ".flac");
        WriteFlac(path, target, bytes, 12);
        soundtest::MustRun("flac -s -t '" + path + "'");
        EXPECT_EQ(pvtest::capture("metaflac --show-bps '" + path + "'"), std::string(c.bps) + "\n");
        const std::string raw = dir.file("w" + std::to_string(n++) + ".raw");
        soundtest::MustRun("flac -s -d --force-raw-format --endian=little --sign=signed -o '" + raw + "' '" + path +
                           "'");
        const std::string decoded = Slurp(raw);
        const int width = std::atoi(c.bps) / 8;
        ASSERT_EQ(decoded.size(), 400u * width);
        for (size_t i = 0; i < c.out.size(); ++i)
        {
            std::int32_t v = 0;
            std::memcpy(&v, decoded.data() + i * width, width);
            v = static_cast<std::int32_t>(static_cast<std::uint32_t>(v) << (32 - 8 * width)) >> (32 - 8 * width);
            EXPECT_EQ(v, c.out[i]) << "sample " << i;
        }
    }
}

TEST_F(FlacWriter, PresetsAndDescription)
{
    CConv2FLAC writer;
    const std::pair<int, std::array<unsigned, 3>> cases[] = {
        {1, {22050, 16, 2}}, {0, {44100, 16, 2}}, {5, {44100, 16, 2}}, {-1, {44100, 16, 2}}, {4, {96000, 24, 2}}};
    for (const auto& [preset, expected] : cases)
    {
        SCOPED_TRACE(preset);
        CConv2FileFormat f(kFormatTagFlac);
        f.compressionQuality = 8;
        writer.GetFormatFromPreset(&f, preset, kTagKeep, kQualityKeep);
        EXPECT_EQ(f.preset, preset == -1 ? 2 : preset);
        EXPECT_EQ(f.compressionQuality, 5);
        EXPECT_EQ(f.wfx.nSamplesPerSec, expected[0]);
        EXPECT_EQ(f.wfx.wBitsPerSample, expected[1]);
        EXPECT_EQ(f.wfx.nChannels, expected[2]);
        EXPECT_EQ(f.bitRate, expected[0] * expected[1] * expected[2] / 1000);
        char text[256];
        writer.GetTargetFormatStr(text, sizeof(text), &f);
        const std::string s(text);
        EXPECT_NE(s.find("FLAC"), std::string::npos) << s;
        EXPECT_EQ(s.substr(s.size() - 15), ", Compression 5") << s;
    }
}

TEST_F(FlacWriter, RefusedSettingsAndPartialFrames)
{
    CConv2FileObj* writer = NewCConv2FileObj(kConvFlac, -1);
    ASSERT_NE(writer, nullptr);
    // A rate the encoder refuses: Create fails and the stream is closed once.
    CConv2FileFormat bad = Record(kFormatTagFlac, 2, 0, 16);
    EXPECT_EQ(writer->Create(dir.file("bad.flac").c_str(), &bad, &bad.wfx, nullptr), 0);
    EXPECT_EQ(writer->IsOpen(), 0);
    EXPECT_FALSE(writer->ValidateFormat(&bad));
    EXPECT_EQ(writer->Create(dir.file("missing/x.flac").c_str(), &bad, &bad.wfx, nullptr), 0);

    CConv2FileFormat good = Record(kFormatTagFlac, 2, 44100, 16);
    EXPECT_TRUE(writer->ValidateFormat(&good));
    const std::string path = dir.file("tiny.flac");
    ASSERT_NE(writer->Create(path.c_str(), &good, &good.wfx, nullptr), 0);
    char three[3] = {1, 2, 3};
    DWORD consumed = 0;
    EXPECT_EQ(writer->WriteStreamData(three, 3, &consumed), 0);
    EXPECT_EQ(consumed, 3u);
    EXPECT_GE(writer->EndWriteStream(), 0);
    writer->Close();
    DeleteRefObject(&writer);
    EXPECT_EQ(pvtest::capture("metaflac --show-total-samples '" + path + "'"), "0\n");
}
} // namespace
