#include "tonehub/midi/MidiOutPorts.h"

#include "MidiTestSupport.h"

#include <cstring>

namespace
{
using miditest::Bytes;
}

TEST(MidiOutPorts, PortsAreSharedAndClosedWithTheirLastUser)
{
    miditest::RecordingPort port("Shared Port");
    const int device = miditest::deviceIndexOf("Shared Port");
    ASSERT_GE(device, 0);
    EXPECT_EQ(MidiOutPorts::FindMidiOutDevice("Shared Port", 12345), device);
    EXPECT_EQ(MidiOutPorts::FindMidiOutDevice("No Such Port", device), -1);
    char name[8];
    ASSERT_TRUE(MidiOutPorts::QueryMidiOutDeviceInfo(device, name, sizeof(name)));
    EXPECT_STREQ(name, "Shared "); // cut to the buffer, terminated

    HMIDIOUT a = MidiOutPorts::GetMidiOutHandle(device);
    HMIDIOUT b = MidiOutPorts::GetMidiOutHandle(device);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    MidiOutPorts::FreeMidiOutHandle(a, false);
    EXPECT_EQ(midiOutShortMsg(b, 0xF8), MMSYSERR_NOERROR); // still open for the second user
    MidiOutPorts::FreeMidiOutHandle(b, false);
    EXPECT_EQ(midiOutShortMsg(b, 0xF8), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(MidiOutPorts::GetMidiOutHandle(-1), nullptr);
    EXPECT_EQ(MidiOutPorts::GetMidiOutHandle(device + 1000), nullptr);
}

TEST(MidiOutPorts, ShortLongAndResetMessages)
{
    miditest::RecordingPort port("Layer Port");
    HMIDIOUT out = nullptr;
    ASSERT_EQ(midiOutOpen(&out, static_cast<UINT>(miditest::deviceIndexOf("Layer Port")), 0, 0, CALLBACK_NULL),
              MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutShortMsg(out, 0x403C91), MMSYSERR_NOERROR); // note on, channel 2
    EXPECT_EQ(midiOutShortMsg(out, 0x003E), MMSYSERR_NOERROR);   // running status: note 62, velocity 0
    EXPECT_EQ(midiOutShortMsg(out, 0x0562C1), MMSYSERR_NOERROR); // program change: two bytes
    EXPECT_EQ(midiOutShortMsg(out, 0xF0), MMSYSERR_INVALPARAM);  // no sysex in a short message

    char sysex[] = {'\xF0', 0x7F, 0x7F, 0x06, 0x01, '\xF7'};
    MIDIHDR header{};
    header.lpData = sysex;
    header.dwBufferLength = sizeof(sysex);
    EXPECT_EQ(midiOutLongMsg(out, &header, sizeof(header)), MIDIERR_UNPREPARED);
    ASSERT_EQ(midiOutPrepareHeader(out, &header, sizeof(header)), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutLongMsg(out, &header, sizeof(header)), MMSYSERR_NOERROR);
    EXPECT_TRUE(header.dwFlags & MHDR_DONE);
    EXPECT_EQ(midiOutUnprepareHeader(out, &header, sizeof(header)), MMSYSERR_NOERROR);

    // The reset ends the note left sounding and lifts sustain everywhere.
    port.clear();
    EXPECT_EQ(midiOutReset(out), MMSYSERR_NOERROR);
    std::vector<Bytes> sent = port.messages();
    ASSERT_EQ(sent.size(), 17u);
    EXPECT_EQ(sent[0], (Bytes{0x81, 0x3C, 0x00}));
    EXPECT_EQ(sent[1], (Bytes{0xB0, 0x40, 0x00}));
    EXPECT_EQ(sent[16], (Bytes{0xBF, 0x40, 0x00}));
    EXPECT_EQ(midiOutClose(out), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutClose(out), MMSYSERR_INVALHANDLE);
}

TEST(MidiOutPorts, AVanishedPortSendsNothing)
{
    auto* port = new miditest::RecordingPort("Leaving Port");
    HMIDIOUT out = nullptr;
    ASSERT_EQ(midiOutOpen(&out, static_cast<UINT>(miditest::deviceIndexOf("Leaving Port")), 0, 0, CALLBACK_NULL),
              MMSYSERR_NOERROR);
    delete port;
    EXPECT_EQ(midiOutShortMsg(out, 0x403C90), MMSYSERR_NOERROR);
    EXPECT_EQ(miditest::deviceIndexOf("Leaving Port"), -1);
    midiOutClose(out);
}
