// MIDI recording: lead-in, chasing held notes and the pedal, the entry
// filters by source and channel, and instrument output.
#include "RecordingTestSupport.h"

#include "tonehub/midi/CMidiSound.h"
#include "tonehub/midi/MidiEvent.h"
#include "tonehub/mixer/CPCMTrack.h"

#include <gtest/gtest.h>

#include <memory>

using namespace rectest;

namespace
{
std::uint32_t Message(int status, int data1, int data2, int source)
{
    return static_cast<std::uint32_t>(status) | (static_cast<std::uint32_t>(data1) << 8) |
           (static_cast<std::uint32_t>(data2) << 16) | (static_cast<std::uint32_t>(source & 0xFF) << 24);
}

class MidiRecording : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setup = MixerSetup();
        mixer = std::make_unique<StandInInputMixer>(&setup);
        track = mixer->AddMidiTrack();
        ASSERT_TRUE(mixer->ArmTrack(mixer->GetNumberOfTracks() - 1, -1, -1));
    }
    void TearDown() override
    {
        mixer->EndRecording();
        sounds.clear();
        mixer.reset();
    }

    CMidiSound* Queue(int device, int channel)
    {
        auto sound = std::make_unique<CMidiSound>();
        sound->SetTrackIDWithoutLocking(static_cast<int>(track->GetTrackID()));
        mixer->RecordMidiQueue(sound.get(), device, ArmedSourceInputDevice, channel, false);
        sounds.push_back(std::move(sound));
        return sounds.back().get();
    }

    void Cycle(int frames, const std::vector<std::pair<std::uint32_t, int>>& events)
    {
        CMyList* list = mixer->GetBufferMidiEvents();
        list->RemoveAll();
        for (const auto& [message, offset] : events)
            list->AppendToTail(reinterpret_cast<void*>(static_cast<std::uintptr_t>(message)), offset);
        mixer->Lock();
        mixer->WriteIncomingMidi(frames);
        mixer->Unlock();
        list->RemoveAll();
    }

    // The note-ons and controllers of the sound (it closes open notes with note-offs of its own).
    static std::vector<std::pair<std::uint32_t, double>> Events(CMidiSound* sound)
    {
        std::vector<std::pair<std::uint32_t, double>> out;
        for (int i = 0; i < sound->GetMidiEventList()->NumNodes(); ++i)
            if (_tMIDIEvent* e = sound->GetMidiEventByIndex(i); e && (e->message & 0xF0) != 0x80)
                out.emplace_back(e->message & 0xFFFFFF, e->time);
        return out;
    }

    _tInitMixer setup{};
    std::unique_ptr<StandInInputMixer> mixer;
    CPCMTrack* track = nullptr;
    std::vector<std::unique_ptr<CMidiSound>> sounds;
};
} // namespace

TEST_F(MidiRecording, LeadInIsSkippedAndHeldNotesAreChased)
{
    CMidiSound* sound = Queue(-1, -1);
    track->SetNoteVelocity(0, 60, 100); // held before the recording starts
    mixer->SetRecordingDelay(10.0);     // 441 frames
    WAVEFORMATEX format = Pcm16(2);
    ASSERT_EQ(1, mixer->StartQueueRecording(&format, 1, false, false));
    Cycle(882, {{Message(0x90, 62, 90, 0), 100},   // in the lead-in: chased, not recorded
                {Message(0xB0, 64, 127, 0), 200},  // pedal down in the lead-in
                {Message(0x90, 64, 80, 0), 882 - 1}}); // recorded
    const auto events = Events(sound);
    ASSERT_EQ(4u, events.size());
    // At time 0: the pedal, then the held notes in note order.
    EXPECT_EQ(Message(0xB0, 64, 127, 0), events[0].first);
    EXPECT_EQ(Message(0x90, 60, 100, 0), events[1].first);
    EXPECT_EQ(Message(0x90, 62, 90, 0), events[2].first);
    EXPECT_DOUBLE_EQ(0.0, events[0].second);
    EXPECT_EQ(Message(0x90, 64, 80, 0), events[3].first);
    EXPECT_NEAR((881 - 441) * 1000.0 / 44100.0, events[3].second, 1e-9);
    EXPECT_EQ(441u, sound->GetTotalSamplesRecorded());
}

TEST_F(MidiRecording, EntryFiltersBySourceAndChannel)
{
    CMidiSound* anyDevice = Queue(-1, -1);
    CMidiSound* deviceOneChannelTwo = Queue(1, 2);
    CMidiSound* ownSource = Queue(-3, -1);
    WAVEFORMATEX format = Pcm16(2);
    ASSERT_EQ(1, mixer->StartQueueRecording(&format, 1, false, false));
    Cycle(441, {{Message(0x92, 60, 100, 1), 10},   // device 1, channel 2
                {Message(0x90, 61, 100, 0), 20},   // device 0, channel 0
                {Message(0x95, 62, 100, -2), 30},  // source -2 reaches every sound
                {Message(0x90, 63, 100, -3), 40}}); // source -3 only its own entries
    auto notes = [](CMidiSound* s) {
        std::vector<int> out;
        for (const auto& [message, time] : Events(s))
            out.push_back(static_cast<int>((message >> 8) & 0x7F));
        return out;
    };
    EXPECT_EQ((std::vector<int>{60, 61, 62}), notes(anyDevice));
    EXPECT_EQ((std::vector<int>{60, 62}), notes(deviceOneChannelTwo));
    EXPECT_EQ((std::vector<int>{62, 63}), notes(ownSource));
}

TEST_F(MidiRecording, LengthLimitsTheSoundAndInstrumentOutputNeedsARecording)
{
    CMidiSound* sound = Queue(-1, -1);
    mixer->SetRecordingLength(20.0); // 882 frames
    WAVEFORMATEX format = Pcm16(2);
    ASSERT_EQ(1, mixer->StartQueueRecording(&format, 1, false, false));
    for (int i = 0; i < 4; ++i)
        Cycle(441, {{Message(0x90, 60 + i, 100, 0), 0}});
    EXPECT_EQ(882u, sound->GetTotalSamplesRecorded());
    EXPECT_EQ(2u, Events(sound).size());
    EXPECT_NEAR(20.0, sound->Length(0, 0.0, 0), 1e-6);

    // Not recording: an instrument's output is not written.
    MidiEvent event{};
    event.midiData[0] = 0x90;
    event.midiData[1] = 70;
    event.midiData[2] = 100;
    mixer->WriteMidiFromInstrument(nullptr, &event);
    EXPECT_EQ(2u, Events(sound).size());
}
