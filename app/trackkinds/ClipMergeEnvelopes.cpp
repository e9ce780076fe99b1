#include "ClipMergeEnvelopes.h"

#include "tonehub/tempo/CEnvelope.h"
#include "tonehub/tempo/TempoMap.h"

#include <algorithm>

namespace clipmerge
{
std::vector<Fades> GroupCrossfades(const std::vector<Span>& spans)
{
    std::vector<Fades> fades(spans.size());
    for (std::size_t q = 0; q < spans.size(); ++q)
        for (std::size_t r = 0; r < spans.size(); ++r)
        {
            if (q == r)
                continue;
            const Span& a = spans[q];
            const Span& b = spans[r];
            const bool aFirst = a.start < b.start || (a.start == b.start && a.end < b.end) ||
                                (a.start == b.start && a.end == b.end && q < r);
            if (!aFirst)
                continue;
            // Only a partial overlap crosses over: a sound inside another keeps its edges.
            if (b.start >= a.end || b.end <= a.end)
                continue;
            const double width = a.end - b.start;
            fades[q].fadeOut = std::max(fades[q].fadeOut, width);
            fades[r].fadeIn = std::max(fades[r].fadeIn, width);
        }
    return fades;
}

namespace
{
// Puts a point at a time, replacing one already there.
void Put(CEnvelope& target, double time, const CEnvelopePoint& from)
{
    if (target.Insert(time, from.Value, 0, from.LineType, from.PivotY, from.PivotX, true) < 0)
    {
        target.Remove(time, false);
        target.Insert(time, from.Value, 0, from.LineType, from.PivotY, from.PivotX, true);
    }
}

void PutValue(CEnvelope& target, double time, double value)
{
    CEnvelopePoint point;
    point.Value = value;
    Put(target, time, point);
}
} // namespace

void MergeEnvelopes(CEnvelope& target, const std::vector<EnvelopeSource>& sources, double mergeStart,
                    double mergeEnd, bool allFollowTempo, TempoMap* tempo)
{
    const auto adjusted = [tempo](double real) { return tempo != nullptr ? tempo->GetTempoAdjustedTime(real) : real; };
    // Times below are from the merged envelope's start.
    const double base = target.GetEnvelopeStartMs();
    const double end = target.GetEnvelopeEndMs() - base;
    target.ResetEnvelope();
    bool added = false;
    double latest = 0.0;
    for (std::size_t k = 0; k < sources.size(); ++k)
    {
        const EnvelopeSource& s = sources[k];
        if (s.envelope == nullptr)
            continue;
        const int count = s.envelope->GetNumPoints();
        if (count == 0)
            continue;
        const double origin = s.envelope->GetEnvelopeStartMs();
        const bool firstSource = k == 0;
        const bool lastSource = k + 1 == sources.size();
        // Where a point of this source lands on the merged clip.
        const auto place = [&](int index) {
            const double p = s.envelope->GetPointAtIndex(index)->Time - origin;
            double t = 0.0;
            if (allFollowTempo)
                t = std::clamp(p + s.position - mergeStart, 0.0, mergeEnd);
            else if (!s.followsTempo)
                t = p + adjusted(s.position) - adjusted(mergeStart);
            else
            {
                t = adjusted(p + s.position) - adjusted(mergeStart);
                t = t < 0.0 ? 0.0 : std::min(t, end);
                if (lastSource && index == count - 1)
                    t = end;
            }
            if (firstSource && index == 0 && (allFollowTempo || s.followsTempo))
                t = 0.0;
            return std::clamp(t, 0.0, end);
        };
        if (count > 1 && added)
        {
            // The envelope keeps its own value up to this source and after it.
            const double first = place(0);
            const double last = place(count - 1);
            const double before = std::max(0.0, first - 1.0);
            const double after = last + 1.0;
            PutValue(target, base + before, target.GetValueAtTimeOffset(base + before));
            const bool closing = after < latest && after <= std::min(mergeEnd, end);
            if (closing)
                PutValue(target, base + after, target.GetValueAtTimeOffset(base + after));
            const double until = closing ? after : latest + 1.0;
            for (int i = target.GetNumPoints() - 1; i >= 0; --i)
            {
                const double t = target.GetPointAtIndex(i)->Time - base;
                if (t > before && t < until && t < end)
                    target.RemoveByIndex(i, true);
            }
        }
        for (int i = 0; i < count; ++i)
        {
            const double t = place(i);
            Put(target, base + t, *s.envelope->GetPointAtIndex(i));
            latest = std::max(latest, t);
        }
        added = true;
    }
    target.PruneUnusedPoints();
    if (target.IsAllValuesDefault())
        target.ResetEnvelope();
}
} // namespace clipmerge
