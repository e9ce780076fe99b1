// MIDI devices and live MIDI: the input ports and their callback, the shared
// output handles, the immediate messages of the program's own sources and the
// hand-over of live messages to a track's instruments.
#include "tonehub/mixer/CPCMMixer.h"

#include "MixerDeviceState.h"
#include "fileutil/Log.h"
#include "platform/midiin.h"
#include "platform/midiout.h"
#include "platform/winsync.h"
#include "tonehub/effects/CAudioEffectV2.h"
#include "tonehub/effects/CEffectChain.h"
#include "tonehub/effects/EffectsFactory.h"
#include "tonehub/midi/CMidiTrackAudioBuffer.h"
#include "tonehub/midi/MIDIPlayer.h"
#include "tonehub/midi/MIDIRouter.h"
#include "tonehub/mixer/CPCMTrack.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <vector>

namespace
{
constexpr DWORD kSysexBytes = 32768;

// Monotonic milliseconds: fractional with high-precision timing, else whole.
double NowMs(bool highPrecision)
{
    if (!highPrecision)
        return static_cast<double>(GetTickCount64());
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) * 1e-6;
}

int ChannelOrZero(int channel)
{
    return channel >= 0 && channel <= 15 ? channel : 0;
}

std::uint32_t WithSource(std::uint32_t message, MidiSourceType source)
{
    return (message & 0x00FFFFFFu) | (static_cast<std::uint32_t>(static_cast<std::uint8_t>(source)) << 24);
}

void MidiInProcedure(HMIDIIN in, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR)
{
    auto* mixer = reinterpret_cast<CPCMMixer*>(instance);
    if (mixer == nullptr)
        return;
    switch (message)
    {
    case MIM_MOREDATA:
        Log("midiInProc: MIM_MOREDATA received, which is unusual.");
        [[fallthrough]];
    case MIM_DATA:
        mixer->OnMidiInShortMessage(in, static_cast<std::uint32_t>(param1));
        break;
    case MIM_LONGDATA:
        mixer->OnMidiInLongMessage(in, reinterpret_cast<MIDIHDR*>(param1));
        break;
    default:
        break;
    }
}
void MidiOutProcedure(HMIDIOUT out, UINT message, DWORD_PTR instance, DWORD_PTR, DWORD_PTR)
{
    if (message == MOM_CLOSE && instance != 0)
        reinterpret_cast<CPCMMixer*>(instance)->OnMidiOutClosed(out);
}
} // namespace

std::int64_t CPCMMixer::MidiTimestamp()
{
    const double ms = NowMs(mHighPrecisionMidiTiming) - static_cast<double>(mBufferStartTickMs);
    return ms < 0.0 ? 0 : static_cast<std::int64_t>(ms);
}

void CPCMMixer::ResetMidiTimeBase()
{
    mLiveInputLock.Lock();
    mBufferStartTickMs = static_cast<std::uint64_t>(NowMs(mHighPrecisionMidiTiming));
    mLiveInputLock.Unlock();
}

// --- Input ports ------------------------------------------------------------------------------

bool CPCMMixer::OpenMidiDevice(int device)
{
    CloseMidiDevices();
    DeviceState& d = Devices();
    auto open = [&](int port) {
        HMIDIIN handle = nullptr;
        const MMRESULT result = midiInOpen(&handle, static_cast<UINT>(port), reinterpret_cast<DWORD_PTR>(&MidiInProcedure),
                                           reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION | MIDI_IO_STATUS);
        if (result != MMSYSERR_NOERROR || handle == nullptr)
        {
            LogFmtA("CPCMMixer::OpenMidiDevice(deviceid=%d) failed with code: %d", device, static_cast<int>(result));
            return false;
        }
        auto* record = new MidiInBufferRecord;
        record->handle = handle;
        for (auto [header, data] : {std::pair{&record->first, record->firstData}, {&record->second, record->secondData}})
        {
            *header = MIDIHDR{};
            header->lpData = data;
            header->dwBufferLength = kSysexBytes;
            if (midiInPrepareHeader(handle, header, sizeof(MIDIHDR)) == MMSYSERR_NOERROR)
                midiInAddBuffer(handle, header, sizeof(MIDIHDR));
        }
        d.midiBuffers.push_back(record);
        d.midiInputs.push_back(handle);
        return true;
    };
    if (device == -1)
    {
        const int count = static_cast<int>(midiInGetNumDevs());
        for (int port = 0; port < count; ++port)
        {
            MIDIINCAPSA caps{};
            if (midiInGetDevCapsA(static_cast<UINT_PTR>(port), &caps, sizeof(caps)) == MMSYSERR_NOERROR &&
                mHardwarePermission != nullptr)
            {
                char name[64] = {};
                std::strncpy(name, caps.szPname, 63);
                if (!mHardwarePermission->MayOpenMidiDevice(port, name))
                    continue;
            }
            open(port);
        }
        ResetMidiTimeBase();
        for (HMIDIIN handle : d.midiInputs)
            midiInStart(handle);
    }
    else if (open(device))
    {
        ResetMidiTimeBase();
        midiInStart(d.midiInputs.back());
    }
    return !d.midiInputs.empty();
}

