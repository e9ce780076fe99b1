// Clip structure commands: splitting at the caret (pieces under 20 ms are
// dropped), joining selected clips end to end, resizing and time-stretching
// by an edge, and inserting or removing a span of time across the clips.
#include "ProjectEditor.h"

#include "CClip.h"
#include "CTrack.h"
#include "UndoSets.h"

#include "fileutil/Log.h"
#include "utilities/CRefObject.h"
#include "utilities/CUndoMgr.h"
#include "utilities/CUndoSetFreezer.h"
#include "utilities/KeyText.h"

#include <algorithm>
#include <map>

namespace
{
double RealStart(const CClip* clip)
{
    return clip->GetStartTime(false);
}

double RealEnd(const CClip* clip)
{
    return clip->GetEndTime(false);
}

int LaneIndexOf(const CClip* clip)
{
    CTrack* track = clip->GetTrack();
    return track != nullptr ? std::max(0, track->FindLaneIndex(clip->GetLaneID())) : 0;
}

// Old group id -> new group id, a new id the first time one is asked for.
class GroupMap
{
public:
    explicit GroupMap(std::uint64_t& counter) : next(counter) {}
    std::uint64_t operator()(std::uint64_t old)
    {
        if (old == 0)
            return 0;
        auto it = ids.find(old);
        if (it == ids.end())
            it = ids.emplace(old, ++next).first;
        return it->second;
    }

private:
    std::uint64_t& next;
    std::map<std::uint64_t, std::uint64_t> ids;
};

} // namespace

void CProjectEditor::MoveClipTo(CClip* clip, double realStart)
{
    CTrack* track = clip->GetTrack();
    if (track == nullptr)
        return;
    clip->SaveUndoState();
    track->AddClip(clip, std::max(0.0, realStart), false, LaneIndexOf(clip));
    clip->AddUndo(false, nullptr, true);
}

bool CProjectEditor::SplitClipAt(double musicalTime, CClip** clip, CClip** right)
{
    if (right != nullptr)
        *right = nullptr;
    if (clip == nullptr || *clip == nullptr)
        return false;
    CClip* source = *clip;
    CTrack* track = source->GetTrack();
    const double splitReal = RealTime(musicalTime);
    const bool obeys = source->GetObeyTempoMap();
    const double end = obeys ? RealEnd(source) : RealTime(source->GetTempoAdjustedStart() + source->GetTempoAdjustedLength());
    if (track == nullptr || RealStart(source) >= splitReal || end <= splitReal)
        return false;
    const double offset = obeys ? splitReal - RealStart(source) : musicalTime - source->GetTempoAdjustedStart();
    const double length = obeys ? RealEnd(source) - RealStart(source) : source->GetTempoAdjustedLength();
    const int lane = LaneIndexOf(source);
    const double start = RealStart(source);
    CClip* left = source->Copy(0.0, offset);
    if (left != nullptr)
        track->AddClip(left, start, true, lane);
    *clip = left;
    if (length - offset >= 3.0)
        if (CClip* piece = source->Copy(offset, length))
        {
            track->AddClip(piece, start + offset, true, lane);
            if (right != nullptr)
                *right = piece;
        }
    RemoveClip(source, true);
    return true;
}

