// The engine's beat tracker: fed a sound's audio block by block, it finds the
// sound's onsets (transients), tempo and beats. An onset-strength envelope
// (spectral flux) gives the tempo by autocorrelation, and the beats follow by
// dynamic programming over the envelope; beats per measure and the first
// downbeat come from the accents of the beats.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class RealFFT;

class BeatTracker
{
public:
    struct BeatInfo
    {
        std::int32_t samplePosition;
        float tempo;    // beats per minute at this beat
        float accuracy; // 0..100
    };
    struct Transient
    {
        std::int32_t samplePosition;
        float strength;
        std::int32_t reserved;
        float unused;
    };
    static_assert(sizeof(Transient) == 16);

    // 0 on success. maxSeconds only sizes the first allocation.
    static int Create(std::unique_ptr<BeatTracker>& out, float sampleRate, int channels, int mode, float maxSeconds);
    ~BeatTracker();
    BeatTracker(const BeatTracker&) = delete;
    BeatTracker& operator=(const BeatTracker&) = delete;

    // channels[0] and channels[1]: left and right.
    void Process(float* const* channels, int frames);
    void FinishInput(bool finish);
    // 0 on success; nonzero when there was nothing to analyse.
    int Analyse(float tempoHint, int a, int b, bool c);

    float GetInitialTempoEstimate() const { return mInitialTempo; }
    int GetNumBeats(int) const { return static_cast<int>(mBeats.size()); }
    bool GetBeatInfo(BeatInfo& out, int index, int) const;
    float GetAverageTempo(int) const { return mAverageTempo; }
    int GetFirstDownbeat(int, int) const { return mFirstDownbeat; }
    int GetBeatsPerMeasure(int) const { return mBeatsPerMeasure; }
    // 0 on success; the array stays owned by the tracker.
    int GetTransients(const Transient** transients, int* count) const;

private:
    BeatTracker(float sampleRate, int channels, float maxSeconds);
    void AnalyseFrame();
    double EstimatePeriod(const std::vector<double>& envelope) const;
    std::vector<int> TrackBeats(const std::vector<double>& envelope, double period) const;

    float mSampleRate;
    int mChannels;
    std::unique_ptr<RealFFT> mFFT;
    std::vector<float> mWindow;
    std::vector<float> mMono;       // samples waiting for the next frame
    std::vector<float> mFrame;      // windowed frame
    std::vector<float> mSpectrum;   // packed spectrum
    std::vector<float> mPrevious;   // log magnitudes of the last frame
    std::vector<float> mEnvelope;   // onset strength per hop
    bool mHavePrevious = false;
    bool mFinished = false;

    std::vector<BeatInfo> mBeats;
    std::vector<Transient> mTransients;
    float mInitialTempo = 0.0f;
    float mAverageTempo = 0.0f;
    int mFirstDownbeat = 0;
    int mBeatsPerMeasure = 4;
};
