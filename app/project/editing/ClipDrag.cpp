// Dragging clips in the arrangement: the clips float while the mouse moves
// (snapped to the grid, never left of the time line or above the tracks),
// each aims at the lane its lane distance below its anchor's, and the drop
// moves (or, with the copy modifier, copies) them in one undo set and mends
// the crossfades. Nothing in the project changes before the drop, so a
// cancelled drag leaves it as it was.
#include "ProjectEditor.h"

#include "CClip.h"
#include "CTrack.h"
#include "TrackServices.h"
#include "UndoSets.h"

#include "fileutil/Log.h"
#include "utilities/CRefObject.h"
#include "utilities/CUndoMgr.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{
bool FollowsAnchor(const CClip* clip)
{
    return clip->GetKind() == kClipAudio || clip->GetKind() == kClipMIDI;
}
} // namespace

double CProjectEditor::DragStepMs() const
{
    return std::max(1, ZoomMsPerPixel(m_nZoomLevel));
}

int CProjectEditor::LaneTop(int trackIndex, int lane) const
{
    CTrack* track = m_list.GetTrack(trackIndex);
    const int lanes = track != nullptr ? std::max(1, track->GetLaneCount()) : 1;
    return m_list.GetTrackTop(trackIndex) + lane * m_list.GetTrackHeight(trackIndex) / lanes;
}

int CProjectEditor::FindTrackNearY(int kind, int y, int& lane) const
{
    int best = -1;
    int bestDistance = INT_MAX;
    for (int i = 0; i < m_list.GetTrackCount(); ++i)
    {
        CTrack* t = m_list.GetTrack(i);
        if (t->GetKind() != kind || !m_list.IsTrackShown(t))
            continue;
        const int top = m_list.GetTrackTop(i);
        const int height = std::max(1, m_list.GetTrackHeight(i));
        const int lanes = std::max(1, t->GetLaneCount());
        if (y >= top && y < top + height)
        {
            lane = std::clamp((y - top) * lanes / height, 0, lanes - 1);
            return i;
        }
        const int distance = y < top ? top - y : y - (top + height - 1);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = i;
            // Above the track: its first lane; below it: its last.
            lane = y < top ? 0 : lanes - 1;
        }
    }
    return best;
}

bool CProjectEditor::IsClipDragged(const CClip* clip) const
{
    if (!m_clipDrag.active)
        return false;
    return std::any_of(m_clipDrag.clips.begin(), m_clipDrag.clips.end(),
                       [clip](const TDraggedClip& d) { return d.clip == clip; });
}

bool CProjectEditor::GetDraggedClipPosition(const CClip* clip, int& x, int& y) const
{
    for (const TDraggedClip& d : m_clipDrag.clips)
        if (d.clip == clip)
        {
            x = d.x + m_clipDrag.dx;
            y = d.targetTrack >= 0 && FollowsAnchor(clip) ? LaneTop(d.targetTrack, d.targetLane) + 1
                                                          : d.y + m_clipDrag.dy;
            return true;
        }
    return false;
}

