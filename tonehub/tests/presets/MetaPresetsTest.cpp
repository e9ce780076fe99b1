#include "tonehub/effects/MetaPresets.h"

#include "PresetTestSupport.h"

#include <cstring>
#include <fstream>

namespace
{
namespace fs = std::filesystem;

const GUID kChainGUID = {0x12345678, 0x9abc, 0xdef0, {1, 2, 3, 4, 5, 6, 7, 8}};
const GUID kMissingGUID = {0x0badf00d, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};

class MetaTest : public presettest::PresetTest
{
protected:
    std::vector<float> gains(CEffectChain& chain)
    {
        std::vector<float> out;
        for (int i = 0; i < chain.NumEffects(); ++i)
            out.push_back(gainOf(chain.GetEffect(i)));
        return out;
    }

    // A ".preset" file of version-0 or version-1 records holding gains.
    void writeV1(const std::string& path, const char* name, const std::vector<std::pair<GUID, float>>& effects,
                 bool version1, std::int32_t count = -1, std::int32_t settingsSize = 4)
    {
        std::vector<unsigned char> b(148, 0);
        std::strcpy(reinterpret_cast<char*>(b.data()), name);
        std::memcpy(b.data() + 128, &kChainGUID, 16);
        const std::int32_t n = count >= 0 ? count : static_cast<std::int32_t>(effects.size());
        std::memcpy(b.data() + 144, &n, 4);
        for (const auto& [guid, gain] : effects)
        {
            std::vector<unsigned char> r(version1 ? 44 : 20, 0);
            if (version1)
            {
                const float one = 1.0f;
                std::memcpy(r.data(), &one, 4);
                std::memcpy(r.data() + 4, &guid, 16);
                r[20] = 0; // switched off
                std::memcpy(r.data() + 40, &settingsSize, 4);
            }
            else
            {
                std::memcpy(r.data(), &guid, 16);
                std::memcpy(r.data() + 16, &settingsSize, 4);
            }
            b.insert(b.end(), r.begin(), r.end());
            const auto* g = reinterpret_cast<const unsigned char*>(&gain);
            b.insert(b.end(), g, g + 4);
        }
        pvtest::writeFile(path, std::string(b.begin(), b.end()));
    }

    void writeV2(const std::string& path, const juce::String& name, const juce::String& uuid)
    {
        juce::ValueTree root("EffectChain");
        if (name.isNotEmpty())
            root.setProperty("name", name, nullptr);
        if (uuid.isNotEmpty())
            root.setProperty("uuid", uuid, nullptr);
        juce::ValueTree p("plugin:0");
        p.setProperty("pluginUUID", "6a3c1f201b2c4d5e8f90a1b2c3d4e5f6", nullptr);
        const float gain = 0.5f;
        p.setProperty("data", juce::MemoryBlock(&gain, 4), nullptr);
        root.appendChild(p, nullptr);
        juce::FileOutputStream out{juce::File(path)};
        root.writeToStream(out);
    }

    pvtest::TempDir folder;
};
} // namespace

TEST_F(MetaTest, Version1BlockHoldsTheChainAndRebuildsIt)
{
    CEffectChain chain(0);
    chain.Insert(newGain(0.5f));
    chain.Insert(newGain(1.5f, false));
    chain.Insert(newGain(2.0f));
    int size = 0;
    MetaPreset* block = MetaPresets::CreateVersion1MetaPreset(&chain, "Three", kChainGUID, &size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, 148 + 132 + 3 * 4);
    EXPECT_STREQ(block->name, "Three");
    EXPECT_EQ(block->count, 3);

    CEffectChain target(0);
    target.Insert(newGain(9.0f));
    bool failed = true;
    ASSERT_TRUE(MetaPresets::LoadVersion1MetaPreset(block, &target, failed));
    EXPECT_FALSE(failed);
    EXPECT_EQ(gains(target), (std::vector<float>{0.5f, 1.5f, 2.0f}));
    EXPECT_TRUE(target.GetEffect(0)->isActive());
    EXPECT_FALSE(target.GetEffect(1)->isActive());
    MetaPresets::Destroy(block);
    MetaPreset* again = MetaPresets::CreateVersion1MetaPreset(&target, "x", kChainGUID, &size);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->count, 3);
    MetaPresets::Destroy(again);
    CEffectChain empty(0);
    EXPECT_EQ(MetaPresets::CreateVersion1MetaPreset(&empty, "x", kChainGUID, &size), nullptr);
}

