// The clip selection's state on real clips: reading it by position, taking
// one clip out with the editor clip, the whole-selection undo record (made
// only after a change, the same both ways, keeping its clips alive), pasted
// clips, whole groups, and the colour commands as undo steps.
#include "SelectionTestSupport.h"

#include "ClipSelectionUndo.h"

#include "utilities/CUndoMgr.h"

#include <gtest/gtest.h>

using edittest::RangeWorld;

TEST(ClipSelectionState, ReadingTheSelectionByPosition)
{
    RangeWorld w;
    ASSERT_TRUE(w.ok);
    CTrack* a = w.Append(kTrackAudio);
    CClip* one = w.Clip(a, 0, -1.0, true);
    CClip* two = w.Clip(a, 1000, -1.0, true);
    struct Case
    {
        int position;
        bool found;
    } cases[] = {{-1, false}, {0, true}, {1, true}, {2, false}, {1000, false}};
    for (const Case& c : cases)
        EXPECT_EQ(c.found, w.editor.GetSelectedClip(c.position) != nullptr) << "position " << c.position;
    EXPECT_NE(w.editor.GetSelectedClip(0), w.editor.GetSelectedClip(1));
    w.editor.ClearClipSelection();
    EXPECT_FALSE(one->IsSelected());
    EXPECT_FALSE(two->IsSelected());
    EXPECT_EQ(nullptr, w.editor.GetSelectedClip(0));
}

TEST(ClipSelectionState, DeselectingTheEditorClipThatIsNotSelected)
{
    RangeWorld w;
    ASSERT_TRUE(w.ok);
    CTrack* a = w.Append(kTrackAudio);
    CClip* clip = w.Clip(a, 0);
    w.editor.SetEditorClip(clip);
    w.editor.DeselectClip(clip); // out of the selection, still the editor clip
    ASSERT_EQ(clip, w.editor.GetEditorClip());
    const int changes = w.editor.GetClipSelectionChanges();
    w.editor.DeselectClip(clip, false);
    EXPECT_EQ(clip, w.editor.GetEditorClip()) << "without the editor flag the editor clip stays";
    w.editor.DeselectClip(clip, true);
    EXPECT_EQ(nullptr, w.editor.GetEditorClip());
    EXPECT_EQ(changes, w.editor.GetClipSelectionChanges()) << "the set itself did not change";
}

TEST(ClipSelectionState, TheSelectionRecordIsMadeOnlyAfterAChange)
{
    RangeWorld w;
    ASSERT_TRUE(w.ok);
    CTrack* a = w.Append(kTrackAudio);
    CClip* one = w.Clip(a, 0, -1.0, true);
    w.editor.AddClipSelectionUndo();
    const int nodes = w.undo.NumUndoNodes();
    EXPECT_GE(nodes, 1);
    w.editor.AddClipSelectionUndo();
    EXPECT_EQ(nodes, w.undo.NumUndoNodes()) << "no change, no second record";
    w.editor.DeselectClip(one);
    w.editor.AddClipSelectionUndo();
    EXPECT_EQ(nodes + 1, w.undo.NumUndoNodes());
}

TEST(ClipSelectionState, ApplyingARecordTwiceGivesTheSameSelectionAndNoNewRecord)
{
    RangeWorld w;
    ASSERT_TRUE(w.ok);
    CTrack* a = w.Append(kTrackAudio);
    CClip* one = w.Clip(a, 0, -1.0, true);
    CClip* two = w.Clip(a, 1000, -1.0, true);
    CClip* other = w.Clip(a, 3000);
    w.editor.SetEditorClip(two);
    CClipSelectionStateUndo record(w.editor, w.editor.GetSelectedClips(), w.editor.GetEditorClip());
    w.editor.ClearClipSelection();
    w.editor.SelectClip(other, false);
    for (bool redo : {false, true})
    {
        record.Apply(redo);
        EXPECT_TRUE(one->IsSelected());
        EXPECT_TRUE(two->IsSelected());
        EXPECT_FALSE(other->IsSelected());
        EXPECT_EQ(2u, w.editor.GetSelectedClips().size());
        EXPECT_EQ(two, w.editor.GetEditorClip());
        EXPECT_EQ(w.editor.GetClipSelectionChanges(), w.editor.GetClipSelectionRecorded());
    }
    const int nodes = w.undo.NumUndoNodes();
    w.editor.AddClipSelectionUndo();
    EXPECT_EQ(nodes, w.undo.NumUndoNodes()) << "restoring is not itself a change to record";
}

TEST(ClipSelectionState, ARecordKeepsItsClipsAliveButSelectsOnlyPlacedOnes)
{
    RangeWorld w;
    ASSERT_TRUE(w.ok);
    CTrack* a = w.Append(kTrackAudio);
    CClip* clip = w.Clip(a, 0, -1.0, true);
    const std::int32_t id = clip->GetID32();
    auto* record = new CClipSelectionStateUndo(w.editor, w.editor.GetSelectedClips(), nullptr);
    w.editor.ClearClipSelection();
    a->RemoveClip(clip, true);
    ASSERT_EQ(clip, CClip::FindByID(id)) << "the record's reference keeps the clip";
    record->Apply(false);
    EXPECT_TRUE(w.editor.GetSelectedClips().empty()) << "a clip taken out is not selected again";
    ASSERT_TRUE(a->AddClip(clip, 0.0, false, 0));
    record->Apply(false);
    EXPECT_TRUE(clip->IsSelected()) << "back on its track it is selected again";
    w.editor.ClearClipSelection();
    delete record;
}

