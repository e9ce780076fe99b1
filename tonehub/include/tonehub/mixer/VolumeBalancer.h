// Loudness of the audio fed to it (ReplayGain 1.0 analysis: equal-loudness
// filtering, 50 ms RMS windows, 0.01 dB histogram, 95th percentile, pink
// noise reference 64.82 dB) and the linear gain that brings it to a common
// loudness. Any PCM or float WAVEFORMATEX is accepted; rates the analysis has
// no filters for are resampled to 44100 Hz. Audio is analysed in chunks of
// 10000 frames; GetTrackGain analyses the frames still queued first.
#pragma once

#include "platform/wintypes.h"

#include <cstdint>

class InterlacedAudioBuffer;
class OstraResampler;

class VolumeBalancer
{
public:
    VolumeBalancer();
    virtual ~VolumeBalancer();
    VolumeBalancer(const VolumeBalancer&) = delete;
    VolumeBalancer& operator=(const VolumeBalancer&) = delete;

    // 1 ready, 0 for a format the engine cannot convert (CanConvertFormat).
    int Init(const WAVEFORMATEX* format);
    // Queues `frames` frames of the Init format and analyses every full
    // chunk; 1, or 0 when the analysis reported an error.
    int AddVolumeBalancerAudio(const void* data, int frames);
    // The gain factor of the audio since the last call (title gain + 3 dB as
    // 10^(dB / 20)); 1.0 when nothing was analysed or the gain lies outside
    // +-51 dB. Starts a new track.
    float GetTrackGain();

    static constexpr int kChunkFrames = 10000;
    static constexpr int kHistogramSteps = 12000;

private:
    static constexpr int kMaxOrder = 10;
    static constexpr int kMaxWindow = 2401; // 50 ms at 48000 Hz, rounded up, plus one

    float GetTitleGain();
    float GetAlbumGain();
    int InitGainAnalysis(long rate);
    int ResetSampleFrequency(long rate);
    int AnalyzeSamples(const float* left, const float* right, long frames, int channels);
    // Analyses the queued frames short of a full chunk.
    int FlushQueue();
    static void filter(const float* input, float* output, long count, const float* a, const float* b, int order);
    static float analyzeResult(const std::uint32_t* histogram, int length);

    // Analysis state.
    float mLeftPre[2 * kMaxOrder] = {};
    float mRightPre[2 * kMaxOrder] = {};
    float mLeftStep[kMaxWindow + kMaxOrder] = {};
    float mRightStep[kMaxWindow + kMaxOrder] = {};
    float mLeftOut[kMaxWindow + kMaxOrder] = {};
    float mRightOut[kMaxWindow + kMaxOrder] = {};
    long mWindowLength = 0;
    long mWindowFrames = 0;
    double mLeftSum = 0.0;
    double mRightSum = 0.0;
    int mFilterIndex = 0;
    std::uint32_t mTrackHistogram[kHistogramSteps] = {};
    std::uint32_t mAlbumHistogram[kHistogramSteps] = {};

    int mSampleRate = 0;
    WAVEFORMATEX mFormat{};
    bool mResample = false;
    double mResampleRatio = 1.0;
    float* mFloats = nullptr;
    int mFloatsCapacity = 0; // frames
    float* mResampled = nullptr;
    int mResampledCapacity = 0; // frames
    float* mLeftChunk = nullptr;
    int mLeftChunkCapacity = 0;
    float* mRightChunk = nullptr;
    int mRightChunkCapacity = 0;
    OstraResampler* mResampler = nullptr;
    InterlacedAudioBuffer* mQueue = nullptr;
};
