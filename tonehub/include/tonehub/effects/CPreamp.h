// Channel-strip effect: arctangent saturation with an adjustable drive.
#pragma once

#include "tonehub/effects/CAudioEffectV2.h"

class CPreamp : public CAudioEffectV2
{
public:
    CPreamp();

    // Reports the compressor's GUID: stored channel strips know it by that one.
    GUID GetEffectGUID() override;
    const char* GetEffectName() override { return "Orvendale Preamp"; }
    const char* GetEffectTipName() override { return "Preamp"; }
    const char* GetEffectDescription() override { return "Parametric Preamp"; }
    const char* GetEffectManufacturer() override { return "Orvendale Inc."; }
    int GetEffectMajorVersion() override { return 2; }
    int GetEffectMinorVersion() override { return 0; }
    bool IsBuiltInEffect() override { return true; }
    int GetNumParameters() override { return 1; }
    int GetNumAutomatableParameters() override { return 1; }

    PresetDescription* GetPresetList(int& count) override;
    void DeletePresetList(PresetDescription* list) override;

    int GetNumAutoParameters() override { return 2; }
    char* GetAutoParameterName(int index) override;
    float GetAutoParameterValue(int index) override;
    void SetAutoParameter(int index, float value) override;

    using CAudioEffectV2::ProcessV2;
    void ProcessV2(InterlacedAudioBuffer* buffer) override;

private:
    float mSampleRate = 44100.0f;
    float mDrive = 0.0f;
};
