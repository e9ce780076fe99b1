// Clip selection commands: one clip (with its group, never mixed with clips
// of the other container), all clips of a track or of every track (with the
// range over the whole time line), stepping to the next or previous clip
// with the keys, and the clip envelope kind every clip shows.
#include "ProjectEditor.h"

#include "CClip.h"
#include "CTrack.h"
#include "UndoSets.h"

#include "fileutil/Log.h"
#include "utilities/CUndoMgr.h"

#include <algorithm>

void CProjectEditor::SelectClipWithGroup(CClip* clip, bool add, bool withoutGroup)
{
    if (clip == nullptr)
    {
        if (!add)
            DeselectClips();
        return;
    }
    // Clips on tracks and clips in performance slots are never selected together.
    for (CClip* other : std::vector<CClip*>(m_selectedClips))
        if (other->GetPlacement() != clip->GetPlacement())
            DeselectClip(other);
    GetEditorClip(); // a stale editor id is reset
    if (!add)
        DeselectClips();
    if (clip->IsRecording())
        return;
    SelectClip(clip, false);
    if (CTrack* track = clip->GetTrack(); track != nullptr && !add)
        SelectTrack(m_list.IndexOfTrack(track), true, -1, true, false);
    if (clip->GetGroup() != 0 && !withoutGroup)
        for (int i = 0; i < m_list.GetTrackCount(); ++i)
            for (CClip* member : ClipsOfTrack(m_list.GetTrack(i)))
                if (member->GetGroup() == clip->GetGroup())
                    SelectClip(member, false);
}

void CProjectEditor::SelectClipsOfTrack(int trackIndex, bool setRange)
{
    for (int i = 0; i < m_list.GetTrackCount(); ++i)
    {
        if (trackIndex >= 0 && i != trackIndex)
            continue;
        CTrack* track = m_list.GetTrack(i);
        if (!m_list.IsTrackShown(track))
            continue;
        for (CClip* clip : ClipsOfTrack(track))
            if (!clip->IsRecording() && !clip->IsBeingDragged())
                SelectClip(clip, false);
    }
    if (setRange)
    {
        m_rangeStart = 0.0;
        m_rangeEnd = kWholeTimeLine;
        m_bRangeActive = true;
    }
}

CClip* CProjectEditor::SelectAdjacentClip(int direction)
{
    m_bRangeActive = false;
    const int count = m_list.GetTrackCount();
    if (count == 0)
        return nullptr;
    CClip* previous = m_selectedClips.empty() ? nullptr : m_selectedClips.front();
    int start = previous != nullptr && previous->GetTrack() != nullptr ? m_list.IndexOfTrack(previous->GetTrack())
                                                                       : std::clamp(m_caret.trackIndex, 0, count - 1);
    if (previous != nullptr)
        previous->IncrementRefCount();
    DeselectClips();
    const int step = direction >= 0 ? 1 : -1;
    CClip* found = nullptr;
    // One pass from the start, then around from the other end.
    for (int visited = 0; visited < count && found == nullptr; ++visited)
    {
        const int index = ((start + step * visited) % count + count) % count;
        CTrack* track = m_list.GetTrack(index);
        if (!m_list.IsTrackShown(track) || track->IsFrozen())
            continue;
        std::vector<CClip*> clips;
        for (CClip* c : ClipsOfTrack(track))
            if (!c->IsRecording())
                clips.push_back(c);
        double length = 0.0;
        for (CClip* c : clips)
            length = std::max(length, c->GetEndTime(false));
        // Lanes come one after another.
        auto key = [&](const CClip* c) {
            return c->GetStartTime(false) + std::max(0, track->FindLaneIndex(c->GetLaneID())) * (length + 1.0);
        };
        std::sort(clips.begin(), clips.end(), [&](const CClip* a, const CClip* b) { return key(a) < key(b); });
        if (clips.empty())
            continue;
        auto at = std::find(clips.begin(), clips.end(), previous);
        if (at != clips.end())
        {
            const auto position = at - clips.begin() + step;
            if (position >= 0 && position < static_cast<long>(clips.size()))
                found = clips[static_cast<std::size_t>(position)];
        }
        else
        {
            found = step > 0 ? clips.front() : clips.back();
        }
    }
    if (previous != nullptr)
        DeleteMyObject(previous);
    if (found != nullptr)
        SelectClipWithGroup(found, false, true);
    return found;
}

void CProjectEditor::SetMasterEnvelopeType(int kind, bool recordUndo)
{
    LogFmtA("CProject::SetMasterEnvelopeType() ENTER envType=%d", kind);
    if (kind != m_nShownEnvelopeKind)
    {
        if (recordUndo)
            NewUndoSet(m_undo, "UNDO_SetClipEnvType");
        m_nShownEnvelopeKind = kind;
        for (int i = 0; i < m_list.GetTrackCount(); ++i)
            m_list.GetTrack(i)->SetClipEnvelopeKind(kind);
    }
    LogFmtA("CProject::SetMasterEnvelopeType() EXIT");
}
