// Tracks of the project and the commands over the selected tracks, on real
// tracks: the master-track index rule, inserting into a folder, deleting every
// track, mending duplicate ids, mute and solo with groups and Ctrl; each edit
// undone and redone back to the same saved bytes.
#include "EditTestSupport.h"

#include "CLane.h"

#include "UndoSets.h"

#include <gtest/gtest.h>

using edittest::EditWorld;

TEST(ProjectTracks, NothingIsEverPlacedAboveTheShownMaster)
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
        EditWorld w;
        w.editList.master = new audiotest::AudioTrack(kTrackMaster);
        w.editList.SetMasterShown(c.masterShown);
        w.Append(kTrackAudio);
        w.Append(kTrackAudio);
        CTrack* added = w.editor.AddAudioTrack(c.requested, true);
        ASSERT_NE(nullptr, added);
        EXPECT_EQ(c.expected, w.editList.IndexOfTrack(added));
        EXPECT_EQ(added->GetTrackID(), w.editor.GetCurrentTrackID()) << "the new track is selected alone";
        EXPECT_EQ(1u, w.editor.GetSelectedTrackIDs().size());
        if (c.masterShown)
        {
            EXPECT_EQ(w.editList.master, w.editList.GetTrack(0));
        }
    }
}

TEST(ProjectTracks, AFailedConstructionLeavesTheListAlone)
{
    EditWorld w;
    w.Append(kTrackAudio);
    const auto before = w.SavedTracks();
    w.failNextCreate = true;
    EXPECT_EQ(nullptr, w.editor.AddAudioTrack(-1, true));
    EXPECT_EQ(1, w.editList.GetTrackCount());
    EXPECT_EQ(before, w.SavedTracks());
    EXPECT_EQ(nullptr, w.editor.InsertTrackOfKind(0, kTrackRewire)) << "kinds the command does not insert";
    EXPECT_EQ(1, w.editList.GetTrackCount());
}

TEST(ProjectTracks, InsertingWithAFolderSelectedPutsRoutableKindsIntoIt)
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
        EditWorld w;
        CTrack* folder = w.Append(kTrackSubmix);
        CTrack* child = w.Append(kTrackAudio);
        ASSERT_TRUE(folder->AddChildTrack(child, -1, false));
        CTrack* after = w.Append(kTrackAudio);
        w.editor.SelectTrack(0, true, -1, true, false);
        const auto before = w.SavedTracks();

        CTrack* added = w.editor.InsertTrackOfKind(w.editor.GetCurrentTrackIndex(), c.kind);
        ASSERT_NE(nullptr, added);
        const auto edited = w.SavedTracks();
        if (c.intoFolder)
        {
            EXPECT_EQ(folder, w.editList.GetParentTrack(added));
            EXPECT_EQ(2, w.editList.IndexOfTrack(added)) << "the folder's last child";
            EXPECT_EQ(3, w.editList.IndexOfTrack(after));
        }
        else
        {
            EXPECT_EQ(nullptr, w.editList.GetParentTrack(added));
        }
        EXPECT_EQ(added->GetTrackID(), w.editor.GetCurrentTrackID());
        EXPECT_EQ(4, w.editList.GetTrackCount());

        w.undo.Undo();
        EXPECT_EQ(3, w.editList.GetTrackCount());
        EXPECT_EQ(-1, w.editList.IndexOfTrack(added));
        const auto undone = w.SavedTracks();
        EXPECT_TRUE(before == undone) << EditWorld::FirstDifference(before, undone);
        w.undo.Redo();
        const auto redone = w.SavedTracks();
        EXPECT_TRUE(edited == redone) << EditWorld::FirstDifference(edited, redone);
        EXPECT_EQ(c.intoFolder ? folder : nullptr, w.editList.GetParentTrack(added));
    }
}

