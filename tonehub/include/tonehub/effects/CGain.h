// Channel-strip effect: a gain of -15 to +15 dB from one 0..1 parameter.
#pragma once

#include "tonehub/effects/CAudioEffectV2.h"

class CGain : public CAudioEffectV2
{
public:
    CGain();

    GUID GetEffectGUID() override;
    const char* GetEffectName() override { return "Orvendale Gain"; }
    const char* GetEffectTipName() override { return "Gain"; }
    const char* GetEffectDescription() override { return "Gain"; }
    const char* GetEffectManufacturer() override { return "Orvendale Inc."; }
    int GetEffectMajorVersion() override { return 2; }
    int GetEffectMinorVersion() override { return 0; }
    bool IsBuiltInEffect() override { return true; }
    int GetNumParameters() override { return 1; }
    int GetNumAutomatableParameters() override { return 1; }

    PresetDescription* GetPresetList(int& count) override;
    void DeletePresetList(PresetDescription* list) override;

    int GetNumAutoParameters() override { return 1; }
    char* GetAutoParameterName(int index) override;
    float GetAutoParameterValue(int index) override;
    // Makes the effect active exactly when the gain is not unity.
    void SetAutoParameter(int index, float value) override;

    using CAudioEffectV2::ProcessV2;
    void ProcessV2(InterlacedAudioBuffer* buffer) override;

    float GetGainFactor() const { return mFactor; }

private:
    float mSampleRate = 44100.0f;
    float mGain = 0.5f;
    float mFactor = 1.0f;
};
