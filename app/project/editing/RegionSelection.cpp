// Selection by the arrangement's region (the range rectangle): incremental
// clip selection (what enters is selected, what the region had selected and
// leaves again is deselected, other selections stay), the automation under
// it, the track regions of sub-mix and master tracks in lane mode; pasted
// clips, whole clip groups and the clip-selection undo record.
#include "ProjectEditor.h"

#include "ClipSelectionUndo.h"

#include "CClip.h"
#include "CGroupManager.h"
#include "CTrack.h"
#include "ClipServices.h"
#include "IAutomationLane.h"
#include "TAutomationSelection.h"

#include "editorcontrols/CTrackSelRect.h"
#include "utilities/CUndoMgr.h"

#include <algorithm>

namespace
{
// The track list index of one end of the region: by id while the id names a
// listed track, else by index.
int RegionTrackIndex(IEditTrackList& list, std::int32_t id, int index)
{
    if (id != 0)
        for (int i = 0; i < list.GetTrackCount(); ++i)
            if (static_cast<std::int32_t>(list.GetTrack(i)->GetTrackID()) == id)
                return i;
    return index;
}
} // namespace

void CProjectEditor::UpdateRegionSelection()
{
    CTrackSelRect* region = m_views.trackRect;
    if (region != nullptr && !region->IsRegionRowMode())
    {
        SelectAutomationInRegion(false, true, -1, false);
        SelectClipsInRegion(true, true);
    }
    else if (region != nullptr)
    {
        SelectTrackRegionsInRegion();
    }
    m_regionClips.clear();
}

void CProjectEditor::SelectClipsInRegion(bool onlyPlacedTracks, bool makeLastSelected)
{
    const int changesBefore = m_nClipSelectionChanges;
    GetEditorClip(); // a stale editor id is dropped
    CTrackSelRect* region = m_views.trackRect;
    if (region != nullptr && region->IsActive())
    {
        const double lo = std::min(region->GetStart(), region->GetEnd());
        const double hi = std::max(lo + 1.0, std::max(region->GetStart(), region->GetEnd()));
        // The tracks file their clips by tempo-adjusted time.
        auto untouched = m_regionClips;
        const int first = RegionTrackIndex(m_list, region->firstTrackId, region->firstTrackIndex);
        const int last = RegionTrackIndex(m_list, region->lastTrackId, region->lastTrackIndex);
        CClip* editor = GetEditorClip();
        for (int index = std::max(0, first); index <= last && index < m_list.GetTrackCount(); ++index)
        {
            CTrack* track = m_list.GetTrack(index);
            if (track == nullptr || (track->IsFrozen() && track->regionEnabled && !track->regionSkipped))
                continue;
            if (onlyPlacedTracks && m_selectionHooks.isTrackPlaced && !m_selectionHooks.isTrackPlaced(*track))
                continue;
            if (track->GetClipCount() == 0)
                continue;
            for (ITrackClip* item : track->GetClipsInRange(lo + 0.000001, hi - 0.000001))
            {
                auto* clip = dynamic_cast<CClip*>(item);
                if (clip == nullptr || !clip->IsShown())
                    continue;
                if (clip->GetTempoAdjustedEnd() < lo + 1.0 || clip->GetTempoAdjustedStart() > hi - 1.0)
                    continue;
                const int lane = track->FindLaneIndex(clip->GetLaneID());
                if (index == first && region->firstTakeLane >= 0 && lane < region->firstTakeLane)
                    continue;
                if (index == last && region->lastTakeLane >= 0 && lane > region->lastTakeLane)
                    continue;
                const std::pair<std::int32_t, CClip*> entry{clip->GetID32(), clip};
                auto held = std::lower_bound(m_regionClips.begin(), m_regionClips.end(), entry);
                if (held != m_regionClips.end() && *held == entry)
                {
                    std::erase(untouched, entry);
                    clip->Repaint();
                    continue;
                }
                if (clip->IsSelected())
                    continue;
                m_regionClips.insert(held, entry);
                SelectClip(clip, false);
                if (editor == nullptr || !editor->IsSelected())
                    SetLastSelectedClip(clip);
            }
        }
        // Selected by the region before and no longer covered.
        for (const auto& entry : untouched)
        {
            std::erase(m_regionClips, entry);
            if (CClip::FindByID(entry.first) == entry.second)
                DeselectClip(entry.second);
        }
    }
    if (m_nClipSelectionChanges != changesBefore && m_selectionHooks.refreshDetailsPage)
        m_selectionHooks.refreshDetailsPage(1, true);
    if (makeLastSelected && GetEditorClip() == nullptr && !m_selectedClips.empty())
        SetLastSelectedClip(m_selectedClips.front());
}

