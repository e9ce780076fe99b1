// Project save and load: 100 tracks x 100 clips (10,000 clips of 256 bytes,
// written by the tracks through their save slots) against writing and reading
// the same number of bytes with plain file calls (with the same flush).
#include "ProjectFileIO.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>

namespace
{
constexpr int kTracks = 100;
constexpr int kClipsPerTrack = 100;
constexpr int kClipBytes = 256;
constexpr DWORD kAudioTrack = MakeChunkID('T', 'r', 'k', 'A');

// A track that streams its clips into its own chunk.
class BenchTrack : public SaveLoad
{
public:
    std::vector<BYTE> clips;

    bool Save(CRIFF* riff) override
    {
        if (SaveLoad::Save(riff) || riff->StartWriteStream(kAudioTrack) == 0)
            return false;
        for (int c = 0; c < kClipsPerTrack; ++c)
            if (riff->WriteStreamData(clips.data() + c * kClipBytes, kClipBytes) != kClipBytes)
                return false;
        return riff->EndWriteStream() != 0;
    }
    bool Load(CRIFF* riff) override
    {
        if (SaveLoad::Load(riff))
            return false;
        _subChunk chunk;
        riff->GetCurrentChunkInfo(nullptr, &chunk);
        clips.resize(chunk.chunkSize);
        return riff->ReadCurrentSubChunk(clips.data(), static_cast<int>(chunk.chunkSize)) ==
               static_cast<int>(chunk.chunkSize);
    }
};

class BenchFactory : public IProjectTrackFactory
{
public:
    SaveLoad* CreateTrackForChunk(unsigned id) override { return id == kAudioTrack ? new BenchTrack() : nullptr; }
};

std::string Folder()
{
    static std::string folder = [] {
        char pattern[] = "/tmp/pv-project-bench-XXXXXX";
        return std::string(mkdtemp(pattern));
    }();
    return folder;
}

void Fill(CProjectFileData& project)
{
    for (int t = 0; t < kTracks; ++t)
    {
        auto track = std::make_unique<BenchTrack>();
        track->clips.resize(kClipsPerTrack * kClipBytes);
        for (size_t i = 0; i < track->clips.size(); ++i)
            track->clips[i] = static_cast<BYTE>(i * 31 + t);
        CProjectTrackEntry e;
        e.chunkID = kAudioTrack;
        e.track = std::move(track);
        project.tracks.push_back(std::move(e));
    }
}

size_t ProjectBytes()
{
    CProjectFileData project;
    Fill(project);
    std::vector<BYTE> bytes;
    std::string error;
    SerializeProject(project, bytes, error);
    return bytes.size();
}

void BM_Save_ours(benchmark::State& state)
{
    CProjectFileData project;
    Fill(project);
    const std::string path = Folder() + "/ours.plv10";
    std::string error;
    for (auto _ : state)
        if (!SaveProjectFile(path, project, error))
            state.SkipWithError(error.c_str());
}

void BM_Save_baseline(benchmark::State& state)
{
    const std::vector<BYTE> bytes(ProjectBytes(), 7);
    const std::string path = Folder() + "/plain.bin";
    for (auto _ : state)
    {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        benchmark::DoNotOptimize(write(fd, bytes.data(), bytes.size()));
        fsync(fd);
        close(fd);
    }
}

void BM_Load_ours(benchmark::State& state)
{
    CProjectFileData project;
    Fill(project);
    const std::string path = Folder() + "/ours.plv10";
    std::string error;
    SaveProjectFile(path, project, error);
    BenchFactory factory;
    for (auto _ : state)
    {
        CProjectFileData loaded;
        if (!LoadProjectFile(path, &factory, loaded, error))
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(loaded.tracks.size());
    }
}

void BM_Load_baseline(benchmark::State& state)
{
    const std::vector<BYTE> bytes(ProjectBytes(), 7);
    const std::string path = Folder() + "/plain.bin";
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    for (auto _ : state)
    {
        // A fresh buffer each time, as a load needs memory of its own.
        std::unique_ptr<BYTE[]> in(new BYTE[bytes.size()]);
        const int fd = open(path.c_str(), O_RDONLY);
        benchmark::DoNotOptimize(read(fd, in.get(), bytes.size()));
        close(fd);
    }
}
} // namespace

BENCHMARK(BM_Save_ours)->Name("ProjectSave100Tracks10000Clips/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save_baseline)->Name("ProjectSave100Tracks10000Clips/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load_ours)->Name("ProjectLoad100Tracks10000Clips/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load_baseline)->Name("ProjectLoad100Tracks10000Clips/baseline")->Unit(benchmark::kMillisecond);
