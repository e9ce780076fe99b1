#include "TAutomationSelection.h"

#include "CTrack.h"
#include "IAutomationLane.h"
#include "TrackServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>

namespace
{
bool TargetMatches(const TAutomationSelRange& range, const TAutomationTarget& target)
{
    if (range.kind != target.type)
        return false;
    if (range.kind >= kAutoEffect && range.kind <= kAutoSend)
        return range.effectIndex == target.effectIndex && range.paramIndex == target.parameter;
    return true;
}

void AddCaptured(std::vector<CTrackEnvelopePoint>& points, const CTrackEnvelopePoint& point)
{
    if (point.UniqueID >= 0)
    {
        for (CTrackEnvelopePoint& held : points)
        {
            if (held.UniqueID == point.UniqueID)
            {
                held = point;
                return;
            }
        }
    }
    points.push_back(point);
}

bool HasPointAt(CTrackEnvelope& envelope, double time)
{
    const CTrackEnvelopePoint* p = envelope.GetLastEnvelopePointAtOrBeforeTime(time);
    return p != nullptr && p->Time == time;
}

// A copy of the last point at or before time (or a default point) placed at time.
CTrackEnvelopePoint BoundaryPoint(CTrackEnvelope& envelope, double time, double value)
{
    CTrackEnvelopePoint boundary;
    if (const CTrackEnvelopePoint* before = envelope.GetLastEnvelopePointAtOrBeforeTime(time))
        boundary = *before;
    boundary.Time = time;
    boundary.Value = value;
    boundary.UniqueID = -1;
    return boundary;
}
} // namespace

TAutomationSelection& TAutomationSelection::operator=(const TAutomationSelection& other)
{
    if (this == &other)
        return *this;
    Clear();
    for (const auto& source : other.ranges)
    {
        auto copy = std::make_unique<TAutomationSelRange>(*source);
        copy->points.clear();
        for (const CTrackEnvelopePoint& p : source->points)
        {
            const bool seen = p.UniqueID >= 0 && std::any_of(copy->points.begin(), copy->points.end(),
                                                              [&](const auto& q) { return q.UniqueID == p.UniqueID; });
            if (!seen)
                copy->points.push_back(p);
        }
        ranges.push_back(std::move(copy));
    }
    valuesCaptured = other.valuesCaptured;
    wholeLanes = other.wholeLanes;
    trackFilter = other.trackFilter;
    start = other.start;
    end = other.end;
    return *this;
}

TAutomationSelection::TRangeLane TAutomationSelection::FindRangeLane(const TAutomationSelRange& range)
{
    TRangeLane found;
    CTrack* track = CTrack::FindByTrackID(static_cast<std::uint32_t>(range.trackID));
    if (track == nullptr)
        return found;
    IAutomationLane* lane = track->GetAutomationLane(track->FindAutomationLaneIndex(range.laneID));
    if (lane == nullptr)
        return found;
    found.track = track;
    found.lane = lane;
    found.envelope = track->GetAutomationEnvelope(range.Target(), false);
    return found;
}

bool TAutomationSelection::IsOnLane(const TAutomationSelRange& range, const CTrack& track,
                                    const IAutomationLane& lane)
{
    return range.trackID == static_cast<std::int32_t>(track.GetTrackID()) && range.laneID == lane.GetLaneID();
}

void TAutomationSelection::Repaint(const TAutomationSelRange& range)
{
    if (IAutomationLane* lane = FindRangeLane(range).lane)
        lane->Invalidate();
}

TAutomationSelRange* TAutomationSelection::GetRange(int index) const
{
    if (index < 0 || index >= static_cast<int>(ranges.size()))
        return nullptr;
    return ranges[static_cast<size_t>(index)].get();
}

void TAutomationSelection::Widen(const TAutomationSelRange& range)
{
    start = std::min(start, range.start);
    end = std::max(end, range.end);
}

void TAutomationSelection::RecomputeSpan()
{
    start = kEmptyStart;
    end = 0.0;
    for (const auto& range : ranges)
        Widen(*range);
}

