// The transport bar's timers: the play marks move once per new column and are
// reset when playback ends; the device watch runs on timer 558 and re-arms it;
// the housekeeping tick; opening the devices with an unknown driver type.
#include "../../../tonehub/tests/recording/RecordingTestSupport.h"
#include "TransportTimers.h"

#include "tonehub/mixer/CPCMMixer.h"

#include "object/KYRGuiObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using transport::TransportTimers;

struct Mark : transport::IPlayMarkAnimated
{
    bool wants = true;
    int width = 100;
    double fraction = 0;
    std::vector<std::pair<int, int>> moves;
    int resets = 0;
    bool WantsPlayMark() override { return wants; }
    int GetPlayMarkWidth() override { return width; }
    double GetPlayFraction() override { return fraction; }
    void MovePlayMark(int previous, int x) override { moves.emplace_back(previous, x); }
    void ResetPlayMark() override { ++resets; }
};

struct Host : transport::ITransportTimersHost
{
    int ticks = 0;
    std::vector<std::string> errors;
    void Housekeeping() override { ++ticks; }
    void ShowError(const char* body, const char*) override { errors.push_back(body); }
};

struct WatchHost : transport::IDeviceWatchHost
{
    transport::DeviceCounts counts{1, 1, 1, 1};
    int queries = 0, midiReopens = 0, surfaces = 0;
    transport::DeviceCounts QueryDeviceCounts() override
    {
        ++queries;
        return counts;
    }
    bool WarnOnDeviceChange() override { return false; }
    bool ShowDeviceWarning(const char*, const char*) override { return false; }
    bool IsRecording() override { return false; }
    void EndRecording() override {}
    bool CloseArmedInputs() override { return false; }
    void ReopenArmedInputs() override {}
    void RefindSavedAudioDevices() override {}
    bool SavedMidiInputPresent() override { return false; }
    void ReopenMidiDevices() override { ++midiReopens; }
    void RefreshControlSurfaces() override { ++surfaces; }
    std::vector<std::string> OutputBusDevices() override { return {}; }
    std::vector<std::string> PlaybackDeviceNames() override { return {}; }
    void ResetOutputBusDevice(int) override {}
};
} // namespace

TEST(TransportTimers, PlayMarksMoveOncePerColumnAndResetAtStop)
{
    KYRGuiObject owner(10, 10);
    TransportTimers timers(owner, nullptr);
    Mark a, b;
    b.wants = false;
    timers.AddAnimated(&a);
    timers.AddAnimated(&a);
    timers.AddAnimated(&b);
    EXPECT_EQ(timers.GetAnimatedCount(), 2);
    timers.PlaybackStarted();
    EXPECT_TRUE(owner.isTimerRunning(TransportTimers::kPlayMarkTimer));

    struct Step
    {
        double fraction;
        int x;
    };
    // x = (int)(width × fraction) modulo the width.
    const Step steps[] = {{0.0, 0}, {0.255, 25}, {0.259, 25}, {1.5, 50}, {2.0, 0}};
    std::vector<std::pair<int, int>> expected;
    int last = -1;
    for (const Step& s : steps)
    {
        a.fraction = s.fraction;
        EXPECT_TRUE(timers.OnTimer(TransportTimers::kPlayMarkTimer, true));
        if (s.x != last)
            expected.emplace_back(last, s.x);
        last = s.x;
    }
    EXPECT_EQ(a.moves, expected);
    EXPECT_TRUE(b.moves.empty()) << "an object that does not want marks is left alone";

    a.width = 0;
    a.fraction = 0.7;
    timers.OnTimer(TransportTimers::kPlayMarkTimer, true);
    EXPECT_EQ(a.moves.size(), expected.size()) << "no width, no mark";

    timers.OnTimer(TransportTimers::kPlayMarkTimer, false);
    EXPECT_FALSE(owner.isTimerRunning(TransportTimers::kPlayMarkTimer));
    EXPECT_EQ(a.resets, 1);
    EXPECT_EQ(b.resets, 1);
    // After a reset the next mark starts from no previous column.
    a.width = 100;
    a.fraction = 0.1;
    timers.OnTimer(TransportTimers::kPlayMarkTimer, true);
    EXPECT_EQ(a.moves.back(), std::make_pair(-1, 10));
    timers.RemoveAnimated(&a);
    EXPECT_EQ(timers.GetAnimatedCount(), 1);
}

