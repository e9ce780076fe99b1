// The automation lanes a track keeps: creating, finding and removing lanes,
// their targets and envelopes, arming, and the values the lanes read.
#include "CTrack.h"
#include "IAutomationLane.h"
#include "TrackServices.h"

#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/tempo/CTrackEnvelope.h"
#include "tonehub/tempo/TempoMap.h"

#include <algorithm>

namespace
{
constexpr std::int32_t kMaxLaneID = 99999;
}

IAutomationLane* CTrack::AddAutomationLaneAfter(std::int32_t afterLaneID, std::int32_t laneID, bool withControls,
                                                bool withUndo)
{
    IAutomationLaneFactory* factory = AutomationLaneFactory();
    if (factory == nullptr || !CanCreateAutomationLane())
        return nullptr;
    if (laneID < 1 || laneID > kMaxLaneID)
    {
        if (lastLaneId >= kMaxLaneID)
            return nullptr;
        laneID = ++lastLaneId;
    }
    else if (laneID > lastLaneId)
    {
        lastLaneId = laneID;
    }
    IAutomationLane* lane = factory->CreateLane(*this, laneID, withControls);
    if (lane == nullptr)
        return nullptr;
    if (lane->GetLaneID() != laneID)
        lane->SetLaneID(laneID);
    const int after = FindAutomationLaneIndex(afterLaneID);
    automationLanes.insert(automationLanes.begin() + (after >= 0 ? after + 1 : 0), lane);
    if (withUndo)
        AddLaneUndo(5, 0.0, 0.0, 0.0, 0.0, FindAutomationLaneIndex(laneID), false, -1);
    return lane;
}

int CTrack::FindAutomationLaneIndex(std::int32_t laneID) const
{
    for (std::size_t i = 0; i < automationLanes.size(); ++i)
        if (automationLanes[i]->GetLaneID() == laneID)
            return static_cast<int>(i);
    return -1;
}

IAutomationLane* CTrack::GetAutomationLane(int index) const
{
    return index >= 0 && index < GetAutomationLaneCount() ? automationLanes[static_cast<std::size_t>(index)] : nullptr;
}

int CTrack::GetAutomationLanesHeight() const
{
    int height = 0;
    for (std::size_t i = AutomationInBody() ? 1 : 0; i < automationLanes.size(); ++i)
        height += automationLanes[i]->GetHeight();
    return height;
}

void CTrack::RemoveAutomationLane(std::int32_t laneID, bool withUndo)
{
    const int index = FindAutomationLaneIndex(laneID);
    if (index < 0)
        return;
    if (withUndo)
        AddLaneUndo(6, 0.0, 0.0, 0.0, 0.0, index, false, -1);
    IAutomationLane* lane = automationLanes[static_cast<std::size_t>(index)];
    automationLanes.erase(automationLanes.begin() + index);
    removedLanes.push_back(lane);
}

void CTrack::SetAutomationLaneArm(std::int32_t laneID, bool armed, bool withUndo)
{
    const int index = FindAutomationLaneIndex(laneID);
    if (index < 0 || frozen)
        return;
    IAutomationLane* lane = automationLanes[static_cast<std::size_t>(index)];
    if (lane->IsArmed() == armed)
        return;
    if (withUndo)
        AddLaneUndo(armed ? 7 : 8, 0.0, 0.0, 0.0, 0.0, index, false, -1);
    lane->SetArmed(armed);
}

CTrackEnvelope* CTrack::GetLaneEnvelope(int laneIndex)
{
    IAutomationLane* lane = GetAutomationLane(laneIndex);
    return lane != nullptr ? GetAutomationEnvelope(lane->GetTarget(), false) : nullptr;
}

int CTrack::GetLaneAutomationType(int laneIndex) const
{
    IAutomationLane* lane = GetAutomationLane(laneIndex);
    return lane != nullptr ? lane->GetTarget().type : GetDefaultAutomationType();
}

int CTrack::GetLaneEffectIndex(int laneIndex) const
{
    IAutomationLane* lane = GetAutomationLane(laneIndex);
    return lane != nullptr ? lane->GetTarget().effectIndex : 0;
}

int CTrack::GetLaneParameter(int laneIndex) const
{
    IAutomationLane* lane = GetAutomationLane(laneIndex);
    return lane != nullptr ? lane->GetTarget().parameter : -1;
}

TAutomationTarget CTrack::GetDefaultAutomationTarget() const
{
    return {GetDefaultAutomationType(), GetDefaultAutomationEffect(), GetDefaultAutomationParameter()};
}

void CTrack::ReattachAutomationLane(int laneIndex)
{
    IAutomationLane* lane = GetAutomationLane(laneIndex);
    if (lane == nullptr)
        return;
    lane->AttachEnvelope(GetAutomationEnvelope(lane->GetTarget(), false));
    lane->RefreshViews();
}

void CTrack::ReattachAutomationLanes(bool /*remapSendLanes*/)
{
    for (int i = 0; i < GetAutomationLaneCount(); ++i)
        ReattachAutomationLane(i);
    SyncAutomationLocks();
}

void CTrack::ApplyPendingAutomationRefresh()
{
    if (!automationRefreshPending)
        return;
    automationRefreshPending = false;
    ReattachAutomationLanes(false);
}

double CTrack::GetPlayPositionMs() const
{
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer == nullptr)
        return 0.0;
    const double time = std::max(0.0, mixer->GetPlaybackIndicatorTime() - mixer->GetLeadInTime());
    return mixer->GetTempoMap()->GetRealTime(time);
}

double CTrack::GetAutomatedVolume()
{
    CTrackEnvelope* envelope = GetVolumeEnvelope();
    return envelope != nullptr ? envelope->GetValueAtRealTimeOffset(GetPlayPositionMs()) : 1.0;
}

double CTrack::GetCurrentPan()
{
    CTrackEnvelope* envelope = GetPanEnvelope();
    return envelope != nullptr ? envelope->GetValueAtRealTimeOffset(GetPlayPositionMs()) : 0.0;
}

double CTrack::GetSendAutomationValue(std::uint32_t sendTrackID)
{
    CTrackEnvelope* envelope =
        GetAutomationEnvelope({kAutoSend, 0, static_cast<std::int32_t>(sendTrackID)}, false);
    return envelope != nullptr ? envelope->GetValueAtRealTimeOffset(GetPlayPositionMs()) : 0.0;
}

void CTrack::NotifyVolumeTouch(bool /*pressed*/) {}

void CTrack::NotifyPanTouch(bool /*pressed*/) {}

void CTrack::RefreshVolumeLock(int /*mode*/) {}