TEST(ClipSelectionState, PastedClipsLeaveThePerformancePanelSelection)
{
    RangeWorld w;
    ASSERT_TRUE(w.ok);
    CTrack* a = w.Append(kTrackAudio);
    CClip* onTrack = w.Clip(a, 0, -1.0, true);
    CClip* inSlot = w.Clip(a, 5000);
    inSlot->SetPlacement(kClipInPanelSlot);
    w.editor.SelectClip(inSlot, false);
    CClip* pasted = w.Clip(a, 2000);
    std::vector<CClip*> list{pasted};
    w.editor.SelectPastedClips(list);
    EXPECT_TRUE(list.empty()) << "the list is used up";
    EXPECT_TRUE(pasted->IsSelected());
    EXPECT_TRUE(onTrack->IsSelected()) << "clips of the same place stay";
    EXPECT_FALSE(inSlot->IsSelected());
    EXPECT_EQ(pasted, w.editor.GetLastSelectedClip());
    inSlot->SetPlacement(kClipOnTrack);
}

TEST(ClipSelectionState, SelectingTheGroupsOfTheSelectedClips)
{
    RangeWorld w;
    ASSERT_TRUE(w.ok);
    CTrack* a = w.Append(kTrackAudio);
    CTrack* b = w.Append(kTrackAudio);
    CClip* seed = w.Clip(a, 0, -1.0, true);
    CClip* mate = w.Clip(b, 1000);
    CClip* stranger = w.Clip(b, 3000);
    CClip* otherGroup = w.Clip(a, 6000);
    seed->SetGroup(41);
    mate->SetGroup(41);
    otherGroup->SetGroup(42);
    w.editor.SelectGroupsOfSelectedClips();
    EXPECT_TRUE(mate->IsSelected());
    EXPECT_FALSE(stranger->IsSelected());
    EXPECT_FALSE(otherGroup->IsSelected());
    w.editor.SelectClipGroup(42);
    EXPECT_TRUE(otherGroup->IsSelected());
}

TEST(ClipSelectionState, ColourCommandsAreOneUndoStepAndNothingWithoutSelection)
{
    RangeWorld w;
    ASSERT_TRUE(w.ok);
    CTrack* a = w.Append(kTrackAudio);
    CClip* one = w.Clip(a, 0);
    w.Clip(a, 1000);
    w.undo.ClearUndoHistory();
    w.editor.SetSelectedClipsColor(3);
    w.editor.SetSelectedClipsTrackColor();
    EXPECT_EQ(0, w.undo.NumUndoNodes()) << "no clip selected: no undo set";

    w.editor.SelectClip(one, false);
    const auto before = w.SavedTracks();
    w.editor.SetSelectedClipsColor(3);
    const auto after = w.SavedTracks();
    EXPECT_FALSE(before == after);
    w.ExpectUndoRedo(before, after);
    EXPECT_STREQ("UNDO_clipColor", w.undo.GetUndoSetName());
}

TEST(ClipSelectionState, FinalizingAClipCarriesTheSelectionToItsMerge)
{
    struct Case
    {
        const char* what;
        bool selected;
        bool editor;
    } cases[] = {{"selected editor clip", true, true}, {"selected clip", true, false}, {"clip not selected", false, false}};
    for (const Case& c : cases)
    {
        RangeWorld w("Take");
        ASSERT_TRUE(w.ok);
        w.project.folder = w.dir.string() + "/";
        w.project.addClip = [](CTrack* track, const std::string& file, double at) -> ITrackClip* {
            auto* clip = new CAudioClip();
            clip->IncrementRefCount();
            const bool ok = clip->LoadFromFile(file.c_str(), false, false, true) && track->AddClip(clip, at, true, 0);
            DeleteMyObject(clip);
            return ok ? clip : nullptr;
        };
        CTrack* a = w.Append(kTrackAudio);
        CClip* clip = w.Clip(a, 0, 300.0, c.selected);
        if (c.editor)
            w.editor.SetEditorClip(clip);
        EXPECT_TRUE(w.editor.FinalizeClip(clip)) << c.what;
        ASSERT_EQ(1, a->GetClipCount()) << c.what;
        auto* merged = dynamic_cast<CClip*>(a->GetClip(0));
        ASSERT_NE(nullptr, merged);
        EXPECT_NE(clip, merged) << c.what;
        EXPECT_EQ(c.selected, merged->IsSelected()) << c.what;
        EXPECT_EQ(c.selected ? 1u : 0u, w.editor.GetSelectedClips().size()) << c.what;
        EXPECT_EQ(c.editor ? merged : nullptr, w.editor.GetEditorClip()) << c.what;
    }
}
