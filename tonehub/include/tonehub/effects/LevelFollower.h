// A value that follows its input at limited speeds: up by elapsed /
// (time scale x attack), down by elapsed / (time scale x release), never past
// the input. With attack and release both 0 it is the input itself.
#pragma once

class LevelFollower
{
public:
    LevelFollower() = default;
    LevelFollower(double timeScale, double attack, double release, double current);

    // Rate (time units per second of the elapsed time), rise and fall times,
    // starting value.
    void Init(double timeScale, double attack, double release, double current);

    double Step(double input, double elapsed);
    void SetAttack(double attack) { mAttack = attack; }
    void SetRelease(double release) { mRelease = release; }
    double GetValue() const { return mCurrent; }

private:
    double mCurrent = 0.0;
    double mAttack = 0.0;
    double mRelease = 0.0;
    double mTimeScale = 0.0;
};
