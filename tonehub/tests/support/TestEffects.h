// Effects made by the tests themselves.
#pragma once

#include "tonehub/effects/CAudioEffectV3.h"

namespace enginetest
{
// A third-generation effect with a fixed identity, no presets and a process
// that leaves the audio as it is; tests derive from it and add what they watch.
class TestEffectV3 : public CAudioEffectV3
{
public:
    TestEffectV3(const GUID& guid, const char* name, int majorVersion = 3)
        : mTestGuid(guid), mTestName(name), mTestMajorVersion(majorVersion)
    {
    }
    GUID GetEffectGUID() override { return mTestGuid; }
    const char* GetEffectName() override { return mTestName; }
    const char* GetEffectTipName() override { return mTestName; }
    const char* GetEffectDescription() override { return ""; }
    const char* GetEffectManufacturer() override { return ""; }
    int GetEffectMajorVersion() override { return mTestMajorVersion; }
    int GetEffectMinorVersion() override { return 0; }
    PresetDescription* GetPresetList(int& count) override
    {
        count = 0;
        return nullptr;
    }
    void DeletePresetList(PresetDescription* list) override { delete[] list; }
    void ProcessV2(InterlacedAudioBuffer*) override {}

private:
    GUID mTestGuid;
    const char* mTestName;
    int mTestMajorVersion;
};
} // namespace enginetest
