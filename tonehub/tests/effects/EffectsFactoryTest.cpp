#include "tonehub/effects/CAudioEffectV3.h"
#include "tonehub/effects/EffectsFactory.h"

#include "fileutil/CRegKey.h"
#include "fileutil/Log.h"
#include "platform/folders.h"
#include "support/EngineTestSupport.h"
#include "support/TestModules.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace
{

bool moduleLoaded(const std::string& path)
{
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

void setEffectsLocation(HKEY root, const std::string& value)
{
    CRegKey key(root);
    CRegKey* sub = key.CreateSubKey("SOFTWARE\\Orvendale");
    ASSERT_NE(sub, nullptr);
    sub->SetKeyString("Effects Location", value.c_str());
    DeleteRegKey(&sub);
}

class Relay : public FXCallbackClass
{
public:
    void EffectNotice(void*) override {}
    void ParameterAutomated(FXAutomationEvent* event) override { last = *event; }
    void EffectChanged(CAudioEffect*, int, int) override {}
    void ShellNotice(int) override {}
    FXAutomationEvent last{};
};

// An effects folder holding the two test modules and a file that only looks like one.
class EffectsFactoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EffectsFactory::DestroyInstance();
        gain = effects.file("tonehubtestgain.fx");
        instrument = effects.file("TonehubTestInstrument.FX"); // the pattern ignores case
        fs::copy_file(enginetest::testModule("tonehubtestgain.fx"), gain);
        fs::copy_file(enginetest::testModule("tonehubtestinstrument.fx"), instrument);
        pvtest::writeFile(effects.file("broken.fx"), "not a module");
        setEffectsLocation(HKEY_CURRENT_USER, effects.path());
        mixer = enginetest::makeMixer();
        mixer->AddObserver(&recorder);
        LogInit(log.file("engine.log").c_str(), false);
    }

    void TearDown() override
    {
        LogDeinit();
        EffectsFactory::DestroyInstance();
        mixer->RemoveObserver(&recorder);
    }

    std::string logText() { return pvtest::readFile(log.file("engine.log")); }

    pvtest::IsolatedHome home;
    pvtest::TempDir effects;
    pvtest::TempDir log;
    std::string gain, instrument;
    std::unique_ptr<CPCMMixer> mixer;
    enginetest::NotificationRecorder recorder{{12, 15, 16, 17, 18, 20}};
};

int countOf(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}
} // namespace

TEST_F(EffectsFactoryTest, ScanListsTheModulesOfTheEffectsFolder)
{
    EffectsFactory* factory = EffectsFactory::GetInstance();
    char path[260];
    factory->GetEffectsPath(path);
    EXPECT_EQ(std::string(path), effects.path() + "/"); // a separator is added
    factory->GetUserPresetPath(path);
    EXPECT_EQ(std::string(path), effects.path() + "/");

    factory->ScanAvailableEffects(0, nullptr, false);
    // The module scan, then the VST 2 and VST 3 drivers: each tells its count and its end.
    ASSERT_EQ(recorder.count(12), 3);
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(recorder.received[0].second), 3);
    EXPECT_EQ(recorder.count(15), 3);
    int named = 0;
    for (const auto& [message, data] : recorder.received)
        if (message == 15 && data)
            ++named;
    EXPECT_EQ(named, 2);
    EXPECT_EQ(recorder.count(16), 3);
    EXPECT_EQ(recorder.received.back().first, 16);

    CMyArrayList* list = factory->GetAvailableEffects();
    ASSERT_EQ(list->NumNodes(), 2);
    auto* first = static_cast<EffectDescription*>(list->Index(0));
    auto* second = static_cast<EffectDescription*>(list->Index(1));
    EXPECT_STREQ(first->name, "Test Gain");
    EXPECT_STREQ(second->name, "Test Instrument");
    EXPECT_EQ(first->guid, enginetest::kTestGainGUID);
    EXPECT_STREQ(first->manufacturer, "Orvendale Inc.");
    EXPECT_STREQ(first->description, "Multiplies the signal");
    EXPECT_STREQ(second->description, "");
    EXPECT_EQ(first->majorVersion, 3);
    EXPECT_EQ(first->minorVersion, 1);
    EXPECT_EQ(first->type, kEffectModule);
    EXPECT_EQ(first->versionNumber, 64);
    EXPECT_EQ(first->inputs, -1);
    EXPECT_EQ(factory->GetAvailableInstruments()->NumNodes(), 0); // modules are never instruments
    EXPECT_FALSE(moduleLoaded(gain)); // the probe unloads again

    const std::string text = logText();
    EXPECT_EQ(countOf(text, "Scanning Orvendale effects."), 1);
    EXPECT_EQ(countOf(text, "Scanning DLL: "), 2); // every file after the first
    EXPECT_EQ(countOf(text, "Loading Orvendale Effect: Test Gain (" + gain + ") ID:"), 1);

    // Lookups over the lists.
    EXPECT_EQ(factory->IndexFromGuid(enginetest::kTestInstrumentGUID), 1);
    EXPECT_EQ(factory->IndexFromGuid(GUID{1, 2, 3, {4}}), 0);
    EXPECT_EQ(factory->FindEffect("Test Instrument"), enginetest::kTestInstrumentGUID);
    EXPECT_TRUE(IsNullGUID(factory->FindEffect("test instrument")));
    EXPECT_EQ(factory->FindPluginByFileName("tonehubtestgain.fx"), first);
    EXPECT_EQ(factory->FindPluginByFileNameAndPath(instrument.c_str()), second);
    std::string upper = gain;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(factory->FindPluginByFileNameAndPath(upper.c_str()), first);
    EXPECT_EQ(factory->FindPluginByFileNameAndPath(""), nullptr);
    factory->AddInternalVST("a sampler", GUID{9, 9, 9, {9}}, false);
    factory->SortEffects();
    EXPECT_STREQ(static_cast<EffectDescription*>(list->Index(0))->name, "a sampler");

    // A rescan keeps nothing twice.
    factory->ScanAvailableEffects(0, nullptr, true);
    EXPECT_EQ(list->NumNodes(), 2);
}

