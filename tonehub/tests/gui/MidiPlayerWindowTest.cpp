// The MIDI player's settings dialog: made once by ShowGUI, shown as a
// top-level window by ForceGui, hidden and shown again, editing the player's
// program, bank, channel and clock settings, gone with its player.
#include "GuiTestHelpers.h"

#include "ToneHubResourceIds.h"
#include "midi/MidiTestSupport.h"
#include "platform/win32/commctrl.h"
#include "tonehub/midi/MIDIPlayer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

using namespace w32test;

namespace
{
class PlayerWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mixer = miditest::makeMixer(48000);
        device = miditest::deviceIndexOf("Window Test Port");
        ASSERT_GE(device, 0);
    }
    void TearDown() override { pv::win32::PumpMessages(); }

    pvtest::IsolatedHome home;
    miditest::RecordingPort port{"Window Test Port"};
    std::unique_ptr<miditest::TestMixer> mixer;
    int device = -1;
};

void Command(HWND dialog, int id, WORD code)
{
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

void Spin(HWND dialog, int id, int delta)
{
    NMUPDOWN change{{GetDlgItem(dialog, id), static_cast<UINT_PTR>(id), UDN_DELTAPOS}, 0, delta};
    SendMessageA(dialog, WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&change));
}

int ProgramOf(MIDIPlayer& player)
{
    int size = 0;
    const auto* record = static_cast<const unsigned char*>(player.RetrieveCurrentSettings(size));
    std::uint16_t program = 0;
    std::memcpy(&program, record + 18, 2);
    return program;
}
} // namespace

TEST_F(PlayerWindow, ShowGuiMakesTheDialogOnceAndForceGuiShowsItOnTop)
{
    HWND host = guitest::MakeHostWindow(300, 200);
    HWND dialog = nullptr;
    {
        MIDIPlayer player(device);
        dialog = player.ShowGUI(host);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(player.ShowGUI(host), dialog) << "made once";
        EXPECT_FALSE(IsWindowVisible(dialog));

        player.ForceGui(host);
        pv::win32::PumpMessages();
        EXPECT_TRUE(IsWindowVisible(dialog));
        EXPECT_EQ(GetParent(dialog), nullptr);
        EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(dialog, GWL_EXSTYLE)), 0x308u);
        EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(dialog, GWL_STYLE)) & ~static_cast<DWORD>(WS_VISIBLE),
                  0x04CF0000u);
        EXPECT_GT(guitest::SaveScreenshot(dialog, "midi_player"), 1000);

        // Closing hides it; the player keeps it and shows it again.
        SendMessageA(dialog, WM_CLOSE, 0, 0);
        pv::win32::PumpMessages();
        EXPECT_TRUE(IsWindow(dialog));
        EXPECT_FALSE(IsWindowVisible(dialog));
        EXPECT_EQ(player.ShowGUI(host), dialog);
        player.ForceGui(nullptr);
        pv::win32::PumpMessages();
        EXPECT_TRUE(IsWindowVisible(dialog));
    }
    EXPECT_FALSE(IsWindow(dialog)) << "the dialog goes with its player";
    DestroyWindow(host);
}

