#include "tonehub/mixer/CAudioBuffer.h"

#include "support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// A node that exposes the channel-pair factor its subclasses set.
class TestNode : public CAudioBuffer
{
public:
    explicit TestNode(int channelPairs = 1) : CAudioBuffer(2000, kBufferSizeMilliseconds)
    {
        if (channelPairs != 1)
        {
            mChannelPairFactor = channelPairs;
            ResizeForMixer();
        }
    }
};

// Moves a fresh node of capacity 1000 to read position r and write position w.
void position(CAudioBuffer& node, int r, int w)
{
    node.AddSilence(r);
    node.Read(r, 0);
    if (w < r)
    {
        node.AddSilence(1000 - r);
        node.AddSilence(w);
    }
    else
        node.AddSilence(w - r);
}

std::vector<float> frames(int count, float base)
{
    std::vector<float> f(static_cast<size_t>(count) * 2);
    for (int i = 0; i < count; ++i)
    {
        f[2 * i] = base + i;
        f[2 * i + 1] = -(base + i);
    }
    return f;
}
} // namespace

TEST(CAudioBuffer, ViewAndReadAcrossTheWrap)
{
    auto mixer = enginetest::makeMixer(48000, 1000);
    TestNode node;
    ASSERT_EQ(node.GetMaxBufferSamples(), 1000);
    position(node, 900, 50);
    ASSERT_EQ(node.GetReadPosition(), 900);
    ASSERT_EQ(node.GetWritePosition(), 50);
    ASSERT_EQ(node.GetNumReadableSamples(), 150);
    const float* ring = node.GetRing();

    TAudioBufferSet* set = node.ViewBuffers(100);
    ASSERT_EQ(set->count, 1);
    EXPECT_EQ(set->buffers[0]->data, ring + 2 * 900);
    EXPECT_EQ(set->buffers[0]->frames, 100);

    set = node.Read(200, 0);
    ASSERT_EQ(set->count, 2);
    EXPECT_EQ(set->buffers[0]->frames, 100);
    EXPECT_EQ(set->buffers[1]->data, ring);
    EXPECT_EQ(set->buffers[1]->frames, 50);
    EXPECT_EQ(node.GetReadPosition(), 50);
    EXPECT_EQ(node.GetNumReadableSamples(), 0);

    set = node.ViewBuffers(10); // empty: one piece of nothing
    ASSERT_EQ(set->count, 1);
    EXPECT_EQ(set->buffers[0]->data, nullptr);
    EXPECT_EQ(set->buffers[0]->frames, 0);
}

TEST(CAudioBuffer, SilenceAndCommitsStayInsideTheRing)
{
    auto mixer = enginetest::makeMixer(48000, 1000);
    TestNode node;
    position(node, 100, 900);
    ASSERT_EQ(node.GetNumReadableSamples(), 800);
    // 300 frames would pass the read position after wrapping: cut at the end.
    EXPECT_EQ(node.AddSilence(300), 100);
    EXPECT_EQ(node.GetWritePosition(), 0);
    EXPECT_EQ(node.GetNumReadableSamples(), 900);

    node.EndMixTo(500);
    EXPECT_EQ(node.GetNumReadableSamples(), 1000); // at most the capacity

    // Wipe zeroes ahead without committing.
    TestNode other;
    auto data = frames(10, 1.0f);
    other.MixTo(data.data(), 10, 0, 10, 0, nullptr, nullptr);
    other.Wipe(10);
    EXPECT_EQ(other.GetNumReadableSamples(), 0);
    EXPECT_EQ(other.GetWritePosition(), 0);
    EXPECT_EQ(other.GetRing()[0], 0.0f);
}

