#include "tonehub/effects/FastAtan.h"
#include "tonehub/effects/LevelFollower.h"
#include "tonehub/mixer/GreatestCommonDivisor.h"
#include "tonehub/mixer/SlewLimiter.h"
#include "tonehub/mixer/ValueRamp.h"
#include "tonehub/sounds/CShareData.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(EngineHelpers, GreatestCommonDivisor)
{
    const struct
    {
        int a, b, expected;
    } cases[] = {{44100, 48000, 300}, {48000, 48000, 48000}, {0, 44100, 0}, {44100, 0, 0},
                 {-5, 10, -5},        {22050, 44100, 22050}, {7, 13, 1},    {96000, 44100, 300}};
    for (const auto& c : cases)
        EXPECT_EQ(GreatestCommonDivisor(c.a, c.b), c.expected) << c.a << ", " << c.b;
}

TEST(EngineHelpers, FastAtan)
{
    EXPECT_DOUBLE_EQ(FastAtan(1.0), M_PI / 4);
    EXPECT_NEAR(FastAtan(0.5), 0.46216, 1e-5);
    EXPECT_DOUBLE_EQ(FastAtan(2.0), std::atan(2.0));
    EXPECT_DOUBLE_EQ(FastAtan(-0.5), -FastAtan(0.5));
}

TEST(EngineHelpers, LevelFollowerRisesAndFallsAtItsTimes)
{
    LevelFollower follower;
    follower.Init(1000.0, 0.5, 1.0, 0.0); // rise 0.5 s, fall 1 s, elapsed in ms
    double value = 0.0;
    int steps = 0;
    while (value < 1.0 && steps < 1000)
    {
        value = follower.Step(1.0, 10.0);
        ++steps;
    }
    EXPECT_EQ(steps, 50);
    EXPECT_NEAR(follower.Step(0.0, 10.0), 0.99, 1e-12);
}

TEST(EngineHelpers, SlewLimiterAndLinearRamp)
{
    SlewLimiter slew;
    slew.Init(0.04);
    EXPECT_EQ(slew.Step(0.0), 0.0);
    EXPECT_DOUBLE_EQ(slew.Step(1.0), 0.04);
    EXPECT_DOUBLE_EQ(slew.Step(-1.0), 0.0);
    EXPECT_DOUBLE_EQ(slew.Step(0.01), 0.01);

    LinearRamp ramp;
    ramp.Init();
    ramp.Start(5.0, 1.0);
    EXPECT_NEAR(ramp.mStepSize, 1.0 / 220.5, 1e-9); // about 0.004535 per sample at 44100 Hz
    ramp.SetSampleRate(48000.0);
    EXPECT_NEAR(ramp.mStepSize, 1.0 / 240.0, 1e-9);
    ramp.Init();
    EXPECT_EQ(ramp.mSampleRate, 44100.0);
    EXPECT_FALSE(ramp.mConfigured);
}

TEST(EngineHelpers, SharedDataLivesWhileReferenced)
{
    auto* block = new CShareData(16);
    ASSERT_NE(block->Data(), nullptr);
    block->AddRef();
    EXPECT_EQ(block->References(), 2);
    block->Release();
    EXPECT_EQ(block->References(), 1);
    block->Release(); // deletes it (checked by the sanitizer builds)
}
