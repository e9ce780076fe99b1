#include "platform/lasterror.h"
#include "platform/winsync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
// Runs fn on another thread and waits for it.
template <typename Fn>
void OnOtherThread(Fn fn)
{
    std::thread t(fn);
    t.join();
}
}

TEST(CriticalSection, IsRecursiveAndExcludesOtherThreads)
{
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    EnterCriticalSection(&cs);
    EXPECT_TRUE(TryEnterCriticalSection(&cs)) << "the owner may enter again";

    BOOL otherGot = TRUE;
    OnOtherThread([&] { otherGot = TryEnterCriticalSection(&cs); });
    EXPECT_FALSE(otherGot);

    LeaveCriticalSection(&cs);
    OnOtherThread([&] { otherGot = TryEnterCriticalSection(&cs); });
    EXPECT_FALSE(otherGot) << "one Leave per Enter: still held once";

    LeaveCriticalSection(&cs);
    OnOtherThread([&] {
        otherGot = TryEnterCriticalSection(&cs);
        if (otherGot)
            LeaveCriticalSection(&cs);
    });
    EXPECT_TRUE(otherGot);
    DeleteCriticalSection(&cs);
}

// Contended use: threads that nest the section and sleep on it lose no
// increments; a thread leaving a section it does not hold changes nothing.
TEST(CriticalSection, ContendedNestedUseLosesNothing)
{
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    long counter = 0;
    constexpr int kThreads = 6, kRounds = 20000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i)
            {
                EnterCriticalSection(&cs);
                EnterCriticalSection(&cs);
                const long seen = counter;
                if (i % 97 == 0)
                    std::this_thread::yield(); // let others pile up on the word
                counter = seen + 1;
                LeaveCriticalSection(&cs);
                LeaveCriticalSection(&cs);
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(counter, long(kThreads) * kRounds);

    EnterCriticalSection(&cs);
    OnOtherThread([&] { LeaveCriticalSection(&cs); });
    BOOL otherGot = TRUE;
    OnOtherThread([&] { otherGot = TryEnterCriticalSection(&cs); });
    EXPECT_FALSE(otherGot) << "a Leave by another thread does not release the owner's hold";
    LeaveCriticalSection(&cs);
    DeleteCriticalSection(&cs);
}

TEST(Event, ManualResetStaysSignalledUntilReset)
{
    HANDLE e = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(SetEvent(e));
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ResetEvent(e));
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(CloseHandle(e));
}

TEST(Event, AutoResetLetsOneWaitThroughPerSignal)
{
    HANDLE e = CreateEventA(nullptr, FALSE, TRUE, "");
    ASSERT_NE(e, nullptr) << "an empty name is unnamed";
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
    CloseHandle(e);
}

TEST(Event, AutoResetReleasesExactlyOneOfTwoWaiters)
{
    HANDLE gate = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    HANDLE passed = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    std::atomic<int> through{0};
    auto waiter = [&] {
        EXPECT_EQ(WaitForSingleObject(gate, INFINITE), WAIT_OBJECT_0);
        ++through;
        SetEvent(passed);
    };
    std::thread a(waiter), b(waiter);

    SetEvent(gate);
    ASSERT_EQ(WaitForSingleObject(passed, INFINITE), WAIT_OBJECT_0);
    // The one signal was consumed by the waiter that passed.
    EXPECT_EQ(WaitForSingleObject(gate, 0), WAIT_TIMEOUT);
    EXPECT_EQ(through.load(), 1);

    SetEvent(gate);
    a.join();
    b.join();
    EXPECT_EQ(through.load(), 2);
    CloseHandle(gate);
    CloseHandle(passed);
}

TEST(Event, WaitTimesOutAfterAtLeastTheGivenTime)
{
    HANDLE e = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    const ULONGLONG start = GetTickCount64();
    EXPECT_EQ(WaitForSingleObject(e, 30), WAIT_TIMEOUT);
    EXPECT_GE(GetTickCount64() - start, 29u);
    CloseHandle(e);
}

TEST(Event, SetFromAnotherThreadWakesAnInfiniteWait)
{
    HANDLE e = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::thread setter([&] { SetEvent(e); });
    EXPECT_EQ(WaitForSingleObject(e, INFINITE), WAIT_OBJECT_0);
    setter.join();
    CloseHandle(e);
}

TEST(Event, BadArgumentsFailClearly)
{
    SetLastError(0);
    EXPECT_EQ(CreateEventA(nullptr, TRUE, FALSE, "Global\\shared"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
    EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
    EXPECT_FALSE(SetEvent(nullptr));
    EXPECT_FALSE(CloseHandle(nullptr));
}

TEST(Threads, IdsAreNonZeroAndPerThread)
{
    const DWORD mine = GetCurrentThreadId();
    DWORD other = 0;
    OnOtherThread([&] { other = GetCurrentThreadId(); });
    EXPECT_NE(mine, 0u);
    EXPECT_NE(other, 0u);
    EXPECT_NE(mine, other);
    EXPECT_EQ(GetCurrentThreadId(), mine);
}

TEST(Threads, TickCountsAreMonotonicAndAgree)
{
    const ULONGLONG a = GetTickCount64();
    const DWORD low = GetTickCount();
    const ULONGLONG b = GetTickCount64();
    EXPECT_LE(a, b);
    // The 32-bit count is the low half of the 64-bit one (unsigned difference, wraps).
    EXPECT_LE(low - static_cast<DWORD>(a), static_cast<DWORD>(b - a));
}
