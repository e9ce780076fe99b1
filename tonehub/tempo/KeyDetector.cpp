#include "tonehub/tempo/KeyDetector.h"

#include "tonehub/effects/RealFFT.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kWindowSize = 4096;
constexpr double kKeyPi = 3.14159265358979323846;
constexpr double kLowest = 55.0;   // Hz: A1
constexpr double kHighest = 4200.0;
// Key profiles (tonic first) of the probe-tone experiments on tonal hierarchies.
constexpr double kMajorProfile[12] = {6.35, 2.23, 3.48, 2.33, 4.38, 4.09, 2.52, 5.19, 2.39, 3.66, 2.29, 2.88};
constexpr double kMinorProfile[12] = {6.33, 2.68, 3.52, 5.38, 2.60, 3.53, 2.54, 4.75, 3.98, 2.69, 3.34, 3.17};

double Correlation(const double* a, const double* b)
{
    double meanA = 0.0, meanB = 0.0;
    for (int i = 0; i < 12; ++i)
    {
        meanA += a[i] / 12.0;
        meanB += b[i] / 12.0;
    }
    double num = 0.0, da = 0.0, db = 0.0;
    for (int i = 0; i < 12; ++i)
    {
        num += (a[i] - meanA) * (b[i] - meanB);
        da += (a[i] - meanA) * (a[i] - meanA);
        db += (b[i] - meanB) * (b[i] - meanB);
    }
    return da > 0.0 && db > 0.0 ? num / std::sqrt(da * db) : 0.0;
}
} // namespace

int KeyDetector::CreateInstance(std::unique_ptr<KeyDetector>& out, float sampleRate, int channels, float, bool)
{
    out.reset();
    if (!(sampleRate > 0.0f) || channels < 1 || channels > 2)
        return 1;
    out.reset(new KeyDetector(sampleRate, channels));
    return 0;
}

KeyDetector::KeyDetector(float sampleRate, int channels)
    : mSampleRate(sampleRate), mChannels(channels), mFFT(std::make_unique<RealFFT>(kWindowSize)),
      mWindow(kWindowSize), mFrame(kWindowSize), mSpectrum(kWindowSize), mBinClass(kWindowSize / 2 + 1, -1)
{
    for (int i = 0; i < kWindowSize; ++i)
        mWindow[i] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * kKeyPi * i / kWindowSize));
    for (int k = 1; k <= kWindowSize / 2; ++k)
    {
        const double hz = k * static_cast<double>(sampleRate) / kWindowSize;
        if (hz < kLowest || hz > kHighest)
            continue;
        const int semitones = static_cast<int>(std::lround(12.0 * std::log2(hz / 440.0)));
        mBinClass[k] = ((semitones % 12) + 12) % 12;
    }
}

KeyDetector::~KeyDetector() = default;

void KeyDetector::Process(const float* interleaved, int frames)
{
    if (interleaved == nullptr || frames <= 0)
        return;
    for (int i = 0; i < frames; ++i)
    {
        float sample = interleaved[i * mChannels];
        if (mChannels == 2)
            sample = 0.5f * (sample + interleaved[i * mChannels + 1]);
        mMono.push_back(sample);
        if (static_cast<int>(mMono.size()) == kWindowSize)
        {
            AnalyseWindow();
            mMono.clear();
        }
    }
}

void KeyDetector::AnalyseWindow()
{
    for (int i = 0; i < kWindowSize; ++i)
        mFrame[i] = mMono[i] * mWindow[i];
    mFFT->Forward(mFrame.data(), mSpectrum.data());
    const int half = kWindowSize / 2;
    for (int k = 1; k < half; ++k)
    {
        if (mBinClass[k] < 0)
            continue;
        const double re = mSpectrum[k], im = mSpectrum[half + k];
        mChroma[mBinClass[k]] += std::sqrt(re * re + im * im);
    }
}

void KeyDetector::GetKey(KeyResult& out, int, int) const
{
    out.keyIndex = 0;
    out.accuracy = 0.0f;
    double best = 0.0;
    for (int minor = 0; minor < 2; ++minor)
        for (int tonic = 0; tonic < 12; ++tonic)
        {
            double profile[12];
            for (int i = 0; i < 12; ++i)
                profile[(tonic + i) % 12] = minor ? kMinorProfile[i] : kMajorProfile[i];
            const double r = Correlation(mChroma, profile);
            if (r > best)
            {
                best = r;
                out.keyIndex = tonic + 12 * minor;
            }
        }
    out.accuracy = static_cast<float>(best);
}
