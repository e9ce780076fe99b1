// A recording of a MIDI input through the ALSA sequencer: a virtual port
// that mido opens (alsa_midi_play.py) plays notes into the engine while the
// arrangement records the armed MIDI track on the running engine (null audio
// device). Without the sequencer (no /dev/snd/seq, module snd-seq) the test
// is skipped and says so.
#include "CMixMasterBar.h"
#include "MixerTransportEngine.h"
#include "../RecordingFakes.h"
#include "RecordingSession.h"
#include "../TransportTestSupport.h"

#include "ChildProcess.h"
#include "TestEnv.h"
#include "platform/audio/pcm.h"
#include "platform/midiin.h"
#include "tonehub/midi/CMidiSound.h"
#include "tonehub/midi/MidiEvent.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/mixer/SoundEngine.h"
#include "tonehub/sounds/CSoundGroup.h"
#include "tonehub/sounds/EngineTempFolder.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace transport;
using namespace recordingfakes;

namespace
{
// Why the sequencer cannot be used here; empty when it can.
std::string SequencerUnavailable()
{
    const int fd = ::open("/dev/snd/seq", O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return "the ALSA sequencer (/dev/snd/seq, kernel module snd-seq) is not available: " +
               std::string(std::strerror(errno));
    ::close(fd);
    if (pvtest::run("/usr/bin/python3 -c 'import mido, rtmidi' 2>/dev/null") != 0)
        return "mido with its rtmidi back end (python3-mido, python3-rtmidi) is not installed";
    return {};
}

void Pump(const std::function<bool()>& done, int milliseconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!done() && std::chrono::steady_clock::now() < until)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
}

// The input device whose name holds the port's name; -1 when none.
int FindInput(const std::string& port)
{
    const UINT count = midiInGetNumDevs();
    for (UINT i = 0; i < count; ++i)
    {
        MIDIINCAPSA caps{};
        if (midiInGetDevCapsA(i, &caps, sizeof caps) == MMSYSERR_NOERROR &&
            std::string(caps.szPname).find(port) != std::string::npos)
            return static_cast<int>(i);
    }
    return -1;
}

void RecordFromVirtualPort()
{
    setenv("PALAVEEN_AUDIO", "null", 1);
    pv::audio::SetNullDeviceMode(pv::audio::NullDeviceMode::Always);
    pvtest::IsolatedHome home;
    pvtest::TempDir folder;
    const std::string ready = folder.file("ready");
    const std::string go = folder.file("go");
    const std::string script = pvtest::testDataDir() + "/../app/tests/transport/devices/alsa_midi_play.py";
    pvtest::ChildProcess player({"/usr/bin/python3", script, "pvtest-keys", ready, go, "60", "64", "67"},
                                folder.file("player.log"));
    ASSERT_GT(player.Pid(), 0);
    Pump([&] { return fs::exists(ready); }, 10000);
    ASSERT_TRUE(fs::exists(ready)) << pvtest::readFile(folder.file("player.log"));

    ASSERT_EQ(SoundEngineStartup(nullptr, false, nullptr, nullptr), 1);
    SetTempSndPath(folder.file("peaks").c_str());
    _tInitMixer setup{};
    setup.device = 0;
    setup.bufferCount = 4;
    setup.bufferSize = 441 * 4;
    setup.format.wFormatTag = WAVE_FORMAT_PCM;
    setup.format.nChannels = 2;
    setup.format.nSamplesPerSec = 44100;
    setup.format.wBitsPerSample = 16;
    setup.format.nBlockAlign = 4;
    setup.format.nAvgBytesPerSec = 44100 * 4;
    CPCMMixer mixer(&setup);
    mixer.InitRecording(&setup);
    ASSERT_TRUE(mixer.SetMixerDriverType(kMixerDriverMME, 0, 40.0, false, 0, true));
    const int input = FindInput("pvtest-keys");
    ASSERT_GE(input, 0) << "the virtual port is not among the MIDI inputs";
    ASSERT_TRUE(mixer.OpenMidiDevice(input));

    auto* group = new CSoundGroup();
    MixerTransportEngine engine(mixer, group);
    transporttest::FakeProject transportProject;
    FakeRecordingProject project;
    project.folder = folder.file("takes") + "/";
    {
        CMixMasterBar bar(engine, transportProject, &mixer);
        RecordingSession session(mixer, bar, project, transportProject.undo);
        bar.SetRecordingSession(&session);
        FakeMidiTrack keys;
        ASSERT_NE(mixer.AddMidiTrack(), nullptr);
        const int number = mixer.GetNumberOfTracks() - 1;
        ASSERT_TRUE(mixer.ArmTrack(number, input, -1));
        keys.engine = mixer.GetTrack(number);
        project.midiTracks.push_back(&keys);

        RecordingPreferences preferences;
        ASSERT_TRUE(bar.OnRecordButton(preferences, setup.format));
        pvtest::writeFile(go, "");
        int played = -1;
        Pump([&] { return (played = player.Wait(0)) >= 0; }, 10000);
        EXPECT_EQ(played, 0) << "the player did not finish";
        Pump([] { return false; }, 200);
        EXPECT_FALSE(bar.OnRecordButton(preferences, setup.format));

        ASSERT_EQ(keys.takes.size(), 1u);
        CMidiSound* sound = keys.takes[0].first;
        std::vector<int> notesOn;
        for (int i = 0; i < sound->GetMidiEventList()->NumNodes(); ++i)
            if (_tMIDIEvent* e = sound->GetMidiEventByIndex(i);
                e && (e->message & 0xF0) == 0x90 && ((e->message >> 16) & 0x7F) > 0)
                notesOn.push_back(static_cast<int>((e->message >> 8) & 0x7F));
        EXPECT_EQ(notesOn, (std::vector<int>{60, 64, 67}));
        project.midiTracks.clear();
        bar.SetRecordingSession(nullptr);
    }
    mixer.Stop(0);
    mixer.Close();
    mixer.CloseMidiDevices();
    CAudioAtom* atom = group;
    DeleteAtom(&atom);
}
} // namespace

TEST(AlsaMidiRecording, NotesFromAVirtualPortBecomeTheTake)
{
    const std::string why = SequencerUnavailable();
    if (!why.empty())
        GTEST_SKIP() << why;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto inChild = [] {
        RecordFromVirtualPort();
        std::fflush(nullptr);
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
    };
    EXPECT_EXIT(inChild(), ::testing::ExitedWithCode(0), "");
}
