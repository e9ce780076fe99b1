#include "platform/midiout.h"

#include "JuceMidiLock.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace
{
struct Port
{
    std::string name;
    juce::String identifier; // system ports
    pv::MidiOutSink* sink = nullptr;
};

struct MidiOutHandle
{
    std::unique_ptr<juce::MidiOutput> output;
    pv::MidiOutSink* sink = nullptr;
    unsigned char runningStatus = 0;
    bool sounding[16][128] = {};
    MidiOutProc callback = nullptr;
    DWORD_PTR instance = 0;
};

std::mutex gOutLock;
std::vector<std::pair<std::string, pv::MidiOutSink*>> gSinks;
std::set<MidiOutHandle*> gOutHandles;

// The system's ports, then the process's own.
std::vector<Port> OutPorts()
{
    std::vector<Port> ports;
    {
        std::lock_guard<std::recursive_mutex> juceGuard(pv::JuceMidiPortLock());
        for (const juce::MidiDeviceInfo& info : juce::MidiOutput::getAvailableDevices())
            ports.push_back({info.name.toStdString(), info.identifier, nullptr});
    }
    std::lock_guard<std::mutex> guard(gOutLock);
    for (const auto& [name, sink] : gSinks)
        ports.push_back({name, {}, sink});
    return ports;
}

MidiOutHandle* FindOut(HMIDIOUT out)
{
    auto* handle = reinterpret_cast<MidiOutHandle*>(out);
    return gOutHandles.count(handle) ? handle : nullptr;
}

// Bytes a message with this status carries, 0 for statuses a short message cannot hold.
int LengthOf(unsigned char status)
{
    if (status < 0x80 || status == 0xF0 || status == 0xF7)
        return 0;
    if (status < 0xC0 || (status >= 0xE0 && status < 0xF0) || status == 0xF2)
        return 3;
    if (status < 0xE0 || status == 0xF1 || status == 0xF3)
        return 2;
    return 1;
}

void Send(MidiOutHandle* handle, const unsigned char* bytes, size_t size)
{
    if (handle->sink)
        handle->sink->MidiOutBytes(bytes, size);
    else if (handle->output)
        handle->output->sendMessageNow(juce::MidiMessage(bytes, static_cast<int>(size)));
}

void Track(MidiOutHandle* handle, const unsigned char* bytes, int size)
{
    if (size < 3)
        return;
    const int kind = bytes[0] & 0xF0;
    const int channel = bytes[0] & 0x0F;
    if (kind == 0x90 && bytes[2] != 0)
        handle->sounding[channel][bytes[1] & 0x7F] = true;
    else if (kind == 0x80 || kind == 0x90)
        handle->sounding[channel][bytes[1] & 0x7F] = false;
}
} // namespace

UINT midiOutGetNumDevs()
{
    return static_cast<UINT>(OutPorts().size());
}

MMRESULT midiOutGetDevCapsA(UINT_PTR device, MIDIOUTCAPSA* caps, UINT size)
{
    if (caps == nullptr || size < sizeof(MIDIOUTCAPSA))
        return MMSYSERR_INVALPARAM;
    const std::vector<Port> ports = OutPorts();
    if (device >= ports.size())
        return MMSYSERR_BADDEVICEID;
    std::memset(caps, 0, sizeof(MIDIOUTCAPSA));
    std::strncpy(caps->szPname, ports[device].name.c_str(), sizeof(caps->szPname) - 1);
    caps->wTechnology = MOD_MIDIPORT;
    caps->wChannelMask = 0xFFFF;
    caps->vDriverVersion = 0x0100;
    return MMSYSERR_NOERROR;
}

MMRESULT midiOutOpen(HMIDIOUT* out, UINT device, DWORD_PTR callback, DWORD_PTR instance, DWORD flags)
{
    if (out == nullptr)
        return MMSYSERR_INVALPARAM;
    *out = nullptr;
    const std::vector<Port> ports = OutPorts();
    if (device >= ports.size())
        return MMSYSERR_BADDEVICEID;
    auto handle = std::make_unique<MidiOutHandle>();
    if (ports[device].sink)
        handle->sink = ports[device].sink;
    else
    {
        std::lock_guard<std::recursive_mutex> juceGuard(pv::JuceMidiPortLock());
        handle->output = juce::MidiOutput::openDevice(ports[device].identifier);
        if (handle->output == nullptr)
            return MMSYSERR_ERROR;
    }
    if ((flags & CALLBACK_FUNCTION) == CALLBACK_FUNCTION)
    {
        handle->callback = reinterpret_cast<MidiOutProc>(callback);
        handle->instance = instance;
    }
    const MidiOutProc notify = handle->callback;
    {
        std::lock_guard<std::mutex> guard(gOutLock);
        gOutHandles.insert(handle.get());
        *out = reinterpret_cast<HMIDIOUT>(handle.release());
    }
    if (notify)
        notify(*out, MOM_OPEN, instance, 0, 0);
    return MMSYSERR_NOERROR;
}

