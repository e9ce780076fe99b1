// Opening and running the output device on the clocked null device, the open
// count, the driver-type settings and the tracks' meter peaks.
#include "DeviceTestSupport.h"
#include "support/EngineTestSupport.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/mixer/CTrackAudioBuffer.h"
#include "tonehub/mixer/WaveRTOutput.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
_tInitMixer PlaybackSetup(DWORD rate, int frames, WORD bits = 16)
{
    _tInitMixer setup{};
    setup.bufferCount = 2;
    setup.format.wFormatTag = WAVE_FORMAT_PCM;
    setup.format.nChannels = 2;
    setup.format.nSamplesPerSec = rate;
    setup.format.wBitsPerSample = bits;
    setup.format.nBlockAlign = static_cast<WORD>(2 * bits / 8);
    setup.format.nAvgBytesPerSec = rate * setup.format.nBlockAlign;
    setup.bufferSize = static_cast<DWORD>(frames * setup.format.nBlockAlign);
    return setup;
}

// Counts what the device paths hand to the mix pass.
class CountingMixer : public CPCMMixer
{
public:
    explicit CountingMixer(_tInitMixer setup) : CPCMMixer(&setup)
    {
        _tInitMixer copy = setup;
        InitPlayback(&copy);
    }
    ~CountingMixer() override { ShutDownDevices(); }
    int Mix(MixRequest* request, bool) override
    {
        if (request)
        {
            lastKind = request->kind;
            lastDevice = request->device;
        }
        ++mixes;
        return 0;
    }
    std::atomic<int> mixes{0};
    std::atomic<int> lastKind{-1};
    std::atomic<int> lastDevice{-2};
};

class PeakRecorder : public Observer
{
public:
    void Notify(int message, void* data, Observable*) override
    {
        const auto* peaks = static_cast<const float*>(data);
        received.push_back({message, peaks[0], peaks[1]});
    }
    void NotificationsWanted(Observable* from) override { from->RegisterObservations(this, 2, 35, -1); }
    struct Peak
    {
        int code;
        float left;
        float right;
    };
    std::vector<Peak> received;
};
} // namespace

TEST(OutputDevice, WaveRTOnTheNullDevicePullsPeriodsAtItsClockRate)
{
    devicetest::NullDevicesOnly nullDevices;
    CountingMixer mixer(PlaybackSetup(48000, 480));
    enginetest::NotificationRecorder notices({3, 6, 49, 51});
    mixer.AddObserver(&notices);
    ASSERT_TRUE(mixer.SetMixerDriverType(kMixerDriverWaveRT, 0, 40.0, false, 0, true));
    EXPECT_EQ(mixer.IsOpen(), 1);
    EXPECT_EQ(mixer.GetOpenCount(), 1);
    EXPECT_EQ(mixer.GetOutputFormat().nSamplesPerSec, 48000u) << "the null device's mix format";
    EXPECT_EQ(mixer.GetOutputBufferSize(), 480 * mixer.GetOutputFormat().nBlockAlign);
    const auto start = std::chrono::steady_clock::now();
    const int before = mixer.mixes;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const int periods = mixer.mixes - before;
    // 10 ms periods: about 100 a second once the buffer is full.
    EXPECT_NEAR(periods, seconds * 100.0, 8.0);
    EXPECT_EQ(mixer.lastKind, 2);
    EXPECT_EQ(mixer.lastDevice, 0);
    EXPECT_GE(notices.count(3), periods) << "every period is announced";
    mixer.Close();
    EXPECT_EQ(mixer.IsOpen(), 0);
    const int after = mixer.mixes;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(mixer.mixes, after) << "nothing mixes after Close";
    mixer.RemoveObserver(&notices);
}

