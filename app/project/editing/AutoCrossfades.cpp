// Automatic crossfades: clips of one audio, video or text track that overlap
// in part fade into each other over exactly the overlap. Clips that only
// touch, or lie inside one another, and MIDI clips never crossfade.
#include "ProjectEditor.h"

#include "CClip.h"
#include "CTrack.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
struct Extent
{
    std::int64_t start;
    std::int64_t end;
};

Extent ExtentOf(const CClip* clip)
{
    const auto start = static_cast<std::int64_t>(std::trunc(clip->GetTempoAdjustedStart()));
    const auto end = static_cast<std::int64_t>(std::trunc(static_cast<double>(start) + clip->GetTempoAdjustedLength()));
    return {start, end};
}

// The width of a partial overlap; 0 when the extents are apart, touch or nest.
std::int64_t PartialOverlap(const Extent& a, const Extent& b)
{
    const std::int64_t from = std::max(a.start, b.start);
    const std::int64_t to = std::min(a.end, b.end);
    if (to <= from)
        return 0;
    const bool aInB = a.start >= b.start && a.end <= b.end;
    const bool bInA = b.start >= a.start && b.end <= a.end;
    return aInB || bInA ? 0 : to - from;
}

bool InRange(double t, double from, double to)
{
    return t >= from && t <= to;
}
} // namespace

bool CProjectEditor::UpdateAutoCrossfades(CTrack* track, double from, double to, const CClip* exclude,
                                          bool skipMoving, bool onlyEdgesInRange)
{
    if (track == nullptr)
        return false;
    const int kind = track->GetKind();
    if (kind != kTrackAudio && kind != kTrackVideo && kind != kTrackText)
        return false;
    std::vector<CClip*> clips;
    for (CClip* clip : ClipsOfTrack(track))
        if (clip->GetTempoAdjustedEnd() >= from && clip->GetTempoAdjustedStart() <= to)
            clips.push_back(clip);
    std::stable_sort(clips.begin(), clips.end(), [](const CClip* a, const CClip* b) {
        return a->GetTempoAdjustedStart() < b->GetTempoAdjustedStart();
    });
    std::vector<std::pair<std::int32_t, std::int32_t>> before;
    for (const CClip* c : clips)
        before.emplace_back(c->fadeInLength, c->fadeOutLength);
    auto skipped = [&](const CClip* c) { return c == exclude || (skipMoving && c->IsBeingDragged()); };

    bool changed = false;
    for (auto q = clips.rbegin(); q != clips.rend(); ++q)
    {
        CClip* Q = *q;
        if (skipped(Q))
            continue;
        const Extent eq = ExtentOf(Q);
        bool outSet = false;
        bool inSet = false;
        for (auto r = clips.rbegin(); r != clips.rend(); ++r)
        {
            CClip* R = *r;
            if (skipped(R))
                continue;
            if (R == Q)
            {
                if (!outSet && (!onlyEdgesInRange || InRange(Q->GetTempoAdjustedEnd(), from, to)))
                    Q->SetFadeOut(0);
                if (!inSet && (!onlyEdgesInRange || InRange(Q->GetTempoAdjustedStart(), from, to)))
                    Q->SetFadeIn(0);
                continue;
            }
            if (R->GetKind() != Q->GetKind())
                continue;
            const Extent er = ExtentOf(R);
            const std::int64_t width = PartialOverlap(eq, er);
            if (width == 0)
                continue;
            const bool qFirst = eq.start < er.start || (eq.start == er.start && eq.end < er.end);
            CClip* earlier = qFirst ? Q : R;
            CClip* later = qFirst ? R : Q;
            const auto w = static_cast<std::int32_t>(width);
            if (!onlyEdgesInRange || InRange(earlier->GetTempoAdjustedEnd(), from, to))
                earlier->SetFadeOut(w);
            if (!onlyEdgesInRange || InRange(later->GetTempoAdjustedStart(), from, to))
                later->SetFadeIn(w);
            if (qFirst)
                outSet = true;
            else
                inSet = true;
        }
        if (!inSet && (!onlyEdgesInRange || InRange(static_cast<double>(eq.start), from, to)))
            Q->SetFadeIn(0);
        if (!outSet && (!onlyEdgesInRange || InRange(static_cast<double>(eq.end), from, to)))
            Q->SetFadeOut(0);
    }
    // Changed: any clip's lengths differ from what they were before the pass.
    for (std::size_t i = 0; i < clips.size(); ++i)
        changed = changed || clips[i]->fadeInLength != before[i].first || clips[i]->fadeOutLength != before[i].second;
    return changed;
}

bool CProjectEditor::UpdateAllAutoCrossfades()
{
    bool changed = false;
    for (int i = 0; i < m_list.GetTrackCount(); ++i)
        changed = UpdateAutoCrossfades(m_list.GetTrack(i), 0.0, 1.7976931348623157e308, nullptr, false, true) || changed;
    return changed;
}
