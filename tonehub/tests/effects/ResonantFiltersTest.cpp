#include "tonehub/effects/CResonantFilter.h"
#include "tonehub/effects/CResonantHPFilter.h"
#include "tonehub/effects/MoogVCF.h"
#include "tonehub/effects/StepLimiter.h"
#include "tonehub/mixer/CAudioBuffer.h"
#include "tonehub/tempo/CEnvelope.h"

#include "support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Moves both end points of a fresh two-point envelope to the value.
void setFlat(CEnvelope& envelope, double value)
{
    const double end = envelope.GetEnvelopeEndMs();
    ASSERT_TRUE(envelope.Remove(0.0, true));
    envelope.InsertTo(0.0, value, 0, EnvLineLinear, 0.5, 0.5, true);
    ASSERT_TRUE(envelope.Remove(end, true));
    envelope.InsertTo(end, value, 0, EnvLineLinear, 0.5, 0.5, true);
    ASSERT_EQ(envelope.GetNumPoints(), 2);
    ASSERT_EQ(envelope.GetValueAtTimeOffset(end / 2), static_cast<float>(value));
}

std::vector<float> constantFrames(int n, float left, float right)
{
    std::vector<float> v(2 * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        v[2 * i] = left;
        v[2 * i + 1] = right;
    }
    return v;
}
} // namespace

TEST(MoogVCF, ConstantInputSettlesInLowpassAndVanishesInHighpass)
{
    MoogVCF lowpass, highpass;
    float lp = 0.0f, hp = 1.0f;
    for (int i = 0; i < 20000; ++i)
    {
        lp = lowpass.Process(0.5f, 0.1f, 0.0f, true);
        hp = highpass.Process(0.5f, 0.1f, 0.0f, false);
    }
    EXPECT_NEAR(lp, 0.5f, 1e-4f);
    EXPECT_NEAR(hp, 0.0f, 1e-4f);

    // Inputs beyond +-3 are clamped first: the highpass of a constant 10 is 3 - lowpass.
    MoogVCF clamped;
    const float first = clamped.Process(10.0f, 0.5f, 0.0f, false);
    MoogVCF reference;
    EXPECT_FLOAT_EQ(first, reference.Process(3.0f, 0.5f, 0.0f, false));
}

TEST(MoogVCF, CutoffChangesBelowOnePercentKeepTheCoefficients)
{
    MoogVCF f;
    f.Process(0.0f, 0.5f, 1.0f, true);
    const double g = f.GetStageCoefficient();
    f.Process(0.0f, 0.504f, 1.0f, true); // 0.8 % higher
    EXPECT_EQ(f.GetStageCoefficient(), g);
    EXPECT_FLOAT_EQ(f.GetLastCutoff(), 0.5f);
    f.Process(0.0f, 0.51f, 1.0f, true); // 2 %
    EXPECT_NE(f.GetStageCoefficient(), g);

    // Resonance alone: above 4 is held at 4, 0 or below switches feedback off.
    f.Process(0.0f, 0.51f, 9.0f, true);
    EXPECT_FLOAT_EQ(f.GetLastResonance(), 4.0f);
    const double atFour = f.GetFeedback();
    f.Process(0.0f, 0.51f, 2.0f, true);
    EXPECT_NEAR(f.GetFeedback(), atFour / 2.0, 1e-12);
    f.Process(0.0f, 0.51f, -1.0f, true);
    EXPECT_EQ(f.GetFeedback(), 0.0);

    f.Reset();
    EXPECT_EQ(f.GetLastCutoff(), -1.0f);
    EXPECT_EQ(f.GetLastResonance(), -1.0f);
}

TEST(StepLimiter, FirstValuePassesThenMovesByTheMaximumStep)
{
    StepLimiter s(0.04);
    EXPECT_DOUBLE_EQ(s.Step(100.0), 100.0);
    EXPECT_DOUBLE_EQ(s.Step(0.0), 99.96);
    EXPECT_DOUBLE_EQ(s.Step(99.97), 99.97);
    s.Restart();
    EXPECT_DOUBLE_EQ(s.Step(5.0), 5.0);
}

