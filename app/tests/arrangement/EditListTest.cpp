// Editing the project through the arrangement's own track list: real tracks of
// each kind made by the arrangement's factory, the editor's track commands with
// their undo and redo, and the list's flattened order, folders, references,
// the master kept aside and the track tops.
#include "../editing/EditTestSupport.h"

#include "AllTracksEditList.h"
#include "CAllTracks.h"
#include "CTrack.h"
#include "ProjectEditor.h"
#include "TrackTypes.h"
#include "UndoSets.h"

#include "utilities/CRefObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// A mixer on no device, the project's services, the arrangement's list and
// the editor over it.
struct ArrangementWorld : audiotest::World
{
    ArrangementWorld() : edits(arrangement.AsEditList()), editor(edits, undo, &factory)
    {
        Tracks().trackList = &arrangement.AsTrackList();
        editor.SetViewport(0, 400, 0, 800);
    }
    ~ArrangementWorld()
    {
        editor.DeselectClips();
        undo.ClearUndoHistory();
    }

    // A track of a kind appended without undo, as a loaded project has it.
    CTrack* Append(int kind, const char* name = nullptr)
    {
        CTrack* track = factory.CreateTrack(kind);
        EXPECT_NE(nullptr, track);
        if (name != nullptr)
            track->SetName(name, false);
        EXPECT_TRUE(edits.InsertTrack(track, -1)); // the list's reference is its only one
        return track;
    }
    // A child joins a folder the way a loaded project links them.
    void Nest(CTrack* folder, CTrack* child)
    {
        ASSERT_TRUE(folder->AddChildTrack(child, -1, false));
        edits.SetParentTrack(child, folder);
        ASSERT_EQ(folder, edits.GetParentTrack(child));
    }
    std::vector<std::uint8_t> SavedTracks()
    {
        return mixkinds::MemoryRiff::Write([this](CRIFF& riff) {
            for (int i = 0; i < edits.GetTrackCount(); ++i)
                edits.GetTrack(i)->Save(&riff);
        });
    }
    // "name@depth" in flattened order, read from the list's own tree.
    std::string Shape()
    {
        std::string out;
        for (int i = 0; i < arrangement.GetTrackCount(); ++i)
        {
            TTrackNode* node = arrangement.GetNodeAtIndex(i);
            int depth = 0;
            for (TTrackNode* n = node->parent; n != nullptr && n != arrangement.GetRoot(); n = n->parent)
                ++depth;
            out += (out.empty() ? "" : " ") + std::string(node->track->GetName()) + "@" + std::to_string(depth);
        }
        return out;
    }
    // Undo gives back the order and folders of before, redo those of after;
    // with bytes, the saved tracks too.
    void ExpectUndoRedo(const std::vector<std::uint8_t>& before, const std::vector<std::uint8_t>& after,
                        const std::string& shapeBefore, const std::string& shapeAfter, bool compareBytes = true)
    {
        const auto expect = [&](const std::vector<std::uint8_t>& bytes, const std::string& shape, const char* step) {
            const auto saved = SavedTracks();
            if (compareBytes)
            {
                EXPECT_TRUE(bytes == saved) << step << ": " << edittest::EditWorld::FirstDifference(bytes, saved);
            }
            EXPECT_EQ(shape, Shape()) << step;
        };
        undo.Undo();
        expect(before, shapeBefore, "undo");
        undo.Redo();
        expect(after, shapeAfter, "redo");
    }

    CAllTracks arrangement;
    IEditTrackList& edits;
    CArrangementTrackFactory factory;
    CProjectEditor editor;
};
} // namespace

