#include "tonehub/effects/CFFTAnalyzer.h"

#include "TestEnv.h"
#include "support/DspTestSupport.h"
#include "support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
int peakBin(const float* values, int count)
{
    return static_cast<int>(std::max_element(values, values + count) - values);
}

// Stereo float frames of a sine made by sox.
std::vector<float> soxSine(const pvtest::TempDir& dir, int rate, double hz)
{
    const std::string wav = dir.file("sine.wav"), raw = dir.file("sine.raw");
    const std::string rateText = std::to_string(rate);
    if (pvtest::run("sox -n -r " + rateText + " -c 2 -b 16 " + wav + " synth 0.5 sine " + std::to_string(hz) +
                    " vol 0.5") != 0)
        return {};
    if (pvtest::run("sox " + wav + " -t f32 " + raw) != 0)
        return {};
    return dsptest::readFloats(raw);
}
} // namespace

TEST(CFFTAnalyzer, SoxSinePeaksInItsBin)
{
    if (!pvtest::haveTool("sox"))
        GTEST_SKIP() << "sox is not installed";
    const struct
    {
        int rate, order;
        double hz;
    } cases[] = {{44100, 9, 1000.0}, {44100, 10, 440.0}, {48000, 9, 6000.0}, {48000, 11, 3000.0}, {44100, 8, 10000.0}};
    pvtest::TempDir dir;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.hz) + " Hz at " + std::to_string(c.rate) + ", order " + std::to_string(c.order));
        auto mixer = enginetest::makeMixer(static_cast<DWORD>(c.rate));
        const std::vector<float> sine = soxSine(dir, c.rate, c.hz);
        ASSERT_FALSE(sine.empty());
        CFFTAnalyzer fft(c.order);
        fft.setActive(true);
        const int n = 1 << c.order;
        ASSERT_EQ(fft.FrequencyBufferSize(), n / 2);
        EXPECT_FLOAT_EQ(fft.GetFrequenciesPerValue(), static_cast<float>(c.rate) / n);
        dsptest::runV2(fft, std::vector<float>(sine.begin() + 2000, sine.begin() + 2000 + 2 * n), n);
        ASSERT_TRUE(fft.HasData());
        const float* display = fft.GetFrequencyReadBuffer();
        EXPECT_FALSE(fft.HasData());
        const int expected = static_cast<int>(std::lround(c.hz / fft.GetFrequenciesPerValue()));
        EXPECT_EQ(peakBin(fft.GetMagnitudes(), n / 2), expected);
        // The display shows the peak bin at the top of its scale (neighbours
        // of a loud tone may reach the top as well), far bins well below it.
        EXPECT_EQ(display[expected], *std::max_element(display, display + n / 2));
        for (int k = 0; k < n / 2; ++k)
        {
            if (std::abs(k - expected) > 8)
            {
                ASSERT_LT(display[k], display[expected] - 0.3f) << "bin " << k;
            }
        }
    }
}

TEST(CFFTAnalyzer, FramesSilenceAndMaxHold)
{
    auto mixer = enginetest::makeMixer(44100);
    CFFTAnalyzer fft(9);
    EXPECT_FALSE(fft.isActive());
    EXPECT_FALSE(fft.HasData());
    EXPECT_EQ(fft.FrequencyBufferSize(), 256);
    EXPECT_FLOAT_EQ(fft.GetFrequenciesPerValue(), 86.1328125f);
    EXPECT_EQ(CFFTAnalyzer(10).FrequencyBufferSize(), 512);

    // Inactive: nothing is collected.
    dsptest::runV2(fft, dsptest::stereoSine(1000, 44100, 600), 600);
    EXPECT_FALSE(fft.HasData());

    fft.setActive(true);
    // 600 frames: one transform after 512, the other 88 are dropped.
    dsptest::runV2(fft, dsptest::stereoSine(1000, 44100, 600), 600);
    EXPECT_TRUE(fft.HasData());
    const float loud = fft.GetMagnitudes()[12];
    EXPECT_GT(loud, 0.1f);

    // Two transforms between reads keep the larger value per bin; after a read
    // the next transform replaces them.
    dsptest::runV2(fft, dsptest::stereoSine(1000, 44100, 512, 0.05), 512);
    EXPECT_FLOAT_EQ(fft.GetMagnitudes()[12], loud);
    fft.GetFrequencyReadBuffer();
    dsptest::runV2(fft, dsptest::stereoSine(1000, 44100, 512, 0.05), 512);
    EXPECT_LT(fft.GetMagnitudes()[12], loud * 0.2f);

    // Digital silence clears every bin and shows 0.
    dsptest::runV2(fft, std::vector<float>(2 * 512, 0.0f), 512);
    const float* display = fft.GetFrequencyReadBuffer();
    for (int k = 0; k < 256; ++k)
        ASSERT_EQ(display[k], 0.0f);

    // A frame that sums to exactly zero but is not silent still shows its tone:
    // the left channel against its negation on the right cancels, so use a
    // square wave of +-0.5 on both sides instead.
    std::vector<float> square(2 * 512);
    for (int i = 0; i < 512; ++i)
        square[2 * i] = square[2 * i + 1] = (i / 8) % 2 ? -0.5f : 0.5f;
    dsptest::runV2(fft, square, 512);
    EXPECT_GT(*std::max_element(fft.GetMagnitudes(), fft.GetMagnitudes() + 256), 0.1f);
}

TEST(CFFTAnalyzer, DisplayScaleAndRenderNotifications)
{
    auto mixer = enginetest::makeMixer(44100);
    CFFTAnalyzer fft(9);
    // Display: 0 dB shows 1, -20 dB 0.6666666, -60 dB and below 0.
    float* magnitudes = const_cast<float*>(fft.GetMagnitudes());
    magnitudes[0] = 1.0f;
    magnitudes[1] = 0.1f;
    magnitudes[2] = 0.001f;
    magnitudes[3] = 0.0f;
    const float* display = fft.GetFrequencyReadBuffer();
    EXPECT_FLOAT_EQ(display[0], 1.0f);
    EXPECT_NEAR(display[1], 0.6666666f, 1e-6f);
    EXPECT_EQ(display[2], 0.0f);
    EXPECT_EQ(display[3], 0.0f);

    // 58 alone restores the saved state (inactive at construction); 57 then 58 brackets a render.
    mixer->SendNotification(58, nullptr);
    EXPECT_FALSE(fft.isActive());
    fft.setActive(true);
    mixer->SendNotification(57, nullptr);
    EXPECT_FALSE(fft.isActive());
    mixer->SendNotification(58, nullptr);
    EXPECT_TRUE(fft.isActive());

    CAudioEffect* made = CFFTAnalyzer::CreateInstance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(static_cast<CFFTAnalyzer*>(made)->FrequencyBufferSize(), 512);
    delete made;
}