void CProjectEditor::OnClipDragStart(const TClipDragRecord& record, const TClipDragOptions& options)
{
    LogFmtA("CProject::OnClipDragStart() START OF DRAG");
    if (m_clipDrag.active)
        CancelClipDrag();
    m_clipDrag = TClipDragState{};
    TClipDragState& st = m_clipDrag;
    st.grabbed = record.clip;
    st.keepTracks = options.keepTracks;
    st.snap = options.snap;
    st.copy = options.copy;
    st.startScroll = m_nVerticalScroll;
    st.left = INT_MAX;
    st.top = INT_MAX;
    m_bRangeActive = false;

    // The record's clips and the selected clips, each once.
    std::vector<CClip*> all;
    if (record.clip != nullptr)
        all.push_back(record.clip);
    for (const std::vector<CClip*>* list : {&options.clips, static_cast<const std::vector<CClip*>*>(&m_selectedClips)})
        for (CClip* c : *list)
            if (c != nullptr && std::find(all.begin(), all.end(), c) == all.end())
                all.push_back(c);
    // A locked clip stays, and so does every clip of its group.
    std::vector<std::uint64_t> stayingGroups;
    for (CClip* c : all)
        if (c->IsLocked() && c->GetGroup() != 0)
            stayingGroups.push_back(c->GetGroup());
    const double step = DragStepMs();
    int audioTop = INT_MAX;
    int midiTop = INT_MAX;
    for (auto it = all.rbegin(); it != all.rend(); ++it)
    {
        CClip* clip = *it;
        CTrack* track = clip->GetTrack();
        const bool grouped = clip->GetGroup() != 0 &&
                             std::find(stayingGroups.begin(), stayingGroups.end(), clip->GetGroup()) != stayingGroups.end();
        if (clip->IsLocked() || grouped)
        {
            st.staying.push_back(clip);
            continue;
        }
        if (track == nullptr || clip->GetPlacement() != kClipOnTrack)
            continue;
        TDraggedClip d;
        d.clip = clip;
        d.track = m_list.IndexOfTrack(track);
        d.lane = std::max(0, track->FindLaneIndex(clip->GetLaneID()));
        d.start = clip->GetStartTime(false);
        d.x = static_cast<int>(std::lround(clip->GetTempoAdjustedStart() / step));
        d.y = LaneTop(d.track, d.lane) + 1;
        d.targetTrack = d.track;
        d.targetLane = d.lane;
        if (FollowsAnchor(clip))
        {
            const bool audio = clip->GetKind() == kClipAudio;
            CClip*& anchor = audio ? st.anchorAudio : st.anchorMIDI;
            int& anchorY = audio ? audioTop : midiTop;
            if (anchor == nullptr || d.y < anchorY)
            {
                anchor = clip;
                anchorY = d.y;
            }
        }
        st.left = std::min(st.left, d.x);
        st.top = std::min(st.top, d.y);
        st.earliestStart = std::min(st.earliestStart, d.start);
        st.clips.push_back(d);
    }
    for (TDraggedClip& d : st.clips)
        if (FollowsAnchor(d.clip))
            d.laneDistance = LaneDistance(d.clip->GetKind() == kClipAudio ? st.anchorAudio : st.anchorMIDI, d.clip);
    st.active = !st.clips.empty();
    if (st.active)
        UpdateClipDrag(record);
}

int CProjectEditor::SnappedDragDx(int dx) const
{
    if (!m_clipDrag.snap || m_dragGrid == nullptr || !m_dragGrid->IsSnapOn())
        return dx;
    const double step = DragStepMs();
    const double offset = m_clipDrag.grabbed != nullptr ? m_clipDrag.grabbed->GetSnapOffset() : 0.0;
    const double point = std::max(0.0, (m_clipDrag.left + dx) * step + offset);
    const double snapped = point == 0.0 ? 0.0 : MusicalTime(m_dragGrid->SnapRealTime(RealTime(point)));
    return dx + static_cast<int>(std::lround((snapped - point) / step));
}

void CProjectEditor::UpdateClipDrag(const TClipDragRecord& record)
{
    TClipDragState& st = m_clipDrag;
    if (!st.active)
        return;
    // Limits: not left of the time line's start, not above the tracks.
    st.dx = std::max(SnappedDragDx(record.dx), -st.left);
    st.dy = st.keepTracks ? 0 : std::max(record.dy + m_nVerticalScroll - st.startScroll, -st.top);
    AimDraggedClips();
}

void CProjectEditor::AimDraggedClips()
{
    TClipDragState& st = m_clipDrag;
    for (int k = 0; k < 2; ++k)
    {
        CClip* anchor = k == 0 ? st.anchorAudio : st.anchorMIDI;
        st.aimTrack[k] = -1;
        st.aimLane[k] = 0;
        for (const TDraggedClip& d : st.clips)
            if (d.clip == anchor)
                st.aimTrack[k] = FindTrackNearY(TrackKindForClip(anchor), d.y + st.dy + 2, st.aimLane[k]);
    }
    for (TDraggedClip& d : st.clips)
    {
        d.targetTrack = d.track;
        d.targetLane = d.lane;
        if (st.keepTracks)
            continue;
        if (!FollowsAnchor(d.clip))
        {
            // The track of its kind with the largest share of the clip's height.
            const int height = std::max(1, m_list.GetTrackHeight(d.track));
            const int top = d.y + st.dy;
            int best = 0;
            for (int i = 0; i < m_list.GetTrackCount(); ++i)
            {
                CTrack* t = m_list.GetTrack(i);
                if (t->GetKind() != TrackKindForClip(d.clip) || !m_list.IsTrackShown(t))
                    continue;
                const int from = std::max(top, m_list.GetTrackTop(i));
                const int to = std::min(top + height, m_list.GetTrackTop(i) + m_list.GetTrackHeight(i));
                if (to - from > best)
                {
                    best = to - from;
                    d.targetTrack = i;
                }
            }
            continue;
        }
        const int k = d.clip->GetKind() == kClipAudio ? 0 : 1;
        int track = -1;
        int lane = 0;
        if (st.aimTrack[k] >= 0 && FindLaneBelow(st.aimTrack[k], st.aimLane[k], d.laneDistance, false, track, lane))
        {
            d.targetTrack = track;
            d.targetLane = lane;
        }
        else
        {
            d.targetTrack = -1; // below the last track: a new one at the drop
            d.targetLane = 0;
        }
    }
}

