// Splits a sound into tracks at its quiet passages, working on the sound's
// peaks (one byte per millisecond) alone.
#pragma once

#include <cstdint>
#include <vector>

class CPCMSound;
class NewPeaks;

struct TrackInfo
{
    std::int32_t startTime;
    std::int32_t stopTime;
};
static_assert(sizeof(TrackInfo) == 8);

// The track spans of the sound; -1 for startTime means the sound's virtual
// start, -1 for stopTime startTime + its length. The list is shared by every
// call and valid until the next one.
std::vector<TrackInfo>* AutoCreateMarkersBasedOnSound(CPCMSound* sound, int startTime, int stopTime,
                                                      int thresholdPercent, double minTrackMinutes, int minSilence);

// The same on a peaks object, with the sound's virtual start and length (ms).
std::vector<TrackInfo>* AutoCreateMarkersFromPeaks(NewPeaks* peaks, double virtualTimeStart, double length,
                                                   int startTime, int stopTime, int thresholdPercent,
                                                   double minTrackMinutes, int minSilence);
