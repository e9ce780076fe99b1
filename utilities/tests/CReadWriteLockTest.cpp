#include "utilities/CReadWriteLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

class CReadWriteLockInspector
{
public:
    // True while some other thread holds the writer lock (a writer writing or
    // waiting for the readers to leave).
    static bool WriterLockTaken(CReadWriteLock& lock)
    {
        if (!TryEnterCriticalSection(&lock.m_writerLock))
            return true;
        LeaveCriticalSection(&lock.m_writerLock);
        return false;
    }
};

namespace
{
void WaitUntilAWriterHoldsTheWriterLock(CReadWriteLock& lock)
{
    while (!CReadWriteLockInspector::WriterLockTaken(lock))
        std::this_thread::yield();
}
}

TEST(CReadWriteLock, ReadersShareTheLock)
{
    CReadWriteLock lock;
    constexpr int kReaders = 4;
    std::atomic<int> inside{0};
    HANDLE allInside = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::vector<std::thread> readers;
    for (int i = 0; i < kReaders; ++i)
    {
        readers.emplace_back([&] {
            lock.ReadLock();
            if (++inside == kReaders)
                SetEvent(allInside);
            // Every reader stays until all of them are inside together.
            WaitForSingleObject(allInside, INFINITE);
            lock.ReadUnlock();
        });
    }
    for (auto& t : readers)
        t.join();
    EXPECT_EQ(inside.load(), kReaders);
    CloseHandle(allInside);
}

TEST(CReadWriteLock, WriteLockReturnsOnlyAfterTheLastReadUnlock)
{
    CReadWriteLock lock;
    std::atomic<int> readersInside{0};

    lock.ReadLock();
    ++readersInside;
    std::promise<void> secondIn, secondGo;
    std::thread second([&] {
        lock.ReadLock();
        ++readersInside;
        secondIn.set_value();
        secondGo.get_future().wait();
        --readersInside;
        lock.ReadUnlock();
    });
    secondIn.get_future().wait();

    auto writer = std::async(std::launch::async, [&] {
        lock.WriteLock();
        const int seen = readersInside.load();
        lock.WriteUnlock();
        return seen;
    });
    WaitUntilAWriterHoldsTheWriterLock(lock);
    secondGo.set_value();
    second.join();
    --readersInside;
    lock.ReadUnlock();
    EXPECT_EQ(writer.get(), 0);
}

TEST(CReadWriteLock, AReaderArrivingWhileAWriterWaitsGoesAfterTheWriter)
{
    CReadWriteLock lock;
    std::atomic<bool> written{false};
    lock.ReadLock();
    std::thread writer([&] {
        lock.WriteLock();
        written = true;
        lock.WriteUnlock();
    });
    WaitUntilAWriterHoldsTheWriterLock(lock);

    std::promise<void> readerStarting;
    auto lateReader = std::async(std::launch::async, [&] {
        readerStarting.set_value();
        lock.ReadLock();
        const bool sawWrite = written.load();
        lock.ReadUnlock();
        return sawWrite;
    });
    readerStarting.get_future().wait();
    lock.ReadUnlock();
    writer.join();
    EXPECT_TRUE(lateReader.get()) << "a stream of readers must not pass a waiting writer";
}

TEST(CReadWriteLock, WriterMayReadInsideItsWrite)
{
    CReadWriteLock lock;
    lock.WriteLock();
    lock.ReadLock();
    lock.ReadUnlock();
    lock.WriteUnlock();
    EXPECT_FALSE(CReadWriteLockInspector::WriterLockTaken(lock));
    std::async(std::launch::async, [&] {
        lock.ReadLock();
        lock.ReadUnlock();
        lock.WriteLock();
        lock.WriteUnlock();
    }).get();
}
