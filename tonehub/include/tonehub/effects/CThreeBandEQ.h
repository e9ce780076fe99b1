// The channel strip's three-band equalizer: low shelf 125 Hz, bell 2500 Hz,
// high shelf 8000 Hz, one set of sections per channel, designed at the
// mixer's sample rate. A flat equalizer is inactive.
#pragma once

#include "tonehub/effects/CAudioEffectV2.h"

class CBiQuadFilter;

class CThreeBandEQ : public CAudioEffectV2
{
public:
    CThreeBandEQ();
    ~CThreeBandEQ() override;

    GUID GetEffectGUID() override;
    const char* GetEffectName() override { return "Orvendale 3 Band EQ"; }
    const char* GetEffectTipName() override { return "3 Band EQ"; }
    const char* GetEffectDescription() override { return "3 Band EQ Effect"; }
    const char* GetEffectManufacturer() override { return "Orvendale Inc."; }
    int GetEffectMajorVersion() override { return 2; }
    int GetEffectMinorVersion() override { return 0; }
    bool IsBuiltInEffect() override { return true; }
    int GetNumParameters() override { return 1; }
    int GetNumAutomatableParameters() override { return 1; }
    float MinParamValue(int index) override { return index == 0 ? 0.01f : 0.0f; }
    float MaxParamValue(int index) override { return index == 0 ? 1.0f : 0.0f; }

    PresetDescription* GetPresetList(int& count) override;
    void DeletePresetList(PresetDescription* list) override;

    // Takes the mixer's sample rate.
    void Reset(bool hard) override;

    int GetNumAutoParameters() override { return 3; }
    char* GetAutoParameterName(int index) override;
    float GetAutoParameterValue(int index) override;
    float GetAutoParameterMin(int) override { return -15.0f; }
    float GetAutoParameterMax(int) override { return 15.0f; }
    void SetAutoParameter(int index, float value) override;

    using CAudioEffect::Process;
    using CAudioEffectV2::ProcessV2;
    void Process(std::vector<_tabuffer*>& buffers, float start, float step) override;
    void Process(std::vector<_tabuffer*>& buffers) override;
    void ProcessV2(InterlacedAudioBuffer* buffer) override;

    float GetSampleRate() const { return mSampleRate; }
    // 0 low, 1 mid, 2 high; channel 0 left, 1 right.
    const CBiQuadFilter& GetFilter(int band, int channel) const { return *mFilters[band * 2 + channel]; }

private:
    void SetSampleRate(float rate);
    void FollowMixerRate();
    void Run(float* frames, int count);

    float mSampleRate;
    CBiQuadFilter* mFilters[6];
    float mGains[3] = {0.0f, 0.0f, 0.0f};
};
