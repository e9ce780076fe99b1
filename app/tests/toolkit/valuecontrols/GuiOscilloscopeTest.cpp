#include "valuecontrols/GuiOscilloscope.h"

#include "tonehub/effects/COscilloscope.h"
#include "tonehub/mixer/InterlacedAudioBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
void FeedScope(COscilloscope& scope, float amplitude, int frames)
{
    std::vector<float> data(static_cast<size_t>(2 * frames));
    for (int i = 0; i < frames; ++i)
        data[static_cast<size_t>(2 * i)] = data[static_cast<size_t>(2 * i + 1)] =
            amplitude * static_cast<float>(std::sin(i * 0.2));
    InterlacedAudioBuffer buffer;
    buffer.Reset();
    buffer.AddSamples(data.data(), frames);
    scope.ProcessV2(&buffer);
}

int OpaqueRows(const juce::Image& image, int x)
{
    int rows = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        rows += image.getPixelAt(x, y).getAlpha() > 0 ? 1 : 0;
    return rows;
}
} // namespace

TEST(GuiOscilloscope, WindowsBecomeTracesAndRepeatedSilenceIsSkipped)
{
    COscilloscope scope;
    scope.setActive(true);
    GuiOscilloscope main("mixer-oscilliscope", 102, 42, false);
    GuiOscilloscope second("master-oscilloscope", 102, 42, true);
    main.SetScope(&scope, false);
    second.SetScope(&scope, false);
    EXPECT_EQ(scope.GetWindowSize(), 100);   // inner width in device pixels
    scope.SetSamplesPerPixel(2);

    FeedScope(scope, 0.8f, 200);
    main.Update();
    second.Update();
    ASSERT_EQ(main.GetHistoryCount(), 1);
    ASSERT_EQ(second.GetHistoryCount(), 1);   // each reader slot takes the window once
    const juce::Image* trace = main.GetNewestTrace();
    EXPECT_EQ(trace->getWidth(), 100);
    EXPECT_EQ(trace->getHeight(), 40);
    int drawnColumns = 0;
    for (int x = 0; x < 100; ++x)
        drawnColumns += OpaqueRows(*trace, x) > 3 ? 1 : 0;
    EXPECT_GT(drawnColumns, 60);

    // Nothing new after a sounding window: the scope answers the same window
    // again, which replaces the trace; the old image goes to the spares.
    main.Update();
    EXPECT_EQ(main.GetHistoryCount(), 1);
    EXPECT_EQ(main.GetSpareCount(), 1);

    // The first silent window is drawn on the spare image; a second silent
    // window leaves the flat trace and drops the image it took.
    FeedScope(scope, 0.0f, 200);
    main.Update();
    ASSERT_EQ(main.GetHistoryCount(), 1);
    const juce::Image* flat = main.GetNewestTrace();
    EXPECT_LE(OpaqueRows(*flat, 50), 2);   // only the centre line
    EXPECT_EQ(main.GetSpareCount(), 1);
    FeedScope(scope, 0.0f, 200);
    main.Update();
    EXPECT_EQ(main.GetNewestTrace(), flat);
    EXPECT_EQ(main.GetSpareCount(), 0);

    // No window after silence: the free-running display empties.
    main.Update();
    EXPECT_EQ(main.GetHistoryCount(), 0);

    main.SetScope(nullptr, false);
    main.Update();
}
