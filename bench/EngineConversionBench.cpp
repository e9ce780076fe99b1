// Sample-format conversion and resampling of the engine, each beside a plain
// scalar loop doing the same job on the same data.
// Workload: one second of 48 kHz stereo in 128-frame blocks.
#include "tonehub/mixer/FormatConversion.h"
#include "tonehub/mixer/OstraResampler.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
constexpr int kRate = 48000;
constexpr int kBlock = 128;
constexpr int kBlocks = kRate / kBlock;

WAVEFORMATEX format(WORD tag, WORD bits)
{
    WAVEFORMATEX f{};
    f.wFormatTag = tag;
    f.nChannels = 2;
    f.nSamplesPerSec = kRate;
    f.wBitsPerSample = bits;
    f.nBlockAlign = static_cast<WORD>(2 * bits / 8);
    f.nAvgBytesPerSec = f.nBlockAlign * kRate;
    return f;
}

const std::vector<float>& signal()
{
    static const std::vector<float> s = [] {
        std::vector<float> v(2 * kRate);
        for (int i = 0; i < kRate; ++i)
        {
            v[2 * i] = static_cast<float>(0.9 * std::sin(i * 0.0523));
            v[2 * i + 1] = static_cast<float>(-0.7 * std::sin(i * 0.0191));
        }
        return v;
    }();
    return s;
}

// --- Baselines: a straightforward per-sample loop with the format decided inside.

void baselineToFloats(const unsigned char* in, int frames, int bits, float* out)
{
    for (int i = 0; i < frames * 2; ++i)
    {
        double v = 0.0;
        if (bits == 16)
        {
            std::int16_t s;
            std::memcpy(&s, in + 2 * i, 2);
            v = s < 0 ? s / 32768.0 : s / 32767.0;
        }
        else if (bits == 24)
        {
            const std::int32_t s = static_cast<std::int32_t>((in[3 * i] << 8) | (in[3 * i + 1] << 16) |
                                                             (static_cast<std::uint32_t>(in[3 * i + 2]) << 24));
            v = s < 0 ? s / 2147483648.0 : s / 2147483647.0;
        }
        out[i] = static_cast<float>(v);
    }
}

void baselineFromFloats(const float* in, int frames, int bits, unsigned char* out)
{
    for (int i = 0; i < frames * 2; ++i)
    {
        double v = in[i];
        if (std::isnan(v))
            v = -1.0;
        v = std::fmin(1.0, std::fmax(-1.0, v));
        if (bits == 16)
        {
            const auto s = static_cast<std::int16_t>(v >= 0 ? v * 32767.0 : v * 32768.0);
            std::memcpy(out + 2 * i, &s, 2);
        }
        else if (bits == 24)
        {
            const auto s = static_cast<std::int32_t>(v >= 0 ? v * 2147483647.0 : v * 2147483648.0);
            out[3 * i] = static_cast<unsigned char>(s >> 8);
            out[3 * i + 1] = static_cast<unsigned char>(s >> 16);
            out[3 * i + 2] = static_cast<unsigned char>(s >> 24);
        }
    }
}

// Linear interpolation with the position recomputed for every output frame.
struct BaselineResampler
{
    float last[2] = {0, 0};
    double carry = 0;
    void run(const float* in, int n, float* out, int m)
    {
        for (int k = 0; k < m; ++k)
        {
            const double x = carry + static_cast<double>(k) * n / m;
            const int i = std::min(static_cast<int>(std::floor(x)), n - 1);
            for (int c = 0; c < 2; ++c)
            {
                const float cur = in[2 * i + c];
                const float prev = i > 0 ? in[2 * (i - 1) + c] : last[c];
                out[2 * k + c] = static_cast<float>((cur - prev) * (x - i) + prev);
            }
        }
        carry = std::max(0.0, carry + static_cast<double>(m) * n / m - n);
        last[0] = in[2 * (n - 1)];
        last[1] = in[2 * (n - 1) + 1];
    }
};

