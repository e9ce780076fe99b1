// The equalizer against sox's equalizer, bass and treble filters (the same
// cookbook biquads), band skipping near half the rate, and its parameters.
#include "FxTestSupport.h"

#include "bandeqfx/CGraphicEQ.h"

#include <cstdio>
#include <fstream>

namespace
{
using bandeqfx::CGraphicEQ;
using bandeqfx::TenBandEQ;

std::vector<float> ReadFloats(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> out(bytes.size() / 4);
    std::memcpy(out.data(), bytes.data(), out.size() * 4);
    return out;
}

class GraphicEQTest : public fxtest::EffectTest
{
};

// Gains per parameter (0 low shelf ... 9 high shelf) and the sox chain for them.
struct Setting
{
    float gains[10];
};

std::string SoxChain(const Setting& s, int rate)
{
    char text[128];
    std::string chain;
    std::snprintf(text, sizeof(text), " bass %g 32 1s", s.gains[0]);
    chain += text;
    for (int band = 1; band <= 8; ++band)
    {
        if (TenBandEQ::kPeakFrequencies[band - 1] >= rate / 2.0f)
            continue;
        std::snprintf(text, sizeof(text), " equalizer %g 1o %g", TenBandEQ::kPeakFrequencies[band - 1], s.gains[band]);
        chain += text;
    }
    if (rate / 2 > 16000)
    {
        std::snprintf(text, sizeof(text), " treble %g 16000 1s", s.gains[9]);
        chain += text;
    }
    return chain;
}

// The cookbook biquad in double precision, as sox designs and runs it.
struct DoubleBiquad
{
    double b0, b1, b2, a1, a2, x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    DoubleBiquad(int type, double f, double gain, double rate)
    {
        const double A = std::exp(gain / 40 * std::log(10.0));
        const double w0 = 2 * M_PI * f / rate;
        const double sn = std::sin(w0), cs = std::cos(w0);
        double a0;
        if (type == bandeqfx::CBiQuadFilter::kPeaking)
        {
            const double alpha = sn * std::sinh(std::log(2.0) / 2 * 1.0 * w0 / sn);
            b0 = 1 + alpha * A, b1 = -2 * cs, b2 = 1 - alpha * A;
            a0 = 1 + alpha / A, a1 = -2 * cs, a2 = 1 - alpha / A;
        }
        else
        {
            const double s = 2 * std::sqrt(A) * (sn / 2 * std::sqrt(2.0)); // slope 1
            const double sign = type == bandeqfx::CBiQuadFilter::kLowShelf ? 1 : -1;
            b0 = A * ((A + 1) - sign * (A - 1) * cs + s);
            b1 = sign * 2 * A * ((A - 1) - sign * (A + 1) * cs);
            b2 = A * ((A + 1) - sign * (A - 1) * cs - s);
            a0 = (A + 1) + sign * (A - 1) * cs + s;
            a1 = -sign * 2 * ((A - 1) + sign * (A + 1) * cs);
            a2 = (A + 1) + sign * (A - 1) * cs - s;
        }
        b0 /= a0, b1 /= a0, b2 /= a0, a1 /= a0, a2 /= a0;
    }
    double Process(double x)
    {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return y;
    }
};

// Our designed coefficients are the cookbook formula's (the one sox uses) to
// single precision, for every filter, gain and rate.
TEST_F(GraphicEQTest, DesignIsTheCookbookFormula)
{
    for (DWORD rate : {44100u, 48000u})
        for (float gain : {-18.0f, -7.5f, 0.0f, 3.0f, 18.0f})
        {
            UseRate(rate);
            CGraphicEQ eq;
            for (int p = 0; p < 10; ++p)
                eq.SetAutoParameter(p, gain);
            for (int f = 0; f < TenBandEQ::kFilterCount; ++f)
            {
                const bandeqfx::CBiQuadFilter& filter = eq.Equalizer().Filter(f);
                const int type = f < 2 ? 1 : (f < 4 ? 2 : 0);
                const DoubleBiquad reference(type, filter.GetFrequency(), gain, rate);
                float c[5];
                filter.GetCoefficients(c[0], c[1], c[2], c[3], c[4]);
                const double r[5] = {reference.b0, reference.b1, reference.b2, reference.a1, reference.a2};
                for (int k = 0; k < 5; ++k)
                    EXPECT_NEAR(c[k], r[k], 4e-6 * std::max(1.0, std::fabs(r[k])))
                        << "rate " << rate << " gain " << gain << " filter " << f << " coefficient " << k;
            }
        }
}

// sox's equalizer, bass and treble filters on a sweep: the cookbook chain in
// double precision (sox's own arithmetic) matches sox within 1e-4; the
// equalizer, which runs the same filters in single precision by design, stays
// within single-precision rounding of that chain.
TEST_F(GraphicEQTest, MatchesSoxBiquadsOnASweep)
{
    if (!pvtest::haveTool("sox"))
        GTEST_SKIP() << "sox is not installed";
    const Setting settings[] = {
        {{6, -4, 3, 0, -6, 5, 2, -3, 4, 6}},
        {{-18, 18, -12, 9, 0, -9, 12, 18, -18, 18}},
    };
    for (int rate : {44100, 48000})
        for (const Setting& s : settings)
        {
            SCOPED_TRACE("rate " + std::to_string(rate));
            UseRate(static_cast<DWORD>(rate));
            const std::string sweep = presets.file("sweep.f32");
            const std::string expected = presets.file("sox.f32");
            // 0.02 keeps sox's fixed-point chain below full scale with neighbouring bands at +18 dB.
            ASSERT_EQ(pvtest::run("sox -n -r " + std::to_string(rate) + " -c 2 -t f32 " + sweep +
                                  " synth 2 sine 20-20000 vol 0.02"),
                      0);
            ASSERT_EQ(pvtest::run("sox -r " + std::to_string(rate) + " -c 2 -t f32 " + sweep + " -t f32 " +
                                  expected + SoxChain(s, rate) + " 2>/dev/null"),
                      0);
            std::vector<float> frames = ReadFloats(sweep);
            const std::vector<float> soxOut = ReadFloats(expected);
            ASSERT_EQ(frames.size(), soxOut.size());
            ASSERT_EQ(frames.size(), static_cast<size_t>(rate) * 4);

            // The chain in double precision, in the equalizer's band order.
            std::vector<DoubleBiquad> chain;
            for (int band = 1; band <= 8; ++band)
                if (TenBandEQ::kPeakFrequencies[band - 1] < rate / 2.0f)
                    chain.emplace_back(0, TenBandEQ::kPeakFrequencies[band - 1], s.gains[band], rate);
            chain.emplace_back(2, 16000, s.gains[9], rate);
            chain.emplace_back(1, 32, s.gains[0], rate);
            double soxVsDouble = 0.0;
            std::vector<double> reference(frames.size() / 2);
            for (size_t i = 0; i < reference.size(); ++i)
            {
                double v = frames[2 * i];
                for (DoubleBiquad& b : chain)
                    v = b.Process(v);
                reference[i] = v;
                soxVsDouble = std::max(soxVsDouble, std::fabs(v - soxOut[2 * i]));
            }
            EXPECT_LT(soxVsDouble, 1e-4);

            CGraphicEQ eq;
            for (int p = 0; p < 10; ++p)
                eq.SetAutoParameter(p, s.gains[p]);
            fxtest::Run(eq, frames);
            double oursVsDouble = 0.0, oursVsSox = 0.0;
            for (size_t i = 0; i < reference.size(); ++i)
            {
                ASSERT_EQ(frames[2 * i], frames[2 * i + 1]);
                oursVsDouble = std::max(oursVsDouble, std::fabs(frames[2 * i] - reference[i]));
                oursVsSox = std::max(oursVsSox, std::fabs(static_cast<double>(frames[2 * i]) - soxOut[2 * i]));
            }
            // Single-precision rounding of the recursions (the low bands' poles lie
            // close to the unit circle), on a signal of 0.02 boosted up to 18 dB.
            EXPECT_LT(oursVsDouble, 5e-4);
            EXPECT_LT(oursVsSox, 5e-4);
            std::printf("rate %d: sox vs double chain %.3g, ours vs double chain %.3g, ours vs sox %.3g\n", rate,
                        soxVsDouble, oursVsDouble, oursVsSox);
        }
}

TEST_F(GraphicEQTest, BandsAtOrAboveHalfTheRateAreSkipped)
{
    // rate, the parameters that must change nothing
    const std::pair<DWORD, std::vector<int>> cases[] = {{16000, {8, 9}}, {8000, {7, 8, 9}}};
    for (const auto& [rate, skipped] : cases)
    {
        UseRate(rate);
        const std::vector<float> input = fxtest::Sine(4000, 3000.0, rate, 0.3f);
        CGraphicEQ flat;
        std::vector<float> plain = input;
        fxtest::Run(flat, plain);
        CGraphicEQ boosted;
        for (int p : skipped)
            boosted.SetAutoParameter(p, 18.0f);
        std::vector<float> out = input;
        fxtest::Run(boosted, out);
        EXPECT_EQ(out, plain) << rate;
        // The highest band that still runs does change the signal.
        CGraphicEQ running;
        running.SetAutoParameter(skipped.front() - 1, 18.0f);
        std::vector<float> changed = input;
        fxtest::Run(running, changed);
        EXPECT_NE(changed, plain) << rate;
    }
}

TEST_F(GraphicEQTest, FlatSettingsPassTheSignal)
{
    CGraphicEQ eq;
    for (int f = TenBandEQ::kFirstPeakL; f < TenBandEQ::kFilterCount; ++f)
    {
        float b0, b1, b2, a1, a2;
        eq.Equalizer().Filter(f).GetCoefficients(b0, b1, b2, a1, a2);
        EXPECT_FLOAT_EQ(b0, 1.0f);
        EXPECT_EQ(b1, a1);
        EXPECT_EQ(b2, a2);
    }
    std::vector<float> frames = fxtest::Sine(2000, 440.0, 44100, 0.5f);
    const std::vector<float> input = frames;
    fxtest::Run(eq, frames);
    for (size_t i = 0; i < frames.size(); ++i)
        ASSERT_NEAR(frames[i], input[i], 5e-4); // rounding, kept alive by the 32 Hz shelf's poles
}

TEST_F(GraphicEQTest, ParametersSetBothChannelsAndStayInRange)
{
    CGraphicEQ eq;
    eq.SetAutoParameter(3, 2.6f);
    EXPECT_FLOAT_EQ(eq.GetFilterGain(TenBandEQ::kFirstPeakL + 4), 2.6f);
    EXPECT_FLOAT_EQ(eq.GetFilterGain(TenBandEQ::kFirstPeakL + 5), 2.6f);
    EXPECT_FLOAT_EQ(eq.GetAutoParameterValue(3), 2.6f);
    eq.SetAutoParameter(0, 400.0f);
    EXPECT_EQ(eq.GetAutoParameterValue(0), 18.0f);
    eq.SetAutoParameter(10, -1e9f);
    EXPECT_EQ(eq.GetAutoParameterValue(10), -10.0f);
    eq.SetAutoParameter(10, std::nanf(""));
    EXPECT_EQ(eq.GetAutoParameterValue(10), -10.0f);
    eq.SetAutoParameter(11, 5.0f); // no such parameter
    EXPECT_EQ(eq.GetAutoParameterName(11), nullptr);
    EXPECT_STREQ(eq.GetAutoParameterName(0), "<32");
    EXPECT_STREQ(eq.GetAutoParameterName(9), ">16K");
    EXPECT_STREQ(eq.GetAutoParameterName(10), "Output Gain");
    EXPECT_EQ(eq.GetAutoParameterMin(10), -10.0f);
    EXPECT_EQ(eq.GetAutoParameterMax(5), 18.0f);
    EXPECT_EQ(eq.GetNumAutoParameters(), 11);
}

TEST_F(GraphicEQTest, BandValueIsTheLeftChannelsGain)
{
    CGraphicEQ eq;
    bandeqfx::EQSettingsRecord record{};
    record.gains[TenBandEQ::kFirstPeakL + 8] = -3; // 1 kHz left
    record.gains[TenBandEQ::kFirstPeakL + 9] = 5;  // 1 kHz right
    record.gains[0] = 40;                          // kept in range
    ASSERT_TRUE(eq.RestoreSettings(&record, sizeof(record)));
    EXPECT_EQ(eq.GetAutoParameterValue(5), -3.0f);
    EXPECT_EQ(eq.GetFilterGain(TenBandEQ::kFirstPeakL + 9), 5.0f);
    EXPECT_EQ(eq.GetAutoParameterValue(0), 18.0f);
}

TEST_F(GraphicEQTest, ResetKeepsOrClearsTheHistory)
{
    CGraphicEQ eq;
    eq.SetAutoParameter(5, 18.0f);
    std::vector<float> impulse(2 * 64, 0.0f);
    impulse[0] = impulse[1] = 1.0f;
    fxtest::Run(eq, impulse);
    eq.Reset(false); // same rate: still ringing
    std::vector<float> after(2 * 64, 0.0f);
    fxtest::Run(eq, after);
    EXPECT_GT(fxtest::Peak(after), 1e-4f);
    fxtest::Run(eq, impulse);
    eq.Reset(true);
    std::vector<float> silent(2 * 64, 0.0f);
    fxtest::Run(eq, silent);
    EXPECT_EQ(fxtest::Peak(silent), 0.0f);
}
} // namespace
