// Moving the selected clips and the caret with the arrow keys: by a time
// step (no clip before the project start) and by take lanes through the
// tracks of the clip's kind, with the lane arithmetic that drags share.
#include "ProjectEditor.h"

#include "CClip.h"
#include "CTrack.h"
#include "TrackServices.h"
#include "UndoSets.h"

#include "fileutil/Log.h"
#include "utilities/CUndoMgr.h"

#include <algorithm>
#include <cmath>

namespace
{
int LaneCountOf(const CTrack* track)
{
    return std::max(1, track->GetLaneCount());
}
} // namespace

int CProjectEditor::TrackKindForClip(const CClip* clip)
{
    switch (clip->GetKind())
    {
    case kClipAudio:
        return kTrackAudio;
    case kClipMIDI:
        return kTrackMIDI;
    case kClipVideo:
        return kTrackVideo;
    case kClipTitle:
        return kTrackText;
    default:
        return -1;
    }
}

int CProjectEditor::LaneDistanceByIndex(int trackA, int laneA, int trackB, int laneB) const
{
    CTrack* first = m_list.GetTrack(trackA);
    if (first == nullptr)
        return 0;
    if (trackA == trackB)
        return std::abs(laneA - laneB);
    int distance = LaneCountOf(first) - laneA;
    for (int i = trackA + 1; i < trackB; ++i)
        if (CTrack* t = m_list.GetTrack(i); t->GetKind() == first->GetKind() && m_list.IsTrackShown(t))
            distance += LaneCountOf(t);
    return distance + laneB;
}

int CProjectEditor::LaneDistance(const CClip* a, const CClip* b) const
{
    if (a == nullptr || b == nullptr || a == b)
        return 0;
    auto place = [this](const CClip* c) {
        CTrack* t = c->GetTrack();
        return std::pair<int, int>{m_list.IndexOfTrack(t), t != nullptr ? t->FindLaneIndex(c->GetLaneID()) : -1};
    };
    const auto [ta, la] = place(a);
    const auto [tb, lb] = place(b);
    return LaneDistanceByIndex(ta, la, tb, lb);
}

bool CProjectEditor::FindLaneBelow(int startTrack, int startLane, int lanes, bool addTracks, int& track, int& lane)
{
    CTrack* start = m_list.GetTrack(startTrack);
    if (start == nullptr)
        return false;
    const int kind = start->GetKind();
    int index = startTrack;
    int at = std::max(0, startLane);
    int remaining = lanes;
    while (true)
    {
        CTrack* t = m_list.GetTrack(index);
        if (t != nullptr && t->GetKind() == kind && m_list.IsTrackShown(t))
        {
            if (at + remaining < LaneCountOf(t))
            {
                track = index;
                lane = at + remaining;
                return true;
            }
            remaining -= LaneCountOf(t) - at;
            at = 0;
        }
        ++index;
        if (index >= m_list.GetTrackCount())
        {
            if (!addTracks || (kind != kTrackAudio && kind != kTrackMIDI))
                return false;
            if (AddTrackOfKind(kind, -1, true) == nullptr)
                return false;
        }
    }
}

void CProjectEditor::MoveClips(int timeDelta, int laneDelta, bool /*useSnap*/)
{
    LogFmtA("CProject::MoveClips() xDelta=%d yTrackDelta=%d bUseSnap=%d ", timeDelta, laneDelta, 0);
    NewUndoSet(m_undo, "UNDO_MoveClips");
    m_bRangeActive = false;
    CClip* reference = GetEditorClip();
    if (reference == nullptr && !m_selectedClips.empty())
        reference = m_selectedClips.front();
    double R = 0.0;
    if (reference != nullptr)
        R = RealTime(std::max(0.0, reference->GetTempoAdjustedStart() + timeDelta)) - reference->GetStartTime(false);
    const std::vector<CClip*> clips = m_selectedClips;
    for (CClip* c : clips)
        if (!c->IsLocked() && !c->IsBeingDragged() && c->GetStartTime(false) + R < 0.0)
            R = -c->GetStartTime(false);

    std::vector<CTrack*> touched;
    double from = 1e300;
    double to = 0.0;
    bool moved = false;
    for (CClip* clip : clips)
    {
        CTrack* track = clip->GetTrack();
        if (clip->IsLocked() || clip->IsBeingDragged() || track == nullptr || clip->GetPlacement() != kClipOnTrack)
            continue;
        const double start = std::max(clip->GetStartTime(false) + R, 0.0);
        const int lane = std::max(0, track->FindLaneIndex(clip->GetLaneID()));
        CTrack* target = track;
        int targetLane = lane;
        if (laneDelta != 0)
        {
            if (lane + laneDelta >= 0 && lane + laneDelta < LaneCountOf(track))
            {
                targetLane = lane + laneDelta;
            }
            else
            {
                // The next track of the clip's kind in the move's direction.
                const int kind = TrackKindForClip(clip);
                const int step = laneDelta > 0 ? 1 : -1;
                CTrack* found = nullptr;
                for (int i = m_list.IndexOfTrack(track) + step; i >= 0 && i < m_list.GetTrackCount(); i += step)
                    if (CTrack* t = m_list.GetTrack(i); t->GetKind() == kind && m_list.IsTrackShown(t))
                    {
                        found = t;
                        break;
                    }
                if (found == nullptr && laneDelta > 0 && (kind == kTrackAudio || kind == kTrackMIDI))
                    found = AddTrackOfKind(kind, -1, true);
                if (found != nullptr)
                {
                    target = found;
                    targetLane = laneDelta > 0 ? 0 : LaneCountOf(found) - 1;
                }
            }
        }
        if (target == track && targetLane == lane && start == clip->GetStartTime(false))
            continue;
        if (target->IsFrozen())
            target->ThawOut(true, false);
        from = std::min(from, clip->GetTempoAdjustedStart());
        to = std::max(to, clip->GetTempoAdjustedEnd());
        RelocateClip(clip, target, targetLane, start);
        from = std::min(from, clip->GetTempoAdjustedStart());
        to = std::max(to, clip->GetTempoAdjustedEnd());
        for (CTrack* t : {track, target})
            if (std::find(touched.begin(), touched.end(), t) == touched.end())
                touched.push_back(t);
        moved = true;
    }
    if (moved)
        for (CTrack* t : touched)
            UpdateAutoCrossfades(t, from, to, nullptr, false, true);
    LogFmtA("CProject::MoveClips() EXIT");
}

