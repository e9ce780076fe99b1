// Registering stored records: the duplicate rules and what is never listed.
#include "PluginTestSupport.h"

#include "tonehub/effects/EffectDescription.h"
#include "tonehub/plugins/PluginDataRecords.h"

#include <utime.h>

using namespace plugintest;

namespace
{
class RegistrationTest : public PluginTest
{
protected:
    std::string MakeFile(const std::string& folder, const char* name, long modified)
    {
        const juce::File dir(root.getChildFile(folder));
        dir.createDirectory();
        const juce::File f = dir.getChildFile(name);
        f.replaceWithText("x");
        const std::string path = f.getFullPathName().toStdString();
        utimbuf times{modified, modified};
        utime(path.c_str(), &times);
        return path;
    }
    VstRegistryData2 Record(const std::string& path, int type, int bits, std::uint32_t id = 0x41424344)
    {
        VstRegistryData2 r;
        r.dll = path;
        r.type = type;
        r.bits = bits;
        juce::uint8 raw[16] = {static_cast<juce::uint8>(id >> 24), static_cast<juce::uint8>(id >> 16),
                               static_cast<juce::uint8>(id >> 8), static_cast<juce::uint8>(id)};
        r.guid = id ? juce::Uuid(raw) : juce::Uuid::null();
        r.name = juce::File(path).getFileNameWithoutExtension();
        return r;
    }
    std::string Listed(bool instrument = false)
    {
        CMyArrayList* list = instrument ? EffectsFactory::GetInstance()->GetAvailableInstruments()
                                        : EffectsFactory::GetInstance()->GetAvailableEffects();
        std::string paths;
        for (int i = 0; i < list->NumNodes(); ++i)
            paths += (paths.empty() ? "" : ",") + juce::File(static_cast<EffectDescription*>(list->Index(i))->path).getFileName().toStdString();
        return paths;
    }
};
} // namespace

TEST_F(RegistrationTest, DuplicateRules)
{
    struct Case
    {
        const char* situation;
        const char* firstFolder;
        int firstBits;
        long firstTime;
        const char* secondFolder;
        int secondBits;
        long secondTime;
        const char* kept;
    };
    const std::vector<Case> cases = {
        {"64-bit after 32-bit replaces it", "a", 32, 1000, "b", 64, 1000, "second.so"},
        {"32-bit after 64-bit, no other rule: first stays", "a", 64, 1000, "b", 32, 1000, "first.so"},
        {"32-bit after 64-bit, but a newer file", "a", 64, 1000, "b", 32, 2000000, "second.so"},
        {"equal bits, later one under the local folder", "a", 64, 1000, "localvst", 64, 1000, "second.so"},
        {"equal bits, later one in a listed folder", "a", 64, 1000, "listed", 64, 1000, "second.so"},
        {"equal bits, no official folder, later-modified file", "a", 64, 1000, "b", 64, 5000, "second.so"},
        {"equal bits, equal times: the first stays", "a", 64, 1000, "b", 64, 1000, "first.so"},
    };
    for (const auto& c : cases)
    {
        TearDown();
        SetUp();
        Inventory().SaveVSTDirectories({root.getChildFile("listed").getFullPathName() + "/"});
        const std::string first = MakeFile(c.firstFolder, "first.so", c.firstTime);
        const std::string second = MakeFile(c.secondFolder, "second.so", c.secondTime);
        bool duplicate = false;
        EXPECT_TRUE(Inventory().InitializeVST2PluginStorageFromStruct(Record(first, 1, c.firstBits), false, nullptr, nullptr));
        EXPECT_TRUE(Inventory().InitializeVST2PluginStorageFromStruct(Record(second, 1, c.secondBits), false, &duplicate, nullptr));
        EXPECT_EQ(Listed(), c.kept) << c.situation;
        EXPECT_EQ(duplicate, std::string(c.kept) == "first.so") << c.situation;
        EXPECT_EQ(Inventory().GetPluginGUIDTable().size(), 1u) << c.situation;
    }
}

TEST_F(RegistrationTest, OnlyEffectsAndInstrumentsWithAnIdentityAreListed)
{
    struct Case
    {
        const char* what;
        int type;
        std::uint32_t id;
        bool listed;
    };
    const std::vector<Case> cases = {
        {"effect", 1, 0x10, true},
        {"instrument", 2, 0x20, true},
        {"shell file record", 3, 0x30, false},
        {"file that could not be loaded", 4, 0, false},
        {"unknown type with an identity", 4, 0x40, false},
        {"effect without identity", 1, 0, false},
    };
    for (const auto& c : cases)
    {
        const std::string path = MakeFile("p", (std::string(c.what).substr(0, 4) + std::to_string(c.type) + ".so").c_str(), 1000);
        EXPECT_EQ(Inventory().InitializeVST2PluginStorageFromStruct(Record(path, c.type, 64, c.id), false, nullptr, nullptr),
                  c.listed)
            << c.what;
    }
    EXPECT_EQ(EffectsFactory::GetInstance()->GetAvailableEffects()->NumNodes(), 1);
    EXPECT_EQ(EffectsFactory::GetInstance()->GetAvailableInstruments()->NumNodes(), 1);
}

TEST_F(RegistrationTest, DisabledAndMissingFilesAreSkipped)
{
    const std::string path = MakeFile("p", "gone.so", 1000);
    VstRegistryData2 r = Record(path, 1, 64, 0x99);
    Inventory().SetDisabledPlugins({r.guid}, false);
    EXPECT_FALSE(Inventory().InitializeVST2PluginStorageFromStruct(r, false, nullptr, nullptr));
    Inventory().SetDisabledPlugins({}, false);
    juce::File(path).deleteFile();
    EXPECT_FALSE(Inventory().InitializeVST2PluginStorageFromStruct(r, false, nullptr, nullptr));
}

TEST_F(RegistrationTest, VST3RecordsCarryTheSuffix)
{
    const std::string path = MakeFile("p", "Thing.vst3", 1000);
    Vst3RegistryDataV2 r;
    r.dll = path;
    r.type = 1;
    r.bits = 64;
    r.name = "Thing";
    r.guid = juce::Uuid("00000042-0000-0000-0000-000000000000");
    EXPECT_TRUE(Inventory().InitializeVST3PluginStorageFromStruct(r, false, nullptr, nullptr));
    auto* d = static_cast<EffectDescription*>(EffectsFactory::GetInstance()->GetAvailableEffects()->Index(0));
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->name, "Thing (VST3)");
    EXPECT_STREQ(Inventory().GetPluginGUIDTable().front().pluginName, "Thing");
    r.type = 3;
    EXPECT_FALSE(Inventory().InitializeVST3PluginStorageFromStruct(r, false, nullptr, nullptr));
}
