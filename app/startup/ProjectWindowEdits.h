// The project editor's operations the arrangement window runs, in a file of
// their own: the editor's clip headers and the arrangement's body header each
// define their own click record of notification 1024, so no file includes both.
#pragma once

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