bool CPCMMixer::CloseMidiDevices()
{
    if (!mDeviceState)
        return true;
    DeviceState& d = *mDeviceState;
    bool ok = true;
    for (size_t i = 0; i < d.midiInputs.size(); ++i)
    {
        HMIDIIN handle = d.midiInputs[i];
        MMRESULT result = midiInStop(handle);
        if (result != MMSYSERR_NOERROR)
        {
            LogFmtA("CPCMMixer::CloseMidiDevices(): Failed to stop device %d (%p) with result:%d", static_cast<int>(i),
                    static_cast<void*>(handle), static_cast<int>(result));
            ok = false;
        }
        result = midiInReset(handle);
        if (result != MMSYSERR_NOERROR)
        {
            LogFmtA("CPCMMixer::CloseMidiDevices(): Failed to reset device %d (%p) with result:%d", static_cast<int>(i),
                    static_cast<void*>(handle), static_cast<int>(result));
            ok = false;
        }
        MidiInBufferRecord* record = i < d.midiBuffers.size() ? d.midiBuffers[i] : nullptr;
        bool busy = false;
        if (record)
            for (MIDIHDR* header : {&record->first, &record->second})
            {
                result = midiInUnprepareHeader(handle, header, sizeof(MIDIHDR));
                for (int retry = 0; retry < 10 && result == MIDIERR_STILLPLAYING; ++retry)
                {
                    Sleep(20);
                    result = midiInUnprepareHeader(handle, header, sizeof(MIDIHDR));
                }
                busy = busy || result == MIDIERR_STILLPLAYING;
            }
        if (busy)
        {
            // The device may still write into it: keep the record for good.
            d.leakedMidiBuffers.push_back(record);
            ok = false;
        }
        else
            delete record;
        result = midiInClose(handle);
        if (result != MMSYSERR_NOERROR)
        {
            LogFmtA("CPCMMixer::CloseMidiDevices(): Failed to close device %d (%p) with result:%d", static_cast<int>(i),
                    static_cast<void*>(handle), static_cast<int>(result));
            ok = false;
        }
    }
    d.midiInputs.clear();
    d.midiBuffers.clear();
    return ok;
}

int CPCMMixer::NumOpenMidiInputs() const
{
    return mDeviceState ? static_cast<int>(mDeviceState->midiInputs.size()) : 0;
}

// The input callback (the port's thread): only the MIDI lock is taken.
void CPCMMixer::OnMidiInShortMessage(HMIDIIN__* in, std::uint32_t message)
{
    if ((message & 0xFF) > 0xF0 || mRenderingToFile)
        return;
    UINT device = 0;
    midiInGetID(in, &device);
    if (mExternalController && mExternalController->ProcessMidiMessage(static_cast<int>(device), message))
        return;
    mLiveInputLock.Lock();
    mIncomingMidi.AddSorted(reinterpret_cast<void*>(static_cast<std::uintptr_t>(WithSource(message, static_cast<int>(device)))),
                            MidiTimestamp(), true);
    mLiveInputLock.Unlock();
    if (mMixCallback)
    {
        MixCallbackMidiMessage report{message, static_cast<std::int32_t>(device), 0};
        GetMixCallback()->MidiMessage(&report);
        GetMixCallback()->MidiInActivity();
    }
}

