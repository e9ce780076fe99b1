#include "utilities/CByteQueue.h"

#include <gtest/gtest.h>

#include <numeric>
#include <thread>
#include <vector>

class CByteQueueInspector
{
public:
    struct Info
    {
        DWORD unread;
        DWORD size;
        DWORD freeBytes;
        const unsigned char* block;
    };
    static std::vector<Info> Buffers(CByteQueue& q)
    {
        std::vector<Info> v;
        for (std::uint32_t i = 0; i < q.m_buffers.GetCount(); ++i)
        {
            const auto* b = q.m_buffers[i];
            v.push_back({b->unread, b->size, b->freeBytes, b->block});
        }
        return v;
    }
};

namespace
{
std::vector<unsigned char> Bytes(std::size_t n, unsigned char first)
{
    std::vector<unsigned char> v(n);
    std::iota(v.begin(), v.end(), first);
    return v;
}
}

TEST(CByteQueue, SmallBlocksComeOutInOrderAndAreFreed)
{
    CByteQueue q;
    const auto a = Bytes(10, 0);
    const auto b = Bytes(5, 100);
    EXPECT_TRUE(q.AddData(a.data(), 10));
    EXPECT_TRUE(q.AddData(b.data(), 5));
    EXPECT_EQ(q.TotalBytesAvailable(), 15u);
    std::vector<unsigned char> out(100, 0xEE);
    EXPECT_EQ(q.GetData(out.data(), 100), 15u);
    EXPECT_TRUE(std::equal(a.begin(), a.end(), out.begin()));
    EXPECT_TRUE(std::equal(b.begin(), b.end(), out.begin() + 10));
    EXPECT_EQ(out[15], 0xEE);
    EXPECT_TRUE(CByteQueueInspector::Buffers(q).empty()) << "buffers below 32,000 bytes are not recycled";
}

TEST(CByteQueue, LargeBuffersAreRecycled)
{
    CByteQueue q;
    const auto big = Bytes(50000, 1);
    ASSERT_TRUE(q.AddData(big.data(), 50000));
    const unsigned char* block = CByteQueueInspector::Buffers(q).at(0).block;
    std::vector<unsigned char> out(50000);
    ASSERT_EQ(q.GetData(out.data(), 50000), 50000u);
    EXPECT_EQ(out, big);

    const auto again = Bytes(20000, 7);
    ASSERT_TRUE(q.AddData(again.data(), 20000));
    auto buffers = CByteQueueInspector::Buffers(q);
    ASSERT_EQ(buffers.size(), 1u);
    EXPECT_EQ(buffers[0].block, block) << "no new block";
    EXPECT_EQ(buffers[0].unread, 20000u);
    EXPECT_EQ(buffers[0].size, 50000u);
    EXPECT_EQ(buffers[0].freeBytes, 30000u);

    // The room left at the end takes the next bytes; the rest gets a buffer of its own.
    const auto more = Bytes(40000, 3);
    ASSERT_TRUE(q.AddData(more.data(), 40000));
    buffers = CByteQueueInspector::Buffers(q);
    ASSERT_EQ(buffers.size(), 2u);
    EXPECT_EQ(buffers[0].freeBytes, 0u);
    EXPECT_EQ(buffers[1].size, 10000u);
    std::vector<unsigned char> all(60000);
    ASSERT_EQ(q.GetData(all.data(), 60000), 60000u);
    EXPECT_TRUE(std::equal(again.begin(), again.end(), all.begin()));
    EXPECT_TRUE(std::equal(more.begin(), more.end(), all.begin() + 20000));
}

TEST(CByteQueue, PartialReadsContinueAtTheNextByte)
{
    CByteQueue q;
    const auto data = Bytes(200, 0);
    q.AddData(data.data(), 200);
    unsigned char part[64];
    std::vector<unsigned char> got;
    DWORD n;
    while ((n = q.GetData(part, 64)) > 0)
        got.insert(got.end(), part, part + n);
    EXPECT_EQ(got, data);
}

