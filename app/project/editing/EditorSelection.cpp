// Track and clip selection: by index, by click with Shift and Ctrl (a Shift
// range skips tracks folded inside collapsed folders), all at once; the clip
// selection's queries and the editor clip. The selection holds one reference
// on each selected clip.
#include "ProjectEditor.h"

#include "EditUndo.h"

#include "CClip.h"
#include "CTrack.h"

#include "fileutil/Log.h"
#include "utilities/CRefObject.h"
#include "utilities/CUndoMgr.h"
#include "utilities/CUndoSetFreezer.h"
#include "utilities/LanguageStrings.h"

#include <algorithm>

void CProjectEditor::SelectTrack(int index, bool moveCaret, int automationLane, bool clearOthers, bool shiftRange)
{
    if (!m_bTrackSelectionEnabled)
        return;
    const std::uint32_t previousID = m_nCurrentTrackID;
    bool changed = false;
    if (clearOthers)
    {
        for (std::uint32_t id : m_selectedTrackIDs)
            if (CTrack* t = FindTrackByID(id); t != nullptr && t->IsSelected())
            {
                t->SetSelected(false);
                changed = true;
            }
        m_selectedTrackIDs.clear();
    }
    if (index < 0)
    {
        if (changed)
            ++m_nTrackSelectionChanges;
        return;
    }
    m_nCurrentTrackID = 0;
    CTrack* target = m_list.GetTrack(index);
    if (target != nullptr && target->GetKind() != kTrackPreview)
    {
        auto addID = [this](std::uint32_t id) {
            if (std::find(m_selectedTrackIDs.begin(), m_selectedTrackIDs.end(), id) == m_selectedTrackIDs.end())
                m_selectedTrackIDs.push_back(id);
        };
        const int previousIndex = previousID != 0 ? GetTrackIndexByID(previousID) : -1;
        if (shiftRange && previousIndex >= 0)
        {
            const int step = previousIndex < index ? 1 : -1;
            for (int i = previousIndex; i != index; i += step)
            {
                CTrack* t = m_list.GetTrack(i);
                if (t == nullptr || !m_list.IsTrackShown(t))
                    continue;
                if (!t->IsSelected())
                {
                    t->SetSelected(true);
                    changed = true;
                }
                addID(t->GetTrackID());
            }
        }
        m_nCurrentTrackID = target->GetTrackID();
        if (!target->IsSelected())
        {
            target->SetSelected(true);
            changed = true;
        }
        addID(target->GetTrackID());
        if (moveCaret)
        {
            const bool sameTrack = previousID == target->GetTrackID();
            m_caret.trackIndex = index;
            m_caret.automationLane = automationLane;
            if (!sameTrack)
            {
                const int lane = target->GetActiveLane();
                if (lane >= 0 && lane < target->GetLaneCount())
                    m_caret.takeLane = lane;
                m_caret.otherLane = -1;
            }
        }
    }
    if (changed)
        ++m_nTrackSelectionChanges;
}

void CProjectEditor::SelectTrackByID(std::uint32_t id, bool moveCaret, bool clearOthers)
{
    const int index = GetTrackIndexByID(id);
    if (index >= 0)
        SelectTrack(index, moveCaret, -1, clearOthers, false);
}

void CProjectEditor::SelectTrackByClick(int index, const TTrackClick* click, bool modifiersApply)
{
    bool shift = false;
    bool ctrl = false;
    if ((click != nullptr && click->readModifiers) || modifiersApply)
    {
        shift = click != nullptr && click->shiftDown;
        ctrl = click != nullptr ? click->ctrlDown : (m_hooks.isCtrlDown && m_hooks.isCtrlDown());
    }
    CTrack* track = m_list.GetTrack(index);
    if (ctrl && track != nullptr && track->IsSelected())
    {
        DeselectTrack(index);
        return;
    }
    const bool moveCaret = click == nullptr || !click->caretStays;
    SelectTrack(index, moveCaret, click != nullptr ? click->automationLane : -1, !shift && !ctrl, shift);
}

void CProjectEditor::DeselectTrack(int index)
{
    CTrack* track = m_list.GetTrack(index);
    if (track == nullptr)
        return;
    if (track->IsSelected())
    {
        track->SetSelected(false);
        ++m_nTrackSelectionChanges;
    }
    std::erase(m_selectedTrackIDs, track->GetTrackID());
    if (m_nCurrentTrackID == track->GetTrackID())
        m_nCurrentTrackID = 0;
}

