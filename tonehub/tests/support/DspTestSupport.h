// Helpers of the DSP tests: raw float files for sox, stereo signals and
// running an effect over a signal block by block.
#pragma once

#include "tonehub/effects/CAudioEffectV2.h"
#include "tonehub/mixer/InterlacedAudioBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace dsptest
{
inline void writeFloats(const std::string& path, const std::vector<float>& samples)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(samples.data()),
              static_cast<std::streamsize>(samples.size() * sizeof(float)));
}

inline std::vector<float> readFloats(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::copy(bytes.begin(), bytes.begin() + static_cast<long>(samples.size() * sizeof(float)),
              reinterpret_cast<char*>(samples.data()));
    return samples;
}

// Interleaved stereo sine, amplitude a, n frames.
inline std::vector<float> stereoSine(double hz, double rate, int n, double a = 0.5, double rightA = -1.0)
{
    if (rightA < 0.0)
        rightA = a;
    std::vector<float> v(2 * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        const double s = std::sin(2.0 * M_PI * hz * i / rate);
        v[2 * static_cast<size_t>(i)] = static_cast<float>(a * s);
        v[2 * static_cast<size_t>(i) + 1] = static_cast<float>(rightA * s);
    }
    return v;
}

// Runs the frames through ProcessV2 in blocks; returns what the effect handed back.
inline std::vector<float> runV2(CAudioEffectV2& effect, const std::vector<float>& frames, int block)
{
    InterlacedAudioBuffer buffer;
    std::vector<float> out;
    const int total = static_cast<int>(frames.size() / 2);
    for (int pos = 0; pos < total; pos += block)
    {
        const int n = std::min(block, total - pos);
        buffer.Reset();
        buffer.AddSamples(frames.data() + 2 * pos, n);
        effect.ProcessV2(&buffer);
        const float* p = buffer.GetInternalBuffer();
        if (p)
            out.insert(out.end(), p, p + 2 * buffer.GetNumSamples());
    }
    return out;
}

// RMS of one channel (0 left, 1 right) over frames [from, to).
inline double rms(const std::vector<float>& frames, int channel, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += static_cast<double>(frames[2 * i + channel]) * frames[2 * i + channel];
    return std::sqrt(sum / static_cast<double>(to - from));
}

inline double dB(double ratio)
{
    return 20.0 * std::log10(ratio);
}
} // namespace dsptest
