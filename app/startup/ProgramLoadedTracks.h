// The steps a project load takes over the listed tracks once every track of
// the file is in the list.
#pragma once

class CAllTracks;

namespace pvmodel
{
// In list order: re-attaches each track's automation lanes (send lanes of
// files older than 1.7 named by send number), gives a track the MIDI track
// its file names at a list index as its MIDI input, and takes the track's
// undo baseline.
void FinishLoadedTracks(CAllTracks& list, double fileVersion);
} // namespace pvmodel
