// Recordings through the engine's JACK path: a private jackd with the dummy
// back end, the engine as one client and a second client (jack_play.py)
// playing a sox-made sweep into the engine's first input pair. Every take,
// read back with sox, must be a stretch of the source sample for sample:
// nothing lost, doubled or changed between the input and the file, across
// loop passes too. Each case runs in a child process of its own (the engine
// starts once per process).
#include "CMixMasterBar.h"
#include "MixerTransportEngine.h"
#include "../RecordingFakes.h"
#include "RecordingSession.h"
#include "../TransportTestSupport.h"

#include "JackServer.h"
#include "TestEnv.h"
#include "platform/winsync.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/mixer/SoundEngine.h"
#include "tonehub/sounds/CSoundGroup.h"
#include "tonehub/sounds/EngineTempFolder.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace transport;
using namespace recordingfakes;

namespace
{
constexpr int kRate = 48000;

// Interleaved stereo float samples of a file, converted by sox.
std::vector<float> ReadStereoFloat(const std::string& path, const std::string& raw)
{
    if (pvtest::run("sox '" + path + "' -t f32 -c 2 '" + raw + "' 2>/dev/null") != 0)
        return {};
    const std::string bytes = pvtest::readFile(raw);
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

// The frame of the source where the recording's frame `at` starts a match of
// 64 frames; -1 when it matches nowhere.
long FindInSource(const std::vector<float>& source, const std::vector<float>& take, size_t at)
{
    const size_t frames = source.size() / 2;
    const size_t probe = 64;
    if (take.size() / 2 < at + probe)
        return -1;
    for (size_t k = 0; k + probe <= frames; ++k)
    {
        bool same = true;
        for (size_t i = 0; i < probe * 2 && same; ++i)
            same = std::fabs(source[2 * k + i] - take[2 * at + i]) <= 1e-6f;
        if (same)
            return static_cast<long>(k);
    }
    return -1;
}

// Frames of the take from `at` on that differ from the source from `k` on.
size_t CountDifferences(const std::vector<float>& source, long k, const std::vector<float>& take, size_t at)
{
    size_t differ = 0;
    for (size_t i = 2 * at, j = 2 * static_cast<size_t>(k); i < take.size(); ++i, ++j)
        if (j >= source.size() || std::fabs(source[j] - take[i]) > 1e-6f)
            ++differ;
    return differ;
}

struct JackCase
{
    const char* name;
    bool loop;        // loop 0–500 ms: passes become takes
    bool punch;       // punch 300–700 ms
    double recordMs;  // how long the record button stays down
    size_t takes;     // takes at the end
    double takeMs;    // length of the first take (0: as long as the recording ran)
};

const JackCase kJackCases[] = {
    {"SingleTake", false, false, 600.0, 1, 0.0},
    {"LoopPasses", true, false, 1300.0, 3, 500.0},
    {"PunchIn", false, true, 900.0, 1, 400.0},
};

void PrintTo(const JackCase& c, std::ostream* out) { *out << c.name; }

class JackRecording : public ::testing::TestWithParam<JackCase>
{
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

void PumpFor(const std::function<bool()>& done, int milliseconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!done() && std::chrono::steady_clock::now() < until)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
}

void RecordFromJack(const JackCase& c)
{
    pvtest::TempDir folder;
    const std::string source = folder.file("source.wav");
    // Four seconds of two sweeps, one per channel: every 64-frame stretch is unique.
    ASSERT_EQ(pvtest::run("sox -n -r 48000 -c 2 -e floating-point -b 32 '" + source +
                          "' synth 4 sine 100-9000 sine 7000-150 vol 0.5"),
              0);
    const std::vector<float> sourceSamples = ReadStereoFloat(source, folder.file("source.raw"));
    ASSERT_EQ(sourceSamples.size(), static_cast<size_t>(4 * kRate * 2));

    pvtest::JackServer server(kRate, 256);
    ASSERT_TRUE(server.Running()) << "the test's JACK server did not start";
    pvtest::IsolatedHome home;
    ASSERT_EQ(SoundEngineStartup(nullptr, false, nullptr, nullptr), 1);
    SetTempSndPath(folder.file("peaks").c_str());

    _tInitMixer setup{};
    setup.device = 0;
    setup.bufferCount = 2;
    setup.bufferSize = 1024;
    setup.format.wFormatTag = WAVE_FORMAT_PCM;
    setup.format.nChannels = 2;
    setup.format.nSamplesPerSec = kRate;
    setup.format.wBitsPerSample = 16;
    setup.format.nBlockAlign = 4;
    setup.format.nAvgBytesPerSec = kRate * 4;
    CPCMMixer mixer(&setup);
    _tInitMixer playback = setup;
    mixer.InitPlayback(&playback);
    mixer.InitRecording(&setup);
    mixer.SetAppThreadID(GetCurrentThreadId());
    // The driver makes input ports for the inputs armed tracks record.
    ASSERT_NE(mixer.AddTrack(), nullptr);
    const int number = mixer.GetNumberOfTracks() - 1;
    ASSERT_TRUE(mixer.ArmTrack(number, 0, 2));
    ASSERT_TRUE(mixer.SetMixerDriverType(kMixerDriverASIO, 0, 0, false, 0, true));
    ASSERT_EQ(mixer.IsOpen(), 1);
    ASSERT_TRUE(server.WaitForPort("Palaveen:in_1", 2000));

    auto* group = new CSoundGroup();
    MixerTransportEngine engine(mixer, group);
    transporttest::FakeProject transportProject;
    FakeRecordingProject project;
    project.folder = folder.file("takes") + "/";
    {
        CMixMasterBar bar(engine, transportProject, &mixer);
        RecordingSession session(mixer, bar, project, transportProject.undo);
        bar.SetRecordingSession(&session);
        if (c.loop)
            bar.SetLoopRegion(0.0, 500.0, true);
        if (c.punch)
            bar.SetPunchRange(300.0, 700.0);

        FakeRecordingTrack track;
        track.name = "Jack In";
        track.undo = &transportProject.undo;
        track.engine = mixer.GetTrack(number);
        project.tracks.push_back(&track);

        // The player runs through the whole recording; the recording starts
        // once its first frames have gone out.
        const std::string mark = folder.file("started");
        const std::string player = pvtest::testDataDir() + "/../app/tests/transport/devices/jack_play.py";
        const int playerPid = server.StartClient({"/usr/bin/python3", player, folder.file("source.raw"),
                                                  "Palaveen:in_1", "Palaveen:in_2", mark});
        ASSERT_GT(playerPid, 0);
        PumpFor([&] { return fs::exists(mark); }, 10000);
        ASSERT_TRUE(fs::exists(mark)) << "the player did not start";

        RecordingPreferences preferences;
        const WAVEFORMATEX base = mixer.GetFormat();
        const auto started = std::chrono::steady_clock::now();
        ASSERT_TRUE(bar.OnRecordButton(preferences, base));
        PumpFor([] { return false; }, static_cast<int>(c.recordMs));
        if (c.loop)
        {
            ASSERT_TRUE(session.WaitForPreparedPasses(2000));
        }
        const double wallMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        ASSERT_LT(wallMs, 3000.0) << "the source ran out before the recording ended";
        EXPECT_FALSE(bar.OnRecordButton(preferences, base));
        EXPECT_EQ(mixer.Recording(), 0);
        EXPECT_TRUE(project.messages.empty()) << project.messages.front();
        EXPECT_EQ(session.MissedPassCount(), 0);
        EXPECT_EQ(pvtest::WaitProcess(playerPid, 10000), 0) << "the player failed";

        ASSERT_EQ(track.takes.size(), c.takes);
        ASSERT_EQ(project.recorded.size(), c.takes);
        // The takes one after the other are one stretch of the source: the
        // first frame that carries the signal fixes where (the latency between
        // the input and the file), every later frame must follow it.
        std::vector<float> joined;
        for (size_t i = 0; i < project.recorded.size(); ++i)
        {
            const std::string path = project.recorded[i]; // in the order they were recorded
            const std::vector<float> take = ReadStereoFloat(path, folder.file("take.raw"));
            ASSERT_FALSE(take.empty()) << path;
            const double takeMs = 1000.0 * static_cast<double>(take.size() / 2) / kRate;
            if (i == 0)
            {
                EXPECT_NEAR(takeMs, c.takeMs > 0.0 ? c.takeMs : wallMs, c.takeMs > 0.0 ? 1.0 : 150.0) << path;
            }
            if (c.loop && i + 1 < project.recorded.size())
            {
                EXPECT_NEAR(takeMs, 500.0, 1.0) << "a whole pass: " << path;
            }
            joined.insert(joined.end(), take.begin(), take.end());
        }
        size_t first = 0;
        while (first < joined.size() / 2 && joined[2 * first] == 0.0f && joined[2 * first + 1] == 0.0f)
            ++first;
        const long k = FindInSource(sourceSamples, joined, first + 1);
        ASSERT_GE(k, 0) << "the recording holds no stretch of the source";
        EXPECT_EQ(CountDifferences(sourceSamples, k, joined, first + 1), 0u);
        if (c.punch || c.loop)
        {
            EXPECT_EQ(first, 0u) << "the source played throughout, so the take starts with it";
        }
        bar.SetRecordingSession(nullptr);
    }
    mixer.Stop(0);
    mixer.Close();
    CAudioAtom* atom = group;
    DeleteAtom(&atom);
}
} // namespace

TEST_P(JackRecording, TakesHoldTheSourceSampleForSample)
{
    if (!pvtest::haveTool("jackd") || !pvtest::haveTool("sox"))
        GTEST_SKIP() << "jackd (package jackd2) or sox is not installed";
    if (pvtest::run("/usr/bin/python3 -c 'import jack' 2>/dev/null") != 0)
        GTEST_SKIP() << "the JACK client for Python (package python3-jack-client) is not installed";
    const JackCase c = GetParam();
    const auto inChild = [&] {
        RecordFromJack(c);
        std::fflush(nullptr);
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
    };
    EXPECT_EXIT(inChild(), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, JackRecording, ::testing::ValuesIn(kJackCases),
                         [](const ::testing::TestParamInfo<JackCase>& info) { return std::string(info.param.name); });