TEST_F(MetaTest, Version1FilesLoadOldRecordsMissingPlugInsAndRefuseOverlongOnes)
{
    writeV1(folder.file("Old.preset"), "ignored", {{enginetest::kTestGainGUID, 0.25f}, {enginetest::kTestGainGUID, 0.5f}},
            false);
    writeV1(folder.file("Gap.preset"),
            "ignored", {{enginetest::kTestGainGUID, 0.5f}, {kMissingGUID, 1.0f}, {enginetest::kTestGainGUID, 2.0f}},
            true);
    writeV1(folder.file("Liar.preset"), "ignored", {{enginetest::kTestGainGUID, 0.75f}}, true, 1000);
    writeV1(folder.file("Huge.preset"), "ignored", {{enginetest::kTestGainGUID, 0.75f}}, true, 1, 0x7fffff00);
    writeV1(folder.file("Empty.preset"), "ignored", {{enginetest::kTestGainGUID, 0.75f}}, true, 0);
    pvtest::writeFile(folder.file("Tiny.preset"), std::string(191, '\0'));

    std::string path = folder.path() + "/";
    AIList<MetaPresetStorage>* list = MetaPresets::EnumMetaEffects(path.data());
    ASSERT_EQ(list->Count(), 5);
    auto find = [&](const char* name) -> MetaPresetStorage* {
        for (int i = 0; i < list->Count(); ++i)
            if (std::strcmp((*list)[i].preset->name, name) == 0)
                return &(*list)[i];
        return nullptr;
    };

    CEffectChain chain(0);
    bool failed = false;
    ASSERT_NE(find("Old"), nullptr);
    ASSERT_TRUE(MetaPresets::LoadVersion1MetaPreset(find("Old")->preset, &chain, failed));
    EXPECT_EQ(gains(chain), (std::vector<float>{0.25f, 0.5f}));
    EXPECT_TRUE(chain.GetEffect(0)->isActive());

    ASSERT_TRUE(MetaPresets::LoadVersion1MetaPreset(find("Gap")->preset, &chain, failed));
    EXPECT_TRUE(failed);
    EXPECT_EQ(gains(chain), (std::vector<float>{0.5f, 2.0f}));
    EXPECT_NE(logText().find("Failed to load effect 1."), std::string::npos);

    // Counts and sizes that reach past the file stop the walk there.
    ASSERT_TRUE(MetaPresets::LoadVersion1MetaPreset(find("Liar")->preset, &chain, failed));
    EXPECT_EQ(gains(chain), std::vector<float>{0.75f});
    ASSERT_TRUE(MetaPresets::LoadVersion1MetaPreset(find("Huge")->preset, &chain, failed));
    EXPECT_EQ(chain.NumEffects(), 0);

    chain.Insert(newGain(3.0f));
    EXPECT_FALSE(MetaPresets::LoadVersion1MetaPreset(find("Empty")->preset, &chain, failed));
    EXPECT_EQ(chain.NumEffects(), 0);

    MetaPresets::ClearMetaEffectsList(list);
    EXPECT_EQ(list->Count(), 0);
    MetaPresets::Destroy(list);
}