void CProjectEditor::SelectAutomationInRegion(bool force, bool replace, int laneFilter, bool flag)
{
    CTrackSelRect* region = m_views.trackRect;
    if (region == nullptr || m_views.automation == nullptr || (!region->IsActive() && !force) ||
        m_list.GetTrackCount() == 0)
        return;
    const double a = RealTime(static_cast<double>(static_cast<long long>(region->GetStart())));
    const double b = RealTime(static_cast<double>(static_cast<long long>(region->GetEnd())));
    // The region's rows are content pixels of the track area.
    const int top = region->GetSelTop() - m_nVerticalScroll;
    const int bottom = region->GetSelBottom() - m_nVerticalScroll;
    m_views.automation->wholeLanes = force;
    m_views.automation->trackFilter = laneFilter;
    m_views.automation->SelectInRectangle(std::min(a, b), top, std::max(a, b), bottom, replace, force, laneFilter,
                                          flag);
    if (m_views.automation->GetRangeCount() > 0)
    {
        region->firstTakeLane = -1;
        region->lastTakeLane = -1;
    }
}

void CProjectEditor::SelectTrackRegionsInRegion()
{
    CTrackSelRect* region = m_views.trackRect;
    if (region == nullptr || !region->IsActive() || m_views.regions == nullptr)
        return;
    const double lo = RealTime(std::min(region->GetStart(), region->GetEnd()));
    const double hi = RealTime(std::max(region->GetStart(), region->GetEnd()));
    auto untouched = m_regionTrackRegions;
    const int first = RegionTrackIndex(m_list, region->firstTrackId, region->firstTrackIndex);
    const int last = RegionTrackIndex(m_list, region->lastTrackId, region->lastTrackIndex);
    for (int index = std::max(0, first); index <= last && index < m_list.GetTrackCount(); ++index)
    {
        CTrack* track = m_list.GetTrack(index);
        if (track == nullptr)
            continue;
        const int lanes = m_views.regions->RegionLaneCount(*track);
        const int fromLane = index == first ? std::max(0, region->firstRegionRow) : 0;
        const int toLane = index == last && region->lastRegionRow >= 0 ? region->lastRegionRow : lanes - 1;
        for (int lane = fromLane; lane <= toLane && lane < lanes; ++lane)
            for (IEditTrackRegion* item : m_views.regions->RegionsInRange(*track, lane, lo, hi))
            {
                if (std::find(untouched.begin(), untouched.end(), item) != untouched.end())
                {
                    std::erase(untouched, item);
                    continue;
                }
                if (std::find(m_regionTrackRegions.begin(), m_regionTrackRegions.end(), item) !=
                    m_regionTrackRegions.end())
                    continue;
                item->Select(false);
                m_regionTrackRegions.push_back(item);
            }
    }
    for (auto it = untouched.rbegin(); it != untouched.rend(); ++it)
    {
        std::erase(m_regionTrackRegions, *it);
        (*it)->Deselect();
    }
}

void CProjectEditor::SetTrackAutomationSelection(CTrack* track, double start, double end, bool clearFirst,
                                                 bool capture, int lane, bool skipType9, bool allTargets)
{
    TAutomationSelection* selection = m_views.automation;
    if (track == nullptr || selection == nullptr)
        return;
    if (allTargets)
    {
        for (const TAutomationTarget& target : track->GetAutomationTargets(false))
        {
            if (skipType9 && target.type == 9)
                continue;
            auto range = std::make_unique<TAutomationSelRange>();
            range->trackID = static_cast<std::int32_t>(track->GetTrackID());
            range->laneID = -1;
            for (int i = 0; i < track->GetAutomationLaneCount(); ++i)
                if (track->GetLaneAutomationType(i) == target.type &&
                    track->GetLaneEffectIndex(i) == target.effectIndex && track->GetLaneParameter(i) == target.parameter)
                    if (IAutomationLane* shown = track->GetAutomationLane(i))
                        range->laneID = shown->GetLaneID();
            range->start = start;
            range->end = end;
            if (CTrackEnvelope* envelope = track->GetAutomationEnvelope(target, false))
            {
                range->minValue = envelope->GetMinValue();
                range->maxValue = envelope->GetMaxValue();
            }
            range->kind = target.type;
            range->effectIndex = target.effectIndex;
            range->paramIndex = target.parameter;
            selection->AddRange(std::move(range));
        }
    }
    else
    {
        for (int i = 0; i < track->GetAutomationLaneCount(); ++i)
        {
            if (lane >= 0 && i != lane)
                continue;
            if (skipType9 && track->GetLaneAutomationType(i) == 9)
                continue;
            if (IAutomationLane* item = track->GetAutomationLane(i))
            {
                if (clearFirst)
                    selection->AddOrRemoveSpan(*track, *item, 0.0, kWholeTimeLine, true);
                selection->AddOrRemoveSpan(*track, *item, start, end, true);
            }
        }
    }
    if (capture)
        selection->CaptureValues();
}