TEST_F(PlayerWindow, DialogEditsProgramBankAndChannel)
{
    MIDIPlayer player(device);
    HWND dialog = player.ShowGUI(nullptr);
    ASSERT_NE(dialog, nullptr);
    ShowWindow(dialog, SW_SHOW);
    pv::win32::PumpMessages();
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_MIDI_PROGRAM)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_MIDI_BANK_MSB)));

    // Switching program sending on enables its controls and sends the program.
    port.clear();
    SendMessageA(GetDlgItem(dialog, IDC_MIDI_PROGRAM_SEND), BM_CLICK, 0, 0);
    pv::win32::PumpMessages();
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_MIDI_PROGRAM)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_MIDI_PROGRAM_SPIN)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_MIDI_BANK_MSB)));
    ASSERT_TRUE(port.waitFor(1));
    EXPECT_EQ(port.messages().back(), (miditest::Bytes{0xC0, 0x00}));

    // A typed number is clamped to 0-127, shown back and sent.
    struct Case
    {
        const char* typed;
        int program;
    } cases[] = {{"200", 127}, {"-4", 0}, {"42", 42}};
    for (const Case& k : cases)
    {
        SetDlgItemTextA(dialog, IDC_MIDI_PROGRAM, k.typed);
        Command(dialog, IDC_MIDI_PROGRAM, EN_KILLFOCUS);
        EXPECT_EQ(guitest::TextOf(GetDlgItem(dialog, IDC_MIDI_PROGRAM)), std::to_string(k.program)) << k.typed;
        EXPECT_EQ(ProgramOf(player), k.program) << k.typed;
    }
    // The up-down steps against its delta, within 0-127.
    Spin(dialog, IDC_MIDI_PROGRAM_SPIN, -1);
    EXPECT_EQ(ProgramOf(player), 43);
    EXPECT_EQ(guitest::TextOf(GetDlgItem(dialog, IDC_MIDI_PROGRAM)), "43");

    // The channel: 0 keeps each message's channel, 1-16 forces one.
    const std::string allChannels = guitest::TextOf(GetDlgItem(dialog, IDC_MIDI_CHANNEL));
    Spin(dialog, IDC_MIDI_CHANNEL_SPIN, -3);
    EXPECT_EQ(player.GetChannel(), 3);
    const std::string third = guitest::TextOf(GetDlgItem(dialog, IDC_MIDI_CHANNEL));
    EXPECT_NE(third, allChannels);
    EXPECT_NE(third.find('3'), std::string::npos) << third;
    Spin(dialog, IDC_MIDI_CHANNEL_SPIN, -40);
    EXPECT_EQ(player.GetChannel(), 16);
    Spin(dialog, IDC_MIDI_CHANNEL_SPIN, 40);
    EXPECT_EQ(player.GetChannel(), 0);
    EXPECT_EQ(guitest::TextOf(GetDlgItem(dialog, IDC_MIDI_CHANNEL)), allChannels);
    EXPECT_GT(guitest::SaveScreenshot(dialog, "midi_player_program"), 1000);
}

TEST_F(PlayerWindow, RestoredSettingsAndClockOwnershipShowInTheDialog)
{
    MIDIPlayer first(device);
    MIDIPlayer second(device);
    HWND dialog = first.ShowGUI(nullptr);
    ASSERT_NE(dialog, nullptr);

    // Settings restored from a project refresh the open dialog.
    int size = 0;
    unsigned char record[kMidiPlayerSettingsSize];
    std::memcpy(record, first.RetrieveCurrentSettings(size), sizeof(record));
    record[20] = 1; // send bank
    const std::uint16_t msb = 9;
    std::memcpy(record + 24, &msb, 2);
    ASSERT_TRUE(first.RestoreSettings(record, size));
    EXPECT_EQ(guitest::TextOf(GetDlgItem(dialog, IDC_MIDI_BANK_MSB)), "9");
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_MIDI_BANK_SEND), static_cast<UINT>(BST_CHECKED));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_MIDI_BANK_MSB)));

    // Another player on the port taking the clock disables this one's box.
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_MIDI_CLOCK_SEND)));
    second.SetSendClock(true);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_MIDI_CLOCK_SEND)));
    second.SetSendClock(false);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_MIDI_CLOCK_SEND)));

    // Taking it from the dialog turns the other player's clock off.
    second.SetSendClock(true);
    first.UpdateClockState(false);
    SendMessageA(GetDlgItem(dialog, IDC_MIDI_CLOCK_SEND), BM_CLICK, 0, 0);
    pv::win32::PumpMessages();
    EXPECT_TRUE(first.GetSendClock());
    EXPECT_FALSE(second.GetSendClock());
    EXPECT_FALSE(second.IsClockCheckBoxEnabled());
}

TEST_F(PlayerWindow, NoDisplayNoDialog)
{
    MIDIPlayer player(device);
    const char* display = std::getenv("DISPLAY");
    const std::string saved = display != nullptr ? display : "";
    unsetenv("DISPLAY");
    EXPECT_EQ(player.ShowGUI(nullptr), nullptr);
    player.ForceGui(nullptr); // nothing to show, nothing happens
    if (!saved.empty())
        setenv("DISPLAY", saved.c_str(), 1);
    EXPECT_EQ(player.GetDialog(), nullptr);
}
