// The mix pass at project scale, beside a plain gain-and-sum of the same
// samples.
// Workload: 20 (or 64) tracks of 12 clips each (96 kHz stereo 16-bit WAV
// files the benchmark writes), 20 seconds mixed offline through
// CPCMMixer::Mix in 128-frame blocks, with volume and pan per track; on one
// thread (no pool) or with a mixing pool of 2 or 4 threads. The baseline sums
// the same decoded samples with the same gains into a master block on one
// thread and converts it to 16 bits. "x_realtime" is seconds of audio mixed
// per second of processing: times real time.
// Every timed mix is kept and compared with the checksum of the same mix made
// by the mixer before its passes were sped up; a difference fails the run.
#include "../tonehub/tests/mixer/MixPassSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr DWORD kRate = 96000;
constexpr int kBlock = 128;
constexpr int kClips = 12;
constexpr int kSeconds = 20;
// Tracks past this many play the material of track t % kVoices (at their own gains).
constexpr int kVoices = 20;
constexpr int kTotalFrames = static_cast<int>(kRate) * kSeconds;
constexpr int kClipFrames = kTotalFrames / kClips;
constexpr int kPasses = kTotalFrames / kBlock;

// FNV-1a of the 16-bit output of the whole mix, as the mixer made it before
// its passes were sped up (20 and 64 tracks; the pool's mix is the same).
constexpr std::uint64_t kReference20 = 0x5287f19cddfa116aull;
constexpr std::uint64_t kReference64 = 0xa3e06284f432cb53ull;

int clipSample(int voice, int clip, int i)
{
    const double hz = 60.0 * (1 + (voice + clip) % 9) + voice;
    return static_cast<int>(6000.0 * std::sin(2.0 * M_PI * hz * i / kRate));
}

struct Workload
{
    std::string folder;
    std::vector<std::string> files; // [voice * kClips + clip]
    std::vector<std::vector<float>> baselineVoices; // interleaved stereo, whole 20 s

    Workload()
    {
        char pattern[] = "/tmp/mixpassbench-XXXXXX";
        const char* made = mkdtemp(pattern);
        folder = made ? made : "/tmp";
        // Per-user state of the engine goes into the folder too.
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "PALAVEEN_HOME"})
            setenv(name, (folder + "/" + name).c_str(), 1);
        baselineVoices.assign(kVoices, std::vector<float>(2 * static_cast<size_t>(kTotalFrames), 0.0f));
        for (int v = 0; v < kVoices; ++v)
            for (int c = 0; c < kClips; ++c)
            {
                const std::string path = folder + "/t" + std::to_string(v) + "c" + std::to_string(c) + ".wav";
                if (!mixpass::writeWave(path, kRate, kClipFrames, [v, c](int i) { return clipSample(v, c, i); }))
                {
                    std::fprintf(stderr, "mix_pass_bench: cannot write %s\n", path.c_str());
                    std::exit(1);
                }
                files.push_back(path);
                for (int i = 0; i < kClipFrames; ++i)
                {
                    const float s = static_cast<float>(clipSample(v, c, i) / 32767.0);
                    const size_t at = 2 * (static_cast<size_t>(c) * kClipFrames + static_cast<size_t>(i));
                    baselineVoices[static_cast<size_t>(v)][at] = s;
                    baselineVoices[static_cast<size_t>(v)][at + 1] = s;
                }
            }
    }
    ~Workload()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

Workload& workload()
{
    static Workload w;
    return w;
}

double trackVolume(int t)
{
    return 0.3 + 0.03 * (t % kVoices) - 0.002 * (t / kVoices);
}

double trackPan(int t)
{
    return -0.5 + 0.05 * (t % kVoices) + 0.01 * (t / kVoices);
}

std::uint64_t fnv1a(const std::vector<std::int16_t>& samples)
{
    std::uint64_t h = 14695981039346656037ull;
    for (const std::int16_t s : samples)
        for (int b = 0; b < 2; ++b)
        {
            h ^= static_cast<std::uint8_t>(static_cast<std::uint16_t>(s) >> (8 * b));
            h *= 1099511628211ull;
        }
    return h;
}

bool gFailed = false;

// Fails the run when the kept mix is not the reference mix; false then.
bool checkMix(benchmark::State& state, const std::vector<std::int16_t>& mix, int tracks, int threads)
{
    const std::uint64_t expected = tracks == 20 ? kReference20 : kReference64;
    const std::uint64_t actual = fnv1a(mix);
    if (actual == expected)
        return true;
    std::fprintf(stderr,
                 "mix_pass_bench: the mix of %d tracks on %d thread(s) is not the reference mix "
                 "(checksum %016" PRIx64 ", expected %016" PRIx64 ")\n",
                 tracks, threads, actual, expected);
    gFailed = true;
    state.SkipWithError("the mix differs from the reference mix");
    return false;
}

