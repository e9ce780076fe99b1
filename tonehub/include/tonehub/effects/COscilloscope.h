// Oscilloscope effect: leaves the audio unchanged and reduces it to one signed
// peak per display pixel, collecting windows of points that up to two
// displays read without ever blocking the audio thread.
#pragma once

#include "tonehub/effects/CAudioEffectV2.h"
#include "utilities/CLock.h"
#include "utilities/Observer.h"

#include <atomic>
#include <cstdint>

class CPCMMixer;

enum TFreezeOscType : std::int32_t
{
    kFreezeOscFreeRunning = 0,
    kFreezeOscHold = 1,
    kFreezeOscPositiveTrigger = 2,
    kFreezeOscNegativeTrigger = 3,
};

class COscilloscope : public CAudioEffectV2, public Observer
{
public:
    COscilloscope();
    ~COscilloscope() override;

    // A new oscilloscope; null when memory runs out.
    static CAudioEffect* CreateInstance();

    GUID GetEffectGUID() override;
    const char* GetEffectName() override { return "Orvendale Oscilloscope"; }
    const char* GetEffectTipName() override { return "Oscilloscope"; }
    const char* GetEffectDescription() override { return "Oscilloscope"; }
    const char* GetEffectManufacturer() override { return "Orvendale Inc."; }
    int GetEffectMajorVersion() override { return 2; }
    int GetEffectMinorVersion() override { return 0; }
    bool IsBuiltInEffect() override { return true; }
    bool IsDone() override { return true; }
    float MaxParamValue(int) override { return 1.0f; }
    // Two pixels, in milliseconds.
    float GetEffectTailLength() override;

    PresetDescription* GetPresetList(int& count) override;
    void DeletePresetList(PresetDescription* list) override;

    using CAudioEffectV2::ProcessV2;
    // Audio thread: the frames pass unchanged.
    void ProcessV2(InterlacedAudioBuffer* buffer) override;

    void init() {}
    // Takes the mixer's sample rate; the window and samples per pixel stay.
    void Reset(bool hard) override;
    void Reset() { Reset(true); }

    // Display thread. Copies the last complete window once per reader
    // (second: the second display) and returns count; otherwise leaves dest
    // as it is and returns 0 for a silent window, count for another.
    int ReadWindow(float* dest, int count, bool second);
    // Sizes below 1 are refused.
    void SetWindowSize(int size, bool force);
    int GetWindowSize() const { return mWindowSize; }
    void SetSamplesPerPixel(int samples);
    int GetSamplesPerPixel() const { return mSamplesPerPixel; }
    void SetMilsPerPixel(float ms);
    float GetMilsPerPixel() const;
    void SetFreezeType(TFreezeOscType type) { mFreezeType = type; }
    TFreezeOscType GetFreezeType() const { return mFreezeType; }
    float GetSampleRate() const { return mSampleRate; }
    float GetHeldPeak() const { return mHeldPeak; }

    void Notify(int message, void* data, Observable* from) override;
    void NotificationsWanted(Observable* from) override;

protected:
    void Tick(int frames, float** in, float** out);

    // Held while a pixel is taken and while the window changes.
    CLock mLock;

private:
    float mSampleRate = 44100.0f;
    std::int32_t mSamplesPerPixel = 25;
    std::int32_t mWindowSize = 128;
    float* mWindow = nullptr;
    std::int32_t mWriteIndex = 0;
    TFreezeOscType mFreezeType = kFreezeOscFreeRunning;
    std::int32_t mFramesInPixel = 0;
    float mHeldPeak = 0.0f;
    float mRunningSum = 0.0f;
    float mLastWindowSum = 0.0f;
    float mWindowPointSum = 0.0f;
    bool mRepeated = false;
    // Read by the display without the lock.
    std::atomic<bool> mTakenFirst{false};
    std::atomic<bool> mTakenSecond{false};
    std::atomic<bool> mWindowSilent{false};
    bool mSavedActive = false;
    CPCMMixer* mObserved = nullptr;
};
