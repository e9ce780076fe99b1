// MIDI devices and live MIDI of the mixer: the bytes of the immediate
// messages (checked against mido), the input ports with their filter and
// system-exclusive buffers, and the shared output handles.
#include "TestEnv.h"
#include "platform/midiin.h"
#include "platform/midiout.h"
#include "support/EngineTestSupport.h"
#include "tonehub/mixer/CPCMMixer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

namespace
{
std::vector<std::uint32_t> Queued(CPCMMixer& mixer, std::vector<std::int64_t>* stamps = nullptr)
{
    std::vector<std::uint32_t> messages;
    CMyList* list = mixer.GetIncomingMidiEvents();
    for (int i = 0; i < list->NumNodes(); ++i)
    {
        std::int64_t stamp = 0;
        messages.push_back(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(list->Index(i, &stamp))));
        if (stamps)
            stamps->push_back(stamp);
    }
    list->RemoveAll();
    return messages;
}

std::vector<int> Bytes(std::uint32_t message)
{
    return {static_cast<int>(message & 0xFF), static_cast<int>((message >> 8) & 0xFF),
            static_cast<int>((message >> 16) & 0xFF)};
}

// The bytes mido makes of each message, one line of numbers per message.
std::vector<std::vector<int>> MidoBytes(const std::vector<std::string>& messages)
{
    std::string script = "import mido\n";
    for (const std::string& m : messages)
        script += "print(' '.join(str(b) for b in mido.Message(" + m + ").bytes()))\n";
    pvtest::TempDir dir;
    pvtest::writeFile(dir.file("m.py"), script);
    std::istringstream lines(pvtest::capture("/usr/bin/python3 " + dir.file("m.py") + " 2>/dev/null"));
    std::vector<std::vector<int>> all;
    for (std::string line; std::getline(lines, line);)
    {
        std::istringstream numbers(line);
        std::vector<int> bytes;
        for (int b; numbers >> b;)
            bytes.push_back(b);
        all.push_back(bytes);
    }
    return all;
}

bool HaveMido()
{
    return pvtest::run("/usr/bin/python3 -c 'import mido' >/dev/null 2>&1") == 0;
}

class TakesControllers : public ExternalControllerProcessor
{
public:
    bool ProcessMidiMessage(int device, std::uint32_t message) override
    {
        std::lock_guard<std::mutex> guard(lock);
        seen.emplace_back(device, message);
        return (message & 0xF0) == 0xB0;
    }
    std::mutex lock;
    std::vector<std::pair<int, std::uint32_t>> seen;
};

class Sink : public pv::MidiOutSink
{
public:
    void MidiOutBytes(const unsigned char* bytes, size_t size) override
    {
        std::lock_guard<std::mutex> guard(lock);
        received.emplace_back(bytes, bytes + size);
    }
    std::mutex lock;
    std::vector<std::vector<unsigned char>> received;
};
} // namespace

TEST(LiveMidi, ImmediateMessagesMatchMido)
{
    if (!HaveMido())
        GTEST_SKIP() << "mido (package python3-mido) is not installed";
    auto mixer = enginetest::makeMixer();
    mixer->MidiNoteOnNow(60, 100, 0, kMidiSourceLive);
    mixer->MidiNoteOnNow(61, 90, 16, kMidiSourceLive);
    mixer->MidiNoteOffNow(64, 0, 9, kMidiSourceLive);
    mixer->MidiModWheelNow(0.5, 2, kMidiSourceLive);
    mixer->MidiModWheelNow(2.0, 2, kMidiSourceLive);
    mixer->MidiPitchBendNow(1.0, 0, kMidiSourceLive);
    mixer->MidiPitchBendNow(-1.0, 0, kMidiSourceLive);
    mixer->MidiPitchBendNow(0.0, 1, kMidiSourceLive);
    mixer->MidiPitchBendNow(0.5, 1, kMidiSourceLive);
    mixer->MidiSustainNow(1, 3, kMidiSourceLive);
    mixer->MidiSustainNow(0, 3, kMidiSourceLive);
    const std::vector<std::string> expected = {
        "'note_on', channel=0, note=60, velocity=100",
        "'note_on', channel=0, note=61, velocity=90",
        "'note_off', channel=9, note=64, velocity=0",
        "'control_change', channel=2, control=1, value=63",
        "'control_change', channel=2, control=1, value=127",
        "'pitchwheel', channel=0, pitch=8191",
        "'pitchwheel', channel=0, pitch=-8192",
        "'pitchwheel', channel=1, pitch=0",
        "'pitchwheel', channel=1, pitch=4095",
        "'control_change', channel=3, control=64, value=127",
        "'control_change', channel=3, control=64, value=0",
    };
    const auto mido = MidoBytes(expected);
    const auto queued = Queued(*mixer);
    ASSERT_EQ(mido.size(), expected.size());
    ASSERT_EQ(queued.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(Bytes(queued[i]), mido[i]) << expected[i];
        EXPECT_EQ(queued[i] >> 24, 0xFFu) << "source -1 in the top byte";
    }
}

TEST(LiveMidi, AllNotesOffQueuesTwoMessagesAtOneTime)
{
    auto mixer = enginetest::makeMixer();
    mixer->MidiAllNotesOffNow(5, kMidiSourcePrivate);
    mixer->MidiAllNotesOffNow(99, kMidiSourcePrivate);
    std::vector<std::int64_t> stamps;
    const auto queued = Queued(*mixer, &stamps);
    ASSERT_EQ(queued.size(), 4u);
    EXPECT_EQ(queued[0], 0xFD007BB5u) << "controller 123, value 0, source -3";
    EXPECT_EQ(queued[1], 0xFD0040B5u) << "then sustain off";
    EXPECT_EQ(stamps[0], stamps[1]);
    EXPECT_EQ(queued[2] & 0xFF, 0xB0u) << "a channel outside 0 to 15 sends on channel 0";
}

