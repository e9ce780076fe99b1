// The musical scales of key events and of MIDI scale snapping.
#pragma once

#include <cstdint>

enum _pal_Scales : std::int32_t
{
    palScaleChromatic = 0,
    palScaleMajor = 1,
    palScaleMinor = 2,
    palScalePentatonicMajor = 3,
    palScalePentatonicMinor = 4,
    palScaleDorian = 5,
    palScaleMixolydian = 6,
    palScaleHarmonicMinor = 7,
    palScaleBlues = 8,
    palScaleDrums = 10,
};
