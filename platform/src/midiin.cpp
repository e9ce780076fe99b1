#include "platform/midiin.h"

#include "JuceMidiLock.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace
{
struct VirtualSource;

struct InHandle : juce::MidiInputCallback
{
    UINT device = 0;
    MidiInProc callback = nullptr;
    DWORD_PTR instance = 0;
    std::mutex lock; // headers and the started state
    std::deque<MIDIHDR*> headers;
    bool started = false;
    std::chrono::steady_clock::time_point startTime;
    std::unique_ptr<juce::MidiInput> input;
    VirtualSource* source = nullptr;

    void handleIncomingMidiMessage(juce::MidiInput*, const juce::MidiMessage& message) override
    {
        Deliver(message.getRawData(), static_cast<size_t>(message.getRawDataSize()));
    }

    DWORD Stamp()
    {
        return static_cast<DWORD>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - startTime).count());
    }

    void Call(UINT message, DWORD_PTR p1, DWORD_PTR p2)
    {
        if (callback)
            callback(reinterpret_cast<HMIDIIN>(this), message, instance, p1, p2);
    }

    void Deliver(const unsigned char* bytes, size_t size)
    {
        if (size == 0)
            return;
        std::unique_lock<std::mutex> guard(lock);
        if (!started)
            return;
        const DWORD stamp = Stamp();
        if (bytes[0] != 0xF0)
        {
            DWORD packed = 0;
            for (size_t i = 0; i < std::min<size_t>(size, 3); ++i)
                packed |= static_cast<DWORD>(bytes[i]) << (8 * i);
            guard.unlock();
            Call(MIM_DATA, packed, stamp);
            return;
        }
        // System exclusive: spread over the queued headers in order.
        size_t at = 0;
        while (at < size)
        {
            if (headers.empty())
            {
                guard.unlock();
                Call(MIM_LONGERROR, 0, stamp); // no buffer to receive it
                return;
            }
            MIDIHDR* header = headers.front();
            const size_t room = header->dwBufferLength - header->dwBytesRecorded;
            const size_t n = std::min(room, size - at);
            std::memcpy(header->lpData + header->dwBytesRecorded, bytes + at, n);
            header->dwBytesRecorded += static_cast<DWORD>(n);
            at += n;
            if (at == size || header->dwBytesRecorded == header->dwBufferLength)
            {
                headers.pop_front();
                header->dwFlags = (header->dwFlags & ~MHDR_INQUEUE) | MHDR_DONE;
                guard.unlock();
                Call(MIM_LONGDATA, reinterpret_cast<DWORD_PTR>(header), stamp);
                guard.lock();
            }
        }
    }
};

struct VirtualSource : pv::MidiInSource
{
    std::string name;
    void Send(const unsigned char* bytes, size_t size) override;
};

std::recursive_mutex gInLock;
std::vector<VirtualSource*> gSources;
std::set<InHandle*> gInHandles;

void VirtualSource::Send(const unsigned char* bytes, size_t size)
{
    std::vector<InHandle*> targets;
    std::lock_guard<std::recursive_mutex> guard(gInLock);
    for (InHandle* handle : gInHandles)
        if (handle->source == this)
            targets.push_back(handle);
    for (InHandle* handle : targets)
        handle->Deliver(bytes, size);
}

struct PortInfo
{
    std::string name;
    juce::String identifier;
    VirtualSource* source = nullptr;
};

std::vector<PortInfo> InPorts()
{
    std::vector<PortInfo> ports;
    {
        std::lock_guard<std::recursive_mutex> juceGuard(pv::JuceMidiPortLock());
        for (const juce::MidiDeviceInfo& info : juce::MidiInput::getAvailableDevices())
            ports.push_back({info.name.toStdString(), info.identifier, nullptr});
    }
    std::lock_guard<std::recursive_mutex> guard(gInLock);
    for (VirtualSource* source : gSources)
        ports.push_back({source->name, {}, source});
    return ports;
}