void CProjectEditor::SplitClips(const std::vector<CClip*>& list, bool includeLocked)
{
    LogFmtA("CProject::SplitClips() ENTER");
    AddClipSelectionUndo(false);
    m_bRangeActive = false;
    const double P = m_caret.realTime;
    const double M = m_caret.time;
    std::uint64_t counter = 0;
    for (int i = 0; i < m_list.GetTrackCount(); ++i)
        for (CClip* c : ClipsOfTrack(m_list.GetTrack(i)))
            counter = std::max(counter, c->GetGroup());
    GroupMap leftGroups(counter);
    GroupMap rightGroups(counter);
    CClip* editor = GetEditorClip();
    CClip* newEditor = editor;

    // Hold every clip of the list while pieces come and go.
    std::vector<CClip*> clips = list;
    for (CClip* c : clips)
        c->IncrementRefCount();
    for (CClip* clip : clips)
    {
        CTrack* track = clip->GetTrack();
        if (track == nullptr || (clip->IsLocked() && !includeLocked) || clip->IsBeingDragged())
            continue;
        const double start = RealStart(clip);
        const double end = RealEnd(clip);
        if (start >= P || end <= P)
        {
            if (clip->GetGroup() != 0)
            {
                clip->SaveUndoState();
                clip->SetGroup(start >= P ? rightGroups(clip->GetGroup()) : leftGroups(clip->GetGroup()));
                clip->AddUndo(false, nullptr, true);
            }
            continue;
        }
        const bool obeys = clip->GetObeyTempoMap();
        const double U = obeys ? P - start : M - clip->GetTempoAdjustedStart();
        const double length = obeys ? end - start : clip->GetTempoAdjustedLength();
        const int lane = LaneIndexOf(clip);
        const std::uint64_t group = clip->GetGroup();
        const double musicalStart = clip->GetTempoAdjustedStart();
        const double musicalEnd = clip->GetTempoAdjustedEnd();
        if (U >= kMinSplitPiece)
            if (CClip* left = clip->Copy(0.0, U))
            {
                left->SetGroup(leftGroups(group));
                track->AddClip(left, start, true, lane);
                if (clip == editor)
                    newEditor = left;
            }
        if (length - U >= kMinSplitPiece)
            if (CClip* right = clip->Copy(U, length))
            {
                right->SetGroup(rightGroups(group));
                track->AddClip(right, P, true, lane);
            }
        if (clip == newEditor)
            newEditor = nullptr;
        RemoveClip(clip, true);
        UpdateAutoCrossfades(track, musicalStart - 1.0, musicalEnd + 1.0, clip, false, true);
    }
    for (CClip* c : clips)
        DeleteMyObject(c);
    DeselectClips();
    if (newEditor != nullptr)
        SetEditorClip(newEditor);
    else
        m_nEditorClipID = 0;
    AddClipSelectionUndo(true);
    LogFmtA("CProject::SplitClips() EXIT");
}

void CProjectEditor::SplitSelectedClips(bool includeLocked)
{
    const std::vector<CClip*> copy = m_selectedClips;
    SplitClips(copy, includeLocked);
}

void CProjectEditor::JoinSelectedClips()
{
    LogFmtA("CProject::JoinSelectedClips() ENTER");
    m_bRangeActive = false;
    NewUndoSet(m_undo, "UNDO_JoinClips");
    for (int i = 0; i < m_list.GetTrackCount(); ++i)
    {
        CTrack* track = m_list.GetTrack(i);
        std::vector<CClip*> clips;
        for (CClip* c : m_selectedClips)
            if (c->GetTrack() == track && !c->IsLocked() && c->isVisible())
                clips.push_back(c);
        if (clips.size() < 2)
            continue;
        std::stable_sort(clips.begin(), clips.end(), [](const CClip* a, const CClip* b) {
            return a->GetTempoAdjustedStart() < b->GetTempoAdjustedStart();
        });
        double from = RealStart(clips.front());
        double to = RealEnd(clips.front());
        double at = to;
        for (std::size_t k = 1; k < clips.size(); ++k)
        {
            from = std::min(from, RealStart(clips[k]));
            to = std::max(to, RealEnd(clips[k]));
            MoveClipTo(clips[k], at);
            at = RealEnd(clips[k]);
            to = std::max(to, at);
        }
        UpdateAutoCrossfades(track, MusicalTime(from), MusicalTime(to), nullptr, false, true);
    }
    LogFmtA("CProject::JoinSelectedClips() EXIT");
}

