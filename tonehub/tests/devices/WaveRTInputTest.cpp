// WaveRT capture on the clocked null device: packets reach the recorder under
// the engine lock, the first four of a shared capture are dropped, and a
// packet flagged silent is still recorded (as zeros of its length).
#include "DeviceTestSupport.h"
#include "support/EngineTestSupport.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/WaveRTInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
class RecordingMixer : public CPCMMixer
{
public:
    explicit RecordingMixer(_tInitMixer* setup) : CPCMMixer(setup) {}
    void ProcessIncomingAudio(bufferType* buffer) override
    {
        if (buffer)
            ++processed;
    }
    int WriteIncomingBuffer(bufferType* buffer, int device, ArmedSourceType type) override
    {
        if (buffer == nullptr)
            return 0;
        ++written;
        frames += static_cast<int>(buffer->frameCount);
        lastDevice = device;
        lastType = type;
        const auto* bytes = static_cast<const unsigned char*>(buffer->data);
        allZero = allZero && std::all_of(bytes, bytes + buffer->byteLength, [](unsigned char b) { return b == 0; });
        return 1;
    }
    std::atomic<int> processed{0};
    std::atomic<int> written{0};
    std::atomic<int> frames{0};
    std::atomic<int> lastDevice{-1};
    std::atomic<int> lastType{-1};
    std::atomic<bool> allZero{true};
};

_tInitMixer CaptureSetup()
{
    _tInitMixer setup{};
    setup.bufferCount = 2;
    setup.format.wFormatTag = WAVE_FORMAT_PCM;
    setup.format.nChannels = 2;
    setup.format.nSamplesPerSec = 48000;
    setup.format.wBitsPerSample = 16;
    setup.format.nBlockAlign = 4;
    setup.format.nAvgBytesPerSec = 192000;
    setup.bufferSize = 1920;
    return setup;
}
} // namespace

TEST(WaveRTInput, CapturesPeriodsAfterDroppingTheFirstFour)
{
    devicetest::NullDevicesOnly nullDevices;
    _tInitMixer setup = CaptureSetup();
    RecordingMixer mixer(&setup);
    auto* input = new WaveRTInput;
    mixer.SetWaveRTInput(0, input);
    ASSERT_TRUE(input->OpenDevice(0));
    WAVEFORMATEX format = setup.format;
    ASSERT_TRUE(input->OpenRecording(&format, false, 40.0, 0));
    EXPECT_EQ(format.nSamplesPerSec, 48000u) << "the null device's mix format";
    WAVEFORMATEX current{};
    ASSERT_TRUE(mixer.GetCurrentWaveRTInputFormat(0, current));
    EXPECT_EQ(current.nBlockAlign, format.nBlockAlign);
    EXPECT_FALSE(mixer.GetCurrentWaveRTInputFormat(1, current));

    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(input->Record());
    EXPECT_TRUE(input->IsRecording());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(input->Stop());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const unsigned period = input->GetFramesPerPeriod();
    ASSERT_GT(period, 0u);
    // Four packets of a period each never reach the recorder.
    EXPECT_NEAR(mixer.frames, seconds * 48000.0 - 4.0 * period, 3.0 * period);
    EXPECT_EQ(mixer.processed, mixer.written);
    EXPECT_EQ(mixer.lastDevice, 0);
    EXPECT_EQ(mixer.lastType, ArmedSourceInputDevice);
    EXPECT_TRUE(mixer.allZero) << "the null device captures silence";
    const int after = mixer.written;
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    EXPECT_EQ(mixer.written, after) << "nothing after Stop";
    double left = 0;
    double right = 0;
    EXPECT_FALSE(mixer.GetWaveRTInputVolume(0, left, right)) << "the null device has no level control";
    mixer.SetWaveRTInput(0, nullptr);
}

TEST(WaveRTInput, ASilentPacketIsRecordedAsZeros)
{
    _tInitMixer setup = CaptureSetup();
    RecordingMixer mixer(&setup);
    WAVEFORMATEX format = setup.format;
    std::vector<unsigned char> noise(480 * 4, 0x5A);
    std::vector<unsigned char> zeros;
    WaveRTInput::DeliverPacket(&mixer, &format, noise.data(), 480, true, 2, zeros);
    EXPECT_EQ(mixer.processed, 1);
    EXPECT_EQ(mixer.written, 1) << "a silent packet still takes its place in the recording";
    EXPECT_EQ(mixer.frames, 480);
    EXPECT_TRUE(mixer.allZero);
    EXPECT_EQ(mixer.lastDevice, 2);
    WaveRTInput::DeliverPacket(&mixer, &format, noise.data(), 480, false, 2, zeros);
    EXPECT_FALSE(mixer.allZero);
}

TEST(WaveRTInput, TheWindows10FormRunsTheChosenPeriodAndOpensOnce)
{
    devicetest::NullDevicesOnly nullDevices;
    _tInitMixer setup = CaptureSetup();
    RecordingMixer mixer(&setup);
    auto* input = new WaveRT10Input;
    mixer.SetWaveRTInput(0, input);
    ASSERT_TRUE(input->OpenDevice(0));
    WAVEFORMATEX format = setup.format;
    ASSERT_TRUE(input->OpenRecording(&format, false, 20.0, 240));
    EXPECT_EQ(input->GetFramesPerPeriod(), 240u);
    EXPECT_EQ(format.wBitsPerSample, 16) << "the requested format where the device takes it";
    WAVEFORMATEX again = setup.format;
    again.nSamplesPerSec = 22050;
    EXPECT_TRUE(input->OpenRecording(&again, false, 20.0, 480)) << "initialized: true at once";
    EXPECT_EQ(input->GetFramesPerPeriod(), 240u);
    mixer.SetWaveRTInput(0, nullptr);
}