TEST(ArrangementEditList, TheFactoryMakesEachKindItCanAndNothingElse)
{
    ArrangementWorld w;
    struct Case
    {
        int kind;
        bool made;
    };
    const Case cases[] = {{kTrackAudio, true},  {kTrackMIDI, true},    {kTrackVideo, false},
                          {kTrackSubmix, true}, {kTrackInstrumentOutput, false}, {kTrackSend, true},
                          {kTrackRewire, true}, {kTrackMaster, true},  {kTrackOutput, true},
                          {kTrackText, false},  {kTrackPreview, false}, {-1, false}, {42, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        CTrack* track = w.factory.CreateTrack(c.kind);
        EXPECT_EQ(c.made, track != nullptr);
        if (track != nullptr)
        {
            EXPECT_EQ(c.kind, track->GetKind());
            DeleteMyObject(track);
        }
    }
}

TEST(ArrangementEditList, TheEditorAddsATrackOfEachKindAndUndoTakesThemAway)
{
    ArrangementWorld w;
    w.Append(kTrackAudio, "First");
    const auto before = w.SavedTracks();
    const std::string shapeBefore = w.Shape();
    const int kinds[] = {kTrackAudio, kTrackMIDI, kTrackSubmix, kTrackSend, kTrackOutput};
    for (int kind : kinds)
    {
        SCOPED_TRACE(kind);
        NewUndoSet(w.undo, "UNDO_InsertAudioTrack");
        CTrack* added = w.editor.AddTrackOfKind(kind, -1, true);
        ASSERT_NE(nullptr, added);
        EXPECT_EQ(kind, added->GetKind());
        EXPECT_EQ(w.edits.GetTrackCount() - 1, w.edits.IndexOfTrack(added)) << "appended";
        EXPECT_EQ(added, w.arrangement.GetTrackAtIndex(w.edits.IndexOfTrack(added)));
        EXPECT_EQ(added->GetTrackID(), w.editor.GetCurrentTrackID());
        EXPECT_TRUE(w.arrangement.IsShown(added));
    }
    EXPECT_EQ(6, w.edits.GetTrackCount());
    EXPECT_EQ(1, w.arrangement.NumTracksOfKind(kTrackOutput));
    const auto after = w.SavedTracks();
    const std::string shapeAfter = w.Shape();
    for (std::size_t i = 0; i < std::size(kinds); ++i)
        w.undo.Undo();
    EXPECT_EQ(1, w.edits.GetTrackCount());
    EXPECT_TRUE(before == w.SavedTracks());
    EXPECT_EQ(shapeBefore, w.Shape());
    for (std::size_t i = 0; i < std::size(kinds); ++i)
        w.undo.Redo();
    EXPECT_EQ(shapeAfter, w.Shape());
    for (int i = 0; i < w.edits.GetTrackCount(); ++i)
        EXPECT_EQ(i == 0 ? kTrackAudio : kinds[i - 1], w.edits.GetTrack(i)->GetKind());
}

TEST(ArrangementEditList, NothingIsEverPlacedAboveTheShownMaster)
{
    struct Case
    {
        bool masterShown;
        int requested;
        int expected;
    };
    const Case cases[] = {{true, 0, 1}, {true, 1, 1}, {true, -1, 3}, {true, 7, 3},
                          {false, 0, 0}, {false, 1, 1}, {false, -1, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "master " << c.masterShown << " index " << c.requested);
        ArrangementWorld w;
        CTrack* master = w.Append(kTrackMaster);
        w.edits.SetMasterShown(c.masterShown);
        EXPECT_EQ(c.masterShown, w.edits.IsMasterShown());
        EXPECT_EQ(master, w.edits.GetMasterTrack()) << "kept aside while hidden";
        w.Append(kTrackAudio);
        w.Append(kTrackAudio);
        CTrack* added = w.editor.AddAudioTrack(c.requested, true);
        ASSERT_NE(nullptr, added);
        EXPECT_EQ(c.expected, w.edits.IndexOfTrack(added));
        EXPECT_EQ(1u, w.editor.GetSelectedTrackIDs().size());
        if (c.masterShown)
            EXPECT_EQ(master, w.edits.GetTrack(0));
        else
            EXPECT_EQ(-1, w.edits.IndexOfTrack(master));

        // Shown again it stands first; hidden again it leaves the order.
        w.editor.ShowMasterTrack(true);
        EXPECT_EQ(master, w.edits.GetTrack(0));
        w.editor.ShowMasterTrack(false);
        EXPECT_EQ(-1, w.edits.IndexOfTrack(master));
        EXPECT_EQ(master, w.edits.GetMasterTrack());
        EXPECT_EQ(3, w.edits.GetTrackCount());
    }
}

TEST(ArrangementEditList, InsertingWithAFolderSelectedPutsRoutableKindsIntoIt)
{
    struct Case
    {
        int kind;
        bool intoFolder;
    };
    const Case cases[] = {{kTrackAudio, true}, {kTrackMIDI, true}, {kTrackSubmix, true}, {kTrackSend, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        // A redone MIDI track comes back without its engine input (the disabled test below).
        const bool redoKeepsBytes = c.kind != kTrackMIDI;
        ArrangementWorld w;
        CTrack* folder = w.Append(kTrackSubmix, "Bus");
        CTrack* child = w.Append(kTrackAudio, "Kick");
        w.Nest(folder, child);
        CTrack* after = w.Append(kTrackAudio, "Bass");
        w.editor.SelectTrack(0, true, -1, true, false);
        const auto before = w.SavedTracks();
        const std::string shapeBefore = w.Shape();
        EXPECT_EQ("Bus@0 Kick@1 Bass@0", shapeBefore);

        CTrack* added = w.editor.InsertTrackOfKind(w.editor.GetCurrentTrackIndex(), c.kind);
        ASSERT_NE(nullptr, added);
        added->SetName("New", false);
        const auto edited = w.SavedTracks();
        const std::string shapeAfter = w.Shape();
        if (c.intoFolder)
        {
            EXPECT_EQ(folder, w.edits.GetParentTrack(added));
            EXPECT_EQ("Bus@0 Kick@1 New@1 Bass@0", shapeAfter) << "the folder's last child";
            EXPECT_EQ(3, w.edits.IndexOfTrack(after));
        }
        else
        {
            EXPECT_EQ(nullptr, w.edits.GetParentTrack(added));
            EXPECT_EQ(1, w.arrangement.GetChildCount(folder, false));
        }
        EXPECT_EQ(added->GetTrackID(), w.editor.GetCurrentTrackID());
        EXPECT_EQ(4, w.edits.GetTrackCount());

        w.undo.Undo();
        EXPECT_EQ(-1, w.edits.IndexOfTrack(added));
        EXPECT_TRUE(before == w.SavedTracks());
        EXPECT_EQ(shapeBefore, w.Shape());
        w.undo.Redo();
        const auto redone = w.SavedTracks();
        if (redoKeepsBytes)
        {
            EXPECT_TRUE(edited == redone) << edittest::EditWorld::FirstDifference(edited, redone);
        }
        EXPECT_EQ(shapeAfter, w.Shape());
    }
}

TEST(ArrangementEditList, InsertingASubmixTakesInTheSelectedRoutableTracks)
{
    ArrangementWorld w;
    CTrack* a = w.Append(kTrackAudio, "A");
    CTrack* send = w.Append(kTrackSend, "Hall");
    CTrack* b = w.Append(kTrackAudio, "B");
    w.editor.SelectTrack(0, true, -1, true, false);
    w.editor.SelectTrack(1, false, -1, false, false);
    w.editor.SelectTrack(2, false, -1, false, false);
    CTrack* submix = w.editor.InsertTrackOfKind(0, kTrackSubmix);
    ASSERT_NE(nullptr, submix);
    submix->SetName("Mix", false);
    EXPECT_EQ(submix, w.edits.GetParentTrack(a));
    EXPECT_EQ(submix, w.edits.GetParentTrack(b));
    EXPECT_EQ(nullptr, w.edits.GetParentTrack(send));
    EXPECT_EQ("Mix@0 A@1 B@1 Hall@0", w.Shape());
    w.undo.Undo();
    EXPECT_EQ("A@0 Hall@0 B@0", w.Shape());
    w.undo.Redo();
    EXPECT_EQ("Mix@0 A@1 B@1 Hall@0", w.Shape());
}

TEST(ArrangementEditList, DeletingEveryTrackLeavesOneNewAudioTrackSelected)
{
    ArrangementWorld w;
    CTrack* folder = w.Append(kTrackSubmix, "Bus");
    w.Nest(folder, w.Append(kTrackAudio, "Take 0"));
    w.Append(kTrackMIDI, "Keys");
    w.Append(kTrackAudio, "Take 1");
    w.editor.SelectAllTracks();
    const auto before = w.SavedTracks();
    const std::string shapeBefore = w.Shape();

    EXPECT_TRUE(w.editor.DeleteSelectedTracks());
    ASSERT_EQ(1, w.edits.GetTrackCount());
    CTrack* left = w.edits.GetTrack(0);
    EXPECT_EQ(kTrackAudio, left->GetKind());
    EXPECT_TRUE(left->IsSelected());
    EXPECT_EQ(left->GetTrackID(), w.editor.GetCurrentTrackID());
    // The undone submix loses its children's routing (the disabled test below).
    w.ExpectUndoRedo(before, w.SavedTracks(), shapeBefore, w.Shape(), false);
    w.undo.Undo();
    EXPECT_EQ("Bus@0 Take 0@1 Keys@0 Take 1@0", w.Shape());
}

TEST(ArrangementEditList, MovingTheCurrentTrackKeepsItsFolderTogether)
{
    ArrangementWorld w;
    w.Append(kTrackAudio, "A");
    CTrack* folder = w.Append(kTrackSubmix, "Bus");
    w.Nest(folder, w.Append(kTrackAudio, "Kick"));
    w.Nest(folder, w.Append(kTrackAudio, "Snare"));
    w.Append(kTrackAudio, "B");
    w.editor.SelectTrack(1, true, -1, true, false);
    const auto before = w.SavedTracks();
    const std::string shapeBefore = w.Shape();

    EXPECT_TRUE(w.editor.MoveCurrentTrack(-1));
    EXPECT_EQ("Bus@0 Kick@1 Snare@1 A@0 B@0", w.Shape());
    w.ExpectUndoRedo(before, w.SavedTracks(), shapeBefore, w.Shape(), false);
    EXPECT_FALSE(w.editor.MoveCurrentTrack(-1)) << "already first among its siblings";
    EXPECT_TRUE(w.editor.MoveCurrentTrack(1));
    EXPECT_EQ("A@0 Bus@0 Kick@1 Snare@1 B@0", w.Shape());
    EXPECT_TRUE(w.editor.MoveCurrentTrack(1));
    EXPECT_EQ("A@0 B@0 Bus@0 Kick@1 Snare@1", w.Shape());
}

TEST(ArrangementEditList, InsertAndRemoveHandReferencesOverAndKeepTheFlatPlace)
{
    ArrangementWorld w;
    CTrack* folder = w.Append(kTrackSubmix, "Bus");
    CTrack* kick = w.Append(kTrackAudio, "Kick");
    w.Nest(folder, kick);
    CTrack* snare = w.Append(kTrackAudio, "Snare");
    w.Nest(folder, snare);
    w.Append(kTrackAudio, "Bass");
    EXPECT_EQ(1, kick->GetRefCount()) << "the list's own";

    // Out of the middle of the folder: the caller gets the list's reference.
    CTrack* taken = w.edits.RemoveTrack(1);
    ASSERT_EQ(kick, taken);
    EXPECT_EQ(1, kick->GetRefCount());
    EXPECT_EQ(nullptr, w.edits.GetParentTrack(kick)) << "its folder link is forgotten";
    EXPECT_EQ("Bus@0 Snare@1 Bass@0", w.Shape());
    EXPECT_EQ(nullptr, w.edits.RemoveTrack(3));
    EXPECT_EQ(nullptr, w.edits.RemoveTrack(-1));

    // Back at its flattened place it lands in the folder standing there.
    ASSERT_TRUE(w.edits.InsertTrack(kick, 1));
    EXPECT_EQ(2, kick->GetRefCount());
    EXPECT_FALSE(w.edits.InsertTrack(kick, 0)) << "listed once";
    DeleteMyObject(kick);
    EXPECT_EQ("Bus@0 Kick@1 Snare@1 Bass@0", w.Shape());

    // Past the folder's end, then into it: it becomes the last child, in place.
    CTrack* hat = w.factory.CreateTrack(kTrackAudio);
    hat->SetName("Hat", false);
    ASSERT_TRUE(w.edits.InsertTrack(hat, 3));
    EXPECT_EQ(1, hat->GetRefCount());
    EXPECT_EQ("Bus@0 Kick@1 Snare@1 Hat@0 Bass@0", w.Shape());
    w.edits.SetParentTrack(hat, folder);
    EXPECT_EQ("Bus@0 Kick@1 Snare@1 Hat@1 Bass@0", w.Shape());
    w.edits.SetParentTrack(hat, nullptr);
    EXPECT_EQ("Bus@0 Kick@1 Snare@1 Hat@0 Bass@0", w.Shape());
    w.edits.SetParentTrack(folder, hat);
    EXPECT_EQ(nullptr, w.edits.GetParentTrack(folder)) << "an audio track is no folder for a submix";
    w.edits.SetParentTrack(folder, kick);
    EXPECT_EQ(nullptr, w.edits.GetParentTrack(folder)) << "nor its own child";

    // A kind the folder does not take stands before the folder instead.
    CTrack* hall = w.factory.CreateTrack(kTrackSend);
    hall->SetName("Hall", false);
    ASSERT_TRUE(w.edits.InsertTrack(hall, 2));
    EXPECT_EQ("Hall@0 Bus@0 Kick@1 Snare@1 Hat@0 Bass@0", w.Shape());
    DeleteMyObject(w.edits.RemoveTrack(0));

    // Taking a folder out leaves its children in its place.
    CTrack* bus = w.edits.RemoveTrack(0);
    ASSERT_EQ(folder, bus);
    EXPECT_EQ("Kick@0 Snare@0 Hat@0 Bass@0", w.Shape());
    ASSERT_TRUE(w.edits.InsertTrack(bus, 0));
    DeleteMyObject(bus);
}

TEST(ArrangementEditList, ACollapsedFolderHidesItsChildrenFromTopsAndShownState)
{
    ArrangementWorld w;
    CTrack* folder = w.Append(kTrackSubmix, "Bus");
    CTrack* kick = w.Append(kTrackAudio, "Kick");
    w.Nest(folder, kick);
    CTrack* bass = w.Append(kTrackAudio, "Bass");
    const int heights[] = {w.edits.GetTrackHeight(0), w.edits.GetTrackHeight(1), w.edits.GetTrackHeight(2)};
    for (int h : heights)
        EXPECT_GT(h, 0);
    EXPECT_EQ(0, w.edits.GetTrackTop(0));
    EXPECT_EQ(heights[0], w.edits.GetTrackTop(1));
    EXPECT_EQ(heights[0] + heights[1], w.edits.GetTrackTop(2));
    EXPECT_EQ(w.arrangement.GetTotalHeight(), heights[0] + heights[1] + heights[2]);

    w.arrangement.SetExpandedState(folder, 1, false);
    EXPECT_TRUE(w.edits.IsTrackShown(folder));
    EXPECT_FALSE(w.edits.IsTrackShown(kick));
    EXPECT_TRUE(w.edits.IsTrackShown(bass));
    EXPECT_EQ(0, w.edits.GetTrackHeight(1));
    EXPECT_EQ(heights[0], w.edits.GetTrackTop(2));

    // A track inserted inside the collapsed folder stays hidden with it.
    CTrack* snare = w.factory.CreateTrack(kTrackAudio);
    ASSERT_TRUE(w.edits.InsertTrack(snare, 1));
    EXPECT_EQ(folder, w.edits.GetParentTrack(snare));
    EXPECT_FALSE(w.edits.IsTrackShown(snare));
    EXPECT_FALSE(w.arrangement.IsShown(snare));
    EXPECT_EQ(nullptr, w.edits.GetTrack(3 + 1));
}

// Undoing a move only changes places: the submix keeps its engine bus and its
// children stay routed into it.
TEST(ArrangementEditList, UndoingASubmixMoveKeepsItsChildrenRouted)
{
    ArrangementWorld w;
    w.Append(kTrackAudio, "A");
    CTrack* folder = w.Append(kTrackSubmix, "Bus");
    w.Nest(folder, w.Append(kTrackAudio, "Kick"));
    w.editor.SelectTrack(1, true, -1, true, false);
    const auto before = w.SavedTracks();
    const std::string shapeBefore = w.Shape();
    ASSERT_TRUE(w.editor.MoveCurrentTrack(-1));
    w.ExpectUndoRedo(before, w.SavedTracks(), shapeBefore, w.Shape());
}

// A new MIDI track taken out by undo and put back by redo keeps its engine input.
TEST(ArrangementEditList, RedoingAMidiTrackKeepsItsEngineInput)
{
    ArrangementWorld w;
    w.Append(kTrackAudio, "A");
    const auto before = w.SavedTracks();
    const std::string shapeBefore = w.Shape();
    NewUndoSet(w.undo, "UNDO_InsertMIDITrack");
    ASSERT_NE(nullptr, w.editor.AddMIDITrack(-1, true));
    w.ExpectUndoRedo(before, w.SavedTracks(), shapeBefore, w.Shape());
}