TEST(TransportTimers, DeviceWatchAndHousekeepingRunOnTheOwnersTimers)
{
    KYRGuiObject owner(10, 10);
    Host host;
    WatchHost watchHost;
    TransportTimers timers(owner, &host);
    timers.Start();
    EXPECT_FALSE(owner.isTimerRunning(TransportTimers::kDeviceWatchTimer)) << "no watch without its host";
    EXPECT_TRUE(owner.isTimerRunning(TransportTimers::kHousekeepingTimer));

    timers.SetDeviceWatchHost(&watchHost);
    timers.Start();
    EXPECT_TRUE(owner.isTimerRunning(TransportTimers::kDeviceWatchTimer));
    const int queries = watchHost.queries;
    watchHost.counts.midiIn = 2;
    EXPECT_TRUE(timers.OnTimer(TransportTimers::kDeviceWatchTimer, false));
    EXPECT_EQ(watchHost.queries, queries + 1);
    EXPECT_EQ(watchHost.midiReopens, 1) << "the lost MIDI input is reopened";
    EXPECT_EQ(watchHost.surfaces, 1);
    EXPECT_TRUE(owner.isTimerRunning(TransportTimers::kDeviceWatchTimer)) << "re-armed after the look";
    EXPECT_EQ(owner.getTimerInterval(TransportTimers::kDeviceWatchTimer), transport::DeviceWatch::kIntervalMs);

    EXPECT_TRUE(timers.OnTimer(TransportTimers::kHousekeepingTimer, false));
    EXPECT_TRUE(timers.OnTimer(TransportTimers::kHousekeepingTimer, true));
    EXPECT_EQ(host.ticks, 2);
    EXPECT_FALSE(timers.OnTimer(556, true)) << "other timers are not the set's";

    timers.Stop();
    for (int id : {TransportTimers::kDeviceWatchTimer, TransportTimers::kHousekeepingTimer,
                   TransportTimers::kPlayMarkTimer})
        EXPECT_FALSE(owner.isTimerRunning(id)) << id;
}

TEST(TransportTimers, AudioDevicesOpenOnTheNullDeviceAndCloseAgain)
{
    _tInitMixer setup = rectest::MixerSetup();
    CPCMMixer mixer(&setup);
    Host host;
    // A driver type the mixer does not know opens nothing and says so.
    EXPECT_FALSE(transport::OpenAudioDevices(mixer, 7, setup, &host));
    EXPECT_FALSE(mixer.IsOpen());
    EXPECT_EQ(host.errors, std::vector<std::string>{"Err_NoOpenPlaybackDevice"});

    ASSERT_TRUE(transport::OpenAudioDevices(mixer, 0, setup, &host));
    EXPECT_TRUE(mixer.IsOpen());
    EXPECT_EQ(host.errors.size(), 1u);
    int ended = 0;
    transport::CloseAudioDevices(mixer, [&] { ++ended; });
    EXPECT_FALSE(mixer.IsOpen());
    EXPECT_EQ(ended, 0) << "nothing was recording";
}

TEST(TransportTimers, TheMixerAnswersTheDeviceWatch)
{
    struct Program : transport::IDeviceWatchProgram
    {
        std::string midiInput;
        std::vector<std::pair<int, int>> indices;
        bool WarnOnDeviceChange() override { return false; }
        bool ShowDeviceWarning(const char*, const char*) override { return false; }
        bool IsRecording() override { return false; }
        void EndRecording() override {}
        bool CloseTrackInputs() override { return false; }
        std::string SavedRecordingDevice() override { return "no such recording device"; }
        std::string SavedPlaybackDevice() override { return "no such playback device"; }
        void SetSavedDeviceIndices(int r, int p) override { indices.emplace_back(r, p); }
        std::string SavedMidiInput() override { return midiInput; }
        void RefreshControlSurfaces() override {}
        std::vector<std::string> OutputBusDevices() override { return {}; }
        void ResetOutputBusDevice(int) override {}
    } program;
    _tInitMixer setup = rectest::MixerSetup();
    CPCMMixer mixer(&setup);
    transport::MixerDeviceWatchHost host(mixer, program);
    const transport::DeviceCounts counts = host.QueryDeviceCounts();
    EXPECT_EQ(counts.playback, mixer.QueryNumPlaybackDevices(kMixerDriverMME));
    EXPECT_EQ(counts.midiIn, mixer.QueryNumMidiInDevices());
    EXPECT_EQ(static_cast<int>(host.PlaybackDeviceNames().size()), counts.playback);
    EXPECT_TRUE(host.SavedMidiInputPresent()) << "no saved input is never lost";
    program.midiInput = "no such MIDI input";
    EXPECT_FALSE(host.SavedMidiInputPresent());
    host.RefindSavedAudioDevices();
    EXPECT_TRUE(program.indices.empty()) << "devices not found keep their indices";
}