void CPCMMixer::OnMidiInLongMessage(HMIDIIN__* in, MIDIHDR* header)
{
    if (header == nullptr)
        return;
    UINT device = 0;
    midiInGetID(in, &device);
    const DWORD recorded = std::min(header->dwBytesRecorded, header->dwBufferLength);
    if (mExternalController)
        for (DWORD at = 0; at + 4 <= recorded; at += 4) // whole words only
        {
            std::uint32_t word = 0;
            std::memcpy(&word, header->lpData + at, 4);
            mExternalController->ProcessMidiMessage(static_cast<int>(device), word);
        }
    if (recorded == 0)
        return; // handed back by a reset: the input is closing
    if (header->dwFlags & MHDR_PREPARED)
    {
        midiInUnprepareHeader(in, header, sizeof(MIDIHDR));
        header->dwBufferLength = kSysexBytes;
    }
    header->dwFlags &= ~MHDR_DONE;
    header->dwBytesRecorded = 0;
    if (midiInPrepareHeader(in, header, sizeof(MIDIHDR)) == MMSYSERR_NOERROR)
        midiInAddBuffer(in, header, sizeof(MIDIHDR));
}

int CPCMMixer::QueryNumMidiInDevices()
{
    return static_cast<int>(midiInGetNumDevs());
}

int CPCMMixer::QueryNumMidiOutDevices()
{
    return static_cast<int>(midiOutGetNumDevs());
}

bool CPCMMixer::QueryMidiInDeviceInfo(int device, char* name, int size)
{
    MIDIINCAPSA caps{};
    if (name == nullptr || size <= 0 || device < 0 ||
        midiInGetDevCapsA(static_cast<UINT_PTR>(device), &caps, sizeof(caps)) != MMSYSERR_NOERROR)
        return false;
    std::strncpy(name, caps.szPname, static_cast<size_t>(size) - 1);
    name[size - 1] = 0;
    return true;
}

bool CPCMMixer::QueryMidiOutDeviceInfo(int device, char* name, int size)
{
    MIDIOUTCAPSA caps{};
    if (name == nullptr || size <= 0 || device < 0 ||
        midiOutGetDevCapsA(static_cast<UINT_PTR>(device), &caps, sizeof(caps)) != MMSYSERR_NOERROR)
        return false;
    std::strncpy(name, caps.szPname, static_cast<size_t>(size) - 1);
    name[size - 1] = 0;
    return true;
}

int CPCMMixer::FindMidiInDevice(char* name, int hint)
{
    if (name == nullptr)
        return -1;
    char found[64];
    if (QueryMidiInDeviceInfo(hint, found, sizeof(found)) && std::strcmp(found, name) == 0)
        return hint;
    for (int i = 0; i < QueryNumMidiInDevices(); ++i)
        if (QueryMidiInDeviceInfo(i, found, sizeof(found)) && std::strcmp(found, name) == 0)
            return i;
    return -1;
}

int CPCMMixer::FindMidiOutDevice(char* name, int hint)
{
    if (name == nullptr)
        return -1;
    char found[64];
    if (QueryMidiOutDeviceInfo(hint, found, sizeof(found)) && std::strcmp(found, name) == 0)
        return hint;
    for (int i = 0; i < QueryNumMidiOutDevices(); ++i)
        if (QueryMidiOutDeviceInfo(i, found, sizeof(found)) && std::strcmp(found, name) == 0)
            return i;
    return -1;
}

// --- Shared output handles ------------------------------------------------------------------

