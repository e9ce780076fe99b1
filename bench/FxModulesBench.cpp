// The built-in effects' processing beside a plain copy of the same blocks.
// Workload: one second of 96 kHz stereo in 128-frame blocks; the counter
// "realtime" is how many seconds of audio one second of processing handles.
#include "BenchMixer.h"
#include "bandeqfx/CGraphicEQ.h"
#include "drivefx/CDistortion.h"
#include "echofx/CDelay.h"
#include "ensemblefx/CChorus.h"
#include "roomfx/CReverb.h"
#include "squeezefx/CCompressor.h"
#include "sweepfx/CFlanger.h"
#include "tonehub/effects/EffectsFactory.h"
#include "tonehub/mixer/CAudioBuffer.h"
#include "tonehub/mixer/CPCMMixer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace
{
constexpr int kRate = 96000;
constexpr int kBlock = 128;
constexpr int kBlocks = kRate / kBlock;

// The current mixer at 96 kHz, which the effects design for.
CPCMMixer& Mixer()
{
    static std::unique_ptr<CPCMMixer> mixer = [] {
        auto m = MakeBenchMixer(kRate, kBlock);
        m->GetFormat().nSamplesPerSec = kRate; // whatever the null device opened at
        return m;
    }();
    return *mixer;
}

std::vector<float> Signal()
{
    std::vector<float> v(2 * kRate);
    for (int i = 0; i < kRate; ++i)
    {
        v[2 * i] = static_cast<float>(0.6 * std::sin(i * 0.0523) + 0.2 * std::sin(i * 0.37));
        v[2 * i + 1] = static_cast<float>(-0.5 * std::sin(i * 0.0191));
    }
    return v;
}

void SetRealTime(benchmark::State& state)
{
    state.counters["realtime"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void Ours(benchmark::State& state, const std::function<CAudioEffect*()>& make)
{
    Mixer();
    std::unique_ptr<CAudioEffect> effect(make());
    const std::vector<float> input = Signal();
    std::vector<float> work(input.size());
    for (auto _ : state)
    {
        std::memcpy(work.data(), input.data(), input.size() * sizeof(float));
        for (int b = 0; b < kBlocks; ++b)
        {
            _tabuffer block{work.data() + 2 * kBlock * b, kBlock};
            std::vector<_tabuffer*> list{&block};
            effect->Process(list);
        }
        benchmark::DoNotOptimize(work.data());
    }
    SetRealTime(state);
}

// The same blocks copied to an output buffer: what passing audio through costs.
void Baseline(benchmark::State& state)
{
    const std::vector<float> input = Signal();
    std::vector<float> work(input.size());
    std::vector<float> out(input.size());
    for (auto _ : state)
    {
        std::memcpy(work.data(), input.data(), input.size() * sizeof(float));
        for (int b = 0; b < kBlocks; ++b)
            std::memcpy(out.data() + 2 * kBlock * b, work.data() + 2 * kBlock * b, 2 * kBlock * sizeof(float));
        benchmark::DoNotOptimize(out.data());
    }
    SetRealTime(state);
}

template <typename Effect>
void Register(const char* name)
{
    benchmark::RegisterBenchmark((std::string(name) + "/ours").c_str(),
                                 [](benchmark::State& s) { Ours(s, [] { return new Effect(); }); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string(name) + "/baseline").c_str(), Baseline)->Unit(benchmark::kMillisecond);
}

const bool kRegistered = [] {
    Register<bandeqfx::CGraphicEQ>("equalizer");
    Register<squeezefx::CCompressor>("compressor");
    Register<roomfx::CReverb>("reverb");
    Register<sweepfx::CFlanger>("flanger");
    Register<ensemblefx::CChorus>("chorus");
    Register<echofx::CDelay>("delay");
    Register<drivefx::CDistortion>("distortion");
    return true;
}();
} // namespace
