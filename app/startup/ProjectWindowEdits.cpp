#include "ProjectWindowEdits.h"

#include "ProjectEditor.h"

namespace pvedits
{
double CaretTime(CProjectEditor& editor) { return editor.Caret().time; }

void MoveCaret(CProjectEditor& editor, double deltaMs, int laneDelta) { editor.MoveCaret(deltaMs, laneDelta, false); }

bool HasSelectedClips(CProjectEditor& editor) { return !editor.GetSelectedClips().empty(); }

bool IsDragging(CProjectEditor& editor) { return editor.IsDragging(); }

void MoveClips(CProjectEditor& editor, double deltaMs, int laneDelta, bool snap)
{
    editor.MoveClips(static_cast<int>(deltaMs), laneDelta, snap);
}

bool ResizeSelectedClips(CProjectEditor& editor, double deltaMs)
{
    if (editor.GetSelectedClips().empty())
        return false;
    // Mode 4: the keyboard's resize of the selected clips' ends.
    editor.ResizeSelectedClips(4, deltaMs, true, true);
    return true;
}

bool SelectAdjacentClip(CProjectEditor& editor, int direction) { return editor.SelectAdjacentClip(direction) != nullptr; }

bool DeleteSelection(CProjectEditor& editor) { return editor.DeleteSelection(); }

void DeselectAll(CProjectEditor& editor) { editor.DeselectAll(false); }

void DeselectClips(CProjectEditor& editor) { editor.DeselectClips(); }

void SelectTrack(CProjectEditor& editor, int index) { editor.SelectTrack(index, false, -1, true, false); }

void DeselectTrack(CProjectEditor& editor, int index) { editor.DeselectTrack(index); }

bool DeleteTrack(CProjectEditor& editor, int index) { return editor.DeleteTrack(index, true, false); }

void SetViewport(CProjectEditor& editor, int scrollY, int height, int scrollX, int width)
{
    editor.SetViewport(scrollY, height, scrollX, width);
}

void SetZoomLevel(CProjectEditor& editor, int level) { editor.SetZoomLevel(level); }

void SelectTimeRange(CProjectEditor& editor, double startAdj, double endAdj)
{
    editor.SelectTimeRange(startAdj, endAdj, true);
}

int DropFiles(CProjectEditor& editor, const std::vector<std::string>& files, int trackIndex, double time, bool shift)
{
    return editor.DropFiles(files, trackIndex, time, shift);
}
} // namespace pvedits

namespace pvedits
{
int SelectedTrackCount(CProjectEditor& editor) { return static_cast<int>(editor.GetSelectedTrackIDs().size()); }

bool DeleteSelectedTracks(CProjectEditor& editor) { return editor.DeleteSelectedTracks(); }

bool IsMasterTrackShown(CProjectEditor& editor) { return editor.IsMasterTrackShown(); }

void ShowMasterTrack(CProjectEditor& editor, bool show) { editor.ShowMasterTrack(show); }

bool InsertTrack(CProjectEditor& editor, int kind, int position)
{
    return editor.InsertTrackOfKind(position, kind) != nullptr;
}

void SetSelectedTracksVolume(CProjectEditor& editor, double volume) { editor.SetSelectedTracksVolume(volume); }

void SetSelectedTracksPan(CProjectEditor& editor, double pan) { editor.SetSelectedTracksPan(pan); }

void SetSelectedTracksColour(CProjectEditor& editor, std::uint32_t argb) { editor.SetSelectedTracksColour(argb); }

void RenameSelectedTracks(CProjectEditor& editor, const std::string& name)
{
    editor.SetSelectedTracksName(name.c_str());
}

bool DuplicateSelectedTrack(CProjectEditor& editor) { return editor.DuplicateSelectedTrack(); }

bool FreezeOrThawSelectedTrack(CProjectEditor& editor) { return editor.FreezeOrThawSelectedTrack(); }

bool CanCutOrDelete(CProjectEditor& editor) { return editor.CanCutOrDelete(); }

bool CanPaste(CProjectEditor& editor) { return editor.CanPaste(); }
} // namespace pvedits
