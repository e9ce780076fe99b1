// The stored MIDI event (a packed short message with its time) and the
// classification of packed short messages that every MIDI part of the engine
// uses.
#pragma once

#include <cstdint>

struct _tMIDIEvent
{
    // Status in bits 0-7, first data byte in bits 8-15, second in bits 16-23.
    std::uint32_t message;
    double time; // ms from the start of the sound's data
};

enum TMidiShortMessageType : std::int32_t
{
    kMidiNoteOff = 0, // also a note-on of velocity 0
    kMidiNoteOn = 1,
    kMidiPolyPressure = 2,
    kMidiController = 3,
    kMidiProgramChange = 4,
    kMidiChannelPressure = 5,
    kMidiPitchBend = 6,
    kMidiInvalid = 8, // a data byte above 0x7F, no status bit, or a system message
};

std::int32_t GetMidiShortMessageType(std::uint32_t message);

inline std::uint32_t MidiStatus(std::uint32_t message)
{
    return message & 0xFFu;
}
inline std::uint32_t MidiData1(std::uint32_t message)
{
    return (message >> 8) & 0xFFu;
}
inline std::uint32_t MidiData2(std::uint32_t message)
{
    return (message >> 16) & 0xFFu;
}
inline std::uint32_t MidiPack(std::uint32_t status, std::uint32_t data1, std::uint32_t data2)
{
    return (status & 0xFFu) | ((data1 & 0xFFu) << 8) | ((data2 & 0xFFu) << 16);
}