TEST(OutputDevice, OpenCountKeepsTheDeviceUntilTheLastClose)
{
    devicetest::NullDevicesOnly nullDevices;
    CountingMixer mixer(PlaybackSetup(48000, 480));
    ASSERT_TRUE(mixer.SetMixerDriverType(kMixerDriverWaveRT, 0, 30.0, false, 0, true));
    EXPECT_EQ(mixer.Open(), 1);
    EXPECT_EQ(mixer.GetOpenCount(), 2);
    mixer.Close();
    EXPECT_EQ(mixer.IsOpen(), 1);
    mixer.Close();
    EXPECT_EQ(mixer.IsOpen(), 0);
    mixer.Close();
    EXPECT_EQ(mixer.GetOpenCount(), 0);
}

TEST(OutputDevice, WaveRTWithoutEndpointsFailsCleanly)
{
    devicetest::AlsaConfig config("pcm.pvtest_hidden { type null }\n");
    CountingMixer mixer(PlaybackSetup(48000, 480));
    enginetest::NotificationRecorder notices({6, 49, 51});
    mixer.AddObserver(&notices);
    EXPECT_FALSE(mixer.SetMixerDriverType(kMixerDriverWaveRT, 0, 30.0, false, 0, true));
    EXPECT_EQ(mixer.IsOpen(), 0);
    ASSERT_EQ(notices.received.size(), 3u);
    EXPECT_EQ(notices.received[0].first, 6);
    EXPECT_EQ(notices.received[1].first, 49);
    EXPECT_EQ(notices.received[2].first, 51);
    mixer.RemoveObserver(&notices);
}

TEST(OutputDevice, AnExtraEndpointThatFailsOnlyDisablesItsBusses)
{
    devicetest::AlsaConfig config(R"(
pcm.pvsink { type null }
pcm.pvtest_main { type linear slave { pcm "pvsink" format S16_LE } hint { show on description "Main Out" } }
pcm.pvtest_gone { type hw card 97 hint { show on description "Gone Out" } }
)");
    CountingMixer mixer(PlaybackSetup(48000, 480));
    CPCMTrack* mainBus = mixer.AddOutputBus();
    CPCMTrack* goneBus = mixer.AddOutputBus();
    ASSERT_NE(goneBus, nullptr);
    mainBus->SetOutputPair(-1);
    goneBus->SetOutputPair(1);
    ASSERT_TRUE(mixer.SetMixerDriverType(kMixerDriverWaveRT, 0, 30.0, false, 0, true));
    EXPECT_EQ(mixer.IsOpen(), 1) << "the main endpoint plays on";
    ASSERT_NE(mainBus->GetTrackBuffer(), nullptr);
    EXPECT_FALSE(mainBus->GetTrackBuffer()->IsDisabled());
    EXPECT_TRUE(goneBus->GetTrackBuffer()->IsDisabled());
    mixer.Close();
    EXPECT_EQ(mixer.IsOpen(), 0);
}

TEST(OutputDevice, DriverTypeSettingsWithoutOpening)
{
    devicetest::NullDevicesOnly nullDevices;
    CountingMixer mixer(PlaybackSetup(48000, 480));
    EXPECT_FALSE(mixer.SetMixerDriverType(kMixerDriverWaveRT, 3, 20.0, false, 480, false));
    EXPECT_EQ(mixer.GetMixerDriverType(), kMixerDriverWaveRT);
    EXPECT_DOUBLE_EQ(mixer.GetWaveRTLatency(), 20.0);
    EXPECT_FALSE(mixer.GetWaveRTExclusive());
    EXPECT_EQ(mixer.GetWaveRTPeriod(), 480);
    EXPECT_EQ(mixer.IsOpen(), 0);
    EXPECT_DOUBLE_EQ(mixer.SoundDeviceLatency(), 20.0);

    EXPECT_FALSE(mixer.SetMixerDriverType(kMixerDriverASIO, -1, 0, false, 0, true));
    EXPECT_FALSE(mixer.SetMixerDriverType(kMixerDriverWaveRT, -1, 0, false, 0, true));
    EXPECT_EQ(mixer.GetMixerDriverType(), kMixerDriverWaveRT) << "refused types change nothing";
    EXPECT_FALSE(mixer.SetMixerDriverType(static_cast<MixerDriverType>(7), 0, 0, false, 0, true));
    EXPECT_FALSE(mixer.SetMixerDriverType(kMixerDriverMME, 0, 0, false, 0, false));
    EXPECT_EQ(mixer.GetMixerDriverType(), kMixerDriverMME);
    // Two buffers of 1920 bytes at 192000 bytes a second.
    EXPECT_EQ(mixer.Latency(), 20);
}

