#include "StartupHelpers.h"

#include "fileutil/MyInternetAccess.h"
#include "platform/folders.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sys/stat.h>

#ifndef PALAVEEN_PRODUCT_VERSION
#define PALAVEEN_PRODUCT_VERSION "10.0.0.0"
#endif

namespace pvstart
{
int BuildNumberFromVersion(int major, int minor, int third, int fourth)
{
    (void)minor;
    return major * 10000 + third * 100 + fourth;
}

int BuildNumberFromVersionText(const std::string& version)
{
    int parts[4] = {};
    char tail = 0;
    if (std::sscanf(version.c_str(), "%d.%d.%d.%d%c", &parts[0], &parts[1], &parts[2], &parts[3], &tail) != 4)
        return 0;
    for (int part : parts)
        if (part < 0)
            return 0;
    return BuildNumberFromVersion(parts[0], parts[1], parts[2], parts[3]);
}

const char* ProgramVersionText() { return PALAVEEN_PRODUCT_VERSION; }

int FontAdjustFromText(const std::string& key, const std::string& text)
{
    if (text.empty())
        return 2;
    if (text == key)
        return 0;
    return std::atoi(text.c_str());
}

int AdjustedFontHeight(int baseHeight, int fontAdjust) { return baseHeight + fontAdjust; }

bool FaceSays(const std::string& face, const char* word)
{
    std::string lower = face;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find(word) != std::string::npos;
}

ProgramFolders MakeProgramFolders()
{
    ProgramFolders folders;
    folders.program = pv::ExecutableFolder();
    folders.commonData = folders.program;
    folders.userData = pv::UserDataFolder();
    folders.logs = folders.userData.empty() ? std::string() : folders.userData + "/Logs";
    if (!folders.logs.empty())
        mkdir(folders.logs.c_str(), 0700);
    return folders;
}
}

namespace pvstart
{
std::string MakeWindowTitle(const std::string& nameAndVersion, const std::string& suffix,
                            const std::string& projectPath, bool testServer, bool dirty)
{
    std::string title = nameAndVersion + suffix;
    if (!projectPath.empty())
    {
        const size_t slash = projectPath.find_last_of("/\\");
        title += " - " + (slash == std::string::npos ? projectPath : projectPath.substr(slash + 1));
    }
    if (testServer)
        title += " [USING TEST SERVER]";
    if (dirty)
        title += " *";
    return title;
}

std::string GetProgramNameAndVersion() { return std::string("Palaveen 10 (") + ProgramVersionText() + ")"; }
}

namespace pvstart
{
MyInternetAccess& ProgramInternetAccess()
{
    static MyInternetAccess access;
    return access;
}

bool OpenInternetAccess()
{
    static std::mutex lock;
    std::lock_guard<std::mutex> g(lock);
    MyInternetAccess& access = ProgramInternetAccess();
    if (!access.IsOpen())
        access.Open(GetProgramNameAndVersion().substr(0, 255).c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr);
    return access.IsOpen();
}

juce::String GetCommonDataFolderString() { return juce::String::fromUTF8(MakeProgramFolders().commonData.c_str()); }
}
