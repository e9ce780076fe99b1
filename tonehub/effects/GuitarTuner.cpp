#include "tonehub/effects/GuitarTuner.h"

#include "fileutil/Log.h"
#include "tonehub/mixer/AudioBufferPool.h"
#include "tonehub/mixer/FormatConversion.h"
#include "tonehub/mixer/OstraResampler.h"
#include "utilities/CSmartLock.h"
#include "utilities/CStack.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr int kAnalysisFrame = 3192;
constexpr int kHalfFrame = kAnalysisFrame / 2; // W
constexpr float kAnalysisRate = 44100.0f;
constexpr double kThreshold = 0.2;

const char* const kNoteNames[12] = {"A", "A#", "B", "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#"};
} // namespace

struct GuitarTuner::PitchDetector
{
    explicit PitchDetector(int rate) : rate(rate), length(FrameLengthForRate(rate))
    {
        difference.assign(kHalfFrame, 0.0f);
        input.assign(static_cast<size_t>(length), 0.0f);
        if (rate != static_cast<int>(kAnalysisRate))
        {
            resampled.assign(kAnalysisFrame, 0.0f);
            resampler = std::make_unique<OstraResampler>();
        }
    }

    void Analyse()
    {
        const float* x = input.data();
        if (resampler)
        {
            resampler->ResampleENGINE_TYPEMono(input.data(), length, resampled.data(), kAnalysisFrame);
            x = resampled.data();
        }
        // Difference function: each square in double precision, summed in single.
        float* d = difference.data();
        d[0] = 0.0f;
        for (int tau = 1; tau < kHalfFrame; ++tau)
        {
            float sum = 0.0f;
            for (int k = 0; k < kHalfFrame; ++k)
            {
                const double delta = static_cast<double>(x[k]) - static_cast<double>(x[k + tau]);
                sum += static_cast<float>(delta * delta);
            }
            d[tau] = sum;
        }
        // Cumulative mean normalisation.
        d[0] = 1.0f;
        float running = 0.0f;
        for (int tau = 1; tau < kHalfFrame; ++tau)
        {
            running += d[tau];
            d[tau] = running > 0.0f ? d[tau] * (static_cast<float>(tau) / running) : 1.0f;
        }
        // The first dip below the threshold, followed down to its bottom.
        int tau = 2;
        while (tau < kHalfFrame && !(d[tau] < kThreshold))
            ++tau;
        if (tau >= kHalfFrame)
        {
            probability = 0.0f;
            found = false;
            pitch = -1.0f;
            return;
        }
        while (tau + 1 < kHalfFrame && d[tau + 1] < d[tau])
            ++tau;
        probability = 1.0f - d[tau];
        found = true;
        double refined = tau;
        if (tau + 1 < kHalfFrame)
        {
            const double denominator = 2.0 * d[tau] - d[tau + 1] - d[tau - 1];
            if (denominator != 0.0)
                refined = tau + 0.5 * (d[tau + 1] - d[tau - 1]) / denominator;
        }
        else
        {
            refined = d[tau] <= d[tau - 1] ? tau : tau - 1;
        }
        pitch = static_cast<float>(kAnalysisRate / refined);
    }

    int rate;
    int length; // L: input frame length at the tuner's rate
    int fill = 0;
    std::vector<float> difference;
    std::vector<float> input;
    std::vector<float> resampled;
    std::unique_ptr<OstraResampler> resampler;
    float pitch = -1.0f;
    float probability = -1.0f;
    bool found = false;
};

int GuitarTuner::FrameLengthForRate(int sampleRate)
{
    const float inverse = 1.0f / kAnalysisRate;
    const float scale = static_cast<float>(sampleRate) * inverse;
    int length = static_cast<int>(static_cast<double>(scale) * 3192.0);
    if (length % 2)
        ++length;
    return std::max(length, 2);
}

GuitarTuner::GuitarTuner(int sampleRate) : mQueue(new CStack()), mPool(new AudioBufferPool())
{
    mDetector = new PitchDetector(sampleRate > 0 ? sampleRate : static_cast<int>(kAnalysisRate));
    StartWorker();
}

GuitarTuner::~GuitarTuner()
{
    StopWorker();
    ClearStack();
    delete mDetector;
    delete mQueue;
    delete mPool;
}

void GuitarTuner::StartWorker()
{
    mStopRequested = false;
    mWorkerEnded = false;
    mWorker = std::thread([this] { GuitarTunerThreadWorker(this); });
}