TEST_F(EffectsFactoryTest, CreatesByGuidAcrossTheModuleBoundaryAndUnloads)
{
    EffectsFactory* factory = EffectsFactory::GetInstance();
    factory->ScanAvailableEffects(0, nullptr, false);
    recorder.received.clear();

    CAudioEffect* effect = factory->LoadEffect(enginetest::kTestGainGUID, false);
    ASSERT_NE(effect, nullptr);
    EXPECT_STREQ(effect->GetEffectName(), "Test Gain");
    EXPECT_NE(effect->GetHMODULE(), nullptr);
    EXPECT_TRUE(moduleLoaded(gain));
    auto* v3 = dynamic_cast<CAudioEffectV3*>(effect); // type information shared with the module
    ASSERT_NE(v3, nullptr);
    EXPECT_EQ(v3->GetCallbackFunction(), factory);
    EXPECT_EQ(recorder.count(20), 1);
    EXPECT_EQ(factory->FindByID(effect->ID()), effect);
    EXPECT_EQ(factory->GetEffectDescription(enginetest::kTestGainGUID)->instanceCount, 1);

    // A rescan while the instance lives keeps its entry and its place in use.
    factory->ScanAvailableEffects(0, nullptr, true);
    EXPECT_EQ(factory->GetAvailableEffects()->NumNodes(), 2);
    EXPECT_EQ(factory->FindByID(effect->ID()), effect);
    EXPECT_EQ(factory->GetEffectDescription(enginetest::kTestGainGUID)->instanceCount, 1);

    // A copy carries the settings and the last preset.
    v3->SetAutoParameter(0, 1.5f);
    effect->LoadPreset(enginetest::kTestGainQuiet);
    v3->SetAutoParameter(0, 1.5f);
    auto* copy = dynamic_cast<CAudioEffectV2*>(v3->CopyEffect());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetAutoParameterValue(0), 1.5f);
    EXPECT_EQ(copy->GetLastPreset(), effect->GetLastPreset());
    EXPECT_EQ(factory->GetEffectDescription(enginetest::kTestGainGUID)->instanceCount, 2);

    // A held reference keeps the effect alive.
    copy->IncrementRefCount();
    EXPECT_EQ(factory->DeleteEffect(copy), 0);
    EXPECT_EQ(factory->FindByID(copy->ID()), copy);
    EXPECT_EQ(factory->DeleteEffect(copy), 1);
    EXPECT_TRUE(moduleLoaded(gain)); // the first instance still needs it
    EXPECT_EQ(factory->DeleteEffect(effect), 1);
    EXPECT_FALSE(moduleLoaded(gain));
    EXPECT_EQ(factory->GetEffectDescription(enginetest::kTestGainGUID)->instanceCount, 0);
    EXPECT_EQ(factory->NumEffectsInUse(), 0);
    EXPECT_EQ(factory->DeleteEffect(nullptr), 0);
    const std::string text = logText();
    EXPECT_EQ(countOf(text, "Successfully deleted effect and unloaded effect module."), 2);

    // Unknown GUIDs give nothing; the engine-made router is constructed without a log line.
    EXPECT_EQ(factory->LoadEffect(GUID{1, 2, 3, {4, 5}}, false), nullptr);
    const size_t logBefore = logText().size();
    CAudioEffect* router = factory->LoadEffect(kMidiRouterGUID, false);
    ASSERT_NE(router, nullptr);
    EXPECT_EQ(router->GetEffectGUID(), kMidiRouterGUID);
    EXPECT_EQ(factory->FindByID(router->ID()), router);
    const std::string routerLog = logText().substr(logBefore);
    EXPECT_EQ(countOf(routerLog, "Loading Effect GUID {0854CECB-A611-4AB6"), 1);
    EXPECT_EQ(countOf(routerLog, "Loading effect"), 0); // nothing else on this road
    EXPECT_EQ(countOf(routerLog, "Successfully"), 0);
    factory->DeleteEffect(router);
    EXPECT_EQ(factory->LoadEffect(enginetest::kTestGainGUID, true), nullptr); // not an instrument
    EXPECT_NE(logText().find("Loading Effect GUID {00000001-0002-0003-0405"), std::string::npos);
}

