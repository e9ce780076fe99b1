#include "utilities/CSlipLock.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace
{
// Holds the lock on its own thread until released.
class Holder
{
public:
    explicit Holder(CSlipLock& lock) : m_lock(lock)
    {
        std::promise<void> held;
        auto heldFuture = held.get_future();
        m_thread = std::thread([this, &held] {
            m_lock.Lock();
            held.set_value();
            m_release.get_future().wait();
            m_lock.Unlock();
        });
        heldFuture.wait();
    }
    ~Holder()
    {
        Release();
    }
    void Release()
    {
        if (m_thread.joinable())
        {
            m_release.set_value();
            m_thread.join();
        }
    }

private:
    CSlipLock& m_lock;
    std::promise<void> m_release;
    std::thread m_thread;
};

template <typename Fn>
auto OnOtherThread(Fn fn)
{
    return std::async(std::launch::async, fn).get();
}
}

TEST(CSlipLock, RequestLockTakesAFreeLockAndNestsForItsOwner)
{
    CSlipLock lock;
    EXPECT_TRUE(lock.RequestLock());
    EXPECT_TRUE(lock.RequestLock()) << "the owner's depth rises";
    lock.Unlock();
    EXPECT_FALSE(OnOtherThread([&] { return lock.RequestLock(); })) << "one more Unlock is owed";
    lock.Unlock();
    EXPECT_TRUE(OnOtherThread([&] {
        const bool got = lock.RequestLock();
        if (got)
            lock.Unlock();
        return got;
    }));
}

TEST(CSlipLock, RequestLockFailsAtOnceWhileAnotherThreadHoldsIt)
{
    CSlipLock lock;
    Holder holder(lock);
    EXPECT_FALSE(lock.RequestLock());
    holder.Release();
    EXPECT_TRUE(lock.RequestLock());
    lock.Unlock();
}

TEST(CSlipLock, LockWithTimeoutGivesUpAndLeavesTheOwnerAlone)
{
    CSlipLock lock;
    Holder holder(lock);
    const ULONGLONG start = GetTickCount64();
    EXPECT_FALSE(lock.LockWithTimeout(40));
    EXPECT_GE(GetTickCount64() - start, 39u);
    // Unlock by a thread that does not own it changes nothing.
    lock.Unlock();
    EXPECT_FALSE(lock.RequestLock());
    holder.Release();
    EXPECT_TRUE(lock.LockWithTimeout(0));
    lock.Unlock();
}

TEST(CSlipLock, AWaiterGetsTheLockWhenItIsReleased)
{
    CSlipLock lock;
    lock.Lock();
    std::promise<void> waiting;
    auto waitingFuture = waiting.get_future();
    auto waiter = std::async(std::launch::async, [&] {
        waiting.set_value();
        const bool got = lock.LockWithTimeout(INFINITE);
        const DWORD me = GetCurrentThreadId();
        if (got)
            lock.Unlock();
        return got && me != 0;
    });
    waitingFuture.wait();
    lock.Unlock();
    EXPECT_TRUE(waiter.get());
}
