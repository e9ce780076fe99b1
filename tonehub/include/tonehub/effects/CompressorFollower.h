// Follows the magnitude of a signal with linear rise and fall per sample.
#pragma once

class CompressorFollower
{
public:
    CompressorFollower(double attackMs, double releaseMs, double start, double sampleRate);

    // 0 ms gives an instant attack.
    void SetAttack(double ms);
    void SetSampleRate(double rate);
    // Audio thread.
    inline double Step(double x)
    {
        if (mAttack == 0.0 && mRelease == 0.0)
            return x;
        if (x == mCurrent)
            return mCurrent;
        if (x < 0.0)
            x = -x;
        if (mCurrent < x)
        {
            mCurrent += mRiseStep;
            if (mCurrent > x)
                mCurrent = x;
        }
        else
        {
            mCurrent -= mFallStep;
            if (mCurrent < x)
                mCurrent = x;
        }
        return mCurrent;
    }

    double GetCurrent() const { return mCurrent; }
    double GetAttack() const { return mAttack; }
    double GetRelease() const { return mRelease; }
    double GetSampleRate() const { return mSampleRate; }

private:
    void UpdateSteps();

    double mSampleRate;
    double mMsPerSample;
    double mCurrent;
    double mAttack;
    double mRelease;
    double mRiseStep = 0.0;
    double mFallStep = 0.0;
};