void CProjectEditor::SelectAllTracks()
{
    const std::uint32_t current = m_nCurrentTrackID;
    for (int i = 0; i < m_list.GetTrackCount(); ++i)
        if (m_list.IsTrackShown(m_list.GetTrack(i)))
            SelectTrack(i, false, -1, false, false);
    if (current != 0)
        m_nCurrentTrackID = current;
}

void CProjectEditor::DeselectAll(bool keepFirstTrack)
{
    DeselectClips();
    if (keepFirstTrack && m_selectedTrackIDs.size() > 1)
    {
        const int first = GetTrackIndexByID(m_selectedTrackIDs.front());
        SelectTrack(first, false, -1, true, false);
    }
    m_bRangeActive = false;
}

CTrack* CProjectEditor::GetSelectedTrack(int n) const
{
    n = std::max(n, 0);
    if (n >= static_cast<int>(m_selectedTrackIDs.size()))
        return nullptr;
    return FindTrackByID(m_selectedTrackIDs[static_cast<std::size_t>(n)]);
}

void CProjectEditor::RestoreTrackSelection(const std::vector<std::uint32_t>& ids, std::uint32_t currentID)
{
    const bool enabled = m_bTrackSelectionEnabled;
    m_bTrackSelectionEnabled = true;
    SelectTrack(-1, false, -1, true, false);
    for (std::uint32_t id : ids)
        if (const int index = GetTrackIndexByID(id); index >= 0)
            SelectTrack(index, false, -1, false, false);
    m_nCurrentTrackID = FindTrackByID(currentID) != nullptr ? currentID : 0;
    m_bTrackSelectionEnabled = enabled;
}

void CProjectEditor::AddSelectionUndo(bool afterEdit)
{
    m_undo.AddUndoNode(new CTrackSelectionUndo(*this, m_selectedTrackIDs, m_nCurrentTrackID, afterEdit));
}

// ---- clip selection ----

void CProjectEditor::SelectClip(CClip* clip, bool clearOthers)
{
    if (clearOthers)
        DeselectClips();
    if (clip == nullptr)
        return;
    if (std::find(m_selectedClips.begin(), m_selectedClips.end(), clip) == m_selectedClips.end())
    {
        clip->IncrementRefCount();
        m_selectedClips.insert(std::upper_bound(m_selectedClips.begin(), m_selectedClips.end(), clip), clip);
        ++m_nClipSelectionChanges;
    }
    clip->SetSelected(true);
    if (clearOthers)
        if (CTrack* track = clip->GetTrack())
            SelectTrack(m_list.IndexOfTrack(track), true, -1, true, false);
}

void CProjectEditor::DeselectClip(CClip* clip)
{
    auto it = std::find(m_selectedClips.begin(), m_selectedClips.end(), clip);
    if (it == m_selectedClips.end())
        return;
    m_selectedClips.erase(it);
    clip->SetSelected(false);
    ++m_nClipSelectionChanges;
    DeleteMyObject(clip);
}

void CProjectEditor::DeselectClips()
{
    std::vector<CClip*> clips;
    clips.swap(m_selectedClips);
    for (CClip* clip : clips)
    {
        clip->SetSelected(false);
        DeleteMyObject(clip);
    }
    if (!clips.empty())
        ++m_nClipSelectionChanges;
}

void CProjectEditor::SelectAllClips()
{
    for (int i = 0; i < m_list.GetTrackCount(); ++i)
        for (CClip* clip : ClipsOfTrack(m_list.GetTrack(i)))
            SelectClip(clip, false);
}

std::vector<CClip*> CProjectEditor::ClipsOfTrack(CTrack* track) const
{
    std::vector<CClip*> clips;
    if (track == nullptr)
        return clips;
    for (int i = 0; i < track->GetClipCount(); ++i)
        if (auto* clip = dynamic_cast<CClip*>(track->GetClip(i)))
            clips.push_back(clip);
    return clips;
}

int CProjectEditor::CountSelectedClipsOfType(int type) const
{
    return static_cast<int>(
        std::count_if(m_selectedClips.begin(), m_selectedClips.end(), [=](CClip* c) { return c->GetKind() == type; }));
}

