// The engine's key detector: the pitch-class profile (chroma) of the audio it
// is fed, correlated with the major and minor key profiles of all twelve keys.
#pragma once

#include <memory>
#include <vector>

class RealFFT;

class KeyDetector
{
public:
    struct KeyResult
    {
        int keyIndex;   // 0..11 major keys from A upward, 12..23 the minor keys
        float accuracy; // correlation with the best key's profile, 0..1
    };

    // 0 on success.
    static int CreateInstance(std::unique_ptr<KeyDetector>& out, float sampleRate, int channels, float, bool);
    static void DestroyInstance(std::unique_ptr<KeyDetector>& instance) { instance.reset(); }
    ~KeyDetector();
    KeyDetector(const KeyDetector&) = delete;
    KeyDetector& operator=(const KeyDetector&) = delete;

    // Interleaved frames of the channel count given at creation.
    void Process(const float* interleaved, int frames);
    // The best key of everything processed so far (accuracy 0 before any).
    void GetKey(KeyResult& out, int, int) const;

private:
    KeyDetector(float sampleRate, int channels);
    void AnalyseWindow();

    float mSampleRate;
    int mChannels;
    std::unique_ptr<RealFFT> mFFT;
    std::vector<float> mWindow;
    std::vector<float> mMono;
    std::vector<float> mFrame;
    std::vector<float> mSpectrum;
    std::vector<int> mBinClass; // pitch class of each bin (0 = A), -1 outside the range used
    double mChroma[12] = {};
};
