// Making and dissolving track groups and clip groups (linked clips): each
// command is one undo set; a group left with one member is dissolved.
#include "ProjectEditor.h"

#include "CClip.h"
#include "CGroupManager.h"
#include "CTrack.h"
#include "ClipServices.h"
#include "TrackServices.h"
#include "UndoSets.h"

#include "utilities/CUndoMgr.h"
#include "utilities/CUndoSetFreezer.h"
#include "utilities/LanguageStrings.h"

#include <algorithm>

namespace
{
std::uint64_t TakeGroupID(CGroupManager* manager, std::uint64_t usedAbove)
{
    std::uint64_t id = manager != nullptr ? manager->NewGroupID() : 1;
    id = std::max(id, usedAbove + 1);
    if (manager != nullptr)
        manager->SetLastGroupID(id);
    return id;
}

bool JoinsTrackGroups(const CTrack& track)
{
    return track.GetKind() != kTrackVideo && track.GetKind() != kTrackText;
}
} // namespace

void CProjectEditor::GroupSelectedClips()
{
    NewUndoSet(m_undo, "UNDO_GroupClips");
    CClipGroupManager* groups = Clips().clipGroups;
    // Without a manager, ids already on clips are never reused.
    std::uint64_t highest = 0;
    if (groups == nullptr)
        for (int i = 0; i < m_list.GetTrackCount(); ++i)
            for (CClip* clip : ClipsOfTrack(m_list.GetTrack(i)))
                highest = std::max(highest, clip->GetGroup());
    const std::uint64_t id = TakeGroupID(groups, highest);
    for (CClip* clip : std::vector<CClip*>(m_selectedClips))
    {
        clip->SaveUndoState();
        clip->SetGroup(id);
        clip->AddUndo(false, nullptr, false);
    }
    if (groups != nullptr)
        groups->RefreshLoneMembers(true);
    else if (m_selectedClips.size() == 1)
    {
        // A group of one is no group.
        CClip* lone = m_selectedClips.front();
        lone->SaveUndoState();
        lone->SetGroup(0);
        lone->AddUndo(false, nullptr, false);
    }
}

void CProjectEditor::UnlinkSelectedClips()
{
    NewUndoSet(m_undo, "UNDO_UnlinkClips");
    // The clips leave the selection: undo gives it back.
    AddClipSelectionUndo(false);
    for (CClip* clip : std::vector<CClip*>(m_selectedClips))
    {
        if (clip->GetGroup() == 0)
            continue;
        clip->SaveUndoState();
        DeselectClip(clip);
        clip->SetGroup(0);
        clip->AddUndo(false, nullptr, false);
    }
    if (CClipGroupManager* groups = Clips().clipGroups)
        groups->RefreshLoneMembers(true);
    DeselectClips();
    AddClipSelectionUndo(true);
}

void CProjectEditor::GroupSelectedTracks()
{
    char name[512] = {};
    MyLoadString("UNDO_GroupTracks", name, sizeof name);
    CUndoSetFreezer freezer(&m_undo, name);
    CTrackGroupManager* groups = Tracks().trackGroups;
    std::uint64_t highest = 0;
    if (groups == nullptr)
        for (int i = 0; i < m_list.GetTrackCount(); ++i)
            highest = std::max(highest, m_list.GetTrack(i)->GetGroupID());
    const std::uint64_t id = TakeGroupID(groups, highest);
    std::vector<CTrack*> grouped;
    for (std::uint32_t trackID : std::vector<std::uint32_t>(m_selectedTrackIDs))
    {
        CTrack* track = FindTrackByID(trackID);
        if (track == nullptr || !JoinsTrackGroups(*track))
            continue;
        track->SnapshotState();
        track->SetGroupID(id);
        track->AddStateUndo(false, nullptr, 1);
        grouped.push_back(track);
    }
    if (groups != nullptr)
        groups->RefreshLoneMembers(true);
    else if (grouped.size() == 1)
    {
        grouped.front()->SnapshotState();
        grouped.front()->SetGroupID(0);
        grouped.front()->AddStateUndo(false, nullptr, 1);
    }
    if (m_selectionHooks.refreshDetailsPage)
        m_selectionHooks.refreshDetailsPage(2, true);
}

void CProjectEditor::UngroupTracks(bool onlyCurrent)
{
    char name[512] = {};
    MyLoadString("UNDO_UngroupTracks", name, sizeof name);
    CUndoSetFreezer freezer(&m_undo, name);
    const std::uint32_t current = m_selectedTrackIDs.empty() ? 0 : m_selectedTrackIDs.front();
    for (std::uint32_t trackID : std::vector<std::uint32_t>(m_selectedTrackIDs))
    {
        CTrack* track = FindTrackByID(trackID);
        if (track == nullptr)
            if (CTrack* master = m_list.GetMasterTrack(); master != nullptr && master->GetTrackID() == trackID)
                track = master;
        if (track == nullptr || track->GetGroupID() == 0 || (onlyCurrent && trackID != current))
            continue;
        track->SnapshotState();
        track->SetGroupID(0);
        track->AddStateUndo(false, nullptr, 1);
    }
    if (CTrackGroupManager* groups = Tracks().trackGroups)
        groups->RefreshLoneMembers(true);
    bool anyGroup = false;
    for (int i = 0; i < m_list.GetTrackCount() && !anyGroup; ++i)
        anyGroup = m_list.GetTrack(i)->GetGroupID() != 0;
    if (ITrackList* list = Tracks().trackList; list != nullptr && !anyGroup && list->GroupsExist())
    {
        // The header's group column goes with the last group.
        list->SetGroupsExist(false);
        if (m_selectionHooks.layoutArrangement)
            m_selectionHooks.layoutArrangement();
        else
            list->LayoutArrangement();
    }
    if (m_selectionHooks.refreshDetailsPage)
        m_selectionHooks.refreshDetailsPage(2, true);
}

bool CProjectEditor::AreSelectedTracksGrouped(bool onlyCurrent) const
{
    for (std::size_t i = 0; i < m_selectedTrackIDs.size(); ++i)
    {
        if (onlyCurrent && i > 0)
            break;
        if (CTrack* track = FindTrackByID(m_selectedTrackIDs[i]); track != nullptr && track->GetGroupID() != 0)
            return true;
    }
    return false;
}
