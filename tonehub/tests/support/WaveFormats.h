// Wave formats made by the tests.
#pragma once

#include "platform/wintypes.h"

namespace enginetest
{
// A format of whole-byte samples with its block alignment and byte rate filled in.
inline WAVEFORMATEX waveFormat(WORD tag, WORD channels, DWORD rate, WORD bits)
{
    WAVEFORMATEX f{};
    f.wFormatTag = tag;
    f.nChannels = channels;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = bits;
    f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    f.nAvgBytesPerSec = rate * f.nBlockAlign;
    return f;
}
} // namespace enginetest
