// Reverb defaults, its tail (length and decay), freezing and its parameters.
#include "FxTestSupport.h"

#include "roomfx/CReverb.h"

namespace
{
using roomfx::CReverb;

class ReverbTest : public fxtest::EffectTest
{
};

std::vector<float> Impulse(int frames)
{
    std::vector<float> out(static_cast<size_t>(frames) * 2, 0.0f);
    out[0] = out[1] = 1.0f;
    return out;
}

TEST_F(ReverbTest, Defaults)
{
    CReverb r;
    EXPECT_FLOAT_EQ(r.GetAutoParameterValue(0), 0.5f);
    EXPECT_FLOAT_EQ(r.GetAutoParameterValue(1), 0.5f);
    EXPECT_FLOAT_EQ(r.GetAutoParameterValue(2), 1.0f);
    EXPECT_FLOAT_EQ(r.GetAutoParameterValue(3), 0.12f);
    EXPECT_FLOAT_EQ(r.GetAutoParameterValue(4), 1.0f);
    EXPECT_EQ(r.Model().getmode(), 0.0f);
    EXPECT_NEAR(r.GetEffectTailLength(), 1547.83, 0.5);
    EXPECT_TRUE(r.IsDone());
    EXPECT_STREQ(r.GetAutoParameterName(0), "Reverberation");
    EXPECT_EQ(r.GetAutoParameterName(5), nullptr);
}

TEST_F(ReverbTest, TailLengthIsFiniteAtEveryDamping)
{
    CReverb r;
    r.SetAutoParameter(1, 0.0f);
    const float undamped = r.GetEffectTailLength(); // the slowest comb's decay
    EXPECT_GT(undamped, 1000.0f);
    for (float damping : {0.0f, 0.2f, 0.4f, 0.41f, 0.5f, 1.0f})
        for (float room : {0.0f, 0.5f, 1.0f})
        {
            r.SetAutoParameter(0, room);
            r.SetAutoParameter(1, damping);
            const float tail = r.GetEffectTailLength();
            EXPECT_TRUE(std::isfinite(tail)) << damping;
            EXPECT_GT(tail, 0.0f) << damping;
            EXPECT_LE(tail, CReverb::kMaxTailMs) << damping;
        }
}

TEST_F(ReverbTest, TailDecaysAndIsDetected)
{
    for (float damping : {0.0f, 0.4f, 1.0f})
    {
        CReverb r;
        r.SetAutoParameter(0, 1.0f);
        r.SetAutoParameter(1, damping);
        std::vector<float> frames = Impulse(4410);
        fxtest::Run(r, frames);
        EXPECT_FALSE(r.IsDone()) << damping;
        EXPECT_GT(fxtest::Peak(frames, 200), 1e-3f);
        // The longest tail (room 1, no damping) is well under 30 s.
        std::vector<float> silence(static_cast<size_t>(44100) * 2 * 30, 0.0f);
        fxtest::Run(r, silence);
        EXPECT_TRUE(r.IsDone()) << damping;
        EXPECT_LT(fxtest::Peak(silence, silence.size() - 4410), 1e-4f);
        EXPECT_TRUE(fxtest::AllFinite(silence));
    }
}

TEST_F(ReverbTest, FrozenReverbKeepsItsTailThroughReset)
{
    CReverb r;
    std::vector<float> frames = Impulse(4410);
    fxtest::Run(r, frames);
    roomfx::ReverbSettingsRecord record{};
    record.mode = 1.0;
    record.roomsize = 0.5;
    record.damp = 0.5;
    record.width = 1.0;
    record.wet = 0.12;
    record.dry = 1.0;
    ASSERT_TRUE(r.RestoreSettings(&record, sizeof(record)));
    EXPECT_EQ(r.Model().getmode(), 1.0f);
    r.Reset(true);
    std::vector<float> silence(static_cast<size_t>(44100) * 2, 0.0f);
    fxtest::Run(r, silence);
    EXPECT_GT(fxtest::Peak(silence, silence.size() - 4410), 1e-3f);
    record.mode = 0.0;
    ASSERT_TRUE(r.RestoreSettings(&record, sizeof(record)));
    r.Reset(false);
    std::vector<float> after(2 * 4410, 0.0f);
    fxtest::Run(r, after);
    EXPECT_EQ(fxtest::Peak(after), 0.0f);
}

TEST_F(ReverbTest, RestoredValuesStayInRange)
{
    CReverb r;
    roomfx::ReverbSettingsRecord record{};
    record.mode = 7;
    record.roomsize = 40;
    record.damp = -3;
    record.width = std::nan("");
    record.wet = 1e300;
    record.dry = -1;
    ASSERT_TRUE(r.RestoreSettings(&record, sizeof(record)));
    EXPECT_EQ(r.GetAutoParameterValue(0), 1.0f);
    EXPECT_EQ(r.GetAutoParameterValue(1), 0.0f);
    EXPECT_EQ(r.GetAutoParameterValue(2), 1.0f); // not a number: the default
    EXPECT_EQ(r.GetAutoParameterValue(3), 1.0f);
    EXPECT_EQ(r.GetAutoParameterValue(4), 0.0f);
    // A preset tree without "dry" keeps the default dry level.
    juce::ValueTree tree("dataOrvendaleReverb");
    tree.setProperty("roomsize", 0.25, nullptr);
    ASSERT_TRUE(r.RestoreSettingsV2(tree));
    EXPECT_FLOAT_EQ(r.GetAutoParameterValue(0), 0.25f);
    EXPECT_EQ(r.GetAutoParameterValue(4), 1.0f);
    EXPECT_EQ(r.Model().getmode(), 0.0f);
}
} // namespace
