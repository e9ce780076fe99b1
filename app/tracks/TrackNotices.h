// The records that come with the track notifications: what a slider or knob
// reports, and what a deleted send, submix or output track tells the tracks
// that fed it. Senders and receivers share these layouts.
#pragma once

#include <cstdint>

class CTrack;

struct SliderNotice
{
    std::int32_t controlID;
    double value;
    std::int32_t phase;
};
struct TimeRangeNotice
{
    double start;
    double length;
};
struct SendTrackGoneNotice
{
    CTrack* sendTrack;
    bool withLaneCleanup;
};
struct SubMixGoneNotice
{
    CTrack* subMixTrack;
    bool makeUndo;
    bool applies;
};
struct OutputGoneNotice
{
    CTrack* outputTrack;
    bool makeUndo;
};
