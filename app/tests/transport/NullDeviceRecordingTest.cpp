// A recording through the whole engine on the null device: the engine's
// mixing thread, the device clock, the capture device, the record write
// thread, the transport bar and the record button. Each case runs in a child
// process of its own (the engine starts once per process).
#include "CMixMasterBar.h"
#include "MixerTransportEngine.h"
#include "RecordingFakes.h"
#include "RecordingSession.h"
#include "TransportTestSupport.h"

#include "platform/audio/pcm.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/mixer/SoundEngine.h"
#include "tonehub/sounds/CSoundGroup.h"
#include "tonehub/sounds/EngineTempFolder.h"
#include "TestEnv.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

namespace fs = std::filesystem;
using namespace transport;
using namespace recordingfakes;

namespace
{
std::string Soxi(const std::string& option, const std::string& path)
{
    std::string out = pvtest::capture("soxi " + option + " '" + path + "' 2>/dev/null");
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

// One recording: the mixer's format, the track's input channels (0 left, 1
// right, 2 both) and the format the take must have. The null capture device
// runs at 48000 Hz, two channels of 32-bit float; MME opens it in the mixer's
// format, WaveRT takes the device's own.
struct RecordingCase
{
    const char* name;
    MixerDriverType driver;
    DWORD mixerRate;
    WORD mixerChannels;
    int inputChannels;
    int fileType;
    const char* takeType;
    const char* takeRate;
    const char* takeChannels;
    const char* takeBits;
};

const RecordingCase kRecordingCases[] = {
    {"MME", kMixerDriverMME, 44100, 2, 2, kRecordWav, "wav", "44100", "2", "16"},
    {"WaveRTOtherRate", kMixerDriverWaveRT, 44100, 2, 2, kRecordWav, "wav", "48000", "2", "32"},
    {"WaveRTMonoMixerLeftInput", kMixerDriverWaveRT, 48000, 1, 0, kRecordWav, "wav", "48000", "1", "32"},
    {"WaveRTMonoMixerStereoInput", kMixerDriverWaveRT, 22050, 1, 2, kRecordWav, "wav", "48000", "2", "32"},
    // Float from the device, 24-bit FLAC in the file.
    {"WaveRTFlac", kMixerDriverWaveRT, 44100, 2, 2, kRecordFlac, "flac", "48000", "2", "24"},
};

void PrintTo(const RecordingCase& c, std::ostream* out) { *out << c.name; }

class NullDeviceRecording : public ::testing::TestWithParam<RecordingCase>
{
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

void RecordHalfASecond(const RecordingCase& c)
{
    setenv("PALAVEEN_AUDIO", "null", 1);
    pv::audio::SetNullDeviceMode(pv::audio::NullDeviceMode::Always);
    pvtest::IsolatedHome home;
    pvtest::TempDir folder;
    ASSERT_EQ(SoundEngineStartup(nullptr, false, nullptr, nullptr), 1);
    SetTempSndPath(folder.file("peaks").c_str());

    _tInitMixer setup{};
    setup.device = 0;
    setup.bufferCount = 4;
    setup.bufferSize = 441 * 4;
    setup.format.wFormatTag = WAVE_FORMAT_PCM;
    setup.format.nChannels = c.mixerChannels;
    setup.format.nSamplesPerSec = c.mixerRate;
    setup.format.wBitsPerSample = 16;
    setup.format.nBlockAlign = static_cast<WORD>(2 * c.mixerChannels);
    setup.format.nAvgBytesPerSec = c.mixerRate * setup.format.nBlockAlign;
    CPCMMixer mixer(&setup);
    mixer.InitRecording(&setup);
    ASSERT_TRUE(mixer.SetMixerDriverType(c.driver, 0, 40.0, false, 0, true));
    ASSERT_EQ(mixer.IsOpen(), 1);

    auto* group = new CSoundGroup();
    MixerTransportEngine engine(mixer, group);
    transporttest::FakeProject transportProject;
    FakeRecordingProject project;
    project.folder = folder.file("takes") + "/";
    {
        CMixMasterBar bar(engine, transportProject, &mixer);
        RecordingSession session(mixer, bar, project, transportProject.undo);
        bar.SetRecordingSession(&session);

        FakeRecordingTrack track;
        track.name = "Vox";
        track.undo = &transportProject.undo;
        ASSERT_NE(mixer.AddTrack(), nullptr);
        const int number = mixer.GetNumberOfTracks() - 1;
        ASSERT_TRUE(mixer.ArmTrack(number, 0, c.inputChannels));
        track.engine = mixer.GetTrack(number);
        project.tracks.push_back(&track);

        const WAVEFORMATEX base = setup.format;
        RecordingPreferences preferences;
        preferences.recordingFileType = c.fileType;
        const auto started = std::chrono::steady_clock::now();
        ASSERT_TRUE(bar.OnRecordButton(preferences, base));
        EXPECT_TRUE(engine.IsPlaying()) << "the recording starts the transport";
        // The message loop runs the recording timer, which grows the clip to
        // what the write thread has put in the file.
        const auto until = started + std::chrono::seconds(5);
        while (track.grownTo < 500.0 && std::chrono::steady_clock::now() < until)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        const double wallMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        EXPECT_GE(track.grownTo, 500.0) << "the recording reached 500 ms in " << wallMs << " ms";
        EXPECT_FALSE(bar.OnRecordButton(preferences, base));
        EXPECT_FALSE(engine.IsPlaying());
        EXPECT_EQ(mixer.Recording(), 0);
        EXPECT_TRUE(project.messages.empty()) << project.messages.front();

        ASSERT_EQ(project.recorded.size(), 1u);
        const std::string path = project.recorded[0];
        EXPECT_EQ(fs::path(path).filename(), std::string("01 Vox [1].") + c.takeType);
        EXPECT_EQ(Soxi("-t", path), c.takeType);
        EXPECT_EQ(Soxi("-r", path), c.takeRate);
        EXPECT_EQ(Soxi("-c", path), c.takeChannels);
        EXPECT_EQ(Soxi("-b", path), c.takeBits);
        const double fileMs = std::atof(Soxi("-D", path).c_str()) * 1000.0;
        // The device clock paces the input: the take lasts as long as the
        // recording ran, never longer than the time that passed.
        EXPECT_GE(fileMs, 500.0);
        EXPECT_LE(fileMs, wallMs + 50.0);
        EXPECT_NEAR(fileMs, track.grownTo, 250.0) << "the file and the clip the timer grew disagree";

        ASSERT_EQ(track.takes.size(), 1u);
        EXPECT_EQ(track.takes[0].sound, track.recordingClips.at(0).first);
        EXPECT_NEAR(track.takes[0].length, fileMs, 1.0);
        EXPECT_FALSE(track.takes[0].muted);
        EXPECT_EQ(track.PlacedTakes(), 1u);

        // The whole recording is one undo step.
        ASSERT_EQ(transportProject.undo.CanUndo(), 1);
        transportProject.undo.Undo();
        EXPECT_EQ(track.PlacedTakes(), 0u);
        transportProject.undo.Redo();
        EXPECT_EQ(track.PlacedTakes(), 1u);
        bar.SetRecordingSession(nullptr);
    }
    mixer.Stop(0);
    mixer.Close();
    CAudioAtom* atom = group;
    DeleteAtom(&atom);
}
} // namespace

TEST_P(NullDeviceRecording, HalfASecondFromTheInputBecomesATakeUndoneInOneStep)
{
    const RecordingCase c = GetParam();
    const auto inChild = [&] {
        RecordHalfASecond(c);
        std::fflush(nullptr);
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
    };
    EXPECT_EXIT(inChild(), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Drivers, NullDeviceRecording, ::testing::ValuesIn(kRecordingCases),
                         [](const ::testing::TestParamInfo<RecordingCase>& info) { return std::string(info.param.name); });
