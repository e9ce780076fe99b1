#include "tonehub/effects/CBiQuadFilter.h"

#include "support/DspTestSupport.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
struct SoxCase
{
    const char* name;
    int type;
    float frequency;
    float gain;
    float bandwidth;
    const char* soxEffect;
};

// The same design through sox: impulse WAV in, raw floats out.
std::vector<float> soxImpulseResponse(const pvtest::TempDir& dir, int rate, const std::string& effect, int length)
{
    std::vector<float> impulse(static_cast<size_t>(length), 0.0f);
    impulse[0] = 0.5f;
    const std::string raw = dir.file("impulse.raw"), wav = dir.file("impulse.wav"), out = dir.file("out.raw");
    dsptest::writeFloats(raw, impulse);
    const std::string rateText = std::to_string(rate);
    if (pvtest::run("sox -t f32 -r " + rateText + " -c 1 " + raw + " -e floating-point -b 32 " + wav) != 0)
        return {};
    if (pvtest::run("sox -D " + wav + " -t f32 " + out + " " + effect) != 0)
        return {};
    return dsptest::readFloats(out);
}
} // namespace

// Impulse responses of every filter type against sox's biquads of the same
// cookbook design, at both common engine rates.
TEST(CBiQuadFilter, ImpulseResponsesMatchSox)
{
    if (!pvtest::haveTool("sox"))
        GTEST_SKIP() << "sox is not installed";
    const SoxCase cases[] = {
        {"bell -6 dB", kBiQuadPeaking, 2500.0f, -6.0f, 1.0f, "equalizer 2500 1o -6"},
        {"narrow bell +9 dB", kBiQuadPeaking, 700.0f, 9.0f, 0.3f, "equalizer 700 0.3o 9"},
        {"low shelf +6 dB", kBiQuadLowShelf, 125.0f, 6.0f, 1.0f, "bass 6 125 1s"},
        {"low shelf -12 dB", kBiQuadLowShelf, 250.0f, -12.0f, 1.0f, "bass -12 250 1s"},
        {"high shelf +6 dB", kBiQuadHighShelf, 8000.0f, 6.0f, 1.0f, "treble 6 8000 1s"},
        {"lowpass", kBiQuadLowPass, 1000.0f, 0.0f, 1.0f, "lowpass -2 1000 1o"},
        {"highpass", kBiQuadHighPass, 1000.0f, 0.0f, 1.0f, "highpass -2 1000 1o"},
        {"bandpass", kBiQuadBandPass, 1000.0f, 0.0f, 1.0f, "bandpass 1000 1o"},
        {"notch", kBiQuadNotch, 1000.0f, 0.0f, 2.0f, "bandreject 1000 2o"},
    };
    const int length = 4096;
    pvtest::TempDir dir;
    for (int rate : {44100, 48000})
    {
        for (const SoxCase& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(rate) + " Hz");
            const std::vector<float> expected = soxImpulseResponse(dir, rate, c.soxEffect, length);
            ASSERT_EQ(expected.size(), static_cast<size_t>(length));

            CBiQuadFilter filter(c.type, c.frequency, c.gain, static_cast<float>(rate));
            filter.SetBandwidth(c.bandwidth);
            filter.CalculateCoefficients();
            double worst = 0.0;
            for (int i = 0; i < length; ++i)
            {
                const float y = filter.ProcessSample(i == 0 ? 0.5f : 0.0f);
                worst = std::max(worst, std::fabs(static_cast<double>(y) - expected[static_cast<size_t>(i)]));
            }
            EXPECT_LT(worst, 1e-5);
        }
    }
}

TEST(CBiQuadFilter, FlatBellPassesTheSignalAndDenormalsBecomeZero)
{
    CBiQuadFilter bell(kBiQuadPeaking, 1000.0f, 0.0f, 44100.0f);
    bell.CalculateCoefficients();
    EXPECT_FLOAT_EQ(bell.GetLinearGain(), 1.0f);
    float c[5];
    bell.GetCoefficients(c);
    EXPECT_FLOAT_EQ(c[1], c[3]); // b1 = a1
    EXPECT_FLOAT_EQ(c[2], c[4]); // b2 = a2
    for (float x : {0.25f, -0.5f, 0.125f, 1.0f})
        EXPECT_NEAR(bell.ProcessSample(x), x, 1e-6f);

    // The decaying tail of a lowpass reaches exact zero instead of denormals.
    CBiQuadFilter lowpass(kBiQuadLowPass, 100.0f, 0.0f, 44100.0f);
    lowpass.CalculateCoefficients();
    float y = lowpass.ProcessSample(1.0f);
    for (int i = 0; i < 200000; ++i)
    {
        y = lowpass.ProcessSample(0.0f);
        ASSERT_TRUE(y == 0.0f || std::fpclassify(y) == FP_NORMAL) << "sample " << i;
    }
    EXPECT_EQ(y, 0.0f);
}

// Settings the cookbook cannot design (a frequency at or past Nyquist, 0 Hz,
// a bandwidth of 0 or below) give a stable, finite filter.
TEST(CBiQuadFilter, UnusableSettingsStayFiniteAndStable)
{
    struct Case
    {
        int type;
        float frequency;
        float bandwidth;
    } cases[] = {{kBiQuadPeaking, 30000.0f, 1.0f}, {kBiQuadPeaking, 0.0f, 1.0f},  {kBiQuadLowPass, 22050.0f, 1.0f},
                 {kBiQuadPeaking, 1000.0f, 0.0f},  {kBiQuadBandPass, 1000.0f, -1.0f}, {kBiQuadHighShelf, -5.0f, 1.0f}};
    for (const Case& c : cases)
    {
        CBiQuadFilter f(c.type, c.frequency, 6.0f, 44100.0f);
        f.SetBandwidth(c.bandwidth);
        f.CalculateCoefficients();
        double peak = 0.0;
        for (int i = 0; i < 44100; ++i)
        {
            const float y = f.ProcessSample(static_cast<float>(std::sin(i * 0.3)));
            ASSERT_TRUE(std::isfinite(y));
            peak = std::max(peak, std::fabs(static_cast<double>(y)));
        }
        EXPECT_LT(peak, 100.0) << "type " << c.type << " at " << c.frequency << " Hz";
    }
}
