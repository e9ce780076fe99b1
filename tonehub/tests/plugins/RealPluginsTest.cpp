// Debian's VST 2 plug-ins (LSP, Dragonfly) scanned, created and run through
// the host wrapper, checked against a minimal host loop of the test's own.
#include "PluginTestSupport.h"

#include "tonehub/effects/CAudioEffectV2.h"
#include "tonehub/effects/EffectDescription.h"
#include "tonehub/plugins/PluginDataRecords.h"
#include "tonehub/plugins/VSTHostWrapper.h"

#include <cmath>

using namespace plugintest;

namespace
{
const char* kLsp = "/usr/lib/vst/lsp-plugins/para-equalizer-x16-stereo.so";
// The room reverb modulates with a random source, so two instances never
// agree; the hall reverb is deterministic.
const char* kDragonfly = "/usr/lib/lxvst/DragonflyHallReverb-vst.so";

class RealPluginsTest : public PluginTest
{
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        for (const char* p : {kLsp, kDragonfly})
            if (!juce::File(p).existsAsFile())
                GTEST_SKIP() << p << " is not installed (scripts/packages.txt lists it)";
    }
    EffectDescription* Listed(const GUID& guid)
    {
        return EffectsFactory::GetInstance()->GetEffectDescription(guid);
    }
};

double MaxDifference(const std::vector<float>& a, const std::vector<float>& b, size_t& compared)
{
    compared = std::min(a.size(), b.size());
    double worst = 0.0;
    for (size_t i = 0; i < compared; ++i)
        worst = std::max(worst, std::fabs(static_cast<double>(a[i]) - b[i]));
    return worst;
}
} // namespace

TEST_F(RealPluginsTest, ScanFindsNamesCategoriesAndIdentifiers)
{
    std::string lsp = kLsp;
    ASSERT_TRUE(Inventory().LoadEffectModule(lsp.data(), true, nullptr, nullptr, false));
    Inventory().EnumPlugInDirectory("/usr/lib/lxvst/", true);
    EXPECT_GE(Inventory().NumPluginsScanned(), 5);

    for (const char* path : {kLsp, kDragonfly})
    {
        VstRegistryData2 record;
        ASSERT_TRUE(Inventory().GetVST2PluginData(record, path)) << path;
        EXPECT_EQ(record.type, kRecordEffect) << path;
        EXPECT_EQ(record.bits, 64);
        EXPECT_FALSE(record.guid.isNull());
        EXPECT_GT(record.filesize, 0);
        // GUID Data1 is the plug-in's unique ID: check it against the plug-in itself.
        MinimalHost host(path, 44100, 512);
        ASSERT_NE(host.effect, nullptr);
        GUID guid{};
        guid.Data1 = static_cast<DWORD>(host.effect->uniqueID);
        EffectDescription* d = Listed(guid);
        ASSERT_NE(d, nullptr) << path;
        EXPECT_STREQ(d->path, path);
        EXPECT_GT(std::strlen(d->name), 0u);
        EXPECT_EQ(d->type, kEffectVST2);
        const auto category = host.effect->dispatcher(host.effect, vst2::effGetPlugCategory, 0, 0, nullptr, 0.0f);
        EXPECT_EQ(d->pluginCategory, category) << path;
        EXPECT_EQ(record.category, category) << path;
        EXPECT_EQ(record.name, juce::String(d->name));
    }
    EXPECT_FALSE(Inventory().IsInIgnoreList(kDragonfly)) << "a finished probe leaves the ignore list";
    // The data files hold what was found, and a new inventory registers it without loading anything.
    EffectsFactory::DestroyInstance();
    EffectsFactory::GetInstance()->SetEffectIgnorePath(ignoreFolder.c_str());
    Inventory().InitializePluginLists();
    EXPECT_GE(EffectsFactory::GetInstance()->GetAvailableEffects()->NumNodes(), 5);
    EXPECT_EQ(Inventory().NumPluginsScanned(), 0);
}

