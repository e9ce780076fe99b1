// Writing a copied automation range into an envelope at the paste time.
#include "ClipboardAutomation.h"

#include "CTrack.h"
#include "IAutomationLane.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kValueTolerance = 1e-9;

bool SameValue(double a, double b)
{
    return std::fabs(a - b) <= kValueTolerance * std::max(1.0, std::fabs(a) + std::fabs(b));
}

bool HasPointAt(const CTrackEnvelope& envelope, double time)
{
    return envelope.GetEnvelopePointAtTime(time) != nullptr;
}

void AddPoint(CTrack& track, const TAutomationTarget& target, double time, double value,
              TrackEnvPointLineType shape = TrackEnvLineLinear, double pivotY = 0.5, double pivotX = 0.5)
{
    CTrackEnvelopePoint point;
    point.Time = std::max(time, 0.0);
    point.Value = value;
    point.UniqueID = -1;
    point.LineType = shape;
    point.PivotY = pivotY;
    point.PivotX = pivotX;
    track.AddOrEditEnvelopePoint(point, target);
}
}

void TClipboardAutomation::RecomputeSpan()
{
    if (ranges.empty())
    {
        earliest = latest = 0.0;
        return;
    }
    earliest = ranges.front().start;
    latest = ranges.front().end;
    for (const TClipboardAutomationRange& range : ranges)
    {
        earliest = std::min(earliest, range.start);
        latest = std::max(latest, range.end);
    }
}

IClipboardArrangement*& ClipboardArrangement()
{
    static IClipboardArrangement* arrangement = nullptr;
    return arrangement;
}

bool TrackTakesAutomation(const CTrack& track)
{
    if (track.automationShown)
        return track.GetAutomationLaneCount() > 0;
    switch (track.GetKind())
    {
    case kTrackSend:
    case kTrackInstrumentOutput:
    case kTrackMaster:
    case kTrackOutput:
        return true;
    default:
        return false;
    }
}

bool WriteAutomationRange(const TClipboardAutomationRange& range, CTrack& track, double x, int shift, bool ontoSource)
{
    // The envelope: the lane's at ordinal + shift when the track has that lane,
    // else the one at the range's address.
    TAutomationTarget target = range.target;
    const int laneIndex = range.laneOrdinal + shift;
    if (shift >= 0 && laneIndex >= 0 && laneIndex < track.GetAutomationLaneCount())
    {
        IAutomationLane* lane = track.GetAutomationLane(laneIndex);
        if (lane != nullptr && lane->GetEnvelope() != nullptr)
            target = lane->GetTarget();
        else if (!ontoSource)
            return false;
    }
    CTrackEnvelope* envelope = track.GetAutomationEnvelope(target, true);
    if (envelope == nullptr)
        return false;

    const double d = x + range.pasteOffset;
    const double e = d + (range.end - range.start);
    const double beforeStart = envelope->GetValueAtRealTimeOffset(d - 1.0);
    const double beforeEnd = envelope->GetValueAtRealTimeOffset(e - 1.0);
    const double defaultValue = envelope->GetStartValue();

    // Only default values onto an envelope that holds only its default: nothing to write.
    const bool onlyDefaults = std::all_of(range.points.begin(), range.points.end(), [&](const CTrackEnvelopePoint& p) {
        return SameValue(p.Value, defaultValue);
    });
    if (envelope->IsDefault() && onlyDefaults)
        return true;

    // The points in time order; equal times keep their order.
    std::vector<CTrackEnvelopePoint> points = range.points;
    std::stable_sort(points.begin(), points.end(),
                     [](const CTrackEnvelopePoint& a, const CTrackEnvelopePoint& b) { return a.Time < b.Time; });

    const bool hadPoints = envelope->GetNumPoints() > 0;
    if (hadPoints)
    {
        // Clear [d, e]: a point at 0 goes back to the default, others go.
        std::vector<std::int32_t> doomed;
        for (int i = envelope->GetNumPoints() - 1; i >= 0; --i)
            if (const CTrackEnvelopePoint* p = envelope->GetPointAtIndex(i); p != nullptr && p->Time >= d && p->Time <= e)
                doomed.push_back(p->UniqueID);
        for (std::int32_t id : doomed)
            track.RemoveEnvelopePointById(id, target);
    }

    const double g = x - range.start + range.pasteOffset;
    // Values move from the range's span into the envelope's.
    const bool rescale = range.low < range.high &&
                         (!SameValue(range.low, envelope->GetMinValue()) || !SameValue(range.high, envelope->GetMaxValue()));
    auto scaled = [&](double value) {
        return rescale ? (value - range.low) * (envelope->GetMaxValue() - envelope->GetMinValue()) / (range.high - range.low) +
                             envelope->GetMinValue()
                       : value;
    };

    // A point at time 0 when the envelope has none there.
    bool addZeroPoint = false;
    if (!points.empty())
    {
        const CTrackEnvelopePoint* first = envelope->GetNumPoints() > 0 ? envelope->GetPointAtIndex(0) : nullptr;
        if (!hadPoints)
            addZeroPoint = true;
        else if (first == nullptr || first->Time > 0.0)
            addZeroPoint = g + points.front().Time != 0.0;
    }

    bool lastWritten = false;
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        const CTrackEnvelopePoint& p = points[i];
        if (i == 0 && range.startPointAdded)
            continue;
        const double at = g + p.Time;
        double value = scaled(p.Value);
        if (i + 1 == points.size() && range.endPointAdded)
        {
            if (SameValue(envelope->GetValueAtRealTimeOffset(at), scaled(range.endValue)))
                continue;
            value = scaled(range.endValue);
        }
        AddPoint(track, target, at, value, p.LineType, p.PivotY, p.PivotX);
        if (i + 1 == points.size())
            lastWritten = true;
    }
    if (range.startPointAdded && !points.empty())
    {
        const double at = g + points.front().Time;
        const double wanted = rescale ? scaled(points.front().Value) : range.startValue;
        if (!SameValue(envelope->GetValueAtRealTimeOffset(at), wanted))
            AddPoint(track, target, at, wanted);
    }

    // The values around the range stay what they were.
    if (!envelope->IsDiscreteEnvelope() && e != d)
    {
        if (d > 0.0 && !SameValue(envelope->GetValueAtRealTimeOffset(d - 1.0), beforeStart) && !HasPointAt(*envelope, d - 1.0))
            AddPoint(track, target, d - 1.0, beforeStart);
        if (!SameValue(envelope->GetValueAtRealTimeOffset(e + 1.0), beforeEnd) && !HasPointAt(*envelope, e + 1.0))
            AddPoint(track, target, e + 1.0, beforeEnd);
        if (range.endPointAdded && !lastWritten && !points.empty())
        {
            const double lastAt = g + points.back().Time;
            const double endValue = scaled(range.endValue);
            if (e > lastAt && !SameValue(envelope->GetValueAtRealTimeOffset(lastAt), endValue))
                AddPoint(track, target, lastAt, endValue);
        }
    }
    if (addZeroPoint && !HasPointAt(*envelope, 0.0))
    {
        const CTrackEnvelopePoint& first = points.front();
        AddPoint(track, target, 0.0, scaled(first.Value), first.LineType, first.PivotY, first.PivotX);
    }
    if (range.end > range.start)
        track.RemoveRedundantPoints(target);
    for (int i = 0; i < track.GetAutomationLaneCount(); ++i)
        if (IAutomationLane* lane = track.GetAutomationLane(i); lane != nullptr && lane->GetTarget() == target)
            lane->Invalidate();
    return true;
}
