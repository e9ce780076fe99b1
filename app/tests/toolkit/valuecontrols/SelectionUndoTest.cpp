#include "valuecontrols/CSelectedItemsUndo.h"

#include "utilities/CUndoMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace
{
// Tracks 10, 20, 30 with clips: 10 -> 101, 102; 20 -> 201; 30 -> none.
class FakeProject : public ISelectionUndoProject
{
public:
    std::vector<std::int32_t> trackOrder = {10, 20, 30};
    std::map<std::int32_t, std::int32_t> clipTrack = {{101, 10}, {102, 10}, {201, 20}};
    std::vector<std::int32_t> selectedTracks;
    std::vector<std::int32_t> selectedClips;
    std::int32_t lastSelected = 0;
    std::int32_t editorClip = 0;

    std::vector<std::int32_t> GetSelectedTrackIds() const override { return selectedTracks; }
    std::vector<std::pair<std::int32_t, std::int32_t>> GetSelectedClips() const override
    {
        std::vector<std::pair<std::int32_t, std::int32_t>> out;
        for (std::int32_t c : selectedClips)
            out.emplace_back(c, clipTrack.at(c));
        return out;
    }
    std::int32_t GetLastSelectedClipId() const override { return lastSelected; }
    void SetLastSelectedClipId(std::int32_t id) override { lastSelected = id; }
    bool FindClip(std::int32_t clipId, std::int32_t* trackId) const override
    {
        auto it = clipTrack.find(clipId);
        if (it == clipTrack.end())
            return false;
        *trackId = it->second;
        return true;
    }
    int FindTrackIndex(std::int32_t trackId) const override
    {
        auto it = std::find(trackOrder.begin(), trackOrder.end(), trackId);
        return it == trackOrder.end() ? -1 : static_cast<int>(it - trackOrder.begin());
    }
    bool TrackHasClip(std::int32_t trackId, std::int32_t clipId) const override
    {
        auto it = clipTrack.find(clipId);
        return it != clipTrack.end() && it->second == trackId;
    }
    void SelectTrack(int index, bool add) override
    {
        if (!add)
            selectedTracks.clear();
        selectedTracks.push_back(trackOrder[static_cast<size_t>(index)]);
    }
    void SelectClip(std::int32_t clipId, bool add) override
    {
        if (!add)
            selectedClips.clear();
        selectedClips.push_back(clipId);
    }
    std::int32_t GetEditorClipId() const override { return editorClip; }
    void SetEditorClip(std::int32_t id) override { editorClip = id; }
    void SetLastSelectedClip(std::int32_t id) override { lastSelected = id; }
};

using Clips = std::vector<std::int32_t>;
} // namespace

TEST(SelectionUndo, ClipPairRestoresBeforeAndAfter)
{
    FakeProject project;
    SetSelectionUndoProject(&project);
    CUndoMgr undo;
    project.selectedClips = {101, 201};
    project.editorClip = 201;

    undo.NextUndoSet("move");
    undo.AddUndoNode(new CSelectedItemsUndo(CSelectedItemsUndo::kClipsBefore));
    project.selectedClips = {102};   // the command selects its result
    project.editorClip = 0;
    undo.AddUndoNode(new CSelectedItemsUndo(CSelectedItemsUndo::kClipsAfter));

    undo.Undo();
    EXPECT_EQ(project.selectedClips, (Clips{101, 201}));
    EXPECT_EQ(project.editorClip, 201);
    undo.Redo();
    EXPECT_EQ(project.selectedClips, (Clips{102}));
    SetSelectionUndoProject(nullptr);
}

TEST(SelectionUndo, DeletedClipIsSkipped)
{
    FakeProject project;
    project.selectedClips = {101, 201, 102};
    CSelectedItemsUndo before(CSelectedItemsUndo::kClipsBefore, &project);
    std::unique_ptr<CUndoAtom> copy(before.Clone());

    project.clipTrack.erase(101);   // deleted since
    project.selectedClips = {};
    copy->Apply(false);
    EXPECT_EQ(project.selectedClips, (Clips{201, 102}));
    // A kind-1 record applies on undo only; kind 2 on redo only.
    project.selectedClips = {};
    copy->Apply(true);
    EXPECT_TRUE(project.selectedClips.empty());
}

TEST(SelectionUndo, TracksAndLastSelectedClip)
{
    FakeProject project;
    project.selectedTracks = {30, 10};
    CSelectedItemsUndo tracks(CSelectedItemsUndo::kSelectedTracks, &project);
    EXPECT_EQ(tracks.GetEntries().size(), 2u);
    project.trackOrder = {10, 30};   // track 20 removed: indices move
    project.selectedTracks = {};
    tracks.Apply(false);
    EXPECT_EQ(project.selectedTracks, (Clips{30, 10}));

    // Nothing selected: the record keeps the last selected clip and selects it on undo.
    project.selectedClips = {};
    project.lastSelected = 102;
    CSelectedItemsUndo none(CSelectedItemsUndo::kClipsBefore, &project);
    ASSERT_EQ(none.GetEntries().size(), 1u);
    EXPECT_EQ(none.GetEntries()[0], (std::pair<std::int32_t, std::int32_t>{102, 10}));
    none.Apply(false);
    EXPECT_EQ(project.selectedClips, (Clips{102}));

    CSelectedItemsUndo last(CSelectedItemsUndo::kLastSelectedClip, &project);
    project.lastSelected = 0;
    last.Apply(true);
    EXPECT_EQ(project.lastSelected, 102);

    // A last selected clip that is gone is forgotten.
    project.lastSelected = 999;
    CSelectedItemsUndo gone(CSelectedItemsUndo::kLastSelectedClip, &project);
    EXPECT_TRUE(gone.GetEntries().empty());
    EXPECT_EQ(project.lastSelected, 0);
}
