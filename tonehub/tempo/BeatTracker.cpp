#include "tonehub/tempo/BeatTracker.h"

#include "tonehub/effects/RealFFT.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace
{
constexpr int kFrameSize = 1024;
constexpr int kHop = 512;
constexpr double kPi = 3.14159265358979323846;
// Periods between 40 and 240 beats per minute are considered; 120 is the
// most likely a priori, one octave either way half as likely.
constexpr double kSlowestTempo = 40.0;
constexpr double kFastestTempo = 240.0;
constexpr double kPreferredTempo = 120.0;
// How strongly the beat grid resists departing from the period.
constexpr double kTightness = 100.0;
// The periodicity below which a sound is taken to have no beat.
constexpr double kLeastPeriodicity = 0.1;

double Mean(const std::vector<double>& v)
{
    return v.empty() ? 0.0 : std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
}
} // namespace

int BeatTracker::Create(std::unique_ptr<BeatTracker>& out, float sampleRate, int channels, int, float maxSeconds)
{
    out.reset();
    if (!(sampleRate > 0.0f) || channels < 1 || channels > 2)
        return 1;
    out.reset(new BeatTracker(sampleRate, channels, maxSeconds));
    return 0;
}

BeatTracker::BeatTracker(float sampleRate, int channels, float maxSeconds)
    : mSampleRate(sampleRate), mChannels(channels), mFFT(std::make_unique<RealFFT>(kFrameSize)),
      mWindow(kFrameSize), mFrame(kFrameSize), mSpectrum(kFrameSize), mPrevious(kFrameSize / 2 + 1, 0.0f)
{
    for (int i = 0; i < kFrameSize; ++i)
        mWindow[i] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * kPi * i / kFrameSize));
    const double hopsPerSecond = sampleRate / kHop;
    mEnvelope.reserve(static_cast<size_t>(std::max(1.0, maxSeconds * hopsPerSecond)));
    // Half a frame of silence first, so that frame k is centred on sample k * hop.
    mMono.assign(kFrameSize / 2, 0.0f);
}

BeatTracker::~BeatTracker() = default;

void BeatTracker::Process(float* const* channels, int frames)
{
    if (channels == nullptr || frames <= 0 || mFinished)
        return;
    for (int i = 0; i < frames; ++i)
    {
        float sample = channels[0][i];
        if (mChannels == 2 && channels[1])
            sample = 0.5f * (sample + channels[1][i]);
        mMono.push_back(sample);
    }
    size_t consumed = 0;
    while (mMono.size() - consumed >= static_cast<size_t>(kFrameSize))
    {
        std::copy(mMono.begin() + static_cast<std::ptrdiff_t>(consumed),
                  mMono.begin() + static_cast<std::ptrdiff_t>(consumed + kFrameSize), mFrame.begin());
        AnalyseFrame();
        consumed += kHop;
    }
    mMono.erase(mMono.begin(), mMono.begin() + static_cast<std::ptrdiff_t>(consumed));
}

void BeatTracker::AnalyseFrame()
{
    for (int i = 0; i < kFrameSize; ++i)
        mFrame[i] *= mWindow[i];
    mFFT->Forward(mFrame.data(), mSpectrum.data());
    // Spectral flux of log magnitudes, rising changes only.
    double flux = 0.0;
    const int half = kFrameSize / 2;
    for (int k = 0; k <= half; ++k)
    {
        const float re = mSpectrum[k];
        const float im = (k == 0 || k == half) ? 0.0f : mSpectrum[half + k];
        const float magnitude = std::log1p(1000.0f * std::sqrt(re * re + im * im));
        const float rise = magnitude - mPrevious[k];
        if (rise > 0.0f)
            flux += rise;
        mPrevious[k] = magnitude;
    }
    mEnvelope.push_back(static_cast<float>(flux));
}

void BeatTracker::FinishInput(bool finish)
{
    if (!finish || mFinished)
        return;
    // Enough silence to centre a frame on every sample given.
    std::vector<float> silence(kFrameSize, 0.0f);
    float* channels[2] = {silence.data(), silence.data()};
    Process(channels, kFrameSize);
    mFinished = true;
}