void TAutomationSelection::AddRange(std::unique_ptr<TAutomationSelRange> range)
{
    if (!range)
        return;
    Widen(*range);
    ranges.push_back(std::move(range));
    valuesCaptured = false;
}

void TAutomationSelection::Clear()
{
    for (const auto& range : ranges)
        Repaint(*range);
    ranges.clear();
    valuesCaptured = false;
    wholeLanes = false;
    trackFilter = -1;
    start = kEmptyStart;
    end = 0.0;
}

void TAutomationSelection::RemoveTemporaryRanges()
{
    for (size_t i = ranges.size(); i-- > 0;)
    {
        if (!ranges[i]->temporary)
            continue;
        Repaint(*ranges[i]);
        ranges.erase(ranges.begin() + static_cast<std::ptrdiff_t>(i));
    }
    RecomputeSpan();
}

void TAutomationSelection::CaptureValues()
{
    for (const auto& range : ranges)
    {
        CTrackEnvelope* envelope = FindRangeLane(*range).envelope;
        if (envelope == nullptr)
            continue;
        envelope->Lock();
        range->points.clear();
        range->startValue = envelope->GetValueAtRealTimeOffset(range->start);
        range->endValue = envelope->GetValueAtRealTimeOffset(range->end);
        range->startPointAdded = false;
        const bool boundaries = !envelope->IsDiscreteEnvelope() && !range->wholeLane;
        if (boundaries && !HasPointAt(*envelope, range->start))
        {
            range->points.push_back(BoundaryPoint(*envelope, range->start, range->startValue));
            range->startPointAdded = true;
        }
        for (int i = 0; i < envelope->GetNumPoints(); ++i)
        {
            const CTrackEnvelopePoint* p = envelope->GetPointAtIndex(i);
            if (!range->wholeLane)
            {
                if (p->Time > range->end)
                    break;
                if (p->Time < range->start)
                    continue;
            }
            AddCaptured(range->points, *p);
        }
        range->endPointAdded = false;
        if (boundaries && !HasPointAt(*envelope, range->end))
        {
            range->points.push_back(BoundaryPoint(*envelope, range->end, range->endValue));
            range->endPointAdded = true;
        }
        envelope->Unlock();
    }
    valuesCaptured = true;
}

bool TAutomationSelection::IsPointSelected(const CTrack& track, const IAutomationLane& lane, std::int32_t pointID)
{
    if (!valuesCaptured)
        CaptureValues();
    for (const auto& range : ranges)
    {
        if (!IsOnLane(*range, track, lane))
            continue;
        for (const CTrackEnvelopePoint& p : range->points)
            if (p.UniqueID == pointID)
                return true;
    }
    return false;
}

std::vector<std::int32_t> TAutomationSelection::GetSelectedPointIDs(const CTrack& track, const IAutomationLane& lane)
{
    if (!valuesCaptured)
        CaptureValues();
    std::vector<std::int32_t> ids;
    const TAutomationTarget target = lane.GetTarget();
    for (const auto& range : ranges)
    {
        if (!IsOnLane(*range, track, lane) || !TargetMatches(*range, target))
            continue;
        for (const CTrackEnvelopePoint& p : range->points)
        {
            const bool inside = range->wholeLane || (p.Time >= range->start && p.Time <= range->end);
            if (p.UniqueID >= 0 && inside)
                ids.push_back(p.UniqueID);
        }
    }
    return ids;
}

int TAutomationSelection::CountRangesOnLane(const CTrack& track, const IAutomationLane& lane) const
{
    return static_cast<int>(std::count_if(ranges.begin(), ranges.end(), [&](const auto& r) {
        return r->active && IsOnLane(*r, track, lane);
    }));
}

bool TAutomationSelection::GetRangeOnLane(const CTrack& track, const IAutomationLane& lane, int n, double& from,
                                          double& to) const
{
    for (const auto& range : ranges)
    {
        if (!range->active || !IsOnLane(*range, track, lane))
            continue;
        if (n-- == 0)
        {
            from = range->start;
            to = range->end;
            return true;
        }
    }
    from = to = -1.0;
    return false;
}

