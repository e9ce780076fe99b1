#include "tonehub/effects/InstrumentLockManager.h"
#include "tonehub/effects/PluginPresetLocations.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace
{
namespace fs = std::filesystem;

// {01234567-89AB-CDEF-0123-456789ABCDEF}
const GUID kPlugin = {0x01234567, 0x89AB, 0xCDEF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
const GUID kPreset = {0xA1B2C3D4, 0x0102, 0x0304, {1, 2, 3, 4, 5, 6, 7, 8}};

std::string text(const juce::String& s)
{
    return s.toStdString();
}

PresetDescription description(const char* name, GUID guid)
{
    PresetDescription d{};
    std::strcpy(d.name, name);
    d.guid = guid;
    return d;
}
} // namespace

TEST(PluginPresetLocations, GuidTextForms)
{
    EXPECT_EQ(text(GetStringFromGUID(kPlugin)), "0123456789ABCDEF0123456789ABCDEF");
    // The same text as python's uuid.UUID('{01234567-89AB-CDEF-0123-456789ABCDEF}').hex.upper().
    EXPECT_EQ(GetGUIDFromString("01234567-89ab-cdef-0123-456789abcdef"), kPlugin);
    EXPECT_EQ(GetGUIDFromString("0123456789abcdef0123456789abcdef"), kPlugin);
    EXPECT_TRUE(IsNullGUID(GetGUIDFromString("")));
    EXPECT_EQ(text(GetStringFromGUID(GUID{})), std::string(32, '0'));
}

TEST(PluginPresetLocations, UserPresetDirectoryOfAPlugIn)
{
    EXPECT_EQ(text(GetUserPresetDirectory("/p/root", kPlugin, "My/Synth")),
              "/p/root/My[0x002F]Synth_01234567-89ab-cdef-0123-456789abcdef/");
    EXPECT_EQ(text(GetUserPresetDirectory("/p/root/", kPlugin, "")), "/p/root/01234567-89ab-cdef-0123-456789abcdef/");
    EXPECT_EQ(text(GetUserPresetDirectory("/p/root", GUID{}, "My/Synth")), "/p/root/");
}

TEST(PluginPresetLocations, PresetFilesAreFoundInEveryFolderOfThePlugIn)
{
    pvtest::TempDir root;
    const std::string g = text(GetStringFromGUID(kPreset));
    const std::string a = root.file("Synth A_01234567-89ab-cdef-0123-456789abcdef");
    const std::string b = root.file("deep/Synth B_01234567-89AB-CDEF-0123-456789ABCDEF");
    fs::create_directories(a);
    fs::create_directories(b + "/Pads");
    pvtest::writeFile(a + "/Other_" + std::string(32, '1') + ".presetv2", "x");
    pvtest::writeFile(a + "/" + g + ".presetv2.bak", "x");
    pvtest::writeFile(b + "/Pads/Warm Pad_" + g + ".presetv2", "x");

    const juce::StringArray folders = GetSourceFilePathsForPluginPresets(kPlugin, juce::String(root.path()));
    ASSERT_EQ(folders.size(), 2);
    EXPECT_EQ(text(folders[0]), a);
    EXPECT_EQ(text(folders[1]), b);
    EXPECT_EQ(text(GetSourceFilePathForPluginPreset(kPreset, kPlugin, juce::String(root.path()))),
              b + "/Pads/Warm Pad_" + g + ".presetv2");

    // The older layout: named after the GUID, directly in the root.
    const GUID older = {0x0C0C0C0C, 0, 0, {0}};
    pvtest::writeFile(root.file(text(GetStringFromGUID(older)) + ".preset"), "x");
    EXPECT_EQ(text(GetSourceFilePathForPluginPreset(older, kPlugin, juce::String(root.path()))),
              root.file(text(GetStringFromGUID(older)) + ".preset"));
    EXPECT_TRUE(GetSourceFilePathForPluginPreset(GUID{0x5, 0, 0, {0}}, kPlugin, juce::String(root.path())).isEmpty());
}

TEST(PluginPresetLocations, DescriptionListsRoundTripAndRecoverFromTheirBackup)
{
    pvtest::TempDir dir;
    const std::string path = dir.file("presets.xml");
    juce::Array<PresetDescription> saved{description("Warm", kPreset), description("Cold", kPlugin),
                                         description("None", GUID{})};
    ASSERT_TRUE(SavePresetDescriptionsToFile(saved, juce::String(path)));
    EXPECT_FALSE(fs::exists(path + ".bak"));
    const std::string xml = pvtest::readFile(path);
    EXPECT_NE(xml.find("<preset:0 name=\"Warm\" uuid=\"a1b2c3d4-0102-0304-0102-030405060708\"/>"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<preset:2 name=\"None\" uuid=\"00000000-0000-0000-0000-000000000000\"/>"), std::string::npos);

    juce::Array<PresetDescription> loaded{description("Existing", GUID{})};
    ASSERT_TRUE(LoadPresetDescriptionsFromFile(loaded, juce::String(path)));
    ASSERT_EQ(loaded.size(), 4);
    EXPECT_STREQ(loaded[1].name, "Warm");
    EXPECT_EQ(loaded[1].guid, kPreset);
    EXPECT_EQ(loaded[2].guid, kPlugin);
    EXPECT_TRUE(IsNullGUID(loaded[3].guid));

    // A crash between moving the list aside and writing it leaves only the backup.
    fs::rename(path, path + ".bak");
    juce::Array<PresetDescription> restored;
    ASSERT_TRUE(LoadPresetDescriptionsFromFile(restored, juce::String(path)));
    EXPECT_EQ(restored.size(), 3);
    EXPECT_TRUE(fs::exists(path));

    pvtest::writeFile(dir.file("broken.xml"), "<presets><preset:0 name=");
    juce::Array<PresetDescription> none;
    EXPECT_FALSE(LoadPresetDescriptionsFromFile(none, juce::String(dir.file("broken.xml"))));
    EXPECT_FALSE(LoadPresetDescriptionsFromFile(none, juce::String(dir.file("missing.xml"))));
    EXPECT_FALSE(SavePresetDescriptionsToFile(saved, juce::String()));
}

TEST(InstrumentLockManager, LocksAreSharedPerPlugInAndCounted)
{
    InstrumentLockManager manager;
    CLock* first = manager.GetInstrumentLock(kPlugin);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(manager.GetInstrumentLock(kPlugin), first);
    EXPECT_NE(manager.GetInstrumentLock(kPreset), first);
    EXPECT_EQ(manager.HasInstrumentLock(kPlugin), first);
    manager.ReleaseInstrumentLock(kPlugin);
    EXPECT_EQ(manager.HasInstrumentLock(kPlugin), first);
    manager.ReleaseInstrumentLock(kPlugin);
    EXPECT_EQ(manager.HasInstrumentLock(kPlugin), nullptr);
    manager.ReleaseInstrumentLock(kPlugin); // nothing left: nothing happens
    manager.ReleaseInstrumentLock(kPreset);

    const GUID sampler = {0x4B795344, 0, 0, {0}}; // 'KySD'
    const GUID general = {0x4B79474D, 0, 0, {0}}; // 'KyGM'
    EXPECT_EQ(manager.GetInstrumentLock(sampler), nullptr);
    EXPECT_EQ(manager.HasInstrumentLock(sampler), nullptr);
    EXPECT_EQ(manager.GetInstrumentLock(general), nullptr);
}