TEST(OutputDevice, MMEBuffersCycleThroughTheNullDevice)
{
    devicetest::NullDevicesOnly nullDevices;
    CountingMixer mixer(PlaybackSetup(48000, 480));
    ASSERT_TRUE(mixer.SetMixerDriverType(kMixerDriverMME, 0, 0, false, 0, true));
    ASSERT_EQ(mixer.IsOpen(), 1);
    EXPECT_NE(mixer.GetWaveOutHandle(0), nullptr);
    EXPECT_EQ(mixer.GetPlaybackMixerID(), 0);
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(250))
    {
        mixer.Lock();
        mixer.MixWaveBuffers();
        mixer.Unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Two 10 ms buffers: each is mixed again once the device hands it back.
    EXPECT_NEAR(mixer.mixes, 25 + 2, 8);
    EXPECT_EQ(mixer.lastKind, 0);
    mixer.Close();
    EXPECT_EQ(mixer.IsOpen(), 0);
    EXPECT_EQ(mixer.GetWaveOutHandle(0), nullptr);
}

TEST(OutputDevice, SharedPeriodChoiceAmongTheDevicePeriods)
{
    struct Case
    {
        int minimum, maximum, fundamental, requested, chosen;
    } cases[] = {
        {96, 480, 48, 100, 96}, {96, 480, 48, 120, 96}, {96, 480, 48, 130, 144},
        {96, 480, 48, 1000, 480}, {96, 480, 0, 300, 96}, {500, 480, 48, 300, 500},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WaveRT10Output::ChooseSharedPeriod(c.minimum, c.maximum, c.fundamental, c.requested), c.chosen)
            << c.requested;
}

TEST(MeterPeaks, OneNoticePerDeviceBufferWithThePeakOfThatBuffer)
{
    auto mixer = enginetest::makeMixer(48000, 512);
    CPCMTrack* track = mixer->AddTrack();
    ASSERT_NE(track, nullptr);
    PeakRecorder peaks;
    track->AddObserver(&peaks);
    std::vector<float> block(200, 0.0f);
    for (int b = 0; b < 11; ++b)
    {
        std::fill(block.begin(), block.end(), 0.0f);
        if (b == 3)
            block[2 * 10] = -0.5f; // frame 310, left
        if (b == 7)
            block[2 * 5 + 1] = 0.8f; // frame 705, right
        mixer->MixCallback(block.data(), 100, track);
    }
    ASSERT_EQ(peaks.received.size(), 2u);
    EXPECT_EQ(peaks.received[0].code, 2);
    EXPECT_FLOAT_EQ(peaks.received[0].left, 0.5f);
    EXPECT_FLOAT_EQ(peaks.received[0].right, 0.0f);
    EXPECT_FLOAT_EQ(peaks.received[1].left, 0.0f);
    EXPECT_FLOAT_EQ(peaks.received[1].right, 0.8f);

    // A silent track keeps the rate: 1100 + 948 frames reach 2048.
    mixer->MixCallbackSilence(948, track);
    ASSERT_EQ(peaks.received.size(), 4u);
    EXPECT_FLOAT_EQ(peaks.received[3].left, 0.0f);

    track->SetArmed(1, 0, 2);
    mixer->MixCallbackSilence(512, track);
    ASSERT_EQ(peaks.received.size(), 5u);
    EXPECT_EQ(peaks.received[4].code, 35) << "an armed audio track";
    track->RemoveObserver(&peaks);
}
