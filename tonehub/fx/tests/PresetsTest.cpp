// The presets every module carries: the list, saving and loading V2 presets,
// the first-generation store, deleting, controllers and unsafe names.
#include "FxTestSupport.h"

#include "drivefx/CDistortion.h"
#include "sweepfx/CFlanger.h"
#include "tonehub/effects/CEffectPresetPersistance.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace
{
using drivefx::CDistortion;

class PresetsTest : public fxtest::EffectTest
{
protected:
    static std::vector<std::string> Names(CAudioEffectV2& effect)
    {
        int count = 0;
        PresetDescription* list = effect.GetPresetList(count);
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i)
            names.emplace_back(list[i].name);
        effect.DeletePresetList(list);
        return names;
    }
    static int Count(CAudioEffectV2& effect, const std::string& name)
    {
        int n = 0;
        for (const std::string& s : Names(effect))
            n += s == name;
        return n;
    }
    // Every file below the preset folder.
    std::vector<fs::path> Files()
    {
        std::vector<fs::path> out;
        for (const auto& e : fs::recursive_directory_iterator(presets.path()))
            if (e.is_regular_file())
                out.push_back(e.path());
        return out;
    }
    int CountFiles(const std::string& extension)
    {
        int n = 0;
        for (const fs::path& p : Files())
            n += p.extension() == extension;
        return n;
    }
};

TEST_F(PresetsTest, FreshEffectListsOnlyDefault)
{
    CDistortion d;
    EXPECT_EQ(Names(d), std::vector<std::string>{"Default"});
    EXPECT_FALSE(d.LoadPreset(fxframe::kDefaultPresetGUID));
    EXPECT_EQ(d.GetAutoParameterValue(1), 15.0f);
    EXPECT_TRUE(IsNullGUID(d.SavePreset("")));
    EXPECT_TRUE(IsNullGUID(d.SavePreset(nullptr)));
    EXPECT_EQ(CountFiles(".presetv2"), 0);
}

TEST_F(PresetsTest, SavedPresetLoadsBack)
{
    CDistortion d;
    d.SetAutoParameter(1, 42.0f);
    const GUID crunch = d.SavePreset("Crunch");
    ASSERT_FALSE(IsNullGUID(crunch));
    d.SetAutoParameter(1, 3.0f);
    EXPECT_TRUE(d.LoadPreset(crunch));
    EXPECT_EQ(d.GetAutoParameterValue(1), 42.0f);
    // Another effect object finds it by scanning the folder.
    CDistortion other;
    EXPECT_EQ(Count(other, "Crunch"), 1);
    EXPECT_TRUE(other.LoadPreset(crunch));
    EXPECT_EQ(other.GetAutoParameterValue(1), 42.0f);
}

TEST_F(PresetsTest, SavingOneNameTwiceKeepsOneEntryAndOneFile)
{
    CDistortion d;
    const GUID first = d.SavePreset("Warm");
    d.SetAutoParameter(0, 180.0f);
    const GUID second = d.SavePreset("Warm");
    EXPECT_FALSE(first == second);
    EXPECT_EQ(Count(d, "Warm"), 1);
    EXPECT_EQ(CountFiles(".presetv2"), 1);
    const GUID third = d.SavePreset("WARM"); // other letter case replaces it too
    EXPECT_EQ(Count(d, "Warm") + Count(d, "WARM"), 1);
    EXPECT_FALSE(d.LoadPreset(first));
    EXPECT_TRUE(d.LoadPreset(third));
    // A fresh object scanning the folder still sees one.
    CDistortion other;
    EXPECT_EQ(Count(other, "WARM"), 1);
    EXPECT_EQ(Count(other, "Warm"), 0);
}

TEST_F(PresetsTest, MergedListSortsByBytes)
{
    CDistortion d;
    d.SavePreset("apple");
    d.SavePreset("Zed");
    d.SavePresetV1("Middle");
    const std::vector<std::string> names = Names(d);
    EXPECT_EQ(names, (std::vector<std::string>{"Default", "Middle", "Zed", "apple"}));
}

TEST_F(PresetsTest, FirstGenerationStoreLoadsAndDeletesToEmpty)
{
    CDistortion d;
    d.SetAutoParameter(2, 55.0f);
    const GUID old = d.SavePresetV1("Old");
    ASSERT_FALSE(IsNullGUID(old));
    EXPECT_EQ(Count(d, "Old"), 1);
    EXPECT_TRUE(d.IsV1Preset(old));
    d.SetAutoParameter(2, 10.0f);
    EXPECT_TRUE(d.LoadPreset(old));
    EXPECT_EQ(d.GetAutoParameterValue(2), 55.0f);
    EXPECT_FALSE(d.DeletePreset(GUID{1, 2, 3, {4}}));
    EXPECT_TRUE(d.DeletePreset(old));
    const std::string store = d.GetPresetStore()->GetV1PresetsFilePath();
    EXPECT_EQ(pvtest::readFile(store), std::string("\x00\x00\x80\x3f\x00\x00\x00\x00", 8));
    EXPECT_FALSE(d.DeletePreset(old));
    EXPECT_EQ(Names(d), std::vector<std::string>{"Default"});
}

