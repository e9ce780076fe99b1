// A value that follows its input at limited speeds: up by elapsed /
// (time scale x attack), down by elapsed / (time scale x release), never past
// the input. With attack and release both 0 it is the input itself.
#pragma once

class LevelFollower
{
public:
    LevelFollower(double timeScale, double attack, double release, double current);

    double Step(double input, double elapsed);
    void SetAttack(double attack) { mAttack = attack; }
    void SetRelease(double release) { mRelease = release; }
    double GetValue() const { return mCurrent; }

private:
    double mCurrent;
    double mAttack;
    double mRelease;
    double mTimeScale;
};
