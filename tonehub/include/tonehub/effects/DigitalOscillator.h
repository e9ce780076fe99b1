// The engine's LFO: ramp, saw, square, pulse, triangle, sine, random and
// sample-and-hold values from one running phase.
#pragma once

#include "tonehub/effects/OscillatorBaseClass.h"

namespace juce
{
class Random;
}

class DigitalOscillator : public OscillatorBaseClass
{
public:
    DigitalOscillator();
    ~DigitalOscillator() override;

    void ResetCycle() override;
    void SetCycle(double cycle) override;
    void SetFrequency(double hz) override;
    double GetPulseValue() override;
    double GetSquareValue() override;
    double GetSawtoothValue() override;
    double GetRampValue() override;
    double GetTriangleValue() override;
    double GetSineValue() override;
    void AdvanceSample(int samples) override;

    // A fresh value at most once per AdvanceSample, else the previous one.
    double GetRandomValue();
    double GetSampleAndHoldValue() const { return mSampleAndHold; }

private:
    double Draw();

    double mRandom = 0.0;
    bool mNewRandom = true;
    double mSampleAndHold = 0.0;
    juce::Random* mGenerator;
};
