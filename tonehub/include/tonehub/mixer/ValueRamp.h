// The engine's per-frame linear gain ramp (a plain record).
#pragma once

struct ValueRamp
{
    double mDefaultRampTimeUp = 25.0;   // ms
    double mDefaultRampTimeDown = 25.0; // ms
    double mStep = 0.0;                 // signed change per frame
    double mCurrent = 0.0;
    double mTarget = 0.0;
    bool mResetPending = true;          // the next step jumps to the target
    bool mRising = false;
    bool mConfigured = false;           // SetRampTime was called
    double mStepSize = 0.0;
    double mRampTime = 0.0;             // ms
    double mRange = 0.0;
    double mSampleRate = 44100.0;

    // The construction values.
    void Init() { *this = ValueRamp(); }
    // Step size = |range| / (ms * 0.001 * rate); the signed step follows the
    // direction from the current value to the target.
    void SetRampTime(double ms, double range);
    void Start(double ms, double amount) { SetRampTime(ms, amount); }
    // A new rate recomputes the step when the ramp was configured.
    void SetSampleRate(double rate);
    void SetTarget(double x);
    // Advances the current value by one frame towards the target.
    void Step();

    double GetCurrent() const { return mCurrent; }
    double GetTarget() const { return mTarget; }
    void RequestReset() { mResetPending = true; }
};

// The name the engine's buffers know the ramp by.
using LinearRamp = ValueRamp;
