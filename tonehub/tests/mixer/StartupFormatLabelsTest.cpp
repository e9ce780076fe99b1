// Start-up takes the labels of format descriptions from the engine string file
// it is given; keys the file lacks keep the built-in labels. The engine starts
// once per process, so each case runs in a child process.
#include "TestEnv.h"
#include "tonehub/mixer/SoundEngine.h"
#include "tonehub/sounds/SampleFormat.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
WAVEFORMATEX Format(WORD tag, int channels, DWORD rate, int bits)
{
    WAVEFORMATEX f{};
    f.wFormatTag = tag;
    f.nChannels = static_cast<WORD>(channels);
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = static_cast<WORD>(bits);
    f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    f.nAvgBytesPerSec = f.nBlockAlign * rate;
    return f;
}

std::string Describe(WAVEFORMATEX format)
{
    char text[256] = {};
    SoundFormatToString(&format, text, sizeof(text), nullptr);
    return text;
}

struct Case
{
    const char* name;
    const char* file; // the string file's text
    std::string stereo16;
    std::string mono32Float;
};

class StartupFormatLabels : public ::testing::Test
{
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};
} // namespace

TEST_F(StartupFormatLabels, ComeFromTheEngineStringFile)
{
    const Case cases[] = {
        {"every key translated",
         "[Strings]\nFS_STEREO = Zweikanal\nFS_MONO = Einkanal\nFS_WAVE_FORMAT = %s|%d|%03d|%d|%s\n"
         "FS_WAVE_FLOAT_FORMAT = %s/%d/%03d/%d/%s\nFS_MS_PCM = LPCM\n",
         "LPCM|44|100|16|Zweikanal", "LPCM/48/000/32/Einkanal"},
        {"no keys: the built-in labels", "[Strings]\nOther = x\n", "PCM 44.100 kHz, 16 Bit, Stereo",
         "PCM 48.000 kHz, 32 Bit Float, Mono"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        pvtest::TempDir dir;
        const std::string strings = dir.file("strings.ini");
        pvtest::writeFile(strings, c.file);
        EXPECT_EXIT(
            {
                const bool started = SoundEngineStartup(nullptr, false, strings.c_str(), nullptr) == 1;
                const std::string stereo = Describe(Format(1, 2, 44100, 16));
                const std::string mono = Describe(Format(3, 1, 48000, 32));
                SoundEngineShutdown();
                std::filesystem::remove_all(dir.path()); // the child's own folder: _Exit skips its destructor
                std::fprintf(stderr, "[%s][%s]\n", stereo.c_str(), mono.c_str());
                std::fflush(nullptr);
                std::_Exit(started && stereo == c.stereo16 && mono == c.mono32Float ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}
