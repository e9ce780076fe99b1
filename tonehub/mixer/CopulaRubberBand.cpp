// CopulaInstance over Rubber Band in real-time mode.
#include "tonehub/mixer/CopulaKit.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace
{
using RubberBand::RubberBandStretcher;

constexpr int kRubberBandInitialFrames = 8192;

class RubberBandCopula final : public CopulaInstance
{
public:
    explicit RubberBandCopula(int sampleRate)
    {
        Grow(kRubberBandInitialFrames);
        Create(sampleRate);
    }

    int Reinitialise(int sampleRate) override
    {
        if (sampleRate < 1)
            return 1;
        Create(sampleRate);
        return 0;
    }

    void Reset() override
    {
        mStretcher->reset();
        mPadPending = true;
        mDropRemaining = 0;
    }

    // The stretcher processes as it is written to.
    void Process() override {}

    int GetFramesAvailable() override
    {
        PadStart();
        int available = mStretcher->available();
        // Trim the start delay so that the output lines up with the input.
        while (mDropRemaining > 0 && available > 0)
        {
            const int n = std::min({mDropRemaining, available, mCapacity});
            float* channels[2] = {mLeft.data(), mRight.data()};
            mStretcher->retrieve(channels, static_cast<size_t>(n));
            mDropRemaining -= n;
            available = mStretcher->available();
        }
        return mDropRemaining > 0 ? 0 : std::max(available, 0);
    }

    int GetFramesWanted() override
    {
        PadStart();
        return static_cast<int>(mStretcher->getSamplesRequired());
    }

    int ReadOutput(float* stereo, int frames) override
    {
        if (stereo == nullptr || frames <= 0)
            return 1;
        if (GetFramesAvailable() < frames)
            return 1;
        Grow(frames);
        float* channels[2] = {mLeft.data(), mRight.data()};
        const size_t got = mStretcher->retrieve(channels, static_cast<size_t>(frames));
        if (got != static_cast<size_t>(frames))
            return 1;
        for (int i = 0; i < frames; ++i)
        {
            stereo[2 * i] = mLeft[static_cast<size_t>(i)];
            stereo[2 * i + 1] = mRight[static_cast<size_t>(i)];
        }
        return 0;
    }

    void WriteInput(const float* stereo, int frames, int) override
    {
        if (stereo == nullptr || frames <= 0)
            return;
        PadStart();
        Grow(frames);
        for (int i = 0; i < frames; ++i)
        {
            mLeft[static_cast<size_t>(i)] = stereo[2 * i];
            mRight[static_cast<size_t>(i)] = stereo[2 * i + 1];
        }
        const float* channels[2] = {mLeft.data(), mRight.data()};
        mStretcher->process(channels, static_cast<size_t>(frames), false);
    }

    void SetPitchPercent(float percent) override
    {
        if (!(percent >= 25.0f && percent <= 400.0f))
            return;
        mPitch = percent;
        mStretcher->setPitchScale(percent / 100.0);
        UpdateFormantOption();
    }

    void SetFormantPercent(float percent) override
    {
        if (!(percent >= 25.0f && percent <= 400.0f))
            return;
        mFormant = percent;
        UpdateFormantOption();
    }

    void SetTempoPercent(float percent) override
    {
        if (!(percent > 0.0f && percent <= 800.0f))
            return;
        mTempo = percent;
        mStretcher->setTimeRatio(100.0 / percent);
    }

private:
    void Create(int sampleRate)
    {
        const RubberBandStretcher::Options options =
            RubberBandStretcher::OptionProcessRealTime | RubberBandStretcher::OptionEngineFaster |
            RubberBandStretcher::OptionPitchHighConsistency | RubberBandStretcher::OptionThreadingNever;
        mStretcher = std::make_unique<RubberBandStretcher>(static_cast<size_t>(sampleRate), 2, options,
                                                           100.0 / mTempo, mPitch / 100.0);
        mStretcher->setMaxProcessSize(static_cast<size_t>(mCapacity));
        mFormantShifted = true;
        UpdateFormantOption();
        mPadPending = true;
        mDropRemaining = 0;
    }

    // Formants that move with the pitch are the engine's plain shift; formants
    // that stay where they were are its preserved mode.
    void UpdateFormantOption()
    {
        const bool shifted = std::fabs(mFormant - mPitch) < 0.01f;
        if (shifted == mFormantShifted)
            return;
        mFormantShifted = shifted;
        mStretcher->setFormantOption(shifted ? RubberBandStretcher::OptionFormantShifted
                                             : RubberBandStretcher::OptionFormantPreserved);
    }

    // Before the first frames of a run: the silence the engine wants ahead of
    // the signal, and the output delay to trim from its output.
    void PadStart()
    {
        if (!mPadPending)
            return;
        mPadPending = false;
        int pad = static_cast<int>(mStretcher->getPreferredStartPad());
        mDropRemaining = static_cast<int>(mStretcher->getStartDelay());
        std::fill(mLeft.begin(), mLeft.end(), 0.0f);
        std::fill(mRight.begin(), mRight.end(), 0.0f);
        const float* channels[2] = {mLeft.data(), mRight.data()};
        while (pad > 0)
        {
            const int n = std::min(pad, mCapacity);
            mStretcher->process(channels, static_cast<size_t>(n), false);
            pad -= n;
        }
    }

    void Grow(int frames)
    {
        if (frames <= mCapacity)
            return;
        mCapacity = frames;
        mLeft.resize(static_cast<size_t>(frames));
        mRight.resize(static_cast<size_t>(frames));
        if (mStretcher)
            mStretcher->setMaxProcessSize(static_cast<size_t>(frames));
    }

    std::unique_ptr<RubberBandStretcher> mStretcher;
    std::vector<float> mLeft;
    std::vector<float> mRight;
    int mCapacity = 0;
    float mTempo = 100.0f;
    float mPitch = 100.0f;
    float mFormant = 100.0f;
    bool mFormantShifted = true;
    bool mPadPending = true;
    int mDropRemaining = 0;
};
} // namespace

int CopulaCreateInstance(CopulaInstance** instance, int sampleRate, int channels, int)
{
    if (instance == nullptr)
        return 1;
    *instance = nullptr;
    if (sampleRate < 1)
        return 2;
    if (channels != 2)
        return 3;
    try
    {
        *instance = new RubberBandCopula(sampleRate);
    }
    catch (const std::bad_alloc&)
    {
        return 4;
    }
    return 0;
}
