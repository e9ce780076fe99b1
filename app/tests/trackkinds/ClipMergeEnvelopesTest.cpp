// What a merge carries over without rendering: crossfades of the sounds that
// overlap in the render, and the clips' envelopes placed on the merged clip.
#include "ClipMergeEnvelopes.h"

#include "tonehub/tempo/CEnvelope.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

using clipmerge::EnvelopeSource;
using clipmerge::Fades;
using clipmerge::Span;

TEST(ClipMergeEnvelopes, OverlappingSoundsCrossOverTheirOverlapOnly)
{
    struct Case
    {
        const char* name;
        std::vector<Span> spans;
        std::vector<std::pair<double, double>> fades; // in, out
    };
    const Case cases[] = {
        {"apart", {{0, 1000}, {1000, 2000}}, {{0, 0}, {0, 0}}},
        {"overlap of 200", {{0, 1000}, {800, 2000}}, {{0, 200}, {200, 0}}},
        {"listed later but earlier", {{800, 2000}, {0, 1000}}, {{200, 0}, {0, 200}}},
        {"inside another", {{0, 3000}, {1000, 2000}}, {{0, 0}, {0, 0}}},
        {"chain of three", {{0, 1000}, {900, 2000}, {1500, 3000}}, {{0, 100}, {100, 500}, {500, 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<Fades> fades = clipmerge::GroupCrossfades(c.spans);
        ASSERT_EQ(c.fades.size(), fades.size());
        for (std::size_t i = 0; i < fades.size(); ++i)
        {
            EXPECT_DOUBLE_EQ(c.fades[i].first, fades[i].fadeIn) << i;
            EXPECT_DOUBLE_EQ(c.fades[i].second, fades[i].fadeOut) << i;
        }
    }
}

namespace
{
// A volume-like envelope (0..2, default 1) over a length, with points.
std::unique_ptr<CEnvelope> Envelope(double length, std::vector<std::pair<double, double>> points = {})
{
    auto e = std::make_unique<CEnvelope>(length, 0.0, 2.0, 1.0, 1.0);
    e->ResetEnvelope();
    for (const auto& [time, value] : points)
        if (e->Insert(time, value, 0, EnvLineLinear, 0.5, 0.5, true) < 0)
        {
            e->Remove(time, false);
            e->Insert(time, value, 0, EnvLineLinear, 0.5, 0.5, true);
        }
    return e;
}
} // namespace

TEST(ClipMergeEnvelopes, EachSourcesShapeLandsWhereItsClipSat)
{
    // Clip a at 1000 for 1000 ms without a shape, clip b at 2000 for 1000 ms
    // going down to 0.5 in its middle; the merged clip starts at 1000.
    auto a = Envelope(1000.0);
    auto b = Envelope(1000.0, {{500.0, 0.5}});
    auto merged = Envelope(2000.0);
    clipmerge::MergeEnvelopes(*merged, {{a.get(), 1000.0, true}, {b.get(), 2000.0, true}}, 1000.0, 2000.0, true,
                              nullptr);
    const std::pair<double, double> expected[] = {{0.0, 1.0}, {500.0, 1.0}, {1000.0, 1.0}, {1250.0, 0.75},
                                                  {1500.0, 0.5}, {1750.0, 0.75}, {2000.0, 1.0}};
    for (const auto& [time, value] : expected)
        EXPECT_NEAR(value, merged->GetValueAtTimeOffset(time), 1e-4) << time;
    EXPECT_FALSE(merged->IsAllValuesDefault());
}

TEST(ClipMergeEnvelopes, ALaterSourceReplacesTheShapeUnderItAndKeepsTheRest)
{
    // a holds 0.4 over its whole 2000 ms; b (at 500 for 1000 ms) holds 1.6.
    auto a = Envelope(2000.0, {{0.0, 0.4}, {2000.0, 0.4}});
    auto b = Envelope(1000.0, {{0.0, 1.6}, {1000.0, 1.6}});
    auto merged = Envelope(2000.0);
    clipmerge::MergeEnvelopes(*merged, {{a.get(), 0.0, false}, {b.get(), 500.0, false}}, 0.0, 2000.0, false,
                              nullptr);
    const std::pair<double, double> expected[] = {{0.0, 0.4},   {400.0, 0.4},  {499.0, 0.4}, {500.0, 1.6},
                                                  {1000.0, 1.6}, {1500.0, 1.6}, {1501.0, 0.4}, {1800.0, 0.4}};
    for (const auto& [time, value] : expected)
        EXPECT_NEAR(value, merged->GetValueAtTimeOffset(time), 1e-3) << time;
    // Points that change nothing are gone: start, two around b, b's two, end.
    EXPECT_LE(merged->GetNumPoints(), 6);
}

TEST(ClipMergeEnvelopes, SourcesWithoutShapesLeaveTheDefaultEnvelope)
{
    auto a = Envelope(1000.0);
    auto b = Envelope(1000.0);
    auto merged = Envelope(2000.0, {{700.0, 0.2}});
    clipmerge::MergeEnvelopes(*merged, {{a.get(), 0.0, true}, {b.get(), 1000.0, true}, {nullptr, 0.0, true}}, 0.0,
                              2000.0, true, nullptr);
    EXPECT_TRUE(merged->IsAllValuesDefault());
    EXPECT_EQ(2, merged->GetNumPoints());
    EXPECT_NEAR(1.0, merged->GetValueAtTimeOffset(700.0), 1e-6);
}