TEST(CByteQueue, RecycleSettingChangesOnlyWithoutBuffers)
{
    CByteQueue q;
    EXPECT_TRUE(q.RecycleBuffers());
    const auto big = Bytes(40000, 0);
    q.AddData(big.data(), 40000);
    std::vector<unsigned char> out(40000);
    q.GetData(out.data(), 40000);
    ASSERT_EQ(CByteQueueInspector::Buffers(q).size(), 1u) << "an emptied, recycled buffer";
    q.SetRecycleBuffers(false);
    EXPECT_TRUE(q.RecycleBuffers());
    q.RemoveEverything();
    EXPECT_TRUE(CByteQueueInspector::Buffers(q).empty());
    q.SetRecycleBuffers(false);
    EXPECT_FALSE(q.RecycleBuffers());
    q.AddData(big.data(), 40000);
    q.GetData(out.data(), 40000);
    EXPECT_TRUE(CByteQueueInspector::Buffers(q).empty());
}

TEST(CByteQueue, EmptyQueueAndBadArguments)
{
    CByteQueue q;
    EXPECT_EQ(q.TotalBytesAvailable(), 0u);
    unsigned char dest[4] = {9, 9, 9, 9};
    EXPECT_EQ(q.GetData(dest, 4), 0u);
    EXPECT_EQ(dest[0], 9);
    EXPECT_FALSE(q.AddData(nullptr, 4));
    EXPECT_FALSE(q.AddData(dest, 0));
    q.AddData(dest, 4);
    EXPECT_EQ(q.GetData(nullptr, 4), 0u);
    EXPECT_EQ(q.GetData(dest, 0), 0u);
    EXPECT_EQ(q.MinRecycleBufferSize(), 32000u);
    q.SetMaxRecycleBufferSize(5);
    EXPECT_EQ(q.MaxRecycleBufferSize(), 1000000u);
}

TEST(CByteQueue, CopyHoldsOnlyTheUnreadBytes)
{
    CByteQueue q;
    const auto data = Bytes(50, 0);
    q.AddData(data.data(), 50);
    unsigned char skip[20];
    q.GetData(skip, 20);
    CByteQueue copy(q);
    auto buffers = CByteQueueInspector::Buffers(copy);
    ASSERT_EQ(buffers.size(), 1u);
    EXPECT_EQ(buffers[0].size, 30u);
    unsigned char rest[30];
    EXPECT_EQ(copy.GetData(rest, 30), 30u);
    EXPECT_TRUE(std::equal(rest, rest + 30, data.begin() + 20));
    EXPECT_EQ(q.TotalBytesAvailable(), 30u) << "the source is untouched";
}

TEST(CByteQueue, ProducerAndConsumerThreadsKeepTheOrder)
{
    CByteQueue q;
    constexpr int kBlocks = 200;
    constexpr DWORD kBlock = 33000;   // recyclable size
    std::thread producer([&] {
        std::vector<unsigned char> block(kBlock);
        for (int b = 0; b < kBlocks; ++b)
        {
            for (DWORD i = 0; i < kBlock; ++i)
                block[i] = static_cast<unsigned char>((b * 131 + i) & 0xFF);
            while (!q.AddData(block.data(), kBlock))
            {
            }
        }
    });
    std::vector<unsigned char> buffer(7000);
    std::size_t total = 0;
    bool inOrder = true;
    while (total < static_cast<std::size_t>(kBlocks) * kBlock)
    {
        const DWORD n = q.GetData(buffer.data(), static_cast<DWORD>(buffer.size()));
        for (DWORD i = 0; i < n; ++i)
        {
            const std::size_t at = total + i;
            const auto b = static_cast<int>(at / kBlock);
            const auto expected = static_cast<unsigned char>((b * 131 + at % kBlock) & 0xFF);
            inOrder = inOrder && buffer[i] == expected;
        }
        total += n;
        if (n == 0)
            std::this_thread::yield();
    }
    producer.join();
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(q.TotalBytesAvailable(), 0u);
}
