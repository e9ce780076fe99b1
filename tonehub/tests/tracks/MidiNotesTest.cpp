#include "tonehub/midi/CMidiSound.h"
#include "tonehub/midi/MidiController.h"
#include "tonehub/midi/MidiControllerList.h"
#include "tonehub/midi/MidiEvent.h"
#include "tonehub/midi/MidiNote.h"
#include "tonehub/midi/MidiNoteList.h"
#include "utilities/CMyArrayList.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
std::uint32_t msg(std::uint32_t status, std::uint32_t d1, std::uint32_t d2)
{
    return MidiPack(status, d1, d2);
}

// A sound with one note made from its own events, as the sound's rebuild makes them.
struct NoteFixture
{
    NoteFixture(int value, double start, double end, int velocity = 100)
    {
        sound = std::make_unique<CMidiSound>();
        sound->AddMidiEvent(msg(0x92, static_cast<std::uint32_t>(value), static_cast<std::uint32_t>(velocity)), start,
                            true, &on);
        sound->AddMidiEvent(msg(0x82, static_cast<std::uint32_t>(value), 40), end, true, &off);
        note = new MidiNote(sound->GetMidiNoteList(), on, off, 77);
        sound->GetMidiNoteList()->Add(note);
    }
    std::unique_ptr<CMidiSound> sound;
    _tMIDIEvent* on = nullptr;
    _tMIDIEvent* off = nullptr;
    MidiNote* note = nullptr;
};

int notesIn(MidiNoteList& list, double from, double to)
{
    CMyArrayList out;
    return list.GetObjects(from, to, out, true);
}
} // namespace

TEST(MidiShortMessage, Classification)
{
    struct Case
    {
        std::uint32_t message;
        std::int32_t type;
    } cases[] = {
        {msg(0x80, 60, 0), kMidiNoteOff},
        {msg(0x93, 60, 100), kMidiNoteOn},
        {msg(0x93, 60, 0), kMidiNoteOff}, // velocity 0
        {msg(0xA1, 60, 10), kMidiPolyPressure},
        {msg(0xB0, 7, 100), kMidiController},
        {msg(0xC5, 3, 0), kMidiProgramChange},
        {msg(0xD0, 64, 0), kMidiChannelPressure},
        {msg(0xE0, 0, 0x40), kMidiPitchBend},
        {0xF8, kMidiInvalid},
        {0xFE, kMidiInvalid},
        {msg(0x90, 0x80, 10), kMidiInvalid}, // data byte above 0x7F
        {msg(0x90, 10, 0x80), kMidiInvalid},
        {msg(0x90, 10, 10) | 0x80000000u, kMidiInvalid},
        {msg(0x40, 10, 10), kMidiInvalid}, // no status bit
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetMidiShortMessageType(c.message), c.type) << std::hex << c.message;
}

TEST(MidiNote, ReadsItsEventsAndMarksAMissingNoteOff)
{
    _tMIDIEvent on{msg(0x95, 64, 90), 100.0};
    _tMIDIEvent off{msg(0x85, 64, 33), 350.0};
    MidiNoteList list;
    MidiNote complete(&list, &on, &off, 4);
    EXPECT_EQ(complete.GetMidiChannel(), 5);
    EXPECT_EQ(complete.GetNoteValue(), 64);
    EXPECT_EQ(complete.GetNoteOnVelocity(), 90);
    EXPECT_EQ(complete.GetNoteOffVelocity(), 33);
    EXPECT_DOUBLE_EQ(complete.GetNoteLength(), 250.0);

    MidiNote open(&list, &on, nullptr, 5);
    EXPECT_DOUBLE_EQ(open.GetNoteEndTime(), 2147483647.0);
    EXPECT_DOUBLE_EQ(open.GetNoteLength(), 2147483647.0);
    EXPECT_EQ(open.GetNoteOffVelocity(), 255);

    // Out-of-range edits change nothing.
    EXPECT_EQ(complete.SetNoteOnVelocity(0), 0);
    EXPECT_EQ(complete.SetNoteValue(128), 0);
    EXPECT_EQ(complete.GetNoteValue(), 64);
    EXPECT_EQ(on.message, msg(0x95, 64, 90));
    EXPECT_EQ(complete.SetMidiChannel(9), 1);
    EXPECT_EQ(on.message, msg(0x99, 64, 90));
    EXPECT_EQ(off.message, msg(0x89, 64, 33));
}