TEST(ProjectTracks, InsertingASubmixTakesInTheSelectedRoutableTracks)
{
    EditWorld w;
    CTrack* a = w.Append(kTrackAudio);
    CTrack* send = w.Append(kTrackSend);
    CTrack* b = w.Append(kTrackAudio);
    w.editor.SelectTrack(0, true, -1, true, false);
    w.editor.SelectTrack(1, false, -1, false, false);
    w.editor.SelectTrack(2, false, -1, false, false);
    CTrack* submix = w.editor.InsertTrackOfKind(0, kTrackSubmix);
    ASSERT_NE(nullptr, submix);
    EXPECT_EQ(submix, w.editList.GetParentTrack(a));
    EXPECT_EQ(submix, w.editList.GetParentTrack(b));
    EXPECT_EQ(nullptr, w.editList.GetParentTrack(send)) << "a send track is not routed into a submix";
    EXPECT_EQ(0, w.editList.IndexOfTrack(submix));
    EXPECT_EQ(1, w.editList.IndexOfTrack(a));
    EXPECT_EQ(2, w.editList.IndexOfTrack(b));
    EXPECT_EQ(3, w.editList.IndexOfTrack(send));
    w.undo.Undo();
    EXPECT_EQ(3, w.editList.GetTrackCount());
    EXPECT_EQ(nullptr, w.editList.GetParentTrack(a));
    EXPECT_EQ(0, w.editList.IndexOfTrack(a));
    EXPECT_EQ(2, w.editList.IndexOfTrack(b));
}

TEST(ProjectTracks, DeletingEveryTrackLeavesOneNewAudioTrackSelected)
{
    EditWorld w;
    for (int i = 0; i < 3; ++i)
        w.Append(kTrackAudio)->SetName(("Take " + std::to_string(i)).c_str(), false);
    w.editor.SelectAllTracks();
    const auto before = w.SavedTracks();

    EXPECT_TRUE(w.editor.DeleteSelectedTracks());
    ASSERT_EQ(1, w.editList.GetTrackCount());
    CTrack* left = w.editList.GetTrack(0);
    EXPECT_EQ(kTrackAudio, left->GetKind());
    EXPECT_TRUE(left->IsSelected());
    EXPECT_EQ(left->GetTrackID(), w.editor.GetCurrentTrackID());
    const auto after = w.SavedTracks();

    w.undo.Undo();
    EXPECT_EQ((std::vector<std::string>{"Take 0", "Take 1", "Take 2"}), w.Names());
    EXPECT_EQ(before, w.SavedTracks());
    w.undo.Redo();
    EXPECT_EQ(after, w.SavedTracks());
}

TEST(ProjectTracks, TheMasterAndARecordingTrackAreNotDeletedWithoutForce)
{
    EditWorld w;
    w.editList.master = new audiotest::AudioTrack(kTrackMaster);
    w.editList.SetMasterShown(true);
    w.Append(kTrackAudio);
    EXPECT_FALSE(w.editor.DeleteTrack(0, true, false));
    EXPECT_FALSE(w.editor.DeleteTrack(5, true, false));
    EXPECT_FALSE(w.editor.DeleteTrack(-1, true, false));
    EXPECT_EQ(2, w.editList.GetTrackCount());

    // Deleting a selection that holds the master keeps the master.
    w.editor.SelectAllTracks();
    EXPECT_TRUE(w.editor.DeleteSelectedTracks());
    EXPECT_EQ(w.editList.master, w.editList.GetTrack(0));
    EXPECT_EQ(1, w.editList.GetTrackCount());
}

TEST(ProjectTracks, DeletingAMidiTrackClearsEveryInputNamingItWithUndo)
{
    EditWorld w;
    auto* source = dynamic_cast<CPCMAudTrack*>(w.Append(kTrackMIDI));
    auto* midi = dynamic_cast<CPCMAudTrack*>(w.Append(kTrackMIDI));
    auto* audio = dynamic_cast<CPCMAudTrack*>(w.Append(kTrackAudio));
    ASSERT_TRUE(source && midi && audio);
    midi->SetMIDIInput(source, true);
    audio->SetMIDIInput(source, true);
    ASSERT_EQ(source, midi->midiInputTrack);
    ASSERT_EQ(source, audio->midiInputTrack);
    w.editor.SelectTrack(0, true, -1, true, false);
    ASSERT_TRUE(w.editor.DeleteSelectedTracks());
    EXPECT_EQ(nullptr, midi->midiInputTrack) << "a MIDI track too";
    EXPECT_EQ(nullptr, audio->midiInputTrack);
    w.undo.Undo();
    ASSERT_EQ(3, w.editList.GetTrackCount());
    CTrack* back = w.editList.GetTrack(0);
    EXPECT_EQ(back, midi->midiInputTrack);
    EXPECT_EQ(back, audio->midiInputTrack);
}

