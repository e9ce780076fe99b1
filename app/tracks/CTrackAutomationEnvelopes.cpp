// The automation envelopes of a track: creating them through the engine and
// handing them to the lanes of their target, deleting them, reading automated
// values, hand-set values reaching empty lanes, mute and solo following their
// lanes, whether a slider may be moved by hand, record-all of an effect and
// the lanes of a frozen track.
#include "AutomationServices.h"
#include "CAutomationUndo.h"
#include "CPCMAudTrack.h"
#include "CTrack.h"
#include "IAutomationLane.h"
#include "IAutomationLaneControls.h"
#include "TrackServices.h"

#include "tonehub/effects/CAudioEffect.h"
#include "tonehub/effects/CAudioEffectV2.h"
#include "tonehub/effects/CEffectChain.h"
#include "tonehub/mixer/CAutomation.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/mixer/FXSend.h"
#include "tonehub/tempo/CTrackEnvelope.h"
#include "tonehub/tempo/TempoMap.h"
#include "utilities/CUndoMgr.h"

#include "UndoSets.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>

namespace
{
bool CurrentTime(double& timeMs)
{
    IAutomationServices* services = AutomationServices();
    return services != nullptr && services->GetCurrentTime(timeMs);
}
} // namespace

// ---- engine send numbers ----

CPCMTrack* EngineFXSend(CPCMMixer* mixer, int sendNumber)
{
    if (mixer == nullptr || sendNumber < 0 || sendNumber >= mixer->GetNumberOfFXSends())
        return nullptr;
    return mixer->GetFXSend(sendNumber);
}

int EngineFXSendNumber(CPCMMixer* mixer, const CPCMTrack* sendEngineTrack)
{
    if (mixer == nullptr || sendEngineTrack == nullptr)
        return -1;
    for (int i = 0; i < mixer->GetNumberOfFXSends(); ++i)
        if (mixer->GetFXSend(i) == sendEngineTrack)
            return i;
    return -1;
}

int CTrack::SendReaderTypeOf(std::int32_t sendTrackID) const
{
    CPCMMixer* mixer = GetCurrentMixer();
    CPCMTrack* engine = GetAutomationEngineTrack();
    const int number = SendNumberOfTrackID(static_cast<std::uint32_t>(sendTrackID));
    if (mixer == nullptr || engine == nullptr || number < 0)
        return 0;
    return static_cast<int>(mixer->GetSendAutomationReaderType(engine, number));
}

// ---- values at the current time ----

double CTrack::GetAutomatedVolume()
{
    double now = 0.0;
    CTrackEnvelope* envelope = GetVolumeEnvelope();
    if (Tracks().project == nullptr || !CurrentTime(now) || envelope == nullptr)
        return 1.0;
    return envelope->GetValueAtRealTimeOffset(now);
}

double CTrack::GetCurrentPan()
{
    if (CPCMTrack* engine = GetAutomationEngineTrack())
        return engine->GetPan();
    double now = 0.0;
    CTrackEnvelope* envelope = GetPanEnvelope();
    if (envelope == nullptr || !CurrentTime(now))
        return 0.0;
    return envelope->GetValueAtRealTimeOffset(now);
}

double CTrack::GetSendAutomationValue(std::uint32_t sendTrackID, bool normalised)
{
    double now = 0.0;
    if (Tracks().project == nullptr || !CurrentTime(now))
        return 0.0;
    CTrackEnvelope* envelope = GetAutomationEnvelope({kAutoSend, 0, static_cast<std::int32_t>(sendTrackID)}, false);
    if (envelope == nullptr)
        return 0.0;
    const double value = envelope->GetValueAtRealTimeOffset(now);
    if (!normalised)
        return value;
    const double range = envelope->GetMaxValue() - envelope->GetMinValue();
    return range > 0.0 ? (value - envelope->GetMinValue()) / range : 0.0;
}