TEST(MidiNoteList, CountsPerValueAndFindsNotesByStartAndID)
{
    MidiNoteList list;
    EXPECT_EQ(list.HighestNote(), 127);
    EXPECT_EQ(list.LowestNote(), 0);

    std::vector<std::unique_ptr<_tMIDIEvent>> events;
    auto add = [&](int value, double start, std::uint32_t id) {
        events.push_back(std::make_unique<_tMIDIEvent>(_tMIDIEvent{msg(0x90, value, 100), start}));
        _tMIDIEvent* on = events.back().get();
        events.push_back(std::make_unique<_tMIDIEvent>(_tMIDIEvent{msg(0x80, value, 0), start + 50.0}));
        auto* note = new MidiNote(&list, on, events.back().get(), id);
        list.Add(note);
        return note;
    };
    add(60, 0.0, 1);
    add(64, 0.0, 2);
    MidiNote* g = add(67, 0.0, 3);
    add(48, 100.0, 4);
    EXPECT_EQ(list.NumNodes(), 4);
    EXPECT_EQ(list.HighestNote(), 67);
    EXPECT_EQ(list.LowestNote(), 48);
    EXPECT_EQ(list.GetNoteAtStartTime(0.0, 67), g);
    EXPECT_EQ(list.GetNoteAtStartTime(0.0, 61), nullptr);
    EXPECT_EQ(list.NoteFromID(3), g);
    EXPECT_EQ(list.GetIndexOfNote(g) >= 0, true);

    // Rescaled events: the lists are rebuilt from them.
    for (auto& e : events)
        e->time *= 2.0;
    list.ScaleNotes(2.0);
    EXPECT_EQ(list.NumberAtNoteValue(60), 1);
    EXPECT_EQ(list.NumberAtNoteValue(48), 1);
    EXPECT_DOUBLE_EQ(list.NoteFromID(4)->GetNoteStartTime(), 200.0);
    EXPECT_EQ(notesIn(list, 150.0, 210.0), 1);
    list.Reset();
    EXPECT_EQ(list.NumNodes(), 0);
    EXPECT_EQ(list.NumObjects(), 0);
}

TEST(MidiNote, TimingEditsMoveTheEventsAndKeepEveryIndexInStep)
{
    NoteFixture f(60, 100.0, 200.0);
    MidiNoteList& list = *f.sound->GetMidiNoteList();

    // A later end: the note-off moves, the time slices see the new end.
    EXPECT_EQ(f.note->SetNoteEndTime(400.0), 1);
    EXPECT_DOUBLE_EQ(f.note->GetNoteEndTime(), 400.0);
    EXPECT_DOUBLE_EQ(f.note->GetNoteOffEvent()->time, 400.0);
    EXPECT_DOUBLE_EQ(f.note->GetNoteLength(), 300.0);
    EXPECT_EQ(notesIn(list, 350.0, 360.0), 1);

    // A new start keeps the length.
    bool added = false;
    EXPECT_EQ(f.note->SetNoteStartTime(1000.0, &added), 1);
    EXPECT_TRUE(added);
    EXPECT_DOUBLE_EQ(f.note->GetNoteStartTime(), 1000.0);
    EXPECT_DOUBLE_EQ(f.note->GetNoteEndTime(), 1300.0);
    EXPECT_DOUBLE_EQ(f.note->GetNoteOffEvent()->time, 1300.0);
    EXPECT_EQ(notesIn(list, 100.0, 500.0), 0);
    EXPECT_EQ(notesIn(list, 1200.0, 1250.0), 1);

    EXPECT_EQ(f.note->SetNoteStartEndTime(-20.0, 50.0), 1);
    EXPECT_DOUBLE_EQ(f.note->GetNoteStartTime(), 0.0);
    EXPECT_DOUBLE_EQ(f.note->GetNoteOnEvent()->time, 0.0);
    EXPECT_EQ(list.GetNoteAtStartTime(0.0, 60), f.note);
    // The events stay in time order in the sound.
    EXPECT_EQ(f.sound->GetIndexOfMidiEvent(f.note->GetNoteOnEvent()), 0);
    EXPECT_EQ(f.sound->GetIndexOfMidiEvent(f.note->GetNoteOffEvent()), 1);

    // A value change moves the per-value counts.
    EXPECT_EQ(f.note->SetNoteValue(72), 1);
    EXPECT_EQ(list.NumberAtNoteValue(60), 0);
    EXPECT_EQ(list.NumberAtNoteValue(72), 1);

    TMidiSndNoteData data = f.note->GetNoteData();
    data.id = 500;
    data.velocity = 20;
    EXPECT_EQ(f.note->SetNoteData(data), 1);
    EXPECT_EQ(list.NoteFromID(500), f.note);
    EXPECT_EQ(list.NoteFromID(77), nullptr);
    EXPECT_EQ(MidiData2(f.note->GetNoteOnEvent()->message), 20u);
}

