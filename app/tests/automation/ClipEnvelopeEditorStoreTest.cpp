// The clips' envelope store: a clip's envelopes go into the project file as
// one 'Env4' chunk and come back into another clip point for point.
#include "AutomationTestSupport.h"
#include "../clips/ClipTestSupport.h"

#include "ClipEnvelopeChunks.h"
#include "ClipEnvelopeEditorStore.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace
{
class EnvelopeClip : public clipstest::PlainClip
{
public:
    EnvelopeClip()
    {
        for (auto& e : envelopes)
            e = std::make_unique<CEnvelope>(1000.0, 0.0, 2.0, 1.0, 1.0);
    }
    bool HasEnvelopes() override { return true; }
    CEnvelope* GetEnvelope(std::int32_t type) override
    {
        return type >= 0 && type < kClipEnvelopeCount ? envelopes[static_cast<size_t>(type)].get() : nullptr;
    }
    void OnEnvelopeChanged(std::int32_t type) override { changed.push_back(type); }
    double GetVirtualTimeStart() const override { return 0.0; }

    std::array<std::unique_ptr<CEnvelope>, kClipEnvelopeCount> envelopes;
    std::vector<int> changed;
};

struct StoreInstalled
{
    StoreInstalled() { CClipEnvelopeStore::Install(); }
    ~StoreInstalled() { Clips().envelopes = nullptr; }
};
} // namespace

TEST(ClipEnvelopeStore, EnvelopesRoundTripThroughTheClipsStore)
{
    StoreInstalled installed;
    ASSERT_NE(Clips().envelopes, nullptr);
    EnvelopeClip source;
    source.envelopes[0]->Insert(250.0, 0.4, -1, EnvLineCurve, 0.2, 0.9, true);
    source.envelopes[6]->Insert(600.0, 1.5, -1, EnvLineLinear, 0.5, 0.5, true);
    const juce::MemoryBlock bytes = automationtest::WriteRiff(
        [&](CRIFF& w) { ASSERT_TRUE(Clips().envelopes->SaveClipEnvelope(source, &w)); });

    EnvelopeClip loaded;
    automationtest::RiffReader riff(bytes);
    ASSERT_TRUE(riff.opened);
    ASSERT_TRUE(Clips().envelopes->LoadClipEnvelope(loaded, &riff.reader));
    for (int n = 0; n < kClipEnvelopeCount; ++n)
    {
        CEnvelope& a = *source.envelopes[static_cast<size_t>(n)];
        CEnvelope& b = *loaded.envelopes[static_cast<size_t>(n)];
        ASSERT_EQ(a.GetNumPoints(), b.GetNumPoints()) << n;
        for (int i = 0; i < a.GetNumPoints(); ++i)
        {
            EXPECT_EQ(a.GetPointAtIndex(i)->Time, b.GetPointAtIndex(i)->Time) << n << "/" << i;
            EXPECT_EQ(a.GetPointAtIndex(i)->Value, b.GetPointAtIndex(i)->Value) << n << "/" << i;
            EXPECT_EQ(a.GetPointAtIndex(i)->LineType, b.GetPointAtIndex(i)->LineType) << n << "/" << i;
        }
    }
    EXPECT_FALSE(loaded.changed.empty()) << "the clip hears that its envelopes changed";

    // A stream without an envelope chunk is a failed load.
    const juce::MemoryBlock other =
        automationtest::WriteRiff([](CRIFF& w) { w.WriteSubChunk(MakeChunkID('X', 'X', 'X', 'X'), "1234", 4); });
    automationtest::RiffReader none(other);
    EXPECT_FALSE(Clips().envelopes->LoadClipEnvelope(loaded, &none.reader));
}