double BeatTracker::EstimatePeriod(const std::vector<double>& envelope) const
{
    const double hopsPerSecond = mSampleRate / kHop;
    const int shortest = std::max(1, static_cast<int>(std::floor(60.0 / kFastestTempo * hopsPerSecond)));
    const int longest = static_cast<int>(std::ceil(60.0 / kSlowestTempo * hopsPerSecond));
    const int n = static_cast<int>(envelope.size());
    if (n < 2 * shortest + 2)
        return 0.0;
    const double mean = Mean(envelope);
    std::vector<double> centred(envelope.size());
    for (size_t i = 0; i < envelope.size(); ++i)
        centred[i] = envelope[i] - mean;
    auto correlation = [&](int lag) {
        double sum = 0.0;
        for (int i = lag; i < n; ++i)
            sum += centred[i] * centred[i - lag];
        return sum;
    };
    const double energy = correlation(0);
    if (!(energy > 0.0))
        return 0.0;
    const double preferred = 60.0 / kPreferredTempo * hopsPerSecond;
    std::vector<double> score(static_cast<size_t>(longest + 2), 0.0);
    int best = -1;
    for (int lag = shortest; lag <= std::min(longest, n - 1); ++lag)
    {
        const double octaves = std::log2(lag / preferred);
        score[lag] = correlation(lag) * std::exp(-0.5 * octaves * octaves);
        if (best < 0 || score[lag] > score[best])
            best = lag;
    }
    if (best < 0 || correlation(best) / energy < kLeastPeriodicity)
        return 0.0;
    double period = best;
    if (best > shortest && best + 1 <= std::min(longest, n - 1))
    {
        const double a = score[best - 1], b = score[best], c = score[best + 1];
        const double denominator = a - 2.0 * b + c;
        if (denominator < 0.0)
            period = best + 0.5 * (a - c) / denominator;
    }
    return period;
}

std::vector<int> BeatTracker::TrackBeats(const std::vector<double>& envelope, double period) const
{
    const int n = static_cast<int>(envelope.size());
    std::vector<int> beats;
    if (n == 0 || !(period > 1.0))
        return beats;
    std::vector<double> score(envelope.begin(), envelope.end());
    std::vector<int> previous(static_cast<size_t>(n), -1);
    const int nearest = std::max(1, static_cast<int>(std::round(period / 2.0)));
    const int farthest = static_cast<int>(std::round(2.0 * period));
    for (int t = 0; t < n; ++t)
    {
        double bestScore = 0.0;
        int bestFrom = -1;
        for (int from = std::max(0, t - farthest); from <= t - nearest; ++from)
        {
            const double deviation = std::log((t - from) / period);
            const double candidate = score[from] - kTightness * deviation * deviation;
            if (bestFrom < 0 || candidate > bestScore)
            {
                bestScore = candidate;
                bestFrom = from;
            }
        }
        if (bestFrom >= 0)
        {
            score[t] = envelope[t] + bestScore;
            previous[t] = bestFrom;
        }
    }
    // The end: the best-scoring frame of the last period.
    int last = std::max(0, n - static_cast<int>(std::round(period)));
    for (int t = last; t < n; ++t)
        if (score[t] > score[last])
            last = t;
    for (int t = last; t >= 0; t = previous[t])
        beats.push_back(t);
    std::reverse(beats.begin(), beats.end());
    // The grid runs on through silence: beats before the first and after the
    // last real onset are dropped.
    if (beats.empty())
        return beats;
    std::vector<double> strengths;
    for (int b : beats)
        strengths.push_back(envelope[b]);
    std::nth_element(strengths.begin(), strengths.begin() + strengths.size() / 2, strengths.end());
    const double floor = 0.1 * strengths[strengths.size() / 2];
    size_t first = 0, end = beats.size();
    while (first < end && !(envelope[beats[first]] > floor))
        ++first;
    while (end > first && !(envelope[beats[end - 1]] > floor))
        --end;
    return std::vector<int>(beats.begin() + static_cast<std::ptrdiff_t>(first),
                            beats.begin() + static_cast<std::ptrdiff_t>(end));
}

