// A current mixer for benchmarks: 16-bit stereo at the given rate with a
// buffer of `block` frames (effects read their rate from it).
#pragma once

#include "tonehub/mixer/CPCMMixer.h"

#include <memory>

inline std::unique_ptr<CPCMMixer> MakeBenchMixer(DWORD rate, int block)
{
    _tInitMixer setup{};
    setup.bufferCount = 2;
    setup.format.wFormatTag = WAVE_FORMAT_PCM;
    setup.format.nChannels = 2;
    setup.format.nSamplesPerSec = rate;
    setup.format.wBitsPerSample = 16;
    setup.format.nBlockAlign = 4;
    setup.format.nAvgBytesPerSec = rate * 4;
    setup.bufferSize = static_cast<DWORD>(block * 4);
    return std::make_unique<CPCMMixer>(&setup);
}
