// Loading and scanning a sound file: a 10-minute 44.1 kHz 16-bit stereo WAV
// is scanned (length and peak file) and read whole into the sample buffer's
// memory block, against reading the same file into memory with a plain fread
// loop. Both read the file from the page cache.
#include "fileutil/CFileObj.h"
#include "tonehub/sounds/CInitialLoad.h"
#include "tonehub/sounds/CPCMBuffer.h"
#include "tonehub/sounds/EngineTempFolder.h"
#include "tonehub/sounds/NewPeaks.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <string>
#include <vector>

namespace
{
constexpr int kRate = 44100;
constexpr std::int64_t kFrames = static_cast<std::int64_t>(kRate) * 600;
constexpr std::int64_t kDataBytes = kFrames * 4;

void put32(std::FILE* f, std::uint32_t v)
{
    const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    std::fwrite(b, 1, 4, f);
}

void put16(std::FILE* f, unsigned v)
{
    const unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    std::fwrite(b, 1, 2, f);
}

// The test file and the engine's temporary folder, made once.
struct Setup
{
    std::string folder;
    std::string path;

    Setup()
    {
        folder = (std::filesystem::temp_directory_path() / ("sound-load-bench-" + std::to_string(::getpid())))
                     .string();
        std::filesystem::create_directories(folder);
        path = folder + "/ten-minutes.wav";
        SetTempSndPath((folder + "/engine").c_str());
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite("RIFF", 1, 4, f);
        put32(f, static_cast<std::uint32_t>(36 + kDataBytes));
        std::fwrite("WAVEfmt ", 1, 8, f);
        put32(f, 16);
        put16(f, 1);
        put16(f, 2);
        put32(f, kRate);
        put32(f, kRate * 4);
        put16(f, 4);
        put16(f, 16);
        std::fwrite("data", 1, 4, f);
        put32(f, static_cast<std::uint32_t>(kDataBytes));
        // A sweep with a slow level change, so that the peaks vary.
        std::vector<std::int16_t> block(2 * 44100);
        for (std::int64_t done = 0; done < kFrames; done += 44100)
        {
            for (int i = 0; i < 44100; ++i)
            {
                const double t = static_cast<double>(done + i) / kRate;
                const double level = 0.5 + 0.4 * std::sin(t * 0.7);
                const auto v = static_cast<std::int16_t>(32000 * level * std::sin(t * (200 + 20 * t)));
                block[2 * static_cast<size_t>(i)] = v;
                block[2 * static_cast<size_t>(i) + 1] = static_cast<std::int16_t>(-v);
            }
            std::fwrite(block.data(), 2, block.size(), f);
        }
        std::fclose(f);
    }

    ~Setup()
    {
        SetTempSndPath(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

Setup& setup()
{
    static Setup instance;
    return instance;
}

void LoadScan_Ours(benchmark::State& state)
{
    Setup& s = setup();
    for (auto _ : state)
    {
        // A stored peak file would skip the scan: each load builds it anew.
        state.PauseTiming();
        std::error_code ignored;
        std::filesystem::remove_all(s.folder + "/engine", ignored);
        state.ResumeTiming();

        auto* file = new CFileObj();
        file->Open(s.path.c_str(), 0, 0);
        CInitialLoad loader;
        if (loader.DoInitialLoad(file, 0, 1, 1, 1, 1, nullptr, nullptr, 0, 0) == 0 || loader.GetNewPeaks() == nullptr)
        {
            state.SkipWithError("load failed");
            DeleteRefObject(&file);
            break;
        }
        CPCMBuffer buffer;
        buffer.SetFormat(*loader.GetWAVEFORMTEX());
        buffer.SetRefObj(file);
        buffer.FillShareBuffer(static_cast<int>(loader.DataEnd() - loader.DataStart()));
        benchmark::DoNotOptimize(buffer.GetShareData());
        benchmark::DoNotOptimize(loader.GetNewPeaks()->NumPeaks());
        DeleteRefObject(&file);
    }
    state.SetBytesProcessed(state.iterations() * kDataBytes);
}

void LoadScan_Baseline(benchmark::State& state)
{
    Setup& s = setup();
    for (auto _ : state)
    {
        std::vector<char> memory(static_cast<size_t>(kDataBytes + 44));
        std::FILE* f = std::fopen(s.path.c_str(), "rb");
        size_t done = 0;
        for (;;)
        {
            const size_t got = std::fread(memory.data() + done, 1, std::min<size_t>(1 << 20, memory.size() - done), f);
            if (got == 0)
                break;
            done += got;
        }
        std::fclose(f);
        benchmark::DoNotOptimize(memory.data());
    }
    state.SetBytesProcessed(state.iterations() * kDataBytes);
}
}

BENCHMARK(LoadScan_Ours)->Name("LoadScan10MinStereo44k/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(LoadScan_Baseline)->Name("LoadScan10MinStereo44k/baseline")->Unit(benchmark::kMillisecond);
