// Channel-strip effect: channel swap, polarity inversion per side, mono
// fold-down and stereo width.
#pragma once

#include "tonehub/effects/CAudioEffectV2.h"

class CChannels : public CAudioEffectV2
{
public:
    CChannels();

    GUID GetEffectGUID() override;
    const char* GetEffectName() override { return "Orvendale Channels"; }
    const char* GetEffectTipName() override { return "Channels"; }
    const char* GetEffectDescription() override { return "Channels"; }
    const char* GetEffectManufacturer() override { return "Orvendale Inc."; }
    int GetEffectMajorVersion() override { return 2; }
    int GetEffectMinorVersion() override { return 0; }
    bool IsBuiltInEffect() override { return true; }
    int GetNumParameters() override { return 5; }
    int GetNumAutomatableParameters() override { return 5; }

    PresetDescription* GetPresetList(int& count) override;
    void DeletePresetList(PresetDescription* list) override;

    int GetNumAutoParameters() override { return 5; }
    char* GetAutoParameterName(int index) override;
    float GetAutoParameterValue(int index) override;
    void SetAutoParameter(int index, float value) override;

    using CAudioEffectV2::ProcessV2;
    void ProcessV2(InterlacedAudioBuffer* buffer) override;

    bool NeedsProcessing() const { return mProcessingNeeded; }

private:
    void UpdateProcessingNeeded();

    float mSampleRate = 44100.0f;
    bool mSwap = false;
    bool mInvertLeft = false;
    bool mInvertRight = false;
    bool mMono = false;
    float mWidth = 1.0f;
    bool mProcessingNeeded = false;
};
