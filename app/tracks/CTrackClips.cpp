// Clips on a track: adding, removing and moving them, the start-ordered clip
// list, the time-slice index and the folder summaries.
#include "CLane.h"
#include "CTrack.h"
#include "object/KYRGuiObject.h"
#include "ITrackClip.h"
#include "ITrackRegionView.h"
#include "TrackServices.h"

#include "CProject.h"
#include "object/KYRGuiObject.h"

#include "fileutil/Log.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/tempo/CTimeSliceList.h"
#include "tonehub/tempo/TempoMap.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kMinClipWidth = 3;
constexpr std::int64_t kSelectedClipLayer = 10000000;
constexpr std::int64_t kClipLayer = 250;

double TempoAdjusted(double realTime)
{
    CPCMMixer* mixer = GetCurrentMixer();
    return mixer != nullptr ? mixer->GetTempoMap()->GetTempoAdjustedTime(realTime) : realTime;
}

int CurrentZoomLevel()
{
    return Tracks().project != nullptr ? Tracks().project->GetZoomLevel() : Tracks().zoomLevel;
}
}

std::pair<int, int> CTrack::ClipPixelSpan(double adjustedStart, double adjustedLength, int zoomLevel)
{
    const double scale = 1.0 / ZoomMsPerPixel(zoomLevel);
    const double left = std::trunc(adjustedStart) * scale;
    const double width = adjustedLength * scale;
    const int leftPixel = static_cast<int>(left);
    int pixels = static_cast<int>(width);
    if ((width - std::floor(width)) + (left - std::floor(left)) >= 1.0)
        ++pixels;
    return {leftPixel, std::max(kMinClipWidth, pixels)};
}

bool CTrack::AddClip(ITrackClip* clip, double startTime, bool holdReference, int laneIndex)
{
    if (clip == nullptr)
        return false;
    if (CTrack* current = clip->GetTrack())
        if (current->FindLaneIndex(clip->GetLaneID()) >= 0 && clip->GetPlacement() == kClipOnTrack)
            current->RemoveFromLane(clip);
    if (clip->GetPlacement() == kClipInPanelSlot)
        clip->LeavePanelSlot(holdReference, false);
    if (clip->GetPlacement() != kClipOnTrack)
    {
        clip->ClearPlayingMark();
        clip->SetPlacement(kClipOnTrack);
        clip->SetPlayButtonImage("clipPlay");
    }
    clip->SetTrack(this);
    juce::Component* view = clip->GetView();
    if (view != nullptr)
        view->setVisible(true);

    const bool panelSolo = Tracks().projectServices != nullptr && Tracks().projectServices->IsPanelSoloOn();
    clip->SetMutedLook(panelSolo || (!IsSolo() && (IsMute() || IsMutedBySolo())));
    clip->Repaint();
    if (view != nullptr && view->getParentComponent() != nullptr)
        view->getParentComponent()->removeChildComponent(view);

    const auto [left, width] =
        ClipPixelSpan(TempoAdjusted(startTime), clip->GetAdjustedLength(), CurrentZoomLevel());
    clip->SetLayer(clip->IsSelected() ? left + kSelectedClipLayer : left + kClipLayer);
    if (body != nullptr && view != nullptr)
    {
        body->addChildComponent(view);
        view->setTopLeftPosition(left, 1);
    }
    else if (view != nullptr)
    {
        view->setTopLeftPosition(left, 1);
    }
    const int bodyHeight = GetBodyHeight();
    if (takeLanes.NumNodes() > 0)
    {
        clip->SetClipSize(width, bodyHeight / takeLanes.NumNodes() - 2);
        AddToLane(clip, std::max(laneIndex, 0));
    }
    else
    {
        clip->SetClipSize(width, bodyHeight - 2);
    }
    clip->LayoutButtons();
    clip->Repaint();
    return true;
}

void CTrack::RemoveClip(ITrackClip* clip, bool /*flag*/)
{
    if (clip == nullptr)
        return;
    clip->Repaint();
    clip->SetLinkGroup(0);
    if (CTrack* current = clip->GetTrack())
        if (current->FindLaneIndex(clip->GetLaneID()) >= 0)
            current->RemoveFromLane(clip);
    clip->SetTrack(nullptr);
    clip->Repaint();
    juce::Component* view = clip->GetView();
    if (clip->GetPlacement() == kClipInPanelSlot)
        clip->LeavePanelSlot(false, true);
    else if (body != nullptr && view != nullptr && view->getParentComponent() == static_cast<juce::Component*>(body))
        body->removeChildComponent(view);
    if (clip->GetPlacement() != kClipPlacedNowhere)
    {
        clip->ClearPlayingMark();
        clip->SetPlacement(kClipPlacedNowhere);
        clip->SetPlayButtonImage("clipPlay");
    }
    ITrackProjectServices* project = Tracks().projectServices;
    if (project == nullptr)
        return;
    if (selected)
        project->DeselectClip(clip);
    const std::int32_t editorID = project->GetEditorClipID();
    if (editorID > 0)
    {
        if (!project->ClipExists(editorID))
            project->SetEditorClipID(0);
        else if (editorID == clip->GetClipID())
            project->SetLastSelectedClip(nullptr);
    }
    if (project->GetSoundPageClipID() == clip->GetClipID())
    {
        LogFmtA("SetEditorClip =  0x%08X", 0u);
        project->SetEditorClipID(0);
        project->ClearSoundPage();
    }
}

