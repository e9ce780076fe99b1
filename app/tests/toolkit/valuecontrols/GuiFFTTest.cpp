#include "valuecontrols/GuiFFT.h"

#include "tonehub/effects/CFFTAnalyzer.h"
#include "tonehub/mixer/InterlacedAudioBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr int kRate = 44100;
constexpr int kOrder = 10;   // 1024 points: bins of 43.07 Hz

// Runs frames of a stereo sine (0 Hz: silence) through the analyser in blocks of 256.
void Feed(CFFTAnalyzer& fft, double hz, int frames)
{
    std::vector<float> data(static_cast<size_t>(2 * frames));
    for (int i = 0; i < frames; ++i)
    {
        const float v = hz > 0.0 ? static_cast<float>(0.5 * std::sin(2.0 * M_PI * hz * i / kRate)) : 0.0f;
        data[static_cast<size_t>(2 * i)] = data[static_cast<size_t>(2 * i + 1)] = v;
    }
    InterlacedAudioBuffer buffer;
    for (int pos = 0; pos < frames; pos += 256)
    {
        buffer.Reset();
        buffer.AddSamples(data.data() + 2 * pos, std::min(256, frames - pos));
        fft.ProcessV2(&buffer);
    }
}

bool RowsAboveBottomEmpty(const juce::Image& image)
{
    for (int y = 0; y < image.getHeight() - 1; ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y).getAlpha() != 0)
                return false;
    return true;
}
} // namespace

TEST(GuiFFT, ColumnBinsFollowTheLogAxis)
{
    const double bin = static_cast<double>(kRate) / (1 << kOrder);
    EXPECT_EQ(SpectrumColumnBin(0, 200, bin), 0);            // 20 Hz
    EXPECT_EQ(SpectrumColumnBin(199, 200, bin), 475);        // 20480 Hz / 43.07
    // Every column below one bin width shows bin 0.
    std::vector<float> values(512, 0.0f);
    values[0] = 0.8f;
    std::vector<float> columns;
    EXPECT_FALSE(MapSpectrumColumns(values.data(), 512, bin, 200, columns));
    for (int j = 0; j < 200 && 20.0 * std::pow(2.0, 10.0 * j / 199.0) < bin; ++j)
        EXPECT_NEAR(columns[static_cast<size_t>(j)], (0.8f - 0.001f) * 1.001001f, 1e-6) << j;
    // Beyond the analyser's highest bin the columns hold 0.
    EXPECT_EQ(MapSpectrumColumns(values.data(), 100, bin, 200, columns), false);
    EXPECT_EQ(columns.back(), 0.0f);
    EXPECT_TRUE(MapSpectrumColumns(std::vector<float>(512, 0.0f).data(), 512, bin, 200, columns));
}

TEST(GuiFFT, SineAtOneKilohertzLandsInItsColumn)
{
    CFFTAnalyzer fft(kOrder);
    fft.setActive(true);
    Feed(fft, 1000.0, 4096);
    ASSERT_TRUE(fft.HasData());

    GuiFFT display(200, 62);   // 200 columns, image 60 rows under a 1-pixel outline
    display.SetAnalyzer(&fft);
    display.Update();
    ASSERT_EQ(display.GetHistorySize(), 1);
    const std::vector<float>& columns = *display.GetNewestColumns();
    ASSERT_EQ(columns.size(), 200u);
    const int peak = static_cast<int>(std::max_element(columns.begin(), columns.end()) - columns.begin());
    const double expected = 199.0 * std::log2(1000.0 / 20.0) / 10.0;   // 112.3
    EXPECT_NEAR(peak, expected, 3.0);
    for (int j = 0; j < 200; ++j)
    {
        if (std::abs(j - expected) > 25)
        {
            EXPECT_LT(columns[static_cast<size_t>(j)], columns[static_cast<size_t>(peak)] - 0.3f) << j;
        }
    }

    // The curve rises at the peak column and stays near the bottom far from it.
    const juce::Image& image = display.GetImage();
    ASSERT_EQ(image.getHeight(), 60);
    auto topOfColumn = [&image](int x) {
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt(x, y).getAlpha() > 0)
                return y;
        return image.getHeight();
    };
    EXPECT_LT(topOfColumn(peak), 20);
    EXPECT_GT(topOfColumn(20), topOfColumn(peak) + 20);
    EXPECT_EQ(display.GetSilentCount(), 0);
}

TEST(GuiFFT, SilenceDrawsOnlyTheBottomRowAndThenStops)
{
    CFFTAnalyzer fft(kOrder);
    fft.setActive(true);
    GuiFFT display(100, 42);
    display.SetAnalyzer(&fft);
    for (int i = 1; i <= 6; ++i)
    {
        Feed(fft, 0.0, 1024);
        ASSERT_TRUE(fft.HasData()) << i;
        display.Update();
        EXPECT_EQ(display.GetSilentCount(), i);
        const juce::Image& image = display.GetImage();
        ASSERT_TRUE(image.isValid());
        EXPECT_TRUE(RowsAboveBottomEmpty(image)) << i;
        EXPECT_GT(image.getPixelAt(50, image.getHeight() - 1).getAlpha(), 0) << i;
    }
    // A sound after the silence is drawn again.
    Feed(fft, 1000.0, 2048);
    display.Update();
    EXPECT_EQ(display.GetSilentCount(), 0);
    EXPECT_FALSE(RowsAboveBottomEmpty(display.GetImage()));

    // Reset draws its line on the image's own last row.
    display.Reset();
    EXPECT_TRUE(RowsAboveBottomEmpty(display.GetImage()));
    EXPECT_GT(display.GetImage().getPixelAt(10, display.GetImage().getHeight() - 1).getAlpha(), 0);
}
