// A small instrument module for the tests; its GUID is the built-in
// instrument whose older chain records stored twice its level.
#include "tonehub/effects/CAudioEffectV3.h"

#include <cstring>

namespace
{
const GUID kInstrumentGUID = {0x4B79474D, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

struct Settings
{
    std::int32_t program;
    float tune;
    std::int32_t voices;
};

class TestInstrument : public CAudioEffectV3
{
public:
    TestInstrument() { mVirtualInstrument = true; }

    GUID GetEffectGUID() override { return kInstrumentGUID; }
    const char* GetEffectName() override { return "Test Instrument"; }
    const char* GetEffectTipName() override { return "Instrument"; }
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

    Settings mSettings{5, 440.0f, 8};
};
} // namespace

extern "C" CAudioEffect* CreateInstance()
{
    return new TestInstrument();
}

extern "C" void DeleteInstance(CAudioEffect* effect)
{
    delete effect;
}
