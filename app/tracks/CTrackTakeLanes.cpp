// Take lanes of a track: lookup, hit tests, clips in and out of lanes,
// inserting and deleting lanes, MIDI channels and the lane menu commands.
#include "CLane.h"
#include "CTrack.h"
#include "object/KYRGuiObject.h"
#include "ITrackClip.h"
#include "TrackServices.h"

#include "UndoSets.h"
#include "menus/VyoPopupMenu.h"
#include "object/KYRGuiObject.h"
#include "text/GuiTextHelpers.h"

#include "fileutil/Log.h"
#include "utilities/CUndoMgr.h"

#include <climits>
#include <cstdlib>

namespace
{
constexpr int kMinTrackHeight = 50;
constexpr int kFarthestLane = 1048576;
}

CLane* CTrack::GetLane(int index) const { return static_cast<CLane*>(takeLanes.Index(index)); }

CLane* CTrack::FindLane(std::int32_t laneID) const
{
    for (int i = 0; i < takeLanes.NumNodes(); ++i)
        if (GetLane(i)->laneID == laneID)
            return GetLane(i);
    return nullptr;
}

int CTrack::FindLaneIndex(std::int32_t laneID) const
{
    for (int i = 0; i < takeLanes.NumNodes(); ++i)
        if (GetLane(i)->laneID == laneID)
            return i;
    return -1;
}

int CTrack::LaneIndexAtY(int y) const
{
    int offset = 0;
    for (int r = 0; r < GetRegionLaneCount(); ++r)
        offset += GetRegionLaneHeight(r);
    for (int i = 0; i < takeLanes.NumNodes(); ++i)
    {
        const CLane* lane = GetLane(i);
        if (offset + lane->top <= y && y < offset + lane->bottom)
            return i;
    }
    return -1;
}

CLane* CTrack::LaneAtY(int y) const
{
    const int index = LaneIndexAtY(y);
    return index >= 0 ? GetLane(index) : nullptr;
}

int CTrack::FindLaneForSpan(int spanTop, int spanBottom, int direction) const
{
    const int count = takeLanes.NumNodes();
    if (count == 0)
        return -1;
    CLane* best = nullptr;
    double bestShare = 0.0;
    bool overlapSeen = false;
    for (int n = 0; n < count; ++n)
    {
        CLane* lane = GetLane(direction >= 0 ? n : count - 1 - n);
        const int overlap = std::min(spanBottom, lane->bottom) - std::max(spanTop, lane->top);
        if (overlap <= 0 || lane->Height() <= 0)
        {
            if (overlapSeen)
                break;
            continue;
        }
        overlapSeen = true;
        const double share = static_cast<double>(overlap) / lane->Height();
        if (share > bestShare)
        {
            bestShare = share;
            best = lane;
        }
        if (share >= 1.0)
            break;
    }
    if (best == nullptr)
    {
        // No overlap: the nearest lane (the first on equal distances).
        int bestDistance = kFarthestLane;
        const int half = (spanBottom - spanTop) / 2;
        for (int n = 0; n < count; ++n)
        {
            CLane* lane = GetLane(direction >= 0 ? n : count - 1 - n);
            const int distance = std::abs(lane->top + lane->Height() / 2 + half - spanTop);
            if (distance < bestDistance)
            {
                bestDistance = distance;
                best = lane;
            }
        }
    }
    return best != nullptr ? FindLaneIndex(best->laneID) : -1;
}

void CTrack::FitClipToLane(ITrackClip* clip, const CLane& lane) const
{
    clip->SetClipSize(clip->GetView() != nullptr ? clip->GetView()->getWidth() : 0, lane.Height() - 2);
    if (juce::Component* view = clip->GetView())
        view->setTopLeftPosition(view->getX(), lane.top + 1);
}

bool CTrack::AddToLane(ITrackClip* clip, int index)
{
    if (clip == nullptr || index < 0 || index >= takeLanes.NumNodes())
        return false;
    CLane* lane = GetLane(index);
    if (lane == nullptr)
        return false;
    if (clip->GetTrack() == nullptr)
        clip->SetTrack(this);
    bool result = true;
    if (lane->HoldsClip(clip))
    {
        FitClipToLane(clip, *lane);
    }
    else
    {
        result = lane->clips.AppendToTail(clip, 0) >= 0;
        if (lane->Height() > 0)
            FitClipToLane(clip, *lane);
        clip->SetLaneChannel(lane->midiChannel);
    }
    clip->SetLaneByIndex(index, false);
    LogFmtA("CTrack::AddToLane %d, count=%d", index, lane->NumClips());
    return result;
}