double CTrack::GetPlayPositionMs() const
{
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer == nullptr)
        return 0.0;
    double position = mixer->GetMixingMilliseconds() - mixer->GetLeadInTime();
    if (CPCMTrack* engine = GetAutomationEngineTrack())
    {
        if (engine->IsMute() == 0 && !engine->IsPastTheEnd())
        {
            engine->Lock();
            position = engine->GetTickTime() - mixer->GetLeadInTime();
            engine->Unlock();
        }
        else if (engine->GetMixTime() >= mixer->GetMixingMilliseconds())
            position = engine->GetTickTime() - mixer->GetLeadInTime();
        else
            position = mixer->GetAdjustedMixingMilliseconds();
    }
    return mixer->GetTempoMap()->GetRealTime(position);
}

// ---- creating envelopes and sharing them with the lanes ----

void CTrack::GiveEnvelopeToLanes(CTrackEnvelope* envelope, int type, const TAutomationTarget* match)
{
    for (IAutomationLane* lane : automationLanes)
    {
        if (lane == nullptr || lane->GetTarget().type != type)
            continue;
        if (match != nullptr)
        {
            const TAutomationTarget current = CurrentTargetOf(lane);
            if (type == kAutoSend ? current.effectIndex != match->effectIndex
                                  : (current.effectIndex != match->effectIndex || current.parameter != match->parameter))
                continue;
        }
        lane->AttachEnvelope(envelope);
    }
}

CTrackEnvelope* CTrack::CreateVolumeAutomation(CPCMTrack* engine)
{
    CPCMMixer* mixer = GetCurrentMixer();
    CTrackEnvelope* envelope = mixer != nullptr ? mixer->CreateVolumeAutomation(engine) : nullptr;
    if (envelope != nullptr)
        GiveEnvelopeToLanes(envelope, kAutoVolume, nullptr);
    return envelope;
}

CTrackEnvelope* CTrack::CreatePanAutomation(CPCMTrack* engine)
{
    CPCMMixer* mixer = GetCurrentMixer();
    CTrackEnvelope* envelope = mixer != nullptr ? mixer->CreatePanAutomation(engine) : nullptr;
    if (envelope != nullptr)
        GiveEnvelopeToLanes(envelope, kAutoPan, nullptr);
    return envelope;
}

CTrackEnvelope* CTrack::CreateMuteAutomation(CPCMTrack* engine)
{
    CPCMMixer* mixer = GetCurrentMixer();
    CTrackEnvelope* envelope = mixer != nullptr ? mixer->CreateMuteAutomation(engine) : nullptr;
    if (envelope != nullptr)
        GiveEnvelopeToLanes(envelope, kAutoMute, nullptr);
    return envelope;
}

CTrackEnvelope* CTrack::CreateSoloAutomation(CPCMTrack* engine)
{
    CPCMMixer* mixer = GetCurrentMixer();
    CTrackEnvelope* envelope = mixer != nullptr ? mixer->CreateSoloAutomation(engine) : nullptr;
    if (envelope != nullptr)
        GiveEnvelopeToLanes(envelope, kAutoSolo, nullptr);
    return envelope;
}

CTrackEnvelope* CTrack::CreateSendAutomation(CPCMTrack* engine, int sendNumber)
{
    CPCMMixer* mixer = GetCurrentMixer();
    CTrackEnvelope* envelope = mixer != nullptr ? mixer->CreateSendAutomation(engine, sendNumber) : nullptr;
    if (envelope != nullptr)
    {
        const TAutomationTarget match{kAutoSend, sendNumber, 0};
        GiveEnvelopeToLanes(envelope, kAutoSend, &match);
    }
    return envelope;
}

void CTrack::ShareLaneEnvelope(const TAutomationTarget& target, int exceptLane)
{
    CTrackEnvelope* envelope = GetAutomationEnvelope(target, false);
    if (envelope == nullptr)
        return;
    for (int i = 0; i < GetAutomationLaneCount(); ++i)
    {
        IAutomationLane* lane = automationLanes[static_cast<std::size_t>(i)];
        if (i == exceptLane || lane == nullptr || lane->GetBodyView() == nullptr)
            continue;
        if (CurrentTargetOf(lane) == target)
            lane->AttachEnvelope(envelope);
    }
}

bool CTrack::IsRecordingAutomation(int type) const
{
    IAutomationServices* services = AutomationServices();
    if (services == nullptr || !services->IsTransportRecording())
        return false;
    for (IAutomationLane* lane : automationLanes)
        if (lane != nullptr && lane->IsArmed() && lane->GetTarget().type == type)
            return true;
    return false;
}

