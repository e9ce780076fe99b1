// A clip's sound written as a WAVE file, checked by soxi: PCM and float
// formats, the clip's length in whole frames, cancelling and failures.
#include "text/ClipWaveSaver.h"

#include "TestEnv.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// A sine of the given format, made on demand.
class SineClip : public ClipSoundSource
{
public:
    SineClip(WORD tag, WORD channels, DWORD rate, WORD bits, double lengthMs)
        : mLength(lengthMs)
    {
        mFormat.wFormatTag = tag;
        mFormat.nChannels = channels;
        mFormat.nSamplesPerSec = rate;
        mFormat.wBitsPerSample = bits;
        mFormat.nBlockAlign = static_cast<WORD>(channels * bits / 8);
        mFormat.nAvgBytesPerSec = rate * mFormat.nBlockAlign;
        mFormat.cbSize = tag == WAVE_FORMAT_EXTENSIBLE_TAG ? 22 : 0;
    }
    bool LoadSound() override { return mLoadable; }
    WAVEFORMATEX GetFormat(GUID* subFormat) override
    {
        if (subFormat != nullptr)
            *subFormat = mSubFormat;
        return mFormat;
    }
    double GetClipLengthMs() override { return mLength; }
    int ReadRawSamples(void* buffer, int bytes) override
    {
        auto* out = static_cast<unsigned char*>(buffer);
        const int frames = bytes / mFormat.nBlockAlign;
        for (int f = 0; f < frames; ++f, ++mFrame)
        {
            const double v = 0.5 * std::sin(2.0 * M_PI * 440.0 * mFrame / mFormat.nSamplesPerSec);
            for (int c = 0; c < mFormat.nChannels; ++c)
            {
                if (mFormat.wBitsPerSample == 16)
                {
                    const short s = static_cast<short>(v * 32767);
                    std::memcpy(out, &s, 2);
                }
                else
                {
                    const float s = static_cast<float>(v);
                    std::memcpy(out, &s, 4);
                }
                out += mFormat.wBitsPerSample / 8;
            }
        }
        mRead += frames * mFormat.nBlockAlign;
        return frames * mFormat.nBlockAlign;
    }

    WAVEFORMATEX mFormat{};
    GUID mSubFormat{};
    double mLength;
    bool mLoadable = true;
    long long mFrame = 0;
    long long mRead = 0;
};

class Progress : public RenderProgress
{
public:
    void BeginRendering() override { ++begun; }
    void ShowPercent(int percent) override { percents.push_back(percent); }
    bool CancelRequested() override { return cancelAt >= 0 && !percents.empty() && percents.back() >= cancelAt; }
    void EndRendering() override { ++ended; }
    int begun = 0, ended = 0, cancelAt = -1;
    std::vector<int> percents;
};

std::string Soxi(const std::string& option, const std::string& path)
{
    std::string out = pvtest::capture("soxi " + option + " '" + path + "' 2>/dev/null");
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}
}

TEST(SaveClipSoundAsWave, PcmStereoCheckedBySoxi)
{
    if (!pvtest::haveTool("soxi"))
        GTEST_SKIP() << "soxi is not installed";
    pvtest::TempDir dir;
    const std::string path = dir.file("clip.wav");
    SineClip clip(WAVE_FORMAT_PCM_TAG, 2, 44100, 16, 1500.0);
    Progress progress;
    ASSERT_TRUE(SaveClipSoundAsWave(clip, path.c_str(), &progress));
    EXPECT_EQ("2", Soxi("-c", path));
    EXPECT_EQ("44100", Soxi("-r", path));
    EXPECT_EQ("16", Soxi("-b", path));
    EXPECT_EQ("66150", Soxi("-s", path));  // 1.5 s of frames
    EXPECT_EQ("Signed Integer PCM", Soxi("-e", path));
    EXPECT_EQ(1, progress.begun);
    EXPECT_EQ(1, progress.ended);
    ASSERT_FALSE(progress.percents.empty());
    EXPECT_EQ(100, progress.percents.back());
    // The 18-byte format chunk, as the engine writes it.
    const std::string bytes = pvtest::readFile(path);
    ASSERT_GT(bytes.size(), 44u);
    EXPECT_EQ(0, bytes.compare(12, 8, std::string("fmt \x12\0\0\0", 8)));
    EXPECT_EQ(12u + 8u + 18u + 8u + 66150u * 4u, bytes.size());
}

TEST(SaveClipSoundAsWave, FloatAndExtensibleFormats)
{
    if (!pvtest::haveTool("soxi"))
        GTEST_SKIP() << "soxi is not installed";
    pvtest::TempDir dir;
    struct Case
    {
        WORD tag;
        DWORD subFormat;
        const char* encoding;
    };
    const Case cases[] = {
        {WAVE_FORMAT_IEEE_FLOAT_TAG, 0, "Floating Point PCM"},
        {WAVE_FORMAT_EXTENSIBLE_TAG, 3, "Floating Point PCM"},  // float data stays float
        {0x55, 0, "Signed Integer PCM"},                        // other tags are written as PCM
    };
    for (const auto& c : cases)
    {
        const std::string path = dir.file("float.wav");
        SineClip clip(c.tag, 1, 48000, c.tag == 0x55 ? 16 : 32, 250.0);
        clip.mSubFormat.Data1 = c.subFormat;
        ASSERT_TRUE(SaveClipSoundAsWave(clip, path.c_str(), nullptr));
        EXPECT_EQ(c.encoding, Soxi("-e", path)) << c.tag;
        EXPECT_EQ("12000", Soxi("-s", path));
    }
}

TEST(SaveClipSoundAsWave, CancelAndFailuresLeaveNoFile)
{
    pvtest::TempDir dir;
    const std::string path = dir.file("clip.wav");
    pvtest::writeFile(path, "earlier file");

    SineClip clip(WAVE_FORMAT_PCM_TAG, 2, 44100, 16, 10000.0);
    Progress progress;
    progress.cancelAt = 10;
    EXPECT_FALSE(SaveClipSoundAsWave(clip, path.c_str(), &progress));
    EXPECT_EQ("earlier file", pvtest::readFile(path));  // untouched
    EXPECT_EQ(1, progress.ended);
    EXPECT_FALSE(juce::File(path + ".part").exists());

    SineClip missing(WAVE_FORMAT_PCM_TAG, 2, 44100, 16, 100.0);
    missing.mLoadable = false;
    EXPECT_FALSE(SaveClipSoundAsWave(missing, dir.file("missing.wav").c_str(), nullptr));
    EXPECT_FALSE(juce::File(dir.file("missing.wav")).exists());

    SineClip nowhere(WAVE_FORMAT_PCM_TAG, 2, 44100, 16, 100.0);
    EXPECT_FALSE(SaveClipSoundAsWave(nowhere, dir.file("no/such/folder/x.wav").c_str(), nullptr));
}
