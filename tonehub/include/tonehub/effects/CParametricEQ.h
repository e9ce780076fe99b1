// The channel strip's parametric equalizer: a low band (shelf or bell), two
// bells and a high band (shelf or bell), one set of sections per channel,
// designed at the mixer's sample rate.
#pragma once

#include "tonehub/effects/CAudioEffectV2.h"

class CBiQuadFilter;

class CParametricEQ : public CAudioEffectV2
{
public:
    // Section order: low shelf, low peak, mid 1, mid 2, high peak, high shelf.
    enum Section
    {
        kLowShelf = 0,
        kLowPeak = 1,
        kMid1 = 2,
        kMid2 = 3,
        kHighPeak = 4,
        kHighShelf = 5,
    };

    CParametricEQ();
    ~CParametricEQ() override;

    GUID GetEffectGUID() override;
    const char* GetEffectName() override { return "Orvendale Parametric EQ"; }
    const char* GetEffectTipName() override { return "Parametric EQ"; }
    const char* GetEffectDescription() override { return "Parametric EQ Effect"; }
    const char* GetEffectManufacturer() override { return "Orvendale Inc."; }
    int GetEffectMajorVersion() override { return 2; }
    int GetEffectMinorVersion() override { return 0; }
    bool IsBuiltInEffect() override { return true; }
    int GetNumParameters() override { return 1; }
    int GetNumAutomatableParameters() override { return 0; }
    float MaxParamValue(int index) override { return index == 0 ? 1.0f : 0.0f; }

    PresetDescription* GetPresetList(int& count) override;
    void DeletePresetList(PresetDescription* list) override;

    // Takes the mixer's sample rate.
    void Reset(bool hard) override;

    int GetNumAutoParameters() override { return 13; }
    char* GetAutoParameterName(int index) override;
    float GetAutoParameterValue(int index) override;
    float GetAutoParameterMin(int) override { return -15.0f; }
    float GetAutoParameterMax(int) override { return 15.0f; }
    void SetAutoParameter(int index, float value) override;

    using CAudioEffectV2::ProcessV2;
    void ProcessV2(InterlacedAudioBuffer* buffer) override;

    bool NeedsProcessing() const { return mProcessingNeeded; }
    float GetSampleRate() const { return mSampleRate; }
    const CBiQuadFilter& GetFilter(Section section, int channel) const { return *mFilters[section * 2 + channel]; }

private:
    void SetSampleRate(float rate);
    void FollowMixerRate();
    // Gives the value to both channels' sections from first to last and recomputes them.
    void Apply(int first, int last, void (CBiQuadFilter::*set)(float), float value);

    float mSampleRate;
    CBiQuadFilter* mFilters[12];
    float mLowGain = 0.0f;
    float mLowFrequency = 240.0f;
    bool mLowShelf = true;
    float mMid1Gain = 0.0f;
    float mMid1Frequency = 1350.0f;
    float mMid1Q = 1.0f;
    float mMid2Gain = 0.0f;
    float mMid2Frequency = 3750.0f;
    float mMid2Q = 1.0f;
    float mHighGain = 0.0f;
    float mHighFrequency = 8750.0f;
    bool mHighShelf = true;
    bool mProcessingNeeded = false;
};
