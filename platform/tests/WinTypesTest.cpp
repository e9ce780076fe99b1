#include "platform/lasterror.h"
#include "platform/wintypes.h"

#include <gtest/gtest.h>
#include <thread>

TEST(WinTypes, ColorrefKeepsRedInTheLowByte)
{
    const COLORREF c = RGB(0x12, 0x34, 0x56);
    EXPECT_EQ(c, 0x563412u);
    EXPECT_EQ(GetRValue(c), 0x12);
    EXPECT_EQ(GetGValue(c), 0x34);
    EXPECT_EQ(GetBValue(c), 0x56);
}

TEST(LastError, IsPerThread)
{
    SetLastError(0x20000080);
    DWORD other = 1;
    std::thread t([&] {
        other = GetLastError();
        SetLastError(7);
    });
    t.join();
    EXPECT_EQ(other, 0u);
    EXPECT_EQ(GetLastError(), 0x20000080u);
}
