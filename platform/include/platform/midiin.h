// MIDI input ports in the shape of the Windows multimedia MIDI calls, over
// JUCE's MIDI inputs (the ALSA sequencer here). Short messages arrive as
// MIM_DATA (the packed message, milliseconds since midiInStart); system-
// exclusive bytes fill the headers added with midiInAddBuffer and come back as
// MIM_LONGDATA. The callback runs on the input's own thread. Besides the
// system's ports the process may add ports of its own that it feeds itself
// (virtual set-ups and tests); they are listed after the system's ports.
#pragma once

#include "platform/midiout.h"
#include "platform/wintypes.h"

#include <cstddef>

struct HMIDIIN__;
using HMIDIIN = HMIDIIN__*;

constexpr UINT MIM_OPEN = 0x3C1;
constexpr UINT MIM_CLOSE = 0x3C2;
constexpr UINT MIM_DATA = 0x3C3;
constexpr UINT MIM_LONGDATA = 0x3C4;
constexpr UINT MIM_ERROR = 0x3C5;
constexpr UINT MIM_LONGERROR = 0x3C6;
constexpr UINT MIM_MOREDATA = 0x3CC;
constexpr DWORD MIDI_IO_STATUS = 0x20;

struct MIDIINCAPSA
{
    WORD wMid;
    WORD wPid;
    DWORD vDriverVersion;
    char szPname[32];
    DWORD dwSupport;
};

using MidiInProc = void (*)(HMIDIIN in, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR param2);

UINT midiInGetNumDevs();
MMRESULT midiInGetDevCapsA(UINT_PTR device, MIDIINCAPSA* caps, UINT size);
MMRESULT midiInOpen(HMIDIIN* in, UINT device, DWORD_PTR callback, DWORD_PTR instance, DWORD flags);
// Fails with MIDIERR_STILLPLAYING while headers are still queued (midiInReset returns them).
MMRESULT midiInClose(HMIDIIN in);
MMRESULT midiInStart(HMIDIIN in);
MMRESULT midiInStop(HMIDIIN in);
// Stops the input and hands every queued header back (MIM_LONGDATA, done).
MMRESULT midiInReset(HMIDIIN in);
MMRESULT midiInGetID(HMIDIIN in, UINT* device);
MMRESULT midiInPrepareHeader(HMIDIIN in, MIDIHDR* header, UINT size);
MMRESULT midiInUnprepareHeader(HMIDIIN in, MIDIHDR* header, UINT size);
MMRESULT midiInAddBuffer(HMIDIIN in, MIDIHDR* header, UINT size);

namespace pv
{
// A port of the process's own: what Send is given arrives at every open
// handle of the port as if a device had sent it.
class MidiInSource
{
public:
    // Complete messages: a short message or one system-exclusive message.
    virtual void Send(const unsigned char* bytes, size_t size) = 0;

protected:
    ~MidiInSource() = default;
};

// Adds a port named `name` (at most 31 characters).
MidiInSource* AddMidiInSource(const char* name);
// Takes the port away; its handles receive nothing more.
void RemoveMidiInSource(MidiInSource* source);
} // namespace pv
