// Spectrum analyser effect: leaves the audio unchanged, transforms every full
// frame of N = 2^order mono samples and keeps one magnitude per bin, which a
// display reads as 0..1 on a 60 dB scale. Starts inactive; goes inactive
// while the program renders or merges offline (notifications 57 and 58).
#pragma once

#include "tonehub/effects/CAudioEffectV2.h"
#include "utilities/CLock.h"
#include "utilities/Observer.h"

#include <atomic>
#include <cstdint>

class CPCMMixer;
class RealFFT;

class CFFTAnalyzer : public CAudioEffectV2, public Observer
{
public:
    explicit CFFTAnalyzer(int order);
    ~CFFTAnalyzer() override;

    // A new analyser of order 10; null when memory runs out.
    static CAudioEffect* CreateInstance();

    GUID GetEffectGUID() override;
    const char* GetEffectName() override { return "Orvendale FFT"; }
    const char* GetEffectTipName() override { return "Fast Fourier Transform"; }
    const char* GetEffectDescription() override { return "I love you!"; }
    const char* GetEffectManufacturer() override { return "Orvendale Inc."; }
    int GetEffectMajorVersion() override { return 2; }
    int GetEffectMinorVersion() override { return 0; }
    bool IsBuiltInEffect() override { return true; }
    bool IsDone() override { return true; }
    float MaxParamValue(int) override { return 1.0f; }

    PresetDescription* GetPresetList(int& count) override;
    void DeletePresetList(PresetDescription* list) override;

    using CAudioEffectV2::ProcessV2;
    // Audio thread: the frames pass unchanged.
    void ProcessV2(InterlacedAudioBuffer* buffer) override;
    // A transform has completed since the display last read.
    virtual bool HasData();

    // Takes the mixer's sample rate and runs init; not while processing.
    void Reset(bool hard) override;
    void Reset() { Reset(true); }
    void init();

    // Display thread.
    float* GetFrequencyReadBuffer();
    int FrequencyBufferSize() const { return mLength / 2; }
    float GetFrequenciesPerValue() const { return mHzPerBin; }
    // Raw magnitudes (null before the first full frame has been seen).
    const float* GetMagnitudes() const { return mMagnitudes; }

    void Notify(int message, void* data, Observable* from) override;
    void NotificationsWanted(Observable* from) override;

protected:
    void Tick(int frames, float** in, float** out);
    bool ReadFrequencies(bool fresh);

private:
    CLock mLock;
    float mSampleRate = 44100.0f;
    float* mMagnitudes = nullptr;
    float* mDisplay = nullptr;
    float* mFrame = nullptr;
    float* mWindowed = nullptr;
    std::int32_t mFill = 0;
    std::int32_t mLength = 0;
    bool mSilent = false;
    bool mFrameHasSignal = false;
    float mFrameSum = 0.0f;
    float* mSpectrum = nullptr;
    std::int32_t mOrder;
    RealFFT* mTransform = nullptr;
    std::atomic<bool> mReadSinceLastTransform{true}; // read by HasData without the lock
    float mScale = 1.0f;
    float mHzPerBin = 0.0f;
    bool mSavedActive = false;
    CPCMMixer* mObserved = nullptr;
};
