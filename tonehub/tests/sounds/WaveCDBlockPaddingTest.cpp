// The WAV writer's padding to the engine's CD block alignment: with it set,
// the data ends on a multiple of the alignment (in whole frames) filled with
// silence; with 0 the data is exactly what was written.
#include "TestEnv.h"
#include "tonehub/mixer/EngineGlobals.h"
#include "tonehub/sounds/CConv2FileObj.h"
#include "tonehub/sounds/CConv2WaveFile.h"

#include <gtest/gtest.h>

#include <cstdint>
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

std::uint32_t Le32(const std::string& s, size_t at)
{
    std::uint32_t v = 0;
    std::memcpy(&v, s.data() + at, 4);
    return v;
}

// The payload of the "data" chunk, empty when there is none.
std::string DataChunk(const std::string& file)
{
    for (size_t at = 12; at + 8 <= file.size();)
    {
        const std::uint32_t size = Le32(file, at + 4);
        if (file.compare(at, 4, "data") == 0)
            return file.substr(at + 8, size);
        at += 8 + size + (size & 1);
    }
    return {};
}

WAVEFORMATEX Pcm(int channels, int bits, DWORD rate = 44100)
{
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = static_cast<WORD>(channels);
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = static_cast<WORD>(bits);
    f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    f.nAvgBytesPerSec = f.nBlockAlign * rate;
    return f;
}

class WaveCDBlockPadding : public ::testing::Test
{
protected:
    void TearDown() override { SetWaveCDBlockAlign(0); }
    pvtest::TempDir dir;
};
} // namespace

TEST_F(WaveCDBlockPadding, DataEndsOnTheAlignmentWithSilence)
{
    struct Case
    {
        const char* name;
        int align;     // bytes; 0 = off
        int channels;
        int bits;
        int frames;    // written
        int expected;  // frames in the file
    };
    const Case cases[] = {
        {"off keeps the length", 0, 2, 16, 1000, 1000},
        {"CD sector, 16-bit stereo: 588-frame steps", 2352, 2, 16, 1000, 1176},
        {"already on a sector boundary", 2352, 2, 16, 1176, 1176},
        {"CD sector, 16-bit mono: 1176-frame steps", 2352, 1, 16, 1000, 1176},
        {"8-bit mono pads with its silence", 2352, 1, 8, 1000, 2352},
        {"alignment not a frame multiple stays in whole frames", 6, 2, 16, 1000, 1002},
        {"a long pad over several pieces", 2352 * 100, 2, 16, 1, 58800},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetWaveCDBlockAlign(c.align);
        const WAVEFORMATEX format = Pcm(c.channels, c.bits);
        std::vector<char> pcm(static_cast<size_t>(c.frames) * format.nBlockAlign);
        for (size_t i = 0; i < pcm.size(); ++i)
            pcm[i] = static_cast<char>(1 + i % 97); // never a silence byte
        const std::string path = dir.file(std::string("pad") + std::to_string(&c - cases) + ".wav");

        CConv2FileObj* writer = NewCConv2FileObj(kConvWav, -1);
        ASSERT_NE(writer, nullptr);
        CConv2FileFormat target(1);
        target.usePreset = 0;
        target.wfx.nChannels = format.nChannels;
        target.wfx.wBitsPerSample = format.wBitsPerSample;
        target.wfx.nSamplesPerSec = format.nSamplesPerSec;
        target.CalcBlockAlignNAvgBytesPerSec();
        WAVEFORMATEX source = format;
        ASSERT_NE(writer->Create(path.c_str(), &target, &source, nullptr), 0);
        ASSERT_EQ(writer->NeedToResample(), 0);
        DWORD consumed = 0;
        EXPECT_EQ(writer->WriteStreamData(pcm.data(), static_cast<DWORD>(pcm.size()), &consumed),
                  static_cast<LONG>(pcm.size()));
        EXPECT_EQ(writer->EndWriteStream(), 0);
        int done = 0;
        writer->FinalData(path.c_str(), "", &done, nullptr);
        writer->Close();
        DeleteRefObject(&writer);

        EXPECT_EQ(pvtest::capture("soxi -s '" + path + "'"), std::to_string(c.expected) + "\n");
        const std::string file = Slurp(path);
        ASSERT_GE(file.size(), 12u);
        EXPECT_EQ(Le32(file, 4) + 8, file.size());
        const std::string data = DataChunk(file);
        ASSERT_EQ(data.size(), static_cast<size_t>(c.expected) * format.nBlockAlign);
        if (c.align > 0)
        {
            EXPECT_EQ(data.size() % static_cast<size_t>(c.align), 0u);
        }
        EXPECT_EQ(data.compare(0, pcm.size(), pcm.data(), pcm.size()), 0);
        const char silence = c.bits == 8 ? '\x80' : '\0';
        EXPECT_EQ(data.find_first_not_of(silence, pcm.size()), std::string::npos);
    }
}