TEST(CAudioBuffer, FirstSourceCopiesLaterSourcesAdd)
{
    auto mixer = enginetest::makeMixer(48000, 1000);
    TestNode a, b, destination;
    const auto fa = frames(64, 1.0f), fb = frames(64, 100.0f);
    a.MixTo(const_cast<float*>(fa.data()), 64, 0, 64, 0, nullptr, nullptr);
    a.EndMixTo(64);
    b.MixTo(const_cast<float*>(fb.data()), 64, 0, 64, 0, nullptr, nullptr);
    b.EndMixTo(64);

    destination.AddSilence(990); // the pass starts near the ring's end and wraps
    destination.Read(990, 0);
    EXPECT_EQ(destination.MixTo(a, 0, 32, 0, nullptr, nullptr), 32);
    EXPECT_TRUE(destination.HasBeenMixedTo());
    EXPECT_EQ(destination.MixTo(b, 0, 32, 0, nullptr, nullptr), 32);
    destination.EndMixTo(32);
    EXPECT_FALSE(destination.HasBeenMixedTo());

    TAudioBufferSet* set = destination.Read(32, 0);
    ASSERT_EQ(set->count, 2);
    EXPECT_EQ(set->buffers[0]->frames, 10);
    EXPECT_EQ(set->buffers[1]->frames, 22);
    EXPECT_FLOAT_EQ(set->buffers[0]->data[0], 1.0f + 100.0f);
    EXPECT_FLOAT_EQ(set->buffers[0]->data[1], -(1.0f + 100.0f));
    EXPECT_FLOAT_EQ(set->buffers[1]->data[2 * 21], (1.0f + 31) + (100.0f + 31));

    // After the commit the next pass starts again from a copy.
    destination.MixTo(a, 0, 32, 0, nullptr, nullptr);
    destination.EndMixTo(32);
    set = destination.Read(32, 0);
    EXPECT_FLOAT_EQ(set->buffers[0]->data[0], 1.0f + 32);

    // A disabled node takes nothing but still consumes its source.
    TestNode disabled, source;
    source.MixTo(const_cast<float*>(fa.data()), 64, 0, 64, 0, nullptr, nullptr);
    source.EndMixTo(64);
    disabled.SetDisabled(true);
    EXPECT_EQ(disabled.MixTo(source, 0, 16, 0, nullptr, nullptr), 16);
    EXPECT_EQ(source.GetNumReadableSamples(), 48);
    disabled.EndMixTo(16);
    EXPECT_EQ(disabled.GetNumReadableSamples(), 0);
    EXPECT_EQ(disabled.AddSilence(16), 16);
    EXPECT_EQ(disabled.GetRing(), nullptr);
}

TEST(CAudioBuffer, GainRampAndPanLaw)
{
    auto mixer = enginetest::makeMixer(48000, 1000);
    TestNode node;
    node.Reset(0);
    std::vector<float> ones(2 * 480, 1.0f);
    node.DoVolumePanOneBufferOpt(ones.data(), 480, 0.5f, 0.0f);
    EXPECT_FLOAT_EQ(ones[0], 0.5f); // a reset jumps to the target at once
    EXPECT_FLOAT_EQ(ones[2 * 479], 0.5f);

    std::fill(ones.begin(), ones.end(), 1.0f);
    node.DoVolumePanOneBufferOpt(ones.data(), 480, 1.0f, 0.0f);
    const double step = 1.0 / (0.005 * 48000); // 5 ms over a range of 1
    EXPECT_NEAR(ones[0], 0.5 + step, 1e-6);
    EXPECT_NEAR(ones[2 * 9], 0.5 + 10 * step, 1e-6);
    EXPECT_FLOAT_EQ(ones[2 * 479], 1.0f); // 120 frames reach the target

    struct PanCase
    {
        float pan;
        float left, right;
        float expectedLeft, expectedRight;
    };
    const PanCase pans[] = {
        {1.0f, 0.8f, 0.2f, 0.0f, 1.0f},
        {-0.25f, 0.0f, 1.0f, 0.25f, 0.75f},
        {0.5f, 1.0f, 0.0f, 0.5f, 0.5f},
        {0.0f, 0.3f, 0.7f, 0.3f, 0.7f},
    };
    for (const PanCase& p : pans)
    {
        float f[2] = {p.left, p.right};
        node.DoVolumePanOneBufferOpt(f, 1, 1.0f, p.pan);
        EXPECT_FLOAT_EQ(f[0], p.expectedLeft) << p.pan;
        EXPECT_FLOAT_EQ(f[1], p.expectedRight) << p.pan;
        float l = p.left, r = p.right;
        CAudioBuffer::DoVolumePanOneSample(&l, &r, 1.0f, p.pan);
        EXPECT_FLOAT_EQ(l, p.expectedLeft) << p.pan;
        EXPECT_FLOAT_EQ(r, p.expectedRight) << p.pan;
    }
}