HMIDIOUT__* CPCMMixer::GetMidiOutHandle(int device)
{
    DeviceState& d = Devices();
    auto findShared = [&]() -> MidiOutRecord* {
        for (int i = 0; i < d.midiOut.NumNodes(); ++i)
        {
            auto* record = static_cast<MidiOutRecord*>(d.midiOut.Index(i));
            if (record->device == device)
                return record;
        }
        return nullptr;
    };
    mMidiOutLock.Lock();
    if (MidiOutRecord* record = findShared())
    {
        ++record->references;
        HMIDIOUT handle = record->handle;
        mMidiOutLock.Unlock();
        return handle;
    }
    mMidiOutLock.Unlock();
    HMIDIOUT handle = nullptr;
    const MMRESULT result = device < 0 ? MMSYSERR_BADDEVICEID
                                       : midiOutOpen(&handle, static_cast<UINT>(device),
                                                     reinterpret_cast<DWORD_PTR>(&MidiOutProcedure),
                                                     reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION);
    if (result != MMSYSERR_NOERROR || handle == nullptr)
    {
        LogFmtA("CPCMMixer::GetMidiOutHandle(deviceid=%d) failed with code: %d", device, static_cast<int>(result));
        return nullptr;
    }
    auto* record = new MidiOutRecord;
    record->device = device;
    record->references = 1;
    record->handle = handle;
    MIDIOUTCAPSA caps{};
    if (midiOutGetDevCapsA(static_cast<UINT_PTR>(device), &caps, sizeof(caps)) == MMSYSERR_NOERROR)
        std::strncpy(record->name, caps.szPname, sizeof(record->name) - 1);
    mMidiOutLock.Lock();
    // Another thread may have opened the port meanwhile: share its handle.
    if (MidiOutRecord* shared = findShared())
    {
        ++shared->references;
        HMIDIOUT sharedHandle = shared->handle;
        mMidiOutLock.Unlock();
        midiOutClose(handle);
        delete record;
        return sharedHandle;
    }
    d.midiOut.AddSorted(record, device, true);
    mMidiOutLock.Unlock();
    return handle;
}

void CPCMMixer::FreeMidiOutHandle(HMIDIOUT__* handle, bool drop)
{
    if (handle == nullptr || !mDeviceState)
        return;
    DeviceState& d = *mDeviceState;
    MidiOutRecord* removed = nullptr;
    mMidiOutLock.Lock();
    for (int i = 0; i < d.midiOut.NumNodes(); ++i)
    {
        auto* record = static_cast<MidiOutRecord*>(d.midiOut.Index(i));
        if (record->handle != handle)
            continue;
        if (--record->references <= 0 || drop)
        {
            d.midiOut.RemoveByIndex(i);
            removed = record;
        }
        break;
    }
    mMidiOutLock.Unlock();
    if (removed)
    {
        if (!drop)
            midiOutClose(removed->handle);
        LogFmtA("MIDI Out device %s closed.", removed->name);
        delete removed;
    }
}

void CPCMMixer::OnMidiOutClosed(HMIDIOUT__* out)
{
    if (!mDeviceState)
        return;
    DeviceState& d = *mDeviceState;
    std::vector<MidiOutRecord*> removed;
    mMidiOutLock.Lock();
    for (int i = d.midiOut.NumNodes() - 1; i >= 0; --i)
        if (auto* record = static_cast<MidiOutRecord*>(d.midiOut.Index(i)); record->handle == out)
        {
            d.midiOut.RemoveByIndex(i);
            removed.push_back(record);
        }
    mMidiOutLock.Unlock();
    for (MidiOutRecord* record : removed)
    {
        LogFmtA("MIDI Out device %s closed.", record->name);
        delete record;
    }
    if (mMixCallback)
        GetMixCallback()->MidiOutActivity();
}

// --- Live messages ----------------------------------------------------------------------------

void CPCMMixer::MidiMessageNow(unsigned message, MidiSourceType source)
{
    if (source == kMidiSourceController && mExternalController &&
        mExternalController->ProcessMidiMessage(-1, message & 0x00FFFFFFu))
        return;
    mLiveInputLock.Lock();
    mIncomingMidi.AppendToTail(reinterpret_cast<void*>(static_cast<std::uintptr_t>(WithSource(message, source))),
                               MidiTimestamp());
    mLiveInputLock.Unlock();
    if (mMixCallback)
    {
        MixCallbackMidiMessage report{message, source, 0};
        GetMixCallback()->MidiMessage(&report);
    }
}

void CPCMMixer::MidiNoteOnNow(unsigned char note, unsigned char velocity, int channel, MidiSourceType source)
{
    MidiMessageNow((0x90u | static_cast<unsigned>(ChannelOrZero(channel))) | (note & 0x7Fu) << 8 | (velocity & 0x7Fu) << 16,
                   source);
}

void CPCMMixer::MidiNoteOffNow(unsigned char note, unsigned char velocity, int channel, MidiSourceType source)
{
    MidiMessageNow((0x80u | static_cast<unsigned>(ChannelOrZero(channel))) | (note & 0x7Fu) << 8 | (velocity & 0x7Fu) << 16,
                   source);
}

