// Removes steady background noise from a clip by spectral shrinking against a
// learned peak-hold noise print: 8192-point frames, hop 4096, triangular
// window, overlap-add. The output lags the input by 8192 frames.
#pragma once

#include "tonehub/effects/CAudioEffectV2.h"

#include <cstdint>

class InterlacedAudioBuffer;
class RealFFT;

class CNoiseReductionInternal : public CAudioEffectV2
{
public:
    static constexpr int kFrameSize = 8192;
    static constexpr int kHop = 4096;
    static constexpr int kBins = kFrameSize / 2 + 1;

    CNoiseReductionInternal();
    ~CNoiseReductionInternal() override;

    GUID GetEffectGUID() override;
    const char* GetEffectName() override { return "Orvendale Internal Noise Reduction"; }
    const char* GetEffectTipName() override { return "Noise Reduction"; }
    const char* GetEffectDescription() override { return "Noise Reduction Effect"; }
    const char* GetEffectManufacturer() override { return "Orvendale Inc."; }
    int GetEffectMajorVersion() override { return 2; }
    int GetEffectMinorVersion() override { return 0; }
    bool IsBuiltInEffect() override { return true; }
    int GetLatencySamples() override { return kFrameSize; }
    float MinParamValue(int index) override { return index == 0 ? 0.01f : 0.0f; }
    float MaxParamValue(int index) override { return index == 0 ? 1.0f : 0.0f; }

    PresetDescription* GetPresetList(int& count) override;
    void DeletePresetList(PresetDescription* list) override;

    // Takes the mixer's sample rate and clears the processing state.
    void Reset(bool hard) override;
    void Reset() { Reset(true); }
    void ResetState();

    using CAudioEffect::Process;
    using CAudioEffectV2::ProcessV2;
    // Audio thread: in place, 8192 frames late.
    void Process(std::vector<_tabuffer*>& buffers, float start, float step) override;
    void Process(std::vector<_tabuffer*>& buffers) override;
    // Audio thread: takes the caller's frames and hands back whole blocks of
    // 4096 once two blocks of latency have been dropped after a reset.
    void ProcessV2(InterlacedAudioBuffer* buffer) override;

    void SetReductionAmount(double amount) { mAmount = amount; }
    double GetReductionAmount() const { return mAmount; }
    // Exactly 8192 interleaved frames; false (and nothing changed) otherwise.
    bool AddToNoisePrint(const float* frames, int count);
    void ResetNoisePrint();
    void CopyNoisePrint(const CNoiseReductionInternal* other);
    bool IsNoisePrintValid() const { return mPrintValid; }
    // kBins magnitudes of one channel.
    const float* GetNoisePrint(int channel) const { return mPrint[channel]; }
    float GetSampleRate() const { return mSampleRate; }

private:
    void AddInput(const float* frames, int count);
    void ReadOutput(float* frames, int count);
    void ProcessBlock();
    void ProcessChannel(int channel);
    void ProcessRun(float* frames, int count);

    float mSampleRate = 44100.0f;
    double mAmount = 0.5;
    bool mPrintValid = false;
    InterlacedAudioBuffer* mInput;
    std::int32_t mBlocksToDrop = 2;

    float* mInLeft;
    float* mInRight;
    std::int32_t mInCapacity = kHop;
    std::int32_t mInFill = 0;

    float* mOutLeft;
    float* mOutRight;
    std::int32_t mRingSize = kFrameSize;
    std::int32_t mReadIndex = 0;
    std::int32_t mWriteIndex = kHop;
    std::int32_t mAvailable = kHop;

    RealFFT* mFFT[2];
    float* mFrame[2];
    float* mWindowed[2];
    float* mSpectrum[2];
    float* mAccumulator[2];
    float* mPrint[2];
    float* mScratch; // one hop of interleaved frames for ProcessV2
};
