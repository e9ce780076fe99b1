#include "tonehub/mixer/InterlacedAudioBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
std::vector<float> frames(int first, int count)
{
    std::vector<float> v;
    for (int i = first; i < first + count; ++i)
    {
        v.push_back(static_cast<float>(i));
        v.push_back(static_cast<float>(-i));
    }
    return v;
}
} // namespace

TEST(InterlacedAudioBuffer, FifoOfStereoFrames)
{
    InterlacedAudioBuffer b;
    EXPECT_EQ(b.GetNumSamples(), 0);
    EXPECT_EQ(b.GetInternalBuffer(), nullptr);
    b.AddSamples(frames(0, 10).data(), 10);
    b.AddSilence(2);
    EXPECT_EQ(b.GetNumSamples(), 12);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b.GetInternalBuffer()) % 16, 0u);

    std::vector<float> out(2 * 13, 7.0f);
    EXPECT_EQ(b.ReadSamples(out.data(), 13), 0); // too few: nothing taken
    EXPECT_EQ(b.GetNumSamples(), 12);
    EXPECT_EQ(b.ReadSamples(out.data(), 4), 4);
    EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + 8), frames(0, 4));
    EXPECT_EQ(b.GetInternalBuffer()[0], 4.0f);

    std::vector<float> left(3), right(3);
    EXPECT_EQ(b.ReadNonInterlacedSamples(left.data(), right.data(), 3), 3);
    EXPECT_EQ(left, (std::vector<float>{4, 5, 6}));
    EXPECT_EQ(right, (std::vector<float>{-4, -5, -6}));
    b.RemoveSamples(3);
    EXPECT_EQ(b.GetNumSamples(), 2);
    EXPECT_EQ(b.GetInternalBuffer()[0], 0.0f); // the silence
    b.RemoveSamples(50);
    EXPECT_EQ(b.GetNumSamples(), 0);
}

TEST(InterlacedAudioBuffer, RoomIsMadeByMovingBeforeGrowing)
{
    InterlacedAudioBuffer b;
    b.AddSamples(frames(0, 100).data(), 100);
    const int capacity = b.GetCapacity();
    std::vector<float> out(2 * 100);
    // Consume from the front and append again: the stored frames move to the
    // front instead of the memory growing.
    for (int round = 0; round < 20; ++round)
    {
        ASSERT_EQ(b.ReadSamples(out.data(), 60), 60);
        b.AddSamples(frames(1000 * round, 60).data(), 60);
        ASSERT_EQ(b.GetCapacity(), capacity);
    }
    ASSERT_EQ(b.ReadSamples(out.data(), 40), 40);
    ASSERT_EQ(b.ReadSamples(out.data(), 60), 60);
    EXPECT_EQ(out[0], 19000.0f);

    // Growing keeps the stored frames.
    b.AddSamples(frames(5, 3).data(), 3);
    b.AddSamples(frames(8, 500).data(), 500);
    EXPECT_GT(b.GetCapacity(), capacity);
    std::vector<float> all(2 * 503);
    ASSERT_EQ(b.ReadSamples(all.data(), 503), 503);
    EXPECT_EQ(all, frames(5, 503));

    b.AddSamples(frames(0, 4).data(), 4);
    b.Reset();
    EXPECT_EQ(b.GetNumSamples(), 0);
    EXPECT_GT(b.GetCapacity(), 0);
    b.ResetAndFreeBuffer();
    EXPECT_EQ(b.GetCapacity(), 0);
    EXPECT_EQ(b.GetInternalBuffer(), nullptr);
}

TEST(InterlacedAudioBuffer, GrowsToExactlyTheFramesNeeded)
{
    InterlacedAudioBuffer b;
    b.AddSamples(frames(0, 100).data(), 100);
    EXPECT_EQ(b.GetCapacity(), 100);
    b.AddSilence(1);
    EXPECT_EQ(b.GetCapacity(), 101);

    // 60 read, 40 held at position 60: 70 more need 110 frames, the held ones first.
    InterlacedAudioBuffer c;
    c.AddSamples(frames(0, 100).data(), 100);
    std::vector<float> out(2 * 60);
    ASSERT_EQ(c.ReadSamples(out.data(), 60), 60);
    c.AddSamples(frames(100, 70).data(), 70);
    EXPECT_EQ(c.GetCapacity(), 110);
    ASSERT_EQ(c.GetNumSamples(), 110);
    const float* held = c.GetInternalBuffer();
    EXPECT_EQ(std::vector<float>(held, held + 2 * 110), frames(60, 110));
}

TEST(InterlacedAudioBuffer, SeparateChannelsInAndMonoOut)
{
    InterlacedAudioBuffer b;
    const std::vector<float> left{1.0f, 0.5f, 0.0f};
    const std::vector<float> right{-1.0f, 0.25f, 2.0f};
    b.AddNonInterlacedSamples(left.data(), right.data(), 3);
    ASSERT_EQ(b.GetNumSamples(), 3);
    EXPECT_EQ(std::vector<float>(b.GetInternalBuffer(), b.GetInternalBuffer() + 6),
              (std::vector<float>{1.0f, -1.0f, 0.5f, 0.25f, 0.0f, 2.0f}));

    std::vector<float> mono(4, 9.0f);
    EXPECT_EQ(b.ReadMonoSamples(mono.data(), 4), 0); // more than held: nothing
    EXPECT_EQ(b.ReadMonoSamples(mono.data(), 3), 3);
    EXPECT_EQ(mono, (std::vector<float>{0.0f, 0.375f, 1.0f, 9.0f}));
    EXPECT_EQ(b.GetNumSamples(), 0);
}
