// The device catalogue: counts, names and look-ups of playback and recording
// devices for the three driver types, the MME format probes, the full-duplex
// test and the mixer identifiers of the level controls.
#include "tonehub/mixer/CPCMMixer.h"

#include "DeviceFormats.h"
#include "MixerDeviceState.h"
#include "fileutil/Log.h"
#include "platform/audio/pcm.h"
#include "platform/winsync.h"

#include <cstring>
#include <string>

namespace
{
// The model text a USB codec chip reports and the label shown for it.
constexpr const char* kCodecModel = "AK5371";
constexpr const char* kCodecLabelMME = "USBMIC";
constexpr const char* kCodecLabelWaveRT = "USBmic";

void CopyName(const std::string& name, char* buffer, int size)
{
    if (buffer == nullptr || size <= 0)
        return;
    std::strncpy(buffer, name.c_str(), static_cast<size_t>(size) - 1);
    buffer[size - 1] = 0;
}

void ReplaceCodecModel(char* name, const char* label)
{
    if (name == nullptr)
        return;
    if (char* at = std::strstr(name, kCodecModel))
        std::memcpy(at, label, 6);
}

bool NameMatches(const char* found, const char* wanted, bool partial)
{
    return partial ? std::strstr(found, wanted) != nullptr : std::strcmp(found, wanted) == 0;
}

const DWORD kProbeRates[] = {192000, 96000, 88200, 48000, 44100, 32000, 22050, 11025, 8000};
const int kProbeBits[] = {24, 16, 8};

using WaveQuery = MMRESULT (*)(UINT device, const WAVEFORMATEX* format);

// The first of 24, 16 and 8 bits (at each, the rates from the highest) that
// the query accepts, else the last one tried; 24 bits are asked as the
// extensible stereo form. supported/unsupported: the log lines.
WAVEFORMATEX FirstSupportedFormat(int device, WaveQuery query, const char* supported, const char* unsupported)
{
    WAVEFORMATEX last{};
    for (int bits : kProbeBits)
        for (DWORD rate : kProbeRates)
        {
            const WAVEFORMATEX f = devfmt::Make(WAVE_FORMAT_PCM, 2, rate, static_cast<WORD>(bits));
            WAVEFORMATEXTENSIBLE e = devfmt::Extensible(f);
            e.dwChannelMask = 3;
            const WAVEFORMATEX* probe = bits == 24 ? &e.Format : &f;
            const MMRESULT result = query(static_cast<UINT>(device < 0 ? 0 : device), probe);
            if (result == MMSYSERR_NOERROR)
            {
                LogFmtA(supported, static_cast<int>(rate), bits, 2);
                return f;
            }
            LogFmtA(unsupported, static_cast<int>(rate), bits, 2, static_cast<int>(result));
            last = f;
        }
    return last;
}
} // namespace

// --- Counts -------------------------------------------------------------------------------

int CPCMMixer::QueryNumPlaybackDevices(MixerDriverType type)
{
    if (type == kMixerDriverASIO)
        return AsioQueryNumPlayChannels();
    if (type == kMixerDriverWaveRT)
        return static_cast<int>(pv::audio::ListPcmDevices(false).size());
    return static_cast<int>(waveOutGetNumDevs());
}

int CPCMMixer::QueryNumRecordingDevices(MixerDriverType type)
{
    if (type == kMixerDriverASIO)
        return AsioQueryNumRecChannels();
    if (type == kMixerDriverWaveRT)
        return static_cast<int>(pv::audio::ListPcmDevices(true).size());
    return static_cast<int>(waveInGetNumDevs());
}

int CPCMMixer::GetNumRecordingDevices()
{
    return QueryNumRecordingDevices(mDriverType);
}

// --- Names --------------------------------------------------------------------------------

bool CPCMMixer::QueryPlaybackDeviceInfo(MixerDriverType type, int device, char* name, int size)
{
    if (name == nullptr || size <= 0)
        return false;
    if (type == kMixerDriverWaveRT)
    {
        const auto devices = pv::audio::ListPcmDevices(false);
        if (devices.empty())
        {
            Log("No WaveRT endpoints found.\n");
            return false;
        }
        if (device >= static_cast<int>(devices.size()))
            return false;
        const int index = device < 0 ? pv::audio::DefaultPcmDevice(false) : device;
        if (index < 0)
            return false;
        LogFmtA("WaveRT Endpoint %d: %s", device, devices[static_cast<size_t>(index)].name.c_str());
        CopyName(devices[static_cast<size_t>(index)].name, name, size);
        return true;
    }
    if (device >= QueryNumPlaybackDevices(type))
        return false;
    if (type == kMixerDriverASIO)
        return AsioQueryPlayChannelInfo(device, size, name);
    WAVEOUTCAPSA caps{};
    if (waveOutGetDevCapsA(static_cast<UINT_PTR>(device < 0 ? 0 : device), &caps, sizeof(caps)) != MMSYSERR_NOERROR)
        return false;
    CopyName(caps.szPname, name, size);
    return true;
}