void GuitarTuner::StopWorker()
{
    {
        std::lock_guard<std::mutex> guard(mWakeLock);
        mStopRequested = true;
        mWake = true;
    }
    mWakeEvent.notify_all();
    // The detector is replaced or freed only once the worker has ended.
    if (mWorker.joinable())
        mWorker.join();
}

void GuitarTuner::ClearStack()
{
    CSmartLock guard(this);
    while (mQueue->NumNodes() > 0)
    {
        auto* block = static_cast<QueuedBlock*>(mQueue->Pop());
        if (block == nullptr)
            break;
        mPool->ReleaseBuffer(block->samples);
        delete block;
    }
}

void GuitarTuner::AddSample(WAVEFORMATEX format, char* data, int frames)
{
    if (data == nullptr || frames <= 0 || format.nChannels == 0 || format.nBlockAlign == 0)
        return;
    mConverted.resize(static_cast<size_t>(frames) * 2);
    ConvertFormatToFloats(data, frames, &format, mConverted.data());
    CSmartLock guard(this);
    auto* block = new QueuedBlock{frames, mPool->GetBuffer(frames * 2)};
    if (block->samples == nullptr)
    {
        delete block;
        return;
    }
    std::memcpy(block->samples, mConverted.data(), sizeof(float) * static_cast<size_t>(frames) * 2);
    mQueue->Push(block);
    {
        std::lock_guard<std::mutex> wake(mWakeLock);
        mWake = true;
    }
    mWakeEvent.notify_one();
}

void GuitarTuner::FeedDetector(float sample)
{
    mDetector->input[static_cast<size_t>(mDetector->fill++)] = sample;
    if (mDetector->fill >= mDetector->length)
    {
        mDetector->Analyse();
        mDetector->fill = 0;
    }
}

void GuitarTuner::AddSample(double sample)
{
    CSmartLock guard(this);
    if (mDetector)
        FeedDetector(static_cast<float>(sample));
}

unsigned long GuitarTuner::GuitarTunerThreadWorker(GuitarTuner* tuner)
{
    for (;;)
    {
        {
            std::unique_lock<std::mutex> wait(tuner->mWakeLock);
            tuner->mWakeEvent.wait_for(wait, std::chrono::milliseconds(500), [tuner] { return tuner->mWake; });
            tuner->mWake = false;
            if (tuner->mStopRequested)
                break;
        }
        while (auto* block = static_cast<QueuedBlock*>(tuner->mQueue->Pop()))
        {
            {
                CSmartLock guard(tuner);
                for (int i = 0; i < block->frames; ++i)
                    tuner->FeedDetector((block->samples[2 * i] + block->samples[2 * i + 1]) * 0.5f);
            }
            tuner->mPool->ReleaseBuffer(block->samples);
            delete block;
        }
    }
    tuner->mWorkerEnded = true;
    return 0;
}

bool GuitarTuner::GetTuningInfo(double* noteFrequency, LONG* keyNumber, LONG* noteIndex, double* cents,
                                char** noteName)
{
    double pitch = 0.0;
    {
        CSmartLock guard(this);
        if (mDetector == nullptr || !mDetector->found)
            return false;
        pitch = mDetector->pitch;
    }
    const double c = std::log2(pitch * (1.0 / 440.0)) * 1200.0;
    const int t = static_cast<int>(c / 100.0);
    int e = t;
    if (c >= 0.0)
        e = c - 100.0 * t > 50.0 ? t + 1 : t;
    else
        e = 100.0 * t - c > 50.0 ? t - 1 : t;
    int index = e % 12;
    if (index < 0)
        index += 12;
    if (noteFrequency)
        *noteFrequency = std::pow(2.0, e * (1.0 / 12.0)) * 440.0;
    if (keyNumber)
        *keyNumber = std::clamp(e + 49, 0, 127);
    if (noteIndex)
        *noteIndex = index;
    if (cents)
        *cents = c - 100.0 * e;
    if (noteName)
        *noteName = const_cast<char*>(kNoteNames[index]);
    return true;
}

void GuitarTuner::Reset(int sampleRate)
{
    if (mDetector == nullptr || sampleRate <= 0)
        return;
    StopWorker();
    ClearStack();
    {
        CSmartLock guard(this);
        if (sampleRate != mDetector->rate)
        {
            delete mDetector;
            mDetector = new PitchDetector(sampleRate);
        }
    }
    StartWorker();
}