TEST(LiveMidi, ControllerSourceIsOfferedToTheControlSurfacesFirst)
{
    auto mixer = enginetest::makeMixer();
    TakesControllers surfaces;
    mixer->SetExternalControllerProcessor(&surfaces);
    mixer->MidiModWheelNow(1.0, 0, kMidiSourceController);
    mixer->MidiNoteOnNow(60, 1, 0, kMidiSourceController);
    mixer->MidiModWheelNow(1.0, 0, kMidiSourceLive);
    const auto queued = Queued(*mixer);
    ASSERT_EQ(queued.size(), 2u) << "the taken controller message goes no further";
    EXPECT_EQ(queued[0] >> 24, 0xFEu);
    EXPECT_EQ(queued[1] >> 24, 0xFFu);
    ASSERT_EQ(surfaces.seen.size(), 2u);
    EXPECT_EQ(surfaces.seen[0].first, -1);
    mixer->SetExternalControllerProcessor(nullptr);
}

TEST(MidiInput, PortsDeliverShortMessagesAndWholeSysexWords)
{
    auto mixer = enginetest::makeMixer();
    TakesControllers surfaces;
    mixer->SetExternalControllerProcessor(&surfaces);
    pv::MidiInSource* keys = pv::AddMidiInSource("PV Test Keys");
    const int device = mixer->QueryNumMidiInDevices() - 1;
    char name[] = "PV Test Keys";
    ASSERT_EQ(mixer->FindMidiInDevice(name, -1), device);
    ASSERT_TRUE(mixer->OpenMidiDevice(device));
    EXPECT_EQ(mixer->NumOpenMidiInputs(), 1);

    const unsigned char clock[] = {0xF8};
    const unsigned char note[] = {0x90, 60, 100};
    const unsigned char controller[] = {0xB0, 7, 100};
    keys->Send(clock, sizeof(clock));
    keys->Send(note, sizeof(note));
    keys->Send(controller, sizeof(controller));
    const auto queued = Queued(*mixer);
    ASSERT_EQ(queued.size(), 1u) << "timing clock is dropped, the taken controller too";
    EXPECT_EQ(queued[0], 0x00643C90u | static_cast<std::uint32_t>(device) << 24);

    // Six bytes of system exclusive: one whole word is offered, never a partial one.
    surfaces.seen.clear();
    const unsigned char sysex[] = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
    keys->Send(sysex, sizeof(sysex));
    ASSERT_EQ(surfaces.seen.size(), 1u);
    EXPECT_EQ(surfaces.seen[0].second, 0x067F7EF0u);
    // The buffers go back to the port: many more messages still arrive.
    for (int i = 0; i < 5; ++i)
        keys->Send(sysex, sizeof(sysex));
    EXPECT_EQ(surfaces.seen.size(), 6u);

    EXPECT_TRUE(mixer->CloseMidiDevices());
    EXPECT_EQ(mixer->NumOpenMidiInputs(), 0);
    keys->Send(note, sizeof(note));
    EXPECT_TRUE(Queued(*mixer).empty());
    pv::RemoveMidiInSource(keys);
    mixer->SetExternalControllerProcessor(nullptr);
}

TEST(MidiOutput, SharedHandleClosesWithItsLastUser)
{
    auto mixer = enginetest::makeMixer();
    Sink sink;
    pv::AddMidiOutSink("PV Test Synth", &sink);
    const int device = mixer->QueryNumMidiOutDevices() - 1;
    char name[32] = {};
    ASSERT_TRUE(mixer->QueryMidiOutDeviceInfo(device, name, sizeof(name)));
    EXPECT_STREQ(name, "PV Test Synth");

    HMIDIOUT first = mixer->GetMidiOutHandle(device);
    HMIDIOUT second = mixer->GetMidiOutHandle(device);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(midiOutShortMsg(first, 0x00403C90u), MMSYSERR_NOERROR);
    mixer->FreeMidiOutHandle(first, false);
    EXPECT_EQ(midiOutShortMsg(second, 0x00003C80u), MMSYSERR_NOERROR) << "still open for its second user";
    mixer->FreeMidiOutHandle(second, false);
    EXPECT_EQ(midiOutShortMsg(second, 0x00403C90u), MMSYSERR_INVALHANDLE);
    ASSERT_EQ(sink.received.size(), 2u);
    EXPECT_EQ(sink.received[0], (std::vector<unsigned char>{0x90, 60, 64}));

    // Users that ask at the same time still share one port.
    std::vector<std::thread> users;
    std::vector<HMIDIOUT> handles(8, nullptr);
    for (int i = 0; i < 8; ++i)
        users.emplace_back([&, i] { handles[static_cast<size_t>(i)] = mixer->GetMidiOutHandle(device); });
    for (std::thread& t : users)
        t.join();
    for (HMIDIOUT h : handles)
        EXPECT_EQ(h, handles[0]);
    for (HMIDIOUT h : handles)
        mixer->FreeMidiOutHandle(h, false);
    EXPECT_EQ(midiOutShortMsg(handles[0], 0x00403C90u), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(mixer->GetMidiOutHandle(-1), nullptr);
    pv::RemoveMidiOutSink(&sink);
}
