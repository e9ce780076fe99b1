// Scans of a sound's peak data (one byte per millisecond at scale 1, the
// larger channel): the quiet stretch for a noise print and the loud span
// that trimming silence keeps.
#pragma once

#include <cstdint>
#include <vector>

class CPCMSound;

// Peaks of 17 or more are loud.
constexpr int kLoudPeak = 17;

// Every peak of the sound at scale 1 from its start, read in blocks of 8192;
// empty without peak data.
std::vector<std::uint8_t> ReadSoundPeaks(CPCMSound& sound);

// The 500-peak window of a quiet stretch for a noise print. The first window
// after `after` (-1: the preferred stretch, the second when there are two or
// more), wrapping to the first stretch; false when no quiet stretch of at
// least 500 peaks exists.
bool FindNoisePrintWindow(const std::vector<std::uint8_t>& peaks, int after, int& start, int& end);

// The loud part of the span [spanStart, spanEnd) of peaks: from the first
// loud peak to the last loud peak when the span ends quiet, else to the span
// end. False when the span holds no loud peak.
bool FindLoudSpan(const std::vector<std::uint8_t>& peaks, std::int64_t spanStart, std::int64_t spanEnd,
                  std::int64_t& first, std::int64_t& end);
