// Machine facts: CPU load readings, version code and text, theme settings.
#include "utilities/CCpuUsage.h"
#include "utilities/CMyArrayList.h"
#include "utilities/SystemInfo.h"

#include "fileutil/CRegKey.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sys/utsname.h>
#include <unistd.h>

TEST(CpuUsage, FirstReadingIsZeroThenAPercentage)
{
    CCpuUsage system;
    EXPECT_EQ(0, system.GetCpuUsage());
    volatile double sink = 0;
    for (int i = 0; i < 2000000; ++i)
        sink = sink + i * 0.5;
    const int load = system.GetCpuUsage();
    EXPECT_GE(load, 0);
    EXPECT_LE(load, 100);

    CCpuUsage self;
    CMyArrayList others;
    others.AppendToTail(reinterpret_cast<void*>(static_cast<std::uintptr_t>(getpid())), 0);
    EXPECT_EQ(0, self.GetCpuUsage(static_cast<unsigned long>(getpid()), &others));
    for (int i = 0; i < 5000000; ++i)
        sink = sink + i * 0.5;
    EXPECT_GE(self.GetCpuUsage(static_cast<unsigned long>(getpid()), nullptr), 0);

    CCpuUsage named;
    EXPECT_EQ(0, named.GetCpuUsage("no-such-process-name"));
    EXPECT_EQ(0, named.GetCpuUsage("no-such-process-name"));  // nothing to measure: never negative
    EXPECT_EQ(1, system.EnablePerformaceCounters(1));
    CCpuUsage copy(system);
    EXPECT_GE(copy.GetCpuUsage(), 0);
}

TEST(SystemVersion, CodeEightAndTheKernelText)
{
    EXPECT_EQ(8, GetWindowsSystemVersion(nullptr));
    char text[256] = "OS: ";
    EXPECT_EQ(8, GetWindowsSystemVersion(text));
    utsname name{};
    ASSERT_EQ(0, uname(&name));
    EXPECT_EQ(std::string("OS: ") + name.sysname + " " + name.release + " (" + name.machine + ")\n", text);
    EXPECT_TRUE(OSIsNativeUnicode());
    EXPECT_GE(CPUSpeed(), 0);
    EXPECT_FALSE(SystemUsesAeroThemes());
}

TEST(SystemVersion, ThemesFollowTheVisualEffectsSetting)
{
    pvtest::IsolatedHome home;
    EXPECT_TRUE(SystemUsesXPThemes());  // no such key
    CRegKey user(HKEY_CURRENT_USER);
    std::unique_ptr<CRegKey> key(user.CreateSubKey("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\VisualEffects"));
    ASSERT_NE(nullptr, key);
    key->SetKeyNum("VisualFXSetting", 2);
    EXPECT_FALSE(SystemUsesXPThemes());
    key->SetKeyNum("VisualFXSetting", 1);
    EXPECT_TRUE(SystemUsesXPThemes());
}
