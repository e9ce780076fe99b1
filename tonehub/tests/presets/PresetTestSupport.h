// A preset test's engine: isolated home, the test effect modules in an
// effects folder known to the factory, a current mixer and a log to read.
#pragma once

#include "tonehub/effects/CAudioEffectV3.h"
#include "tonehub/effects/CEffectChain.h"
#include "tonehub/effects/EffectsFactory.h"

#include "fileutil/CRegKey.h"
#include "fileutil/Log.h"
#include "support/EngineTestSupport.h"
#include "support/TestModules.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace presettest
{
namespace fs = std::filesystem;

struct GainSettings
{
    float gain;
};

struct InstrumentSettings
{
    std::int32_t program;
    float tune;
    std::int32_t voices;
};

// An instrument of the test's own, offered to the factory as the main
// program offers its instruments.
const GUID kTestSynthGUID = {0x5E17A000, 0x1234, 0x5678, {0x9A, 0xBC, 0xDE, 0xF0, 0x11, 0x22, 0x33, 0x44}};

class TestSynth : public CAudioEffectV3
{
public:
    TestSynth() { mVirtualInstrument = true; }
    GUID GetEffectGUID() override { return kTestSynthGUID; }
    const char* GetEffectName() override { return "Test Synth"; }
    const char* GetEffectTipName() override { return "Synth"; }
    const char* GetEffectDescription() override { return ""; }
    const char* GetEffectManufacturer() override { return "Orvendale Inc."; }
    int GetEffectMajorVersion() override { return 3; }
    int GetEffectMinorVersion() override { return 0; }
    PresetDescription* GetPresetList(int& count) override
    {
        count = 0;
        return nullptr;
    }
    void DeletePresetList(PresetDescription* list) override { delete[] list; }
    void ProcessV2(InterlacedAudioBuffer*) override {}
    bool SetInstrumentSettings(VirtualInstrumentSettings settings) override
    {
        mInstrumentSettings = settings;
        return true;
    }
    void* RetrieveCurrentSettings(int& size) override
    {
        size = sizeof(mSettings);
        return &mSettings;
    }
    bool RestoreSettings(void* data, int size) override
    {
        if (data == nullptr || size != sizeof(mSettings))
            return false;
        std::memcpy(&mSettings, data, sizeof(mSettings));
        return true;
    }
    InstrumentSettings mSettings{5, 440.0f, 8};
};

class SynthProvider : public InternalEffectPlugInInterface
{
public:
    CAudioEffect* CreateInternalEffect(GUID guid) override
    {
        return guid == kTestSynthGUID ? new TestSynth() : nullptr;
    }
    void RegisterInternalEffects() override {}
};

class PresetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EffectsFactory::DestroyInstance();
        fs::copy_file(enginetest::testModule("tonehubtestgain.fx"), effects.file("gain.fx"));
        fs::copy_file(enginetest::testModule("tonehubtestinstrument.fx"), effects.file("instrument.fx"));
        CRegKey user(HKEY_CURRENT_USER);
        CRegKey* sub = user.CreateSubKey("SOFTWARE\\Orvendale");
        ASSERT_NE(sub, nullptr);
        sub->SetKeyString("Effects Location", effects.path().c_str());
        DeleteRegKey(&sub);
        mixer = enginetest::makeMixer();
        EffectsFactory::GetInstance()->ScanAvailableEffects(0, nullptr, false);
        EffectsFactory::GetInstance()->SetInternalEffectInterface(&synths);
        EffectsFactory::GetInstance()->AddInternalVST("Test Synth", kTestSynthGUID, true);
        LogInit(log.file("engine.log").c_str(), false);
    }
    void TearDown() override
    {
        LogDeinit();
        EffectsFactory::GetInstance()->SetInternalEffectInterface(nullptr);
        EffectsFactory::DestroyInstance();
    }

    std::string logText() { return pvtest::readFile(log.file("engine.log")); }

    CAudioEffectV3* newGain(float gain, bool active = true)
    {
        auto* e = dynamic_cast<CAudioEffectV3*>(EffectsFactory::GetInstance()->LoadEffect(enginetest::kTestGainGUID, false));
        EXPECT_NE(e, nullptr);
        if (e)
        {
            GainSettings s{gain};
            e->RestoreSettings(&s, sizeof(s));
            e->setActive(active);
        }
        return e;
    }

    CAudioEffectV3* newInstrument(std::int32_t program)
    {
        auto* e = dynamic_cast<CAudioEffectV3*>(
            EffectsFactory::GetInstance()->LoadEffect(kTestSynthGUID, true));
        EXPECT_NE(e, nullptr);
        if (e)
        {
            InstrumentSettings s{program, 432.0f, 4};
            e->RestoreSettings(&s, sizeof(s));
        }
        return e;
    }

    static float gainOf(CAudioEffect* e)
    {
        int size = 0;
        void* data = e->RetrieveCurrentSettings(size);
        float g = 0.0f;
        if (data && size == sizeof(float))
            std::memcpy(&g, data, sizeof(g));
        return g;
    }

    static InstrumentSettings instrumentOf(CAudioEffect* e)
    {
        int size = 0;
        void* data = e->RetrieveCurrentSettings(size);
        InstrumentSettings s{};
        if (data && size == sizeof(s))
            std::memcpy(&s, data, sizeof(s));
        return s;
    }

    // Stands in for an engine track: the loaders only hand it on.
    CPCMTrack* fakeTrack() { return reinterpret_cast<CPCMTrack*>(mTrackStorage); }

    pvtest::IsolatedHome home;
    SynthProvider synths;
    pvtest::TempDir effects;
    pvtest::TempDir log;
    std::unique_ptr<CPCMMixer> mixer;

private:
    alignas(16) unsigned char mTrackStorage[64] = {};
};
} // namespace presettest
