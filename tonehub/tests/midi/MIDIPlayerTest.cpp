#include "tonehub/midi/MIDIPlayer.h"
#include "tonehub/midi/MidiOutPorts.h"
#include "tonehub/mixer/InterlacedAudioBuffer.h"

#include "MidiTestSupport.h"
#include "fileutil/Log.h"

#include <algorithm>
#include <cstring>

namespace
{
using miditest::Bytes;

class PlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mixer = miditest::makeMixer(48000);
        device = miditest::deviceIndexOf("Player Test Port");
        ASSERT_GE(device, 0);
        LogInit(logDir.file("engine.log").c_str(), false);
    }
    void TearDown() override { LogDeinit(); }

    pvtest::IsolatedHome home;
    pvtest::TempDir logDir;
    pvtest::TempDir scripts;
    miditest::RecordingPort port{"Player Test Port"};
    std::unique_ptr<miditest::TestMixer> mixer;
    int device = -1;
};

CMyList* pairs(CMyList& list, std::initializer_list<std::pair<std::uint32_t, int>> items)
{
    list.RemoveAll();
    for (const auto& [message, frame] : items)
        list.AppendToTail(reinterpret_cast<void*>(static_cast<std::uintptr_t>(message)), frame);
    return &list;
}
} // namespace

TEST_F(PlayerTest, MessagesLeaveAsMidoWritesThem)
{
    if (!miditest::haveMido())
        GTEST_SKIP() << "python3-mido is not installed";
    MIDIPlayer player(device);
    EXPECT_STREQ(player.GetEffectName(), "Player Test Port");

    // Bank and program on channel 3, then notes handed in with a block.
    player.SetChannel(3);
    player.SetBankChange(true, 5, 3);
    port.clear();
    player.SetProgramChange(true, 12);
    CMyList events;
    player.SetMidiEvents(pairs(events, {{0x643C90, 0}, {0x003C80, 24}, {0x7F01B0, 48}, {0x2000E0, 96}}));
    InterlacedAudioBuffer block;
    block.AddSilence(480);
    player.ProcessV2(&block);
    ASSERT_TRUE(port.waitFor(7));
    player.SendMidiMachineCode(2);
    ASSERT_TRUE(port.waitFor(8));

    const std::vector<Bytes> expected = miditest::mido(
        scripts, {
                     "mido.Message('control_change', channel=2, control=0, value=5)",
                     "mido.Message('control_change', channel=2, control=32, value=3)",
                     "mido.Message('program_change', channel=2, program=12)",
                     "mido.Message('note_on', channel=2, note=60, velocity=100)",
                     "mido.Message('note_off', channel=2, note=60, velocity=0)",
                     "mido.Message('control_change', channel=2, control=1, value=127)",
                     "mido.Message('pitchwheel', channel=2, pitch=-4096)",
                     "mido.Message('sysex', data=[0x7F, 0x7F, 0x06, 0x02])",
                 });
    EXPECT_EQ(port.messages(), expected);
}

TEST_F(PlayerTest, TransportSendsSongPositionStartContinueClockAndStop)
{
    if (!miditest::haveMido())
        GTEST_SKIP() << "python3-mido is not installed";
    MIDIPlayer player(device);
    player.SetSendClock(true);
    mixer->SetPlaying(1);

    // From the start: position 0 and start.
    port.clear();
    mixer->SetPlaybackIndicatorTime(0.0);
    mixer->SendNotification(kMixerPlaybackStarted, nullptr);
    EXPECT_TRUE(player.IsPlaying());
    mixer->SendNotification(kMixerStopped, nullptr);
    // From 4 s at 120 quarter notes a minute: 8 quarters, 32 sixteenths, continue.
    mixer->SetPlaybackIndicatorTime(4000.0);
    mixer->SendNotification(kMixerPlaybackStarted, nullptr);
    mixer->SendNotification(kMixerStopped, nullptr);
    // Past 14 bits of sixteenths the position wraps instead of spilling.
    mixer->SetPlaybackIndicatorTime(2048.0 * 1000.0 + 125.0 * 3);
    mixer->SendNotification(kMixerPlaybackStarted, nullptr);

    const std::vector<Bytes> expected = miditest::mido(
        scripts, {
                     "mido.Message('songpos', pos=0)", "mido.Message('start')", "mido.Message('clock')",
                     "mido.Message('stop')", "mido.Message('songpos', pos=32)", "mido.Message('continue')",
                     "mido.Message('clock')", "mido.Message('stop')", "mido.Message('songpos', pos=3)",
                     "mido.Message('continue')", "mido.Message('clock')",
                 });
    std::vector<Bytes> sent = port.messages();
    // midiOutReset of each stop adds sustain-offs: only the transport's messages count here.
    sent.erase(std::remove_if(sent.begin(), sent.end(), [](const Bytes& b) { return b[0] < 0xF0; }), sent.end());
    EXPECT_EQ(sent, expected);
    mixer->SetPlaying(0);
    mixer->SendNotification(kMixerStopped, nullptr);
}

