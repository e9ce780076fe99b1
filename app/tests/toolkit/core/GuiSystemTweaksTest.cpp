// Desktop integration: the CD AutoPlay command kept and restored in the
// registry, the screen-saver switches, the recent-documents list and the VST
// folder of an earlier installed version.
#include "text/GuiSystemTweaks.h"

#include "TestEnv.h"

#include "platform/registry.h"
#include "platform/win32/shellapi.h"
#include "platform/win32/winuser.h"
#include "tonehub/plugins/CVstPlugInInventory.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace
{
std::string ReadValue(HKEY root, const char* path, const char* name, bool& exists)
{
    HKEY key = nullptr;
    exists = false;
    if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return {};
    char buffer[256] = {};
    DWORD size = sizeof buffer;
    DWORD type = 0;
    exists = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    return exists ? std::string(buffer) : std::string();
}

void WriteValue(HKEY root, const char* path, const char* name, const std::string& value)
{
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS,
              RegCreateKeyExA(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr));
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
    RegCloseKey(key);
}

constexpr const char* kAutoPlayKey = "AudioCD\\Shell\\Play\\Command";
}

TEST(SystemTweaks, CDAutoPlayIsKeptAsideAndRestored)
{
    pvtest::IsolatedHome home;
    SetCDAutoPlay(false);  // no key: nothing happens
    bool exists = false;
    ReadValue(HKEY_CLASSES_ROOT, kAutoPlayKey, "", exists);
    EXPECT_FALSE(exists);

    WriteValue(HKEY_CLASSES_ROOT, kAutoPlayKey, "", "player.exe /play %1");
    SetCDAutoPlay(false);
    EXPECT_EQ("", ReadValue(HKEY_CLASSES_ROOT, kAutoPlayKey, "", exists));
    EXPECT_EQ("player.exe /play %1", ReadValue(HKEY_CLASSES_ROOT, kAutoPlayKey, "CDBOldDefault", exists));
    SetCDAutoPlay(false);  // already off: the kept command stays
    EXPECT_EQ("player.exe /play %1", ReadValue(HKEY_CLASSES_ROOT, kAutoPlayKey, "CDBOldDefault", exists));
    // The classes root is the machine's "SOFTWARE\Classes".
    EXPECT_EQ("player.exe /play %1",
              ReadValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\AudioCD\\Shell\\Play\\Command", "CDBOldDefault",
                        exists));

    SetCDAutoPlay(true);
    EXPECT_EQ("player.exe /play %1", ReadValue(HKEY_CLASSES_ROOT, kAutoPlayKey, "", exists));
    ReadValue(HKEY_CLASSES_ROOT, kAutoPlayKey, "CDBOldDefault", exists);
    EXPECT_FALSE(exists);
}

TEST(SystemTweaks, ScreenSaverSwitchesGoTogether)
{
    for (bool enable : {false, true})
    {
        EnableScreenSaverAndPowerOff(enable);
        for (UINT query : {SPI_GETSCREENSAVEACTIVE, SPI_GETLOWPOWERACTIVE, SPI_GETPOWEROFFACTIVE})
        {
            BOOL on = !enable;
            ASSERT_TRUE(SystemParametersInfoA(query, 0, &on, 0));
            EXPECT_EQ(enable ? TRUE : FALSE, on) << query;
        }
    }
}

TEST(SystemTweaks, ARecentDocumentIsListedOnceAtTheTop)
{
    pvtest::IsolatedHome home;
    const std::string a = home.path() + "/songs/first song.pvp";
    const std::string b = home.path() + "/songs/second.pvp";
    AddToRecentDocs(a.c_str());
    AddToRecentDocs(b.c_str());
    EXPECT_EQ((std::vector<std::string>{b, a}), pv::win32::RecentDocuments());
    AddToRecentDocs(a.c_str());
    EXPECT_EQ((std::vector<std::string>{a, b}), pv::win32::RecentDocuments());
    // The list is the desktop's: an xbel file other programs read.
    auto xml = juce::XmlDocument::parse(juce::File(pv::win32::RecentDocumentsFile()));
    ASSERT_NE(nullptr, xml);
    EXPECT_EQ(2, xml->getNumChildElements());
    EXPECT_TRUE(xml->getChildElement(0)->getStringAttribute("href").startsWith("file:///"));
    EXPECT_TRUE(pv::win32::RemoveRecentDocument(b));
    EXPECT_EQ(std::vector<std::string>{a}, pv::win32::RecentDocuments());
}

TEST(SystemTweaks, TheNewestEarlierVersionsVSTFolderIsAddedOnce)
{
    pvtest::IsolatedHome home;
    CVstPlugInInventory inventory;
    AddMostRecentPalaveenVersionToVSTPath(nullptr);  // no engine: nothing
    const std::string older = home.path() + "/old7";
    const std::string newer = home.path() + "/old8";
    std::filesystem::create_directories(older + "/VST");
    std::filesystem::create_directories(newer + "/VST");
    WriteValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvendale\\Palaveen7", "InstallFolder", older);
    WriteValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvendale\\Palaveen8", "InstallFolder32", newer);

    AddMostRecentPalaveenVersionToVSTPath(&inventory);
    AddMostRecentPalaveenVersionToVSTPath(&inventory);
    juce::StringArray folders;
    inventory.LoadVSTDirectories(folders);
    const juce::String expected = juce::String(newer) + "/VST/";
    EXPECT_EQ(1, std::count(folders.begin(), folders.end(), expected));
    EXPECT_FALSE(folders.contains(juce::String(older) + "/VST/"));
}
