// One VST 2 plug-in processing 128-frame stereo blocks at 48 kHz: through
// the bridge program (one round trip per block) against the same plug-in in
// our own process (baseline). The ratio printed is in-process time / bridge time.
#include "tonehub/plugins/VstAbi.h"
#include "tonehub/plugins/shell/VSTShellHost.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <dlfcn.h>
#include <unistd.h>
#include <vector>

namespace
{
const char* kPlugin = "/usr/lib/vst/lsp-plugins/para-equalizer-x16-stereo.so";
constexpr int kBlock = 128;

std::intptr_t Host(vst2::AEffect*, std::int32_t opcode, std::int32_t, std::intptr_t, void*, float)
{
    return opcode == vst2::audioMasterVersion ? 2400 : 0;
}

void Resume(vst2::AEffect* e)
{
    e->dispatcher(e, vst2::effOpen, 0, 0, nullptr, 0);
    e->dispatcher(e, vst2::effSetSampleRate, 0, 0, nullptr, 48000.0f);
    e->dispatcher(e, vst2::effSetBlockSize, 0, kBlock, nullptr, 0);
    e->dispatcher(e, vst2::effMainsChanged, 0, 1, nullptr, 0);
}

void RunBlocks(benchmark::State& state, vst2::AEffect* e)
{
    std::vector<float> l(kBlock), r(kBlock), ol(kBlock), orr(kBlock);
    for (int i = 0; i < kBlock; ++i)
        l[std::size_t(i)] = r[std::size_t(i)] = 0.3f * std::sin(0.05f * float(i));
    float* in[] = {l.data(), r.data()};
    float* out[] = {ol.data(), orr.data()};
    for (auto _ : state)
    {
        e->processReplacing(e, in, out, kBlock);
        benchmark::DoNotOptimize(ol.data());
    }
}

void InProcess(benchmark::State& state)
{
    void* module = ::dlopen(kPlugin, RTLD_NOW | RTLD_LOCAL);
    auto entry = module ? reinterpret_cast<vst2::EntryProc>(::dlsym(module, "VSTPluginMain")) : nullptr;
    vst2::AEffect* e = entry ? entry(&Host) : nullptr;
    if (!e)
    {
        state.SkipWithError("plug-in not installed");
        return;
    }
    Resume(e);
    RunBlocks(state, e);
    e->dispatcher(e, vst2::effClose, 0, 0, nullptr, 0);
}

void ThroughBridge(benchmark::State& state)
{
    auto* shell = new VSTShellHost(false, false, kPlugin, nullptr);
    if (!shell->OpenPlugin(kPlugin, &Host))
    {
        state.SkipWithError("the bridge could not open the plug-in");
        shell->RequestDeletion();
        return;
    }
    vst2::AEffect* e = shell->GetEffect();
    Resume(e);
    RunBlocks(state, e);
    shell->RequestDeletion();
}
} // namespace

BENCHMARK(ThroughBridge)->Name("vst2_equalizer_stereo_48k_128frames/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(InProcess)->Name("vst2_equalizer_stereo_48k_128frames/baseline")->Unit(benchmark::kMicrosecond);