bool CProjectEditor::AutomationSelectionTouches(CTrack* track, double start, double end)
{
    if (track == nullptr || track->GetAutomationTargets(false).empty())
        return true;
    bool result = true;
    for (int i = 0; i < track->GetAutomationLaneCount(); ++i)
    {
        if (track->GetLaneAutomationType(i) == 9)
        {
            result = true;
            continue;
        }
        IAutomationLane* lane = track->GetAutomationLane(i);
        if (lane == nullptr || m_views.automation == nullptr)
            continue;
        const auto ranges = m_views.automation->GetRangesForLane(*track, *lane);
        if (ranges.empty())
            continue;
        for (const auto& [from, to] : ranges)
            if ((start >= from && start <= to) || (end - 1.0 >= from && end - 1.0 <= to))
                return true;
        result = false;
    }
    return result;
}

void CProjectEditor::ClearTrackRegionSelections()
{
    for (int i = 0; i < m_list.GetTrackCount(); ++i)
        m_list.GetTrack(i)->SelectRegions(-1, false);
    if (CTrack* master = m_list.GetMasterTrack(); master != nullptr && m_list.IndexOfTrack(master) < 0)
        master->SelectRegions(-1, false);
    m_regionTrackRegions.clear();
}

bool CProjectEditor::HasSelectedTrackRegions()
{
    if (m_views.regions == nullptr || !m_bTrackRegionsShown)
        return false;
    if (CTrack* master = m_list.GetMasterTrack(); master != nullptr && !m_views.regions->SelectedRegions(*master).empty())
        return true;
    for (int i = 0; i < m_list.GetTrackCount(); ++i)
        if (!m_views.regions->SelectedRegions(*m_list.GetTrack(i)).empty())
            return true;
    return false;
}

void CProjectEditor::ShowTrackRegions(bool show)
{
    if (show == m_bTrackRegionsShown)
        return;
    if (m_selectionHooks.setModified)
        m_selectionHooks.setModified();
    m_bTrackRegionsShown = show;
    if (m_views.regions == nullptr)
        return;
    for (int i = 0; i < m_list.GetTrackCount(); ++i)
        m_views.regions->ShowRegionView(*m_list.GetTrack(i), show);
    if (CTrack* master = m_list.GetMasterTrack(); master != nullptr && m_list.IndexOfTrack(master) < 0)
        m_views.regions->ShowRegionView(*master, show);
}

void CProjectEditor::SelectPastedClips(std::vector<CClip*>& pasted)
{
    for (CClip* clip : pasted)
    {
        if (clip == nullptr)
            continue;
        // Arrangement clips and performance-panel clips are never selected together.
        for (CClip* other : std::vector<CClip*>(m_selectedClips))
            if ((other->GetPlacement() == kClipInPanelSlot) != (clip->GetPlacement() == kClipInPanelSlot))
                DeselectClip(other);
        GetEditorClip();
        if (!clip->IsShown())
            continue;
        SelectClip(clip, false);
        SetLastSelectedClip(clip);
    }
    if (m_selectionHooks.refreshDetailsPage)
        m_selectionHooks.refreshDetailsPage(1, true);
    pasted.clear();
}

void CProjectEditor::AddClipSelectionUndo()
{
    if (m_nClipSelectionChanges == m_nClipSelectionRecorded)
        return;
    CClipSelectionStateUndo record(*this, m_selectedClips, GetEditorClip());
    m_undo.AddUndoNode(record);
    m_nClipSelectionRecorded = m_nClipSelectionChanges;
}

void CProjectEditor::SelectClipGroup(std::uint64_t groupID)
{
    if (groupID == 0)
        return;
    if (CClipGroupManager* groups = Clips().clipGroups)
        groups->SelectGroup(groupID);
    // Members the manager does not know (or without one) are found on the tracks.
    for (int i = 0; i < m_list.GetTrackCount(); ++i)
        for (CClip* clip : ClipsOfTrack(m_list.GetTrack(i)))
            if (clip->GetGroup() == groupID && !clip->IsSelected())
                SelectClip(clip, false);
    if (m_selectionHooks.refreshDetailsPage)
        m_selectionHooks.refreshDetailsPage(1, true);
}

void CProjectEditor::SelectGroupsOfSelectedClips()
{
    std::vector<std::uint64_t> groups;
    for (CClip* clip : m_selectedClips)
        if (clip->GetGroup() != 0 && std::find(groups.begin(), groups.end(), clip->GetGroup()) == groups.end())
            groups.push_back(clip->GetGroup());
    for (std::uint64_t id : groups)
        SelectClipGroup(id);
}

CClip* CProjectEditor::GetLastSelectedClip()
{
    CClip* clip = m_nLastSelectedClipID != 0 ? CClip::FindByID(m_nLastSelectedClipID) : nullptr;
    if (clip == nullptr)
        m_nLastSelectedClipID = 0;
    return clip;
}

void CProjectEditor::SetLastSelectedClip(CClip* clip)
{
    m_nLastSelectedClipID = clip != nullptr ? clip->GetID32() : 0;
}
