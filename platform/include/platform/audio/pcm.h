// PCM devices: the catalogue of playback and capture devices, format probes
// that never stream, and streams that read or write interleaved frames. The
// devices are ALSA's hinted PCMs; the null device runs on a clock with no
// hardware (used when ALSA lists nothing, or always when asked for).
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace pv::audio
{
struct PcmDeviceInfo
{
    std::string id;   // the name the device is opened with
    std::string name; // what the user sees
};

// The device that needs no hardware.
inline constexpr const char* kNullPcmId = "null-clock";

enum class NullDeviceMode
{
    Auto,   // the null device when ALSA lists no device of the direction
    Always, // the null device only
    Never,  // ALSA's devices only
};
// Process-wide; the environment variable PALAVEEN_AUDIO=null selects Always at start.
void SetNullDeviceMode(NullDeviceMode mode);
NullDeviceMode GetNullDeviceMode();

std::vector<PcmDeviceInfo> ListPcmDevices(bool capture);
// Position of the system's default device in ListPcmDevices, -1 when there is none.
int DefaultPcmDevice(bool capture);

// Interleaved little-endian samples: `containerBytes` per sample holding
// `validBits` significant bits (left-justified), or 32/64-bit floats.
struct PcmFormat
{
    unsigned rate = 0;
    unsigned channels = 0;
    unsigned containerBytes = 0;
    unsigned validBits = 0;
    bool isFloat = false;

    unsigned FrameBytes() const { return channels * containerBytes; }
};

// Exclusive access means the device's own formats with no conversion in
// between ("plughw:" devices are opened as "hw:").
std::string DeviceIdForMode(const std::string& id, bool exclusive);

// Whether the device accepts the format (ALSA's parameter tests on an
// unstreamed handle). `error` gets ALSA's negative code on failure.
bool TestPcmFormat(const std::string& id, bool capture, bool exclusive, const PcmFormat& format, int* error = nullptr);

// The format a shared stream runs in: the device's rate nearest 48000 Hz, at
// most two channels, the first of float, 32, 24 and 16-bit samples it takes.
bool GetPcmMixFormat(const std::string& id, bool capture, PcmFormat& format, int* error = nullptr);

// Period sizes in frames for a format: the smallest, largest and a default of
// about 10 ms within that range; false when the device refuses the format.
struct PcmPeriods
{
    unsigned minimum = 0;
    unsigned maximum = 0;
    unsigned preferred = 0;
    unsigned granularity = 1;
};
bool GetPcmPeriods(const std::string& id, bool capture, bool exclusive, const PcmFormat& format, PcmPeriods& periods,
                   int* error = nullptr);

// Channels the device offers at most (0 when it cannot be asked).
unsigned GetPcmMaxChannels(const std::string& id, bool capture);

class PcmStream
{
public:
    virtual ~PcmStream() = default;
    virtual bool Start() = 0;
    // Stops at once, dropping what is queued.
    virtual void Stop() = 0;
    // Waits until at least one period can be written (playback) or read
    // (capture): 1 ready, 0 timed out, negative on an error.
    virtual int Wait(int timeoutMs) = 0;
    // Frames that can be written or read now; negative on an error.
    virtual long Avail() = 0;
    // Writes all frames, waiting for room; returns frames written or a negative error.
    virtual long Write(const void* data, unsigned frames) = 0;
    // Reads up to `frames` frames that are ready (waiting for at least one).
    virtual long Read(void* data, unsigned frames) = 0;

    const PcmFormat& Format() const { return mFormat; }
    unsigned BufferFrames() const { return mBufferFrames; }
    unsigned PeriodFrames() const { return mPeriodFrames; }

protected:
    PcmFormat mFormat;
    unsigned mBufferFrames = 0;
    unsigned mPeriodFrames = 0;
};

// Opens a stream with about `periodFrames` frames a period and `periods`
// periods in the device buffer (the device may round both). Null on failure,
// with ALSA's negative code in `error`.
std::unique_ptr<PcmStream> OpenPcmStream(const std::string& id, bool capture, bool exclusive, const PcmFormat& format,
                                         unsigned periodFrames, unsigned periods, int* error = nullptr);

std::string PcmErrorText(int error);
} // namespace pv::audio
