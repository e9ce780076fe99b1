// Point-by-point edits of an engine envelope when project time is inserted
// or removed. Every change is reported to a sink (the track turns each into
// an automation undo record), so that the edit undoes exactly.
#pragma once

#include <functional>

class CTrackEnvelope;
class CTrackEnvelopePoint;

// op: 0 a point was inserted (old null), 1 removed (new null), 2 changed.
using EnvelopePointEditSink =
    std::function<void(int op, const CTrackEnvelopePoint* oldPoint, const CTrackEnvelopePoint* newPoint)>;

// Moves every point but the first at or after `time` by `offset`.
void ShiftEnvelopePointsFrom(CTrackEnvelope* envelope, double time, double offset,
                             const EnvelopePointEditSink& sink);

// Cuts [start, start + length] out of the envelope: the value at both edges is
// kept in a point, points inside go, later points move back by `length`.
// Nothing for a missing, default or one-point envelope; false then.
bool RemoveEnvelopeTimeFrom(CTrackEnvelope* envelope, double start, double length,
                            const EnvelopePointEditSink& sink);
