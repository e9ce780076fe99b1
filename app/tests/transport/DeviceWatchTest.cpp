// The device watch: which warning a count change shows, what a recording or
// an armed input does about it, MIDI inputs lost and output busses whose
// device went away.
#include "DeviceWatch.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace transport;

namespace
{
struct Host : IDeviceWatchHost
{
    DeviceCounts counts{2, 2, 1, 1};
    bool warn = true, recording = false, inputsOpen = true, midiPresent = true, throwOnQuery = false;
    std::vector<std::string> warnings;
    int ended = 0, reopenedInputs = 0, refound = 0, midiReopened = 0, surfaces = 0;
    std::vector<std::string> busDevices{"hw:A", "hw:B", ""};
    std::vector<std::string> playbackNames{"hw:A", "hw:B"};
    std::vector<int> resetBusses;

    DeviceCounts QueryDeviceCounts() override
    {
        if (throwOnQuery)
            throw std::runtime_error("device scan failed");
        return counts;
    }
    bool WarnOnDeviceChange() override { return warn; }
    bool ShowDeviceWarning(const char* body, const char*) override
    {
        warnings.push_back(body);
        return false;
    }
    bool IsRecording() override { return recording; }
    void EndRecording() override { ++ended; }
    bool CloseArmedInputs() override { return inputsOpen; }
    void ReopenArmedInputs() override { ++reopenedInputs; }
    void RefindSavedAudioDevices() override { ++refound; }
    bool SavedMidiInputPresent() override { return midiPresent; }
    void ReopenMidiDevices() override { ++midiReopened; }
    void RefreshControlSurfaces() override { ++surfaces; }
    std::vector<std::string> OutputBusDevices() override { return busDevices; }
    std::vector<std::string> PlaybackDeviceNames() override { return playbackNames; }
    void ResetOutputBusDevice(int bus) override { resetBusses.push_back(bus); }
};
} // namespace

TEST(DeviceWatch, WarningByWhatChanged)
{
    struct Case
    {
        DeviceCounts now;
        const char* key;
    } cases[] = {
        {{2, 2, 1, 1}, nullptr},
        {{3, 2, 1, 1}, "CHANGED_NUM_AUDIO_DEVICES"},
        {{2, 1, 1, 1}, "CHANGED_NUM_AUDIO_DEVICES"},
        {{2, 2, 0, 1}, "CHANGED_NUM_MIDI_DEVICES"},
        {{2, 2, 1, 2}, "CHANGED_NUM_MIDI_DEVICES"},
        {{1, 2, 2, 1}, "CHANGED_NUM_AUDIOMIDI_DEVICES"},
    };
    for (const auto& c : cases)
    {
        const DeviceChange change = CompareDeviceCounts({2, 2, 1, 1}, c.now);
        if (c.key)
            EXPECT_STREQ(change.messageKey, c.key);
        else
            EXPECT_EQ(change.messageKey, nullptr);
    }
}

TEST(DeviceWatch, AudioChangeEndsARecordingOrReopensArmedInputs)
{
    Host host;
    DeviceWatch watch(host);
    host.counts.recording = 3;
    host.recording = true;
    watch.Check();
    EXPECT_EQ(host.ended, 1);
    EXPECT_EQ(host.reopenedInputs, 0);
    ASSERT_EQ(host.warnings.size(), 1u);

    host.recording = false;
    host.counts.recording = 2;
    watch.Check();
    EXPECT_EQ(host.reopenedInputs, 1);
    EXPECT_EQ(host.refound, 2);

    // Unchanged counts: nothing happens, no warning.
    watch.Check();
    EXPECT_EQ(host.warnings.size(), 2u);
    EXPECT_EQ(host.refound, 2);

    // The warning preference off: the change is still acted on.
    host.warn = false;
    host.counts.recording = 1;
    watch.Check();
    EXPECT_EQ(host.warnings.size(), 2u);
    EXPECT_EQ(host.reopenedInputs, 2);
}

TEST(DeviceWatch, LostMidiInputReopensMidiAndSurfaces)
{
    Host host;
    DeviceWatch watch(host);
    host.counts.midiIn = 0;
    host.midiPresent = false;
    watch.Check();
    EXPECT_EQ(host.midiReopened, 1);
    EXPECT_EQ(host.surfaces, 1);
    // Another input arrives, the saved one is there: no reopening.
    host.counts.midiIn = 1;
    host.midiPresent = true;
    watch.Check();
    EXPECT_EQ(host.midiReopened, 1);
    EXPECT_EQ(host.surfaces, 2);
}

TEST(DeviceWatch, OnlyBussesWhoseDeviceWentAwayAreReset)
{
    Host host;
    DeviceWatch watch(host);
    host.counts.playback = 1;
    host.playbackNames = {"hw:A"};
    watch.Check();
    EXPECT_EQ(host.resetBusses, std::vector<int>{1});
}

TEST(DeviceWatch, AFailingScanIsLoggedAndTheWatchGoesOn)
{
    Host host;
    DeviceWatch watch(host);
    host.throwOnQuery = true;
    EXPECT_NO_THROW(watch.Check());
    host.throwOnQuery = false;
    host.counts.playback = 3;
    watch.Check();
    EXPECT_EQ(watch.LastCounts().playback, 3);
}
