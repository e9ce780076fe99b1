// Our own VST 3 plug-in (a gain with a parameter and a state), scanned,
// created and run in process through JUCE's VST 3 hosting.
#include "PluginTestSupport.h"

#include "tonehub/effects/CAudioEffectV2.h"
#include "tonehub/effects/EffectDescription.h"
#include "tonehub/plugins/PluginDataRecords.h"
#include "tonehub/plugins/VST3HostWrapper.h"
#include "tonehub/plugins/VSTHostWrapper.h"

#include <cmath>
#include <cstring>

using namespace plugintest;

namespace
{
class Vst3HostingTest : public PluginTest
{
protected:
    VST3HostWrapper* Create()
    {
        const std::string path = TestGainVST3();
        if (!Inventory().LoadVST3Module(path.c_str(), true, nullptr, nullptr, false))
            return nullptr;
        for (const auto& e : Inventory().GetPluginGUIDTable())
            if (juce::String(e.path) == juce::String(path))
                return dynamic_cast<VST3HostWrapper*>(Inventory().CreateVST3PlugIn(e.guid, false, false));
        return nullptr;
    }
};
} // namespace

TEST_F(Vst3HostingTest, ScanRecordsTheBundle)
{
    const std::string path = TestGainVST3();
    ASSERT_TRUE(juce::File(path).isDirectory()) << path;
    EXPECT_TRUE(Inventory().LoadVST3Module(path.c_str(), true, nullptr, nullptr, false));
    Vst3RegistryDataV2 record;
    ASSERT_TRUE(Inventory().GetVST3PluginData(record, path.c_str()));
    EXPECT_EQ(record.name, "ToneHubTestGain");
    EXPECT_EQ(record.type, kRecordEffect);
    EXPECT_EQ(record.bits, 64);
    EXPECT_GT(record.filesize, 0);
    EXPECT_FALSE(record.guid.isNull());
    ASSERT_FALSE(Inventory().GetPluginGUIDTable().empty());
    const TVstPlugInEntry& entry = Inventory().GetPluginGUIDTable().back();
    EXPECT_STREQ(entry.name, "ToneHubTestGain (VST3)");
    EXPECT_STREQ(entry.pluginName, "ToneHubTestGain");
    EXPECT_FALSE(Inventory().IsInIgnoreList(path.c_str()));
    // Unchanged: the stored record answers without loading the module.
    const int probes = Inventory().NumPluginsScanned();
    EXPECT_TRUE(Inventory().LoadVST3Module(path.c_str(), true, nullptr, nullptr, false));
    EXPECT_EQ(Inventory().NumPluginsScanned(), probes);
}

TEST_F(Vst3HostingTest, ProcessesAutomatesAndRestoresState)
{
    VST3HostWrapper* w = Create();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->IsVST3());
    ASSERT_GE(w->GetNumAutoParameters(), 1); // JUCE adds its bypass parameter
    EXPECT_STREQ(w->GetAutoParameterName(0), "Gain");
    EXPECT_TRUE(w->GetSavedPresetDataBlockName().startsWith("dataVST3:"));
    EXPECT_EQ(w->GetSavedPresetDataBlockName().length(), 9 + 36) << "the prefix and the effect's GUID";

    const std::vector<float> tone = SoxTone(44100, 0.25);
    ASSERT_FALSE(tone.empty());
    struct Case
    {
        float parameter;
    };
    for (const Case c : {Case{0.5f}, Case{0.25f}, Case{1.0f}})
    {
        w->SetAutoParameter(0, c.parameter);
        EXPECT_FLOAT_EQ(w->GetAutoParameterValue(0), c.parameter);
        const std::vector<float> out = RunProcessV2(w, tone, 512);
        ASSERT_EQ(out.size(), tone.size());
        double worst = 0.0;
        for (size_t i = 0; i < out.size(); ++i)
            worst = std::max(worst, std::fabs(static_cast<double>(out[i]) - tone[i] * c.parameter));
        EXPECT_LT(worst, 1e-6) << "gain " << c.parameter;
    }

    // State: saved at 0.25, changed, restored.
    w->SetAutoParameter(0, 0.25f);
    int size = 0;
    void* blob = w->RetrieveCurrentSettings(size);
    ASSERT_NE(blob, nullptr);
    std::vector<unsigned char> saved(static_cast<unsigned char*>(blob), static_cast<unsigned char*>(blob) + size);
    double version = 0.0;
    std::memcpy(&version, saved.data(), 8);
    EXPECT_EQ(version, 1.0);
    std::int32_t n = 0;
    std::memcpy(&n, saved.data() + 16, 4);
    EXPECT_EQ(size, n + 24);
    w->SetAutoParameter(0, 0.9f);
    EXPECT_TRUE(w->RestoreSettings(saved.data(), size));
    EXPECT_NEAR(w->GetAutoParameterValue(0), 0.25f, 1e-6);

    // Refused blobs leave the plug-in alone.
    struct Bad
    {
        const char* what;
        std::vector<unsigned char> bytes;
    };
    std::vector<unsigned char> wrongVersion = saved;
    const double v15 = 1.5;
    std::memcpy(wrongVersion.data(), &v15, 8);
    std::vector<unsigned char> lying = saved;
    const std::int32_t huge = size;
    std::memcpy(lying.data() + 16, &huge, 4);
    w->SetAutoParameter(0, 0.75f);
    for (const Bad& b : {Bad{"version 1.5", wrongVersion}, Bad{"size beyond the blob", lying},
                         Bad{"shorter than its header", std::vector<unsigned char>(saved.begin(), saved.begin() + 20)}})
    {
        std::vector<unsigned char> bytes = b.bytes;
        EXPECT_FALSE(w->RestoreSettings(bytes.data(), static_cast<int>(bytes.size()))) << b.what;
        EXPECT_NEAR(w->GetAutoParameterValue(0), 0.75f, 1e-6) << b.what;
    }

    RunProcessV2(w, std::vector<float>(2 * 512, 0.0f), 512); // parameter changes reach the plug-in with a block

    // Factory programs and a user preset.
    int count = 0;
    PresetDescription* list = w->GetPresetList(count);
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(list[1].name, "Quarter");
    w->DeletePresetList(list);
    EXPECT_TRUE(w->LoadPreset(VSTHostWrapper::FactoryPresetGUID(1)));
    // The program's gain reaches the audio: a quarter of the input.
    const std::vector<float> quarter = RunProcessV2(w, tone, 512);
    ASSERT_EQ(quarter.size(), tone.size());
    EXPECT_NEAR(quarter[1000], tone[1000] * 0.25f, 1e-6);
    w->SetAutoParameter(0, 0.6f);
    const GUID preset = w->SavePreset("Loud");
    ASSERT_NE(preset, GUID{});
    w->SetAutoParameter(0, 0.1f);
    EXPECT_TRUE(w->LoadPreset(preset));
    EXPECT_NEAR(w->GetAutoParameterValue(0), 0.6f, 1e-6);
    EffectsFactory::GetInstance()->DeleteEffect(w);
}
