// Showing and hiding the children of a folder track in the track list.
#pragma once

class CTrack;

// Whether a folder's children are shown (true for a track not in the list).
bool AreKidsShown(CTrack& track);
// Shows hidden children or hides shown ones, as one undo step when asked.
void ToggleKidsShown(CTrack& track, bool withUndo);
