// Automation recording on a track (slider touches, effect parameters written
// into lanes) and the small lane operations other parts rely on.
#include "AutomationServices.h"
#include "CAutomationUndo.h"
#include "CTrack.h"
#include "IAutomationLane.h"
#include "IAutomationLaneControls.h"
#include "TrackServices.h"

#include "CProject.h"

#include "fileutil/Log.h"
#include "tonehub/effects/CAudioEffect.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/tempo/CTrackEnvelope.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
int RecordMode() { return Tracks().project != nullptr ? Tracks().project->GetAutomationMode() : 0; }

bool MixerRecording()
{
    CPCMMixer* mixer = GetCurrentMixer();
    return mixer != nullptr && mixer->Recording() != 0;
}

void RepaintLane(IAutomationLane* lane, bool header)
{
    if (header)
        if (juce::Component* view = lane->GetHeaderView())
            view->repaint();
    if (juce::Component* view = lane->GetBodyView())
        view->repaint();
}
} // namespace

void CTrack::TouchFirstArmedLane(int type, bool pressed)
{
    for (IAutomationLane* lane : automationLanes)
    {
        if (lane == nullptr || !lane->IsArmed() || lane->GetTarget().type != type)
            continue;
        IAutomationLaneControls* controls = LaneControls(lane);
        if (controls != nullptr && controls->IsWriting())
        {
            if (pressed)
                controls->OnSliderDownDuringRecording(GetPlayPositionMs());
            else
                controls->OnSliderUpDuringRecording(GetPlayPositionMs());
        }
        return;
    }
}

void CTrack::NotifyVolumeTouch(bool pressed)
{
    if (!MixerRecording())
        return;
    LogFmtA("CTrack::NotifyVolumeTouch %d\n", pressed ? 1 : 0);
    TouchFirstArmedLane(kAutoVolume, pressed);
}

void CTrack::NotifyPanTouch(bool pressed)
{
    if (!MixerRecording())
        return;
    LogFmtA("CTrack::NotifyPanTouch %d\n", pressed ? 1 : 0);
    if (RecordMode() != 1)
        return;
    TouchFirstArmedLane(kAutoPan, pressed);
}

void CTrack::RecordEffectParameter(CAudioEffect* effect, int parameter, double value)
{
    if (effect == nullptr)
        return;
    if (!automationShown && !AutomationInBody())
        ShowAutomation(true, true, true);

    IAutomationLane* lane = nullptr;
    for (IAutomationLane* candidate : automationLanes)
    {
        IAutomationLaneControls* controls = LaneControls(candidate);
        if (candidate != nullptr && controls != nullptr && controls->GetEffect() == effect &&
            candidate->GetTarget().parameter == parameter)
        {
            lane = candidate;
            break;
        }
    }
    if (lane == nullptr)
    {
        DeleteRemovedLanes();
        lane = CreateAutomationLane(GetAutomationLaneCount() - 1, true, true, true, 0, 0, -1);
        if (lane == nullptr)
            return;
        const int index = FindAutomationLaneIndex(lane->GetLaneID());
        if (index < 0)
            return;
        const TAutomationTarget target{GetEffectAutomationType(effect), GetEffectIndex(effect), parameter};
        const bool existed = GetAutomationEnvelope(target, false) != nullptr;
        SetAutomationLaneTarget(index, target, true, false, true);
        if (!existed && GetAutomationEnvelope(target, false) != nullptr)
        {
            TEnvPointInfo state;
            state.ownerTrackID = trackID;
            state.type = target.type;
            state.effectIndex = target.effectIndex;
            state.parameter = target.parameter;
            CTrackEnvelopePoint point;
            state.SetPoint(&point);
            state.flag = true;
            AddAutomationRecord(10, state, state);
        }
        CTrackEnvelope* envelope = lane->GetEnvelope();
        CTrackEnvelopePoint* first = envelope != nullptr ? envelope->GetPointAtIndex(0) : nullptr;
        if (first != nullptr && first->Value != value)
        {
            CTrackEnvelopePoint old(*first);
            CTrackEnvelopePoint replacement;
            replacement.Time = 0.0;
            replacement.Value = value;
            replacement.PivotX = 0.5;
            replacement.PivotY = 0.5;
            replacement.UniqueID = old.UniqueID;
            envelope->Edit(replacement);
            TEnvPointInfo before;
            before.ownerTrackID = trackID;
            before.type = target.type;
            before.effectIndex = target.effectIndex;
            before.parameter = target.parameter;
            before.laneID = lane->GetLaneID();
            before.laneIndex = index;
            TEnvPointInfo after = before;
            before.SetPoint(&old);
            after.SetPoint(&replacement);
            AddAutomationChangeUndo(2, before, after);
        }
    }
    IAutomationLaneControls* controls = LaneControls(lane);
    if (!lane->IsArmed())
    {
        lane->SetArmed(true);
        if (controls != nullptr)
        {
            controls->ShowArmButton(true);
            controls->LayoutSlider();
            CPCMMixer* mixer = GetCurrentMixer();
            if (lane->GetHeaderView() != nullptr && lane->GetHeaderView()->isVisible() && mixer != nullptr &&
                mixer->Playing() != 0)
                controls->UpdateKnobFromEnvelope();
        }
    }
    AddLaneUndo(7, 0.0, 0.0, 0.0, 0.0, FindAutomationLaneIndex(lane->GetLaneID()), false, -1);
    if (controls == nullptr)
        return;
    controls->SetEffect(effect, effect->ID());
    const double position = GetPlayPositionMs();
    lane->StartPass(position, RecordMode());
    if (controls->IsWriting() && controls->GetEffect() == effect && lane->GetTarget().parameter == parameter)
        controls->RecordValueAt(value, position);
}