int BeatTracker::Analyse(float, int, int, bool)
{
    mBeats.clear();
    mTransients.clear();
    mInitialTempo = mAverageTempo = 0.0f;
    mFirstDownbeat = 0;
    mBeatsPerMeasure = 4;
    if (mEnvelope.empty())
        return 1;
    const int n = static_cast<int>(mEnvelope.size());
    const double hopsPerSecond = mSampleRate / kHop;
    std::vector<double> envelope(mEnvelope.begin(), mEnvelope.end());
    double mean = Mean(envelope);
    double variance = 0.0;
    for (double v : envelope)
        variance += (v - mean) * (v - mean);
    const double deviation = std::sqrt(variance / n);
    const double peak = *std::max_element(envelope.begin(), envelope.end());

    // Transients: clear local maxima, at least 50 ms apart.
    const int minimumGap = std::max(1, static_cast<int>(0.05 * hopsPerSecond));
    const double threshold = std::max(mean + deviation, 0.05 * peak);
    int lastTransient = -minimumGap;
    for (int t = 0; t < n && peak > 0.0; ++t)
    {
        const double v = envelope[t];
        if (v <= threshold || t - lastTransient < minimumGap)
            continue;
        bool isPeak = true;
        for (int u = std::max(0, t - 3); u <= std::min(n - 1, t + 3) && isPeak; ++u)
            isPeak = u == t || envelope[u] < v || (envelope[u] == v && u > t);
        if (!isPeak)
            continue;
        mTransients.push_back({static_cast<std::int32_t>(t * kHop), static_cast<float>(v), 0, 0.0f});
        lastTransient = t;
    }

    const double period = EstimatePeriod(envelope);
    if (!(period > 0.0))
        return 0; // no periodicity: no beats
    // Scores along the grid come from the envelope normalised and smoothed a little.
    std::vector<double> local(static_cast<size_t>(n), 0.0);
    const double sigma = std::max(period / 32.0, 0.5);
    const int reach = static_cast<int>(std::ceil(3.0 * sigma));
    for (int t = 0; t < n; ++t)
    {
        double sum = 0.0;
        for (int u = std::max(0, t - reach); u <= std::min(n - 1, t + reach); ++u)
            sum += envelope[u] * std::exp(-0.5 * ((u - t) / sigma) * ((u - t) / sigma));
        local[t] = deviation > 0.0 ? sum / deviation : 0.0;
    }
    const std::vector<int> frames = TrackBeats(local, period);
    if (frames.empty())
        return 0;

    const double globalTempo = 60.0 * hopsPerSecond / period;
    const int half = static_cast<int>(std::round(period / 2.0));
    for (size_t i = 0; i < frames.size(); ++i)
    {
        const int f = frames[i];
        double interval = 0.0;
        if (i > 0)
            interval = frames[i] - frames[i - 1];
        else if (frames.size() > 1)
            interval = frames[1] - frames[0];
        const float tempo = static_cast<float>(interval > 0.0 ? 60.0 * hopsPerSecond / interval : globalTempo);
        double around = 0.0;
        for (int u = std::max(0, f - half); u <= std::min(n - 1, f + half); ++u)
            around = std::max(around, local[u]);
        const double share = around > 0.0 ? std::clamp(100.0 * local[f] / around, 0.0, 100.0) : 0.0;
        const auto accuracy = static_cast<float>(share);
        mBeats.push_back({static_cast<std::int32_t>(f * kHop), tempo, accuracy});
    }

    // The first ten seconds alone give the first estimate.
    const int early = std::min(n, static_cast<int>(10.0 * hopsPerSecond));
    const double earlyPeriod =
        early < n ? EstimatePeriod(std::vector<double>(envelope.begin(), envelope.begin() + early)) : period;
    mInitialTempo = static_cast<float>(earlyPeriod > 0.0 ? 60.0 * hopsPerSecond / earlyPeriod : globalTempo);
    if (frames.size() > 1)
        mAverageTempo =
            static_cast<float>(60.0 * hopsPerSecond * (frames.size() - 1) / (frames.back() - frames.front()));
    else
        mAverageTempo = static_cast<float>(globalTempo);

    // Accents: the beat phase that stands out most marks the downbeats.
    std::vector<double> strength;
    for (int f : frames)
        strength.push_back(envelope[f]);
    const double overall = Mean(strength);
    auto contrast = [&](int meter, int* phase) {
        std::vector<double> sum(static_cast<size_t>(meter), 0.0), count(static_cast<size_t>(meter), 0.0);
        for (size_t i = 0; i < strength.size(); ++i)
        {
            sum[i % meter] += strength[i];
            count[i % meter] += 1.0;
        }
        int best = 0;
        std::vector<double> means(static_cast<size_t>(meter), 0.0);
        for (int p = 0; p < meter; ++p)
        {
            means[p] = count[p] > 0.0 ? sum[p] / count[p] : 0.0;
            if (means[p] > means[best])
                best = p;
        }
        double others = 0.0;
        for (int p = 0; p < meter; ++p)
            if (p != best)
                others += means[p];
        others /= meter - 1;
        *phase = best;
        return overall > 0.0 ? (means[best] - others) / overall : 0.0;
    };
    if (strength.size() >= 8)
    {
        int phase3 = 0, phase4 = 0;
        const double c3 = contrast(3, &phase3);
        const double c4 = contrast(4, &phase4);
        if (c3 > 0.2 && c3 > 1.5 * c4)
        {
            mBeatsPerMeasure = 3;
            mFirstDownbeat = phase3;
        }
        else if (c4 > 0.05)
        {
            mFirstDownbeat = phase4;
        }
    }
    return 0;
}

bool BeatTracker::GetBeatInfo(BeatInfo& out, int index, int) const
{
    if (index < 0 || index >= static_cast<int>(mBeats.size()))
        return false;
    out = mBeats[static_cast<size_t>(index)];
    return true;
}

int BeatTracker::GetTransients(const Transient** transients, int* count) const
{
    if (transients == nullptr || count == nullptr)
        return 1;
    *transients = mTransients.data();
    *count = static_cast<int>(mTransients.size());
    return 0;
}
