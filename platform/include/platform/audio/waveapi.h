// Buffered wave devices in the shape of the Windows multimedia wave calls,
// over the PCM devices of pcm.h (device n is entry n of ListPcmDevices, used
// in shared mode). Each open device has a thread of its own that plays (or
// fills) the queued headers in order and hands them back with WHDR_DONE and
// the WOM_DONE / WIM_DATA callback.
#pragma once

#include "platform/midiout.h" // MMRESULT, MMSYSERR_*, CALLBACK_*
#include "platform/wintypes.h"

#include <atomic>

struct HWAVEOUT__;
using HWAVEOUT = HWAVEOUT__*;
struct HWAVEIN__;
using HWAVEIN = HWAVEIN__*;

constexpr MMRESULT WAVERR_BADFORMAT = 32;
constexpr MMRESULT WAVERR_STILLPLAYING = 33;
constexpr MMRESULT WAVERR_UNPREPARED = 34;

constexpr DWORD WAVE_FORMAT_QUERY = 0x0001;
constexpr UINT WOM_OPEN = 0x3BB;
constexpr UINT WOM_CLOSE = 0x3BC;
constexpr UINT WOM_DONE = 0x3BD;
constexpr UINT WIM_OPEN = 0x3BE;
constexpr UINT WIM_CLOSE = 0x3BF;
constexpr UINT WIM_DATA = 0x3C0;

constexpr DWORD WHDR_DONE = 0x01;
constexpr DWORD WHDR_PREPARED = 0x02;
constexpr DWORD WHDR_INQUEUE = 0x10;

struct WAVEHDR
{
    LPSTR lpData;
    DWORD dwBufferLength;
    DWORD dwBytesRecorded;
    DWORD_PTR dwUser;
    DWORD dwFlags;
    DWORD dwLoops;
    WAVEHDR* lpNext;
    DWORD_PTR reserved;
};

// The device thread hands a header back while its owner may be polling it:
// the flags are stored with release order and read with acquire order, so the
// data and byte count written before WHDR_DONE are seen with it.
inline bool WaveHeaderDone(WAVEHDR& header)
{
    return (std::atomic_ref<DWORD>(header.dwFlags).load(std::memory_order_acquire) & WHDR_DONE) != 0;
}
inline void SetWaveHeaderFlags(WAVEHDR& header, DWORD flags)
{
    std::atomic_ref<DWORD>(header.dwFlags).store(flags, std::memory_order_release);
}

struct WAVEOUTCAPSA
{
    WORD wMid;
    WORD wPid;
    DWORD vDriverVersion;
    char szPname[32];
    DWORD dwFormats;
    WORD wChannels;
    WORD wReserved1;
    DWORD dwSupport;
};

struct WAVEINCAPSA
{
    WORD wMid;
    WORD wPid;
    DWORD vDriverVersion;
    char szPname[32];
    DWORD dwFormats;
    WORD wChannels;
    WORD wReserved1;
};

#pragma pack(push, 1)
struct WAVEFORMATEXTENSIBLE
{
    WAVEFORMATEX Format;
    union
    {
        WORD wValidBitsPerSample;
        WORD wSamplesPerBlock;
        WORD wReserved;
    } Samples;
    DWORD dwChannelMask;
    GUID SubFormat;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEXTENSIBLE) == 40);

constexpr GUID KSDATAFORMAT_SUBTYPE_PCM = {0x00000001, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
constexpr GUID KSDATAFORMAT_SUBTYPE_IEEE_FLOAT = {
    0x00000003, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

using WaveOutProc = void (*)(HWAVEOUT device, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR param2);
using WaveInProc = void (*)(HWAVEIN device, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR param2);

UINT waveOutGetNumDevs();
MMRESULT waveOutGetDevCapsA(UINT_PTR device, WAVEOUTCAPSA* caps, UINT size);
// With WAVE_FORMAT_QUERY only tests the format (`out` may be null). A
// WAVEFORMATEXTENSIBLE (tag 0xFFFE) is read as such.
MMRESULT waveOutOpen(HWAVEOUT* out, UINT device, const WAVEFORMATEX* format, DWORD_PTR callback, DWORD_PTR instance,
                     DWORD flags);
MMRESULT waveOutClose(HWAVEOUT out);
MMRESULT waveOutPrepareHeader(HWAVEOUT out, WAVEHDR* header, UINT size);
MMRESULT waveOutUnprepareHeader(HWAVEOUT out, WAVEHDR* header, UINT size);
MMRESULT waveOutWrite(HWAVEOUT out, WAVEHDR* header, UINT size);
// Drops what is queued and hands every header back done.
MMRESULT waveOutReset(HWAVEOUT out);

UINT waveInGetNumDevs();
MMRESULT waveInGetDevCapsA(UINT_PTR device, WAVEINCAPSA* caps, UINT size);
MMRESULT waveInOpen(HWAVEIN* in, UINT device, const WAVEFORMATEX* format, DWORD_PTR callback, DWORD_PTR instance,
                    DWORD flags);
MMRESULT waveInClose(HWAVEIN in);
MMRESULT waveInPrepareHeader(HWAVEIN in, WAVEHDR* header, UINT size);
MMRESULT waveInUnprepareHeader(HWAVEIN in, WAVEHDR* header, UINT size);
MMRESULT waveInAddBuffer(HWAVEIN in, WAVEHDR* header, UINT size);
MMRESULT waveInStart(HWAVEIN in);
MMRESULT waveInStop(HWAVEIN in);
MMRESULT waveInReset(HWAVEIN in);

// The mixer (level controls) of an open device: its device number here.
constexpr DWORD MIXER_OBJECTF_HWAVEOUT = 0x90000000;
constexpr DWORD MIXER_OBJECTF_HWAVEIN = 0xA0000000;
MMRESULT mixerGetID(void* handle, UINT* id, DWORD flags);

namespace pv::audio
{
struct PcmFormat;
// The PCM layout of a wave format (plain or extensible); false for tags other
// than PCM, IEEE float and extensible PCM or float.
bool PcmFormatFromWave(const WAVEFORMATEX* format, PcmFormat& out);
} // namespace pv::audio
