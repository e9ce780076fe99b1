#include "tonehub/effects/DigitalOscillator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

TEST(DigitalOscillator, WaveformsFollowThePhase)
{
    DigitalOscillator osc;
    EXPECT_EQ(osc.GetFrequency(), 440.0);
    EXPECT_DOUBLE_EQ(osc.GetIncrement(), 440.0 / 44100.0);

    struct Row
    {
        double cycle, ramp, saw, square, triangle;
    } rows[] = {
        {0.0, 0.0, 1.0, 1.0, 0.0},
        {0.25, 0.25, 0.75, 1.0, 0.5},
        {0.5, 0.5, 0.5, 0.0, 1.0},
        {0.75, 0.75, 0.25, 0.0, 0.5},
    };
    osc.SetPulseWidth(0.3);
    for (const Row& r : rows)
    {
        osc.SetCycle(r.cycle);
        EXPECT_DOUBLE_EQ(osc.GetRampValue(), r.ramp);
        EXPECT_DOUBLE_EQ(osc.GetSawtoothValue(), r.saw);
        EXPECT_DOUBLE_EQ(osc.GetSquareValue(), r.square);
        EXPECT_DOUBLE_EQ(osc.GetTriangleValue(), r.triangle);
        EXPECT_DOUBLE_EQ(osc.GetPulseValue(), r.cycle < 0.3 ? 1.0 : 0.0);
        EXPECT_NEAR(osc.GetSineValue(), (std::sin(2 * M_PI * r.cycle) + 1) / 2, 1e-3);
    }
    osc.SetPulseWidth(1.5); // refused
    EXPECT_EQ(osc.GetPulseWidth(), 0.3);
}

TEST(DigitalOscillator, SineUsesTheTableFromOneHertz)
{
    DigitalOscillator osc;
    osc.SetFrequency(2.0);
    osc.SetCycle(0.1 + 0.5 / 44100.0);
    // The table entry at trunc(44100 * cycle).
    EXPECT_DOUBLE_EQ(osc.GetSineValue(), (std::sin(2 * M_PI * 4410 / 44100.0) + 1) / 2);
    osc.SetFrequency(0.5);
    EXPECT_DOUBLE_EQ(osc.GetSineValue(), osc.GetPureSineValue());
}

TEST(DigitalOscillator, CycleWrapsAndFoldsNegativePhases)
{
    DigitalOscillator osc;
    osc.SetCycle(1.25);
    EXPECT_DOUBLE_EQ(osc.GetCycle(), 0.25);
    osc.SetCycle(-0.25);
    EXPECT_DOUBLE_EQ(osc.GetCycle(), -0.25);
    osc.SetFrequency(2.0);
    // A negative phase never reads outside the table.
    EXPECT_NEAR(osc.GetSineValue(), 0.0, 1e-12);
    osc.AdvanceSample(1);
    EXPECT_NEAR(osc.GetCycle(), 0.75 + 2.0 / 44100.0, 1e-12);

    // Wrapping past 1 keeps the fraction and draws a new held value.
    osc.SetFrequency(11025.0);
    osc.SetCycle(0.0);
    const double held = osc.GetSampleAndHoldValue();
    osc.AdvanceSample(3);
    EXPECT_DOUBLE_EQ(osc.GetCycle(), 0.75);
    EXPECT_DOUBLE_EQ(osc.GetSampleAndHoldValue(), held);
    osc.AdvanceSample(2);
    EXPECT_DOUBLE_EQ(osc.GetCycle(), 0.25);
    EXPECT_NE(osc.GetSampleAndHoldValue(), held);
}

TEST(DigitalOscillator, RandomValueChangesAtMostOncePerSample)
{
    DigitalOscillator osc;
    const double a = osc.GetRandomValue();
    EXPECT_EQ(osc.GetRandomValue(), a);
    EXPECT_GE(a, 0.0);
    EXPECT_LT(a, 1.0);
    osc.AdvanceSample(1);
    const double b = osc.GetRandomValue();
    EXPECT_EQ(osc.GetRandomValue(), b);
}

TEST(OscillatorBaseClass, SharedTableLivesWhileAnOscillatorDoes)
{
    ASSERT_EQ(OscillatorBaseClass::GetOscillatorCount(), 0);
    {
        auto osc = std::make_unique<DigitalOscillator>();
        EXPECT_TRUE(OscillatorBaseClass::HasSineTable());
        osc->SetFrequency(480.0);
        osc->SetSampleRate(48000);
        EXPECT_EQ(OscillatorBaseClass::GetSharedSampleRate(), 48000);
        EXPECT_DOUBLE_EQ(osc->GetIncrement(), 0.01);
        EXPECT_FALSE(OscillatorBaseClass::CreateSineTables(0));
    }
    EXPECT_FALSE(OscillatorBaseClass::HasSineTable());
    DigitalOscillator again;
    EXPECT_EQ(OscillatorBaseClass::GetSharedSampleRate(), 44100);
    EXPECT_TRUE(OscillatorBaseClass::HasSineTable());
}