bool CTrack::IsSendLaneRecording(std::uint32_t sendTrackID) const
{
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer == nullptr || mixer->Recording() == 0)
        return false;
    for (IAutomationLane* lane : automationLanes)
        if (lane != nullptr && lane->IsArmed() && lane->GetTarget().type == kAutoSend &&
            lane->GetTarget().parameter == static_cast<std::int32_t>(sendTrackID))
            return true;
    return false;
}

// ---- the audio-path track ----

CTrackEnvelope* CPCMAudTrack::CreateEffectAutomation(CPCMTrack* engine, CAudioEffect* effect, int parameter,
                                                     float defaultValue, int effectIndex, int type)
{
    CPCMMixer* mixer = GetCurrentMixer();
    auto* effectV2 = dynamic_cast<CAudioEffectV2*>(effect);
    if (mixer == nullptr || effectV2 == nullptr)
        return nullptr;
    const int chainKind = type == kAutoEffect ? 2 : type == kAutoInstrument ? 0 : type == kAutoInstrumentEffect ? 1 : 3;
    CTrackEnvelope* envelope =
        mixer->CreateAutomation(engine, effectV2, chainKind, static_cast<unsigned>(parameter), defaultValue);
    if (envelope != nullptr)
    {
        const TAutomationTarget match{type, effectIndex, parameter};
        GiveEnvelopeToLanes(envelope, type, &match);
    }
    return envelope;
}

bool CPCMAudTrack::DeleteAutomation(CPCMTrack* engine, CTrackEnvelope* envelope)
{
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer == nullptr || envelope == nullptr)
        return false;
    for (IAutomationLane* lane : automationLanes)
        if (lane != nullptr && lane->GetEnvelope() == envelope)
            lane->AttachEnvelope(nullptr);
    const bool deleted = mixer->DeleteAutomation(engine, envelope);
    UpdateAutomationButton();
    return deleted;
}

bool CPCMAudTrack::DeleteEnvelope(CTrackEnvelope* envelope) { return DeleteAutomation(engineTrack, envelope); }

void CPCMAudTrack::DeleteAutomationObject(CAutomation* automation)
{
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer == nullptr || automation == nullptr)
        return;
    for (IAutomationLane* lane : automationLanes)
        if (lane != nullptr && lane->GetEnvelope() == automation->envelope)
            lane->AttachEnvelope(nullptr);
    mixer->DeleteAutomationObject(automation);
}

bool CPCMAudTrack::IsEnvelopeUnused(CTrackEnvelope* envelope, int exceptLane) const
{
    if (envelope == nullptr || !envelope->IsDefault() || envelope->GetCustomFlag())
        return false;
    for (int i = 0; i < GetAutomationLaneCount(); ++i)
        if (i != exceptLane && automationLanes[static_cast<std::size_t>(i)] != nullptr &&
            automationLanes[static_cast<std::size_t>(i)]->GetEnvelope() == envelope)
            return false;
    return true;
}

void CPCMAudTrack::RepaintLanesFor(const TAutomationTarget& target)
{
    for (IAutomationLane* lane : automationLanes)
        if (lane != nullptr && CurrentTargetOf(lane) == target)
            if (juce::Component* view = lane->GetBodyView())
                view->repaint();
}

bool CPCMAudTrack::ShowValueInLanes(const TAutomationTarget& target, double value)
{
    CPCMMixer* mixer = GetCurrentMixer();
    const bool recording = mixer != nullptr && mixer->Recording() != 0;
    IAutomationServices* services = AutomationServices();
    if (recording && services != nullptr && services->IsAutomationRecordingOn())
        return false;
    if (recording)
        if (CAudioEffect* effect = GetAutomatedEffect(target.type, target.effectIndex))
            if (effect->InRecordAllAutomationMode())
                return false;
    bool shown = false;
    bool firstSeen = false;
    for (std::size_t i = 0; i < automationLanes.size(); ++i)
    {
        IAutomationLane* lane = automationLanes[i];
        if (lane == nullptr || !(CurrentTargetOf(lane) == target))
            continue;
        IAutomationLaneControls* controls = LaneControls(lane);
        if (controls != nullptr && controls->IsWriting())
            return false;
        if (!firstSeen)
        {
            firstSeen = true;
            for (std::size_t j = i + 1; j < automationLanes.size(); ++j)
            {
                IAutomationLane* later = automationLanes[j];
                IAutomationLaneControls* laterControls = LaneControls(later);
                if (later != nullptr && laterControls != nullptr && CurrentTargetOf(later) == target &&
                    laterControls->IsWriting())
                    return false;
            }
        }
        if (controls != nullptr)
            controls->SetShownValue(value);
        shown = true;
    }
    return shown;
}

