// One capture endpoint of the WaveRT driver type: entry n of the recording
// device list. A capture thread hands each captured packet to the mixer's
// ProcessIncomingAudio and WriteIncomingBuffer under the engine lock.
#pragma once

#include "platform/wintypes.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace pv::audio
{
class PcmStream;
class MixerDevice;
}
class CPCMMixer;

class WaveRTInput
{
public:
    WaveRTInput();
    WaveRTInput(const WaveRTInput&) = delete;
    WaveRTInput& operator=(const WaveRTInput&) = delete;

    virtual void Destroy() { delete this; }
    virtual bool OpenDevice(int endpoint);
    virtual bool CloseDevice();
    virtual bool IsDeviceOpen();
    // Writes the obtained format back into `format`.
    virtual bool OpenRecording(WAVEFORMATEX* format, bool exclusive, double latencyMs, int periodFrames);
    bool IsRecording() const { return mRecording; }
    virtual bool Record();
    virtual bool Stop();
    virtual bool Pause();
    virtual int GetStartCounter() { return mCounter; }
    // Levels 0.0 to 1.0 of the endpoint's capture control.
    virtual bool GetVolume(double& left, double& right);
    virtual void SetVolume(double left, double right);
    virtual WAVEFORMATEX GetFormat() { return mFormat; }
    virtual ~WaveRTInput();

    int GetEndpoint() const { return mEndpoint; }
    unsigned GetFramesPerPeriod() const { return mFramesPerPeriod; }

    // Hands one captured packet to the mixer. A packet the device flags as
    // silent is described over `zeros` (at least `frames` frames) and still
    // recorded, so that takes keep their length.
    static void DeliverPacket(CPCMMixer* mixer, WAVEFORMATEX* format, void* data, unsigned frames, bool silent,
                              int endpoint, std::vector<unsigned char>& zeros);

protected:
    struct Capture
    {
        WaveRTInput* input = nullptr;
        std::atomic<bool> stop{false};
        std::atomic<int> packetsToDrop{4};
        std::atomic<bool> finished{false};
        std::thread thread;
    };
    static void WaveRTInputThreadWorker(Capture* capture);
    void JoinFinished(bool all);

    std::atomic<bool> mRecording{false};
    std::atomic<bool> mPaused{false};
    std::vector<std::unique_ptr<Capture>> mCaptures;
    WAVEFORMATEX mFormat{};
    unsigned mBufferFrames = 0;
    unsigned mFramesPerPeriod = 0;
    bool mExclusive = false;
    std::string mDeviceId;
    std::unique_ptr<pv::audio::PcmStream> mStream;
    std::unique_ptr<pv::audio::MixerDevice> mVolume;
    int mVolumeElement = -1;
    int mEndpoint = -1;
    int mCounter = 0;
    std::vector<unsigned char> mPacket;
    std::vector<unsigned char> mZeros;
};

// The Windows 10 form: the shared period is chosen among the device's periods
// and a second OpenRecording of an initialized input succeeds at once.
class WaveRT10Input : public WaveRTInput
{
public:
    bool OpenRecording(WAVEFORMATEX* format, bool exclusive, double latencyMs, int periodFrames) override;
    ~WaveRT10Input() override;

private:
    bool mInitialized = false;
};
