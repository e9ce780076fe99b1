// The mix pass at project scale, beside a plain gain-and-sum of the same
// samples.
// Workload: 20 tracks of 12 clips each (96 kHz stereo 16-bit WAV files the
// benchmark writes), 20 seconds mixed offline through CPCMMixer::Mix in
// 128-frame blocks on one thread (no pool), with volume and pan per track.
// The baseline sums the same decoded samples with the same gains into a
// master block and converts it to 16 bits. "x_realtime" is seconds of audio
// mixed per second of processing: times real time.
#include "../tonehub/tests/mixer/MixPassSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr DWORD kRate = 96000;
constexpr int kBlock = 128;
constexpr int kTracks = 20;
constexpr int kClips = 12;
constexpr int kSeconds = 20;
constexpr int kTotalFrames = static_cast<int>(kRate) * kSeconds;
constexpr int kClipFrames = kTotalFrames / kClips;
constexpr int kPasses = kTotalFrames / kBlock;

int clipSample(int track, int clip, int i)
{
    const double hz = 60.0 * (1 + (track + clip) % 9) + track;
    return static_cast<int>(6000.0 * std::sin(2.0 * M_PI * hz * i / kRate));
}

struct Workload
{
    std::string folder;
    std::vector<std::string> files; // [track * kClips + clip]
    std::vector<std::vector<float>> baselineTracks; // interleaved stereo, whole 20 s

    Workload()
    {
        char pattern[] = "/tmp/mixpassbench-XXXXXX";
        const char* made = mkdtemp(pattern);
        folder = made ? made : "/tmp";
        // Per-user state of the engine goes into the folder too.
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "PALAVEEN_HOME"})
            setenv(name, (folder + "/" + name).c_str(), 1);
        baselineTracks.assign(kTracks, std::vector<float>(2 * static_cast<size_t>(kTotalFrames), 0.0f));
        for (int t = 0; t < kTracks; ++t)
            for (int c = 0; c < kClips; ++c)
            {
                const std::string path = folder + "/t" + std::to_string(t) + "c" + std::to_string(c) + ".wav";
                mixpass::writeWave(path, kRate, kClipFrames, [t, c](int i) { return clipSample(t, c, i); });
                files.push_back(path);
                for (int i = 0; i < kClipFrames; ++i)
                {
                    const float v = static_cast<float>(clipSample(t, c, i) / 32767.0);
                    const size_t at = 2 * (static_cast<size_t>(c) * kClipFrames + static_cast<size_t>(i));
                    baselineTracks[static_cast<size_t>(t)][at] = v;
                    baselineTracks[static_cast<size_t>(t)][at + 1] = v;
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
    return 0.3 + 0.03 * t;
}

double trackPan(int t)
{
    return -0.5 + 0.05 * t;
}

void BM_MixPass(benchmark::State& state)
{
    Workload& w = workload();
    for (auto _ : state)
    {
        state.PauseTiming();
        _tInitMixer setup = mixpass::setup16(kRate, kBlock);
        auto mixer = std::make_unique<mixpass::OfflineMixer>(&setup, true);
        auto project = std::make_unique<mixpass::Project>();
        for (int t = 0; t < kTracks; ++t)
        {
            CPCMTrack* track = mixer->AddTrack();
            track->SetVolume(trackVolume(t));
            track->SetPan(trackPan(t));
            for (int c = 0; c < kClips; ++c)
                project->addClip(w.files[static_cast<size_t>(t * kClips + c)], track,
                                 c * kClipFrames * 1000.0 / kRate);
        }
        std::vector<BYTE> buffer(static_cast<size_t>(mixer->GetOutputBufferSize()));
        MixRequest request{0, -1, nullptr, nullptr, buffer.data()};
        mixer->Play(project->group(), 0.0, 0.0, 0.0, 0);
        state.ResumeTiming();
        for (int p = 0; p < kPasses; ++p)
            mixer->Mix(&request, false);
        benchmark::DoNotOptimize(buffer.data());
        state.PauseTiming();
        mixer->Stop(0);
        project.reset();
        mixer.reset();
        state.ResumeTiming();
    }
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(kSeconds) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

void BM_GainAndSum(benchmark::State& state)
{
    Workload& w = workload();
    std::vector<float> master(2 * kBlock);
    std::vector<std::int16_t> out(2 * kBlock);
    for (auto _ : state)
    {
        for (int p = 0; p < kPasses; ++p)
        {
            std::fill(master.begin(), master.end(), 0.0f);
            for (int t = 0; t < kTracks; ++t)
            {
                const float* src = w.baselineTracks[static_cast<size_t>(t)].data() + 2 * static_cast<size_t>(p) * kBlock;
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
} // namespace

BENCHMARK(BM_MixPass)->Name("mix_20tracks_x12clips_96k_128/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GainAndSum)->Name("mix_20tracks_x12clips_96k_128/baseline")->Unit(benchmark::kMillisecond);
