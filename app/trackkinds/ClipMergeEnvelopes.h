// The parts of an audio merge that need no render: the outer quick fades the
// render leaves to the merged clip, the crossfades of the sounds that overlap
// in the render, and the clips' envelopes carried onto the merged clip.
#pragma once

#include <vector>

class CEnvelope;
class TempoMap;

namespace clipmerge
{
// A sound of the render, from its start to its end (real ms).
struct Span
{
    double start = 0.0;
    double end = 0.0;
};

// The fades (ms) that make overlapping sounds cross over each other: the
// earlier of two overlapping sounds fades out over the overlap and the later
// one fades in over it; an edge that overlaps nothing gets no fade.
struct Fades
{
    double fadeIn = 0.0;
    double fadeOut = 0.0;
};
std::vector<Fades> GroupCrossfades(const std::vector<Span>& spans);

// One source clip's envelope: its points are times from the envelope's start,
// the clip sits at `position` (real ms) and may follow the tempo map.
struct EnvelopeSource
{
    CEnvelope* envelope = nullptr;
    double position = 0.0;
    bool followsTempo = false;
};

// Clears `target` and adds the sources' points in order, placed on the
// merged clip's time line that starts at `mergeStart`; then drops the points
// that change nothing and resets an envelope left at its default. `tempo`
// converts real to tempo-adjusted time (null: they are the same).
void MergeEnvelopes(CEnvelope& target, const std::vector<EnvelopeSource>& sources, double mergeStart,
                    double mergeEnd, bool allFollowTempo, TempoMap* tempo);
} // namespace clipmerge
