// Boost and reduce of the selected ranges of one automation lane's envelope,
// by a percentage of the envelope's value range, with boundary points that
// keep the automation outside the ranges as it was.
#pragma once

#include "CAutomationLaneRecorder.h"

#include <utility>
#include <vector>

// Changes the envelope in the ranges; with record, every change goes into
// records. Returns the number of recorded changes. Mute and solo lanes, a
// zero percent and an empty value range change nothing.
int BoostEnvelopeRanges(CTrackEnvelope& envelope, int laneKind,
                        const std::vector<std::pair<double, double>>& ranges, bool wholeLanes, double percent,
                        bool record, std::vector<TEnvPointChange>& records);

// The undo set a boost opens: "UNDO_AutoBoost" or "UNDO_AutoReduce".
const char* BoostUndoKey(double percent);
