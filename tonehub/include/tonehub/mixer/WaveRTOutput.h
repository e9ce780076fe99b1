// One render endpoint of the WaveRT driver type (driver type 2): the endpoint
// is entry n of the playback device list; shared mode runs the device's mix
// format through the sound server or plug layer, exclusive mode the device's
// own formats. A worker thread hands each device period to the mix pass.
#pragma once

#include "platform/wintypes.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace pv::audio
{
class PcmStream;
struct PcmFormat;
}

class WaveRTOutput
{
public:
    WaveRTOutput();
    WaveRTOutput(const WaveRTOutput&) = delete;
    WaveRTOutput& operator=(const WaveRTOutput&) = delete;

    virtual void Destroy() { delete this; }
    virtual bool OpenDevice(int endpoint);
    virtual bool CloseDevice();
    virtual bool IsDeviceOpen();
    // Writes the obtained format back into `format`; on success stores format
    // and buffer sizes into the current mixer's main and output settings.
    virtual bool OpenPlayback(WAVEFORMATEX* format, bool exclusive, double latencyMs, int periodFrames, bool extra,
                              int frames);
    virtual bool Start();
    virtual bool Stop();
    virtual std::uint64_t GetFramesWritten() { return mFramesWritten; }
    virtual ~WaveRTOutput();

    int GetEndpoint() const { return mEndpoint; }
    unsigned GetFramesPerPeriod() const { return mFramesPerPeriod; }
    unsigned GetBufferFrames() const { return mBufferFrames; }
    const WAVEFORMATEX& GetPlaybackFormat() const { return mFormat; }
    bool IsStarted() const { return mStarted; }

    // The engine's extensible form of a plain format (channel mask 0).
    static void MakeExtensible(const WAVEFORMATEX& plain, void* extensible40);

protected:
    // One run of the worker; owned by the object, joined when it is destroyed.
    struct Worker
    {
        WaveRTOutput* output = nullptr;
        std::atomic<bool> stop{false};
        std::atomic<bool> finished{false};
        std::thread thread;
    };
    static void WaveRTOutputThreadWorker(Worker* worker);
    // Mixes one period into the stream; false when the device failed.
    bool MixPeriods();
    // Opens the stream ("Initialize"): false with ALSA's code in `error`.
    bool InitializeStream(const pv::audio::PcmFormat& format, bool exclusive, unsigned periodFrames, unsigned periods,
                          int* error);
    void JoinFinishedWorkers(bool all);
    bool FinishOpen(WAVEFORMATEX* format, bool padded, bool exclusive, bool extra, int frames, double latencyMs,
                    unsigned framesPerPeriod, const char* className);

    std::vector<std::unique_ptr<Worker>> mWorkers;
    std::atomic<bool> mStarted{false};
    WAVEFORMATEX mFormat{};
    unsigned mBufferFrames = 0;
    unsigned mFramesPerPeriod = 0;
    bool mExclusive = false;
    std::string mDeviceId;
    std::unique_ptr<pv::audio::PcmStream> mStream;
    std::vector<unsigned char> mScratch;
    int mEndpoint = 0;
    std::atomic<std::uint64_t> mFramesWritten{0};
};

// The Windows 10 form: the shared period is chosen among the device's periods.
// There is no real-time work queue here; it runs on the base class's thread.
class WaveRT10Output : public WaveRTOutput
{
public:
    bool OpenPlayback(WAVEFORMATEX* format, bool exclusive, double latencyMs, int periodFrames, bool extra,
                      int frames) override;
    ~WaveRT10Output() override;

    // The candidate minimum + k × fundamental (not above maximum) closest to
    // `requested`, the smaller on a tie; the minimum alone when the range is empty.
    static int ChooseSharedPeriod(int minimum, int maximum, int fundamental, int requested);
};
