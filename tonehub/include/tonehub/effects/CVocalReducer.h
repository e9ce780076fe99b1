// Lowers a centred voice in a stereo clip: deep cuts in the vocal band on each
// channel, with the low-cut stereo difference mixed back into both.
#pragma once

#include "tonehub/effects/CAudioEffectV2.h"

class CBiQuadFilter;

class CVocalReducer : public CAudioEffectV2
{
public:
    CVocalReducer();
    ~CVocalReducer() override;

    GUID GetEffectGUID() override;
    const char* GetEffectName() override { return "Orvendale Vocal Reducer"; }
    const char* GetEffectTipName() override { return "Vocal Reducer"; }
    const char* GetEffectDescription() override { return "Reduces vocals in a music track"; }
    const char* GetEffectManufacturer() override { return "Orvendale Inc."; }
    int GetEffectMajorVersion() override { return 2; }
    int GetEffectMinorVersion() override { return 0; }
    bool IsBuiltInEffect() override { return true; }
    int GetNumParameters() override { return 1; }
    int GetNumAutomatableParameters() override { return 1; }
    float MinParamValue(int index) override { return index == 0 ? 0.01f : 0.0f; }
    float MaxParamValue(int index) override { return index == 0 ? 1.0f : 0.0f; }
    float GetAutoParameterMin(int) override { return -15.0f; }
    float GetAutoParameterMax(int) override { return 15.0f; }

    PresetDescription* GetPresetList(int& count) override;
    void DeletePresetList(PresetDescription* list) override;

    // Takes the mixer's sample rate, clears every section and recomputes it.
    void Reset(bool hard) override;
    void Reset() { Reset(true); }

    using CAudioEffectV2::ProcessV2;
    // Audio thread, in place.
    void ProcessV2(InterlacedAudioBuffer* buffer) override;

    float GetSampleRate() const { return mSampleRate; }

private:
    enum Section
    {
        kDifference,
        kLowLeft,
        kLowRight,
        kCut1Left,
        kCut1Right,
        kCut2Left,
        kCut2Right,
        kCut3Left,
        kCut3Right,
        kSections
    };

    float mSampleRate;
    CBiQuadFilter* mSections[kSections];
    float mCutGain = -18.0f;
    float mBoostGain = 2.0f;
};
