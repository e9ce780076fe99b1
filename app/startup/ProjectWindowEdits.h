// The project editor's operations the arrangement window runs, in a file of
// their own: the editor's clip headers and the arrangement's body header each
// define their own click record of notification 1024, so no file includes both.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CProjectEditor;

namespace pvedits
{
// Musical milliseconds.
double CaretTime(CProjectEditor& editor);
void MoveCaret(CProjectEditor& editor, double deltaMs, int laneDelta);
bool HasSelectedClips(CProjectEditor& editor);
bool IsDragging(CProjectEditor& editor);
void MoveClips(CProjectEditor& editor, double deltaMs, int laneDelta, bool snap);
// False without selected clips.
bool ResizeSelectedClips(CProjectEditor& editor, double deltaMs);
bool SelectAdjacentClip(CProjectEditor& editor, int direction);
bool DeleteSelection(CProjectEditor& editor);
void DeselectAll(CProjectEditor& editor);
void DeselectClips(CProjectEditor& editor);
void SelectTrack(CProjectEditor& editor, int index);
void DeselectTrack(CProjectEditor& editor, int index);
bool DeleteTrack(CProjectEditor& editor, int index);
void SetViewport(CProjectEditor& editor, int scrollY, int height, int scrollX, int width);
void SetZoomLevel(CProjectEditor& editor, int level);
void SelectTimeRange(CProjectEditor& editor, double startAdj, double endAdj);
int DropFiles(CProjectEditor& editor, const std::vector<std::string>& files, int trackIndex, double time, bool shift);
} // namespace pvedits

namespace pvedits
{
// The selected tracks and the track commands the track views run.
int SelectedTrackCount(CProjectEditor& editor);
bool DeleteSelectedTracks(CProjectEditor& editor);
bool IsMasterTrackShown(CProjectEditor& editor);
void ShowMasterTrack(CProjectEditor& editor, bool show);
bool InsertTrack(CProjectEditor& editor, int kind, int position);
void SetSelectedTracksVolume(CProjectEditor& editor, double volume);
void SetSelectedTracksPan(CProjectEditor& editor, double pan);
void SetSelectedTracksColour(CProjectEditor& editor, std::uint32_t argb);
void RenameSelectedTracks(CProjectEditor& editor, const std::string& name);
bool DuplicateSelectedTrack(CProjectEditor& editor);
bool FreezeOrThawSelectedTrack(CProjectEditor& editor);
bool CanCutOrDelete(CProjectEditor& editor);
bool CanPaste(CProjectEditor& editor);
} // namespace pvedits