void CTrack::ApplyPendingAutomationRefresh()
{
    if (!automationRefreshPending)
        return;
    for (IAutomationLane* lane : automationLanes)
    {
        if (lane == nullptr || lane->GetBodyView() == nullptr)
            continue;
        if (IAutomationLaneControls* controls = LaneControls(lane))
            controls->ApplyLock();
        lane->GetBodyView()->repaint();
    }
    UpdateAutomationButton();
    automationRefreshPending = false;
}

void CTrack::DetachLaneEnvelopes()
{
    for (IAutomationLane* lane : automationLanes)
        if (lane != nullptr && lane->GetBodyView() != nullptr)
            lane->AttachEnvelope(nullptr);
}

void CTrack::RepaintLanesOfEnvelope(CTrackEnvelope* envelope)
{
    for (IAutomationLane* lane : automationLanes)
        if (lane != nullptr && envelope != nullptr && lane->GetEnvelope() == envelope)
            RepaintLane(lane, true);
}

void CTrack::RepaintSameTargetLanes(IAutomationLane* lane)
{
    if (lane == nullptr)
        return;
    const TAutomationTarget target = CurrentTargetOf(lane);
    for (IAutomationLane* other : automationLanes)
        if (other != nullptr && other != lane && CurrentTargetOf(other) == target)
            RepaintLane(other, false);
}

void CTrack::UpdateLaneRemoveButton()
{
    const bool enabled = GetAutomationLaneCount() > 1;
    if (IAutomationViewControls* views = AutomationViewControls())
        views->SetHideLaneButton(*this, enabled);
}

void CTrack::BoostSelectedAutomation(double amount, bool flag)
{
    for (int i = 0; i < GetAutomationLaneCount(); ++i)
    {
        IAutomationLane* lane = automationLanes[static_cast<std::size_t>(i)];
        IAutomationLaneControls* controls = LaneControls(lane);
        if (lane == nullptr || controls == nullptr)
            continue;
        const int type = lane->GetTarget().type;
        if (frozen && type != kAutoSend)
            continue;
        const double share = type == kAutoVolume || type == kAutoPan ? amount / 2.0 : amount;
        if (!controls->GetSelectedRanges().empty())
            controls->Boost(share, i, flag);
    }
}

bool CTrack::HasSelectedAutomation() const
{
    for (IAutomationLane* lane : automationLanes)
    {
        auto* controls = dynamic_cast<const IAutomationLaneControls*>(lane);
        if (lane == nullptr || controls == nullptr || (frozen && lane->GetTarget().type != kAutoSend))
            continue;
        if (!controls->GetSelectedRanges().empty())
            return true;
    }
    return false;
}

bool CTrack::IsShownAutomationLane(const IAutomationLane* lane) const
{
    for (std::size_t i = 0; i < automationLanes.size(); ++i)
        if (automationLanes[i] == lane)
            return automationShown || (i == 0 && AutomationInBody());
    return false;
}

bool CTrack::IsPanDrivenByAutomation()
{
    IAutomationServices* services = AutomationServices();
    if (services != nullptr && services->IsTransportRecording())
        for (IAutomationLane* lane : automationLanes)
            if (lane != nullptr && lane->IsArmed() && lane->GetTarget().type == kAutoPan)
                return true;
    if (!panLocked)
        return false;
    CTrackEnvelope* envelope = GetPanEnvelope();
    return envelope != nullptr && envelope->HasBeenEdited();
}

bool CTrack::IsSendDrivenByAutomation(std::uint32_t sendTrackID)
{
    if (IsSendLaneRecording(sendTrackID))
        return true;
    CTrackEnvelope* envelope = GetAutomationEnvelope({kAutoSend, 0, static_cast<std::int32_t>(sendTrackID)}, false);
    return envelope != nullptr && envelope->GetCustomFlag();
}

bool CTrack::IsRecordingEnvelope(const CTrackEnvelope* envelope) const
{
    IAutomationServices* services = AutomationServices();
    if (envelope == nullptr || services == nullptr || !services->IsTransportRecording() ||
        !services->IsAutomationRecordingOn())
        return false;
    for (IAutomationLane* lane : automationLanes)
        if (lane != nullptr && lane->IsArmed() && lane->GetEnvelope() == envelope)
            return true;
    return false;
}
