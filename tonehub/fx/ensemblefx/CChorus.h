// The chorus effect: a stereo delay ring whose read position a sine LFO
// sweeps, mixed with the dry signal; no feedback.
#pragma once

#include "common/FxFrame.h"

namespace ensemblefx
{
struct ChorusSettingsRecord
{
    fxframe::SettingsHeader header;
    double delayMs;
    double lfoRateHz;
    double lfoAmplitudeMs;
    double wet;
    double dry;
};
static_assert(sizeof(ChorusSettingsRecord) == 184);
static_assert(offsetof(ChorusSettingsRecord, dry) == 176);

class CChorus : public fxframe::CBuiltInEffect
{
public:
    CChorus();
    ~CChorus() override;

    void Reset(bool force) override;
    float GetEffectTailLength() override { return 50.0f; }
    // Sets the delay memory up for the current rate (not on the audio thread).
    void init();
    int GetRingFrames() const { return mRegionEnd / 2; }

    int GetCapacity() const { return mCapacity; }
    int GetRegionFloats() const { return mRegionEnd; }
    int GetLFOPeriod() const { return mLFOPeriod; }
    int GetWritePos() const { return mWritePos; }
    int GetLFOPhase() const { return mLFOPhase; }
    float GetLastLeft() const { return mLastLeft; }
    const float* GetBuffer() const { return mBuffer; }

    void OnInitDialog() override;
    void SetSlidersToValue() override;
    void OnSliderChanged() override;
    void PaintSliderText() override;

    CEffectSlider& getDelaySlider() { return mSliders[0]; }
    CEffectSlider& getLFORateSlider() { return mSliders[1]; }
    CEffectSlider& getLFOAmpSlider() { return mSliders[2]; }
    CEffectSlider& getWetSlider() { return mSliders[3]; }
    CEffectSlider& getDrySlider() { return mSliders[4]; }

protected:
    void GetValues(double* values) override;
    void SetValues(const double* values) override;
    float GetParameterValue(int index) override;
    void SetParameterValue(int index, float value) override;
    void ProcessFrames(float* frames, int count) override;
    bool OnCommand(int id, int code) override;
    int SliderParameter(HWND slider) override;

private:
    // The sweep depth and LFO period from the fields. Caller holds the lock.
    void UpdateDerived();
    void Store(int index, double value);

    float mDelayTime = 30.0f;
    float mWetLevel = 0.25f;
    float mDryLevel = 1.0f;
    float* mBuffer = nullptr;
    int mRegionEnd = 0; // floats from the start of mBuffer
    float mLFORate = 0.39f;
    float mLFOAmplitude = 2.0f;
    int mLFOPeriod = 1;
    int mWritePos = 0;
    int mLFOPhase = 0;
    int mCapacity = 0;
    float mLastLeft = 0.0f;
    float mLastRight = 0.0f;
    CEffectSlider mSliders[5];
};
} // namespace ensemblefx
