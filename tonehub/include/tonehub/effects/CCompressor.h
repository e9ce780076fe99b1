// The channel strip's one-knob compressor: "Drive" lowers the threshold,
// shortens the attack and raises the make-up gain together (8:1, hard knee).
#pragma once

#include "tonehub/effects/CAudioEffectV2.h"

class CompressorFollower;

class CCompressor : public CAudioEffectV2
{
public:
    CCompressor();
    ~CCompressor() override;

    GUID GetEffectGUID() override;
    const char* GetEffectName() override { return "Orvendale Compressor"; }
    const char* GetEffectTipName() override { return "Compressor"; }
    const char* GetEffectDescription() override { return "Compressor"; }
    const char* GetEffectManufacturer() override { return "Orvendale Inc."; }
    int GetEffectMajorVersion() override { return 2; }
    int GetEffectMinorVersion() override { return 0; }
    bool IsBuiltInEffect() override { return true; }
    int GetNumParameters() override { return 1; }

    PresetDescription* GetPresetList(int& count) override;
    void DeletePresetList(PresetDescription* list) override;

    // Takes the mixer's sample rate.
    void Reset(bool hard) override;

    int GetNumAutoParameters() override { return 2; }
    char* GetAutoParameterName(int index) override;
    float GetAutoParameterValue(int index) override;
    void SetAutoParameter(int index, float value) override;

    using CAudioEffectV2::ProcessV2;
    void ProcessV2(InterlacedAudioBuffer* buffer) override;

    int GetSampleRate() const { return mSampleRate; }
    const CompressorFollower& GetSlowFollower(int channel) const { return channel == 0 ? *mSlowLeft : *mSlowRight; }

private:
    void SetSampleRate(int rate);

    int mSampleRate;
    CompressorFollower* mFastLeft;
    CompressorFollower* mFastRight;
    CompressorFollower* mSlowLeft;
    CompressorFollower* mSlowRight;
    float mDrive = 0.0f;
    bool mMakeUp = true;
};
