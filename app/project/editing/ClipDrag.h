// Dragging clips with the mouse: what the drag source hands the project on
// every phase, the time grid a drag snaps to, and the project's drag state.
#pragma once

#include "ClipMouseLogic.h"

#include <cstdint>
#include <vector>

class CClip;

// What the drag source adds to its drag record (ClipMouseLogic.h) at the start.
struct TClipDragOptions
{
    std::vector<CClip*> clips; // dragged besides the selected clips
    bool keepTracks = false;   // horizontal only
    bool snap = true;
    bool copy = false; // the copy modifier: the clips stay and copies land
};

// The arrangement's time grid, as a drag snaps to it.
class IClipDragGrid
{
public:
    virtual ~IClipDragGrid() = default;
    virtual bool IsSnapOn() const = 0;
    // The grid time nearest a real time (ms).
    virtual double SnapRealTime(double realTime) const = 0;
};

// Where a dragged clip floats and where it would land.
struct TDraggedClip
{
    CClip* clip = nullptr;
    int track = -1; // index and lane the clip came from
    int lane = 0;
    double start = 0.0; // real ms
    int laneDistance = 0;
    int x = 0; // content pixels at the start of the drag
    int y = 0;
    int targetTrack = -1; // -1: a new track of the clip's kind
    int targetLane = 0;
};

struct TClipDragState
{
    bool active = false;
    CClip* grabbed = nullptr;
    bool keepTracks = false;
    bool snap = true;
    bool copy = false;
    int startScroll = 0;
    std::vector<TDraggedClip> clips;
    std::vector<CClip*> staying; // locked clips and their groups
    CClip* anchorAudio = nullptr;
    CClip* anchorMIDI = nullptr;
    int aimTrack[2] = {-1, -1}; // the anchors' target track and lane (audio, MIDI)
    int aimLane[2] = {0, 0};
    int left = 0;
    int top = 0;
    double earliestStart = 1e11;
    int dx = 0; // after snap and limits
    int dy = 0;
};
