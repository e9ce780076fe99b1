#include "text/GuiSystemTweaks.h"

#include "fileutil/Log.h"
#include "platform/registry.h"
#include "platform/win32/shellapi.h"
#include "platform/win32/winuser.h"
#include "text/GuiUtilities.h"
#include "tonehub/plugins/CVstPlugInInventory.h"

#include <juce_core/juce_core.h>

#include <string>

namespace
{
DiscLabelToolLauncher* gLabelTool = nullptr;
CVstPlugInInventory* (*gInventoryQuery)() = nullptr;

// A string value, or empty when missing or not a string.
std::string ReadString(HKEY key, const char* name)
{
    char buffer[1024] = {};
    DWORD type = 0;
    DWORD size = sizeof buffer - 1;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return {};
    buffer[std::min<DWORD>(size, sizeof buffer - 1)] = '\0';
    return buffer;
}

bool WriteString(HKEY key, const char* name, const std::string& value)
{
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
}
}

void SetCDAutoPlay(bool enable)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, "AudioCD\\Shell\\Play\\Command", 0, KEY_READ | KEY_WRITE, &key) !=
        ERROR_SUCCESS)
        return;
    if (enable)
    {
        const std::string old = ReadString(key, "CDBOldDefault");
        if (!old.empty())
        {
            if (WriteString(key, "", old))
                Log("Enabled Auto Play for CD");
            RegDeleteValueA(key, "CDBOldDefault");
        }
    }
    else
    {
        const std::string current = ReadString(key, "");
        if (!current.empty() && WriteString(key, "CDBOldDefault", current) && WriteString(key, "", ""))
            Log("Disabled Auto Play for CD");
    }
    RegCloseKey(key);
}

void EnableScreenSaverAndPowerOff(bool enable)
{
    const UINT flag = enable ? TRUE : FALSE;
    SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, flag, nullptr, SPIF_SENDCHANGE);
    SystemParametersInfoA(SPI_SETPOWEROFFACTIVE, flag, nullptr, SPIF_SENDCHANGE);
    SystemParametersInfoA(SPI_SETLOWPOWERACTIVE, flag, nullptr, SPIF_SENDCHANGE);
}

void AddToRecentDocs(const char* path)
{
    if (path == nullptr || *path == '\0')
        return;
    try
    {
        for (const std::string& listed : pv::win32::RecentDocuments())
            if (listed == path)
            {
                pv::win32::RemoveRecentDocument(listed);
                break;
            }
    }
    catch (const std::exception& e)
    {
        LogFmtA("Exception {%s} caught adding save project to Windows Recent Document List.", e.what());
    }
    catch (...)
    {
        Log("Exception caught retrieving Windows Recent Document List.");
    }
    SHAddToRecentDocs(SHARD_PATHA, path);
}

void SetDiscLabelToolLauncher(DiscLabelToolLauncher* launcher) { gLabelTool = launcher; }

void OpenDiscLabelTool(int, int)
{
    if (gLabelTool == nullptr)
    {
        Log("OpenDiscLabelTool: no CD-writing service is present");
        return;
    }
    gLabelTool->OpenLabelTool(GetMainWindowHandle());
}

void SetPluginInventoryQuery(CVstPlugInInventory* (*query)()) { gInventoryQuery = query; }

void AddMostRecentPalaveenVersionToVSTPath()
{
    AddMostRecentPalaveenVersionToVSTPath(gInventoryQuery != nullptr ? gInventoryQuery() : nullptr);
}

void AddMostRecentPalaveenVersionToVSTPath(CVstPlugInInventory* inventory)
{
    if (inventory == nullptr)
        return;
    juce::StringArray folders;
    inventory->LoadVSTDirectories(folders);

    HKEY software = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_READ, &software) != ERROR_SUCCESS)
        return;
    HKEY maker = nullptr;
    if (RegOpenKeyExA(software, "WOW6432Node\\Orvendale", 0, KEY_READ, &maker) != ERROR_SUCCESS &&
        RegCreateKeyExA(software, "Orvendale", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ, nullptr, &maker,
                        nullptr) != ERROR_SUCCESS)
    {
        RegCloseKey(software);
        return;
    }
    std::string install;
    for (const char* version : {"Palaveen9", "Palaveen8", "Palaveen7", "Palaveen6", "Palaveen5"})
    {
        HKEY key = nullptr;
        if (RegOpenKeyExA(maker, version, 0, KEY_READ, &key) != ERROR_SUCCESS)
            continue;
        for (const char* value : {"InstallFolder64", "InstallFolder32", "InstallFolder"})
        {
            install = ReadString(key, value);
            if (!install.empty())
                break;
        }
        RegCloseKey(key);
        break;
    }
    RegCloseKey(maker);
    RegCloseKey(software);
    if (install.empty())
        return;

    const juce::File folder(juce::String(install).replaceCharacter('\\', '/'));
    const juce::File vst = folder.getChildFile("VST");
    if (!folder.isDirectory() || !vst.isDirectory())
        return;
    const juce::String path = vst.getFullPathName() + "/";
    if (folders.contains(path))
        return;
    folders.add(path);
    juce::Logger::writeToLog("AddMostRecentPalaveenVersionToVSTPath() added '" + path + "' to vst path");
    inventory->SaveVSTDirectories(folders);
}