TEST(MidiController, ValuesFollowTheMessageKind)
{
    _tMIDIEvent bend{msg(0xE3, 0x00, 0x40), 10.0};
    _tMIDIEvent program{msg(0xC0, 12, 0), 20.0};
    _tMIDIEvent pressure{msg(0xA0, 61, 90), 30.0};
    MidiController b(nullptr, &bend);
    MidiController p(nullptr, &program);
    MidiController a(nullptr, &pressure);
    EXPECT_EQ(b.GetControllerValue(), 8192u);
    EXPECT_EQ(b.GetMidiChannel(), 3);
    EXPECT_EQ(p.GetControllerValue(), 12u);
    EXPECT_EQ(a.GetControllerValue(), 90u);
    EXPECT_EQ(a.GetMidiNote(), 61);
    // No list, no sound: edits are refused.
    EXPECT_EQ(b.SetControllerValue(100), 0);
}

TEST(MidiController, EditsChangeTheEventUnderItsSound)
{
    CMidiSound sound;
    _tMIDIEvent* bendEvent = nullptr;
    sound.AddMidiEvent(msg(0xE0, 0, 0x40), 100.0, true, &bendEvent);
    _tMIDIEvent* otherEvent = nullptr;
    sound.AddMidiEvent(msg(0xE0, 0, 0x20), 300.0, true, &otherEvent);
    MidiControllerList list(0, 16383, 8192, false, kMidiControllerPitchBend, &sound);
    auto* bend = new MidiController(&list, bendEvent);
    auto* other = new MidiController(&list, otherEvent);
    bend->SetID(11);
    other->SetID(12);
    list.AddSorted(bend, 100.0);
    list.AddSorted(other, 300.0);

    EXPECT_EQ(bend->SetControllerValue(0x3FFF), 1);
    EXPECT_EQ(bend->GetMidiEvent()->message, msg(0xE0, 0x7F, 0x7F));
    EXPECT_EQ(bend->GetControllerNum(), kMidiControllerPitchBend);
    EXPECT_EQ(bend->SetMidiNote(5), 0); // pitch bend has no note

    EXPECT_EQ(bend->SetControllerTime(500.0), 1);
    EXPECT_DOUBLE_EQ(bend->GetControllerTime(), 500.0);
    EXPECT_EQ(bend->IndexInList(), 1);
    EXPECT_EQ(other->IndexInList(), 0);
    EXPECT_EQ(bend->GetMidiEvent()->message, msg(0xE0, 0x7F, 0x7F));
    EXPECT_EQ(sound.GetIndexOfMidiEvent(bend->GetMidiEvent()), 1);
    EXPECT_EQ(list.ControllerFromID(11), bend);
    EXPECT_EQ(list.ControllerFromID(13), nullptr);
}
