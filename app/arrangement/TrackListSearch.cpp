// Read-only searches of the track list by vertical position, and the caret's
// row steps. Message thread; positions are the body frames' in the track area.
#include "CAllTracks.h"

#include "CTrack.h"

#include "utilities/CSmartLock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <climits>

namespace
{
bool KindMatches(const CTrack* track, int kind)
{
    return kind == CAllTracks::kAnyKind || track->GetKind() == kind;
}

int BodyTop(const CTrack* track)
{
    const juce::Component* body = track->GetBodyFrame();
    return body != nullptr ? body->getY() : 0;
}

int BodyHeight(const CTrack* track)
{
    const juce::Component* body = track->GetBodyFrame();
    return body != nullptr ? body->getHeight() : 0;
}
}

int CAllTracks::NextVisibleIndex(int start, int step)
{
    if (step == 0)
        return -1;
    step = step > 0 ? 1 : -1;
    for (int i = start + step; i >= 0 && i < trackCount; i += step)
    {
        TTrackNode* node = GetNodeAtIndex(i);
        if (node != nullptr && node->track != nullptr && IsShown(node->track))
            return i;
    }
    return -1;
}

TTrackNode* CAllTracks::FindNodeAtY(int y, int kind, bool clamp)
{
    for (int i = 0; i < trackCount; ++i)
    {
        TTrackNode* node = GetNodeAtIndex(i);
        if (node == nullptr || node->track == nullptr || !IsShown(node->track))
            continue;
        const int top = BodyTop(node->track);
        if (y >= top && y < top + BodyHeight(node->track))
        {
            if (KindMatches(node->track, kind))
                return node;
            break; // a track of another kind ends the walk
        }
    }
    if (!clamp)
        return nullptr;
    CSmartLock guard(this);
    if (!root.HasChildren())
        return nullptr;
    if (y <= 0)
        return root.Child(0);
    TTrackNode* node = root.Child(root.ChildCount() - 1);
    while (node->expanded && node->HasChildren())
        node = node->Child(node->ChildCount() - 1);
    return node;
}

CTrack* CAllTracks::FindTrackNearY(int y, int kind, bool outward, bool downwardFirst)
{
    TTrackNode* node = FindNodeAtY(y, kAnyKind, outward);
    if (node == nullptr || node->track == nullptr)
        return nullptr;
    if (node->track->GetKind() == kind)
        return node->track;
    const int index = GetFlatIndex(node->track);
    auto candidate = [&](int i) -> CTrack* {
        TTrackNode* n = GetNodeAtIndex(i);
        if (n == nullptr || n->track == nullptr || !IsShown(n->track) || n->track->GetKind() != kind)
            return nullptr;
        return n->track;
    };
    if (downwardFirst)
        for (int i = index + 1; i < trackCount; ++i)
            if (CTrack* found = candidate(i))
                return found;
    if (!outward)
        return nullptr;
    for (int distance = 1; distance <= trackCount; ++distance)
    {
        const int below = std::min(index + distance, trackCount - 1);
        const int above = std::max(index - distance, 0);
        if (CTrack* found = candidate(below))
            return found;
        if (CTrack* found = candidate(above))
            return found;
    }
    return nullptr;
}

