#include "utilities/CLock.h"
#include "utilities/CSmartLock.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// What TryToLock answers on another thread (which releases what it got).
int TryFromOtherThread(CLock& lock)
{
    int result = -1;
    std::thread t([&] {
        result = lock.TryToLock();
        if (result)
            lock.Unlock();
    });
    t.join();
    return result;
}

class Guarded : public CLock
{
public:
    CRITICAL_SECTION* Section() { return GetCriticalSection(); }
};
}

TEST(CLock, TryToLockIsRecursiveAndNeedsOneUnlockEach)
{
    CLock lock;
    EXPECT_NE(lock.TryToLock(), 0);
    EXPECT_NE(lock.TryToLock(), 0) << "the holder may take it again";
    EXPECT_EQ(TryFromOtherThread(lock), 0);
    lock.Unlock();
    EXPECT_EQ(TryFromOtherThread(lock), 0) << "still held once";
    lock.Unlock();
    EXPECT_NE(TryFromOtherThread(lock), 0);
}

TEST(CLock, LockAndUnlockNest)
{
    CLock lock;
    lock.Lock();
    lock.Lock();
    lock.Unlock();
    EXPECT_EQ(TryFromOtherThread(lock), 0);
    lock.Unlock();
    EXPECT_NE(TryFromOtherThread(lock), 0);
}

TEST(CLock, ACopyHasALockOfItsOwn)
{
    CLock original;
    original.Lock();
    CLock copy(original);
    EXPECT_NE(TryFromOtherThread(copy), 0);
    EXPECT_EQ(TryFromOtherThread(original), 0);
    copy = original;
    EXPECT_NE(TryFromOtherThread(copy), 0);
    original.Unlock();
}

TEST(CSmartLock, GuardsForItsScopeAndNests)
{
    Guarded lock;
    {
        CSmartLock outer(&lock);
        {
            CSmartLock inner(lock.Section());
            EXPECT_EQ(TryFromOtherThread(lock), 0);
        }
        EXPECT_EQ(TryFromOtherThread(lock), 0) << "the outer guard still holds it";
    }
    EXPECT_NE(TryFromOtherThread(lock), 0);
}

TEST(CSmartLock, NullGuardsNothing)
{
    CSmartLock a(static_cast<CRITICAL_SECTION*>(nullptr));
    CSmartLock b(static_cast<CLock*>(nullptr));
    SUCCEED();
}

TEST(CLock, PointerToTheLockIsItsCriticalSection)
{
    Guarded lock;
    EXPECT_EQ(static_cast<void*>(lock.Section()), static_cast<void*>(static_cast<CLock*>(&lock)));
}
