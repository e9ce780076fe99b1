#include "tonehub/midi/MidiScales.h"

#include <cstdint>

namespace
{
// Bit s set: s semitones above the key belong to the scale.
std::uint16_t ScaleMask(_pal_Scales scale)
{
    auto mask = [](std::initializer_list<int> semitones) {
        std::uint16_t m = 0;
        for (int s : semitones)
            m = static_cast<std::uint16_t>(m | (1u << s));
        return m;
    };
    switch (scale)
    {
    case palScaleMajor: return mask({0, 2, 4, 5, 7, 9, 11});
    case palScaleMinor: return mask({0, 2, 3, 5, 7, 8, 10});
    case palScalePentatonicMajor: return mask({0, 2, 4, 7, 9});
    case palScalePentatonicMinor: return mask({0, 3, 5, 7, 10});
    case palScaleDorian: return mask({0, 2, 3, 5, 7, 9, 10});
    case palScaleMixolydian: return mask({0, 2, 4, 5, 7, 9, 10});
    case palScaleHarmonicMinor: return mask({0, 2, 3, 5, 7, 8, 11});
    case palScaleBlues: return mask({0, 3, 5, 6, 7, 10});
    default: return 0x0FFF; // chromatic, drums and values without a table
    }
}

int SemitonesAboveKey(int note, int key)
{
    int s = (note - key + 3) % 12;
    return s < 0 ? s + 12 : s;
}
} // namespace

bool IsValidScaleRelativeNote(int semitone, _pal_Scales scale)
{
    if (semitone < 0 || semitone > 11)
        return false;
    return (ScaleMask(scale) >> semitone) & 1u;
}

bool NoteInScale(int note, _pal_Scales scale, int key)
{
    if (scale == palScaleChromatic || scale == palScaleDrums)
        return true;
    return IsValidScaleRelativeNote(SemitonesAboveKey(note, key), scale);
}

int ScaleSnapNote(int note, _pal_Scales scale, int key)
{
    if (NoteInScale(note, scale, key))
        return note;
    // Every scale holds a note in each octave, so both searches end within 12.
    int below = note, above = note;
    for (int d = 1; d <= 12; ++d)
        if (NoteInScale(note - d, scale, key))
        {
            below = note - d;
            break;
        }
    for (int d = 1; d <= 12; ++d)
        if (NoteInScale(note + d, scale, key))
        {
            above = note + d;
            break;
        }
    return note - below < above - note ? below : above;
}
