// The MME output's completion: each buffer the device hands back is announced
// to the mixer's observers (notification 3 with its finished header).
#include "DeviceTestSupport.h"
#include "platform/audio/waveapi.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "utilities/Observer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
_tInitMixer Setup48k(int frames)
{
    _tInitMixer setup{};
    setup.bufferCount = 2;
    setup.format.wFormatTag = WAVE_FORMAT_PCM;
    setup.format.nChannels = 2;
    setup.format.nSamplesPerSec = 48000;
    setup.format.wBitsPerSample = 16;
    setup.format.nBlockAlign = 4;
    setup.format.nAvgBytesPerSec = 48000 * 4;
    setup.bufferSize = static_cast<DWORD>(frames * 4);
    return setup;
}

class MMEMixer : public CPCMMixer
{
public:
    explicit MMEMixer(_tInitMixer setup) : CPCMMixer(&setup)
    {
        _tInitMixer copy = setup;
        InitPlayback(&copy);
    }
    ~MMEMixer() override { ShutDownDevices(); }
};

// Reads the header while the device thread delivers it.
class DoneRecorder : public Observer
{
public:
    void Notify(int message, void* data, Observable*) override
    {
        if (message != 3 || data == nullptr)
        {
            ++unexpected;
            return;
        }
        const auto* header = static_cast<const WAVEHDR*>(data);
        lastLength = header->dwBufferLength;
        lastDone = (header->dwFlags & WHDR_DONE) != 0;
        ++done;
    }
    void NotificationsWanted(Observable* from) override { from->RegisterObservations(this, 3, -1); }
    std::atomic<int> done{0};
    std::atomic<int> unexpected{0};
    std::atomic<DWORD> lastLength{0};
    std::atomic<bool> lastDone{false};
};
} // namespace

TEST(WaveOutDoneNotice, EachFinishedBufferIsAnnouncedWithItsHeader)
{
    devicetest::NullDevicesOnly nullDevices;
    MMEMixer mixer(Setup48k(480));
    DoneRecorder recorder;
    mixer.AddObserver(&recorder);
    ASSERT_TRUE(mixer.SetMixerDriverType(kMixerDriverMME, 0, 0, false, 0, true));
    ASSERT_EQ(mixer.IsOpen(), 1);
    // Feed the buffers until the device has handed three back (the limit only guards a hang).
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (recorder.done < 3 && std::chrono::steady_clock::now() < limit)
    {
        mixer.Lock();
        mixer.MixWaveBuffers();
        mixer.Unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    mixer.Close();
    mixer.RemoveObserver(&recorder);
    EXPECT_GE(recorder.done, 3);
    EXPECT_EQ(recorder.unexpected, 0);
    EXPECT_EQ(recorder.lastLength, 480u * 4u);
    EXPECT_TRUE(recorder.lastDone);
}
