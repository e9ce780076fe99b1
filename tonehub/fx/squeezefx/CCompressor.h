// The compressor effect: stereo-linked peak followers, threshold, ratio,
// attack, release, automatic makeup gain and an output gain.
#pragma once

#include "common/FxFrame.h"

namespace squeezefx
{
struct CompressorSettingsRecord
{
    fxframe::SettingsHeader header;
    double thresholdDb;
    double ratio;
    double attackMs;
    double releaseMs;
    double autoGain; // the makeup gain, or -1 when auto gain is off
    double outputGainDb;
};
static_assert(sizeof(CompressorSettingsRecord) == 192);
static_assert(offsetof(CompressorSettingsRecord, autoGain) == 176);

class CCompressor : public fxframe::CBuiltInEffect
{
public:
    CCompressor();
    ~CCompressor() override;

    void Reset(bool force) override;
    float GetEffectTailLength() override { return 0.0f; }

    // The dialog's apply step: false (nothing changes) for a threshold above
    // 0 dB or a ratio of 0; other values are kept inside their ranges.
    bool reset(float thresholdDb, float ratio, float attackMs, float releaseMs, float outputDb, bool autoGain,
               HWND dialog);
    // Audio thread: frames with a stride of two floats, in place allowed.
    void AltComp(const float* inLeft, const float* inRight, float* outLeft, float* outRight, int frames);

    float GetThreshold() const { return mThreshold; }
    float GetRatio() const { return mRatio; }
    float GetAttack() const { return mAttack; }
    float GetRelease() const { return mRelease; }
    float GetMakeupGain() const { return mMakeupGain; }
    float GetOutputGain() const { return mOutputGain; }
    bool GetAutoGain() const { return mAutoGain; }

    void OnInitDialog() override;
    void SetSlidersToValue() override;
    void OnSliderChanged() override;
    void PaintSliderText() override;
    INT_PTR HandleDialogMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) override;

    CEffectSlider& getThresholdSlider() { return mSliders[0]; }
    CEffectSlider& getRatioSlider() { return mSliders[1]; }
    CEffectSlider& getAttackSlider() { return mSliders[2]; }
    CEffectSlider& getReleaseSlider() { return mSliders[3]; }
    CEffectSlider& getOutputSlider() { return mSliders[4]; }

protected:
    void GetValues(double* values) override;
    void SetValues(const double* values) override;
    float GetParameterValue(int index) override;
    void SetParameterValue(int index, float value) override;
    void ProcessFrames(float* frames, int count) override;
    bool OnCommand(int id, int code) override;
    int SliderParameter(HWND slider) override;

private:
    // Linear threshold, reciprocal ratio and makeup gain. Caller holds the lock.
    void UpdateDerived();
    void Store(float thresholdDb, float ratio, float attackMs, float releaseMs, float outputDb, bool autoGain);

    float mEnvLeft = 0.0f;
    float mEnvRight = 0.0f;
    float mLinearThreshold;
    float mThreshold = -12.0f;
    float mRatio = 2.66f;
    float mReciprocalRatio;
    float mAttack = 80.0f;
    float mRelease = 283.0f;
    float mMakeupGain;
    bool mAutoGain = true;
    float mOutputGain = 0.0f;
    CEffectSlider mSliders[5];
};
} // namespace squeezefx