void CProjectEditor::CancelClipDrag()
{
    LogFmtA("CProject::CancelClipDrag()");
    m_clipDrag = TClipDragState{};
}

void CProjectEditor::OnClipDragEnd(const TClipDragRecord& record)
{
    LogFmtA("CProject::OnClipDragEnd() END OF DRAG ");
    if (!m_clipDrag.active)
        return;
    UpdateClipDrag(record);
    OnClipDragEndToTracks();
    m_clipDrag = TClipDragState{};
}

void CProjectEditor::OnClipDragEndToTracks()
{
    LogFmtA("CProject::OnClipDragEndToTracks() END OF DRAG ");
    TClipDragState& st = m_clipDrag;
    const double step = DragStepMs();
    // The group's new earliest start: its left edge, the grabbed clip's snap point on the grid.
    double R = 0.0;
    if (st.dx != 0)
    {
        double drop = (st.left + st.dx) * step;
        if (st.snap && m_dragGrid != nullptr && m_dragGrid->IsSnapOn())
        {
            const double offset = st.grabbed != nullptr ? st.grabbed->GetSnapOffset() : 0.0;
            const double point = std::max(0.0, drop + offset);
            drop = (point == 0.0 ? 0.0 : MusicalTime(m_dragGrid->SnapRealTime(RealTime(point)))) - offset;
        }
        R = RealTime(std::max(0.0, drop)) - st.earliestStart;
    }

    bool begun = false;
    auto begin = [&] {
        if (begun)
            return;
        begun = true;
        NewUndoSet(m_undo, st.clips.size() > 1 ? "UNDO_DragClips" : "UNDO_DragClip");
        AddClipSelectionUndo(false);
    };
    std::vector<CTrack*> touched;
    std::vector<CClip*> copies;
    double from = 1e300;
    double to = 0.0;
    auto note = [&](CTrack* t, const CClip* c) {
        if (std::find(touched.begin(), touched.end(), t) == touched.end())
            touched.push_back(t);
        from = std::min(from, c->GetTempoAdjustedStart());
        to = std::max(to, c->GetTempoAdjustedEnd());
    };
    for (TDraggedClip& d : st.clips)
    {
        CClip* clip = d.clip;
        CTrack* track = clip->GetTrack();
        if (track == nullptr)
            continue;
        CTrack* target = m_list.GetTrack(d.targetTrack);
        int lane = d.targetLane;
        const double start = std::max(0.0, d.start + R);
        if (target == nullptr && FollowsAnchor(clip))
        {
            // Past the last track of the kind: new tracks below it.
            const int k = clip->GetKind() == kClipAudio ? 0 : 1;
            int t = -1;
            begin();
            if (st.aimTrack[k] >= 0 && FindLaneBelow(st.aimTrack[k], st.aimLane[k], d.laneDistance, true, t, lane))
                target = m_list.GetTrack(t);
            if (target == nullptr)
                target = AddTrackOfKind(TrackKindForClip(clip), -1, true);
            if (target == nullptr)
                continue;
        }
        if (target == nullptr)
            continue;
        const bool moved = target != track || lane != d.lane || start != d.start;
        if (!moved)
            continue;
        begin();
        if (target->IsFrozen())
            target->ThawOut(true, false);
        if (st.copy)
        {
            CClip* copy = clip->Copy(-1.0, -1.0);
            if (copy == nullptr)
            {
                LogFmtA("CProject::OnClipDragEndToTracks() no copy of clip %d", clip->GetID32());
                continue;
            }
            AddClipToTrack(target, copy, start, lane);
            copies.push_back(copy);
            note(target, copy);
            continue;
        }
        if (track->IsFrozen())
            track->ThawOut(true, false);
        note(track, clip);
        RelocateClip(clip, target, lane, start);
        note(target, clip);
    }
    if (!copies.empty())
    {
        // The copies become the selection.
        DeselectClips();
        for (CClip* c : copies)
            SelectClip(c, false);
    }
    for (CTrack* t : touched)
        UpdateAutoCrossfades(t, from, to, nullptr, false, true);
    if (begun)
        AddClipSelectionUndo(true);
    for (CClip* c : copies)
        DeleteMyObject(c);
}
