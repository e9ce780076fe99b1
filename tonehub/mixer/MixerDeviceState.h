// The mixer's device members (CPCMMixer::DeviceState): output device tables,
// the WaveRT settings and format cache, the ASIO driver list and cache, the
// tracks' meter state and the MIDI ports.
#pragma once

#include "platform/audio/asio.h"
#include "platform/audio/waveapi.h"
#include "platform/midiin.h"
#include "tonehub/mixer/ASIOHost.h"
#include "tonehub/mixer/CPCMMixer.h"

#include <atomic>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class WaveRTOutput;
class WaveRTInput;

// One MME output buffer.
struct WaveBufferRecord
{
    char* data = nullptr;
    WAVEHDR header{};
    int free = 1;
};

// The meter state of one track (frame counter and peaks since the last notice).
struct TrackMeterState
{
    const CPCMTrack* track = nullptr;
    int frames = 0;
    float left = 0.0f;
    float right = 0.0f;
};

// One open MIDI input and its two system-exclusive buffers.
struct MidiInBufferRecord
{
    HMIDIIN handle = nullptr;
    MIDIHDR first{};
    char firstData[32768];
    MIDIHDR second{};
    char secondData[32768];
};

struct MidiOutRecord
{
    std::int32_t device = 0;
    std::int32_t references = 0;
    HMIDIOUT handle = nullptr;
    char name[32] = {};
};

class MixerMeterCallback : public CAudioBufferMixCallback
{
public:
    explicit MixerMeterCallback(CPCMMixer* mixer) : mMixer(mixer) {}
    void MixCallback(float* frames, int count, void* user) override { mMixer->MixCallback(frames, count, user); }
    void MixCallback(TAudioBufferSet* set, void* user) override { mMixer->MixCallback(set, user); }

private:
    CPCMMixer* mMixer;
};

struct CPCMMixer::DeviceState
{
    explicit DeviceState(CPCMMixer* mixer) : meterCallback(mixer) {}

    int openCount = 0;
    int renderOpen = 0;
    // The number of the output device opened as the main one (MME device or
    // WaveRT endpoint); its requests mix as the main device (-1).
    int mainOutput = -1;

    // MME output.
    std::vector<HWAVEOUT> waveOut;                   // one per device, null where closed
    std::vector<std::vector<WaveBufferRecord>> blocks; // one block per device, empty where none
    int waveBufferCount = 0;
    bool waveTable = false;
    std::vector<HWAVEIN> waveIn; // MME inputs the recording side opened

    // WaveRT.
    std::vector<WaveRTOutput*> outputs;
    bool outputTable = false;
    double waveRTLatency = 0.0;
    bool waveRTExclusive = false;
    int waveRTPeriod = 0;
    bool windows10 = false;
    std::vector<WaveRTInput*> inputs;
    std::unordered_map<std::string, std::vector<WAVEFORMATEX>> formatCache{101};
    bool formatCacheMade = false;

    // ASIO.
    std::unique_ptr<AsioDrivers> asioDrivers;
    int asioDevice = 0;
    AsioDriverCache asioCache{};
    std::int64_t asioStartPosition = 0;
    std::int64_t asioSampleOffset = 0;
    std::atomic<bool> asioResetPending{false};
    bool logOnce = false;

    // Meters: a fixed table so the mixing threads never allocate.
    static constexpr int kMeterSlots = 1024;
    TrackMeterState meters[kMeterSlots];
    MixerMeterCallback meterCallback;

    // MIDI.
    std::vector<HMIDIIN> midiInputs;
    std::vector<MidiInBufferRecord*> midiBuffers;
    std::vector<MidiInBufferRecord*> leakedMidiBuffers; // still busy after the retries: never freed
    CMyList midiOut;                                  // MidiOutRecord*, sorted by device
};