bool CPCMMixer::QueryRecordingDeviceInfo(MixerDriverType type, int device, char* name, int size)
{
    if (name == nullptr || size <= 0 || device >= QueryNumRecordingDevices(type))
        return false;
    if (type == kMixerDriverASIO)
        return AsioQueryRecChannelInfo(device, size, name);
    if (type == kMixerDriverWaveRT)
    {
        const auto devices = pv::audio::ListPcmDevices(true);
        if (devices.empty())
        {
            Log("No WaveRT endpoints found.\n");
            return false;
        }
        if (device < 0)
            return false;
        CopyName(devices[static_cast<size_t>(device)].name, name, size);
        return true;
    }
    WAVEINCAPSA caps{};
    if (waveInGetDevCapsA(static_cast<UINT_PTR>(device < 0 ? 0 : device), &caps, sizeof(caps)) != MMSYSERR_NOERROR)
        return false;
    CopyName(caps.szPname, name, size);
    return true;
}

int CPCMMixer::FindPlaybackDevice(MixerDriverType type, char* name, int hint, bool partial)
{
    if (name == nullptr)
        return -1;
    char found[256];
    const int count = QueryNumPlaybackDevices(type);
    if (hint >= 0 && hint < count && QueryPlaybackDeviceInfo(type, hint, found, sizeof(found)) &&
        NameMatches(found, name, partial))
        return hint;
    for (int i = 0; i < count; ++i)
        if (QueryPlaybackDeviceInfo(type, i, found, sizeof(found)) && NameMatches(found, name, partial))
            return i;
    return -1;
}

int CPCMMixer::FindRecordingDevice(MixerDriverType type, char* name, int hint, bool partial)
{
    if (name == nullptr)
        return -1;
    char found[256];
    const int count = QueryNumRecordingDevices(type);
    if (hint >= 0 && hint < count && QueryRecordingDeviceInfo(type, hint, found, sizeof(found)) &&
        NameMatches(found, name, partial))
        return hint;
    for (int i = 0; i < count; ++i)
        if (QueryRecordingDeviceInfo(type, i, found, sizeof(found)) && NameMatches(found, name, partial))
            return i;
    return -1;
}

bool CPCMMixer::GetRecordingDeviceInfo(int device, char* name, int size, int* channels, MixerDriverType type)
{
    if (static_cast<int>(type) == 3)
        type = mDriverType;
    if (type == kMixerDriverASIO)
    {
        if (!mAsioOpen)
            return false;
        DeviceState& d = Devices();
        char first[33] = {};
        char second[33] = {};
        int inputs = 0;
        if (d.asioCache.valid)
        {
            inputs = d.asioCache.inputChannels;
            if ((device & 0x40000000) != 0 || device < 0 || 2 * device >= inputs)
            {
                LogFmtA("CPCMixer::GetRecordingDeviceInfo attempted to initialize input channel %d which is out "
                        "range...failing that. Max input channels was %d",
                        2 * device, inputs);
                return false;
            }
            std::strncpy(first, d.asioCache.inputInfos[2 * device].name, 32);
            if (inputs >= 2 && 2 * device + 1 < 256)
                std::strncpy(second, d.asioCache.inputInfos[2 * device + 1].name, 32);
        }
        else
        {
            std::int32_t in = 0;
            std::int32_t out = 0;
            ASIOGetChannels(&in, &out);
            inputs = in;
            ASIOChannelInfo info{};
            info.channel = 2 * device;
            info.isInput = ASIOTrue;
            if (ASIOGetChannelInfo(&info) == ASE_OK)
                std::strncpy(first, info.name, 32);
            info.channel = 2 * device + 1;
            if (inputs >= 2 && ASIOGetChannelInfo(&info) == ASE_OK)
                std::strncpy(second, info.name, 32);
        }
        std::string joined = first;
        if (inputs >= 2)
            joined += std::string("/") + second;
        if (channels)
            *channels = inputs == 1 ? 1 : 2;
        CopyName(joined, name, size);
        return true;
    }
    if (type == kMixerDriverWaveRT)
    {
        const auto devices = pv::audio::ListPcmDevices(true);
        if (device < 0 || static_cast<size_t>(device) >= devices.size())
            return false;
        const std::string& id = devices[static_cast<size_t>(device)].id;
        if (name && size > 0)
        {
            CopyName(devices[static_cast<size_t>(device)].name, name, size);
            ReplaceCodecModel(name, kCodecLabelWaveRT);
        }
        if (channels)
        {
            pv::audio::PcmFormat mix;
            const unsigned most = pv::audio::GetPcmMaxChannels(id, true);
            *channels = most == 0 ? 2 : (pv::audio::GetPcmMixFormat(id, true, mix) ? static_cast<int>(mix.channels) : 1);
        }
        return true;
    }
    WAVEINCAPSA caps{};
    if (waveInGetDevCapsA(static_cast<UINT_PTR>(device < 0 ? 0 : device), &caps, sizeof(caps)) != MMSYSERR_NOERROR)
        return false;
    if (name && size > 0)
    {
        std::memset(name, 0, static_cast<size_t>(size));
        CopyName(caps.szPname, name, size);
        ReplaceCodecModel(name, kCodecLabelMME);
    }
    if (channels)
        *channels = caps.wChannels;
    return true;
}

