// Flanger, chorus and delay: echo time and tail, pan law, the ring test of
// the delay, and every effect at its smallest and largest settings at the
// lowest and highest rates, with values from outside their ranges refused.
#include "FxTestSupport.h"

#include "echofx/CDelay.h"
#include "ensemblefx/CChorus.h"
#include "sweepfx/CFlanger.h"

#include <random>

namespace
{
using echofx::CDelay;
using ensemblefx::CChorus;
using sweepfx::CFlanger;

class DelayLinesTest : public fxtest::EffectTest
{
};

std::vector<float> Noise(int frames, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-0.5f, 0.5f);
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    for (float& v : out)
        v = d(rng);
    return out;
}

TEST_F(DelayLinesTest, DelayTailLength)
{
    CDelay d;
    EXPECT_NEAR(d.GetEffectTailLength(), 2868.7, 0.1); // 500 ms, feedback 0.3
    d.SetAutoParameter(1, 0.0f);
    EXPECT_EQ(d.GetEffectTailLength(), 500.0f);
    d.SetAutoParameter(1, 1.0f); // at most 0.95: finite
    EXPECT_NEAR(d.GetEffectTailLength(), -3 * 500 / std::log10(0.95f), 0.5);
    d.SetAutoParameter(1, -2.0f);
    EXPECT_EQ(d.GetEffectTailLength(), 500.0f);
}

TEST_F(DelayLinesTest, EchoComesAfterTheDelayWithThePanLaw)
{
    // pan, left echo gain and right echo gain as multiples of the wet level
    const struct
    {
        float pan, left, right;
    } rows[] = {{0.0f, 1.0f, 1.0f}, {-1.0f, std::sqrt(2.0f), 0.0f}, {1.0f, 0.0f, std::sqrt(2.0f)}};
    for (const auto& row : rows)
    {
        CDelay d;
        d.SetAutoParameter(0, 100.0f); // 4410 frames
        d.SetAutoParameter(1, 0.0f);
        d.SetAutoParameter(2, row.pan);
        d.SetAutoParameter(3, 0.5f);
        std::vector<float> frames(2 * 6000, 0.0f);
        frames[0] = frames[1] = 1.0f;
        fxtest::Run(d, frames);
        EXPECT_EQ(frames[0], 1.0f); // dry
        EXPECT_NEAR(frames[2 * 4410], 0.5f * row.left, 1e-6) << row.pan;
        EXPECT_NEAR(frames[2 * 4410 + 1], 0.5f * row.right, 1e-6) << row.pan;
        float elsewhere = 0.0f;
        for (int i = 1; i < 6000; ++i)
            if (i != 4410)
                elsewhere = std::max({elsewhere, std::fabs(frames[2 * i]), std::fabs(frames[2 * i + 1])});
        EXPECT_EQ(elsewhere, 0.0f);
    }
    const float* table = CDelay::PanTable();
    EXPECT_FLOAT_EQ(table[64], std::sqrt(2.0f));
    EXPECT_NEAR(table[32], 1.0f, 1e-6);
}

TEST_F(DelayLinesTest, DelayIsDoneTestsMagnitudes)
{
    CDelay d;
    EXPECT_TRUE(d.IsDone());
    std::vector<float> frames(2 * 1000, -0.5f); // only negative samples
    fxtest::Run(d, frames);
    EXPECT_FALSE(d.IsDone());
    std::vector<float> silence(static_cast<size_t>(44100) * 2 * 12, 0.0f);
    fxtest::Run(d, silence);
    EXPECT_TRUE(d.IsDone());
}

TEST_F(DelayLinesTest, FlangerSweepsWithinItsBuffer)
{
    CFlanger f;
    EXPECT_EQ(f.GetCapacity(), 882); // 20 ms at 44.1 kHz
    EXPECT_EQ(f.GetRegionFloats(), static_cast<int>(4.5f * 44100.0f * 0.002));
    EXPECT_EQ(f.GetLFOPeriod(), static_cast<int>(44100.0f / 0.2f));
    f.SetAutoParameter(0, 1e6f);
    EXPECT_EQ(f.GetAutoParameterValue(0), 20.0f);
    EXPECT_LE(f.GetRegionFloats(), 2 * f.GetCapacity());
    f.SetAutoParameter(2, 0.0f); // no LFO period of 0
    EXPECT_FLOAT_EQ(f.GetAutoParameterValue(2), 0.1f);
    EXPECT_EQ(f.GetLFOPeriod(), 441000);
    EXPECT_EQ(f.GetEffectTailLength(), 20.0f);
}