TEST_F(PresetsTest, StoreShorterThanItsCountIsReadAsFarAsItGoes)
{
    CDistortion d;
    d.SavePresetV1("One");
    const std::string store = d.GetPresetStore()->GetV1PresetsFilePath();
    std::string bytes = pvtest::readFile(store);
    bytes[4] = 9; // claims nine records, holds one
    bytes += std::string(100, 'x'); // and a partial second one
    pvtest::writeFile(store, bytes);
    CDistortion other;
    EXPECT_EQ(Names(other), (std::vector<std::string>{"Default", "One"}));
}

TEST_F(PresetsTest, DeletingAV2PresetAnswersTrueOnlyWhenSomethingWent)
{
    CDistortion d;
    const GUID g = d.SavePreset("Gone");
    EXPECT_EQ(CountFiles(".presetv2"), 1);
    EXPECT_TRUE(d.DeletePreset(g));
    EXPECT_EQ(CountFiles(".presetv2"), 0);
    EXPECT_EQ(Count(d, "Gone"), 0);
    EXPECT_FALSE(d.DeletePreset(g));
    EXPECT_FALSE(d.LoadPreset(g));
}

TEST_F(PresetsTest, NamesCannotLeaveThePresetFolder)
{
    CDistortion d;
    const char* names[] = {"../../escape", "a/b\\c", "..", "/etc/passwd", "*?<>|:\""};
    for (const char* name : names)
    {
        const GUID g = d.SavePreset(name);
        ASSERT_FALSE(IsNullGUID(g)) << name;
        EXPECT_TRUE(d.LoadPreset(g)) << name;
        EXPECT_EQ(Count(d, name), 1) << name;
    }
    const fs::path folder = fs::path(d.UserPresetFolder().toStdString()).parent_path(); // drops the separator
    for (const fs::path& p : Files())
    {
        if (p.extension() == ".presetv2")
        {
            EXPECT_EQ(p.parent_path(), folder) << p;
        }
    }
    EXPECT_EQ(CountFiles(".presetv2"), 5);
    EXPECT_FALSE(fs::exists(fs::path(presets.path()).parent_path() / "escape"));
}

TEST_F(PresetsTest, ControllersAreStoredAndCounted)
{
    CDistortion d;
    juce::ValueTree controllers("controllers");
    controllers.appendChild(juce::ValueTree("MIDIController:1"), nullptr);
    controllers.appendChild(juce::ValueTree("MIDIController:2"), nullptr);
    controllers.appendChild(juce::ValueTree("LFOController:1"), nullptr);
    controllers.appendChild(juce::ValueTree("Something"), nullptr);
    const GUID g = d.SavePresetWithControllers("Wobble", &controllers);
    EXPECT_EQ(d.GetNumControllersInPreset(g), 3);
    EXPECT_EQ(d.GetNumControllersInPreset(d.SavePreset("Plain")), 0);
    static int calls = 0;
    static int seen = 0;
    d.SetLoadControllersCallback(reinterpret_cast<void*>(+[](CAudioEffect*, CPCMTrack*, juce::ValueTree* tree) {
        ++calls;
        seen = tree->getNumChildren();
    }));
    EXPECT_TRUE(d.LoadPreset(g));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, 4);
}

TEST_F(PresetsTest, DamagedPresetFileKeepsTheSettings)
{
    CDistortion d;
    d.SetAutoParameter(0, 77.0f);
    const GUID g = d.SavePreset("Broken");
    for (const fs::path& p : Files())
        if (p.extension() == ".presetv2")
            pvtest::writeFile(p.string(), "not a tree");
    d.SetAutoParameter(0, 12.0f);
    EXPECT_FALSE(d.LoadPreset(g));
    EXPECT_EQ(d.GetAutoParameterValue(0), 12.0f);
}

TEST_F(PresetsTest, MissingValuesKeepTheirDefaults)
{
    sweepfx::CFlanger f;
    juce::ValueTree tree("dataOrvendaleFlanger");
    tree.setProperty("mLFORate", 0.0, nullptr); // a rate of 0 is kept in range
    tree.setProperty("mDelayTime", 900.0, nullptr);
    ASSERT_TRUE(f.RestoreSettingsV2(tree));
    EXPECT_FLOAT_EQ(f.GetAutoParameterValue(2), 0.1f);
    EXPECT_EQ(f.GetAutoParameterValue(0), 20.0f);
    EXPECT_EQ(f.GetAutoParameterValue(1), 0.5f); // missing: default
    EXPECT_EQ(f.GetAutoParameterValue(4), 1.0f);
    EXPECT_FALSE(f.RestoreSettingsV2(juce::ValueTree()));
}
} // namespace
