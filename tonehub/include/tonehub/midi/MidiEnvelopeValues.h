// The MIDI-driven volume, pan and filter values of one mix block: per-frame
// arrays where an envelope moved within the block, current values otherwise.
#pragma once

#include <cstdint>

enum TMidiEnvelope : std::int32_t
{
    kMidiEnvVolume = 0,
    kMidiEnvPan = 1,
    kMidiEnvLowPassCutoff = 2,
    kMidiEnvLowPassResonance = 3,
    kMidiEnvHighPassCutoff = 4,
    kMidiEnvHighPassResonance = 5,
    kMidiEnvCount = 6,
};

struct MidiEnvelopeValues
{
    std::int32_t capacity = 0; // allocated length of each array
    std::int32_t count = 0;    // values written for the block
    float* values[kMidiEnvCount] = {};
    float current[kMidiEnvCount] = {1.0f, 0.0f, 100.0f, 0.0f, 0.0f, 0.0f};
    bool active[kMidiEnvCount] = {};
};

// Back to current values 1, 0, 100, 0, 0, 0 with no values and no flags; the
// arrays are kept.
void ResetMidiEnvelopeValues(MidiEnvelopeValues& values);
// Frees the six arrays.
void FreeMidiEnvelopeValues(MidiEnvelopeValues& values);
// Copies current values, flags, capacity and count, and capacity floats of
// each array (arrays made or remade as needed).
void CopyMidiEnvelopeValues(MidiEnvelopeValues* destination, const MidiEnvelopeValues* source);
