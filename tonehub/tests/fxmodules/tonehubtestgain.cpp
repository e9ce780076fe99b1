// A small effect module for the tests: a gain with one automatable parameter
// and two presets.
#include "tonehub/effects/CAudioEffectV3.h"

#include <cstring>

namespace
{
const GUID kGainGUID = {0x6a3c1f20, 0x1b2c, 0x4d5e, {0x8f, 0x90, 0xa1, 0xb2, 0xc3, 0xd4, 0xe5, 0xf6}};
const GUID kPresetLoud = {0x6a3c1f21, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}};
const GUID kPresetQuiet = {0x6a3c1f22, 0, 0, {1, 2, 3, 4, 5, 6, 7, 9}};

class TestGain : public CAudioEffectV3
{
public:
    GUID GetEffectGUID() override { return kGainGUID; }
    const char* GetEffectName() override { return "Test Gain"; }
    const char* GetEffectTipName() override { return "Gain"; }
    const char* GetEffectDescription() override { return "Multiplies the signal"; }
    const char* GetEffectManufacturer() override { return "Orvendale Inc."; }
    int GetEffectMajorVersion() override { return 3; }
    int GetEffectMinorVersion() override { return 1; }

    PresetDescription* GetPresetList(int& count) override
    {
        count = 2;
        auto* list = new PresetDescription[2]{};
        std::strcpy(list[0].name, "Loud");
        list[0].guid = kPresetLoud;
        std::strcpy(list[1].name, "Quiet");
        list[1].guid = kPresetQuiet;
        return list;
    }
    void DeletePresetList(PresetDescription* list) override { delete[] list; }
    bool LoadPreset(GUID preset) override
    {
        if (preset == kPresetLoud)
            mGain = 2.0f;
        else if (preset == kPresetQuiet)
            mGain = 0.25f;
        else
            return false;
        SetLastPreset(preset);
        return true;
    }

    void ProcessV2(InterlacedAudioBuffer*) override {}
    bool HasGUI() override { return true; } // an editor without a window here
    int GetNumAutoParameters() override { return 1; }
    char* GetAutoParameterName(int) override { return const_cast<char*>("Gain"); }
    float GetAutoParameterValue(int index) override { return index == 0 ? mGain : 0.0f; }
    float GetAutoParameterMin(int) override { return 0.0f; }
    float GetAutoParameterMax(int) override { return 2.0f; }
    void SetAutoParameter(int index, float value) override
    {
        if (index == 0)
            mGain = value;
    }
    void* RetrieveCurrentSettings(int& size) override
    {
        size = sizeof(mGain);
        return &mGain;
    }
    bool RestoreSettings(void* data, int size) override
    {
        if (data == nullptr || size != sizeof(mGain))
            return false;
        std::memcpy(&mGain, data, sizeof(mGain));
        return true;
    }
    void Reset(bool hard) override { mResets += hard ? 10 : 1; }
    void ResetDelayCompensation() override { ++mDelayResets; }
    void TurnAllNotesOff() override { ++mNotesOff; }

    float mGain = 1.0f;
    int mResets = 0;
    int mDelayResets = 0;
    int mNotesOff = 0;
};
} // namespace

extern "C" CAudioEffect* CreateInstance()
{
    return new TestGain();
}

extern "C" void DeleteInstance(CAudioEffect* effect)
{
    delete effect;
}