InHandle* FindIn(HMIDIIN in)
{
    auto* handle = reinterpret_cast<InHandle*>(in);
    return gInHandles.count(handle) ? handle : nullptr;
}
} // namespace

UINT midiInGetNumDevs()
{
    return static_cast<UINT>(InPorts().size());
}

MMRESULT midiInGetDevCapsA(UINT_PTR device, MIDIINCAPSA* caps, UINT size)
{
    if (caps == nullptr || size < sizeof(MIDIINCAPSA))
        return MMSYSERR_INVALPARAM;
    const std::vector<PortInfo> ports = InPorts();
    if (device >= ports.size())
        return MMSYSERR_BADDEVICEID;
    std::memset(caps, 0, sizeof(MIDIINCAPSA));
    std::strncpy(caps->szPname, ports[device].name.c_str(), sizeof(caps->szPname) - 1);
    caps->vDriverVersion = 0x0100;
    return MMSYSERR_NOERROR;
}

MMRESULT midiInOpen(HMIDIIN* in, UINT device, DWORD_PTR callback, DWORD_PTR instance, DWORD flags)
{
    if (in == nullptr)
        return MMSYSERR_INVALPARAM;
    *in = nullptr;
    const std::vector<PortInfo> ports = InPorts();
    if (device >= ports.size())
        return MMSYSERR_BADDEVICEID;
    auto handle = std::make_unique<InHandle>();
    handle->device = device;
    if ((flags & CALLBACK_FUNCTION) == CALLBACK_FUNCTION)
    {
        handle->callback = reinterpret_cast<MidiInProc>(callback);
        handle->instance = instance;
    }
    if (ports[device].source)
        handle->source = ports[device].source;
    else
    {
        std::lock_guard<std::recursive_mutex> juceGuard(pv::JuceMidiPortLock());
        handle->input = juce::MidiInput::openDevice(ports[device].identifier, handle.get());
        if (handle->input == nullptr)
            return MMSYSERR_ALLOCATED;
    }
    {
        std::lock_guard<std::recursive_mutex> guard(gInLock);
        gInHandles.insert(handle.get());
    }
    *in = reinterpret_cast<HMIDIIN>(handle.get());
    handle.release()->Call(MIM_OPEN, 0, 0);
    return MMSYSERR_NOERROR;
}

MMRESULT midiInClose(HMIDIIN in)
{
    InHandle* handle = nullptr;
    {
        std::lock_guard<std::recursive_mutex> guard(gInLock);
        handle = FindIn(in);
        if (handle == nullptr)
            return MMSYSERR_INVALHANDLE;
        std::lock_guard<std::mutex> headers(handle->lock);
        if (!handle->headers.empty())
            return MIDIERR_STILLPLAYING;
        gInHandles.erase(handle);
    }
    if (handle->input)
        handle->input->stop();
    {
        std::lock_guard<std::recursive_mutex> juceGuard(pv::JuceMidiPortLock());
        handle->input.reset();
    }
    handle->Call(MIM_CLOSE, 0, 0);
    delete handle;
    return MMSYSERR_NOERROR;
}

MMRESULT midiInStart(HMIDIIN in)
{
    std::lock_guard<std::recursive_mutex> guard(gInLock);
    InHandle* handle = FindIn(in);
    if (handle == nullptr)
        return MMSYSERR_INVALHANDLE;
    {
        std::lock_guard<std::mutex> state(handle->lock);
        if (!handle->started)
            handle->startTime = std::chrono::steady_clock::now();
        handle->started = true;
    }
    if (handle->input)
        handle->input->start();
    return MMSYSERR_NOERROR;
}

MMRESULT midiInStop(HMIDIIN in)
{
    std::lock_guard<std::recursive_mutex> guard(gInLock);
    InHandle* handle = FindIn(in);
    if (handle == nullptr)
        return MMSYSERR_INVALHANDLE;
    std::lock_guard<std::mutex> state(handle->lock);
    handle->started = false;
    return MMSYSERR_NOERROR;
}

