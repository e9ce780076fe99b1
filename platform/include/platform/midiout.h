// MIDI output ports in the shape of the Windows multimedia MIDI calls, over
// JUCE's MIDI outputs (the ALSA sequencer here). Besides the system's ports,
// the process may add ports of its own whose bytes go to a sink it provides
// (virtual set-ups and tests, where there is no hardware); they are listed
// after the system's ports.
#pragma once

#include "platform/wintypes.h"

#include <cstddef>

struct HMIDIOUT__;
using HMIDIOUT = HMIDIOUT__*;
using MMRESULT = UINT;

constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_ALLOCATED = 4;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_NOMEM = 7;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT MIDIERR_UNPREPARED = 64;
constexpr MMRESULT MIDIERR_STILLPLAYING = 65;

constexpr DWORD CALLBACK_NULL = 0;
constexpr DWORD CALLBACK_FUNCTION = 0x30000;
constexpr DWORD MHDR_DONE = 0x1;
constexpr DWORD MHDR_PREPARED = 0x2;
constexpr DWORD MHDR_INQUEUE = 0x4;
constexpr WORD MOD_MIDIPORT = 1;

constexpr UINT MOM_OPEN = 0x3C7;
constexpr UINT MOM_CLOSE = 0x3C8;
constexpr UINT MOM_DONE = 0x3C9;
// With CALLBACK_FUNCTION, called with MOM_OPEN after a port opened and MOM_CLOSE when it closes.
using MidiOutProc = void (*)(HMIDIOUT out, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR param2);

struct MIDIOUTCAPSA
{
    WORD wMid;
    WORD wPid;
    DWORD vDriverVersion;
    char szPname[32];
    WORD wTechnology;
    WORD wVoices;
    WORD wNotes;
    WORD wChannelMask;
    DWORD dwSupport;
};

struct MIDIHDR
{
    LPSTR lpData;
    DWORD dwBufferLength;
    DWORD dwBytesRecorded;
    DWORD_PTR dwUser;
    DWORD dwFlags;
    MIDIHDR* lpNext;
    DWORD_PTR reserved;
    DWORD dwOffset;
    DWORD_PTR dwReserved[8];
};

UINT midiOutGetNumDevs();
MMRESULT midiOutGetDevCapsA(UINT_PTR device, MIDIOUTCAPSA* caps, UINT size);
MMRESULT midiOutOpen(HMIDIOUT* out, UINT device, DWORD_PTR callback, DWORD_PTR instance, DWORD flags);
MMRESULT midiOutClose(HMIDIOUT out);
// A packed short message: status in the low byte, then the data bytes; a
// status below 0x80 reuses the last status sent (running status).
MMRESULT midiOutShortMsg(HMIDIOUT out, DWORD message);
MMRESULT midiOutPrepareHeader(HMIDIOUT out, MIDIHDR* header, UINT size);
MMRESULT midiOutUnprepareHeader(HMIDIOUT out, MIDIHDR* header, UINT size);
// A system-exclusive message in a prepared header, sent at once.
MMRESULT midiOutLongMsg(HMIDIOUT out, MIDIHDR* header, UINT size);
// Note-offs for every note this handle left sounding, then sustain off on all 16 channels.
MMRESULT midiOutReset(HMIDIOUT out);

namespace pv
{
// Receives the bytes sent to a port of the process's own.
class MidiOutSink
{
public:
    virtual void MidiOutBytes(const unsigned char* bytes, size_t size) = 0;

protected:
    ~MidiOutSink() = default;
};

// Adds a port named `name` (at most 31 characters) that hands its bytes to sink.
void AddMidiOutSink(const char* name, MidiOutSink* sink);
// Takes the sink's port away; handles still open on it send nothing more.
void RemoveMidiOutSink(MidiOutSink* sink);
} // namespace pv
