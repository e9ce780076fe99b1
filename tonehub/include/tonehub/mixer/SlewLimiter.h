// Limits how far a value may move per step; the first value passes as it is.
#pragma once

struct SlewLimiter
{
    double mLargestStep = 0.0;
    double mCurrent = 0.0;
    double mLastInput = 0.0;
    bool mFirst = true;

    // Largest step stored, current value and last input 0, first-value flag set.
    void Init(double largestStep);
    // The input moved towards from the current value by at most the largest step.
    double Step(double input);
};