namespace
{
// The first armed lane of a type, with its envelope's value at the play position (inverted).
IAutomationLane* FirstArmedLane(const std::vector<IAutomationLane*>& lanes, int type)
{
    for (IAutomationLane* lane : lanes)
        if (lane != nullptr && lane->IsArmed() && lane->GetTarget().type == type)
            return lane;
    return nullptr;
}
} // namespace

bool CPCMAudTrack::ReadSwitchFromLane(int type, bool& on)
{
    IAutomationLane* lane = FirstArmedLane(automationLanes, type);
    CTrackEnvelope* envelope = lane != nullptr ? lane->GetEnvelope() : nullptr;
    if (envelope == nullptr)
        return false;
    const double position = GetPlayPositionMs();
    const double value = envelope->InvertValue(envelope->GetValueAtRealTimeOffset(position));
    if (IAutomationLaneControls* controls = LaneControls(lane))
        controls->RecordValueAt(value, position);
    on = value == envelope->GetMaxValue();
    return true;
}

void CPCMAudTrack::UpdateMuteFromAutomation()
{
    bool muted = false;
    if (!ReadSwitchFromLane(kAutoMute, muted))
        return;
    if (IAutomationViewControls* views = AutomationViewControls())
        views->ShowMuteFromAutomation(*this, muted);
    UpdateColors(false);
}

void CPCMAudTrack::UpdateSoloFromAutomation()
{
    bool solo = false;
    if (!ReadSwitchFromLane(kAutoSolo, solo))
        return;
    if (IAutomationViewControls* views = AutomationViewControls())
        views->ShowSoloFromAutomation(*this, solo);
}

bool CPCMAudTrack::CanEditVolume() const
{
    IAutomationViewControls* views = AutomationViewControls();
    if (views == nullptr || !views->HasVolumeSlider(*this) || GetCurrentMixer() == nullptr)
        return false;
    if (!volumeLocked)
        return true;
    bool seen = false;
    for (IAutomationLane* lane : automationLanes)
    {
        if (lane == nullptr || lane->GetTarget().type != kAutoVolume)
            continue;
        seen = true;
        IAutomationLaneControls* controls = LaneControls(lane);
        const bool writing = controls != nullptr && controls->IsWriting();
        if (writing && lane->IsArmed())
            return true;
        if (!writing && (lane->GetEnvelope() == nullptr || lane->GetEnvelope()->IsDefault()))
            return true;
    }
    if (seen)
        return false;
    CTrackEnvelope* envelope = engineTrack != nullptr ? engineTrack->VolumeAutomationEnvelope() : nullptr;
    return envelope == nullptr || envelope->IsDefault();
}

bool CPCMAudTrack::CanEditPan() const
{
    IAutomationViewControls* views = AutomationViewControls();
    if (views == nullptr || !views->HasPanSlider(*this) || GetCurrentMixer() == nullptr)
        return false;
    if (!panLocked)
        return true;
    for (IAutomationLane* lane : automationLanes)
    {
        if (lane == nullptr || lane->GetTarget().type != kAutoPan)
            continue;
        IAutomationLaneControls* controls = LaneControls(lane);
        const bool writing = controls != nullptr && controls->IsWriting();
        if (writing && lane->IsArmed())
            return true;
        if (!writing && (lane->GetEnvelope() == nullptr || lane->GetEnvelope()->IsDefault()))
            return true;
    }
    CTrackEnvelope* envelope = engineTrack != nullptr ? engineTrack->PanAutomationEnvelope() : nullptr;
    return envelope == nullptr || envelope->IsDefault();
}

