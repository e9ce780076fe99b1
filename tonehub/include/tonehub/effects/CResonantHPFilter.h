// Resonant ladder highpass of the first effect generation, the companion of
// CResonantFilter on audio clips and MIDI tracks.
#pragma once

#include "tonehub/effects/CAudioEffect.h"

class CEnvelope;
class MoogVCF;
class StepLimiter;

class CResonantHPFilter : public CAudioEffect
{
public:
    CResonantHPFilter();
    ~CResonantHPFilter() override;

    GUID GetEffectGUID() override;
    const char* GetEffectName() override { return "Resonant Highpass Filter"; }
    const char* GetEffectTipName() override { return "HP Filter"; }
    const char* GetEffectDescription() override { return "Clip-Level Resonant Highpass Filter"; }
    const char* GetEffectManufacturer() override { return "Orvendale Inc."; }
    int GetEffectMajorVersion() override { return 1; }
    int GetEffectMinorVersion() override { return 0; }
    bool IsBuiltInEffect() override { return true; }

    void Reset(bool hard) override;
    using CAudioEffect::Process;
    // Audio thread: the clip's frames, frame n at time start + n * step (ms).
    void Process(std::vector<_tabuffer*>& buffers, float start, float step) override;
    void Process(CAudioBuffer& buffer, int frames, float start, float step) override;

    void SetResonanceEnvelope(CEnvelope* envelope);
    void SetCutoffEnvelope(CEnvelope* envelope);
    CEnvelope* GetResonanceEnvelope() const { return mResonanceEnvelope; }
    CEnvelope* GetCutoffEnvelope() const { return mCutoffEnvelope; }
    // Audio thread: one stereo sample of a MIDI track, cutoff 0..100, resonance 0..256.
    void ProcessSample(float* left, float* right, float cutoff, float resonance);
    void ResetState();

    int GetSampleRate() const { return mSampleRate; }

private:
    CEnvelope* mResonanceEnvelope = nullptr;
    CEnvelope* mCutoffEnvelope = nullptr;
    MoogVCF* mLeft;
    MoogVCF* mRight;
    StepLimiter* mLimiter;
    int mSampleRate = 44100;
    float mHalfRate = 22050.0f;
    float mLastCutoff = -1.0f;
    float mNormalisedCutoff = 0.0f;
};
