// The point operations of an automation lane over its envelope: find, insert,
// set a value, remove by id and remove a time range. Every change goes into
// records, which the lane keeps for a later hand-over or hands to its track
// at once; a lane without envelope changes nothing.
#pragma once

#include "CAutomationLaneRecorder.h"

#include <vector>

// Appends one change record.
void AddEnvPointChange(std::vector<TEnvPointChange>& records, int kind, const CTrackEnvelopePoint& before,
                       const CTrackEnvelopePoint& after);
// The first point whose time equals time; null when none.
CTrackEnvelopePoint* FindLanePointAtTime(CTrackEnvelope* envelope, double time);
// Inserts a point at time with the envelope's value there (linear, curve
// 0.5/0.5); nothing when a point stands there. A point that became the first
// is not recorded. False when nothing was inserted.
bool InsertLanePointAtTime(CTrackEnvelope* envelope, double time, std::vector<TEnvPointChange>& records);
// Sets the value of the point at time (its time and line type stay), else
// inserts one with lineType and the curve values. The point's id; -1 without
// envelope.
int SetLanePointValueAtTime(CTrackEnvelope* envelope, double time, double value, TrackEnvPointLineType lineType,
                            double curveA, double curveB, std::vector<TEnvPointChange>& records);
// Removes the point with that id; the first point is reset to the start
// value instead (recorded only when its value changes). False when no point
// has the id.
bool RemoveLanePointByID(CTrackEnvelope* envelope, int id, std::vector<TEnvPointChange>& records);
// Removes every point with from <= time <= to, last first; the count.
int RemoveLanePointsInTimeRange(CTrackEnvelope* envelope, double from, double to,
                                std::vector<TEnvPointChange>& records);
// A value as a knob's 0..1: against the envelope's range (0 for an empty
// range), clamped to 0..1 without envelope.
double NormaliseLaneValue(const CTrackEnvelope* envelope, double value);
// A lane of kind shows the target: volume, pan, mute, solo and tempo compare
// the kind only; parameter and send lanes also the effect index and the
// parameter (the send track's id).
bool LaneMatchesTarget(int kind, int effectIndex, int parameter, int otherKind, int otherEffectIndex,
                       int otherParameter);
