// The automation ranges the clipboard holds: captured points of envelope
// ranges with their addresses, and what pasting them needs of the arrangement.
#pragma once

#include "TrackTypes.h"

#include "tonehub/tempo/CTrackEnvelope.h"

#include <cstdint>
#include <vector>

class CTrack;

// One copied range of one envelope.
struct TClipboardAutomationRange
{
    std::int32_t sourceTrack = -1;
    std::int32_t targetTrack = -1; // set by the paste
    std::int32_t laneOrdinal = 0;  // lane position relative to the first selected lane of its track
    double start = 0.0;            // real ms
    double end = 0.0;
    double pasteOffset = 0.0;
    TAutomationTarget target;      // type 9: the project tempo envelope
    double low = 0.0;              // the value span of the captured points (low < high: rescaled on paste)
    double high = 0.0;
    double startValue = 0.0;
    double endValue = 0.0;
    bool startPointAdded = false;
    bool endPointAdded = false;
    bool beganOnLane = false;
    std::vector<CTrackEnvelopePoint> points;
};

struct TClipboardAutomation
{
    std::vector<TClipboardAutomationRange> ranges;
    double earliest = 0.0; // earliest range start
    double latest = 0.0;   // latest range end

    bool IsEmpty() const { return ranges.empty(); }
    void Clear() { *this = TClipboardAutomation(); }
    // Earliest start and latest end over the ranges.
    void RecomputeSpan();
};

// The tempo envelope's address type.
constexpr std::int32_t kTempoEnvelopeType = 9;

// What the automation paste asks of the arrangement; the program registers it.
class IClipboardArrangement
{
public:
    // Tracks in their shown order (folders' children after their folder).
    virtual std::vector<CTrack*> FlattenedTracks() = 0;
    // Index in FlattenedTracks of the track with the largest share of the
    // one-pixel band at a row (track-area pixels); -1 when none.
    virtual int TrackIndexAtRow(int row) = 0;
    // The automation lane of a track under a row (track-area pixels); -1 when none.
    virtual int AutomationLaneAtRow(CTrack& track, int row) = 0;
    // Tempo edits are bracketed so that the time grid follows them.
    virtual void BeginTempoEdit() = 0;
    virtual void EndTempoEdit() = 0;

protected:
    ~IClipboardArrangement() = default;
};

IClipboardArrangement*& ClipboardArrangement();

// Whether a track takes pasted automation: its automation view is open with a
// lane, or its kind shows its first lane in its body with the view closed.
bool TrackTakesAutomation(const CTrack& track);

// Writes one range into the envelope it addresses on a track (through the
// lane at laneOrdinal + shift when there is one), each point with undo; x is
// the paste time (real ms). False when the track has no such envelope.
bool WriteAutomationRange(const TClipboardAutomationRange& range, CTrack& track, double x, int shift,
                          bool ontoSource);
