#include "tonehub/tempo/CEnvelope.h"
#include "tonehub/tempo/QuadraticBezier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
std::vector<float> block(CEnvelope& env, double start, double step, unsigned count)
{
    std::vector<float> out(2 * count, -99.0f);
    env.GetValuesAtRealTimeOffset(start, step, count, out.data());
    return out;
}
} // namespace

TEST(CEnvelope, DefaultShapeAndEditing)
{
    CEnvelope env(1000, 0, 2, 1, 1);
    ASSERT_EQ(env.GetNumPoints(), 2);
    EXPECT_EQ(env.GetPointAtIndex(0)->PointID, 2);
    EXPECT_EQ(env.GetPointAtIndex(1)->PointID, 3);
    EXPECT_TRUE(env.IsDefault());
    for (double t : {-10.0, 0.0, 500.0, 1000.0, 5000.0})
        EXPECT_EQ(env.GetValueAtTimeOffset(t), 1.0f) << t;

    EXPECT_EQ(env.Insert(500, 1.5, -1, EnvLineLinear, 0.5, 0.5, true), 1);
    EXPECT_EQ(env.Insert(500, 0.5, -1, EnvLineLinear, 0.5, 0.5, true), -1);
    EXPECT_EQ(env.GetNumPoints(), 3);
    EXPECT_FALSE(env.IsDefault());
    const int id = env.InsertTo(250, 0.7, -1, EnvLineCurve, 0.1, 0.9, true);
    EXPECT_GT(id, 3);
    int index = -1;
    ASSERT_NE(env.GetPointByID(id, &index), nullptr);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(env.GetPointAtIndex(1)->LineType, EnvLineLinear); // InsertTo is always linear
    EXPECT_EQ(env.InsertTo(250, 0.1, -1, EnvLineLinear, 0.5, 0.5, true), 0);
    EXPECT_TRUE(env.RemoveByID(id, true));
    EXPECT_FALSE(env.RemoveByID(id, true));
    EXPECT_TRUE(env.Remove(500, true));
    EXPECT_FALSE(env.RemoveByIndex(2, true));

    // Reset of an inverted span repairs it and leaves the two end points.
    CEnvelope broken(0, 0, 2, 1, 1);
    broken.ResetEnvelope();
    ASSERT_EQ(broken.GetNumPoints(), 2);
    EXPECT_EQ(broken.GetPointAtIndex(0)->Time, 0.0);
    EXPECT_EQ(broken.GetPointAtIndex(1)->Time, 1.0);
}

TEST(CEnvelope, LinearAndCurvedValues)
{
    CEnvelope env(1000, 0, 1, 0, 1);
    EXPECT_FLOAT_EQ(env.GetValueAtTimeOffset(250), 0.25f);
    const auto b = block(env, 0, 250, 4);
    const float expected[4] = {0.0f, 0.25f, 0.5f, 0.75f};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_FLOAT_EQ(b[2 * k], expected[k]) << k;
        EXPECT_FLOAT_EQ(b[2 * k + 1], expected[k]) << k;
    }

    // A middle point: the block rises to it and falls back.
    CEnvelope peak(1000, 0, 1, 0, 0);
    peak.Insert(500, 1.0, -1, EnvLineLinear, 0.5, 0.5, true);
    const auto p = block(peak, 0, 100, 11);
    for (int k = 0; k <= 10; ++k)
        EXPECT_NEAR(p[2 * k], k <= 5 ? k / 5.0 : (10 - k) / 5.0, 1e-6) << k;

    // The curve helper and a curved segment with its pivot at the middle.
    EXPECT_NEAR(find_y_from_x_on_quadratic_bezier(0.5, 0.5, 0.5), 0.5, 1e-4);
    EXPECT_NEAR(find_y_from_x_on_quadratic_bezier(1.0, 0.2, 0.9), 1.0, 1e-9);
    EXPECT_NEAR(find_y_from_x_on_quadratic_bezier(0.0, std::nan(""), 0.9), 0.0, 1e-9);
    CEnvelope curve(1000, 0, 1, 0, 1);
    curve.GetPointAtIndex(0)->LineType = EnvLineCurve;
    EXPECT_NEAR(curve.GetValueAtTimeOffset(500), 0.5, 1e-4);
    curve.GetPointAtIndex(0)->PivotY = 0.9; // bowed upwards
    EXPECT_GT(curve.GetValueAtTimeOffset(500), 0.6f);

    // A value whose single-precision form is denormal reads 0.
    CEnvelope tiny(1000, 0, 1, 1e-40, 1e-40);
    EXPECT_EQ(tiny.GetValueAtTimeOffset(100), 0.0f);
}

