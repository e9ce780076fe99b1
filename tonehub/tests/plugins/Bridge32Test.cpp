// A 32-bit VST 2 plug-in found by a scan runs in the 32-bit bridge program:
// listed as 32-bit, created by its GUID, processing and automating as the
// same plug-in does in our own process.
#include "PluginTestSupport.h"
#include "TestEnv.h"

#include "tonehub/effects/CAudioEffectV3.h"
#include "tonehub/plugins/VSTHostWrapper.h"
#include "tonehub/plugins/shell/ShellHostProcesses.h"

#include <cmath>

using namespace plugintest;

namespace
{
class Bridge32Test : public PluginTest
{
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        if (!PV_HAVE_32BIT_BRIDGE)
            GTEST_SKIP() << "this build has no 32-bit toolchain, so no 32-bit bridge";
        if (!pvtest::canExecute(BRIDGE32))
            GTEST_SKIP() << "this kernel cannot run 32-bit programs (no i386 support or emulator)";
        ShellHostProcesses::InstallInEffectsFactory();
    }
};
} // namespace

TEST_F(Bridge32Test, ScannedCreatedAndProcessedThroughTheBridge)
{
    const juce::File folder = root.getChildFile("plugins32");
    folder.createDirectory();
    const juce::File plugin = folder.getChildFile("fakevst32.so");
    ASSERT_TRUE(juce::File(FixturePath("fakevst32.so")).copyFileTo(plugin));
    bool is64 = true, windows = false;
    ASSERT_EQ(CVstPlugInInventory::ExamineVSTFile(plugin.getFullPathName().toRawUTF8(), is64, windows), 0);
    EXPECT_FALSE(is64);

    Inventory().EnumPlugInDirectory(folder.getFullPathName().toStdString() + "/", true);
    const TVstPlugInEntry* found = nullptr;
    for (const auto& e : Inventory().GetPluginGUIDTable())
        if (juce::String(e.path) == plugin.getFullPathName())
            found = &e;
    ASSERT_NE(found, nullptr) << "the scan lists the 32-bit plug-in";
    EXPECT_EQ(found->bits, 32);
    EXPECT_EQ(found->guid.Data1, static_cast<DWORD>(vst2::FourCC('F', 'k', 'V', '1')));
    EXPECT_FALSE(Inventory().IsInIgnoreList(plugin.getFullPathName().toRawUTF8()));

    auto* effect = dynamic_cast<VSTHostWrapper*>(Inventory().CreatePlugIn(found->guid, false, false));
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(effect->Is32Bit());
    EXPECT_EQ(effect->GetNumAutoParameters(), 3);

    const std::vector<float> tone = SoxTone(44100, 0.1);
    ASSERT_FALSE(tone.empty());
    struct Case
    {
        float parameter, gain;
    };
    for (const Case c : {Case{0.5f, 1.0f}, Case{0.25f, 0.5f}, Case{0.0f, 0.0f}})
    {
        effect->SetAutoParameter(0, c.parameter);
        EXPECT_FLOAT_EQ(effect->GetAutoParameterValue(0), c.parameter);
        const std::vector<float> out = RunProcessV2(effect, tone, 512);
        ASSERT_EQ(out.size(), tone.size());
        double worst = 0.0;
        for (std::size_t i = 0; i < out.size(); ++i)
            worst = std::max(worst, std::fabs(double(out[i]) - double(tone[i]) * c.gain));
        EXPECT_LT(worst, 1e-6) << "parameter " << c.parameter;
    }

    // The state goes through the bridge and back.
    effect->SetAutoParameter(0, 0.3f);
    int size = 0;
    void* blob = effect->RetrieveCurrentSettings(size);
    ASSERT_NE(blob, nullptr);
    std::vector<unsigned char> saved(static_cast<unsigned char*>(blob), static_cast<unsigned char*>(blob) + size);
    effect->SetAutoParameter(0, 0.9f);
    EXPECT_TRUE(effect->RestoreSettings(saved.data(), size));
    EXPECT_NEAR(effect->GetAutoParameterValue(0), 0.3f, 1e-6);
    delete effect;
}
