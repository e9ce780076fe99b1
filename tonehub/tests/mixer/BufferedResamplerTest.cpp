#include "tonehub/mixer/BufferPool.h"
#include "tonehub/mixer/BufferedResampler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

TEST(BufferedResampler, OutputLengthFollowsTheRatioAcrossBlocks)
{
    BufferedResampler r;
    std::vector<float> in(2 * 441, 0.25f);
    r.AddSamples(in.data(), 441, 48000.0 / 44100.0);
    EXPECT_EQ(r.NumSamplesAvailable(), 480);
    for (int i = 1; i < 10; ++i)
        r.AddSamples(in.data(), 441, 48000.0 / 44100.0);
    EXPECT_EQ(r.NumSamplesAvailable(), 4800);

    // Ratio 0.5 with blocks of 3: 1, 2, 1, 2 ... frames, the carry alternating.
    BufferedResampler half;
    const int expected[] = {1, 2, 1, 2, 1, 2};
    int total = 0;
    for (int e : expected)
    {
        half.AddSamples(in.data(), 3, 0.5);
        total += e;
        EXPECT_EQ(half.NumSamplesAvailable(), total);
        EXPECT_LT(half.GetCarry(), 1.0);
    }
}

TEST(BufferedResampler, ReadsWholeRequestsOnlyAndResetStartsAfresh)
{
    BufferedResampler r;
    std::vector<float> in(2 * 511);
    for (int i = 0; i < 511; ++i)
        in[2 * i] = in[2 * i + 1] = static_cast<float>(i);
    r.AddSamples(in.data(), 511, 1.0);
    std::vector<float> out(2 * 512, -1.0f);
    EXPECT_FALSE(r.ReadSamples(out.data(), 512));
    EXPECT_EQ(r.NumSamplesAvailable(), 511);
    EXPECT_TRUE(r.ReadSamples(out.data(), 511));
    // The converter runs one input frame behind: output k is input k - 1.
    EXPECT_EQ(out[2 * 10], 9.0f);

    r.AddSamples(in.data(), 5, 0.7); // leaves a carry
    EXPECT_GT(r.GetCarry(), 0.0);
    r.Reset();
    EXPECT_EQ(r.GetCarry(), 0.0);
    EXPECT_EQ(r.NumSamplesAvailable(), 0);
    EXPECT_EQ(r.GetScratchCapacity(), 0);
    r.AddSamples(in.data(), 100, 1.0);
    EXPECT_EQ(r.GetScratchCapacity(), 101);
    ASSERT_TRUE(r.ReadSamples(out.data(), 100));
    EXPECT_EQ(out[0], 0.0f); // fresh history: the first frame follows silence
}

TEST(BufferPool, SlotsAreReusedByRequestsThatFit)
{
    BufferPool pool;
    BufferPoolSlot* a = pool.Get(4096);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a->memory) % 16, 0u);
    void* memory = a->memory;
    pool.Release(a);
    BufferPoolSlot* b = pool.Get(1000);
    EXPECT_EQ(b, a);
    EXPECT_EQ(b->memory, memory);
    EXPECT_EQ(b->size, 4096);
    BufferPoolSlot* c = pool.Get(8192);
    EXPECT_NE(c, b);
    EXPECT_EQ(c->size, 8192);
    pool.Release(nullptr);
    pool.Release(b);
    pool.Release(c);
}

TEST(BufferPool, NinthBorrowerWaitsForARelease)
{
    BufferPool pool;
    BufferPoolSlot* lent[BufferPool::kSlots];
    for (auto& slot : lent)
        slot = pool.Get(64);
    std::atomic<bool> got{false};
    BufferPoolSlot* ninth = nullptr;
    std::thread borrower([&] {
        ninth = pool.Get(64);
        got = true;
    });
    // The borrower cannot finish before a slot comes back.
    std::this_thread::yield();
    EXPECT_FALSE(got.load());
    pool.Release(lent[3]);
    borrower.join();
    EXPECT_EQ(ninth, lent[3]);
    for (auto* slot : lent)
        pool.Release(slot);
}
