// Compressor facts: the makeup gain, unity at ratio 1, the linked channels,
// the refusals of its apply step and the ranges of its parameters.
#include "FxTestSupport.h"

#include "squeezefx/CCompressor.h"

namespace
{
using squeezefx::CCompressor;

class CompressorTest : public fxtest::EffectTest
{
};

TEST_F(CompressorTest, QuietSignalGetsOnlyTheMakeupGain)
{
    CCompressor c;
    const double makeup = 0.9 / std::pow(std::pow(10.0, -12.0 / 20.0), 1.0 - 1.0 / 2.66);
    EXPECT_NEAR(c.GetMakeupGain(), makeup, 1e-5);
    EXPECT_NEAR(c.GetMakeupGain(), 2.1315, 1e-4);
    std::vector<float> frames = fxtest::Sine(4410, 200.0, 44100, 0.1f); // below -12 dB
    const std::vector<float> input = frames;
    fxtest::Run(c, frames);
    for (size_t i = 0; i < frames.size(); ++i)
        ASSERT_NEAR(frames[i], input[i] * makeup, 1e-5);
}

TEST_F(CompressorTest, AutoGainOffAndRatioOneAreUnity)
{
    // threshold, ratio, amplitude: without makeup, ratio 1 and quiet signals pass unchanged
    const struct
    {
        float threshold, ratio, amplitude;
    } cases[] = {{-12, 2.66f, 0.1f}, {-30, 1.0f, 0.9f}, {0, 1.0f, 0.99f}};
    for (const auto& k : cases)
    {
        CCompressor c;
        ASSERT_TRUE(c.reset(k.threshold, k.ratio, 10, 100, 0, false, nullptr));
        EXPECT_EQ(c.GetMakeupGain(), 1.0f);
        std::vector<float> frames = fxtest::Sine(4410, 300.0, 44100, k.amplitude);
        const std::vector<float> input = frames;
        fxtest::Run(c, frames);
        for (size_t i = 0; i < frames.size(); ++i)
            ASSERT_NEAR(frames[i], input[i], 1e-6) << k.ratio;
    }
}

TEST_F(CompressorTest, LoudLeftChannelCompressesBothByOneGain)
{
    CCompressor c;
    ASSERT_TRUE(c.reset(-20, 10, 1, 100, 0, false, nullptr));
    std::vector<float> frames = fxtest::Sine(44100, 100.0, 44100, 0.9f);
    for (size_t i = 1; i < frames.size(); i += 2)
        frames[i] *= 0.05f; // a quiet right channel
    const std::vector<float> input = frames;
    fxtest::Run(c, frames);
    double worstGain = 1.0;
    for (size_t i = 44100; i < frames.size(); i += 2)
        if (std::fabs(input[i]) > 0.1f)
        {
            const double gl = frames[i] / input[i];
            const double gr = frames[i + 1] / input[i + 1];
            ASSERT_NEAR(gl, gr, 1e-4);
            worstGain = std::min(worstGain, gl);
        }
    EXPECT_LT(worstGain, 0.5); // really compressed
}

TEST_F(CompressorTest, ApplyStepRefusesPositiveThresholdAndZeroRatio)
{
    CCompressor c;
    EXPECT_FALSE(c.reset(0.5f, 4, 10, 100, 0, true, nullptr));
    EXPECT_FALSE(c.reset(-6, 0, 10, 100, 0, true, nullptr));
    EXPECT_FALSE(c.reset(-6, std::nanf(""), 10, 100, 0, true, nullptr));
    EXPECT_EQ(c.GetThreshold(), -12.0f);
    EXPECT_EQ(c.GetRatio(), 2.66f);
    EXPECT_TRUE(c.reset(-6, 50, 0.001f, 9000, 90, true, nullptr));
    EXPECT_EQ(c.GetRatio(), 35.0f);
    EXPECT_EQ(c.GetAttack(), 0.01f);
    EXPECT_EQ(c.GetRelease(), 500.0f);
    EXPECT_EQ(c.GetOutputGain(), 35.0f);
}

TEST_F(CompressorTest, ParametersStayInTheirRanges)
{
    CCompressor c;
    EXPECT_EQ(c.GetAutoParameterValue(5), 1.0f);
    EXPECT_EQ(c.GetAutoParameterMin(0), 0.0f);
    EXPECT_EQ(c.GetAutoParameterMax(0), -30.0f);
    // index, value set, value read back
    const struct
    {
        int index;
        float set, read;
    } rows[] = {{0, 5, 0},       {0, -99, -30}, {1, 0, 1},     {1, 50, 35},   {2, 0, 0.01f},
                {2, 1e9f, 150},  {3, 1, 10},    {4, -40, -5},  {5, 0.2f, 0},  {5, 0.7f, 1}};
    for (const auto& r : rows)
    {
        c.SetAutoParameter(r.index, r.set);
        EXPECT_FLOAT_EQ(c.GetAutoParameterValue(r.index), r.read) << r.index << " " << r.set;
    }
    std::vector<float> frames = fxtest::Sine(4410, 200.0, 44100, 1.0f);
    fxtest::Run(c, frames);
    EXPECT_TRUE(fxtest::AllFinite(frames));
}

TEST_F(CompressorTest, SettingsRecordCarriesTheAutoGainSwitch)
{
    CCompressor c;
    int size = 0;
    auto* record = static_cast<squeezefx::CompressorSettingsRecord*>(c.RetrieveCurrentSettings(size));
    ASSERT_EQ(size, 192);
    EXPECT_NEAR(record->autoGain, 2.1315, 1e-4);
    ASSERT_TRUE(c.reset(-12, 2.66f, 80, 283, 0, false, nullptr));
    record = static_cast<squeezefx::CompressorSettingsRecord*>(c.RetrieveCurrentSettings(size));
    EXPECT_EQ(record->autoGain, -1.0);
    squeezefx::CompressorSettingsRecord copy = *record;
    copy.autoGain = 0.0; // above -1: on
    copy.ratio = 0.0;    // kept in range
    EXPECT_TRUE(c.RestoreSettings(&copy, sizeof(copy)));
    EXPECT_TRUE(c.GetAutoGain());
    EXPECT_EQ(c.GetRatio(), 1.0f);
    // A preset tree without the switch keeps it on.
    juce::ValueTree tree("dataOrvendaleCompressor");
    tree.setProperty("mRatioToOne", 4.0, nullptr);
    ASSERT_TRUE(c.RestoreSettingsV2(tree));
    EXPECT_TRUE(c.GetAutoGain());
    EXPECT_EQ(c.GetRatio(), 4.0f);
    EXPECT_EQ(c.GetThreshold(), -12.0f);
}
} // namespace