TEST(CResonantFilter, ClipLowpassFollowsItsEnvelopesAndIdlesWhenOpen)
{
    auto mixer = enginetest::makeMixer(44100);
    CResonantFilter lp;
    EXPECT_EQ(lp.GetSampleRate(), 44100);
    EXPECT_STREQ(lp.GetEffectName(), "Resonant Lowpass Filter");
    EXPECT_EQ(lp.GetEffectMajorVersion(), 1);
    EXPECT_FALSE(lp.CutoffIsDefault()); // no envelope yet

    lp.SetResonanceEnvelope(new CEnvelope(1000.0, 0.0, 256.0, 0.0, 0.0));
    lp.SetCutoffEnvelope(new CEnvelope(1000.0, 0.0, 100.0, 100.0, 100.0));
    EXPECT_TRUE(lp.CutoffIsDefault());

    // The untouched envelope leaves the audio as it is.
    std::vector<float> frames = constantFrames(256, 0.3f, -0.3f);
    _tabuffer piece{frames.data(), 256};
    std::vector<_tabuffer*> set{&piece};
    lp.Process(set, 0.0f, 1000.0f / 44100.0f);
    for (float x : frames)
        EXPECT_EQ(std::fabs(x), 0.3f);

    // A cutoff of 10 (about 2.4 kHz) passes DC and removes a tone near Nyquist.
    setFlat(*lp.GetCutoffEnvelope(), 10.0);
    ASSERT_FALSE(lp.CutoffIsDefault());
    std::vector<float> tone(2 * 4410);
    for (int i = 0; i < 4410; ++i)
        tone[2 * i] = tone[2 * i + 1] = (i % 2 ? 0.5f : -0.5f) + 0.25f;
    _tabuffer first{tone.data(), 2000}, second{tone.data() + 4000, 2410};
    std::vector<_tabuffer*> pieces{&first, &second};
    lp.Process(pieces, 0.0f, 1000.0f / 44100.0f);
    double mean = 0.0, ripple = 0.0;
    for (int i = 4000; i < 4410; ++i)
        mean += tone[2 * i] / 410.0;
    for (int i = 4000; i < 4410; ++i)
        ripple = std::max(ripple, std::fabs(tone[2 * i] - mean));
    EXPECT_NEAR(mean, 0.25, 0.01);
    EXPECT_LT(ripple, 0.05); // the 0.5 tone at Nyquist is down by more than 20 dB

    // Inactive: nothing happens.
    lp.setActive(false);
    std::vector<float> untouched = constantFrames(64, 0.7f, 0.7f);
    _tabuffer u{untouched.data(), 64};
    std::vector<_tabuffer*> us{&u};
    lp.Process(us, 0.0f, 0.02f);
    EXPECT_EQ(untouched, constantFrames(64, 0.7f, 0.7f));
}

TEST(CResonantHPFilter, ClipHighpassIdlesAtZeroAndFiltersWhenRaised)
{
    auto mixer = enginetest::makeMixer(48000);
    CResonantHPFilter hp;
    EXPECT_EQ(hp.GetSampleRate(), 48000);
    hp.SetResonanceEnvelope(new CEnvelope(1000.0, 0.0, 256.0, 0.0, 0.0));
    hp.SetCutoffEnvelope(new CEnvelope(1000.0, 0.0, 100.0, 0.0, 0.0));

    std::vector<float> frames = constantFrames(4800, 0.5f, 0.5f);
    _tabuffer piece{frames.data(), 4800};
    std::vector<_tabuffer*> set{&piece};
    hp.Process(set, 0.0f, 1000.0f / 48000.0f);
    EXPECT_EQ(frames, constantFrames(4800, 0.5f, 0.5f));

    // Cutoff 20 (about 5 kHz): a constant is removed.
    setFlat(*hp.GetCutoffEnvelope(), 20.0);
    hp.Process(set, 0.0f, 1000.0f / 48000.0f);
    EXPECT_NEAR(frames[2 * 4799], 0.0f, 1e-3f);
    EXPECT_NEAR(frames[2 * 4799 + 1], 0.0f, 1e-3f);
}

TEST(CResonantFilter, MidiCutoffRampMovesAtMostPointZeroFourPerSample)
{
    auto mixer = enginetest::makeMixer(44100);
    CResonantFilter jumped, ramped;
    jumped.ResetState();
    ramped.ResetState();
    float l = 0.5f, r = 0.5f;
    jumped.ProcessSample(&l, &r, 100.0f, 0.0f); // the first value passes; 100 leaves the samples alone
    EXPECT_EQ(l, 0.5f);
    ramped.ProcessSample(&l, &r, 100.0f, 0.0f);
    // A jump from 100 to 0 sounds exactly like a ramp of 0.04 per sample.
    for (int k = 1; k <= 2500; ++k)
    {
        const float x = static_cast<float>(std::sin(k * 0.7));
        float jl = x, jr = -x, rl = x, rr = -x;
        jumped.ProcessSample(&jl, &jr, 0.0f, 64.0f);
        ramped.ProcessSample(&rl, &rr, static_cast<float>(100.0 - 0.04 * k), 64.0f);
        ASSERT_NEAR(jl, rl, 1e-4f) << "sample " << k;
        ASSERT_NEAR(jr, rr, 1e-4f) << "sample " << k;
    }
    // Audible effect in the highpass: cutoff 0 or below leaves the samples untouched.
    CResonantHPFilter hp;
    hp.ResetState();
    float hl = 0.25f, hr = -0.25f;
    hp.ProcessSample(&hl, &hr, 0.0f, 128.0f);
    EXPECT_EQ(hl, 0.25f);
    EXPECT_EQ(hr, -0.25f);
    for (int i = 0; i < 5000; ++i)
    {
        hl = hr = 0.5f;
        hp.ProcessSample(&hl, &hr, 50.0f, 0.0f);
    }
    EXPECT_NEAR(hl, 0.0f, 1e-3f);
}
