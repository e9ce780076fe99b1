#include "tonehub/effects/CAudioEffectV2.h"
#include "tonehub/effects/CEffectPresetPersistance.h"
#include "tonehub/effects/EffectsFactory.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace
{
class Named : public CAudioEffectV2
{
public:
    Named(GUID guid, const char* name) : mGuid(guid), mName(name) {}
    GUID GetEffectGUID() override { return mGuid; }
    const char* GetEffectName() override { return mName; }
    const char* GetEffectTipName() override { return mName; }
    const char* GetEffectDescription() override { return ""; }
    const char* GetEffectManufacturer() override { return ""; }
    int GetEffectMajorVersion() override { return 2; }
    int GetEffectMinorVersion() override { return 0; }
    PresetDescription* GetPresetList(int& count) override
    {
        count = 0;
        return nullptr;
    }
    void DeletePresetList(PresetDescription* list) override { delete[] list; }
    void ProcessV2(InterlacedAudioBuffer*) override {}

private:
    GUID mGuid;
    const char* mName;
};

const GUID kGuid = {0x0a1b2c3d, 0x4e5f, 0x6071, {0x82, 0x93, 0xa4, 0xb5, 0xc6, 0xd7, 0xe8, 0xf9}};
const std::string kGuidText = "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9";

std::string header(float version, int count)
{
    std::string h(8, '\0');
    std::memcpy(h.data(), &version, 4);
    std::memcpy(h.data() + 4, &count, 4);
    return h;
}

class PresetFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EffectsFactory::DestroyInstance();
        EffectsFactory* factory = EffectsFactory::GetInstance();
        factory->SetOrvendaleUserPresetPath((user.path() + "/").c_str());
        factory->SetOrvendaleEffectsPath((fx.path() + "/").c_str());
        factory->SetOrvendaleFactoryPresetPath((factoryFolder.path() + "/").c_str());
    }
    void TearDown() override { EffectsFactory::DestroyInstance(); }

    pvtest::TempDir user, fx, factoryFolder;
};
} // namespace

TEST_F(PresetFiles, PathsFollowTheGuid)
{
    Named effect(kGuid, "  My Delay: stereo  ");
    CEffectPresetPersistance store(&effect, 1.0f);
    EXPECT_EQ(std::string(store.GetV1PresetsFilePath()), user.path() + "/" + kGuidText + ".presets");
    EXPECT_EQ(std::string(store.GetPresetsFilePath()),
              user.path() + "/My Delay_ stereo_" + kGuidText + ".presetsv2");

    // A file written under an earlier name of the effect is still found by its GUID.
    const std::string earlier = user.file("Old Name_" + std::string("0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9") +
                                          ".presetsv2");
    pvtest::writeFile(earlier, "x");
    store.GenerateUserPresetPaths();
    EXPECT_EQ(std::string(store.GetPresetsFilePath()), earlier);
    EXPECT_EQ(std::string(store.GetUserPresetDirectory()), user.path() + "/");
    EXPECT_EQ(std::string(store.GetPresetDirectory()), fx.path() + "/");

    // Names made of dots cannot climb out of the folder.
    Named dots(kGuid, "..");
    fs::remove(earlier);
    CEffectPresetPersistance dotStore(&dots, 1.0f);
    EXPECT_EQ(fs::path(dotStore.GetPresetsFilePath()).parent_path(), fs::path(user.path()));

    Named nothing(GUID{}, "None");
    CEffectPresetPersistance empty(&nothing, 1.0f);
    EXPECT_FALSE(empty.GenerateUserPresetPaths());
    EXPECT_STREQ(empty.GetV1PresetsFilePath(), "");
    EXPECT_STREQ(empty.GetPresetsFilePath(), "");
}

TEST_F(PresetFiles, StoreAndReadWithFallbacks)
{
    Named effect(kGuid, "Delay");
    CEffectPresetPersistance store(&effect, 2.5f);
    float version = -1;
    int count = -1;
    unsigned char* data = reinterpret_cast<unsigned char*>(1);
    EXPECT_TRUE(store.ReadPresets(version, count, data)); // nothing anywhere: an empty list
    EXPECT_EQ(count, 0);
    EXPECT_EQ(data, nullptr);

    // The factory folder, then the effects folder, then the user's file.
    pvtest::writeFile(factoryFolder.file(kGuidText + ".presets"), header(1.0f, 1) + "F");
    int bytes = 0;
    ASSERT_TRUE(store.ReadPresets(version, count, data, &bytes));
    EXPECT_EQ(version, 1.0f);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), 1), "F");
    CEffectPresetPersistance::DeleteMemory(data);
    pvtest::writeFile(fx.file(kGuidText + ".presets"), header(1.5f, 1) + "E");
    ASSERT_TRUE(store.ReadPresets(version, count, data));
    EXPECT_EQ(version, 1.5f);
    CEffectPresetPersistance::DeleteMemory(data);

    const char records[] = "abcdefghijkl";
    ASSERT_TRUE(store.PersistPresets(const_cast<char*>(records), 4, 3));
    EXPECT_EQ(pvtest::readFile(store.GetV1PresetsFilePath()), header(2.5f, 3) + "abcdefghijkl");
    ASSERT_TRUE(store.ReadPresets(version, count, data, &bytes));
    EXPECT_EQ(version, 2.5f);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(bytes, 12);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), 12), "abcdefghijkl");
    CEffectPresetPersistance::DeleteMemory(data);

    ASSERT_TRUE(store.PersistPresets(nullptr, 4, 0));
    EXPECT_EQ(pvtest::readFile(store.GetV1PresetsFilePath()).size(), 8u);
    ASSERT_TRUE(store.ReadPresets(version, count, data));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(data, nullptr);

    store.DeletePresetsFile();
    EXPECT_FALSE(fs::exists(store.GetV1PresetsFilePath()));
}

TEST_F(PresetFiles, DamagedFilesAreRefused)
{
    Named effect(kGuid, "Delay");
    CEffectPresetPersistance store(&effect, 1.0f);
    struct Case
    {
        const char* name;
        std::string content;
        bool ok;
        int count;
    };
    const Case cases[] = {
        {"empty", "", false, 0},
        {"shorter than its header", std::string("\0\0\x80?\1\0", 6), false, 0},
        {"a count beyond the data", header(1.0f, 1000) + "abc", true, 3},
        {"a negative count", header(1.0f, -4) + "abc", true, 0},
    };
    for (const Case& c : cases)
    {
        pvtest::writeFile(store.GetV1PresetsFilePath(), c.content);
        float version = 0;
        int count = -1;
        unsigned char* data = nullptr;
        EXPECT_EQ(store.ReadPresets(version, count, data), c.ok) << c.name;
        EXPECT_EQ(count, c.count) << c.name;
        CEffectPresetPersistance::DeleteMemory(data);
    }
}