TEST(CAudioBuffer, MixerNotificationsReleaseAndResize)
{
    auto mixer = enginetest::makeMixer(48000, 1000);
    TestNode node, bus(4);
    EXPECT_EQ(bus.GetMaxBufferSamples(), 4000);
    node.AddSilence(100);
    ASSERT_NE(node.GetRing(), nullptr);

    mixer->SendNotification(kMixerStopped, nullptr);
    EXPECT_EQ(node.GetRing(), nullptr);
    EXPECT_EQ(node.GetNumReadableSamples(), 0);

    mixer->SetCurrentBufferSize(512 * 4);
    WAVEFORMATEX format = mixer->GetFormat();
    format.nSamplesPerSec = 44100;
    mixer->SetFormat(&format);
    EXPECT_EQ(node.GetMaxBufferSamples(), 512);
    EXPECT_EQ(bus.GetMaxBufferSamples(), 2048);
    EXPECT_EQ(node.GetInternalFormat().nSamplesPerSec, 44100u);
    EXPECT_DOUBLE_EQ(node.GetMillisecondsPerFrame(), 1000.0 / 44100);
    WAVEFORMATEX other{};
    other.nSamplesPerSec = 22050;
    node.AddSilence(400);
    EXPECT_EQ(node.GetNumReadableSamples(other), 200);
    EXPECT_DOUBLE_EQ(node.GetSRConversionFactor(other), 2.0);
}

TEST(CAudioBuffer, NodeWithoutMixerHoldsNothing)
{
    TestNode node; // no mixer: no buffer size to take a capacity from
    EXPECT_EQ(node.GetMaxBufferSamples(), 0);
    EXPECT_EQ(node.AddSilence(100), 0);
    node.EndMixTo(100);
    float f[4] = {1, 2, 3, 4};
    EXPECT_EQ(node.MixTo(f, 2, 0, 2, 0, nullptr, nullptr), 2);
    EXPECT_EQ(node.GetNumReadableSamples(), 0);
    EXPECT_EQ(node.Read(10, 0)->buffers[0]->frames, 0);
}

TEST(CAudioBuffer, PcmIntoTheRing)
{
    auto mixer = enginetest::makeMixer(48000, 1000);
    TestNode node;
    struct Case
    {
        WORD tag, channels, bits;
        std::vector<unsigned char> bytes;
        float left, right;
    };
    const Case cases[] = {
        {1, 1, 8, {255}, 127 * 0.007874016f, 127 * 0.007874016f},
        {1, 2, 16, {0xFF, 0x7F, 0x00, 0x80}, 1.0f, -32768 * 3.051850947599719e-05f},
        {1, 2, 32, {0, 0, 0, 0x40, 0, 0, 0, 0xC0}, 0.5f, -0.5f}, // integer, not float
        {3, 1, 32, {0, 0, 0x80, 0x3E}, 0.25f, 0.25f},
    };
    for (const Case& c : cases)
    {
        WAVEFORMATEX f{};
        f.wFormatTag = c.tag;
        f.nChannels = c.channels;
        f.wBitsPerSample = c.bits;
        // Two frames: the first is skipped through the offset.
        std::vector<unsigned char> data(c.bytes.size() * 2, 0);
        std::copy(c.bytes.begin(), c.bytes.end(), data.begin() + static_cast<long>(c.bytes.size()));
        node.convertToDouble(f, reinterpret_cast<const char*>(data.data()), 1, 5, 6);
        EXPECT_NEAR(node.GetRing()[10], c.left, 1e-6) << c.bits;
        EXPECT_NEAR(node.GetRing()[11], c.right, 1e-6) << c.bits;
    }
}