void CProjectEditor::RelocateClip(CClip* clip, CTrack* target, int lane, double realStart)
{
    // AddClip takes the clip out of its old lane itself, keeping its
    // reference and its group (RemoveClip would drop both).
    clip->SaveUndoState();
    target->AddClip(clip, realStart, false, lane);
    clip->AddUndo(false, nullptr, true);
}

void CProjectEditor::MoveCaret(double timeDelta, int laneDelta, bool /*useSnap*/)
{
    LogFmtA("CProject::MoveCaret() xDelta=%g yTrackDelta=%d bUseSnap=%d", timeDelta, laneDelta, 0);
    if (m_list.GetTrackCount() == 0)
        return;
    m_bRangeActive = false;
    const double time = std::max(m_caret.time + timeDelta, 0.0);
    int trackIndex = m_caret.trackIndex;
    if (CTrack* first = GetSelectedTrack(0); first != nullptr && m_list.IndexOfTrack(first) != trackIndex)
        trackIndex = m_list.IndexOfTrack(first);
    trackIndex = std::clamp(trackIndex, 0, m_list.GetTrackCount() - 1);
    int lane = m_caret.takeLane;
    CTrack* track = m_list.GetTrack(trackIndex);
    if (laneDelta != 0)
    {
        if (LaneCountOf(track) > 1 && m_caret.automationLane < 0 && lane + laneDelta >= 0 &&
            lane + laneDelta < LaneCountOf(track))
        {
            lane += laneDelta;
        }
        else
        {
            // Through the shown tracks, one track per step.
            const int step = laneDelta > 0 ? 1 : -1;
            for (int n = std::abs(laneDelta); n > 0; --n)
            {
                int next = trackIndex + step;
                while (next >= 0 && next < m_list.GetTrackCount() && !m_list.IsTrackShown(m_list.GetTrack(next)))
                    next += step;
                if (next < 0 || next >= m_list.GetTrackCount())
                    break;
                trackIndex = next;
            }
            CTrack* entered = m_list.GetTrack(trackIndex);
            lane = entered != track ? (laneDelta < 0 ? LaneCountOf(entered) - 1 : 0) : lane;
        }
    }
    const bool trackChanged = trackIndex != m_caret.trackIndex;
    m_caret.time = time;
    m_caret.realTime = RealTime(time);
    m_caret.trackIndex = trackIndex;
    m_caret.takeLane = lane;
    if (trackChanged)
    {
        const int automationLane = m_caret.automationLane;
        SelectTrack(trackIndex, true, automationLane, true, false);
        m_caret.takeLane = lane;
    }
    // The view follows the caret.
    const double step = std::fabs(timeDelta) / ZoomMsPerPixel(m_nZoomLevel);
    const double margin = std::max(step, 30.0);
    const double x = time / ZoomMsPerPixel(m_nZoomLevel);
    if (timeDelta < 0 && x <= m_nHorizontalScroll + margin)
        m_nHorizontalScroll = std::max(0, m_nHorizontalScroll - static_cast<int>(std::lround(step)));
    else if (timeDelta > 0 && x >= m_nHorizontalScroll + m_nViewportWidth - margin)
        m_nHorizontalScroll += static_cast<int>(std::lround(step));
    if (timeDelta <= 0 && x < m_nHorizontalScroll)
        m_nHorizontalScroll = std::max(0, static_cast<int>(x + step));
    if (CTrack* t = m_list.GetTrack(trackIndex))
        ScrollTrackIntoView(t);
    LogFmtA("CProject::MoveCaret() EXIT");
}
