// The flanger effect: a short stereo delay line swept by a sine LFO, with
// feedback, mixed with the dry signal.
#pragma once

#include "common/FxFrame.h"

namespace sweepfx
{
struct FlangerSettingsRecord
{
    fxframe::SettingsHeader header;
    double delayMs;
    double feedback;
    double lfoRateHz;
    double wet;
    double dry;
};
static_assert(sizeof(FlangerSettingsRecord) == 184);
static_assert(offsetof(FlangerSettingsRecord, dry) == 176);

class CFlanger : public fxframe::CBuiltInEffect
{
public:
    CFlanger();
    ~CFlanger() override;

    void Reset(bool force) override;
    float GetEffectTailLength() override { return 20.0f; }
    // Sets the delay memory up for the current rate (not on the audio thread).
    void init();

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
    CEffectSlider& getFeedbackSlider() { return mSliders[1]; }
    CEffectSlider& getLFORateSlider() { return mSliders[2]; }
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

    float mDelayTime = 4.5f;
    float mFeedbackGain = 0.5f;
    float mWetLevel = 0.25f;
    float mDryLevel = 1.0f;
    float* mBuffer = nullptr;
    int mRegionEnd = 0; // floats from the start of mBuffer
    float mLFORate = 0.2f;
    int mLFOPeriod = 1;
    int mWritePos = 0;
    int mLFOPhase = 0;
    int mCapacity = 0;
    float mLastLeft = 0.0f;
    float mLastRight = 0.0f;
    CEffectSlider mSliders[5];
};
} // namespace sweepfx