bool CTrack::MoveClip(ITrackClip* clip, double startTime, bool flag)
{
    if (clip == nullptr)
        return false;
    RemoveClip(clip, flag);
    return AddClip(clip, startTime, flag, -1);
}

int CTrack::InsertClipByStart(ITrackClip* clip)
{
    if (clip == nullptr)
        return -1;
    auto startOf = [](ITrackClip* c) { return c->GetStartTime(c->IsBeingDragged()); };
    const double start = startOf(clip);
    // After the last clip that does not start after the new one.
    int low = 0;
    int high = static_cast<int>(clips.size());
    while (low < high)
    {
        if (startOf(clips[static_cast<std::size_t>(low)]) == start)
        {
            ++low;
            break;
        }
        const int middle = (low + high) / 2;
        if (start >= startOf(clips[static_cast<std::size_t>(middle)]))
            low = middle + 1;
        else
            high = middle;
    }
    clips.insert(clips.begin() + low, clip);
    const auto byId = std::lower_bound(clipsById.begin(), clipsById.end(), clip->GetClipID(),
                                       [](const auto& entry, std::int32_t id) { return entry.first < id; });
    clipsById.insert(byId, {clip->GetClipID(), clip});
    if (timeSlices != nullptr)
        timeSlices->AddObject(clip, clip->GetAdjustedStart(), clip->GetAdjustedEnd());
    return low;
}

bool CTrack::TakeClipOut(ITrackClip* clip)
{
    const auto it = std::find(clips.begin(), clips.end(), clip);
    if (it == clips.end())
        return false;
    clips.erase(it);
    clipsById.erase(std::remove_if(clipsById.begin(), clipsById.end(),
                                   [clip](const auto& entry) { return entry.second == clip; }),
                    clipsById.end());
    if (timeSlices != nullptr)
        timeSlices->RemoveObject(clip, clip->GetAdjustedStart());
    return true;
}

ITrackClip* CTrack::GetClip(int index) const
{
    return index >= 0 && index < static_cast<int>(clips.size()) ? clips[static_cast<std::size_t>(index)] : nullptr;
}

ITrackClip* CTrack::FindClipById(std::int32_t id) const
{
    const auto it = std::lower_bound(clipsById.begin(), clipsById.end(), id,
                                     [](const auto& entry, std::int32_t value) { return entry.first < value; });
    return it != clipsById.end() && it->first == id ? it->second : nullptr;
}

std::vector<ITrackClip*> CTrack::GetClipsInRange(double from, double to)
{
    std::vector<ITrackClip*> found;
    if (timeSlices == nullptr)
        return found;
    CMyArrayList list;
    timeSlices->GetObjects(from, to, list, true);
    for (int i = 0; i < list.NumNodes(); ++i)
        found.push_back(static_cast<ITrackClip*>(list.Index(i)));
    return found;
}

void CTrack::RebuildClipTimeSlices()
{
    if (timeSlices == nullptr)
        return;
    timeSlices->RemoveAll();
    for (ITrackClip* clip : clips)
        timeSlices->AddObject(clip, clip->GetAdjustedStart(), clip->GetAdjustedEnd());
}

void CTrack::SetClipEnvelopeKind(int envelopeKind)
{
    auto show = [envelopeKind](ITrackClip* clip) {
        if (clip != nullptr && clip->SupportsClipEnvelopes())
        {
            clip->SetShownEnvelopeKind(envelopeKind);
            clip->Repaint();
        }
    };
    for (ITrackClip* clip : clips)
        show(clip);
    // The clips in the performance panel's slots of the track's take lanes.
    if (IPerformancePanelLanes* panel = Tracks().performancePanel)
        for (int i = 0; i < GetLaneCount(); ++i)
            if (CLane* lane = GetLane(i); lane != nullptr && panel->HasColumnForLane(lane->laneID))
                for (ITrackClip* clip : panel->GetSlotClips(lane->laneID))
                    show(clip);
}

void UpdateParentTrackSummaries(CTrack* track, ITrackClip* clip)
{
    ITrackProjectServices* project = Tracks().projectServices;
    if (project != nullptr && project->IsClipDragInProgress())
        return;
    if (clip != nullptr && clip->GetPlacement() != kClipOnTrack)
        return;
    bool masterDone = false;
    while (track != nullptr)
    {
        if (track->regionView != nullptr)
            track->regionView->UpdateRegions(true, 0, 0);
        CTrack* parent = GetParentTrack(track);
        if (parent == nullptr)
        {
            if (track->GetKind() == kTrackMaster || masterDone || Tracks().trackList == nullptr)
                break;
            parent = Tracks().trackList->GetMasterTrack();
            masterDone = true;
        }
        track = parent;
    }
}
