// The distortion's transfer curve and its parameters.
#include "FxTestSupport.h"

#include "drivefx/CDistortion.h"

namespace
{
using drivefx::CDistortion;

class DistortionTest : public fxtest::EffectTest
{
};

TEST_F(DistortionTest, TransferCurveIsScaledArctangent)
{
    CDistortion d;
    std::vector<float> frames;
    for (int i = -100; i <= 100; ++i)
    {
        frames.push_back(i / 100.0f);
        frames.push_back(-i / 200.0f);
    }
    const std::vector<float> input = frames;
    fxtest::Run(d, frames, 64);
    for (size_t i = 0; i < frames.size(); ++i)
        ASSERT_NEAR(frames[i], 0.65 * std::atan(15.0 * input[i]), 1e-6) << input[i];
    EXPECT_NEAR(CDistortion::Shape(1.0f, 100, 15, 100), 0.97775, 1e-5);
    // pre gain 200, drive 4, post gain 50: 0.325 atan(8 s)
    EXPECT_NEAR(CDistortion::Shape(0.25f, 200, 4, 50), 0.325 * std::atan(2.0), 1e-6);
    std::vector<float> silence(256, 0.0f);
    fxtest::Run(d, silence);
    EXPECT_EQ(fxtest::Peak(silence), 0.0f);
}

TEST_F(DistortionTest, MissingOrWildValuesKeepTheEffectAudible)
{
    CDistortion d;
    juce::ValueTree tree("dataOrvendaleDistortion");
    tree.setProperty("mPreGain", 150.0, nullptr);
    ASSERT_TRUE(d.RestoreSettingsV2(tree)); // no "mPostGain": stays 100
    EXPECT_EQ(d.GetAutoParameterValue(0), 150.0f);
    EXPECT_EQ(d.GetAutoParameterValue(2), 100.0f);
    d.SetAutoParameter(2, 0.0f);
    EXPECT_EQ(d.GetAutoParameterValue(2), 1.0f);
    d.SetAutoParameter(1, 1e9f);
    EXPECT_EQ(d.GetAutoParameterValue(1), 100.0f);
    EXPECT_EQ(d.GetAutoParameterName(3), nullptr);
    EXPECT_EQ(d.GetAutoParameterMax(3), 1.0f);
    EXPECT_EQ(d.GetEffectTailLength(), 0.0f);
    EXPECT_TRUE(d.IsDone());
}
} // namespace
