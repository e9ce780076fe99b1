// Another track's MIDI as a track's MIDI input: the engine track reads the
// source's MIDI, each change is one undo step, and the engine refuses the
// track itself and loops without the model changing.
#include "AudioTrackTestSupport.h"

#include "CProject.h"

#include "tonehub/midi/MidiTrackReader.h"

#include <gtest/gtest.h>

using audiotest::AudioTrack;
using audiotest::World;

namespace
{
// The engine's view of a track's MIDI input: the source's engine track, with a reader of its MIDI.
CPCMTrack* EngineInput(CPCMAudTrack& t)
{
    CPCMTrack* e = t.GetEngineTrack();
    if (e->GetMidiInputTrack() == nullptr)
        return nullptr;
    EXPECT_EQ(e->GetMidiInputTrackReader(), e->GetMidiInputTrack()->GetMidiTrackReader());
    EXPECT_NE(e->GetMidiInputReader(), nullptr);
    return e->GetMidiInputTrack();
}
} // namespace

TEST(MidiInput, SettingAnInputIsOneUndoStepThatTheEngineFollows)
{
    World w;
    AudioTrack& a = w.Add(kTrackMIDI);
    AudioTrack& b = w.Add(kTrackMIDI);
    AudioTrack& c = w.Add(kTrackMIDI);
    b.SnapshotState();
    b.SetMIDIInput(&a, true);
    EXPECT_EQ(b.midiInputTrack, &a);
    EXPECT_EQ(EngineInput(b), a.GetEngineTrack());
    b.SetMIDIInput(&c, true);
    EXPECT_EQ(EngineInput(b), c.GetEngineTrack());
    b.SetMIDIInput(nullptr, true);
    EXPECT_EQ(EngineInput(b), nullptr);

    // Each step undoes exactly, the engine with the model.
    struct Step
    {
        bool undo;
        CPCMAudTrack* model;
    };
    const Step steps[] = {{true, &c}, {true, &a}, {true, nullptr}, {false, &a}, {false, &c}, {false, nullptr}};
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.undo ? "undo" : "redo");
        if (s.undo)
            w.undo.Undo();
        else
            w.undo.Redo();
        EXPECT_EQ(b.midiInputTrack, s.model);
        EXPECT_EQ(EngineInput(b), s.model != nullptr ? s.model->GetEngineTrack() : nullptr);
    }
}

TEST(MidiInput, TheTrackItselfAndLoopsAreRefusedWithoutAStep)
{
    World w;
    AudioTrack& a = w.Add(kTrackMIDI);
    AudioTrack& b = w.Add(kTrackMIDI);
    AudioTrack& c = w.Add(kTrackMIDI);
    b.SetMIDIInput(&a, false);
    c.SetMIDIInput(&b, false);
    struct Case
    {
        const char* what;
        AudioTrack* track;
        AudioTrack* source;
    };
    const Case cases[] = {{"itself", &a, &a}, {"direct loop", &a, &b}, {"loop through two", &a, &c}, {"itself with an input", &c, &c}};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        CPCMAudTrack* before = k.track->midiInputTrack;
        const int nodes = w.undo.NumUndoNodes();
        k.track->SetMIDIInput(k.source, true);
        EXPECT_EQ(k.track->midiInputTrack, before);
        EXPECT_EQ(EngineInput(*k.track), before != nullptr ? before->GetEngineTrack() : nullptr);
        EXPECT_EQ(w.undo.NumUndoNodes(), nodes);
    }
    // The same source again leaves the engine's reader as it is, and nothing changed: no step.
    MidiReader* reader = b.GetEngineTrack()->GetMidiInputReader();
    const int nodes = w.undo.NumUndoNodes();
    b.SetMIDIInput(&a, true);
    EXPECT_EQ(b.GetEngineTrack()->GetMidiInputReader(), reader);
    EXPECT_EQ(w.undo.NumUndoNodes(), nodes);
}

TEST(MidiInput, ACopyReadsTheSameSourceThroughItsOwnReader)
{
    World w;
    AudioTrack& a = w.Add(kTrackMIDI);
    AudioTrack& b = w.Add(kTrackMIDI);
    b.SetMIDIInput(&a, false);
    AudioTrack copy(b);
    EXPECT_EQ(copy.midiInputTrack, &a);
    EXPECT_EQ(EngineInput(copy), a.GetEngineTrack());
    EXPECT_NE(copy.GetEngineTrack()->GetMidiInputReader(), b.GetEngineTrack()->GetMidiInputReader());
    copy.SetMIDIInput(nullptr, false);
}

TEST(MidiInput, ADeletedSourceLeavesNoTrackReadingOrPointingAtIt)
{
    World w;
    CProject project;
    Tracks().project = &project;
    AudioTrack& a = w.Add(kTrackMIDI);
    AudioTrack& b = w.Add(kTrackMIDI);
    AudioTrack& c = w.Add(kTrackAudio);
    AudioTrack& d = w.Add(kTrackMIDI);
    for (AudioTrack* t : {&b, &c, &d})
        t->NotificationsWanted(&project);
    b.SetMIDIInput(&a, false);
    c.SetMIDIInput(&a, false);
    d.SetMIDIInput(&b, false);
    a.OnDelete(false);
    for (AudioTrack* t : {&b, &c})
    {
        EXPECT_EQ(t->midiInputTrack, nullptr);
        EXPECT_EQ(EngineInput(*t), nullptr);
    }
    // A track reading another source keeps it.
    EXPECT_EQ(d.midiInputTrack, &b);
    EXPECT_EQ(EngineInput(d), b.GetEngineTrack());
    for (AudioTrack* t : {&b, &c, &d})
        project.RemoveObserver(t);
    Tracks().project = nullptr;
}