void CProjectEditor::ResizeSelectedClips(int edit, double delta, bool firstStep, bool lastStep)
{
    if (edit < 3 || edit > 6)
        return;
    if (firstStep)
    {
        m_resize.clear();
        for (CClip* c : m_selectedClips)
            if (c->GetTrack() != nullptr && c->GetPlacement() == kClipOnTrack && !c->IsLocked())
            {
                c->IncrementRefCount();
                m_resize.push_back({c, c->GetTempoAdjustedStart(), c->GetTempoAdjustedEnd(),
                                    c->GetTempoAdjustedLength(), c->GetVirtualTimeStart(), c->GetRate(), c->GetTempo()});
                c->SaveUndoState();
            }
        const bool several = m_resize.size() > 1;
        const char* key = edit <= 4 ? (several ? "UNDO_ResizeClips" : "UNDO_ResizeClip")
                                    : (several ? "UNDO_TimeStretchClips" : "UNDO_TimeStretchClip");
        NewUndoSet(m_undo, key);
    }
    for (const TResizeStart& s : m_resize)
    {
        CClip* clip = s.clip;
        CTrack* track = clip->GetTrack();
        if (track == nullptr)
            continue;
        if (edit == 3)
        {
            const double S = std::min(std::max(0.0, s.start + delta), s.end - kMinResizeLength);
            clip->SetVirtualTimeStart(s.offset + (S - s.start), false, false);
            clip->SetLength(s.end - S, false);
            track->AddClip(clip, RealTime(S), false, LaneIndexOf(clip));
        }
        else if (edit == 4)
        {
            const double end = std::max(s.end + delta, s.start + kMinResizeLength);
            clip->SetLength(end - s.start, false);
        }
        else
        {
            double ratio = 1.0;
            if (edit == 5)
            {
                const double counted = s.start + delta < 0.0 ? -s.start : delta;
                ratio = (s.length - counted) / s.length;
            }
            else
            {
                ratio = (s.length + delta) / s.length;
            }
            if (clip->GetKind() == kClipAudio && clip->GetObeyTempoMap() && s.tempo > 0.0)
            {
                const double tempo = std::clamp(s.tempo * ratio, 20.0, 400.0);
                clip->SetTempo(tempo, false);
                ratio = tempo / s.tempo;
            }
            else
            {
                // The stretch factor is the inverse of the playback rate.
                const double startFactor = s.rate > 0.0 ? 1.0 / s.rate : 1.0;
                const double factor = std::clamp(startFactor * ratio, 0.25, 4.0);
                clip->SetRate(1.0 / factor, false);
                ratio = factor / startFactor;
            }
            if (edit == 5)
                track->AddClip(clip, RealTime(std::max(0.0, s.end - ratio * s.length)), false, LaneIndexOf(clip));
        }
    }
    if (lastStep)
    {
        for (const TResizeStart& s : m_resize)
        {
            const bool unchanged = edit == 3 || edit == 4 ? s.clip->GetTempoAdjustedLength() == s.length
                                                          : s.clip->GetRate() == s.rate && s.clip->GetTempo() == s.tempo;
            if (!unchanged)
            {
                s.clip->AddUndo(false, nullptr, true);
                UpdateAutoCrossfades(s.clip->GetTrack(), std::min(s.start, s.clip->GetTempoAdjustedStart()),
                                     std::max(s.end, s.clip->GetTempoAdjustedEnd()), nullptr, false, true);
            }
            DeleteMyObject(s.clip);
        }
        m_resize.clear();
    }
}

void CProjectEditor::InsertTime(double length)
{
    if (length <= 0.0)
        return;
    const std::string name = LoadKeyText("UNDO_InsertTime");
    CUndoSetFreezer freezer(&m_undo, name.c_str());
    AddClipSelectionUndo(false);
    const double C = m_caret.realTime;
    for (int i = 0; i < m_list.GetTrackCount(); ++i)
        if (CTrack* t = m_list.GetTrack(i); t->IsFrozen())
            t->ThawOut(true, false);
    SelectAllClips();
    SplitSelectedClips(true);
    SelectAllClips();
    const std::vector<CClip*> clips = m_selectedClips;
    for (CClip* clip : clips)
        if (clip->isVisible() && RealStart(clip) >= C - 0.01)
            MoveClipTo(clip, RealStart(clip) + length);
    DeselectClips();
    UpdateAllAutoCrossfades();
    AddClipSelectionUndo(true);
}

void CProjectEditor::RemoveTime(double length)
{
    if (length <= 0.0)
        return;
    const std::string name = LoadKeyText("UNDO_RemoveTime");
    CUndoSetFreezer freezer(&m_undo, name.c_str());
    AddClipSelectionUndo(false);
    const double C = m_caret.realTime;
    const double M = m_caret.time;
    const double E = C + length;
    for (int i = 0; i < m_list.GetTrackCount(); ++i)
        if (CTrack* t = m_list.GetTrack(i); t->IsFrozen())
            t->ThawOut(true, false);
    // The material between C and E goes: split at both ends, remove what lies inside.
    SelectAllClips();
    SplitSelectedClips(true);
    m_caret.realTime = E;
    m_caret.time = MusicalTime(E);
    SelectAllClips();
    SplitSelectedClips(true);
    m_caret.realTime = C;
    m_caret.time = M;
    SelectAllClips();
    std::vector<CClip*> clips = m_selectedClips;
    DeselectClips();
    for (CClip* clip : clips)
        if (!clip->IsLocked() && RealStart(clip) >= C - 0.01 && RealEnd(clip) <= E + 0.01)
            RemoveClip(clip, true);
    SelectAllClips();
    clips = m_selectedClips;
    for (CClip* clip : clips)
        if (clip->isVisible() && RealStart(clip) >= C)
            MoveClipTo(clip, std::max(0.0, RealStart(clip) - length));
    DeselectClips();
    UpdateAllAutoCrossfades();
    AddClipSelectionUndo(true);
}
