// Four-pole resonant ladder filter (lowpass, or highpass as input minus lowpass).
#pragma once

class MoogVCF
{
public:
    MoogVCF() { Reset(); }
    virtual ~MoogVCF() = default;

    void Reset();
    // Audio thread. cutoff: normalised 0..1 (of half the sample rate); resonance 0..4.
    float Process(float input, float cutoff, float resonance, bool lowpass);

    float GetLastCutoff() const { return mLastCutoff; }
    float GetLastResonance() const { return mLastResonance; }
    double GetFeedback() const { return mFeedback; }
    double GetStageCoefficient() const { return mG; }

private:
    float mLastCutoff;
    float mLastResonance;
    double mK;
    double mG;
    double mFeedback;
    double mZ1, mZ2, mZ3, mZ4;
    double mB1, mB2, mB3, mB4;
    double mY;
};
