#include "AutomationBoost.h"

#include "TrackTypes.h"

#include "LanePointEdits.h"
#include "utilities/CSmartLock.h"

#include <algorithm>
#include <cmath>

namespace
{
bool Differs(double a, double b) { return std::fabs(a - b) > 1e-9; }

const CTrackEnvelopePoint* PointAt(CTrackEnvelope& envelope, double time)
{
    const CTrackEnvelopePoint* p = envelope.GetLastEnvelopePointAtOrBeforeTime(time);
    return p != nullptr && p->Time == time ? p : nullptr;
}

class BoostWriter
{
public:
    BoostWriter(CTrackEnvelope& e, bool r, std::vector<TEnvPointChange>& out) : envelope(e), record(r), records(out)
    {
    }

    void Insert(double time, double value)
    {
        const int index = envelope.Insert(time, value, TrackEnvLineLinear, 0.5, 0.5, -1);
        const CTrackEnvelopePoint* added = envelope.GetPointAtIndex(index);
        if (record && added != nullptr)
            Add(TEnvPointChange::kAdded, *added, *added);
    }
    void Change(const CTrackEnvelopePoint& before, double value)
    {
        CTrackEnvelopePoint after = before;
        after.Value = value;
        envelope.Edit(after);
        if (record && Differs(before.Value, value))
            Add(TEnvPointChange::kChanged, before, after);
    }
    int count = 0;

private:
    void Add(int kind, const CTrackEnvelopePoint& before, const CTrackEnvelopePoint& after)
    {
        AddEnvPointChange(records, kind, before, after);
        ++count;
    }
    CTrackEnvelope& envelope;
    bool record;
    std::vector<TEnvPointChange>& records;
};
} // namespace

const char* BoostUndoKey(double percent) { return percent > 0.0 ? "UNDO_AutoBoost" : "UNDO_AutoReduce"; }

int BoostEnvelopeRanges(CTrackEnvelope& envelope, int laneKind,
                        const std::vector<std::pair<double, double>>& ranges, bool wholeLanes, double percent,
                        bool record, std::vector<TEnvPointChange>& records)
{
    const double minimum = envelope.GetMinValue();
    const double maximum = envelope.GetMaxValue();
    if (laneKind == kAutoMute || laneKind == kAutoSolo || percent == 0.0 || !(maximum > minimum))
        return 0;
    const double amount = (maximum - minimum) * percent * 0.01;
    const auto boosted = [&](double value) {
        return envelope.TranslateValueToDiscreteValue(std::min(maximum, std::max(minimum, value + amount)));
    };

    BoostWriter writer(envelope, record, records);
    CSmartLock guard(envelope.GetCriticalSection());
    const bool discrete = envelope.IsDiscreteEnvelope();
    for (const auto& [start, end] : ranges)
    {
        const bool whole = wholeLanes || discrete;
        bool needStart = false;
        bool needEnd = false;
        double before = 0.0;
        double after = 0.0;
        if (!whole)
        {
            const CTrackEnvelopePoint* atBefore = PointAt(envelope, start - 1.0);
            before = atBefore != nullptr ? atBefore->Value : envelope.GetValueAtRealTimeOffset(start - 1.0);
            needStart = atBefore == nullptr;
            const CTrackEnvelopePoint* atAfter = PointAt(envelope, end + 1.0);
            after = atAfter != nullptr ? atAfter->Value : envelope.GetValueAtRealTimeOffset(end + 1.0);
            needEnd = atAfter == nullptr;
        }

        std::vector<CTrackEnvelopePoint> held;
        for (int i = 0; i < envelope.GetNumPoints(); ++i)
        {
            const CTrackEnvelopePoint* p = envelope.GetPointAtIndex(i);
            if (whole || (p->Time >= start && p->Time <= end))
                held.push_back(*p);
        }
        const bool firstOnly = held.size() == 1 && envelope.GetNumPoints() > 0 &&
                               envelope.GetPointAtIndex(0)->UniqueID == held.front().UniqueID;
        for (const CTrackEnvelopePoint& p : held)
            writer.Change(p, boosted(p.Value));

        if (needStart && start >= 1.0 &&
            (Differs(envelope.GetValueAtRealTimeOffset(start - 1.0), before) || held.empty()))
            writer.Insert(start - 1.0, before);
        if (needEnd)
        {
            const bool unchanged = !Differs(envelope.GetValueAtRealTimeOffset(end + 1.0), after);
            const bool skip = unchanged && !held.empty() && !firstOnly;
            if (!skip && PointAt(envelope, end + 1.0) == nullptr)
                writer.Insert(end + 1.0, after);
        }
        if (!whole)
        {
            if (PointAt(envelope, start) == nullptr)
            {
                const double value = std::min(maximum, std::max(minimum, before + amount));
                if (Differs(envelope.GetValueAtRealTimeOffset(start), value))
                    writer.Insert(start, value);
            }
            if (start < end && PointAt(envelope, end) == nullptr)
            {
                const double value = std::min(maximum, std::max(minimum, after + amount));
                if (Differs(envelope.GetValueAtRealTimeOffset(end), value))
                    writer.Insert(end, value);
            }
        }
    }
    return writer.count;
}
