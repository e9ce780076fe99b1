#include "tonehub/effects/CChannels.h"
#include "tonehub/effects/CCompressor.h"
#include "tonehub/effects/CGain.h"
#include "tonehub/effects/CPreamp.h"
#include "tonehub/effects/CompressorFollower.h"
#include "tonehub/effects/FastAtan.h"

#include "support/DspTestSupport.h"
#include "support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
std::vector<float> frame(float left, float right)
{
    return {left, right};
}
} // namespace

TEST(CChannels, SwitchesAndWidthPerFrame)
{
    struct Case
    {
        const char* name;
        float swap, invertLeft, invertRight, mono, width;
        float inL, inR, outL, outR;
    } cases[] = {
        {"nothing on", 0, 0, 0, 0, 1, 0.6f, 0.2f, 0.6f, 0.2f},
        {"swap", 1, 0, 0, 0, 1, 0.6f, 0.2f, 0.2f, 0.6f},
        {"invert left only", 0, 1, 0, 0, 1, 0.6f, 0.2f, -0.6f, 0.2f},
        {"invert right only", 0, 0, 1, 0, 1, 0.6f, 0.2f, 0.6f, -0.2f},
        {"swap then invert left", 1, 1, 0, 0, 1, 0.6f, 0.2f, -0.2f, 0.6f},
        {"mono wins over width", 0, 0, 0, 1, 0.3f, 0.6f, 0.2f, 0.4f, 0.4f},
        {"width 0 gives the mid", 0, 0, 0, 0, 0, 0.6f, 0.2f, 0.4f, 0.4f},
        {"width 0.5 halves the side", 0, 0, 0, 0, 0.5f, 0.6f, 0.2f, 0.5f, 0.3f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CChannels channels;
        EXPECT_FALSE(channels.isActive());
        channels.setActive(true);
        const float values[] = {c.swap, c.invertLeft, c.invertRight, c.mono, c.width};
        for (int i = 0; i < 5; ++i)
            channels.SetAutoParameter(i, values[i]);
        const std::vector<float> out = dsptest::runV2(channels, frame(c.inL, c.inR), 1);
        ASSERT_EQ(out.size(), 2u);
        EXPECT_NEAR(out[0], c.outL, 1e-6f);
        EXPECT_NEAR(out[1], c.outR, 1e-6f);
    }
}

TEST(CChannels, ParametersReadBackAndBadWidthIsIgnored)
{
    CChannels channels;
    EXPECT_EQ(channels.GetNumAutoParameters(), 5);
    EXPECT_STREQ(channels.GetAutoParameterName(1), "Invert Left Channel");
    EXPECT_EQ(channels.GetAutoParameterName(5), nullptr);
    channels.SetAutoParameter(4, 0.25f);
    channels.SetAutoParameter(4, 1.5f);
    EXPECT_EQ(channels.GetAutoParameterValue(4), 0.25f);
    EXPECT_TRUE(channels.NeedsProcessing());
    channels.SetAutoParameter(4, 1.0f);
    EXPECT_FALSE(channels.NeedsProcessing());
    channels.SetAutoParameter(0, 0.6f);
    EXPECT_EQ(channels.GetAutoParameterValue(0), 1.0f);

    // Inactive: the frames pass even with switches on.
    EXPECT_EQ(dsptest::runV2(channels, frame(0.6f, 0.2f), 1), frame(0.6f, 0.2f));
}

TEST(CGain, ParameterMapsToPlusMinusFifteenDecibels)
{
    CGain gain;
    EXPECT_FALSE(gain.isActive());
    gain.SetAutoParameter(0, 1.0f);
    EXPECT_TRUE(gain.isActive());
    EXPECT_NEAR(gain.GetGainFactor(), 5.6234f, 1e-4f);
    EXPECT_NEAR(dsptest::runV2(gain, frame(0.1f, -0.1f), 1)[1], -0.56234f, 1e-5f);
    gain.SetAutoParameter(0, 0.0f);
    EXPECT_NEAR(dsptest::dB(gain.GetGainFactor()), -15.0, 1e-4);
    gain.SetAutoParameter(0, 0.5f);
    EXPECT_FALSE(gain.isActive());
    EXPECT_EQ(dsptest::runV2(gain, frame(0.1f, -0.1f), 1), frame(0.1f, -0.1f));
    gain.SetAutoParameter(0, 2.0f); // out of range: ignored
    EXPECT_EQ(gain.GetAutoParameterValue(0), 0.5f);
}

TEST(CPreamp, SaturatesWithFullScaleKept)
{
    EXPECT_DOUBLE_EQ(FastAtan(0.5), 0.5 * 0.7853981633974483 + 0.5 * 0.5 * (0.0663 * 0.5 + 0.2447));
    EXPECT_DOUBLE_EQ(FastAtan(3.0), std::atan(3.0));

    CPreamp preamp;
    EXPECT_FALSE(preamp.isActive());
    preamp.SetAutoParameter(1, 0.9f);
    EXPECT_TRUE(preamp.isActive());
    EXPECT_EQ(preamp.GetAutoParameterValue(1), 1.0f);
    // Drive 0 leaves the audio alone even while active.
    EXPECT_EQ(dsptest::runV2(preamp, frame(0.1f, 1.0f), 1), frame(0.1f, 1.0f));
    preamp.SetAutoParameter(0, 1.0f);
    const std::vector<float> out = dsptest::runV2(preamp, frame(0.1f, 1.0f), 1);
    EXPECT_NEAR(out[0], std::atan(2.1) / std::atan(21.0), 1e-3);
    EXPECT_NEAR(out[1], 1.0f, 1e-6f);
    // The two GUIDs the channel strip stores are the compressor's.
    CCompressor compressor;
    EXPECT_TRUE(preamp.GetEffectGUID() == compressor.GetEffectGUID());
}

TEST(CompressorFollower, RisesAndFallsByItsSteps)
{
    CompressorFollower f(1.0, 10.0, 0.0, 1000.0); // 1 ms per sample
    EXPECT_DOUBLE_EQ(f.Step(0.5), 0.5);           // rise step 1: reaches the input
    EXPECT_DOUBLE_EQ(f.Step(-0.2), 0.4);          // magnitude 0.2, fall 0.1 per sample
    EXPECT_DOUBLE_EQ(f.Step(0.2), 0.30000000000000004);
    f.SetAttack(0.0);
    EXPECT_DOUBLE_EQ(f.Step(0.9), 0.9);
    CompressorFollower through(0.0, 0.0, 0.0, 44100.0);
    EXPECT_DOUBLE_EQ(through.Step(-0.7), -0.7);
}

TEST(CCompressor, DriveSetsThresholdAttackAndMakeUp)
{
    auto mixer = enginetest::makeMixer(48000);
    CCompressor compressor;
    EXPECT_EQ(compressor.GetSampleRate(), 48000);
    EXPECT_FALSE(compressor.isActive());
    compressor.SetAutoParameter(1, 0.6f);
    EXPECT_TRUE(compressor.isActive());
    compressor.SetAutoParameter(1, 0.4f);
    EXPECT_FALSE(compressor.isActive());
    compressor.SetAutoParameter(1, 1.0f);

    const std::vector<float> ones(2 * 48000, 1.0f);
    // Drive 0: untouched while active.
    EXPECT_EQ(dsptest::runV2(compressor, ones, 128), ones);

    compressor.SetAutoParameter(0, 0.5f);
    EXPECT_DOUBLE_EQ(compressor.GetSlowFollower(0).GetAttack(), 10.0);

    // Drive 1: threshold -30 dB, instant attack, make-up +20 dB; a constant
    // full-scale input settles 26.25 dB down before the make-up.
    compressor.SetAutoParameter(0, 1.0f);
    const std::vector<float> out = dsptest::runV2(compressor, ones, 128);
    EXPECT_NEAR(dsptest::dB(out[out.size() - 2]), -26.25 + 20.0, 1e-3);
    EXPECT_NEAR(dsptest::dB(out.back()), -26.25 + 20.0, 1e-3);

    // Silence: only the make-up applies.
    std::vector<float> quiet(2 * 1000, 0.0f);
    quiet.push_back(0.0005f);
    quiet.push_back(-0.0005f);
    CCompressor fresh;
    fresh.SetAutoParameter(1, 1.0f);
    fresh.SetAutoParameter(0, 1.0f);
    const std::vector<float> q = dsptest::runV2(fresh, quiet, 128);
    EXPECT_NEAR(q[q.size() - 2], 0.005f, 1e-6f);
}

TEST(CCompressor, FollowsTheMixerRate)
{
    auto mixer = enginetest::makeMixer(44100);
    CCompressor compressor;
    EXPECT_EQ(compressor.GetSampleRate(), 44100);
    WAVEFORMATEX format = mixer->GetFormat();
    format.nSamplesPerSec = 96000;
    mixer->SetFormat(&format);
    compressor.Reset(true);
    EXPECT_EQ(compressor.GetSampleRate(), 96000);
    EXPECT_DOUBLE_EQ(compressor.GetSlowFollower(1).GetSampleRate(), 96000.0);
}