// --- MME format probes ------------------------------------------------------------------------

WAVEFORMATEX CPCMMixer::GetMaxPlaybackFormat(int device)
{
    return FirstSupportedFormat(
        device,
        [](UINT id, const WAVEFORMATEX* format) { return waveOutOpen(nullptr, id, format, 0, 0, WAVE_FORMAT_QUERY); },
        "CPCMMixer::GetMaxPlaybackFormat ** max SUPPORTED playback format : %d Hz, %d bits, %d channels.",
        "CPCMMixer::GetMaxPlaybackFormat ** Unsupported playback format : %d Hz, %d bits, %d channels.  mmRes=%d");
}

WAVEFORMATEX CPCMMixer::GetMaxRecordingFormat(int device)
{
    return FirstSupportedFormat(
        device,
        [](UINT id, const WAVEFORMATEX* format) { return waveInOpen(nullptr, id, format, 0, 0, WAVE_FORMAT_QUERY); },
        "** SUPPORTED recording format : %d Hz, %d bits, %d channels.\n",
        "** Unsupported recording format : %d Hz, %d bits, %d channels.  mmRes=%d\n");
}

int CPCMMixer::FullDuplexTest(unsigned device, WAVEFORMATEX* recordFormat, WAVEFORMATEX* playFormat)
{
    HWAVEIN in = nullptr;
    if (waveInOpen(&in, device, recordFormat, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR)
        return 0;
    HWAVEOUT out = nullptr;
    if (waveOutOpen(&out, device, playFormat, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR)
    {
        waveInClose(in);
        return 0;
    }
    const char silence = recordFormat && recordFormat->wBitsPerSample == 8 ? static_cast<char>(0x80) : 0;
    static_assert(sizeof(WAVEHDR) > 0);
    std::string playData(2048, silence);
    std::string recordData(2048, silence);
    WAVEHDR play{};
    play.lpData = playData.data();
    play.dwBufferLength = 2048;
    WAVEHDR record{};
    record.lpData = recordData.data();
    record.dwBufferLength = 2048;
    const bool passed = waveOutPrepareHeader(out, &play, sizeof(WAVEHDR)) == MMSYSERR_NOERROR;
    if (passed)
    {
        if (waveInPrepareHeader(in, &record, sizeof(WAVEHDR)) == MMSYSERR_NOERROR)
        {
            waveInAddBuffer(in, &record, sizeof(WAVEHDR));
            waveInStart(in);
            SignalMixingThread();
            Sleep(10);
            if (waveOutWrite(out, &play, sizeof(WAVEHDR)) == MMSYSERR_NOERROR)
                waveOutReset(out);
        }
    }
    waveInStop(in);
    waveInReset(in);
    waveOutUnprepareHeader(out, &play, sizeof(WAVEHDR));
    waveInUnprepareHeader(in, &record, sizeof(WAVEHDR));
    waveOutClose(out);
    waveInClose(in);
    return passed ? 1 : 0;
}

// --- Mixer identifiers (the device volume controls) -----------------------------------------

int CPCMMixer::GetPlaybackMixerID(HWAVEOUT__* handle)
{
    UINT id = 0;
    if (handle == nullptr || mixerGetID(handle, &id, MIXER_OBJECTF_HWAVEOUT) != MMSYSERR_NOERROR)
        return -1;
    return static_cast<int>(id);
}

int CPCMMixer::GetPlaybackMixerID()
{
    if (!mDeviceState || !mDeviceState->waveTable)
        return -1;
    const int main = static_cast<int>(mSetup.device) < 0 ? 0 : static_cast<int>(mSetup.device);
    return GetPlaybackMixerID(GetWaveOutHandle(main));
}

int CPCMMixer::GetRecordingMixerID(HWAVEIN__* handle)
{
    UINT id = 0;
    if (handle == nullptr || mixerGetID(handle, &id, MIXER_OBJECTF_HWAVEIN) != MMSYSERR_NOERROR)
        return -1;
    return static_cast<int>(id);
}

int CPCMMixer::GetRecordingMixerID()
{
    if (!mDeviceState)
        return -1;
    for (HWAVEIN handle : mDeviceState->waveIn)
        if (handle)
            return GetRecordingMixerID(handle);
    return -1;
}

int CPCMMixer::GetDefaultWaveRTPlaybackDevice()
{
    char wanted[256] = {};
    QueryPlaybackDeviceInfo(kMixerDriverWaveRT, -1, wanted, sizeof(wanted));
    LogFmtA("Default WaveRT Device: %s", wanted);
    const auto devices = pv::audio::ListPcmDevices(false);
    for (size_t i = 0; i < devices.size(); ++i)
    {
        char name[256];
        CopyName(devices[i].name, name, sizeof(name));
        if (std::strcmp(name, wanted) == 0)
            return static_cast<int>(i);
    }
    return 0;
}
