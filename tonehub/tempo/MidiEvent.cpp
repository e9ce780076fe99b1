#include "tonehub/midi/MidiEvent.h"

std::int32_t GetMidiShortMessageType(std::uint32_t message)
{
    const std::uint32_t status = message & 0xFFu;
    if ((status & 0x80u) == 0 || (message & 0x80808000u) != 0 || status > 0xEFu)
        return kMidiInvalid;
    switch (status & 0xF0u)
    {
    case 0x80: return kMidiNoteOff;
    case 0x90: return MidiData2(message) == 0 ? kMidiNoteOff : kMidiNoteOn;
    case 0xA0: return kMidiPolyPressure;
    case 0xB0: return kMidiController;
    case 0xC0: return kMidiProgramChange;
    case 0xD0: return kMidiChannelPressure;
    default: return kMidiPitchBend;
    }
}
