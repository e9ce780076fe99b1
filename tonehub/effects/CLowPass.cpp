#include "tonehub/effects/CLowPass.h"

CLowPass::CLowPass(int taps, int stereo, long sampleRate, long cutoff) : CFilter(taps, stereo)
{
    UpdateFilterSettings(taps, stereo, sampleRate, cutoff);
}
