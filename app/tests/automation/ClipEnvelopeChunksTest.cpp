// 'Env4' and 'Envl' clip envelope chunks: fixtures from an independent Python
// writer, our output read back by it, repairs of bad times and inflated counts.
#include "AutomationTestSupport.h"

#include "ClipEnvelopeChunks.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace automationtest;

namespace
{
using Points = std::vector<std::pair<double, double>>;

class ClipEnvelopeChunks : public ::testing::Test
{
protected:
    bool LoadFixture(const char* name, FakeClip& clip)
    {
        RiffReader riff(fixtures.Load(name));
        EXPECT_TRUE(riff.opened) << name;
        return LoadClipEnvelopes(&riff.reader, clip, false);
    }
    Fixtures fixtures;
};
} // namespace

TEST_F(ClipEnvelopeChunks, CurrentLayoutLoadsWithRepairs)
{
    ASSERT_TRUE(fixtures.ok);
    FakeClip clip(1);
    ASSERT_TRUE(LoadFixture("env4_v9.riff", clip));
    // 500 twice: the second moves 1 ms on; the curve fields are kept.
    EXPECT_EQ(clip.Points(kClipEnvVolume), (Points{{0, 1.0}, {500, 0.5}, {501, 0.6}, {1000, 0.8}}));
    const CEnvelopePoint* curve = clip.GetClipEnvelope(kClipEnvVolume)->GetPointAtIndex(1);
    EXPECT_EQ(curve->LineType, 1);
    EXPECT_EQ(curve->PivotY, 0.25);
    EXPECT_EQ(curve->PivotX, 0.75);
    // The negative time is skipped; the envelope spans to its last point.
    EXPECT_EQ(clip.Points(kClipEnvPan), (Points{{0, 0.5}, {2000, 0.25}}));
    EXPECT_EQ(clip.GetClipEnvelope(kClipEnvPan)->GetEnvelopeEndMs(), 2000.0);
    // One point only: back to the default two points.
    EXPECT_EQ(clip.Points(kClipEnvPitch), (Points{{0, 1.0}, {1000, 1.0}}));
    // Envelopes without records keep (or get back) their defaults.
    EXPECT_EQ(clip.Points(kClipEnvLowPassCutoff), (Points{{0, 1.0}, {1000, 1.0}}));
    EXPECT_EQ(clip.changed, (std::vector<int>{0, 1, 2, 3, 4, 5})) << "every envelope left with points is reported";
}

TEST_F(ClipEnvelopeChunks, OlderLayoutsLoadStraightPointsForSixEnvelopes)
{
    ASSERT_TRUE(fixtures.ok);
    FakeClip v1(1);
    v1.GetClipEnvelope(kClipEnvPitch)->Insert(500.0, 1.5, -1, EnvLineLinear, 0.5, 0.5, true);
    ASSERT_TRUE(LoadFixture("env4_v1.riff", v1));
    EXPECT_EQ(v1.Points(kClipEnvVolume), (Points{{0, 0.2}, {250, 0.4}, {750, 0.9}}));
    EXPECT_EQ(v1.Points(kClipEnvLowPassCutoff), (Points{{0, 0.3}, {400, 0.7}}));
    EXPECT_EQ(v1.GetClipEnvelope(kClipEnvLowPassCutoff)->GetPointAtIndex(1)->LineType, EnvLineLinear);
    EXPECT_EQ(v1.GetClipEnvelope(kClipEnvVolume)->GetPointAtIndex(1)->PivotY, 0.5);
    // Type 6 is beyond this layout: the pitch envelope is untouched.
    EXPECT_EQ(v1.Points(kClipEnvPitch), (Points{{0, 1.0}, {500, 1.5}, {1000, 1.0}}));

    FakeClip old(2);
    ASSERT_TRUE(LoadFixture("envl.riff", old));
    EXPECT_EQ(old.Points(kClipEnvVolume), (Points{{0, 0.1}, {300, 0.9}, {301, 0.4}}));
    EXPECT_EQ(old.Points(kClipEnvPan), (Points{{0, 1.0}, {1000, 1.0}})) << "a single point resets the envelope";
    EXPECT_EQ(old.Points(kClipEnvHighPassResonance), (Points{{0, 0.2}, {600, 0.3}}));
}

TEST_F(ClipEnvelopeChunks, InflatedCountLoadsWhatFits)
{
    ASSERT_TRUE(fixtures.ok);
    FakeClip clip(1);
    ASSERT_TRUE(LoadFixture("env4_v9_inflated.riff", clip));
    EXPECT_EQ(clip.Points(kClipEnvVolume), (Points{{0, 1.0}, {500, 0.5}, {501, 0.6}, {1000, 0.8}}));
}