TEST_F(MetaTest, ListingSortsByStoredNameAndSkipsNamelessChains)
{
    writeV1(folder.file("Bright.preset"), "x", {{enginetest::kTestGainGUID, 1.0f}}, true);
    writeV2(folder.file("a.presetv2"), "mellow", "6a3c1f201b2c4d5e8f90a1b2c3d4e5f6");
    writeV2(folder.file("b.presetv2"), "Zed", "");
    writeV2(folder.file("c.presetv2"), "", "6a3c1f201b2c4d5e8f90a1b2c3d4e5f6");
    pvtest::writeFile(folder.file("d.presetv2"), "not a tree");

    std::string path = folder.path();
    AIList<MetaPresetStorage>* list = MetaPresets::EnumMetaEffects(path.data());
    ASSERT_EQ(list->Count(), 3);
    ASSERT_NE((*list)[0].preset, nullptr);
    EXPECT_STREQ((*list)[0].preset->name, "Bright");
    EXPECT_EQ((*list)[0].size, 148 + 44 + 4);
    ASSERT_NE((*list)[1].presetV2, nullptr);
    EXPECT_EQ((*list)[1].presetV2->name, "Zed");
    EXPECT_TRUE(IsNullGUID((*list)[1].presetV2->guid));
    EXPECT_EQ((*list)[2].presetV2->name, "mellow");
    EXPECT_EQ((*list)[2].presetV2->guid, enginetest::kTestGainGUID);
    EXPECT_EQ(std::string((*list)[2].path), folder.file("a.presetv2"));

    // Version 2 loads with its defaults: on, settings restored.
    CEffectChain chain(0);
    bool failed = true;
    ASSERT_TRUE(MetaPresets::LoadMetaPreset((*list)[2].presetV2, &chain, failed, nullptr, nullptr));
    EXPECT_FALSE(failed);
    EXPECT_EQ(gains(chain), std::vector<float>{0.5f});
    EXPECT_TRUE(chain.GetEffect(0)->isActive());

    AIList<MetaPresetStorage>* v2only = MetaPresets::GetAIListEnumMetaEffects((path + "/").data());
    EXPECT_EQ(v2only->Count(), 2);
    MetaPresets::ClearMetaEffectsList(v2only);
    MetaPresets::Destroy(v2only);
    MetaPresets::ClearMetaEffectsList(list);
    MetaPresets::Destroy(list);
}

TEST_F(MetaTest, Version2PresetCarriesTheControllersOfEachEffect)
{
    CEffectChain chain(0);
    CAudioEffectV3* first = newGain(0.5f);
    chain.Insert(first);
    chain.Insert(newGain(1.0f, false));
    juce::ValueTree set("set");
    juce::ValueTree c("follower");
    c.setProperty("CAudioEffectPtr", static_cast<juce::int64>(reinterpret_cast<std::intptr_t>(first)), nullptr);
    set.appendChild(c, nullptr);
    juce::Array<juce::ValueTree> sets{set};
    std::unique_ptr<MetaPresetV2> preset(MetaPresets::CreateMetaPreset(&chain, "Two", kChainGUID, &sets));
    ASSERT_NE(preset, nullptr);
    ASSERT_EQ(preset->effects.size(), 2);
    EXPECT_EQ(preset->effects[0].controllers.getNumChildren(), 1);
    EXPECT_EQ(preset->effects[1].controllers.getNumChildren(), 0);
    EXPECT_FALSE(preset->effects[1].switchedOn);
    EXPECT_EQ(preset->effects[0].settings.getSize(), 4u);
    EXPECT_EQ(MetaPresets::CreateMetaPreset(&chain, "", kChainGUID, nullptr), nullptr);
}

TEST_F(MetaTest, UniqueNamesCountUpPastExistingFiles)
{
    std::string path = folder.path() + "/";
    MetaPresets::SetMetaEffectsPath(path.data());
    pvtest::writeFile(folder.file("preset1.preset"), "x");
    pvtest::writeFile(folder.file("preset2.preset"), "x");
    char name[260] = {};
    MetaPresets::CreateUniqueMetaPresetName(name);
    EXPECT_EQ(std::string(name), folder.file("preset3.preset"));
    char current[260] = {};
    ASSERT_TRUE(MetaPresets::GetMetaEffectsPath(current));
    EXPECT_EQ(std::string(current), path);
    char empty[] = "";
    MetaPresets::SetMetaEffectsPath(empty);
    ASSERT_TRUE(MetaPresets::GetMetaEffectsPath(current));
    EXPECT_TRUE(std::string(current).size() > 8 && std::string(current).substr(std::string(current).size() - 8) ==
                                                       "presets/");
}

TEST_F(MetaTest, BlocksNotMadeByTheEngineAreNotTrusted)
{
    alignas(8) unsigned char foreign[148 + 48] = {};
    reinterpret_cast<MetaPreset*>(foreign)->count = 1;
    CEffectChain chain(0);
    chain.Insert(newGain(1.0f));
    bool failed = false;
    EXPECT_FALSE(MetaPresets::LoadVersion1MetaPreset(reinterpret_cast<MetaPreset*>(foreign), &chain, failed));
    EXPECT_EQ(chain.NumEffects(), 1);
}
