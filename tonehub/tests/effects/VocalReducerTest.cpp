#include "tonehub/effects/CVocalReducer.h"

#include "support/DspTestSupport.h"
#include "support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Level change in dB of a tone on the left (and right at rightLevel x) after the reducer.
double change(CVocalReducer& vr, double hz, double rate, double rightLevel, int channel)
{
    const int n = static_cast<int>(rate);
    const std::vector<float> in = dsptest::stereoSine(hz, rate, n, 0.25, 0.25 * rightLevel);
    const std::vector<float> out = dsptest::runV2(vr, in, 256);
    return dsptest::dB(dsptest::rms(out, channel, n / 2, n) / dsptest::rms(in, 0, n / 2, n));
}
} // namespace

TEST(CVocalReducer, CentredSignalLosesTheVocalBand)
{
    auto mixer = enginetest::makeMixer(44100);
    struct Case
    {
        double hz;
        double expectedDb;
        double tolerance;
    } cases[] = {{1000.0, -27.5, 0.5}, {100.0, 0.1, 0.3}};
    for (const Case& c : cases)
    {
        CVocalReducer vr;
        EXPECT_TRUE(vr.isActive());
        EXPECT_NEAR(change(vr, c.hz, 44100, 1.0, 0), c.expectedDb, c.tolerance) << c.hz << " Hz";
        CVocalReducer again;
        EXPECT_NEAR(change(again, c.hz, 44100, 1.0, 1), c.expectedDb, c.tolerance) << c.hz << " Hz right";
    }
}

TEST(CVocalReducer, SideSignalReachesBothChannels)
{
    auto mixer = enginetest::makeMixer(44100);
    // Left only at 5 kHz: the cut sections barely touch it, and the difference
    // (passed above its low shelf) is added to both sides.
    CVocalReducer vr;
    const double left = change(vr, 5000.0, 44100, 0.0, 0);
    CVocalReducer vr2;
    const double right = change(vr2, 5000.0, 44100, 0.0, 1);
    EXPECT_GT(left, right);
    EXPECT_NEAR(right, dsptest::dB(0.9), 0.5); // 0.9 x the difference
}

TEST(CVocalReducer, ResetTakesTheMixerRateAndKeepsTheCutFrequencies)
{
    auto mixer = enginetest::makeMixer(44100);
    CVocalReducer vr;
    EXPECT_EQ(vr.GetSampleRate(), 44100.0f);
    WAVEFORMATEX format = mixer->GetFormat();
    format.nSamplesPerSec = 48000;
    mixer->SetFormat(&format);
    vr.Reset();
    EXPECT_EQ(vr.GetSampleRate(), 48000.0f);
    EXPECT_NEAR(change(vr, 1000.0, 48000, 1.0, 0), -27.5, 0.5);
}
