// The sharing of a track's height between its body and the automation lanes
// shown below it.
#pragma once

#include <vector>

struct TLaneLayout
{
    int bodyHeight = 0;
    std::vector<int> laneHeights; // top to bottom
};

// height: the track's height; share: the lanes' part of it; laneCount: the
// lanes shown below the body; takeLaneCount: the take lanes the body keeps
// 30 pixels each for. Each lane gets at least 50, the body at least 30.
TLaneLayout ShareTrackHeight(int height, double share, int laneCount, int takeLaneCount);