TEST_F(EffectsFactoryTest, EffectsLocationFromTheRegistry)
{
    pvtest::TempDir machine;
    struct Case
    {
        const char* name;
        std::string machineValue, userValue, expected;
    };
    const Case cases[] = {
        {"the machine-wide value wins", machine.path(), effects.path(), machine.path() + "/"},
        {"the user's value", "", effects.path() + "/", effects.path() + "/"},
        {"none: the program's folder", "", "", pv::ExecutableFolder() + "/"},
    };
    for (const Case& c : cases)
    {
        setEffectsLocation(HKEY_LOCAL_MACHINE, c.machineValue);
        setEffectsLocation(HKEY_CURRENT_USER, c.userValue);
        EffectsFactory::DestroyInstance();
        char path[260];
        EffectsFactory::GetInstance()->GetEffectsPath(path);
        EXPECT_EQ(std::string(path), c.expected) << c.name;
    }
}

TEST_F(EffectsFactoryTest, LoadGuardAndCompatibilityLists)
{
    EffectsFactory* factory = EffectsFactory::GetInstance();
    pvtest::TempDir ignore;
    factory->SetEffectIgnorePath(ignore.path().c_str());
    const std::string ignoreFile = ignore.file("VSTIgnore7.ini");
    CVstPlugInInventory* inventory = factory->GetVSTPlugInInventory();

    // The ignore file has one owner, the plug-in inventory: paths are whole
    // paths (compared without case), one a line.
    factory->PrepareEffectLoad(kEffectLoadGuarded1, "/plugins/crashy.dll");
    EXPECT_EQ(pvtest::readFile(ignoreFile), "/plugins/crashy.dll\n");
    EXPECT_TRUE(inventory->FileShouldNotBeLoaded("/plugins/Crashy.DLL"));
    EXPECT_FALSE(inventory->FileShouldNotBeLoaded("/elsewhere/crashy.dll"));
    factory->FinishEffectLoad();
    EXPECT_EQ(pvtest::readFile(ignoreFile), "");
    EXPECT_FALSE(inventory->FileShouldNotBeLoaded("/plugins/crashy.dll"));
    EXPECT_EQ(recorder.count(17), 1);
    EXPECT_EQ(recorder.count(18), 1);

    // A load that never finished leaves its file behind, and the scan skips it.
    factory->PrepareEffectLoad(kEffectLoadGuarded2, gain.c_str());
    factory->PrepareEffectLoad(kEffectLoadUnguarded, "other.dll");
    factory->FinishEffectLoad();
    EXPECT_EQ(pvtest::readFile(ignoreFile), gain + "\n");
    recorder.received.clear();
    factory->ScanAvailableEffects(0, nullptr, false);
    EXPECT_EQ(factory->GetAvailableEffects()->NumNodes(), 1);
    EXPECT_FALSE(factory->AddFileToIgnoreList(""));

    const GUID a{1, 0, 0, {0}}, b{2, 0, 0, {0}}, c{0x80, 0, 0, {0}};
    factory->SetSafeModePlugins({c, a}, false, true);
    EXPECT_TRUE(factory->ShouldRunInSafeMode(a, false));
    EXPECT_FALSE(factory->ShouldRunInSafeMode(b, false));
    EXPECT_TRUE(factory->ShouldRunInSafeMode(b, true)); // every VST 3 plug-in
    factory->SetReleaseOnResetPluginsArray({b});
    EXPECT_TRUE(factory->ShouldReleaseOnReset(b));
    EXPECT_FALSE(factory->ShouldSkipQueryViewCapabilities(b));

    // Automation moves go to the main program's callback.
    Relay relay;
    mixer->SetFXCallback(&relay);
    factory->Automate(nullptr, 3, 0.75f);
    EXPECT_EQ(relay.last.parameter, 3);
    EXPECT_EQ(relay.last.value, 0.75f);
    mixer->SetFXCallback(nullptr);
}
