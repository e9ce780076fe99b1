// Envelope shaping of a clip (boost, fades, reset, invert) and the editor's
// size and alignment.
#include "ClipTestSupport.h"
#include "ClipViewTestSupport.h"

#include "tonehub/tempo/CEnvelope.h"

#include <gtest/gtest.h>

using namespace clipstest;

namespace
{
// A clip with a volume envelope of its own.
struct EnvelopeClip : PlainClip
{
    explicit EnvelopeClip(double ms, double maximum = 1.0) : envelope(ms, 0.0, maximum, 1.0, 1.0) { length = ms; }
    bool HasEnvelopes() override { return true; }
    bool HasSound() override { return true; }
    CEnvelope* GetEnvelope(std::int32_t type) override { return type == 0 ? &envelope : nullptr; }
    void OnEnvelopeChanged(std::int32_t) override { ++changes; }
    CEnvelope envelope;
    int changes = 0;
};

std::vector<std::pair<double, double>> Points(CEnvelope& e)
{
    std::vector<std::pair<double, double>> out;
    for (int i = 0; i < e.GetNumPoints(); ++i)
        out.emplace_back(e.GetPointAtIndex(i)->Time, e.GetPointAtIndex(i)->Value);
    return out;
}

class ClipEnvelopeTest : public ::testing::Test
{
protected:
    std::unique_ptr<EnvelopeClip> Make(double ms, double maximum = 1.0)
    {
        auto clip = std::make_unique<EnvelopeClip>(ms, maximum);
        clip->ShowEnvelope(0);
        return clip;
    }
    DirectEnvelopeEditor& Editor(CClip& clip) { return *static_cast<DirectEnvelopeEditor*>(clip.GetEnvelopeEditor()); }

    ScopedClipEnvironment clips;
    ScopedViewEnvironment views;
};
}

TEST_F(ClipEnvelopeTest, FadeInCoversAQuarterUpToOneSecond)
{
    struct Case
    {
        double length;
        double end;
    };
    for (const Case c : {Case{10000.0, 1000.0}, Case{2000.0, 500.0}})
    {
        auto clip = Make(c.length);
        ASSERT_NE(clip->GetEnvelopeEditor(), nullptr);
        clip->ApplyEnvelopeShape(1, 0.0);
        const auto points = Points(clip->envelope);
        ASSERT_GE(points.size(), 3u) << c.length;
        EXPECT_EQ(points[0], std::make_pair(0.0, 0.0)) << c.length;
        EXPECT_EQ(points[1], std::make_pair(c.end, 1.0)) << c.length;
        EXPECT_NEAR(clip->envelope.GetValueAtTimeOffset(c.end / 2), 0.5, 0.01) << c.length;
        EXPECT_GT(clip->changes, 0);
    }
}

TEST_F(ClipEnvelopeTest, FadeOutCoversTheLastQuarterUpToOneSecond)
{
    struct Case
    {
        double length;
        double start;
    };
    for (const Case c : {Case{2000.0, 1500.0}, Case{10000.0, 9000.0}})
    {
        auto clip = Make(c.length);
        clip->ApplyEnvelopeShape(2, 0.0);
        EXPECT_NEAR(clip->envelope.GetValueAtTimeOffset(c.start), 1.0, 1e-6) << c.length;
        EXPECT_NEAR(clip->envelope.GetValueAtTimeOffset(c.length), 0.0, 1e-6) << c.length;
        EXPECT_NEAR(clip->envelope.GetValueAtTimeOffset(c.start - 100.0), 1.0, 1e-6) << c.length;
    }
}

TEST_F(ClipEnvelopeTest, BoostByHalfOnMaximumFourAddsTwoClamped)
{
    auto clip = Make(4000.0, 4.0);
    clip->envelope.Insert(1000.0, 3.0, 0, EnvLineLinear, 0.5, 0.5, true);
    clip->ApplyEnvelopeShape(0, 50.0);
    const auto points = Points(clip->envelope);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_DOUBLE_EQ(points[0].second, 3.0);
    EXPECT_DOUBLE_EQ(points[1].second, 4.0);  // 3 + 2 clamped at the maximum
    EXPECT_DOUBLE_EQ(points[2].second, 3.0);
    EXPECT_EQ(Editor(*clip).atoms, 3);       // one atom per changed point

    clip->ApplyEnvelopeShape(0, -50.0);
    EXPECT_DOUBLE_EQ(Points(clip->envelope)[1].second, 2.0);
}

