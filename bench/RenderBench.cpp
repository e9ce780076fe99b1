// Offline render of a session to a file through the render worker, beside
// the mix alone (the same session mixed into a sink that keeps nothing).
// Workload: 8 tracks of 4 clips each (44.1 kHz stereo 16-bit WAV files the
// benchmark writes), 20 seconds rendered in 10 ms blocks to WAV and to FLAC.
// Each format's render ("ours") is paired with the mix alone ("baseline");
// counter: times real time.
#include "../tonehub/tests/mixer/MixPassSupport.h"

#include "tonehub/mixer/CRenderWorker.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr DWORD kRate = 44100;
constexpr int kTracks = 8;
constexpr int kClips = 4;
constexpr int kSeconds = 20;
constexpr int kClipFrames = static_cast<int>(kRate) * kSeconds / kClips;
constexpr double kLengthMs = kSeconds * 1000.0;

struct Workload
{
    std::string folder;
    std::vector<std::string> files;

    Workload()
    {
        char pattern[] = "/tmp/renderbench-XXXXXX";
        const char* made = mkdtemp(pattern);
        folder = made ? made : "/tmp";
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "PALAVEEN_HOME"})
            setenv(name, (folder + "/" + name).c_str(), 1);
        for (int t = 0; t < kTracks; ++t)
            for (int c = 0; c < kClips; ++c)
            {
                const std::string path = folder + "/t" + std::to_string(t) + "c" + std::to_string(c) + ".wav";
                const double hz = 110.0 * (1 + (t + c) % 7);
                mixpass::writeWave(path, kRate, kClipFrames, [hz](int i) {
                    return static_cast<int>(3000.0 * std::sin(2.0 * M_PI * hz * i / kRate));
                });
                files.push_back(path);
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

struct Session
{
    _tInitMixer setup = mixpass::setup16(kRate, 441);
    std::unique_ptr<mixpass::OfflineMixer> mixer;
    std::unique_ptr<mixpass::Project> project;

    Session()
    {
        mixer = std::make_unique<mixpass::OfflineMixer>(&setup, true);
        project = std::make_unique<mixpass::Project>();
        Workload& w = workload();
        for (int t = 0; t < kTracks; ++t)
        {
            CPCMTrack* track = mixer->AddTrack();
            track->SetVolume(0.5);
            for (int c = 0; c < kClips; ++c)
                project->addClip(w.files[static_cast<size_t>(t * kClips + c)], track,
                                 c * kClipFrames * 1000.0 / kRate);
        }
    }
    ~Session()
    {
        project.reset();
        mixer.reset();
    }
};

TDataWriteCode discard(char* data, LONG& length, void*)
{
    benchmark::DoNotOptimize(data);
    benchmark::DoNotOptimize(length);
    return DATAWRITE_Continue;
}

double mixAloneSeconds()
{
    Session session;
    WAVEFORMATEX format = session.mixer->GetFormat();
    const auto begin = std::chrono::steady_clock::now();
    session.mixer->MixToDataSink(session.project->group(), &discard, nullptr, &format, kLengthMs, 441 * 4, 1, 0, 0.0,
                                 0);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

double renderSeconds(_tFileConversionTypedef type, const std::string& path, bool& failed)
{
    Session session;
    CRenderWorker worker;
    CConv2FileFormat* format = worker.FormatDetails(type);
    format->wfx = session.mixer->GetFormat();
    const auto begin = std::chrono::steady_clock::now();
    worker.Start(0, session.project->group(), nullptr, path.c_str(), session.mixer.get(), type, format, 0, 0, 0, 0, 0,
                 0, 0.0, 0, kLengthMs);
    while (worker.Working())
        Sleep(1);
    worker.CleanUp();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    failed |= worker.LastError() != RWERR_None;
    return seconds;
}

// "ours" renders the session to a file; "baseline" mixes the same session
// alone. Only the render or the mix is timed (the session is built apart);
// the render runs on the worker's thread, so it is timed by the clock.
void render(benchmark::State& state, _tFileConversionTypedef type, const char* name)
{
    const std::string path = workload().folder + "/" + name;
    double total = 0.0;
    bool failed = false;
    for (auto _ : state)
    {
        const double seconds = renderSeconds(type, path, failed);
        state.SetIterationTime(seconds);
        total += seconds;
    }
    if (failed)
        state.SkipWithError("the render failed");
    state.counters["x_realtime"] = kSeconds * static_cast<double>(state.iterations()) / total;
}

void BM_MixAlone(benchmark::State& state)
{
    double total = 0.0;
    for (auto _ : state)
    {
        const double seconds = mixAloneSeconds();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    state.counters["x_realtime"] = kSeconds * static_cast<double>(state.iterations()) / total;
}

void BM_RenderWav(benchmark::State& state)
{
    render(state, kConvWav, "render.wav");
}
void BM_RenderFlac(benchmark::State& state)
{
    render(state, kConvFlac, "render.flac");
}
} // namespace

// The ratio table shows mix alone time / render time for each format (1.0: writing costs nothing).
BENCHMARK(BM_RenderWav)
    ->Name("render_8tracks_x4clips_44k_wav/ours")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime();
BENCHMARK(BM_MixAlone)
    ->Name("render_8tracks_x4clips_44k_wav/baseline")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime();
BENCHMARK(BM_RenderFlac)
    ->Name("render_8tracks_x4clips_44k_flac/ours")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime();
BENCHMARK(BM_MixAlone)
    ->Name("render_8tracks_x4clips_44k_flac/baseline")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime();
