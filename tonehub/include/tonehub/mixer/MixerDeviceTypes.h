// Names the mixer's device operations use: the handles of the device layer,
// the ASIO driver cache and the sources of live MIDI messages.
#pragma once

#include <cstdint>

struct HWAVEOUT__;
struct HWAVEIN__;
struct HMIDIOUT__;
struct HMIDIIN__;
struct MIDIHDR;
struct AsioDriverCache;
class WaveRTInput;
class WaveRTOutput;

// Where a MIDI message came from: an input device number (0 and up) or one of
// the program's own live sources.
using MidiSourceType = std::int32_t;
constexpr MidiSourceType kMidiSourceLive = -1;
constexpr MidiSourceType kMidiSourceController = -2; // offered to the external controller processor first
constexpr MidiSourceType kMidiSourcePrivate = -3;    // reaches only tracks armed for it

// The main program's control surfaces: offered incoming MIDI first.
class ExternalControllerProcessor
{
public:
    // Device number (-1 for the program's own messages) and a packed short
    // message; true when a control surface took it.
    virtual bool ProcessMidiMessage(int device, std::uint32_t message) = 0;

protected:
    ~ExternalControllerProcessor() = default;
};

// Asked before a MIDI input port is opened (a control surface may own it).
class HardwarePermissionInterface
{
public:
    virtual bool MayOpenMidiDevice(int device, const char* name) = 0;

protected:
    ~HardwarePermissionInterface() = default;
};
