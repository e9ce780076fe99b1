// The ASIO-style driver over a real JACK server that the test starts with its
// dummy back end under a private server name.
#include "DeviceTestSupport.h"
#include "JackServer.h"
#include "TestEnv.h"
#include "platform/winsync.h"
#include "tonehub/mixer/ASIOHost.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "utilities/Observer.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
class AsioMixer : public CPCMMixer
{
public:
    explicit AsioMixer(_tInitMixer setup) : CPCMMixer(&setup)
    {
        _tInitMixer copy = setup;
        InitPlayback(&copy);
        SetAppThreadID(GetCurrentThreadId());
    }
    ~AsioMixer() override { ShutDownDevices(); }
    void MonitorAllInputs() { mMonitoringAllInputs = true; }
    int Mix(MixRequest* request, bool) override
    {
        if (request && request->kind == 1 && request->left && request->right && request->device == 0)
            ++pairMixes;
        return 0;
    }
    int WriteIncomingBuffer(bufferType* buffer, int device, ArmedSourceType) override
    {
        if (device != 0 || buffer == nullptr || buffer->format == nullptr || buffer->format->wFormatTag != 3)
            return 0;
        const auto* samples = static_cast<const float*>(buffer->data);
        float peak = 0.0f;
        for (DWORD i = 0; i < buffer->byteLength / 4; ++i)
            peak = std::max(peak, std::fabs(samples[i]));
        if (peak > inputPeak)
            inputPeak = peak;
        ++inputBlocks;
        return 1;
    }
    std::atomic<int> pairMixes{0};
    std::atomic<int> inputBlocks{0};
    std::atomic<float> inputPeak{0.0f};
};

_tInitMixer AsioSetup()
{
    _tInitMixer setup{};
    setup.device = 0;
    setup.bufferCount = 2;
    setup.format.wFormatTag = WAVE_FORMAT_PCM;
    setup.format.nChannels = 2;
    setup.format.nSamplesPerSec = 48000;
    setup.format.wBitsPerSample = 16;
    setup.format.nBlockAlign = 4;
    setup.format.nAvgBytesPerSec = 192000;
    setup.bufferSize = 1024;
    return setup;
}

// Counts the mixer's format changes and those that came while the driver's
// callback could already mix.
struct FormatWatch : Observer
{
    void NotificationsWanted(Observable* from) override
    {
        from->RegisterObservations(this, kMixerFormatChanged, -1);
    }
    void Notify(int message, void*, Observable*) override
    {
        if (message != kMixerFormatChanged)
            return;
        ++changes;
        if (!ASIOHost::IsStopped())
            ++whileMixing;
    }
    int changes = 0;
    int whileMixing = 0;
};

void PumpUntil(const std::function<bool()>& done, int milliseconds)
{
    auto* messages = juce::MessageManager::getInstance();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!done() && std::chrono::steady_clock::now() < end)
        messages->runDispatchLoopUntil(20);
}
} // namespace

