#include "tonehub/mixer/AudioBufferPool.h"
#include "tonehub/mixer/CharBufferPool.h"

#include "support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(BufferPools, BlocksAreReusedByRoundedSize)
{
    AudioBufferPool pool;
    float* a = pool.GetBuffer(1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a) % 16, 0u);
    EXPECT_EQ(pool.GetCapacity(a), 4);
    pool.ReleaseBuffer(a);
    EXPECT_EQ(pool.GetBuffer(3), a); // the same record, its capacity is enough
    EXPECT_EQ(pool.NumBuffers(), 1);

    // Releasing twice: the second release finds nothing in use and does nothing.
    pool.ReleaseBuffer(a);
    pool.ReleaseBuffer(a);
    EXPECT_EQ(pool.NumFreeBuffers(), 1);
    EXPECT_EQ(pool.NumBuffersInUse(), 0);
    pool.ReleaseBuffer(nullptr);
    int unknown = 0;
    pool.ReleaseBuffer(&unknown);
    EXPECT_EQ(pool.NumFreeBuffers(), 1);

    CharBufferPool bytes;
    char* c = bytes.GetBuffer(17);
    EXPECT_EQ(bytes.GetCapacity(c), 32);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(c) % 16, 0u);
    bytes.ReleaseBuffer(c);
    EXPECT_EQ(bytes.GetBuffer(30), c);
}

TEST(BufferPools, TooSmallFreeRecordIsRegrown)
{
    AudioBufferPool pool;
    float* small = pool.GetBuffer(8);
    pool.ReleaseBuffer(small);
    float* big = pool.GetBuffer(16);
    EXPECT_EQ(pool.GetCapacity(big), 16);
    EXPECT_EQ(pool.NumBuffers(), 1);
    EXPECT_EQ(pool.NumBuffersInUse(), 1);
    for (int i = 0; i < 16; ++i)
        big[i] = static_cast<float>(i); // the whole block is usable
    pool.ReleaseBuffer(big);
}

TEST(BufferPools, FormatChangeFreesOnlyBlocksNotInUse)
{
    auto mixer = enginetest::makeMixer();
    AudioBufferPool pool;
    mixer->AddObserver(&pool);

    float* inUse[2] = {pool.GetBuffer(4), pool.GetBuffer(8)};
    float* freed[3] = {pool.GetBuffer(4), pool.GetBuffer(8), pool.GetBuffer(12)};
    for (float* f : freed)
        pool.ReleaseBuffer(f);
    ASSERT_EQ(pool.NumBuffers(), 5);

    WAVEFORMATEX format = mixer->GetFormat();
    format.nSamplesPerSec = 44100;
    ASSERT_EQ(mixer->SetFormat(&format), 1);
    EXPECT_EQ(pool.NumBuffers(), 2);
    EXPECT_EQ(pool.NumFreeBuffers(), 0);
    EXPECT_EQ(pool.NumBuffersInUse(), 2);
    inUse[0][0] = 1.0f; // blocks in use survive
    pool.ReleaseBuffer(inUse[0]);
    pool.ReleaseBuffer(inUse[1]);
    EXPECT_EQ(pool.NumFreeBuffers(), 2);
    mixer->RemoveObserver(&pool);
}
