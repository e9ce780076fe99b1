// MIDI clip operations on real MIDI clips: pitch and velocity clamps, the
// selected range limiting the notes (and widening to the whole clip when it
// holds none of them), and undo/redo back to the clip's saved bytes.
#include "EditTestSupport.h"

#include "CMIDIClip.h"

#include "tonehub/midi/CMidiSound.h"
#include "tonehub/midi/MidiNote.h"
#include "utilities/CMyArrayList.h"

#include <gtest/gtest.h>

using edittest::EditWorld;

namespace
{
struct MidiWorld : EditWorld
{
    // A 4-second clip at 0 with notes {pitch, start ms, velocity}.
    CMIDIClip* Clip(const std::vector<std::tuple<int, double, int>>& notes)
    {
        CTrack* track = Append(kTrackMIDI);
        auto* clip = new CMIDIClip();
        clip->SetMediaLength(4000, false);
        clip->SetLength(4000, false);
        track->AddClip(clip, 0.0, false, 0);
        CMidiSound* sound = clip->GetSound();
        sound->Lock();
        std::int32_t id = 1;
        for (const auto& [pitch, start, velocity] : notes)
            sound->AddMidiNote(pitch, 0, velocity, 64, start, start + 250.0, id++);
        sound->Unlock();
        editor.SelectClip(clip, false);
        return clip;
    }
    static std::vector<std::pair<int, int>> Notes(CMIDIClip* clip)
    {
        CMyArrayList list;
        clip->GetSound()->GetNotes(0.0, 1e300, list, true);
        std::vector<std::pair<int, int>> out;
        for (int i = 0; i < list.NumNodes(); ++i)
        {
            auto* note = static_cast<MidiNote*>(list.Index(i));
            out.emplace_back(note->GetNoteValue(), note->GetNoteOnVelocity());
        }
        return out;
    }
    static std::vector<std::uint8_t> Saved(CMIDIClip* clip)
    {
        return mixkinds::MemoryRiff::Write([clip](CRIFF& riff) { clip->Save(&riff); });
    }
};
} // namespace

TEST(MidiClipOperations, TransposeClampsToTheMidiRangeAndUndoes)
{
    MidiWorld w;
    CMIDIClip* clip = w.Clip({{60, 0, 100}, {110, 500, 100}, {5, 1000, 100}});
    const auto before = MidiWorld::Saved(clip);
    EXPECT_EQ(3, w.editor.TransposeMIDIClips(0, 2, false));
    EXPECT_EQ((std::vector<std::pair<int, int>>{{84, 100}, {127, 100}, {29, 100}}), MidiWorld::Notes(clip));
    const auto after = MidiWorld::Saved(clip);
    EXPECT_NE(before, after);
    w.undo.Undo();
    EXPECT_EQ(before, MidiWorld::Saved(clip));
    w.undo.Redo();
    EXPECT_EQ(after, MidiWorld::Saved(clip));

    EXPECT_EQ(3, w.editor.TransposeMIDIClips(1, -30, false)) << "down: 127 -> 97, 84 -> 54, 29 -> 0";
    EXPECT_EQ((std::vector<std::pair<int, int>>{{54, 100}, {97, 100}, {0, 100}}), MidiWorld::Notes(clip));
}

TEST(MidiClipOperations, AClipWithoutNotesRecordsNothing)
{
    MidiWorld w;
    w.Clip({});
    const int undoable = w.undo.CanUndo();
    EXPECT_EQ(0, w.editor.TransposeMIDIClips(1, 5, false));
    EXPECT_EQ(undoable, w.undo.CanUndo());
}

TEST(MidiClipOperations, VelocityChangesAreClampedTo1Through127)
{
    struct Case
    {
        int mode;
        int kind;
        int amount;
        int value;
        std::vector<int> expected;
    };
    const Case cases[] = {{0, 1, 200, 0, {127, 127}},  // add 200
                          {0, 0, 0, 0, {1, 1}},        // 0 percent
                          {0, 0, 50, 0, {50, 10}},     // half
                          {1, 0, 0, 90, {90, 90}},     // set
                          {1, 0, 0, 300, {127, 127}}}; // set beyond the range
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.mode << "/" << c.kind << "/" << c.amount << "/" << c.value);
        MidiWorld w;
        CMIDIClip* clip = w.Clip({{60, 0, 100}, {62, 500, 20}});
        w.editor.VelocityMIDIClips(c.mode, c.kind, c.amount, c.value, false);
        std::vector<int> velocities;
        for (const auto& [pitch, velocity] : MidiWorld::Notes(clip))
            velocities.push_back(velocity);
        EXPECT_EQ(c.expected, velocities);
    }
}

TEST(MidiClipOperations, ARangeLimitsTheNotesAndOneOutsideTheClipWidensToAll)
{
    struct Case
    {
        double from;
        double to;
        std::vector<int> pitches;
    };
    const Case cases[] = {{2000, 4000, {60, 73}},  // the second half only
                          {4000, 2000, {60, 73}},  // either end may be the larger
                          {5000, 6000, {61, 73}},  // outside: every note
                          {0, 1000, {61, 72}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.from << ".." << c.to);
        MidiWorld w;
        CMIDIClip* clip = w.Clip({{60, 500, 100}, {72, 2500, 100}});
        w.editor.SelectTimeRange(std::min(c.from, c.to), std::max(c.from, c.to), true);
        EXPECT_TRUE(w.editor.IsRangeActive());
        w.editor.TransposeMIDIClips(1, 1, true);
        std::vector<int> pitches;
        for (const auto& [pitch, velocity] : MidiWorld::Notes(clip))
            pitches.push_back(pitch);
        EXPECT_EQ(c.pitches, pitches);
    }
}

TEST(MidiClipOperations, NoteRangesFollowTheClipsPlace)
{
    MidiWorld w;
    CMIDIClip* clip = w.Clip({});
    EXPECT_EQ((std::pair<double, double>{0.0, 2147483647.0}), w.editor.NoteRangeOf(clip, true)) << "no range";
    w.editor.SelectTimeRange(1000, 3000, true);
    EXPECT_EQ((std::pair<double, double>{1000.0, 3000.0}), w.editor.NoteRangeOf(clip, true));
    EXPECT_EQ((std::pair<double, double>{0.0, 2147483647.0}), w.editor.NoteRangeOf(clip, false));
    w.editor.SelectTimeRange(3000, 9000, true);
    EXPECT_EQ((std::pair<double, double>{3000.0, 2147483647.0}), w.editor.NoteRangeOf(clip, true))
        << "a range ending after the clip runs to its end";
}