TEST_F(PlayerTest, OneClockSenderPerPortAndMuteSilencesEveryChannelUsed)
{
    MIDIPlayer first(device);
    MIDIPlayer second(device);
    second.SetSendClock(true);
    first.SetSendClock(true);
    EXPECT_TRUE(first.GetSendClock());
    EXPECT_FALSE(second.GetSendClock());
    EXPECT_FALSE(second.IsClockCheckBoxEnabled());
    first.SetSendClock(false);
    EXPECT_TRUE(second.IsClockCheckBoxEnabled());

    first.ProcessLiveMidiMessage(0x403C95); // note-on on channel 6
    port.clear();
    first.OnMute();
    const std::vector<Bytes> sent = port.messages();
    const std::vector<Bytes> expected = {{0xB0, 0x7B, 0}, {0xB0, 0x40, 0}, {0xB5, 0x7B, 0}, {0xB5, 0x40, 0}};
    EXPECT_EQ(sent, expected);
}

TEST_F(PlayerTest, LiveMessagesFollowChannelRangeAndTranspose)
{
    MIDIPlayer player(device);
    VirtualInstrumentSettings settings;
    settings.lowNote = 40;
    settings.highNote = 80;
    settings.lowVelocity = 10;
    settings.transposition = 2;
    player.SetInstrumentSettings(settings);
    player.SetChannel(16);
    port.clear();
    player.ProcessLiveMidiMessage(0x643C90); // note 60 on channel 1 -> channel 16, note 62
    player.ProcessLiveMidiMessage(0x641090); // note 16: outside the range
    player.ProcessLiveMidiMessage(0x053C90); // velocity 5: below the range
    player.ProcessLiveMidiMessage(0x053C80); // a note-off keeps any velocity
    player.ProcessLiveMidiMessage(0x7F07B3); // a controller passes, on channel 16
    const std::vector<Bytes> expected = {{0x9F, 62, 100}, {0x8F, 62, 5}, {0xBF, 7, 127}};
    EXPECT_EQ(port.messages(), expected);
    player.setActive(false);
    port.clear();
    player.ProcessLiveMidiMessage(0x643C90);
    EXPECT_TRUE(port.messages().empty());
}

TEST_F(PlayerTest, SettingsRecordsRoundTripAndShortOnesAreRefused)
{
    MIDIPlayer player(device);
    player.SetChannel(7);
    player.SetProgramChange(true, 33);
    player.SetBankChange(true, 2, 9);
    player.SetSendClock(true);
    int size = 0;
    const auto* record = static_cast<unsigned char*>(player.RetrieveCurrentSettings(size));
    ASSERT_EQ(size, 96);
    double version = 0.0;
    std::memcpy(&version, record, 8);
    EXPECT_EQ(version, 2.2);
    EXPECT_STREQ(reinterpret_cast<const char*>(record + 26), "Player Test Port");
    std::vector<unsigned char> saved(record, record + size);

    MIDIPlayer restored(device);
    ASSERT_TRUE(restored.RestoreSettings(saved.data(), 96));
    int size2 = 0;
    const auto* again = static_cast<unsigned char*>(restored.RetrieveCurrentSettings(size2));
    EXPECT_EQ(std::vector<unsigned char>(again, again + size2), saved);
    EXPECT_TRUE(restored.GetSendClock());

    for (int shortSize : {0, 15, 25, 89, 90})
        EXPECT_FALSE(restored.RestoreSettings(saved.data(), shortSize)) << shortSize;
    EXPECT_FALSE(restored.RestoreSettings(nullptr, 96));

    // Version 2.1 naming a device that is gone: logged, the first device is taken.
    std::vector<unsigned char> older = saved;
    const double v21 = 2.1;
    std::memcpy(older.data(), &v21, 8);
    const std::int32_t other = device + 1;
    std::memcpy(older.data() + 8, &other, 4);
    std::memset(older.data() + 26, 'Z', 64); // and no terminator
    ASSERT_TRUE(restored.RestoreSettings(older.data(), 90));
    EXPECT_EQ(restored.GetDeviceIndex(), 0);
    EXPECT_FALSE(restored.GetSendClock());
    EXPECT_NE(pvtest::readFile(logDir.file("engine.log")).find("MIDI Output Device " + std::string(64, 'Z') +
                                                                " Not Found."),
              std::string::npos);
}

TEST_F(PlayerTest, PresetsChooseTheChannelAndBadDevicesFallBackToTheFirst)
{
    MIDIPlayer player(100000);
    EXPECT_EQ(player.GetDeviceIndex(), 0);
    int count = 0;
    PresetDescription* list = player.GetPresetList(count);
    ASSERT_EQ(count, 17);
    EXPECT_EQ(list[5].guid.Data1, 0x58465844u);
    EXPECT_EQ(list[5].guid.Data4[4], 5);
    EXPECT_TRUE(player.LoadPreset(list[5].guid));
    EXPECT_EQ(player.GetChannel(), 5);
    EXPECT_FALSE(player.LoadPreset(GUID{}));
    EXPECT_FALSE(player.LoadPreset(GUID{0x1234, 1, 0, {0, 0, 0, 0, 5, 0, 0, 0}}));
    player.DeletePresetList(list);
}