TEST_F(DelayLinesTest, ChorusRingFollowsTheDelay)
{
    CChorus c;
    EXPECT_EQ(c.GetCapacity(), 2205); // 50 ms
    EXPECT_EQ(c.GetRingFrames(), static_cast<int>(30.0f * 44100.0f * 0.002) / 2);
    c.SetAutoParameter(0, 500.0f); // above 50 ms: the ring stays in the buffer
    EXPECT_EQ(c.GetAutoParameterValue(0), 50.0f);
    EXPECT_LE(c.GetRingFrames(), c.GetCapacity());
    c.SetAutoParameter(0, 0.0f);
    EXPECT_EQ(c.GetAutoParameterValue(0), 10.0f);
    EXPECT_EQ(c.GetRingFrames(), 441);
    EXPECT_EQ(c.GetEffectTailLength(), 50.0f);
}

// Each effect at the smallest and largest value of every parameter, at 8 kHz
// and 192 kHz: the output stays finite and bounded.
template <typename Effect>
void RunExtremes(DWORD rate, const char* name)
{
    for (bool largest : {false, true})
        {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(rate) + (largest ? " largest" : " smallest"));
            Effect e;
            for (int p = 0; p < e.GetNumAutoParameters(); ++p)
                e.SetAutoParameter(p, largest ? e.GetAutoParameterMax(p) : e.GetAutoParameterMin(p));
            e.Reset(true);
            std::vector<float> frames = Noise(static_cast<int>(rate / 2), 7);
            fxtest::Run(e, frames, 128);
            EXPECT_TRUE(fxtest::AllFinite(frames));
            EXPECT_LT(fxtest::Peak(frames), 30.0f);
        }
}

TEST_F(DelayLinesTest, SmallestAndLargestSettingsAtLowAndHighRates)
{
    for (DWORD rate : {8000u, 192000u})
    {
        UseRate(rate);
        RunExtremes<CFlanger>(rate, "flanger");
        RunExtremes<CChorus>(rate, "chorus");
        RunExtremes<CDelay>(rate, "delay");
    }
}

TEST_F(DelayLinesTest, OutOfRangeAutomationIsKeptInRange)
{
    const float wild[] = {-1e30f, -1.0f, 0.0f, 1e-30f, 3.0f, 1e30f, std::nanf(""), INFINITY, -INFINITY};
    auto check = [&](fxframe::CBuiltInEffect& e) {
        for (int p = 0; p < e.GetNumAutoParameters(); ++p)
            for (float v : wild)
            {
                e.SetAutoParameter(p, v);
                const float value = e.GetAutoParameterValue(p);
                const float lo = std::min(e.GetAutoParameterMin(p), e.GetAutoParameterMax(p));
                const float hi = std::max(e.GetAutoParameterMin(p), e.GetAutoParameterMax(p));
                ASSERT_GE(value, lo) << p << " " << v;
                ASSERT_LE(value, hi) << p << " " << v;
                std::vector<float> frames = Noise(300, 3);
                fxtest::Run(e, frames, 100);
                ASSERT_TRUE(fxtest::AllFinite(frames)) << p << " " << v;
            }
    };
    CFlanger f;
    check(f);
    CChorus c;
    check(c);
    CDelay d;
    check(d);
}

TEST_F(DelayLinesTest, RateChangesRebuildTheBuffers)
{
    CDelay d;
    EXPECT_EQ(d.GetCapacity(), 88200);
    UseRate(192000);
    d.Reset(false);
    EXPECT_EQ(d.GetCapacity(), 384000);
    EXPECT_EQ(d.GetRegionFloats(), 2 * 96000);
    UseRate(8000);
    d.Reset(false); // a lower rate keeps the larger buffer
    EXPECT_EQ(d.GetCapacity(), 384000);
    EXPECT_EQ(d.GetRegionFloats(), 2 * 4000);
    CChorus c;
    UseRate(48000);
    c.Reset(false);
    EXPECT_EQ(c.GetCapacity(), 2400);
}
} // namespace