TEST(ProjectTracks, DuplicateIdsAfterALoadAreMendedAndTheSelectionReset)
{
    EditWorld w;
    CTrack* a = w.Append(kTrackAudio);
    CTrack* b = w.Append(kTrackSend);
    CTrack* c = w.Append(kTrackAudio);
    EXPECT_TRUE(w.editor.MakeTrackIDsUnique()) << "unique ids stay as they are";
    const std::uint32_t first = a->GetTrackID();
    const std::uint32_t third = c->GetTrackID();
    // A send track's record takes its stored id as it stands.
    b->trackID = first;
    w.editor.SelectTrack(2, true, -1, true, false);

    EXPECT_FALSE(w.editor.MakeTrackIDsUnique());
    EXPECT_EQ(first, a->GetTrackID()) << "the earlier track keeps its id";
    EXPECT_NE(first, b->GetTrackID());
    EXPECT_NE(third, b->GetTrackID());
    EXPECT_GE(b->GetTrackID(), third) << "a fresh id from the counter";
    EXPECT_EQ(third, c->GetTrackID());
    EXPECT_EQ((std::vector<std::uint32_t>{first}), w.editor.GetSelectedTrackIDs());
    EXPECT_FALSE(c->IsSelected());
}

TEST(ProjectTracks, MovingTheCurrentTrackKeepsItsFolderTogether)
{
    EditWorld w;
    CTrack* a = w.Append(kTrackAudio);
    CTrack* folder = w.Append(kTrackSubmix);
    CTrack* child = w.Append(kTrackAudio);
    ASSERT_TRUE(folder->AddChildTrack(child, -1, false));
    CTrack* b = w.Append(kTrackAudio);
    w.editor.SelectTrack(1, true, -1, true, false);
    const auto before = w.SavedTracks();
    EXPECT_TRUE(w.editor.MoveCurrentTrack(-1));
    EXPECT_EQ(folder, w.editList.GetTrack(0));
    EXPECT_EQ(child, w.editList.GetTrack(1));
    EXPECT_EQ(a, w.editList.GetTrack(2));
    EXPECT_EQ(b, w.editList.GetTrack(3));
    EXPECT_EQ(folder, w.editList.GetParentTrack(child));
    const auto after = w.SavedTracks();
    w.ExpectUndoRedo(before, after);
    EXPECT_FALSE(w.editor.MoveCurrentTrack(-1)) << "already first among its siblings";
}

TEST(TrackSelection, AShiftRangeSkipsTracksFoldedInACollapsedFolder)
{
    EditWorld w;
    CTrack* top = w.Append(kTrackAudio);
    CTrack* folder = w.Append(kTrackSubmix);
    CTrack* hidden1 = w.Append(kTrackAudio);
    CTrack* hidden2 = w.Append(kTrackAudio);
    ASSERT_TRUE(folder->AddChildTrack(hidden1, -1, false));
    ASSERT_TRUE(folder->AddChildTrack(hidden2, -1, false));
    CTrack* middle = w.Append(kTrackAudio);
    CTrack* clicked = w.Append(kTrackAudio);
    w.project.list.collapsed.insert(folder);

    w.editor.SelectTrackByClick(0, nullptr, false);
    TTrackClick shift;
    shift.shiftDown = true;
    w.editor.SelectTrackByClick(5, &shift, true);
    EXPECT_EQ((std::vector<std::uint32_t>{top->GetTrackID(), folder->GetTrackID(), middle->GetTrackID(),
                                          clicked->GetTrackID()}),
              w.editor.GetSelectedTrackIDs());
    EXPECT_FALSE(hidden1->IsSelected());
    EXPECT_FALSE(hidden2->IsSelected());
    EXPECT_EQ(clicked->GetTrackID(), w.editor.GetCurrentTrackID());
    EXPECT_EQ(5, w.editor.Caret().trackIndex);

    // Upwards with the folder open takes its children too.
    w.project.list.collapsed.clear();
    w.editor.SelectTrackByClick(5, nullptr, false);
    w.editor.SelectTrackByClick(1, &shift, true);
    EXPECT_EQ(5u, w.editor.GetSelectedTrackIDs().size());
    EXPECT_TRUE(hidden1->IsSelected());
    EXPECT_FALSE(top->IsSelected());
}