bool CTrack::RemoveFromLane(ITrackClip* clip)
{
    if (clip == nullptr || clip->GetTrack() == nullptr)
        return false;
    CTrack* owner = clip->GetTrack();
    const int index = owner->FindLaneIndex(clip->GetLaneID());
    if (index < 0 || index >= takeLanes.NumNodes())
        return false;
    CLane* lane = GetLane(index);
    if (lane == nullptr)
        return false;
    clip->SetLaneChannel(-1);
    const bool result = lane->clips.Remove(clip, -1);
    LogFmtA("CTrack::RemoveFromLane %d, count=%d", owner->FindLaneIndex(clip->GetLaneID()), lane->NumClips());
    clip->SetLaneID(-1, false);
    return result;
}

void CTrack::AddLaneUndoRecord(int recordKind, std::int32_t laneID, int index, int channelBefore, int channelAfter,
                               bool column)
{
    CLaneUndoUndo record(recordKind, laneID, trackNumber, index, channelBefore, channelAfter, column);
    TrackUndoManager().AddUndoNode(record);
}

CLane* CTrack::InsertLane(bool repaint, bool withUndo, int index, bool resize, std::int32_t laneID,
                          bool columnOption, bool createColumn)
{
    const int position = index == -1 ? takeLanes.NumNodes() : juce::jlimit(0, takeLanes.NumNodes(), index);
    auto* lane = new CLane(this, laneID);
    if (index == -1)
        takeLanes.AppendToTail(lane, 0);
    else
        takeLanes.InsertToIndex(position, lane, 0);

    if (resize)
    {
        if (Tracks().trackList != nullptr)
            Tracks().trackList->ResizeTrack(trackNumber, GetBodyFrameHeight(), true, withUndo, true, -1);
        else
            LayoutTakeLanes(GetBodyFrameHeight());
        if (bodyFrame != nullptr)
            bodyFrame->repaint();
    }
    const bool loading = Tracks().projectServices != nullptr && Tracks().projectServices->IsLoading();
    const int clipType = GetClipType();
    const bool column = createColumn && (clipType == 0 || clipType == 1) && (!loading || position == 0);
    if (withUndo)
        AddLaneUndoRecord(CLaneUndoUndo::kInserted, lane->laneID, position, -1, -1, column);
    if (repaint && body != nullptr)
        body->repaint();
    if (column && Tracks().performancePanel != nullptr)
        Tracks().performancePanel->GetOrAddTrack(this, lane->laneID, withUndo, columnOption, true);
    if (Tracks().projectServices != nullptr && Tracks().projectServices->GetCaretTrack() == this)
        Tracks().projectServices->ReplaceCaret();
    return lane;
}

bool CTrack::DeleteLane(int index, bool withUndo, bool removeClips)
{
    CLane* lane = GetLane(index);
    if (lane == nullptr)
    {
        if (Tracks().projectServices != nullptr && Tracks().projectServices->GetCaretTrack() == this)
            Tracks().projectServices->ReplaceCaret();
        return false;
    }
    for (int i = lane->NumClips() - 1; i >= 0; --i)
    {
        ITrackClip* clip = lane->ClipAt(i);
        if (removeClips)
        {
            if (CTrack* owner = clip->GetTrack())
                owner->RemoveClip(clip, withUndo);
            lane->clips.Remove(clip, -1);
        }
        else
        {
            clip->SetLaneID(-1, withUndo);
            lane->clips.Remove(clip, -1);
        }
    }
    const int channel = lane->midiChannel;
    const int height = lane->Height();
    const std::int32_t laneID = lane->laneID;

    bool columnChanged = false;
    if (IPerformancePanelLanes* panel = Tracks().performancePanel)
    {
        if (panel->HasColumnForLane(laneID))
        {
            const int columns = panel->CountColumnsOfTrack(this);
            const bool handedOver =
                columns == 1 && takeLanes.NumNodes() > 1 && panel->ReassignPerformanceTrack(this, laneID, -1, withUndo);
            if (!handedOver)
            {
                panel->RemoveTrack(laneID, withUndo);
                columnChanged = true;
            }
        }
    }
    takeLanes.RemoveByIndex(index);
    delete lane;

    const int newHeight = std::max(kMinTrackHeight, GetBodyFrameHeight() - height);
    if (Tracks().trackList != nullptr)
        Tracks().trackList->ResizeTrack(trackNumber, newHeight, true, true, true, -1);
    else
        SetHeight(newHeight, true);
    if (body != nullptr)
        body->repaint();
    if (withUndo)
        AddLaneUndoRecord(CLaneUndoUndo::kDeleted, laneID, index, channel, channel, columnChanged);
    if (Tracks().projectServices != nullptr && Tracks().projectServices->GetCaretTrack() == this)
        Tracks().projectServices->ReplaceCaret();
    return true;
}

void CTrack::SetLaneMidiChannel(int index, int channel, bool withUndo)
{
    CLane* lane = GetLane(index);
    if (lane == nullptr || lane->midiChannel == channel)
        return;
    const int before = lane->midiChannel;
    lane->midiChannel = channel;
    for (int i = 0; i < lane->NumClips(); ++i)
        lane->ClipAt(i)->SetLaneChannel(channel);
    if (body != nullptr)
        body->repaint();
    if (withUndo)
        AddLaneUndoRecord(CLaneUndoUndo::kChannelChanged, lane->laneID, index, before, channel, true);
}

