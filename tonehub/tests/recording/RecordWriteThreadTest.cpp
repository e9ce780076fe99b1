// The record write thread writes every queued block in order, signals done
// events after the block, drains on close and refuses work once ended.
#include "tonehub/mixer/RecordWriteThread.h"

#include "tonehub/sounds/CConv2FileObj.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace
{
// An encoder that keeps what it is given and takes its time.
class SlowCollector : public CConv2FileObj
{
public:
    LONG WriteStreamData(void* data, DWORD bytes, DWORD* consumed) override
    {
        Sleep(1);
        std::lock_guard<std::mutex> guard(mMutex);
        const auto* p = static_cast<const unsigned char*>(data);
        mBytes.insert(mBytes.end(), p, p + bytes);
        if (consumed)
            *consumed = bytes;
        return failing ? -1 : static_cast<LONG>(bytes);
    }
    size_t Collected()
    {
        std::lock_guard<std::mutex> guard(mMutex);
        return mBytes.size();
    }
    std::vector<unsigned char> Bytes()
    {
        std::lock_guard<std::mutex> guard(mMutex);
        return mBytes;
    }
    std::atomic<bool> failing{false};

private:
    std::mutex mMutex;
    std::vector<unsigned char> mBytes;
};
} // namespace

TEST(RecordWriteThread, CloseWritesEveryQueuedBlockInOrder)
{
    SlowCollector encoder;
    RecordWriteThread thread;
    std::vector<unsigned char> expected;
    for (int block = 0; block < 100; ++block)
    {
        unsigned char data[64];
        for (int i = 0; i < 64; ++i)
            data[i] = static_cast<unsigned char>(block + i);
        expected.insert(expected.end(), data, data + 64);
        ASSERT_TRUE(thread.AddWriteEvent(nullptr, &encoder, data, 64, nullptr, nullptr));
    }
    thread.CloseWriteEvents();
    EXPECT_TRUE(thread.IsFinished());
    EXPECT_EQ(expected, encoder.Bytes());
    EXPECT_EQ(0, thread.GetFailedWriteCount());
    unsigned char late[4] = {};
    EXPECT_FALSE(thread.AddWriteEvent(nullptr, &encoder, late, 4, nullptr, nullptr));
}

TEST(RecordWriteThread, DoneEventAndFlushFollowTheWrites)
{
    SlowCollector encoder;
    RecordWriteThread thread;
    unsigned char data[32] = {};
    for (int i = 0; i < 20; ++i)
        thread.AddWriteEvent(nullptr, &encoder, data, 32, nullptr, nullptr);
    HANDLE done = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    thread.AddWriteEvent(nullptr, &encoder, data, 32, nullptr, done);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(done, 10000));
    EXPECT_EQ(21u * 32, encoder.Collected());
    CloseHandle(done);
    for (int i = 0; i < 20; ++i)
        thread.AddWriteEvent(nullptr, &encoder, data, 32, nullptr, nullptr);
    thread.FlushEvents();
    EXPECT_EQ(41u * 32, encoder.Collected());
}

TEST(RecordWriteThread, FailedWritesAreCountedPerRecording)
{
    SlowCollector encoder;
    encoder.failing = true;
    const int takeA = 0;
    const int takeB = 0;
    {
        RecordWriteThread thread;
        unsigned char data[16] = {};
        thread.AddWriteEvent(nullptr, &encoder, data, 16, nullptr, nullptr, &takeA);
        thread.AddWriteEvent(nullptr, &encoder, data, 16, nullptr, nullptr, &takeA);
        thread.CloseWriteEvents();
        EXPECT_EQ(2, thread.GetFailedWriteCount());
        EXPECT_TRUE(thread.HasWriteFailed(&takeA));
        EXPECT_FALSE(thread.HasWriteFailed(&takeB));
    }
}