std::vector<std::pair<double, double>> TAutomationSelection::GetRangesForLane(const CTrack& track,
                                                                              const IAutomationLane& lane) const
{
    std::vector<std::pair<double, double>> out;
    for (const auto& range : ranges)
        if (range->active && IsOnLane(*range, track, lane))
            out.emplace_back(range->start, std::max(range->start, range->end));
    return out;
}

bool TAutomationSelection::CropToSelection()
{
    if (!valuesCaptured)
        CaptureValues();
    bool removed = false;
    std::vector<std::pair<std::int32_t, std::int32_t>> done;
    for (size_t r = 0; r < ranges.size(); ++r)
    {
        const TAutomationSelRange& range = *ranges[r];
        const std::pair<std::int32_t, std::int32_t> key{range.trackID, range.laneID};
        if (std::find(done.begin(), done.end(), key) != done.end())
            continue;
        done.push_back(key);
        const TRangeLane found = FindRangeLane(range);
        if (found.lane == nullptr)
            continue;
        CTrackEnvelope* envelope = found.track->GetAutomationEnvelope(found.lane->GetTarget(), false);
        if (envelope == nullptr)
            continue;
        const std::vector<std::int32_t> keep = GetSelectedPointIDs(*found.track, *found.lane);
        std::vector<std::int32_t> drop;
        envelope->Lock();
        for (int i = 0; i < envelope->GetNumPoints(); ++i)
        {
            const std::int32_t id = envelope->GetPointAtIndex(i)->UniqueID;
            if (std::find(keep.begin(), keep.end(), id) == keep.end())
                drop.push_back(id);
        }
        envelope->Unlock();
        for (const std::int32_t id : drop)
            removed = found.track->RemoveEnvelopePointById(id, found.lane->GetTarget()) || removed;
        found.lane->Invalidate();
    }
    return removed;
}

bool TAutomationSelection::DeleteSelectedPoints()
{
    if (!valuesCaptured)
        CaptureValues();
    for (const auto& range : ranges)
    {
        const TRangeLane found = FindRangeLane(*range);
        if (found.track == nullptr)
            continue;
        for (const CTrackEnvelopePoint& p : range->points)
            if (p.UniqueID > 0)
                found.track->RemoveEnvelopePointById(p.UniqueID, range->Target());
        range->active = false;
        found.track->RepaintSameTargetLanes(found.lane);
        found.lane->Invalidate();
    }
    return !ranges.empty();
}

void TAutomationSelection::DeactivateAll()
{
    for (const auto& range : ranges)
        range->active = false;
}

void TAutomationSelection::AddOrRemoveSpan(CTrack& track, IAutomationLane& lane, double from, double to, bool remove)
{
    for (size_t i = 0; i < ranges.size(); ++i)
    {
        TAutomationSelRange& range = *ranges[i];
        if (!IsOnLane(range, track, lane))
            continue;
        const bool holdsFrom = from >= range.start && from <= range.end;
        const bool holdsTo = to >= range.start && to <= range.end;
        if (!holdsFrom && !holdsTo)
            continue;
        if (remove)
        {
            const TAutomationSelRange old = range;
            ranges.erase(ranges.begin() + static_cast<std::ptrdiff_t>(i));
            auto part = [&](double a, double b) {
                auto piece = std::make_unique<TAutomationSelRange>(old);
                piece->start = a;
                piece->end = b;
                piece->points.clear();
                piece->startPointAdded = piece->endPointAdded = false;
                ranges.push_back(std::move(piece));
            };
            if (from > old.start)
                part(old.start, from);
            if (old.end > to)
                part(to, old.end);
            RecomputeSpan();
        }
        else
        {
            range.start = std::min(range.start, from);
            range.end = std::max(range.end, to);
            Widen(range);
        }
        valuesCaptured = false;
        lane.Invalidate();
        return;
    }
    if (remove)
        return;
    const TAutomationTarget target = lane.GetTarget();
    CTrackEnvelope* envelope = track.GetAutomationEnvelope(target, false);
    if (envelope == nullptr)
        return;
    auto range = std::make_unique<TAutomationSelRange>();
    range->trackID = static_cast<std::int32_t>(track.GetTrackID());
    range->laneID = lane.GetLaneID();
    range->start = from;
    range->end = to;
    range->kind = target.type;
    range->effectIndex = target.effectIndex;
    range->paramIndex = target.parameter;
    range->minValue = range->minValue2 = envelope->GetMinValue();
    range->maxValue = range->maxValue2 = envelope->GetMaxValue();
    range->fromRectangleTop = false;
    range->wholeLane = false;
    range->active = true;
    AddRange(std::move(range));
    lane.Invalidate();
}

