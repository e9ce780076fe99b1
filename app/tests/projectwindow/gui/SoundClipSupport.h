// Clips of a sound file for the window tests, made where the clip headers are
// included (they and the arrangement's body header both define a 1024 record).
#pragma once

#include <string>

class CTrack;

namespace windowtest
{
// A clip of the file at a start (ms) on the track; false when it does not load.
bool AddSoundClip(CTrack& track, const std::string& path, double startMs);
}