TEST(TrackSelection, CtrlClickAndClearingRules)
{
    EditWorld w;
    w.Append(kTrackAudio);
    CTrack* b = w.Append(kTrackAudio);
    w.editor.SelectTrack(0, true, -1, true, false);
    TTrackClick ctrl;
    ctrl.ctrlDown = true;
    w.editor.SelectTrackByClick(1, &ctrl, true);
    EXPECT_EQ(2u, w.editor.GetSelectedTrackIDs().size()) << "Ctrl adds";
    w.editor.SelectTrackByClick(1, &ctrl, true);
    EXPECT_FALSE(b->IsSelected()) << "Ctrl on a selected track deselects it";
    w.editor.SelectTrack(1, true, -1, false, false);
    w.editor.SelectTrackByClick(1, &ctrl, true);
    EXPECT_EQ(0u, w.editor.GetCurrentTrackID()) << "the current track went: none is current";

    w.editor.SelectTrack(0, true, -1, true, false);
    const std::uint32_t current = w.editor.GetCurrentTrackID();
    w.editor.SelectTrack(-1, true, -1, true, false);
    EXPECT_TRUE(w.editor.GetSelectedTrackIDs().empty());
    EXPECT_EQ(current, w.editor.GetCurrentTrackID()) << "index -1 keeps the current id";

    const std::uint64_t changes = w.editor.GetTrackSelectionChanges();
    w.editor.EnableTrackSelection(false);
    w.editor.SelectTrack(1, true, -1, true, false);
    EXPECT_EQ(changes, w.editor.GetTrackSelectionChanges()) << "no selection while loading";
}

TEST(SelectedTrackCommands, MuteAndSoloReachGroupsAndCtrlClearsTheOthersFirst)
{
    struct Case
    {
        bool solo;
        bool ctrl;
        std::vector<bool> expected; // tracks 0..3 after the command
    };
    // Track 3 starts on; tracks 1 and 2 form a group; track 1 is selected.
    const Case cases[] = {{false, false, {false, true, true, true}},
                          {false, true, {false, true, true, false}},
                          {true, false, {false, true, true, true}},
                          {true, true, {false, true, true, false}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "solo " << c.solo << " ctrl " << c.ctrl);
        EditWorld w;
        std::vector<CTrack*> t;
        for (int i = 0; i < 4; ++i)
            t.push_back(w.Append(kTrackAudio));
        t[1]->SetGroupID(5);
        t[2]->SetGroupID(5);
        auto state = [&](CTrack* x) { return c.solo ? x->IsSolo() : x->IsMute(); };
        auto* audio3 = dynamic_cast<CPCMAudTrack*>(t[3]);
        if (c.solo)
            audio3->ToggleSolo(false);
        else
            audio3->ToggleMute(false);
        ASSERT_TRUE(state(t[3]));
        w.editor.SelectTrack(1, true, -1, true, false);
        EditUserHooks hooks;
        hooks.isCtrlDown = [&] { return c.ctrl; };
        w.editor.SetUserHooks(hooks);
        const auto before = w.SavedTracks();

        if (c.solo)
            w.editor.SetTracksSoloed(true, 0, true);
        else
            w.editor.SetTracksMuted(true, 0, true);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(c.expected[static_cast<std::size_t>(i)], state(t[static_cast<std::size_t>(i)])) << "track " << i;
        const auto after = w.SavedTracks();
        w.ExpectUndoRedo(before, after);
        EXPECT_EQ(c.expected[3], state(t[3]));
    }
}

