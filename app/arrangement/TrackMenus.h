// The availability rule of the track base for menu items and commands
// (track kinds answer for their own ids first).
#pragma once

#include <utility>
#include <vector>

class CTrack;

bool IsBaseTrackCommandAvailable(int kind, bool acceptsClips, bool performancePanelFocused, int commandID);

// Envelope tools of an automation lane (each point change is an undo record of the track).
// Removes the lane's points inside the ranges (ms).
int RemovePointsInRanges(CTrack& track, int laneIndex, const std::vector<std::pair<double, double>>& ranges);
// Mirrors the lane's points inside the ranges (all of them without ranges) in the envelope's value range.
int InvertLanePoints(CTrack& track, int laneIndex, const std::vector<std::pair<double, double>>& ranges);
