// The channel strip's dynamics and equalizers at mixing scale, beside a plain
// gain-and-sum of the same buffers.
// Workload: 64 tracks, each one second of its own 48 kHz stereo material,
// processed in 128-frame blocks through the compressor, the three-band and
// the parametric equalizer, then summed into one master block. The
// "x_realtime" counter is seconds of audio processed per second of
// (single-thread) processing time: times real time.
#include "tonehub/effects/CCompressor.h"
#include "tonehub/effects/CParametricEQ.h"
#include "tonehub/effects/CThreeBandEQ.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/InterlacedAudioBuffer.h"

#include "BenchMixer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr int kRate = 48000;
constexpr int kBlock = 128;
constexpr int kTracks = 64;
constexpr int kBlocks = kRate / kBlock; // one second

struct Track
{
    std::vector<float> clip; // interleaved stereo, one second
    std::unique_ptr<CCompressor> compressor;
    std::unique_ptr<CThreeBandEQ> threeBand;
    std::unique_ptr<CParametricEQ> parametric;
    InterlacedAudioBuffer work;
    float gain = 0.7f;
};

std::unique_ptr<CPCMMixer> makeMixer()
{
    return MakeBenchMixer(kRate, kBlock);
}

std::vector<Track>& tracks()
{
    static std::vector<Track> all = [] {
        std::vector<Track> t(kTracks);
        unsigned noise = 12345;
        for (int k = 0; k < kTracks; ++k)
        {
            Track& tr = t[static_cast<size_t>(k)];
            tr.clip.resize(2 * kRate);
            const double hz = 55.0 * (1 + k % 12) + k;
            for (int i = 0; i < kRate; ++i)
            {
                noise = noise * 1664525u + 1013904223u;
                const double n = (static_cast<double>(noise >> 8) / 16777216.0 - 0.5) * 0.05;
                const double env = 0.5 + 0.4 * std::sin(2 * M_PI * 2.0 * i / kRate + k);
                tr.clip[2 * static_cast<size_t>(i)] =
                    static_cast<float>(env * std::sin(2 * M_PI * hz * i / kRate) + n);
                tr.clip[2 * static_cast<size_t>(i) + 1] =
                    static_cast<float>(env * std::sin(2 * M_PI * hz * 1.01 * i / kRate) - n);
            }
            tr.compressor = std::make_unique<CCompressor>();
            tr.compressor->SetAutoParameter(1, 1.0f);
            tr.compressor->SetAutoParameter(0, 0.5f);
            tr.threeBand = std::make_unique<CThreeBandEQ>();
            tr.threeBand->SetAutoParameter(0, 3.0f);
            tr.threeBand->SetAutoParameter(1, -2.0f);
            tr.threeBand->SetAutoParameter(2, 4.0f);
            tr.parametric = std::make_unique<CParametricEQ>();
            tr.parametric->SetAutoParameter(12, 1.0f);
            tr.parametric->SetAutoParameter(0, 2.0f);
            tr.parametric->SetAutoParameter(3, -3.0f);
            tr.parametric->SetAutoParameter(6, 2.5f);
            tr.parametric->SetAutoParameter(9, -1.5f);
        }
        return t;
    }();
    return all;
}

template <bool Ours>
void ChannelStrip64(benchmark::State& state)
{
    auto mixer = makeMixer();
    std::vector<Track>& all = tracks();
    std::vector<float> master(2 * kBlock);
    for (auto _ : state)
    {
        for (int b = 0; b < kBlocks; ++b)
        {
            std::fill(master.begin(), master.end(), 0.0f);
            for (Track& tr : all)
            {
                const float* in = tr.clip.data() + 2 * b * kBlock;
                if constexpr (Ours)
                {
                    tr.work.Reset();
                    tr.work.AddSamples(in, kBlock);
                    tr.compressor->ProcessV2(&tr.work);
                    tr.threeBand->ProcessV2(&tr.work);
                    tr.parametric->ProcessV2(&tr.work);
                    in = tr.work.GetInternalBuffer();
                }
                for (int i = 0; i < 2 * kBlock; ++i)
                    master[static_cast<size_t>(i)] += in[i] * tr.gain;
            }
            benchmark::DoNotOptimize(master.data());
            benchmark::ClobberMemory();
        }
    }
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK(ChannelStrip64<true>)->Name("ChannelStrip64Tracks48k128/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(ChannelStrip64<false>)->Name("ChannelStrip64Tracks48k128/baseline")->Unit(benchmark::kMillisecond);
