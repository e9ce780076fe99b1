#include "tonehub/effects/CBiQuadFilter.h"
#include "tonehub/effects/CParametricEQ.h"
#include "tonehub/effects/CThreeBandEQ.h"
#include "tonehub/mixer/CAudioBuffer.h"

#include "support/DspTestSupport.h"
#include "support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Gain in dB of a steady tone through the effect (left channel, last half).
double toneGain(CAudioEffectV2& eq, double hz, double rate)
{
    const int n = static_cast<int>(rate / 2);
    const std::vector<float> in = dsptest::stereoSine(hz, rate, n, 0.25);
    const std::vector<float> out = dsptest::runV2(eq, in, 128);
    return dsptest::dB(dsptest::rms(out, 0, n / 2, n) / dsptest::rms(in, 0, n / 2, n));
}
} // namespace

TEST(CThreeBandEQ, FlatIsInactiveAndBandsAct)
{
    auto mixer = enginetest::makeMixer(44100);
    CThreeBandEQ eq;
    EXPECT_FALSE(eq.isActive());
    const std::vector<float> in = dsptest::stereoSine(2500, 44100, 512);
    EXPECT_EQ(dsptest::runV2(eq, in, 128), in);

    eq.SetAutoParameter(1, 3.0f);
    EXPECT_TRUE(eq.isActive());
    EXPECT_NEAR(toneGain(eq, 2500, 44100), 3.0, 0.05);
    eq.SetAutoParameter(1, 0.0f);
    EXPECT_FALSE(eq.isActive());

    struct Case
    {
        int band;
        float gain;
        double hz;
        double expected;
    } cases[] = {{0, 6.0f, 30.0, 6.0}, {0, -9.0f, 30.0, -9.0}, {2, 6.0f, 18000.0, 6.0}, {2, -12.0f, 18000.0, -12.0}};
    for (const Case& c : cases)
    {
        CThreeBandEQ band;
        band.SetAutoParameter(c.band, c.gain);
        EXPECT_NEAR(toneGain(band, c.hz, 44100), c.expected, 0.3) << "band " << c.band << " " << c.gain << " dB";
        EXPECT_NEAR(toneGain(band, 2500, 44100), 0.0, 1.0);
    }
}

TEST(CThreeBandEQ, SameGainDoesNotRedesignAndBufferSetFormMatches)
{
    auto mixer = enginetest::makeMixer(44100);
    CThreeBandEQ eq;
    eq.SetAutoParameter(2, 4.0f);
    const auto coefficients = [&] {
        std::vector<float> c(5);
        eq.GetFilter(2, 0).GetCoefficients(c.data());
        return c;
    };
    const auto design = [](float hz, float dB) {
        CBiQuadFilter f(kBiQuadHighShelf, hz, dB, 44100.0f);
        f.CalculateCoefficients();
        std::vector<float> c(5);
        f.GetCoefficients(c.data());
        return c;
    };
    EXPECT_EQ(coefficients(), design(8000.0f, 4.0f));
    // A stored frequency takes effect only with the next redesign, and the
    // same gain again does not redesign.
    const_cast<CBiQuadFilter&>(eq.GetFilter(2, 0)).SetFrequency(1000.0f);
    eq.SetAutoParameter(2, 4.0f);
    EXPECT_EQ(coefficients(), design(8000.0f, 4.0f));
    eq.SetAutoParameter(2, 5.0f);
    EXPECT_EQ(coefficients(), design(1000.0f, 5.0f));

    // The first-generation form over a buffer set processes like ProcessV2.
    CThreeBandEQ a, b;
    a.SetAutoParameter(0, -6.0f);
    b.SetAutoParameter(0, -6.0f);
    std::vector<float> frames = dsptest::stereoSine(100, 44100, 1000);
    const std::vector<float> viaV2 = dsptest::runV2(a, frames, 1000);
    _tabuffer first{frames.data(), 600}, second{frames.data() + 1200, 400};
    std::vector<_tabuffer*> set{&first, &second};
    b.Process(set, 0.0f, 0.0f);
    EXPECT_EQ(frames, viaV2);
}

TEST(CParametricEQ, GainsEnableProcessingAndBandsAct)
{
    auto mixer = enginetest::makeMixer(44100);
    CParametricEQ eq;
    EXPECT_FALSE(eq.isActive());
    EXPECT_EQ(eq.GetNumAutoParameters(), 13);
    EXPECT_STREQ(eq.GetAutoParameterName(5), "Mid1 Q");
    EXPECT_EQ(eq.GetAutoParameterValue(10), 8750.0f);

    eq.SetAutoParameter(12, 1.0f);
    EXPECT_TRUE(eq.isActive());
    EXPECT_FALSE(eq.NeedsProcessing());
    const std::vector<float> in = dsptest::stereoSine(1350, 44100, 512);
    EXPECT_EQ(dsptest::runV2(eq, in, 128), in);

    eq.SetAutoParameter(3, -8.0f);
    EXPECT_TRUE(eq.NeedsProcessing());
    EXPECT_NEAR(toneGain(eq, 1350, 44100), -8.0, 0.1);
    eq.SetAutoParameter(4, 5000.0f);
    EXPECT_NEAR(toneGain(eq, 5000, 44100), -8.0, 0.1);
    eq.SetAutoParameter(5, 0.5f);
    EXPECT_NEAR(toneGain(eq, 5000 * 1.5, 44100), -0.9, 1.5); // narrower: little cut an octave-half away

    // Low band: shelf by default, a 240 Hz bell once the switch is off.
    CParametricEQ low;
    low.SetAutoParameter(12, 1.0f);
    low.SetAutoParameter(0, 9.0f);
    EXPECT_NEAR(toneGain(low, 30, 44100), 9.0, 0.3);
    low.SetAutoParameter(2, 0.2f);
    EXPECT_EQ(low.GetAutoParameterValue(2), 0.0f);
    EXPECT_NEAR(toneGain(low, 240, 44100), 9.0, 0.1);
    EXPECT_NEAR(toneGain(low, 30, 44100), 0.0, 1.5);
}

TEST(Equalizers, DesignedAtTheMixerRate)
{
    // At 48 kHz an 8750 Hz band acts at 8750 Hz, not at the 44.1 kHz design's ~9524 Hz.
    auto mixer = enginetest::makeMixer(48000);
    CParametricEQ eq;
    EXPECT_EQ(eq.GetSampleRate(), 48000.0f);
    eq.SetAutoParameter(12, 1.0f);
    eq.SetAutoParameter(11, 0.0f); // high band as a bell
    eq.SetAutoParameter(9, 12.0f);
    EXPECT_NEAR(toneGain(eq, 8750, 48000), 12.0, 0.1);

    CThreeBandEQ three;
    three.SetAutoParameter(1, -10.0f);
    EXPECT_NEAR(toneGain(three, 2500, 48000), -10.0, 0.1);

    // A format change reaches running equalizers before their next block.
    WAVEFORMATEX format = mixer->GetFormat();
    format.nSamplesPerSec = 96000;
    mixer->SetFormat(&format);
    EXPECT_NEAR(toneGain(three, 2500, 96000), -10.0, 0.1);
    EXPECT_EQ(three.GetSampleRate(), 96000.0f);
}