void CTrack::LayoutTakeLanes(int bodyHeight)
{
    const int count = takeLanes.NumNodes();
    if (count == 0)
        return;
    int offset = 0;
    for (int r = 0; r < GetRegionLaneCount(); ++r)
        offset += GetRegionLaneHeight(r);
    const int area = std::max(0, bodyHeight - offset);
    const int share = area / count;
    for (int i = 0; i < count; ++i)
    {
        CLane* lane = GetLane(i);
        lane->top = i * share;
        lane->bottom = i == count - 1 ? area : (i + 1) * share;
        for (int c = 0; c < lane->NumClips(); ++c)
            FitClipToLane(lane->ClipAt(c), *lane);
    }
}

void CTrack::BuildLaneMenu(VyoPopupMenu& menu)
{
    bool any = false;
    for (const auto& [id, key] : {std::pair<int, const char*>{27002, "MENUC_TrackBody_Lane_Add"},
                                  {27003, "MENUC_TrackBody_Lane_Remove"},
                                  {27004, "MENUC_TrackBody_Lane_RemoveUnused"}})
        if (IsCommandAvailable(id))
        {
            menu.AddItem(id, LoadLocalStringNoMnemonic(key), {}, true, false);
            any = true;
        }
    if (any)
        menu.AddSeparator();
    if (IsCommandAvailable(35))
    {
        VyoPopupMenu channels("lanes_midi_chan");
        channels.AddItem(27008, LoadLocalStringNoMnemonic("MENUC_TrackBody_Lane_MIDI_Chan_ANY"), {}, true, false);
        channels.AddSeparator();
        for (int c = 0; c < 16; ++c)
            channels.AddItem(27009 + c, juce::String(c + 1), {}, true, false);
        menu.AddSubMenu(LoadLocalStringNoMnemonic("MENUC_TrackBody_Lane_MIDI_Channel_SubMenu"), &channels, {}, true,
                        false, true, juce::Uuid());
        menu.AddSeparator();
    }
    for (const auto& [id, key] : {std::pair<int, const char*>{27005, "MENUC_TrackBody_Lane_MuteAll"},
                                  {27006, "MENUC_TrackBody_Lane_UnmuteAll"},
                                  {27007, "MENUC_TrackBody_Lane_SelectAllInLane"}})
        if (IsCommandAvailable(id))
            menu.AddItem(id, LoadLocalStringNoMnemonic(key), {}, true, false);
}

bool CTrack::OnLaneCommand(int laneIndex, int commandID)
{
    ITrackProjectServices* project = Tracks().projectServices;
    CUndoMgr& undo = TrackUndoManager();
    const bool validLane = laneIndex >= 0 && GetLane(laneIndex) != nullptr;
    auto openSet = [&](const char* key) {
        NewUndoSet(undo, key);
        if (frozen)
            ThawOut(true, false);
    };
    switch (commandID)
    {
    case 27002:
        if (project != nullptr)
        {
            if (!selected)
                project->SelectTrack(trackNumber);
            project->AddLaneToSelectedTracks();
        }
        return true;
    case 27003:
        if (validLane)
        {
            openSet("UNDO_LaneDel");
            DeleteLane(laneIndex, true, true);
        }
        return true;
    case 27004:
        if (project != nullptr)
            project->DeleteUnusedLanes();
        return true;
    case 27005:
    case 27006:
    {
        if (!validLane)
            return true;
        const bool mute = commandID == 27005;
        openSet(mute ? "UNDO_LaneMuteAll" : "UNDO_LaneUnmuteAll");
        CLane* lane = GetLane(laneIndex);
        if (project != nullptr && project->IsPerformancePanelFocused())
            project->MutePanelColumn(lane->laneID, mute);
        else
            for (int i = 0; i < lane->NumClips(); ++i)
                lane->ClipAt(i)->SetMuted(mute, true, true);
        return true;
    }
    case 27007:
    {
        if (frozen || !validLane || project == nullptr)
            return true;
        CLane* lane = GetLane(laneIndex);
        if (project->IsPerformancePanelFocused())
        {
            project->SelectPanelColumn(lane->laneID);
            return true;
        }
        for (int i = 0; i < lane->NumClips(); ++i)
            project->SelectClip(lane->ClipAt(i));
        project->SelectRange(this, 0.0, 67108864.0, lane->top, lane->bottom - 1);
        if (lane->NumClips() > 0)
            project->SetLastSelectedClip(lane->ClipAt(0));
        return true;
    }
    default:
        break;
    }
    if (commandID >= 27008 && commandID <= 27024)
    {
        openSet("UNDO_LaneChannel");
        SetLaneMidiChannel(laneIndex, commandID == 27008 ? -1 : commandID - 27009, true);
        return true;
    }
    return false;
}
