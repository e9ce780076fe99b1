// MIDI events a hosted instrument sends out, in the layout of the VST 2
// event records: the frame offset in the current block and the four message
// bytes read as one 32-bit value.
#pragma once

#include <cstdint>

struct MidiEvent
{
    std::int32_t type;
    std::int32_t byteSize;
    std::int32_t deltaFrames;
    std::int32_t flags;
    std::int32_t noteLength;
    std::int32_t noteOffset;
    std::uint8_t midiData[4];
    std::int8_t detune;
    std::int8_t noteOffVelocity;
    std::int8_t reserved1;
    std::int8_t reserved2;
};
static_assert(sizeof(MidiEvent) == 32);

struct MidiEvents
{
    std::int32_t numEvents;
    std::intptr_t reserved;
    MidiEvent* events[2]; // numEvents pointers follow
};
