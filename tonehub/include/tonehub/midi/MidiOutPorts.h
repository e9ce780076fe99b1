// The engine's MIDI output ports: each port is opened once and its handle
// shared by everything that sends to it (the MIDI players and the mixer's own
// MIDI output); sends go under the mixer's MIDI output lock.
#pragma once

#include "platform/midiout.h"

class MidiOutPorts
{
public:
    // The shared handle of the port, opened on first use; null when the port
    // does not exist or cannot be opened.
    static HMIDIOUT GetMidiOutHandle(int device);
    // One user less; the port closes with its last user.
    static void FreeMidiOutHandle(HMIDIOUT handle, bool flag);
    // The port of that name: the given index when its name matches, else the
    // first port of the name; -1 when none.
    static int FindMidiOutDevice(const char* name, int index);
    // The port's name into buffer (size bytes, terminated).
    static bool QueryMidiOutDeviceInfo(int device, char* buffer, int size);
    static int NumDevices();
};