TEST_F(RealPluginsTest, ProcessingMatchesAMinimalHostAndStateRoundTrips)
{
    const std::vector<float> tone = SoxTone(44100, 1.0);
    ASSERT_EQ(tone.size(), 2u * 44100) << "sox made the tone";
    for (const char* path : {kLsp, kDragonfly})
    {
        SCOPED_TRACE(path);
        std::string p = path;
        ASSERT_TRUE(Inventory().LoadEffectModule(p.data(), true, nullptr, nullptr, false));
        const TVstPlugInEntry entry = Inventory().GetPluginGUIDTable().back();
        auto* effect = dynamic_cast<CAudioEffectV2*>(Inventory().CreatePlugIn(entry.guid, false, false));
        ASSERT_NE(effect, nullptr);
        auto* wrapper = dynamic_cast<VSTHostWrapper*>(effect);
        ASSERT_NE(wrapper, nullptr);
        EXPECT_EQ(gVSTID, 0);

        // A changed parameter, saved with the state.
        const int parameter = wrapper->GetNumAutoParameters() / 2;
        wrapper->SetAutoParameter(parameter, 0.8f * wrapper->GetAutoParameterValue(parameter) + 0.1f);
        int length = 0;
        void* settings = wrapper->RetrieveCurrentSettings(length);
        ASSERT_NE(settings, nullptr);
        std::vector<unsigned char> state(static_cast<unsigned char*>(settings), static_cast<unsigned char*>(settings) + length);

        // The same plug-in in the same state, run by the minimal host.
        MinimalHost host(path, 44100, 512, wrapper->GetAllocatedFrames());
        ASSERT_NE(host.effect, nullptr);
        host.ApplySettings(state);
        const std::vector<float> ours = RunProcessV2(effect, tone, 512);
        std::vector<float> theirs = host.Process(tone);
        const int latency = std::max(0, host.effect->initialDelay);
        theirs.erase(theirs.begin(), theirs.begin() + std::min<size_t>(theirs.size(), 2 * static_cast<size_t>(latency)));
        size_t compared = 0;
        EXPECT_LT(MaxDifference(ours, theirs, compared), 1e-6);
        EXPECT_EQ(ours.size(), theirs.size());
        EXPECT_GT(compared, 40000u);
        double energy = 0.0;
        for (float v : ours)
            energy += static_cast<double>(v) * v;
        EXPECT_GT(energy, 1.0) << "the plug-in produced sound";

        // The saved state restored into a new instance gives the same output.
        auto* second = dynamic_cast<CAudioEffectV2*>(Inventory().CreatePlugIn(entry.guid, false, false));
        ASSERT_NE(second, nullptr);
        EXPECT_TRUE(second->RestoreSettings(state.data(), static_cast<int>(state.size())));
        dynamic_cast<VSTHostWrapper*>(second)->ResetPlugin(false);
        const std::vector<float> again = RunProcessV2(second, tone, 512);
        EXPECT_LT(MaxDifference(again, ours, compared), 1e-6);
        EXPECT_EQ(again.size(), ours.size());
        EffectsFactory::GetInstance()->DeleteEffect(second);
        EffectsFactory::GetInstance()->DeleteEffect(effect);
    }
}

TEST_F(RealPluginsTest, CreationResetsTheCurrentIdentifierOnEveryExit)
{
    GUID unknown{};
    unknown.Data1 = 0x7777;
    EXPECT_EQ(Inventory().CreatePlugIn(unknown, false, false), nullptr);
    EXPECT_EQ(gVSTID, 0);
    std::string p = kDragonfly;
    ASSERT_TRUE(Inventory().LoadEffectModule(p.data(), true, nullptr, nullptr, false));
    const TVstPlugInEntry entry = Inventory().GetPluginGUIDTable().back();
    EXPECT_EQ(Inventory().CreatePlugIn(entry.guid, true, false), nullptr) << "registered as an effect only";
    // A file that disappeared after the scan: creation fails and resets the identifier.
    const juce::File copy = root.getChildFile("copy.so");
    ASSERT_TRUE(juce::File(kDragonfly).copyFileTo(copy));
    std::string cp = copy.getFullPathName().toStdString();
    Inventory().LoadEffectModule(cp.data(), true, nullptr, nullptr, false);
    copy.deleteFile();
    EXPECT_EQ(Inventory().CreatePlugIn(cp.c_str(), false, false), nullptr);
    EXPECT_EQ(gVSTID, 0);
}