// threads 1: no pool
void BM_MixPass(benchmark::State& state, int tracks, int threads)
{
    Workload& w = workload();
    std::vector<std::int16_t> mix(2 * static_cast<size_t>(kPasses) * kBlock);
    for (auto _ : state)
    {
        state.PauseTiming();
        _tInitMixer setup = mixpass::setup16(kRate, kBlock);
        auto mixer = std::make_unique<mixpass::OfflineMixer>(&setup, true);
        if (threads > 1)
            mixer->CreateMixingPools(threads);
        auto project = std::make_unique<mixpass::Project>();
        for (int t = 0; t < tracks; ++t)
        {
            CPCMTrack* track = mixer->AddTrack();
            track->SetVolume(trackVolume(t));
            track->SetPan(trackPan(t));
            for (int c = 0; c < kClips; ++c)
                if (project->addClip(w.files[static_cast<size_t>((t % kVoices) * kClips + c)], track,
                                     c * kClipFrames * 1000.0 / kRate) == nullptr)
                {
                    state.SkipWithError("a clip does not load");
                    gFailed = true;
                    return;
                }
        }
        std::vector<BYTE> buffer(static_cast<size_t>(mixer->GetOutputBufferSize()));
        if (buffer.size() != sizeof(std::int16_t) * 2 * kBlock)
        {
            state.SkipWithError("unexpected device buffer size");
            gFailed = true;
            return;
        }
        MixRequest request{0, -1, nullptr, nullptr, buffer.data()};
        mixer->Play(project->group(), 0.0, 0.0, 0.0, 0);
        state.ResumeTiming();
        for (int p = 0; p < kPasses; ++p)
        {
            mixer->Mix(&request, false);
            std::memcpy(mix.data() + 2 * static_cast<size_t>(p) * kBlock, buffer.data(), buffer.size());
        }
        state.PauseTiming();
        const bool same = checkMix(state, mix, tracks, threads);
        mixer->Stop(0);
        project.reset();
        mixer.reset();
        if (!same)
            return;
        state.ResumeTiming();
    }
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(kSeconds) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

// Always on one thread.
void BM_GainAndSum(benchmark::State& state, int tracks)
{
    Workload& w = workload();
    std::vector<float> master(2 * kBlock);
    std::vector<std::int16_t> out(2 * kBlock);
    for (auto _ : state)
    {
        for (int p = 0; p < kPasses; ++p)
        {
            std::fill(master.begin(), master.end(), 0.0f);
            for (int t = 0; t < tracks; ++t)
            {
                const float* src =
                    w.baselineVoices[static_cast<size_t>(t % kVoices)].data() + 2 * static_cast<size_t>(p) * kBlock;
                const auto pan = static_cast<float>(trackPan(t));
                const auto g = static_cast<float>(trackVolume(t));
                const float gl = pan > 0.0f ? g * (1.0f - pan) : g;
                const float gr = pan < 0.0f ? g * (1.0f + pan) : g;
                for (int i = 0; i < kBlock; ++i)
                {
                    master[2 * i] += src[2 * i] * gl;
                    master[2 * i + 1] += src[2 * i + 1] * gr;
                }
            }
            for (int i = 0; i < 2 * kBlock; ++i)
                out[static_cast<size_t>(i)] =
                    static_cast<std::int16_t>(std::clamp(master[static_cast<size_t>(i)] * 32767.0f, -32768.0f, 32767.0f));
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(kSeconds) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

// Fails the program when a timed mix was not the reference mix.
struct ExitStatus
{
    ~ExitStatus()
    {
        if (gFailed)
            std::_Exit(1);
    }
} gExitStatus;

// Each case: ours, and the plain sum of the same tracks beside it.
const bool gRegistered = [] {
    const struct
    {
        const char* name;
        int tracks;
        int threads;
    } cases[] = {{"mix_20tracks_x12clips_96k_128", 20, 1},
                 {"mix_64tracks_x12clips_96k_128", 64, 1},
                 {"mix_20tracks_x12clips_96k_128_2threads", 20, 2},
                 {"mix_20tracks_x12clips_96k_128_4threads", 20, 4}};
    for (const auto& c : cases)
    {
        const std::string name = c.name;
        benchmark::RegisterBenchmark((name + "/ours").c_str(), BM_MixPass, c.tracks, c.threads)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(2.0)
            ->UseRealTime();
        benchmark::RegisterBenchmark((name + "/baseline").c_str(), BM_GainAndSum, c.tracks)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    return true;
}();
} // namespace
