#include "CGroupManager.h"

#include "CTrack.h"
#include "ITrackClip.h"
#include "TrackServices.h"

#include "UndoSets.h"
#include "text/GuiUtilities.h"

#include "utilities/CUndoMgr.h"

namespace
{
std::int64_t SortValueOf(void* member) { return static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(member)); }
}

CGroupManager::CGroupManager() = default;

CGroupManager::~CGroupManager() { Clear(); }

CMyArrayList* CGroupManager::FindGroup(std::uint64_t id, int* index) const
{
    int at = -1;
    auto* group = static_cast<CMyArrayList*>(groups.ElemBySortValue(static_cast<std::int64_t>(id), &at, scanExact));
    if (index != nullptr)
        *index = at;
    return group;
}

void CGroupManager::AddToGroup(void* member, std::uint64_t id)
{
    if (member == nullptr || id == 0)
        return;
    CMyArrayList* group = FindGroup(id);
    if (group == nullptr)
    {
        group = new CMyArrayList(10);
        groups.AddSorted(group, static_cast<std::int64_t>(id));
    }
    if (group->MemberIndex(member, -1) < 0)
        group->AddSorted(member, SortValueOf(member));
    if (lastGroupID < id)
        lastGroupID = id + 1;
}

void CGroupManager::RemoveFromGroup(void* member, std::uint64_t id)
{
    int index = -1;
    CMyArrayList* group = FindGroup(id, &index);
    if (group == nullptr || member == nullptr)
        return;
    group->Remove(member, -1);
    if (group->NumNodes() == 0)
    {
        groups.RemoveByIndex(index);
        delete group;
    }
}

void CGroupManager::Clear()
{
    for (int i = 0; i < groups.NumNodes(); ++i)
        delete static_cast<CMyArrayList*>(groups.Index(i));
    groups.RemoveAll();
    lastGroupID = 1;
}

std::vector<void*> CGroupManager::GetMembers(std::uint64_t id) const
{
    std::vector<void*> members;
    if (id == 0)
        return members;
    if (CMyArrayList* group = FindGroup(id))
        for (int i = 0; i < group->NumNodes(); ++i)
            members.push_back(group->Index(i));
    return members;
}

void CGroupManager::SelectGroup(std::uint64_t id)
{
    for (void* member : GetMembers(id))
        SelectMember(member);
}

void CGroupManager::RefreshLoneMembers(bool withUndo)
{
    // Dissolving may change the list: collect the lone members first.
    std::vector<void*> lone;
    for (int i = 0; i < groups.NumNodes(); ++i)
    {
        auto* group = static_cast<CMyArrayList*>(groups.Index(i));
        if (group->NumNodes() == 1)
            lone.push_back(group->Index(0));
    }
    for (void* member : lone)
        DissolveLoneMember(member, withUndo);
}

juce::Colour CGroupManager::GetGroupColour(std::uint64_t id, const std::vector<juce::Colour>& palette)
{
    if (palette.empty())
        return juce::Colour(0x00000000);
    const std::uint64_t index = (id * 4u) % static_cast<std::uint64_t>(palette.size());
    return index < palette.size() ? palette[static_cast<std::size_t>(index)] : palette.front();
}

juce::Colour CGroupManager::GetGroupColour(std::uint64_t id) const { return GetGroupColour(id, TrackColourPalette()); }

void CTrackGroupManager::SelectMember(void* member)
{
    auto* track = static_cast<CTrack*>(member);
    if (track == nullptr)
        return;
    CTrack* found = CTrack::FindByTrackID(track->GetTrackID());
    if (found != nullptr && Tracks().projectServices != nullptr)
        Tracks().projectServices->SelectTrack(found->GetTrackNumber());
}

void CTrackGroupManager::DissolveLoneMember(void* member, bool withUndo)
{
    auto* track = static_cast<CTrack*>(member);
    if (track != nullptr)
    {
        const std::uint64_t oldID = track->GetGroupID();
        Ungroup(*track, withUndo, true);
        // The member leaves the manager's group even when its setter did not file it here.
        RemoveFromGroup(track, oldID);
    }
    RefreshLoneMembers(withUndo);
    HideStripWhenEmpty();
}

void CTrackGroupManager::Ungroup(CTrack& track, bool withUndo, bool newSet)
{
    if (withUndo)
        track.SnapshotState();
    track.SetGroupID(0);
    if (withUndo)
        track.AddStateUndo(newSet, nullptr, 0);
}

void CTrackGroupManager::HideStripWhenEmpty()
{
    if (GetGroupCount() == 0 && Tracks().trackList != nullptr && Tracks().trackList->GroupsExist())
    {
        Tracks().trackList->SetGroupsExist(false);
        Tracks().trackList->LayoutArrangement();
    }
}

void CClipGroupManager::SelectMember(void* member)
{
    auto* clip = static_cast<ITrackClip*>(member);
    if (clip == nullptr || clip->GetTrack() == nullptr)
        return;
    ITrackProjectServices* services = Tracks().projectServices;
    if (!clip->IsSelected() && services != nullptr)
        services->SelectClip(clip);
    // A clip on a track inside collapsed folders shows: its folders open.
    ITrackList* list = Tracks().trackList;
    if (list == nullptr)
        return;
    bool expanded = false;
    for (CTrack* folder = list->GetParentTrack(clip->GetTrack()); folder != nullptr; folder = list->GetParentTrack(folder))
        if (!list->IsFolderExpanded(folder))
        {
            list->SetFolderExpanded(folder, true);
            expanded = true;
        }
    if (expanded && services != nullptr)
        services->ReplaceCaret();
}

void CClipGroupManager::DissolveLoneMember(void* member, bool withUndo)
{
    auto* clip = static_cast<ITrackClip*>(member);
    if (clip == nullptr || clip->GetTrack() == nullptr)
        return;
    const std::uint64_t oldID = clip->GetLinkGroup();
    if (withUndo)
        clip->SaveUndoState();
    clip->SetLinkGroup(0);
    if (withUndo)
        clip->AddUndo(false, nullptr, false);
    RemoveFromGroup(clip, oldID);
}
