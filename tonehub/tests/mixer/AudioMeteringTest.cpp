#include "tonehub/mixer/AudioMetering.h"
#include "tonehub/mixer/AudioMeteringCallback.h"

#include "support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace
{
class Meter : public AudioMeteringCallback
{
public:
    void UpdateMeter(float left, float right) override
    {
        updates.emplace_back(left, right);
        if (removeSelfFrom)
            removeSelfFrom->RemoveMeteringSubscriber(this);
    }
    void AboutToDestroyMeterDeleteYourPointers(AudioMetering*) override { ++goodbyes; }

    std::vector<std::pair<float, float>> updates;
    int goodbyes = 0;
    AudioMetering* removeSelfFrom = nullptr;
};

std::vector<float> block(int frames, float left, float right)
{
    std::vector<float> b(static_cast<size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i)
    {
        b[2 * i] = left * (i + 1) / frames;
        b[2 * i + 1] = right * (i + 1) / frames;
    }
    return b;
}
} // namespace

TEST(AudioMetering, OneNotificationPerTwentyMilliseconds)
{
    struct Case
    {
        const char* name;
        int frames;
        int calls;
        size_t expected;
    };
    const Case cases[] = {
        {"960 frames at 48 kHz", 960, 1, 1},
        {"480 frames: every second call", 480, 4, 2},
        {"128-frame blocks, 20 calls", 128, 20, 2},
    };
    for (const Case& c : cases)
    {
        AudioMetering metering;
        Meter meter;
        metering.AddMeteringSubscriber(&meter);
        metering.AddMeteringSubscriber(&meter); // once only
        EXPECT_EQ(metering.NumMeteringSubscribers(), 1);
        const auto b = block(c.frames, 0.5f, 0.25f);
        for (int i = 0; i < c.calls; ++i)
            metering.ProcessMeteringInterlacedBuffer(b.data(), c.frames, 48000);
        EXPECT_EQ(meter.updates.size(), c.expected) << c.name;
        ASSERT_FALSE(meter.updates.empty()) << c.name;
        EXPECT_FLOAT_EQ(meter.updates[0].first, 0.5f) << c.name;
        EXPECT_FLOAT_EQ(meter.updates[0].second, 0.25f) << c.name;
        metering.RemoveMeteringSubscriber(&meter);
    }
}

TEST(AudioMetering, PeaksAreMagnitudesOfEveryInputForm)
{
    Meter meter; // outlives the metering object, which tells it goodbye
    AudioMetering metering;
    metering.AddMeteringSubscriber(&meter);

    // A negative-only block reads as loud as its positive mirror.
    const auto negative = block(960, -0.8f, -0.3f);
    metering.ProcessMeteringInterlacedBuffer(negative.data(), 960, 48000);
    std::vector<float> mono(960, -0.6f);
    metering.ProcessMeteringMonoBuffer(mono.data(), 960, 48000);
    std::vector<float> left(960, 0.1f), right(960, -0.9f);
    metering.ProcessMeteringMonoBuffers(left.data(), right.data(), 960, 48000);
    const auto a = block(960, 0.2f, 0.1f), b = block(960, -0.4f, 0.7f);
    float* several[2] = {const_cast<float*>(a.data()), const_cast<float*>(b.data())};
    metering.ProcessMeteringMultipleInterlacedBuffers(several, 2, 960, 48000);
    metering.ProcessMeteringValues(-0.05f, 0.15f, 960, 48000);

    const std::vector<std::pair<float, float>> expected = {
        {0.8f, 0.3f}, {0.6f, 0.6f}, {0.1f, 0.9f}, {0.4f, 0.7f}, {0.05f, 0.15f}};
    ASSERT_EQ(meter.updates.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_FLOAT_EQ(meter.updates[i].first, expected[i].first) << i;
        EXPECT_FLOAT_EQ(meter.updates[i].second, expected[i].second) << i;
    }
}

TEST(AudioMetering, RenderingZeroingAndSubscriberLifetimes)
{
    auto mixer = enginetest::makeMixer();
    const auto loud = block(960, 0.9f, 0.9f);
    auto metering = std::make_unique<AudioMetering>();
    Meter meter;
    metering->AddMeteringSubscriber(&meter);
    mixer->SetRenderingToFile(1);
    metering->ProcessMeteringInterlacedBuffer(loud.data(), 960, 48000);
    mixer->SetRenderingToFile(0);
    ASSERT_EQ(meter.updates.size(), 1u);
    EXPECT_EQ(meter.updates[0], std::make_pair(0.0f, 0.0f));

    // ZeroMetering sends 0, 0 at once and restarts the interval.
    metering->ProcessMeteringInterlacedBuffer(loud.data(), 480, 48000);
    metering->ZeroMetering();
    ASSERT_EQ(meter.updates.size(), 2u);
    EXPECT_EQ(meter.updates[1], std::make_pair(0.0f, 0.0f));
    metering->ProcessMeteringInterlacedBuffer(loud.data(), 480, 48000);
    EXPECT_EQ(meter.updates.size(), 2u);

    // A subscriber that leaves during delivery does not stop the others.
    Meter leaving, staying;
    leaving.removeSelfFrom = metering.get();
    metering->RemoveMeteringSubscriber(&meter);
    metering->AddMeteringSubscriber(&leaving);
    metering->AddMeteringSubscriber(&staying);
    metering->ProcessMeteringInterlacedBuffer(loud.data(), 960, 48000);
    EXPECT_EQ(leaving.updates.size(), 1u);
    EXPECT_EQ(staying.updates.size(), 1u);
    EXPECT_EQ(metering->NumMeteringSubscribers(), 1);
    metering->AddMeteringSubscriber(&meter);

    // Destruction tells each remaining subscriber once.
    metering.reset();
    EXPECT_EQ(meter.goodbyes, 1);
    EXPECT_EQ(staying.goodbyes, 1);
    EXPECT_EQ(leaving.goodbyes, 0);

    // Without subscribers nothing is measured.
    AudioMetering quiet;
    quiet.ProcessMeteringInterlacedBuffer(loud.data(), 960, 48000);
    Meter late;
    quiet.AddMeteringSubscriber(&late);
    quiet.ProcessMeteringInterlacedBuffer(loud.data(), 480, 48000);
    EXPECT_TRUE(late.updates.empty());
    quiet.RemoveAllSubscribers();
    EXPECT_EQ(late.goodbyes, 1);
    EXPECT_EQ(quiet.NumMeteringSubscribers(), 0);
}