TEST_F(ClipEnvelopeChunks, OurChunkReadsBackFieldByFieldAndRoundTrips)
{
    ASSERT_TRUE(fixtures.ok);
    FakeClip clip(1);
    CEnvelope& volume = *clip.GetClipEnvelope(kClipEnvVolume);
    volume.Insert(250.0, 0.4, -1, EnvLineCurve, 0.2, 0.9, true);
    clip.GetClipEnvelope(kClipEnvPitch)->Insert(10.0, 1.2, -1, EnvLineLinear, 0.5, 0.5, true);
    const juce::MemoryBlock bytes = WriteRiff([&](CRIFF& w) { ASSERT_TRUE(SaveClipEnvelopes(&w, clip, false)); });

    const juce::var chunks = fixtures.Read(bytes);
    ASSERT_TRUE(chunks.isArray());
    const juce::var env = chunks[0];
    EXPECT_EQ(env["id"].toString(), "Env4");
    EXPECT_EQ(static_cast<double>(env["version"]), 9.0);
    // Two default points in each of the seven envelopes plus the two added.
    EXPECT_EQ(static_cast<int>(env["n"]), 16);
    EXPECT_EQ(static_cast<int>(env["size"]), 80 + 48 * 16);
    EXPECT_TRUE(static_cast<bool>(env["headerZero"]));
    const juce::var second = env["records"][1];
    EXPECT_EQ(static_cast<int>(second["type"]), 0);
    EXPECT_EQ(static_cast<double>(second["time"]), 250.0);
    EXPECT_EQ(static_cast<double>(second["value"]), 0.4);
    EXPECT_EQ(static_cast<int>(second["line"]), 1);
    EXPECT_EQ(static_cast<double>(second["pivotValue"]), 0.2);
    EXPECT_EQ(static_cast<double>(second["pivotOffset"]), 0.9);
    EXPECT_EQ(static_cast<int>(second["zero"]), 0);
    EXPECT_EQ(static_cast<int>(env["records"][15]["type"]), 6);

    FakeClip loaded(2);
    RiffReader riff(bytes);
    ASSERT_TRUE(LoadClipEnvelopes(&riff.reader, loaded, false));
    for (int n = 0; n < kClipEnvelopeCount; ++n)
        EXPECT_EQ(loaded.Points(n), clip.Points(n)) << "envelope " << n;
    EXPECT_EQ(EncodeClipEnvelopes(loaded), EncodeClipEnvelopes(clip)) << "save, load, save is byte-identical";
}

TEST(ClipEnvelopeChunkWriter, NegativeTimesSkippedAndCountedOut)
{
    FakeClip clip(1, 1);
    CEnvelope& volume = *clip.GetClipEnvelope(kClipEnvVolume);
    volume.SetEnvelopeStartMs(-20.0, 0, 0);
    volume.Insert(-10.0, 0.3, -1, EnvLineLinear, 0.5, 0.5, false); // unrepaired
    const std::vector<BYTE> data = EncodeClipEnvelopes(clip);
    std::int32_t n = 0;
    std::memcpy(&n, data.data() + 8, 4);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(data.size(), 80u + 2u * 48u);
    double firstTime = -1.0;
    std::memcpy(&firstTime, data.data() + 80 + 8, 8);
    EXPECT_EQ(firstTime, 0.0);
}

TEST(ClipEnvelopeChunkReader, RefusalsAndCancels)
{
    FakeClip clip(1);
    clip.GetClipEnvelope(kClipEnvVolume)->Insert(200.0, 0.7, -1, EnvLineLinear, 0.5, 0.5, true);
    // 'Envl' of another version is refused; the envelopes stay.
    std::vector<BYTE> oldData(80 + 16, 0);
    const double two = 2.0;
    std::memcpy(oldData.data(), &two, 8);
    EXPECT_FALSE(ApplyClipEnvelopeData(oldData.data(), oldData.size(), true, clip));
    EXPECT_EQ(clip.GetClipEnvelope(kClipEnvVolume)->GetNumPoints(), 3);
    // An 'Env4' of an unknown version loads no points.
    EXPECT_TRUE(ApplyClipEnvelopeData(oldData.data(), oldData.size(), false, clip));
    EXPECT_EQ(clip.GetClipEnvelope(kClipEnvVolume)->GetNumPoints(), 3);

    const juce::MemoryBlock other = WriteRiff([](CRIFF& w) { w.WriteSubChunk(MakeChunkID('X', 'X', 'X', 'X'), "1234", 4); });
    RiffReader riff(other);
    EXPECT_FALSE(LoadClipEnvelopes(&riff.reader, clip, false));
    EXPECT_FALSE(LoadClipEnvelopes(&riff.reader, clip, true));
    CRIFF unused;
    EXPECT_FALSE(SaveClipEnvelopes(&unused, clip, true)) << "a cancelled save writes nothing";
}
