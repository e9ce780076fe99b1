// The sample rate the built-in effects design for: the current mixer's rate,
// 44100 while there is no mixer.
#pragma once

#include "tonehub/effects/EffectTypes.h"
#include "tonehub/mixer/CPCMMixer.h"

inline int MixerSampleRate(const _sndGlobals& globals)
{
    if (globals.mixer == nullptr)
        return 44100;
    const DWORD rate = globals.mixer->GetFormat().nSamplesPerSec;
    return rate > 0 ? static_cast<int>(rate) : 44100;
}
