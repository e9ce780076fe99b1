// Splitting a curved segment: both halves, evaluated by the engine's envelope,
// follow the original curve; ends of the segment do not split.
#include "CurveSplit.h"

#include "tonehub/tempo/CTrackEnvelope.h"

#include <gtest/gtest.h>

TEST(CurveSplit, HalvesFollowTheOriginalCurve)
{
    struct Case
    {
        double a, b, pivotValue, pivotOffset, h;
    } cases[] = {
        {0.2, 1.8, 0.8, 0.3, 400.0},  // rising, bulging up
        {1.8, 0.2, 0.2, 0.7, 250.0},  // falling
        {0.5, 1.5, 0.5, 0.5, 900.0},  // a straight-shaped curve
        {1.0, 0.1, 0.95, 0.05, 50.0}, // near the corner
    };
    for (const Case& c : cases)
    {
        CTrackEnvelope whole(0.0, 2.0, c.a);
        whole.Edit(*[&] {
            static CTrackEnvelopePoint first;
            first = *whole.GetPointAtIndex(0);
            first.LineType = TrackEnvLineCurve;
            first.PivotY = c.pivotValue;
            first.PivotX = c.pivotOffset;
            return &first;
        }());
        whole.Insert(1000.0, c.b, TrackEnvLineLinear, 0.5, 0.5, -1);

        TCurveHalves halves{};
        ASSERT_TRUE(SplitCurveAt(0.0, c.a, 1000.0, c.b, c.pivotValue, c.pivotOffset, c.h, halves));
        CTrackEnvelope split(0.0, 2.0, c.a);
        CTrackEnvelopePoint first = *split.GetPointAtIndex(0);
        first.LineType = TrackEnvLineCurve;
        first.PivotY = halves.leftPivotValue;
        first.PivotX = halves.leftPivotOffset;
        split.Edit(first);
        split.Insert(c.h, whole.GetValueAtRealTimeOffset(c.h), TrackEnvLineCurve, halves.rightPivotValue,
                     halves.rightPivotOffset, -1);
        split.Insert(1000.0, c.b, TrackEnvLineLinear, 0.5, 0.5, -1);
        for (double t = 5.0; t < 1000.0; t += 5.0)
            EXPECT_NEAR(split.GetValueAtRealTimeOffset(t), whole.GetValueAtRealTimeOffset(t), 1e-5) // the engine solves the curve to about 1e-6
                << "h " << c.h << " at " << t;
    }
}

TEST(CurveSplit, EndsAndEmptySegmentsDoNotSplit)
{
    TCurveHalves halves{};
    EXPECT_FALSE(SplitCurveAt(0.0, 0.0, 1000.0, 1.0, 0.5, 0.5, 0.0, halves));
    EXPECT_FALSE(SplitCurveAt(0.0, 0.0, 1000.0, 1.0, 0.5, 0.5, 1000.0, halves));
    EXPECT_FALSE(SplitCurveAt(500.0, 0.0, 500.0, 1.0, 0.5, 0.5, 500.0, halves));
}
