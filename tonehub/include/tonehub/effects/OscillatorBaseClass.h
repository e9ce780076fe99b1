// The phase and waveform contract of the engine's LFO oscillators, with one
// unipolar sine table at the engine rate shared by every oscillator.
#pragma once

class OscillatorBaseClass
{
public:
    OscillatorBaseClass();
    virtual ~OscillatorBaseClass();
    OscillatorBaseClass(const OscillatorBaseClass&) = delete;
    OscillatorBaseClass& operator=(const OscillatorBaseClass&) = delete;

    virtual void ResetCycle();
    virtual void SetCycle(double cycle);
    virtual void SetFrequency(double hz) = 0;
    // Every value lies in 0..1.
    virtual double GetPulseValue() = 0;
    virtual double GetSquareValue() = 0;
    virtual double GetSawtoothValue() = 0;
    virtual double GetRampValue() = 0;
    virtual double GetTriangleValue() = 0;
    virtual double GetSineValue() = 0;
    virtual void AdvanceSample(int samples) = 0;

    // Builds the shared table for the rate (when it differs or none exists);
    // false for a rate below 1.
    static bool CreateSineTables(int rate);
    void SetSampleRate(int rate);
    double GetCycle() const { return mCycle; }
    double GetPureSineValue() const;
    // Accepts only 0..1.
    void SetPulseWidth(double width);

    double GetFrequency() const { return mFrequency; }
    double GetPulseWidth() const { return mPulseWidth; }
    double GetIncrement() const { return mIncrement; }
    static int GetSharedSampleRate();
    static int GetOscillatorCount();
    static bool HasSineTable();

protected:
    double mFrequency = 0.0;
    double mPulseWidth = 0.5;
    double mCycle = 0.0;
    double mIncrement = 0.0;

    // Guarded by the shared reader-writer lock.
    static int oscillatorCount;
    static int sampleRate;
    static double* sineTable;

    // Table lookup under the read lock; false when there is no usable entry.
    static bool LookUpSine(double cycle, double* value);
};