TEST(AsioJack, OpensRunsAndSurvivesABufferSizeChange)
{
    if (!pvtest::haveTool("jackd") || !pvtest::haveTool("jack_bufsize"))
        GTEST_SKIP() << "jackd (package jackd2) is not installed";
    juce::MessageManager::getInstance(); // this thread runs the resets' timers
    pvtest::JackServer server;
    ASSERT_TRUE(server.Running()) << "the test's JACK server did not start";
    FormatWatch formats;
    AsioMixer mixer(AsioSetup());
    mixer.MonitorAllInputs();
    mixer.AddObserver(&formats);

    ASSERT_TRUE(mixer.SetMixerDriverType(kMixerDriverASIO, 0, 0, false, 0, true));
    EXPECT_EQ(mixer.GetAsioOpen(), 1);
    EXPECT_GT(formats.changes, 0);
    EXPECT_EQ(formats.whileMixing, 0) << "the driver's format reached the mixer after its callback began to mix";
    EXPECT_EQ(mixer.AsioQueryPreferredBufferSize(), 256);
    EXPECT_EQ(mixer.AsioQueryPreferredSampleRate(), 48000);
    EXPECT_TRUE(mixer.AsioQuerySupportsSampleRate(48000));
    EXPECT_FALSE(mixer.AsioQuerySupportsSampleRate(44100)) << "the server's rate is fixed";
    EXPECT_EQ(mixer.AsioQueryBitDepth(), 32);
    EXPECT_EQ(mixer.GetFormat().wFormatTag, WAVE_FORMAT_IEEE_FLOAT) << "Float32LSB";
    EXPECT_EQ(mixer.GetFormat().nSamplesPerSec, 48000u);
    EXPECT_EQ(mixer.GetAsioBigEndian(), 0);
    EXPECT_EQ(mixer.GetOutputBufferSize(), 256 * 8);
    EXPECT_FALSE(mixer.AsioOpenControlPanel()) << "no panel";
    char name[64] = {};
    ASSERT_TRUE(mixer.AsioQueryPlayChannelInfo(0, sizeof(name), name));
    EXPECT_STREQ(name, "playback_1/playback_2");
    EXPECT_GE(mixer.AsioQueryNumPlayChannels(), 1);

    // Buffer switches arrive at 48000 / 256 a second; each mixes output pair 0.
    const int before = mixer.pairMixes;
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_NEAR(mixer.pairMixes - before, seconds * 48000.0 / 256.0, 25.0);

    // Input: another client's clicks reach the recorder through input pair 0.
    // A client that plays clicks; its port is "metro:600_bpm".
    server.StartClient({"jack_metro", "-n", "metro", "-b", "600", "-f", "1000", "-A", "0.5", "-D", "50"});
    ASSERT_TRUE(server.WaitForPort("metro:600_bpm", 5000));
    ASSERT_EQ(server.Tool("jack_connect metro:600_bpm Palaveen:in_1"), 0);
    for (int i = 0; i < 100 && mixer.inputPeak < 0.1f; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GT(mixer.inputBlocks, 0);
    EXPECT_GT(mixer.inputPeak, 0.1f);

    // A new buffer size from the server: one reset after 500 ms closes the device.
    ASSERT_EQ(server.Tool("jack_bufsize 512"), 0);
    PumpUntil([&] { return mixer.GetAsioOpen() == 0; }, 4000);
    EXPECT_EQ(mixer.GetAsioOpen(), 0);
    EXPECT_FALSE(mixer.IsAsioResetPending());

    // Opened again it runs with the new size.
    ASSERT_EQ(mixer.Open(), 1);
    EXPECT_EQ(mixer.AsioQueryPreferredBufferSize(), 512);
    EXPECT_EQ(mixer.GetOutputBufferSize(), 512 * 8);
    const int again = mixer.pairMixes;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_GT(mixer.pairMixes, again + 5);
    mixer.Close();
    EXPECT_EQ(mixer.GetAsioOpen(), 0);
    EXPECT_EQ(ASIOHost::GetSamplePosition(), 0) << "no position while stopped";
}

TEST(AsioJack, NoServerMeansTheOpenFailsAndNothingStarts)
{
    setenv("JACK_NO_START_SERVER", "1", 1);
    setenv("JACK_DEFAULT_SERVER", "pvtest-none-running", 1);
    AsioMixer mixer(AsioSetup());
    EXPECT_FALSE(mixer.SetMixerDriverType(kMixerDriverASIO, 0, 0, false, 0, true));
    EXPECT_EQ(mixer.GetAsioOpen(), 0);
    EXPECT_EQ(mixer.IsOpen(), 0);
    unsetenv("JACK_DEFAULT_SERVER");
}

TEST(AsioHost, DriverMessagesAnswers)
{
    struct Case
    {
        std::int32_t selector, value, answer;
    } cases[] = {{kAsioSelectorSupported, 9, 0}, {kAsioSelectorSupported, 10, 1}, {kAsioSelectorSupported, 2, 1},
                 {kAsioEngineVersion, 77, 2},    {kAsioLatenciesChanged, 0, 1},  {kAsioSupportsTimeInfo, 0, 1},
                 {42, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ASIOHost::asioMessages(c.selector, c.value, nullptr, nullptr), c.answer)
            << c.selector << "/" << c.value;
}

TEST(AsioHost, CreatingBuffersNeedsAMixerAndAChannel)
{
    if (GetCurrentMixer() == nullptr)
    {
        EXPECT_EQ(ASIOHost::CreateAsioBuffers(256), -1000);
    }
    AsioMixer mixer(AsioSetup()); // no driver: no channels to open
    ASIOHost::GetState().outputChannels = 0;
    ASIOHost::GetState().inputChannels = 0;
    EXPECT_EQ(ASIOHost::CreateAsioBuffers(256), -998);
}

TEST(AsioHost, SampleTypesGiveTheMixersFormat)
{
    struct Case
    {
        ASIOSampleType type;
        bool known;
        std::uint16_t tag, bits;
        bool bigEndian;
    } cases[] = {
        {ASIOSTInt24LSB, true, 1, 24, false},   {ASIOSTFloat32MSB, true, 3, 32, true},
        {ASIOSTInt32LSB20, true, 1, 32, false}, {ASIOSTInt16MSB, true, 1, 16, true},
        {ASIOSTFloat64LSB, true, 3, 64, false}, {ASIOSTFloat32LSB, true, 3, 32, false},
        {5, false, 0, 0, false},                {28, false, 0, 0, false},
    };
    for (const Case& c : cases)
    {
        std::uint16_t tag = 0;
        std::uint16_t bits = 0;
        bool bigEndian = false;
        ASSERT_EQ(ASIOHost::FormatForSampleType(c.type, tag, bits, bigEndian), c.known) << c.type;
        if (!c.known)
            continue;
        EXPECT_EQ(tag, c.tag) << c.type;
        EXPECT_EQ(bits, c.bits) << c.type;
        EXPECT_EQ(bigEndian, c.bigEndian) << c.type;
    }
}