void CPCMMixer::MidiAllNotesOffNow(int channel, MidiSourceType source)
{
    const unsigned status = 0xB0u | static_cast<unsigned>(ChannelOrZero(channel));
    const std::uint32_t allOff = WithSource(status | 123u << 8, source);
    const std::uint32_t sustainOff = WithSource(status | 64u << 8, source);
    mLiveInputLock.Lock();
    const std::int64_t stamp = MidiTimestamp();
    mIncomingMidi.AppendToTail(reinterpret_cast<void*>(static_cast<std::uintptr_t>(allOff)), stamp);
    mIncomingMidi.AppendToTail(reinterpret_cast<void*>(static_cast<std::uintptr_t>(sustainOff)), stamp);
    for (int t = 0; t < GetNumberOfTracks(); ++t)
        if (CPCMTrack* track = GetTrack(t); track && track->IsMidiTrack())
            track->ResetVelocities();
    mLiveInputLock.Unlock();
    if (mMixCallback)
    {
        MixCallbackMidiMessage report{status | 64u << 8, source, 0};
        GetMixCallback()->MidiMessage(&report);
    }
}

void CPCMMixer::MidiModWheelNow(double value, int channel, MidiSourceType source)
{
    const auto level = static_cast<unsigned>(std::clamp(value, 0.0, 1.0) * 127.0);
    MidiMessageNow((0xB0u | static_cast<unsigned>(ChannelOrZero(channel))) | 1u << 8 | level << 16, source);
}

void CPCMMixer::MidiPitchBendNow(double value, int channel, MidiSourceType source)
{
    value = std::clamp(value, -1.0, 1.0);
    int bend = 8192;
    if (value > 0.0)
        bend = 8192 + static_cast<int>(8191.0 * value);
    else if (value < 0.0)
        bend = 8192 - static_cast<int>(8192.0 * -value);
    const auto low = static_cast<unsigned>(bend & 0x7F);
    const auto high = static_cast<unsigned>((bend >> 7) & 0x7F);
    MidiMessageNow((0xE0u | static_cast<unsigned>(ChannelOrZero(channel))) | low << 8 | high << 16, source);
}

void CPCMMixer::MidiSustainNow(int on, int channel, MidiSourceType source)
{
    MidiMessageNow((0xB0u | static_cast<unsigned>(ChannelOrZero(channel))) | 64u << 8 | (on ? 127u : 0u) << 16, source);
}

void CPCMMixer::ProcessLiveMidiMessage(CPCMTrack* track, unsigned message)
{
    if (track == nullptr || track->GetTrackBuffer() == nullptr)
        return;
    const int armedChannel = track->GetInputChannels();
    const int armedDevice = track->GetInputDevice();
    if (armedChannel != -1 || armedDevice != -1)
    {
        const int channel = static_cast<int>(message & 0x0F);
        const int source = static_cast<std::int8_t>(message >> 24);
        const bool pass = channel == armedChannel || armedChannel == -1
                              ? source == armedDevice || armedDevice == -1 || source < 0
                              : source < 0;
        if (!pass)
            return;
        if (track->GetOutputMidiChannel() >= 0)
            message = (message & ~0x0Fu) | static_cast<unsigned>(track->GetOutputMidiChannel() & 0x0F);
    }
    auto* buffer = dynamic_cast<CMidiTrackAudioBuffer*>(track->GetTrackBuffer());
    CEffectChain* chain = buffer ? buffer->GetInstrumentChain() : nullptr;
    if (chain == nullptr)
        return;
    message &= 0x00FFFFFFu;
    CEffectChainLock& chainLock = *chain;
    chainLock.Lock();
    for (int i = 0; i < chain->NumEffects(); ++i)
        if (auto* effect = dynamic_cast<CAudioEffectV2*>(chain->GetEffect(i, false));
            effect && effect->AcceptsLiveMessages())
            effect->ProcessLiveMidiMessage(message);
    chainLock.Unlock();
}

CAudioEffect* CPCMMixer::CreateMidiPlayer(int device)
{
    auto* player = new MIDIPlayer(device);
    if (EffectsFactory* factory = EffectsFactory::GetInstance())
        factory->AddInstance(player);
    return player;
}

CAudioEffect* CPCMMixer::CreateMidiRouter(unsigned first, unsigned second)
{
    auto* router = new MIDIRouter(first, second);
    if (EffectsFactory* factory = EffectsFactory::GetInstance())
        factory->AddInstance(router);
    return router;
}
