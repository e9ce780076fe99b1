// The rules a recording follows that need neither the GUI nor the engine
// running: file names, the recording format, the recording window that punch
// and loop impose, the count-in, the take lane a recording goes to and the
// WAV size guard.
#pragma once

#include "platform/wintypes.h"

#include <cstdint>
#include <string>

class TempoMap;

namespace transport
{
// recordingFileType: 0 WAV, 1 Ogg Vorbis, 2 FLAC.
enum RecordingFileType : int
{
    kRecordWav = 0,
    kRecordOgg = 1,
    kRecordFlac = 2,
};

// "wav", "ogg", "flac"; null for any other type.
const char* RecordingFileExtension(int fileType);

// One file-name component made from a track name: the nine characters that
// file names cannot hold, '/', control characters and NUL become blanks;
// leading dots and blanks and trailing blanks are dropped.
std::string CleanTrackNameForFile(const std::string& trackName);

// The longest file-name component (bytes of UTF-8) a recording may get.
constexpr std::size_t kMaxRecordingNameBytes = 255;

// Why MakeRecordingFileName refused.
enum class RecordingNameError
{
    None,
    NoFolder,       // no recording folder, or not an absolute, plain path
    BadFileType,    // recordingFileType is none of the three
    NameTooLong,    // the folder leaves no room for a name
    NotUnique,      // no free numbered name
};

// The path a track records into: "<folder>/<nn> <name> [k].<ext>" (or
// "<folder>/<nn> [k].<ext>" for a track without a name), nn = track index + 1,
// k the next process-wide unique file number free in the folder. The folder
// must be absolute and hold no "." or ".." part; the result always lies
// directly in it. A long name is cut to fit one component and the path
// (at a character boundary); a folder too long for any name is refused.
bool MakeRecordingFileName(const std::string& folder, int trackIndex, const std::string& trackName, int fileType,
                           std::string& path, RecordingNameError* error = nullptr);

// The recording folder made safe: '\' read as '/', absolute, no "." or ".."
// parts, ending in '/'. Empty when the folder is unusable.
std::string NormaliseRecordingFolder(const std::string& folder);

// The wave format a track records with: for a plug-in's output 32-bit float at
// the mixer's rate, otherwise the base format; in both, 2 channels when
// inputChannels > 1, else 1.
WAVEFORMATEX BuildRecordingFormat(bool pluginOutput, DWORD mixerSampleRate, const WAVEFORMATEX& base,
                                  int inputChannels);

// Delay, length (-1 unlimited) and lead-out of a recording that starts at the
// tempo-adjusted time x; false when punch and loop leave nothing to record.
struct RecordingWindow
{
    double delay = 0.0;
    double length = -1.0;
    double leadOut = 0.0;
};
bool ComputeRecordingWindow(double x, bool looping, double loopStart, double loopEnd, bool punchOn,
                            double punchStart, double punchEnd, RecordingWindow& window);

// The range a track's recording mode works on, in real times: both -1 when
// neither punch nor loop applies; end -1 = open.
void ComputePunchRecordRange(bool punchShown, double punchStartReal, double punchEndReal, bool looping,
                             double loopStartReal, double loopEndReal, double& start, double& end);

// The count-in before a recording that starts at the tempo-adjusted time t:
// from beat 1 of the measure `measures` before the one holding t. t outside
// a running loop starts at the loop start. 0 when measures < 1.
double ComputeCountInLeadIn(TempoMap& tempo, double t, bool looping, double loopStartAdj, double loopEndAdj,
                            int measures);

// The take lane a recording goes to (recording modes 0 Takes, 1 Overdub,
// 2 Replace); freeLane is the track's free lane for the range when looping.
struct LaneRuleInput
{
    int recordMode = 0;
    bool looping = false;
    int freeLane = 0;
    bool caretOnTrack = false;
    int caretLane = 0;
    int caretTrackIndex = 0;
    int trackIndex = 0;
    int selectedLane = 0;
    int laneCount = 1;
};
int RecordingLaneFor(const LaneRuleInput& input);

// The largest WAV file the format's 32-bit sizes allow.
constexpr std::uint64_t kWavByteLimit = 4294967295ull;
// True when a WAV recording of this format and length is within five seconds
// of the byte limit (the 4 GiB of the format unless a smaller one is given).
bool WavRecordingTooLarge(int blockAlign, int sampleRate, double recordedMs, std::uint64_t limit = kWavByteLimit);

// Recordings shorter than this (milliseconds of audio) are deleted with their file.
constexpr double kMinimumRecordingMs = 20.0;
} // namespace transport