TEST(SelectedTrackCommands, VolumeOfOneGroupedTrackSetsTheWholeGroupInOneStep)
{
    EditWorld w;
    std::vector<CTrack*> t;
    for (int i = 0; i < 4; ++i)
        t.push_back(w.Append(kTrackAudio));
    for (int i = 0; i < 3; ++i)
        t[static_cast<std::size_t>(i)]->SetGroupID(9);
    w.editor.SelectTrack(0, true, -1, true, false);
    const auto before = w.SavedTracks();
    w.editor.SetSelectedTracksVolume(0.4);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(0.4, t[static_cast<std::size_t>(i)]->GetVolume(), 1e-6);
    EXPECT_NEAR(1.0, t[3]->GetVolume(), 1e-6) << "outside the group";
    const auto after = w.SavedTracks();
    w.undo.Undo();
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(1.0, t[static_cast<std::size_t>(i)]->GetVolume(), 1e-6) << "one undo step for all three";
    EXPECT_EQ(before, w.SavedTracks());
    w.undo.Redo();
    EXPECT_EQ(after, w.SavedTracks());
}

TEST(SelectedTrackCommands, FreezingIsRefusedWhileRecordingAndSkipsTracksWithoutClips)
{
    EditWorld w;
    CTrack* a = w.Append(kTrackAudio);
    w.Append(kTrackAudio);
    w.editor.SelectAllTracks();
    bool recording = true;
    bool playing = true;
    int stops = 0;
    EditUserHooks hooks;
    hooks.isRecording = [&] { return recording; };
    hooks.isPlaying = [&] { return playing; };
    hooks.stopPlayback = [&] { ++stops; };
    w.editor.SetUserHooks(hooks);
    const int undoable = w.undo.CanUndo();
    EXPECT_FALSE(w.editor.FreezeOrThawSelectedTrack());
    EXPECT_EQ(0, stops) << "nothing happens while recording";
    EXPECT_EQ(undoable, w.undo.CanUndo());

    recording = false;
    EXPECT_TRUE(w.editor.FreezeOrThawSelectedTrack()) << "no track with clips: nothing to do";
    EXPECT_EQ(1, stops) << "playback stops first";
    EXPECT_FALSE(a->IsFrozen());
}

// A deleted track's take lanes come back with their clips on undo, whether the
// track was deleted by the user (undo) or made by the edit (redo).
TEST(ProjectTracks, DeletingATrackKeepsItsTakeLanesAndClipsForUndo)
{
    edittest::SoundWorld w;
    ASSERT_TRUE(w.ok);
    w.Append(kTrackAudio)->SetName("Keep", false);
    CTrack* takes = w.Append(kTrackAudio);
    takes->SetName("Takes", false);
    takes->InsertLane(false, false, -1, false, -1, false, false);
    ASSERT_EQ(2, takes->GetLaneCount());
    takes->SetLaneMidiChannel(1, 3, false);
    w.Clip(takes, 0.0, 500.0);
    CAudioClip* second = w.Clip(takes, 1000.0, 500.0);
    ASSERT_TRUE(takes->AddToLane(second, 1));
    const auto laneIDs = std::vector<std::int32_t>{takes->GetLane(0)->laneID, takes->GetLane(1)->laneID};
    w.editor.SelectTrack(1, true, -1, true, false);
    const auto before = w.SavedTracks();

    ASSERT_TRUE(w.editor.DeleteSelectedTracks());
    EXPECT_EQ(0, takes->GetLaneCount());
    EXPECT_EQ(nullptr, second->GetTrack());
    const auto after = w.SavedTracks();

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        w.ExpectUndoRedo(before, after);
        w.undo.Undo();
        ASSERT_EQ(2, takes->GetLaneCount());
        EXPECT_EQ(laneIDs, (std::vector<std::int32_t>{takes->GetLane(0)->laneID, takes->GetLane(1)->laneID}));
        EXPECT_EQ(3, takes->GetLane(1)->midiChannel);
        EXPECT_EQ(takes, second->GetTrack());
        EXPECT_EQ(1, takes->FindLaneIndex(second->GetLaneID()));
        EXPECT_TRUE(before == w.SavedTracks());
        w.undo.Redo();
    }
}