MMRESULT midiOutClose(HMIDIOUT out)
{
    std::unique_ptr<MidiOutHandle> handle;
    {
        std::lock_guard<std::mutex> guard(gOutLock);
        MidiOutHandle* found = FindOut(out);
        if (found == nullptr)
            return MMSYSERR_INVALHANDLE;
        gOutHandles.erase(found);
        handle.reset(found);
    }
    if (handle->callback)
        handle->callback(out, MOM_CLOSE, handle->instance, 0, 0);
    std::lock_guard<std::recursive_mutex> juceGuard(pv::JuceMidiPortLock());
    handle->output.reset();
    return MMSYSERR_NOERROR;
}

MMRESULT midiOutShortMsg(HMIDIOUT out, DWORD message)
{
    std::lock_guard<std::mutex> guard(gOutLock);
    MidiOutHandle* handle = FindOut(out);
    if (handle == nullptr)
        return MMSYSERR_INVALHANDLE;
    unsigned char bytes[3] = {static_cast<unsigned char>(message), static_cast<unsigned char>(message >> 8),
                              static_cast<unsigned char>(message >> 16)};
    if (bytes[0] < 0x80)
    {
        if (handle->runningStatus == 0)
            return MMSYSERR_INVALPARAM;
        bytes[2] = bytes[1];
        bytes[1] = bytes[0];
        bytes[0] = handle->runningStatus;
    }
    const int size = LengthOf(bytes[0]);
    if (size == 0)
        return MMSYSERR_INVALPARAM;
    if (bytes[0] < 0xF0)
        handle->runningStatus = bytes[0];
    Track(handle, bytes, size);
    Send(handle, bytes, static_cast<size_t>(size));
    return MMSYSERR_NOERROR;
}

MMRESULT midiOutPrepareHeader(HMIDIOUT out, MIDIHDR* header, UINT size)
{
    std::lock_guard<std::mutex> guard(gOutLock);
    if (FindOut(out) == nullptr)
        return MMSYSERR_INVALHANDLE;
    if (header == nullptr || size < sizeof(MIDIHDR) || header->lpData == nullptr)
        return MMSYSERR_INVALPARAM;
    header->dwFlags |= MHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT midiOutUnprepareHeader(HMIDIOUT out, MIDIHDR* header, UINT size)
{
    std::lock_guard<std::mutex> guard(gOutLock);
    if (FindOut(out) == nullptr)
        return MMSYSERR_INVALHANDLE;
    if (header == nullptr || size < sizeof(MIDIHDR))
        return MMSYSERR_INVALPARAM;
    if (header->dwFlags & MHDR_INQUEUE)
        return MIDIERR_STILLPLAYING;
    header->dwFlags &= ~MHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT midiOutLongMsg(HMIDIOUT out, MIDIHDR* header, UINT size)
{
    std::lock_guard<std::mutex> guard(gOutLock);
    MidiOutHandle* handle = FindOut(out);
    if (handle == nullptr)
        return MMSYSERR_INVALHANDLE;
    if (header == nullptr || size < sizeof(MIDIHDR))
        return MMSYSERR_INVALPARAM;
    if (!(header->dwFlags & MHDR_PREPARED))
        return MIDIERR_UNPREPARED;
    const auto* data = reinterpret_cast<const unsigned char*>(header->lpData);
    const DWORD length = header->dwBufferLength;
    // One complete system-exclusive message.
    if (length < 2 || data[0] != 0xF0 || data[length - 1] != 0xF7)
        return MMSYSERR_INVALPARAM;
    header->dwFlags &= ~MHDR_DONE;
    Send(handle, data, length);
    header->dwFlags |= MHDR_DONE;
    return MMSYSERR_NOERROR;
}

MMRESULT midiOutReset(HMIDIOUT out)
{
    std::lock_guard<std::mutex> guard(gOutLock);
    MidiOutHandle* handle = FindOut(out);
    if (handle == nullptr)
        return MMSYSERR_INVALHANDLE;
    for (int channel = 0; channel < 16; ++channel)
        for (int note = 0; note < 128; ++note)
            if (handle->sounding[channel][note])
            {
                const unsigned char off[3] = {static_cast<unsigned char>(0x80 | channel),
                                              static_cast<unsigned char>(note), 0};
                Send(handle, off, 3);
                handle->sounding[channel][note] = false;
            }
    for (int channel = 0; channel < 16; ++channel)
    {
        const unsigned char sustainOff[3] = {static_cast<unsigned char>(0xB0 | channel), 64, 0};
        Send(handle, sustainOff, 3);
    }
    handle->runningStatus = 0;
    return MMSYSERR_NOERROR;
}

namespace pv
{
void AddMidiOutSink(const char* name, MidiOutSink* sink)
{
    if (sink == nullptr)
        return;
    std::string text = name ? name : "";
    if (text.size() > 31)
        text.resize(31);
    std::lock_guard<std::mutex> guard(gOutLock);
    gSinks.emplace_back(text, sink);
}

void RemoveMidiOutSink(MidiOutSink* sink)
{
    std::lock_guard<std::mutex> guard(gOutLock);
    gSinks.erase(std::remove_if(gSinks.begin(), gSinks.end(), [sink](const auto& s) { return s.second == sink; }),
                 gSinks.end());
    for (MidiOutHandle* handle : gOutHandles)
        if (handle->sink == sink)
            handle->sink = nullptr;
}
} // namespace pv