CClip* CProjectEditor::GetSelectedClipOfType(int type, int n) const
{
    for (CClip* clip : m_selectedClips)
        if (clip->GetKind() == type && n-- == 0)
            return clip;
    return nullptr;
}

bool CProjectEditor::HasSelectedClipOfType(int type) const
{
    return GetSelectedClipOfType(type, 0) != nullptr;
}

bool CProjectEditor::HasSelectedClipOfTypeOnTrack(int type, const CTrack* track) const
{
    return std::any_of(m_selectedClips.begin(), m_selectedClips.end(),
                       [=](CClip* c) { return c->GetKind() == type && c->GetTrack() == track; });
}

bool CProjectEditor::HasSelectedTrackClip() const
{
    return std::any_of(m_selectedClips.begin(), m_selectedClips.end(),
                       [](CClip* c) { return c->GetPlacement() == kClipOnTrack; });
}

CClip* CProjectEditor::GetEditorClip()
{
    if (m_nEditorClipID <= 0)
        return nullptr;
    CClip* clip = CClip::FindByID(m_nEditorClipID);
    if (clip == nullptr)
        m_nEditorClipID = 0;
    return clip;
}

void CProjectEditor::SetEditorClip(CClip* clip)
{
    LogFmtA("SetEditorClip =  0x%.8X", clip != nullptr ? static_cast<unsigned>(clip->GetID32()) : 0u);
    if (clip == nullptr)
    {
        m_nEditorClipID = 0;
        return;
    }
    m_nEditorClipID = clip->GetID32();
    SelectClip(clip, false);
    if (CTrack* track = clip->GetTrack())
        SelectTrack(m_list.IndexOfTrack(track), true, -1, true, false);
    ++m_nClipSelectionChanges;
}

// ---- edit command enabling ----

bool CProjectEditor::CanCopy() const
{
    return !m_selectedClips.empty() || m_bAutomationRanges;
}

bool CProjectEditor::CanCutOrDelete() const
{
    if (m_selectedClips.empty())
        return m_bAutomationRanges;
    if (m_bAutomationRanges)
        return true;
    return std::any_of(m_selectedClips.begin(), m_selectedClips.end(), [](CClip* c) { return !c->IsLocked(); });
}

bool CProjectEditor::CanPaste() const
{
    return m_bClipboardFilled;
}

void CProjectEditor::SelectTimeRange(double start, double end, bool rectangleShown)
{
    start = std::max(0.0, start);
    if (end == start && !rectangleShown)
        return;
    if (end <= start)
        end = start + 1.0;
    m_rangeStart = start;
    m_rangeEnd = end;
    m_bRangeActive = true;
    // The clips the range covers become selected.
    for (int i = 0; i < m_list.GetTrackCount(); ++i)
        for (CClip* clip : ClipsOfTrack(m_list.GetTrack(i)))
            if (clip->GetTempoAdjustedStart() < end && clip->GetTempoAdjustedEnd() > start)
                SelectClip(clip, false);
}

bool CProjectEditor::DeleteSelection()
{
    char name[512] = {};
    MyLoadString("UNDO_Delete", name, sizeof name);
    CUndoSetFreezer freezer(&m_undo, name);
    AddClipSelectionUndo(false);
    std::vector<CClip*> clips = m_selectedClips;
    bool changed = false;
    for (CClip* clip : clips)
        if (!clip->IsLocked())
        {
            RemoveClip(clip, true);
            changed = true;
        }
    m_bRangeActive = false;
    AddClipSelectionUndo(true);
    return changed;
}

void CProjectEditor::AddClipSelectionUndo(bool afterEdit)
{
    std::vector<std::int32_t> ids;
    for (CClip* clip : m_selectedClips)
        ids.push_back(clip->GetID32());
    m_undo.AddUndoNode(new CClipSelectionUndo(*this, std::move(ids), m_nEditorClipID, afterEdit));
}

void CProjectEditor::RestoreClipSelection(const std::vector<std::int32_t>& ids, std::int32_t editorClipID)
{
    DeselectClips();
    for (std::int32_t id : ids)
        if (CClip* clip = CClip::FindByID(id))
            SelectClip(clip, false);
    m_nEditorClipID = CClip::FindByID(editorClipID) != nullptr ? editorClipID : 0;
}
