// The delay effect: a stereo feedback delay of up to two seconds with a
// panned echo, mixed with the dry signal.
#pragma once

#include "common/FxFrame.h"

namespace echofx
{
struct DelaySettingsRecord
{
    fxframe::SettingsHeader header;
    double delayMs;
    double feedback;
    double wet;
    double dry;
    double pan;
};
static_assert(sizeof(DelaySettingsRecord) == 184);
static_assert(offsetof(DelaySettingsRecord, pan) == 176);

class CDelay : public fxframe::CBuiltInEffect
{
public:
    CDelay();
    ~CDelay() override;

    void Reset(bool force) override;
    float GetEffectTailLength() override;
    // True when no sample of the ring is louder than 0.001.
    bool IsDone() override;
    void init();

    int GetCapacity() const { return mCapacity; }
    int GetRegionFloats() const { return mRegionEnd; }
    int GetCursor() const { return mCursor; }
    float GetLeftGain() const { return mLeftGain; }
    float GetRightGain() const { return mRightGain; }
    static const float* PanTable();

    void OnInitDialog() override;
    void SetSlidersToValue() override;
    void OnSliderChanged() override;
    void PaintSliderText() override;

    CEffectSlider& getDelaySlider() { return mSliders[0]; }
    CEffectSlider& getFeedbackSlider() { return mSliders[1]; }
    CEffectSlider& getPanSlider() { return mSliders[2]; }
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
    void Store(int index, double value);
    void UpdateRegion() { mRegionEnd = std::min(2 * static_cast<int>(mDelayTime * mSampleRate * 0.001), 2 * mCapacity); }

    float mDelayTime = 500.0f;
    float mFeedbackGain = 0.3f;
    float mWetLevel = 0.4f;
    float mLeftGain = 0.0f;
    float mRightGain = 0.0f;
    float mDryLevel = 1.0f;
    int mCapacity = 0;
    float* mBuffer = nullptr;
    int mRegionEnd = 0; // floats from the start of mBuffer
    int mCursor = 0;    // frame
    float mLastLeft = 0.0f;
    float mLastRight = 0.0f;
    float mPan = 0.0f;
    CEffectSlider mSliders[5];
};
} // namespace echofx
