// Resonant ladder lowpass of the first effect generation: on every audio clip,
// driven by its cutoff and resonance envelopes, and per sample on MIDI tracks.
#pragma once

#include "tonehub/effects/CAudioEffect.h"

class CEnvelope;
class MoogVCF;
class StepLimiter;

class CResonantFilter : public CAudioEffect
{
public:
    CResonantFilter();
    ~CResonantFilter() override;

    GUID GetEffectGUID() override;
    const char* GetEffectName() override { return "Resonant Lowpass Filter"; }
    const char* GetEffectTipName() override { return "LP Filter"; }
    const char* GetEffectDescription() override { return "Clip-Level Resonant Lowpass Filter"; }
    const char* GetEffectManufacturer() override { return "Orvendale Inc."; }
    int GetEffectMajorVersion() override { return 1; }
    int GetEffectMinorVersion() override { return 0; }
    bool IsBuiltInEffect() override { return true; }

    void Reset(bool hard) override;
    using CAudioEffect::Process;
    // Audio thread: the clip's frames, frame n at time start + n * step (ms).
    void Process(std::vector<_tabuffer*>& buffers, float start, float step) override;
    void Process(CAudioBuffer& buffer, int frames, float start, float step) override;

    // Take ownership of the envelope (the previous one is deleted).
    void SetResonanceEnvelope(CEnvelope* envelope);
    void SetCutoffEnvelope(CEnvelope* envelope);
    CEnvelope* GetResonanceEnvelope() const { return mResonanceEnvelope; }
    CEnvelope* GetCutoffEnvelope() const { return mCutoffEnvelope; }
    // True when the cutoff envelope exists and is in its default (open) state.
    bool CutoffIsDefault();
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
