#include "tonehub/midi/MidiOutPorts.h"

#include <cstring>
#include <map>
#include <mutex>

namespace
{
struct Shared
{
    HMIDIOUT handle = nullptr;
    int users = 0;
};

std::mutex gLock;
std::map<int, Shared> gPorts;
} // namespace

HMIDIOUT MidiOutPorts::GetMidiOutHandle(int device)
{
    if (device < 0)
        return nullptr;
    std::lock_guard<std::mutex> guard(gLock);
    Shared& port = gPorts[device];
    if (port.handle == nullptr && midiOutOpen(&port.handle, static_cast<UINT>(device), 0, 0, CALLBACK_NULL) !=
                                      MMSYSERR_NOERROR)
    {
        gPorts.erase(device);
        return nullptr;
    }
    ++port.users;
    return port.handle;
}

void MidiOutPorts::FreeMidiOutHandle(HMIDIOUT handle, bool)
{
    if (handle == nullptr)
        return;
    std::lock_guard<std::mutex> guard(gLock);
    for (auto it = gPorts.begin(); it != gPorts.end(); ++it)
        if (it->second.handle == handle)
        {
            if (--it->second.users <= 0)
            {
                midiOutClose(handle);
                gPorts.erase(it);
            }
            return;
        }
}

int MidiOutPorts::FindMidiOutDevice(const char* name, int index)
{
    if (name == nullptr || name[0] == 0)
        return -1;
    char found[32];
    if (QueryMidiOutDeviceInfo(index, found, sizeof(found)) && std::strncmp(found, name, 31) == 0)
        return index;
    const int count = NumDevices();
    for (int i = 0; i < count; ++i)
        if (QueryMidiOutDeviceInfo(i, found, sizeof(found)) && std::strncmp(found, name, 31) == 0)
            return i;
    return -1;
}

bool MidiOutPorts::QueryMidiOutDeviceInfo(int device, char* buffer, int size)
{
    if (buffer == nullptr || size <= 0 || device < 0)
        return false;
    MIDIOUTCAPSA caps{};
    if (midiOutGetDevCapsA(static_cast<UINT_PTR>(device), &caps, sizeof(caps)) != MMSYSERR_NOERROR)
        return false;
    std::strncpy(buffer, caps.szPname, static_cast<size_t>(size) - 1);
    buffer[size - 1] = 0;
    return true;
}

int MidiOutPorts::NumDevices()
{
    return static_cast<int>(midiOutGetNumDevs());
}
