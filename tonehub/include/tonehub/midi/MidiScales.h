// Musical scales of MIDI notes: which notes belong to a scale in a key, and
// snapping a note into it. Keys are numbered 0-11 from A (3 is C); a MIDI note
// n lies (n - key + 3) mod 12 semitones above the key.
#pragma once

#include "tonehub/tempo/PalScales.h"

// False outside 0-11; scales without a table (drums) hold every semitone.
bool IsValidScaleRelativeNote(int semitone, _pal_Scales scale);
bool NoteInScale(int note, _pal_Scales scale, int key);
// The nearest note of the scale; a tie goes up.
int ScaleSnapNote(int note, _pal_Scales scale, int key);