bool CPCMAudTrack::CanEditSendLevel(std::uint32_t sendTrackID) const
{
    if (sendTrackID == 0 || automationLanes.empty())
        return true;
    bool seen = false;
    for (IAutomationLane* lane : automationLanes)
    {
        if (lane == nullptr || lane->GetTarget().type != kAutoSend ||
            lane->GetTarget().parameter != static_cast<std::int32_t>(sendTrackID))
            continue;
        seen = true;
        IAutomationLaneControls* controls = LaneControls(lane);
        CTrackEnvelope* envelope = lane->GetEnvelope();
        if (lane->GetBodyView() == nullptr || envelope == nullptr || !envelope->GetCustomFlag())
            return true;
        if (controls != nullptr && ((controls->IsWriting() && lane->IsArmed()) || controls->ShowsHandValue()))
            return true;
    }
    return !seen;
}

void CPCMAudTrack::PinValueBeforePlayPosition(int type)
{
    for (IAutomationLane* lane : automationLanes)
    {
        IAutomationLaneControls* controls = LaneControls(lane);
        if (lane != nullptr && controls != nullptr && lane->GetTarget().type == type && controls->IsWriting())
        {
            controls->PinValueAt(GetPlayPositionMs() - 1.0);
            return;
        }
    }
}

void CPCMAudTrack::PinVolumeBeforePlayPosition() { PinValueBeforePlayPosition(kAutoVolume); }

void CPCMAudTrack::PinPanBeforePlayPosition() { PinValueBeforePlayPosition(kAutoPan); }

void CPCMAudTrack::SetEffectRecordAll(CAudioEffect* effect, bool on)
{
    if (effect == nullptr || effect->InRecordAllAutomationMode() == on)
        return;
    const bool before = effect->InRecordAllAutomationMode();
    effect->SetRecordAllAutomationMode(on);
    TEnvPointInfo was;
    was.ownerTrackID = GetTrackID();
    was.type = GetEffectAutomationType(effect);
    was.effectIndex = GetEffectIndex(effect);
    was.flag = before;
    TEnvPointInfo now = was;
    now.flag = on;
    AddAutomationRecord(9, was, now);
}

void CPCMAudTrack::SetLanesFrozen(bool frozenNow, bool withUndo)
{
    for (int i = 0; i < GetAutomationLaneCount(); ++i)
    {
        IAutomationLane* lane = automationLanes[static_cast<std::size_t>(i)];
        IAutomationLaneControls* controls = LaneControls(lane);
        if (lane == nullptr)
            continue;
        if (frozenNow && lane->IsArmed())
        {
            if (controls != nullptr && controls->IsWriting())
                controls->CancelWriting();
            lane->SetArmed(false);
            if (controls != nullptr)
            {
                controls->ShowArmButton(false);
                controls->LayoutSlider();
            }
            if (withUndo)
                AddLaneUndo(8, 0.0, 0.0, 0.0, 0.0, i, false, -1);
        }
        if (controls != nullptr)
        {
            controls->EnableBody(!frozenNow || lane->GetTarget().type == kAutoSend);
            controls->EnableArmAndLock(!frozenNow);
        }
    }
}

double CTrack::EngineSendLevel(std::uint32_t sendTrackID, bool current) const
{
    CPCMMixer* mixer = GetCurrentMixer();
    CPCMTrack* engine = GetAutomationEngineTrack();
    const int number = SendNumberOfTrackID(sendTrackID);
    if (mixer == nullptr || engine == nullptr || number < 0)
        return 0.0;
    FXSend* send = mixer->GetSendInfo(engine, number);
    if (send == nullptr)
        return 0.0;
    return current ? send->currentLevel : send->level;
}

void CTrack::AddAutomationRecord(int recordKind, const TEnvPointInfo& before, const TEnvPointInfo& after)
{
    if (Tracks().projectServices != nullptr && Tracks().projectServices->IsLoading())
        return;
    CAutomationUndo record(recordKind, before, after);
    TrackUndoManager().AddUndoNode(record);
    UpdateAutomationButton();
}