TEST(CEnvelope, PointsCloserThanOneStepNeverGiveNaN)
{
    // A point 0.3 ms after the block start with 1 ms steps: no whole step fits.
    CEnvelope env(1000, 0, 2, 1, 1);
    env.Insert(100.3, 0.0, -1, EnvLineLinear, 0.5, 0.5, true);
    env.Insert(100.6, 2.0, -1, EnvLineLinear, 0.5, 0.5, true);
    double slope = -1, next = -1;
    const float v = env.GetValueAndSlopeAtTimeOffset(100.0, 1.0, 64, &slope, &next);
    EXPECT_TRUE(std::isfinite(v));
    EXPECT_EQ(slope, 0.0);
    EXPECT_EQ(next, 100.3);
    for (double start : {99.5, 100.0, 100.2, 100.5})
        for (const float f : block(env, start, 1.0, 64))
            ASSERT_TRUE(std::isfinite(f) && f >= 0.0f && f <= 2.0f) << start;

    // Random envelopes with clustered points and tiny or zero steps.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> time(0, 50), value(0, 2);
    for (int round = 0; round < 200; ++round)
    {
        CEnvelope fuzz(50, 0, 2, value(random), value(random));
        for (int i = 0; i < 6; ++i)
            fuzz.Insert(time(random), value(random), -1, i % 2 ? EnvLineCurve : EnvLineLinear, value(random) / 2,
                        value(random) / 2, true);
        const double step = round % 10 == 0 ? 0.0 : 1000.0 / 48000 * (1 + round % 7);
        for (const float f : block(fuzz, time(random) - 5, step, 128))
            ASSERT_TRUE(std::isfinite(f) && f >= -1e-4f && f <= 2.0001f) << "round " << round;
    }
}

TEST(CEnvelope, ShapeEditsAndSpan)
{
    CEnvelope env(1000, 0, 2, 1, 1);
    env.Insert(200, 0.5, -1, EnvLineLinear, 0.5, 0.5, true);
    env.GetPointAtIndex(2)->Value = 2.0;
    env.FlipHorizontally();
    ASSERT_EQ(env.GetNumPoints(), 3);
    EXPECT_EQ(env.GetPointAtIndex(0)->Time, 0.0);
    EXPECT_EQ(env.GetPointAtIndex(1)->Time, 800.0);
    EXPECT_EQ(env.GetPointAtIndex(2)->Time, 1000.0);
    EXPECT_EQ(env.GetPointAtIndex(0)->Value, 2.0);
    EXPECT_EQ(env.GetPointAtIndex(2)->Value, 1.0);
    EXPECT_FLOAT_EQ(env.GetValueAtTimeOffset(900), 0.75f);

    env.Invert();
    EXPECT_EQ(env.GetPointAtIndex(0)->Value, 0.0);
    env.Multiply(2);
    EXPECT_EQ(env.GetPointAtIndex(1)->Value, 3.0);
    env.Stretch(0.5);
    EXPECT_EQ(env.GetEnvelopeEndMs(), 500.0);
    EXPECT_EQ(env.GetPointAtIndex(1)->Time, 400.0);
    env.Offset(100);
    EXPECT_EQ(env.GetPointAtIndex(0)->Time, 100.0);
    EXPECT_EQ(env.GetPointIndexBeforeTime(450), 0);
    EXPECT_EQ(env.GetPointIndexBeforeTime(520), 1);

    // Keeping the value at a new end, trimmed or not.
    CEnvelope ramp(1000, 0, 1, 0, 1);
    ramp.SetEnvelopeEndMs(500, 1, 0);
    EXPECT_EQ(ramp.GetPointAtIndex(1)->Time, 500.0);
    EXPECT_FLOAT_EQ(ramp.GetPointAtIndex(1)->Value, 0.5f);
    CEnvelope trimmed(1000, 0, 1, 0, 1);
    trimmed.Insert(800, 1, -1, EnvLineLinear, 0.5, 0.5, true);
    trimmed.SetEnvelopeEndMs(400, 1, 1);
    ASSERT_EQ(trimmed.GetNumPoints(), 2);
    EXPECT_FLOAT_EQ(trimmed.GetPointAtIndex(1)->Value, 0.5f);
    trimmed.SetEnvelopeStartMs(200, 1, 1);
    EXPECT_EQ(trimmed.GetPointAtIndex(0)->Time, 200.0);
    EXPECT_FLOAT_EQ(trimmed.GetPointAtIndex(0)->Value, 0.25f);

    CEnvelope flat(1000, 0, 1, 1, 1);
    flat.Insert(300, 1, -1, EnvLineLinear, 0.5, 0.5, true);
    flat.Insert(600, 1, -1, EnvLineLinear, 0.5, 0.5, true);
    flat.PruneUnusedPoints();
    EXPECT_EQ(flat.GetNumPoints(), 2);
    float value = 0;
    EXPECT_TRUE(flat.HasConstantValue(0, 1000, &value));
    EXPECT_EQ(value, 1.0f);
    EXPECT_FALSE(ramp.HasConstantValue(0, 100, &value));
}
