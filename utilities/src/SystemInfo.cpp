#include "utilities/SystemInfo.h"

#include "fileutil/CRegKey.h"
#include "fileutil/Log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/utsname.h>

namespace
{
constexpr int kOtherSystem = 8;
}

int CPUSpeed()
{
    if (FILE* f = std::fopen("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", "r"))
    {
        unsigned long kHz = 0;
        const bool read = std::fscanf(f, "%lu", &kHz) == 1;
        std::fclose(f);
        if (read && kHz > 0)
            return static_cast<int>((kHz + 500) / 1000);
    }
    FILE* f = std::fopen("/proc/cpuinfo", "r");
    if (!f)
        return 0;
    char line[512];
    int mhz = 0;
    while (std::fgets(line, sizeof(line), f))
    {
        if (std::strncmp(line, "cpu MHz", 7) != 0)
            continue;
        if (const char* colon = std::strchr(line, ':'))
            mhz = static_cast<int>(std::strtod(colon + 1, nullptr) + 0.5);
        break;
    }
    std::fclose(f);
    return mhz;
}

int GetWindowsSystemVersion(char* description)
{
    if (description)
    {
        utsname name{};
        char text[128];
        if (uname(&name) == 0)
            std::snprintf(text, sizeof(text), "%.40s %.60s (%.20s)\n", name.sysname, name.release, name.machine);
        else
            std::snprintf(text, sizeof(text), "Unknown system\n");
        std::strcat(description, text);
    }
    return kOtherSystem;
}

bool OSIsNativeUnicode() { return GetWindowsSystemVersion(nullptr) > 4; }

bool SystemUsesXPThemes()
{
    if (GetWindowsSystemVersion(nullptr) < 7)
        return false;
    CRegKey user(HKEY_CURRENT_USER);
    std::unique_ptr<CRegKey> effects(user.GetSubKey("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\VisualEffects"));
    return !effects || effects->GetKeyNum("VisualFXSetting") != 2;
}

bool SystemUsesAeroThemes()
{
    Log("SystemUsesAeroThemes() enter");
    const bool composition = false;
    LogFmtA("SystemUsesAeroThemes returns %d", composition ? 1 : 0);
    return composition;
}