std::vector<unsigned char> encoded(int bits)
{
    const WAVEFORMATEX f = format(WAVE_FORMAT_PCM, static_cast<WORD>(bits));
    std::vector<unsigned char> bytes(static_cast<size_t>(kRate) * f.nBlockAlign);
    ConvertFloatsToFormat(signal().data(), kRate, &f, bytes.data());
    return bytes;
}

template <bool Ours, int bits>
void ToFloats(benchmark::State& state)
{
    const WAVEFORMATEX f = format(WAVE_FORMAT_PCM, static_cast<WORD>(bits));
    const std::vector<unsigned char> in = encoded(bits);
    std::vector<float> out(2 * kBlock);
    const int frameBytes = f.nBlockAlign;
    for (auto _ : state)
    {
        for (int b = 0; b < kBlocks; ++b)
        {
            const unsigned char* block = in.data() + static_cast<size_t>(b) * kBlock * frameBytes;
            if (Ours)
                ConvertFormatToFloats(block, kBlock, &f, out.data());
            else
                baselineToFloats(block, kBlock, bits, out.data());
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * kBlocks * kBlock);
}

template <bool Ours, int bits>
void FromFloats(benchmark::State& state)
{
    const WAVEFORMATEX f = format(WAVE_FORMAT_PCM, static_cast<WORD>(bits));
    std::vector<unsigned char> out(static_cast<size_t>(kBlock) * f.nBlockAlign);
    for (auto _ : state)
    {
        for (int b = 0; b < kBlocks; ++b)
        {
            const float* block = signal().data() + static_cast<size_t>(b) * kBlock * 2;
            if (Ours)
                ConvertFloatsToFormat(block, kBlock, &f, out.data());
            else
                baselineFromFloats(block, kBlock, bits, out.data());
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * kBlocks * kBlock);
}

// 44.1 kHz material resampled to 48 kHz: 441 frames in, 480 out per block.
template <bool Ours>
void Resample441To480(benchmark::State& state)
{
    constexpr int in = 441, out = 480, blocks = 100;
    std::vector<float> result(2 * out);
    OstraResampler ours;
    BaselineResampler baseline;
    for (auto _ : state)
    {
        for (int b = 0; b < blocks; ++b)
        {
            const float* block = signal().data() + static_cast<size_t>(b) * in * 2;
            if (Ours)
                ours.ResampleENGINE_TYPEStereo(block, in, result.data(), out);
            else
                baseline.run(block, in, result.data(), out);
            benchmark::DoNotOptimize(result.data());
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * blocks * out);
}

void CubicResample441To480(benchmark::State& state)
{
    constexpr int in = 441, out = 480, blocks = 100;
    std::vector<float> result(2 * out);
    OstraResampler ours;
    for (auto _ : state)
    {
        for (int b = 0; b < blocks; ++b)
        {
            ours.SplineResampleENGINE_TYPEStereo(signal().data() + static_cast<size_t>(b) * in * 2, in,
                                                 result.data(), out);
            benchmark::DoNotOptimize(result.data());
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * blocks * out);
}
} // namespace

BENCHMARK(ToFloats<true, 16>)->Name("PcmToFloat16/ours");
BENCHMARK(ToFloats<false, 16>)->Name("PcmToFloat16/baseline");
BENCHMARK(ToFloats<true, 24>)->Name("PcmToFloat24/ours");
BENCHMARK(ToFloats<false, 24>)->Name("PcmToFloat24/baseline");
BENCHMARK(FromFloats<true, 16>)->Name("FloatToPcm16/ours");
BENCHMARK(FromFloats<false, 16>)->Name("FloatToPcm16/baseline");
BENCHMARK(FromFloats<true, 24>)->Name("FloatToPcm24/ours");
BENCHMARK(FromFloats<false, 24>)->Name("FloatToPcm24/baseline");
BENCHMARK(Resample441To480<true>)->Name("Resample441To480/ours");
BENCHMARK(Resample441To480<false>)->Name("Resample441To480/baseline");
BENCHMARK(CubicResample441To480)->Name("CubicResample441To480");