void TAutomationSelection::SelectInRectangle(double left, int top, double right, int bottom, bool clearFirst,
                                             bool whole, std::int32_t filter, bool temporary)
{
    if (clearFirst)
        Clear();
    else
        RemoveTemporaryRanges();
    ITrackList* list = Tracks().trackList;
    if (list == nullptr)
        return;
    wholeLanes = whole;
    trackFilter = filter;
    if (!whole && (right <= left || bottom <= top))
    {
        CaptureValues();
        return;
    }
    for (int t = 0; t < list->GetTrackCount(); ++t)
    {
        if (whole && filter >= 0 && t != filter)
            continue;
        CTrack* track = list->GetTrack(t);
        if (track == nullptr || track->GetHeaderFrame() == nullptr || !track->GetHeaderFrame()->isVisible())
            continue;
        const juce::Component* frame = track->GetBodyFrame();
        const int trackTop = frame != nullptr ? frame->getY() : 0;
        const int trackBottom = trackTop + (frame != nullptr ? frame->getHeight() : 0);
        if (!whole)
        {
            if (trackTop > bottom)
                break;
            if (trackBottom < top)
                continue;
        }
        const int shown = track->automationShown ? track->GetAutomationLaneCount()
                                                 : (track->AutomationInBody() ? 1 : 0);
        for (int l = 0; l < shown && l < track->GetAutomationLaneCount(); ++l)
        {
            IAutomationLane* lane = track->GetAutomationLane(l);
            if (lane == nullptr || (track->IsFrozen() && lane->GetTarget().type != kAutoSend))
                continue;
            const juce::Component* body = lane->GetBodyView();
            CTrackEnvelope* envelope = lane->GetEnvelope();
            if (body == nullptr || envelope == nullptr)
                continue;
            const int laneTop = trackTop + body->getY();
            const int laneBottom = laneTop + body->getHeight();
            if (!whole && (laneBottom < top || laneTop > bottom))
                continue;
            TAutomationSelRange* range = nullptr;
            for (auto& existing : ranges)
            {
                if (existing->trackID != static_cast<std::int32_t>(track->GetTrackID()) ||
                    existing->laneID != lane->GetLaneID() || existing->temporary != temporary)
                    continue;
                if (whole || (left >= existing->start && left <= existing->end) ||
                    (right >= existing->start && right <= existing->end))
                {
                    range = existing.get();
                    break;
                }
            }
            std::unique_ptr<TAutomationSelRange> made;
            if (range == nullptr)
            {
                made = std::make_unique<TAutomationSelRange>();
                range = made.get();
                range->start = left;
                range->end = right;
            }
            const TAutomationTarget target = lane->GetTarget();
            range->trackOrdinal = t;
            range->laneOrdinal = l;
            range->trackID = static_cast<std::int32_t>(track->GetTrackID());
            range->laneID = lane->GetLaneID();
            if (whole)
            {
                range->start = 0.0;
                range->end = -1.0;
            }
            else
            {
                range->start = std::min(range->start, left);
                range->end = std::max(range->end, right);
            }
            range->minValue = range->minValue2 = envelope->GetMinValue();
            range->maxValue = range->maxValue2 = envelope->GetMaxValue();
            range->kind = target.type;
            range->effectIndex = track->CurrentEffectIndexOf(lane);
            range->paramIndex = target.parameter;
            range->wholeLane = whole;
            range->temporary = temporary;
            range->fromRectangleTop = true;
            range->active = true;
            range->points.clear();
            if (made != nullptr)
                AddRange(std::move(made));
            else
                Widen(*range);
            lane->Invalidate();
        }
    }
    valuesCaptured = false;
    CaptureValues();
}
