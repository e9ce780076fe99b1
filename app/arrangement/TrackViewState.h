// Showing and hiding the children of a folder track in the track list.
#pragma once

class CTrack;

// Whether a folder's children are shown (true for a track not in the list).
bool AreKidsShown(CTrack& track);
// Shows hidden children or hides shown ones, as one undo step when asked.
void ToggleKidsShown(CTrack& track, bool withUndo);

// ---- region views of folder and master tracks ----
// The track's header frame sits in a parent (not hidden in a collapsed folder).
bool IsTrackShown(const CTrack& track);
// The height of the track's region lanes together.
int GetRegionLanesHeight(const CTrack& track);
// Redraws the region views of the track, its folders upward and, at the top,
// the master track's (unless the track is the master); the checked form stops
// when there is no master track; rebuilding makes the regions again.
void RefreshRegionViewsUpward(CTrack& track);
void RefreshRegionViewsUpwardChecked(CTrack& track);
void RebuildRegionViewsUpward(CTrack& track);
