// What the audio and MIDI tracks share when a recording of the transport
// runs over them: arming for the recording and taking it back, the take lane
// a recording starts on, the punch and loop range of the recording and the
// name of a recorded clip.
#pragma once

#include <cstdint>
#include <string>

class CPCMAudTrack;
class CTrack;
class ITrackClip;

namespace trackrecording
{
// Armed to record into the arrangement (armed, and not for the performance panel).
bool IsArmedForArrangement(const CPCMAudTrack& track);
// Arms the track as its arm button does, one state undo record (the track
// reports a missing input itself); true when the track is armed afterwards.
bool ArmForRecording(CPCMAudTrack& track);
// Disarms a track that a recording armed; nothing when it is not armed.
void DisarmAfterRecording(CPCMAudTrack& track);

// The take lane a recording on the track starts on: Replace the selected
// lane; Takes and Overdub while loop recording the track's free lane for the
// range; else the caret's lane on the caret's track, the selected lane below
// the caret's track, lane 0 above it. Clamped to the track's lanes.
int LaneForNewRecording(const CTrack& track);

// The recording range in real milliseconds from the punch region and the
// loop (-1 for an open end; both -1 without punch and loop).
void RecordingRange(std::int64_t& in, std::int64_t& out);

// The track's record mode over the recording range: phase 0 before the first
// take (no clip), 1 for a new loop pass's clip, 2 for a finished take (no
// clip: a dropped one). take: the recording's first take.
void ApplyRecordModeOverRange(CTrack& track, ITrackClip* clip, int phase, bool take);
// A finished take put back on its track: above the earlier passes, muted with
// undo when asked (an earlier loop pass), selected, and handed to the record
// mode, which ends the recording's pass with an unmuted (last) take.
void SettleFinishedTake(CTrack& track, ITrackClip* clip, bool mute, bool take);

// "%02d %s": the number and the track name with the characters a file name
// cannot hold replaced by spaces.
std::string RecordedClipName(int number, const std::string& trackName);
} // namespace trackrecording
