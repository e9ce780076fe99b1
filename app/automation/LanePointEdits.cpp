#include "LanePointEdits.h"

#include "TrackTypes.h"
#include "utilities/CSmartLock.h"

#include <algorithm>

void AddEnvPointChange(std::vector<TEnvPointChange>& records, int kind, const CTrackEnvelopePoint& before,
                       const CTrackEnvelopePoint& after)
{
    TEnvPointChange change;
    change.recordKind = kind;
    change.before = before;
    change.after = after;
    records.push_back(change);
}

namespace
{

int IndexAtTime(const CTrackEnvelope& envelope, double time)
{
    for (int i = 0; i < envelope.GetNumPoints(); ++i)
    {
        const CTrackEnvelopePoint* point = envelope.GetPointAtIndex(i);
        if (point != nullptr && point->Time == time)
            return i;
        if (point != nullptr && point->Time > time)
            break;
    }
    return -1;
}
} // namespace

CTrackEnvelopePoint* FindLanePointAtTime(CTrackEnvelope* envelope, double time)
{
    if (envelope == nullptr)
        return nullptr;
    const int index = IndexAtTime(*envelope, time);
    return index >= 0 ? envelope->GetPointAtIndex(index) : nullptr;
}

bool InsertLanePointAtTime(CTrackEnvelope* envelope, double time, std::vector<TEnvPointChange>& records)
{
    if (envelope == nullptr)
        return false;
    CSmartLock guard(envelope->GetCriticalSection());
    if (IndexAtTime(*envelope, time) >= 0)
        return false;
    const double value = envelope->GetValueAtRealTimeOffset(time);
    const int index = envelope->Insert(time, value, TrackEnvLineLinear, 0.5, 0.5, -1);
    const CTrackEnvelopePoint* added = envelope->GetPointAtIndex(index);
    if (added == nullptr)
        return false;
    if (index > 0)
        AddEnvPointChange(records, TEnvPointChange::kAdded, *added, *added);
    return true;
}

int SetLanePointValueAtTime(CTrackEnvelope* envelope, double time, double value, TrackEnvPointLineType lineType,
                            double curveA, double curveB, std::vector<TEnvPointChange>& records)
{
    if (envelope == nullptr)
        return -1;
    CSmartLock guard(envelope->GetCriticalSection());
    if (const CTrackEnvelopePoint* point = FindLanePointAtTime(envelope, time))
    {
        const CTrackEnvelopePoint before = *point;
        CTrackEnvelopePoint after = before;
        after.Value = value;
        envelope->Edit(after);
        AddEnvPointChange(records, TEnvPointChange::kChanged, before, after);
        return after.UniqueID;
    }
    const int index = envelope->Insert(time, value, lineType, curveA, curveB, -1);
    const CTrackEnvelopePoint* added = envelope->GetPointAtIndex(index);
    if (added == nullptr)
        return -1;
    AddEnvPointChange(records, TEnvPointChange::kAdded, *added, *added);
    return added->UniqueID;
}

bool RemoveLanePointByID(CTrackEnvelope* envelope, int id, std::vector<TEnvPointChange>& records)
{
    if (envelope == nullptr)
        return false;
    CSmartLock guard(envelope->GetCriticalSection());
    const int index = envelope->GetIndexOfPointWithUniqueID(id);
    const CTrackEnvelopePoint* point = index >= 0 ? envelope->GetPointAtIndex(index) : nullptr;
    if (point == nullptr)
        return false;
    const CTrackEnvelopePoint before = *point;
    if (index == 0)
    {
        // The first point stays: it goes back to the start value.
        if (before.Value != envelope->GetStartValue())
        {
            CTrackEnvelopePoint after = before;
            after.Value = envelope->GetStartValue();
            envelope->Edit(after);
            AddEnvPointChange(records, TEnvPointChange::kChanged, before, after);
        }
        return true;
    }
    AddEnvPointChange(records, TEnvPointChange::kRemoved, before, before);
    envelope->RemoveByIndex(index);
    return true;
}

int RemoveLanePointsInTimeRange(CTrackEnvelope* envelope, double from, double to,
                                std::vector<TEnvPointChange>& records)
{
    if (envelope == nullptr)
        return 0;
    CSmartLock guard(envelope->GetCriticalSection());
    int count = 0;
    for (int i = envelope->GetNumPoints() - 1; i >= 0; --i)
    {
        const CTrackEnvelopePoint* point = envelope->GetPointAtIndex(i);
        if (point == nullptr || point->Time < from || point->Time > to)
            continue;
        const CTrackEnvelopePoint removed = *point;
        if (envelope->RemoveByIndex(i))
        {
            AddEnvPointChange(records, TEnvPointChange::kRemoved, removed, removed);
            ++count;
        }
    }
    return count;
}

double NormaliseLaneValue(const CTrackEnvelope* envelope, double value)
{
    if (envelope == nullptr)
        return std::clamp(value, 0.0, 1.0);
    const double range = envelope->GetMaxValue() - envelope->GetMinValue();
    if (!(range > 0.0))
        return 0.0;
    return (std::clamp(value, envelope->GetMinValue(), envelope->GetMaxValue()) - envelope->GetMinValue()) / range;
}

bool LaneMatchesTarget(int kind, int effectIndex, int parameter, int otherKind, int otherEffectIndex,
                       int otherParameter)
{
    if (kind != otherKind)
        return false;
    if (kind >= kAutoEffect && kind <= kAutoSend)
        return effectIndex == otherEffectIndex && parameter == otherParameter;
    return true;
}
