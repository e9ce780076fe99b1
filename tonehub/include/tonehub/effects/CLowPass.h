// Windowed-sinc FIR low-pass on first-generation PCM blocks.
#pragma once

#include "tonehub/effects/CFilter.h"

class CLowPass : public CFilter
{
public:
    CLowPass(int taps, int stereo, long sampleRate, long cutoff);

    TEffectType Type() const { return kEffectTypeLowPass; }
};
