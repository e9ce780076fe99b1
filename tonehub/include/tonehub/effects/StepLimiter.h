// Follows a target value by at most a fixed step per call; the first call
// after construction or Restart jumps straight to the target.
#pragma once

class StepLimiter
{
public:
    explicit StepLimiter(double maxStep) : mMaxStep(maxStep) {}

    double Step(double target);
    // The next Step passes its target unchanged.
    void Restart() { mFirst = true; }

    double GetCurrent() const { return mCurrent; }
    double GetTarget() const { return mTarget; }
    double GetMaxStep() const { return mMaxStep; }

private:
    double mMaxStep;
    double mCurrent = 0.0;
    double mTarget = 0.0;
    bool mFirst = true;
};