CTrack* CAllTracks::FindTrackInRect(int top, int bottom, int direction, int kind)
{
    const bool reverse = direction < 0;
    CTrack* best = nullptr;
    double bestShare = 0.0;
    bool overlapSeen = false;
    for (int n = 0; n < trackCount; ++n)
    {
        TTrackNode* node = GetNodeAtIndex(reverse ? trackCount - 1 - n : n);
        if (node == nullptr || node->track == nullptr || !IsShown(node->track))
            continue;
        const int t = BodyTop(node->track);
        const int h = BodyHeight(node->track);
        const int overlap = std::min(bottom, t + h) - std::max(top, t);
        if (overlap <= 0 || h <= 0)
        {
            if (overlapSeen)
                break;
            continue;
        }
        overlapSeen = true;
        if (!KindMatches(node->track, kind))
            continue;
        const double share = static_cast<double>(overlap) / h;
        if (share >= 1.0)
            return node->track;
        if (share > bestShare)
        {
            bestShare = share;
            best = node->track;
        }
    }
    if (best != nullptr)
        return best;

    // Second pass: every track of the kind, shown or not, by its middle against the span's.
    CTrack* bestPositive = nullptr;
    CTrack* bestNonPositive = nullptr;
    long long smallestPositive = LLONG_MAX;
    long long largestNonPositive = LLONG_MIN;
    for (int n = 0; n < trackCount; ++n)
    {
        TTrackNode* node = GetNodeAtIndex(reverse ? trackCount - 1 - n : n);
        if (node == nullptr || node->track == nullptr || !KindMatches(node->track, kind))
            continue;
        const long long key = static_cast<long long>(BodyTop(node->track)) + BodyHeight(node->track) / 2 +
                              (bottom - top) / 2 - top;
        if (key > 0 && key < smallestPositive)
        {
            smallestPositive = key;
            bestPositive = node->track;
        }
        else if (key <= 0 && key > largestNonPositive)
        {
            largestNonPositive = key;
            bestNonPositive = node->track;
        }
    }
    if (direction >= 0 && bestPositive != nullptr)
        return bestPositive;
    if (bestNonPositive != nullptr)
        return bestNonPositive;
    return bestPositive;
}

std::vector<int> CAllTracks::CaretRowsOf(const CTrack& track)
{
    std::vector<int> rows = {-1};
    if (!track.automationShown)
        return rows;
    // A track that folds its first lane into its own row writes that row -1.
    for (int lane = track.AutomationInBody() ? 1 : 0; lane < track.GetAutomationLaneCount(); ++lane)
        rows.push_back(lane);
    return rows;
}

bool CAllTracks::StepCaretRow(int& trackIndex, int& laneIndex, int delta)
{
    if (delta == 0)
        return true;
    int lastShown = -1;
    for (int i = trackCount - 1; i >= 0 && lastShown < 0; --i)
        if (TTrackNode* node = GetNodeAtIndex(i); node != nullptr && node->track != nullptr && IsShown(node->track))
            lastShown = i;
    if (lastShown < 0 || (delta > 0 && trackIndex > lastShown))
        return false;

    int track = std::clamp(trackIndex, 0, trackCount - 1);
    TTrackNode* node = GetNodeAtIndex(track);
    std::vector<int> rows = node != nullptr && node->track != nullptr ? CaretRowsOf(*node->track) : std::vector<int>{-1};
    int row = 0;
    for (std::size_t r = 0; r < rows.size(); ++r)
        if (rows[r] <= laneIndex)
            row = static_cast<int>(r);
    if (node == nullptr || node->track == nullptr || !IsShown(node->track))
    {
        // A hidden start: the first step lands on the neighbouring shown track.
        const int next = NextVisibleIndex(track, delta > 0 ? 1 : -1);
        const int start = next >= 0 ? next : NextVisibleIndex(track, delta > 0 ? -1 : 1);
        if (start < 0)
            return false;
        track = start;
        rows = CaretRowsOf(*GetNodeAtIndex(track)->track);
        row = delta > 0 ? 0 : static_cast<int>(rows.size()) - 1;
        delta += delta > 0 ? -1 : 1;
    }
    for (int step = 0; step < std::abs(delta); ++step)
    {
        if (delta > 0)
        {
            if (row + 1 < static_cast<int>(rows.size()))
            {
                ++row;
                continue;
            }
            const int next = NextVisibleIndex(track, 1);
            if (next < 0)
                break;
            track = next;
            rows = CaretRowsOf(*GetNodeAtIndex(track)->track);
            row = 0;
        }
        else
        {
            if (row > 0)
            {
                --row;
                continue;
            }
            const int previous = NextVisibleIndex(track, -1);
            if (previous < 0)
                break;
            track = previous;
            rows = CaretRowsOf(*GetNodeAtIndex(track)->track);
            row = static_cast<int>(rows.size()) - 1;
        }
    }
    trackIndex = std::min(track, lastShown);
    laneIndex = rows[static_cast<std::size_t>(row)];
    return true;
}
