// The point dialog's value texts: decibels, percent, raw and whole numbers,
// typed values clamped, minus infinity both ways, an empty range.
#include "EnvPointValueText.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>

namespace
{
const TEnvPointValueFormat kVolumeDb{0, 0.0, 2.0, 1000.0, false, true};
const TEnvPointValueFormat kVolumePercent{0, 0.0, 2.0, 1000.0, false, false};
const TEnvPointValueFormat kPan{1, -1.0, 1.0, 1000.0, false, false};
const TEnvPointValueFormat kRawParameter{1, 0.0, 1.0, 1000.0, true, false};
const TEnvPointValueFormat kWhole{4, 20.0, 20000.0, 1.0, false, false};
} // namespace

TEST(EnvPointValueText, FormatsByKindAndScale)
{
    struct Case
    {
        const TEnvPointValueFormat* format;
        double value;
        const char* text;
    } cases[] = {
        {&kVolumeDb, 1.0, "+0.0"},   {&kVolumeDb, 0.5, "-6.0"},          {&kVolumeDb, 2.0, "+6.0"},
        {&kVolumePercent, 1.0, "100.00"}, {&kPan, -0.25, "-25.00"},     {&kRawParameter, 0.25, "0.250000"},
        {&kWhole, 440.7, "440"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatEnvPointValue(*c.format, c.value), c.text) << c.value;
    EXPECT_EQ(FormatEnvPointValue(kVolumeDb, 0.0), NegativeInfinityText());
}

TEST(EnvPointValueText, TypedValuesAreConvertedAndClamped)
{
    double value = 0.0;
    bool rewrite = false;
    ASSERT_TRUE(ParseEnvPointValue(kPan, "150", value, rewrite));
    EXPECT_EQ(value, 1.0);
    EXPECT_TRUE(rewrite);
    EXPECT_EQ(FormatEnvPointValue(kPan, value), "100.00");

    ASSERT_TRUE(ParseEnvPointValue(kVolumeDb, "-6", value, rewrite));
    EXPECT_NEAR(value, std::pow(10.0, -6.0 / 20.0), 1e-12);
    EXPECT_NEAR(value, 0.501, 1e-3);
    EXPECT_FALSE(rewrite);
    ASSERT_TRUE(ParseEnvPointValue(kVolumeDb, NegativeInfinityText(), value, rewrite));
    EXPECT_EQ(value, 0.0);
    const juce::String upper = juce::String(NegativeInfinityText()).toUpperCase();
    value = 1.0;
    ASSERT_TRUE(ParseEnvPointValue(kVolumeDb, upper.toStdString(), value, rewrite)) << "compared without case";
    EXPECT_EQ(value, 0.0);
    ASSERT_TRUE(ParseEnvPointValue(kVolumeDb, "+12", value, rewrite));
    EXPECT_EQ(value, 2.0) << "+12 dB is beyond the range";
    EXPECT_TRUE(rewrite);

    ASSERT_TRUE(ParseEnvPointValue(kRawParameter, "0.3", value, rewrite));
    EXPECT_EQ(value, 0.3);
    ASSERT_TRUE(ParseEnvPointValue(kWhole, "5", value, rewrite));
    EXPECT_EQ(value, 20.0);

    value = 0.7;
    EXPECT_FALSE(ParseEnvPointValue(kPan, "abc", value, rewrite));
    EXPECT_EQ(value, 0.7) << "no number: nothing changes";
}

TEST(EnvPointValueText, SliderMapsTheRangeAndSurvivesAnEmptyOne)
{
    EXPECT_EQ(EnvPointSliderPosition(kPan, 0.0), 0.5);
    EXPECT_EQ(EnvPointValueFromSlider(kPan, 0.75), 0.5);
    const TEnvPointValueFormat empty{1, 1.0, 1.0, 1000.0, false, false};
    EXPECT_EQ(EnvPointSliderPosition(empty, 1.0), 0.0);
    EXPECT_EQ(EnvPointValueFromSlider(empty, 0.5), 1.0);
}