TEST_F(ClipEnvelopeTest, BoostOnASelectionKeepsTheValuesOutside)
{
    auto clip = Make(4000.0);
    clip->envelope.Insert(2000.0, 0.5, 0, EnvLineLinear, 0.5, 0.5, true);
    views.project.hasTimeSelection = true;
    views.project.selectionStart = 1000.0;
    views.project.selectionEnd = 3000.0;
    clip->ApplyEnvelopeShape(0, -50.0);
    EXPECT_NEAR(clip->envelope.GetValueAtTimeOffset(999.0), 0.75, 1e-3);    // old value kept just outside
    EXPECT_NEAR(clip->envelope.GetValueAtTimeOffset(1000.0), 0.25, 1e-3);   // 0.75 - 0.5
    EXPECT_NEAR(clip->envelope.GetValueAtTimeOffset(2000.0), 0.0, 1e-3);    // 0.5 - 0.5
    EXPECT_NEAR(clip->envelope.GetValueAtTimeOffset(3001.0), 0.75, 1e-3);
    EXPECT_NEAR(clip->envelope.GetValueAtTimeOffset(0.0), 1.0, 1e-6);       // untouched
}

TEST_F(ClipEnvelopeTest, InvertTwiceIsTheIdentity)
{
    auto clip = Make(3000.0);
    clip->envelope.Insert(1000.0, 0.2, 0, EnvLineCurve, 0.3, 0.6, true);
    const auto before = Points(clip->envelope);
    clip->ApplyEnvelopeShape(4, 0.0);
    EXPECT_NEAR(Points(clip->envelope)[1].second, 0.8, 1e-12);
    EXPECT_NEAR(clip->envelope.GetPointAtIndex(1)->PivotY, 0.7, 1e-12);
    clip->ApplyEnvelopeShape(4, 0.0);
    const auto after = Points(clip->envelope);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i)
    {
        EXPECT_DOUBLE_EQ(after[i].first, before[i].first);
        EXPECT_NEAR(after[i].second, before[i].second, 1e-12);
    }
    EXPECT_NEAR(clip->envelope.GetPointAtIndex(1)->PivotY, 0.3, 1e-12);
    EXPECT_DOUBLE_EQ(clip->envelope.GetPointAtIndex(1)->PivotX, 0.6);
}

TEST_F(ClipEnvelopeTest, ResetPutsTheDefaultAtTheRangeEnds)
{
    auto clip = Make(3000.0);
    clip->envelope.Insert(1500.0, 0.1, 0, EnvLineLinear, 0.5, 0.5, true);
    clip->ApplyEnvelopeShape(3, 0.0);
    for (const auto& p : Points(clip->envelope))
        EXPECT_DOUBLE_EQ(p.second, 1.0);
}

TEST_F(ClipEnvelopeTest, ClipsWithoutAShownEnvelopeIgnoreShaping)
{
    auto clip = std::make_unique<PlainClip>();
    clip->ApplyEnvelopeShape(1, 0.0);  // no envelopes: nothing to do, no crash
    auto shaped = std::make_unique<EnvelopeClip>(1000.0);
    shaped->ApplyEnvelopeShape(1, 0.0);  // nothing shown yet
    EXPECT_EQ(Points(shaped->envelope).size(), 2u);
    EXPECT_EQ(shaped->changes, 0);
}

TEST_F(ClipEnvelopeTest, LayoutSizesTheEditorAndSetsTheEnvelopeSpan)
{
    auto clip = Make(3000.0);
    const double perPixel = clip->GetTimePerPixel();
    clip->LayoutEnvelopeEditor(3000.0, 60, false);
    EXPECT_EQ(Editor(*clip).bounds, juce::Rectangle<int>(0, 17, static_cast<int>(3000.0 / perPixel), 43));
    EXPECT_DOUBLE_EQ(clip->envelope.GetEnvelopeEndMs(), 3000.0);
    clip->LayoutEnvelopeEditor(3000.0, 10, false);
    EXPECT_EQ(Editor(*clip).bounds.getHeight(), 1);
}