MMRESULT midiInReset(HMIDIIN in)
{
    std::deque<MIDIHDR*> back;
    InHandle* handle = nullptr;
    {
        std::lock_guard<std::recursive_mutex> guard(gInLock);
        handle = FindIn(in);
        if (handle == nullptr)
            return MMSYSERR_INVALHANDLE;
        std::lock_guard<std::mutex> state(handle->lock);
        handle->started = false;
        back.swap(handle->headers);
        for (MIDIHDR* header : back)
            header->dwFlags = (header->dwFlags & ~MHDR_INQUEUE) | MHDR_DONE;
    }
    for (MIDIHDR* header : back)
        handle->Call(MIM_LONGDATA, reinterpret_cast<DWORD_PTR>(header), 0);
    return MMSYSERR_NOERROR;
}

MMRESULT midiInGetID(HMIDIIN in, UINT* device)
{
    std::lock_guard<std::recursive_mutex> guard(gInLock);
    InHandle* handle = FindIn(in);
    if (handle == nullptr)
        return MMSYSERR_INVALHANDLE;
    if (device == nullptr)
        return MMSYSERR_INVALPARAM;
    *device = handle->device;
    return MMSYSERR_NOERROR;
}

MMRESULT midiInPrepareHeader(HMIDIIN in, MIDIHDR* header, UINT size)
{
    std::lock_guard<std::recursive_mutex> guard(gInLock);
    if (FindIn(in) == nullptr)
        return MMSYSERR_INVALHANDLE;
    if (header == nullptr || size < sizeof(MIDIHDR) || header->lpData == nullptr)
        return MMSYSERR_INVALPARAM;
    header->dwFlags |= MHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT midiInUnprepareHeader(HMIDIIN in, MIDIHDR* header, UINT size)
{
    std::lock_guard<std::recursive_mutex> guard(gInLock);
    InHandle* handle = FindIn(in);
    if (handle == nullptr)
        return MMSYSERR_INVALHANDLE;
    if (header == nullptr || size < sizeof(MIDIHDR))
        return MMSYSERR_INVALPARAM;
    std::lock_guard<std::mutex> state(handle->lock);
    if (header->dwFlags & MHDR_INQUEUE)
        return MIDIERR_STILLPLAYING;
    header->dwFlags &= ~MHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT midiInAddBuffer(HMIDIIN in, MIDIHDR* header, UINT size)
{
    std::lock_guard<std::recursive_mutex> guard(gInLock);
    InHandle* handle = FindIn(in);
    if (handle == nullptr)
        return MMSYSERR_INVALHANDLE;
    if (header == nullptr || size < sizeof(MIDIHDR))
        return MMSYSERR_INVALPARAM;
    if (!(header->dwFlags & MHDR_PREPARED))
        return MIDIERR_UNPREPARED;
    std::lock_guard<std::mutex> state(handle->lock);
    if (header->dwFlags & MHDR_INQUEUE)
        return MIDIERR_STILLPLAYING;
    header->dwFlags = (header->dwFlags & ~MHDR_DONE) | MHDR_INQUEUE;
    header->dwBytesRecorded = 0;
    handle->headers.push_back(header);
    return MMSYSERR_NOERROR;
}

namespace pv
{
MidiInSource* AddMidiInSource(const char* name)
{
    auto* source = new VirtualSource;
    source->name = name ? name : "";
    if (source->name.size() > 31)
        source->name.resize(31);
    std::lock_guard<std::recursive_mutex> guard(gInLock);
    gSources.push_back(source);
    return source;
}

void RemoveMidiInSource(MidiInSource* source)
{
    std::lock_guard<std::recursive_mutex> guard(gInLock);
    auto it = std::find(gSources.begin(), gSources.end(), source);
    if (it == gSources.end())
        return;
    for (InHandle* handle : gInHandles)
        if (handle->source == *it)
            handle->source = nullptr;
    delete *it;
    gSources.erase(it);
}
} // namespace pv
