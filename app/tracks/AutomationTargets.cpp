// The automation targets of a track with a sound path: their names, the engine
// envelope behind each, pointing a lane at a target with undo, and the
// track-wide operations over all targets (any automation, listing, values at
// a time, pinning, deleting everything).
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
#include "tonehub/tempo/TempoEnvelope.h"
#include "utilities/KeyText.h"

#include "UndoSets.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
bool IsEffectType(int type) { return type >= kAutoEffect && type <= kAutoInstrumentEffect; }

// Volume, pan, mute, solo and tempo have one envelope each: their type names them.
bool SameAutomationTarget(const TAutomationTarget& a, const TAutomationTarget& b)
{
    if (a.type != b.type)
        return false;
    if (IsEffectType(a.type))
        return a.effectIndex == b.effectIndex && a.parameter == b.parameter;
    if (a.type == kAutoSend)
        return a.parameter == b.parameter;
    return true;
}

CAudioEffectV2* EffectAt(CEffectChain* chain, int position)
{
    if (chain == nullptr || position < 0 || position >= chain->NumEffects())
        return nullptr;
    return dynamic_cast<CAudioEffectV2*>(chain->GetEffect(position));
}

// The parameter's name; "ALRC_Param" and the number when the effect gives an empty one.
std::string ParameterName(CAudioEffectV2* effect, int parameter, bool& named)
{
    const char* raw = effect->GetAutoParameterName(parameter);
    named = raw != nullptr;
    if (raw == nullptr)
        return {};
    if (raw[0] != 0)
        return raw;
    char text[600];
    std::snprintf(text, sizeof text, "%s %d", LoadKeyText("ALRC_Param").c_str(), parameter);
    return text;
}
} // namespace

std::string CTrack::CollectionEffectName(CAudioEffect* effect)
{
    std::string name;
    if (IAutomationServices* services = AutomationServices(); services != nullptr && effect != nullptr)
        if (services->GetPluginName(effect->GetEffectGUID(), name))
            return name.substr(0, 511);
    return {};
}

std::string CTrack::EffectDisplayName(CAudioEffect* effect)
{
    if (effect == nullptr)
        return {};
    const std::string name = CollectionEffectName(effect);
    if (!name.empty())
        return name;
    const char* own = effect->GetEffectName();
    return own != nullptr ? own : "";
}

// ---- names ----

bool CPCMAudTrack::GetAutomationTargetName(char* out, int size, const TAutomationTarget& target, bool withEffectName,
                                           bool sendByTrackID) const
{
    if (out == nullptr || size <= 0)
        return false;
    out[0] = 0;
    auto put = [&](const std::string& text) {
        std::snprintf(out, static_cast<size_t>(size), "%s", text.c_str());
        return out[0] != 0;
    };
    switch (target.type)
    {
    case kAutoVolume:
        return put(LoadKeyText(IsMasterTrack() ? "TLA_MasterVolume" : "TLA_Volume"));
    case kAutoPan:
        return put(LoadKeyText("TLA_Pan"));
    case kAutoMute:
        return put(LoadKeyText("TLA_Mute"));
    case kAutoSolo:
        return put(LoadKeyText("TLA_Solo"));
    case kAutoTempo:
        return put(LoadKeyText("TLA_Tempo"));
    case kAutoEffect:
    case kAutoInstrument:
    case kAutoInstrumentEffect: {
        CAudioEffectV2* effect =
            EffectAt(const_cast<CPCMAudTrack*>(this)->GetEffectChainForTarget(target.type), target.effectIndex);
        if (effect == nullptr)
            return false;
        const std::string effectName = EffectDisplayName(effect);
        bool named = false;
        const std::string parameterName = ParameterName(effect, target.parameter, named);
        char text[1200];
        if (!parameterName.empty())
        {
            if (withEffectName)
                std::snprintf(text, sizeof text, "%s [%s]", parameterName.c_str(), effectName.c_str());
            else
                std::snprintf(text, sizeof text, "%s", parameterName.c_str());
        }
        else if (withEffectName)
            std::snprintf(text, sizeof text, "%s - (%d)", effectName.c_str(), target.parameter);
        else
            std::snprintf(text, sizeof text, "(%d)", target.parameter);
        return put(text);
    }
    case kAutoSend: {
        int number = target.parameter;
        if (sendByTrackID)
        {
            number = SendNumberOfTrackID(static_cast<std::uint32_t>(target.parameter));
            if (number < 0)
                return false;
        }
        CTrack* sendTrack = FindSendTrackByNumber(number);
        if (sendTrack == nullptr)
            return false;
        return FormatSendTrackLabel(*sendTrack, out, size) && out[0] != 0;
    }
    default:
        return false;
    }
}

// ---- envelopes of targets ----

std::int32_t CPCMAudTrack::GetTargetEffectID(int type, int effectIndex) const
{
    if (type != kAutoEffect)
        return -1;
    CAudioEffect* effect = EffectAt(const_cast<CPCMAudTrack*>(this)->GetEffectChain(), effectIndex);
    return effect != nullptr ? effect->ID() : -1;
}

CTrackEnvelope* CPCMAudTrack::GetAutomationEnvelope(const TAutomationTarget& target, bool create)
{
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer == nullptr)
        return nullptr;
    switch (target.type)
    {
    case kAutoVolume: {
        CTrackEnvelope* envelope = GetVolumeEnvelope();
        return envelope == nullptr && create ? CreateVolumeAutomation(engineTrack) : envelope;
    }
    case kAutoPan: {
        CTrackEnvelope* envelope = GetPanEnvelope();
        return envelope == nullptr && create && HasPanControl() ? CreatePanAutomation(engineTrack) : envelope;
    }
    case kAutoMute: {
        CTrackEnvelope* envelope = mixer->GetMuteAutomation(engineTrack);
        return envelope == nullptr && create ? CreateMuteAutomation(engineTrack) : envelope;
    }
    case kAutoSolo: {
        CTrackEnvelope* envelope = mixer->GetSoloAutomation(engineTrack);
        return envelope == nullptr && create ? CreateSoloAutomation(engineTrack) : envelope;
    }
    case kAutoEffect:
    case kAutoInstrument:
    case kAutoInstrumentEffect: {
        CAudioEffectV2* effect = EffectAt(GetEffectChainForTarget(target.type), target.effectIndex);
        if (effect == nullptr || target.parameter < 0)
            return nullptr;
        CTrackEnvelope* envelope = mixer->GetAutomation(engineTrack, effect, static_cast<unsigned>(target.parameter));
        if (envelope == nullptr && create)
            envelope = CreateEffectAutomation(
                engineTrack, effect, target.parameter,
                static_cast<float>(mixer->GetDefaultAutomationValue(effect, static_cast<unsigned>(target.parameter))),
                target.effectIndex, target.type);
        return envelope;
    }
    case kAutoSend: {
        const int number = SendNumberOfTrackID(static_cast<std::uint32_t>(target.parameter));
        if (number < 0)
            return nullptr;
        CTrackEnvelope* envelope = mixer->GetSendAutomation(engineTrack, number);
        if (envelope == nullptr && create && engineTrack != nullptr)
            envelope = CreateSendAutomation(engineTrack, number);
        return envelope;
    }
    default:
        return nullptr;
    }
}

// ---- pointing a lane at a target ----

void CPCMAudTrack::SetAutomationLaneTarget(int laneIndex, const TAutomationTarget& target, bool withUndo, bool force,
                                           bool create)
{
    IAutomationLane* lane = GetAutomationLane(laneIndex);
    const bool supported = SupportsLaneTargetType(target.type);
    int oldType = -1;
    if (lane != nullptr && supported)
    {
        const TAutomationTarget old = CurrentTargetOf(lane);
        oldType = old.type;
        CTrackEnvelope* oldEnvelope = GetAutomationEnvelope(old, false);
        const bool same = SameAutomationTarget(old, target);
        if (!(same && lane->GetEnvelope() != nullptr && !force))
        {
            TEnvPointInfo before;
            if (withUndo)
            {
                before.ownerTrackID = GetTrackID();
                before.type = old.type;
                before.effectIndex = old.effectIndex;
                before.parameter = old.parameter;
                before.laneIndex = laneIndex;
                before.laneID = lane->GetLaneID();
                before.armed = lane->IsArmed();
                before.sendReaderType = old.type == kAutoSend ? SendReaderTypeOf(old.parameter) : 0;
            }
            bool deleted = false;
            if (oldEnvelope != nullptr && !same && IsEnvelopeUnused(oldEnvelope, laneIndex))
            {
                bool heldElsewhere = false;
                for (int i = 0; i < GetAutomationLaneCount(); ++i)
                    if (i != laneIndex && automationLanes[static_cast<std::size_t>(i)]->GetEnvelope() == oldEnvelope)
                        heldElsewhere = true;
                if (!heldElsewhere)
                {
                    lane->AttachEnvelope(nullptr);
                    deleted = DeleteAutomation(engineTrack, oldEnvelope);
                }
            }
            IAutomationLaneControls* controls = LaneControls(lane);
            if (controls != nullptr && controls->IsWriting() && lane->IsArmed() && !same)
                controls->CancelWriting();
            lane->SetTarget(target);
            if (engineTrack != nullptr || IsMasterTrack())
                lane->AttachEnvelope(GetAutomationEnvelope(target, create));
            if (deleted)
                ShareLaneEnvelope(old, laneIndex);
            if (withUndo)
            {
                TEnvPointInfo after = before;
                after.type = target.type;
                after.effectIndex = target.effectIndex;
                after.parameter = target.parameter;
                after.sendReaderType = target.type == kAutoSend ? SendReaderTypeOf(target.parameter) : 0;
                // Applying kind 3 points the lane at the other state's target: undo gives the old one.
                AddAutomationRecord(3, after, before);
            }
            if (controls != nullptr)
            {
                if (IsEffectType(target.type))
                    controls->SetEffect(GetAutomatedEffect(target.type, target.effectIndex),
                                        std::max(0, GetTargetEffectID(target.type, target.effectIndex)));
                char name[1024];
                GetAutomationTargetName(name, sizeof name, target, true, true);
                controls->SetTargetText(juce::String::fromUTF8(name));
            }
        }
    }
    UpdateAutomationLaneHeader(laneIndex);
    if (AutomationInBody() && laneIndex == 0 && lane != nullptr)
        if (juce::Component* view = lane->GetBodyView())
            view->repaint();
    if (target.type == kAutoTempo || oldType == kAutoTempo)
        if (IAutomationServices* services = AutomationServices())
            services->UpdateSelectionOverlays();
}

bool CPCMAudTrack::SupportsLaneTargetType(int type) const
{
    return type == kAutoVolume || type == kAutoPan || type == kAutoEffect || type == kAutoSend || type == kAutoMute ||
           type == kAutoSolo || type == kAutoTempo;
}

void CPCMAudTrack::SetAutomationLaneEffectTarget(int laneIndex, CAudioEffect* effect, int parameter)
{
    CEffectChain* chain = GetEffectChain();
    const int position = chain != nullptr && effect != nullptr ? chain->GetEffectsIndex(effect) : -1;
    SetAutomationLaneTarget(laneIndex, {kAutoEffect, position, parameter}, true, false, true);
}

void CPCMAudTrack::RetargetAutomationLanes()
{
    if (!automationShown)
        return;
    for (int i = 0; i < GetAutomationLaneCount(); ++i)
        SetAutomationLaneTarget(i, CurrentTargetOf(automationLanes[static_cast<std::size_t>(i)]), false, false, true);
}

int CPCMAudTrack::FindEffectAutomationLane(std::int32_t effectID, int parameter) const
{
    const int position = GetEffectIndexByID(effectID);
    if (position < 0)
        return -1;
    for (int i = 0; i < GetAutomationLaneCount(); ++i)
    {
        IAutomationLane* lane = automationLanes[static_cast<std::size_t>(i)];
        if (lane != nullptr && lane->GetTarget().type == kAutoEffect && CurrentEffectIndexOf(lane) == position &&
            lane->GetTarget().parameter == parameter)
            return i;
    }
    return -1;
}

void CPCMAudTrack::UpdateAutomationLaneHeader(int laneIndex)
{
    IAutomationLane* lane = GetAutomationLane(laneIndex);
    IAutomationLaneControls* controls = LaneControls(lane);
    if (lane == nullptr || controls == nullptr)
        return;
    const TAutomationTarget target = lane->GetTarget();
    if (target.type != kAutoSend)
    {
        controls->ShowSendControls(false, kSendNone);
        return;
    }
    IAutomationLane* first = GetAutomationLane(0);
    juce::Component* firstHeader = first != nullptr ? first->GetHeaderView() : nullptr;
    const bool fits = firstHeader == nullptr || firstHeader->getHeight() >= controls->GetKnobHeight();
    CPCMMixer* mixer = GetCurrentMixer();
    const int number = SendNumberOfTrackID(static_cast<std::uint32_t>(target.parameter));
    FXSend* send = nullptr;
    if (mixer != nullptr && engineTrack != nullptr && number >= 0)
    {
        send = mixer->GetSendInfo(engineTrack, number);
        if (send == nullptr)
            send = mixer->CreateSendInfo(engineTrack, number, static_cast<TAudioReaderType>(kSendPostFader));
    }
    const int tap = send != nullptr ? static_cast<int>(send->type) : kSendNone;
    controls->ShowSendControls(fits, tap);
    if (!fits)
        return;
    CTrackEnvelope* envelope = lane->GetEnvelope();
    double level = send != nullptr ? send->level : 0.0;
    if (envelope != nullptr && envelope->GetNumPoints() > 0 && controls->ShowsHandValue())
        level = controls->GetHandValue();
    controls->ShowKnob(level / 2.0, true);
}

void CPCMAudTrack::ShowAutomation(bool show, bool withUndo, bool newSet)
{
    CTrack::ShowAutomation(show, withUndo, newSet);
    if (show)
        for (int i = 0; i < GetAutomationLaneCount(); ++i)
            UpdateAutomationLaneHeader(i);
}

// ---- all targets ----

bool CPCMAudTrack::HasAutomation() const
{
    auto* self = const_cast<CPCMAudTrack*>(this);
    CPCMMixer* mixer = GetCurrentMixer();
    for (CTrackEnvelope* envelope : {self->GetVolumeEnvelope(), self->GetPanEnvelope()})
        if (envelope != nullptr && !envelope->IsDefault())
            return true;
    if (mixer == nullptr || engineTrack == nullptr)
        return false;
    for (int i = 0; i < mixer->NumAutomations(engineTrack); ++i)
        if (CAutomation* automation = mixer->GetAutomationByTrack(engineTrack, i))
            if (automation->envelope != nullptr && !automation->envelope->IsDefault())
                return true;
    for (int n = 0; n < mixer->GetNumberOfFXSends(); ++n)
        if (CTrackEnvelope* envelope = mixer->GetSendAutomation(engineTrack, n))
            if (!envelope->IsDefault())
                return true;
    return false;
}

bool CPCMAudTrack::HasAutomationFor(const TAutomationTarget& target, bool sendByTrackID) const
{
    auto* self = const_cast<CPCMAudTrack*>(this);
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer == nullptr)
        return false;
    switch (target.type)
    {
    case kAutoVolume:
    case kAutoPan:
    case kAutoMute:
    case kAutoSolo: {
        CTrackEnvelope* envelope = self->GetAutomationEnvelope(target, false);
        return envelope != nullptr && !envelope->IsDefault();
    }
    case kAutoSend: {
        const int number =
            sendByTrackID ? SendNumberOfTrackID(static_cast<std::uint32_t>(target.parameter)) : target.parameter;
        if (number < 0 || engineTrack == nullptr)
            return false;
        CTrackEnvelope* envelope = mixer->GetSendAutomation(engineTrack, number);
        return envelope != nullptr && !envelope->IsDefault();
    }
    case kAutoTempo:
        return IsMasterTrack() && mixer->GetTempoAutomation() != nullptr &&
               mixer->GetTempoAutomation()->GetNumPoints() > 1;
    default: {
        CAudioEffectV2* effect = EffectAt(self->GetEffectChainForTarget(target.type), target.effectIndex);
        if (effect == nullptr || target.parameter < 0)
            return false;
        CTrackEnvelope* envelope = mixer->GetAutomation(engineTrack, effect, static_cast<unsigned>(target.parameter));
        return envelope != nullptr && !envelope->IsDefault();
    }
    }
}

std::vector<std::pair<TAutomationTarget, CTrackEnvelope*>> CPCMAudTrack::GetAutomationTargetEnvelopes(bool onlyDefault)
{
    std::vector<std::pair<TAutomationTarget, CTrackEnvelope*>> list;
    auto add = [&](const TAutomationTarget& target) {
        CTrackEnvelope* envelope = GetAutomationEnvelope(target, false);
        if (envelope != nullptr && (!onlyDefault || envelope->IsDefault()))
            list.emplace_back(target, envelope);
    };
    for (int type = kAutoVolume; type <= kAutoTempo; ++type)
    {
        if (type == kAutoInstrument || type == kAutoInstrumentEffect)
            continue;
        if (type == kAutoEffect)
        {
            CEffectChain* chain = GetEffectChain();
            for (int e = 0; chain != nullptr && e < chain->NumEffects(); ++e)
                if (CAudioEffectV2* effect = EffectAt(chain, e); effect != nullptr && effect->GetEffectMajorVersion() >= 2)
                    for (int p = 0; p < effect->GetNumAutoParameters(); ++p)
                        add({kAutoEffect, e, p});
        }
        else if (type == kAutoSend)
        {
            if (ITrackList* tracks = Tracks().trackList)
                for (int i = 0; i < tracks->GetTrackCount(); ++i)
                    if (CTrack* track = tracks->GetTrack(i); track != nullptr && track->GetKind() == kTrackSend)
                        add({kAutoSend, 0, static_cast<std::int32_t>(track->GetTrackID())});
        }
        else
            add({type, 0, 0});
    }
    return list;
}

std::vector<TAutomationTarget> CPCMAudTrack::GetAutomationTargets(bool onlyDefault)
{
    std::vector<TAutomationTarget> targets;
    for (const auto& entry : GetAutomationTargetEnvelopes(onlyDefault))
        targets.push_back(entry.first);
    return targets;
}

std::vector<TAutomationValue> CPCMAudTrack::CollectAutomationValues(double timeMs)
{
    std::vector<TAutomationValue> values;
    auto read = [&](const TAutomationTarget& target) {
        CTrackEnvelope* envelope = GetAutomationEnvelope(target, false);
        if (envelope != nullptr && !envelope->IsDefault())
            values.push_back({target, envelope->GetValueAtRealTimeOffset(timeMs)});
    };
    for (int type = kAutoVolume; type <= kAutoTempo; ++type)
    {
        if (type == kAutoVideoDefault)
            continue;
        if (IsEffectType(type))
        {
            CEffectChain* chain = GetEffectChainForTarget(type);
            for (int e = 0; chain != nullptr && e < chain->NumEffects(); ++e)
                if (CAudioEffectV2* effect = EffectAt(chain, e); effect != nullptr && effect->GetEffectMajorVersion() >= 2)
                    for (int p = 0; p < effect->GetNumAutoParameters(); ++p)
                        read({type, e, p});
        }
        else if (type == kAutoSend)
        {
            // Each send by its send track's id, so that pinning keeps send levels too.
            if (ITrackList* tracks = Tracks().trackList)
                for (int i = 0; i < tracks->GetTrackCount(); ++i)
                    if (CTrack* track = tracks->GetTrack(i); track != nullptr && track->GetKind() == kTrackSend)
                        read({kAutoSend, 0, static_cast<std::int32_t>(track->GetTrackID())});
        }
        else
            read({type, 0, 0});
    }
    return values;
}

bool CPCMAudTrack::SetAutomationValueAt(const TAutomationTarget& target, double timeMs, double value)
{
    CTrackEnvelope* envelope = GetAutomationEnvelope(target, false);
    if (envelope == nullptr)
        return false;
    const std::int32_t laneID = FindAutomationLaneIdFor(target);
    if (CTrackEnvelopePoint* existing = envelope->GetEnvelopePointAtTime(timeMs))
    {
        CTrackEnvelopePoint old(*existing);
        CTrackEnvelopePoint changed(*existing);
        changed.Value = value;
        envelope->Edit(changed);
        AddTargetedPointUndo(2, target, laneID, &old, &changed, 0, envelope->HasBeenEdited());
        return true;
    }
    CTrackEnvelopePoint point;
    point.Time = timeMs;
    point.Value = value;
    if (CTrackEnvelopePoint* before = envelope->GetLastEnvelopePointAtOrBeforeTime(timeMs))
    {
        point.LineType = before->LineType;
        point.PivotX = before->PivotX;
        point.PivotY = before->PivotY;
    }
    envelope->Insert(point);
    AddTargetedPointUndo(0, target, laneID, &point, nullptr, 0, envelope->HasBeenEdited());
    return true;
}

void CPCMAudTrack::PinAutomationAt(double timeMs)
{
    if (timeMs <= 0.0)
        return;
    for (const TAutomationValue& entry : CollectAutomationValues(timeMs))
        SetAutomationValueAt(entry.target, timeMs, entry.value);
}

void CPCMAudTrack::DeleteAllAutomation(bool withUndo)
{
    CPCMMixer* mixer = GetCurrentMixer();
    const TAutomationTarget fallback = GetDefaultAutomationTarget();
    SetAutomationLaneTarget(0, fallback, withUndo, false, true);
    IAutomationLane* first = GetAutomationLane(0);
    IAutomationLaneControls* firstControls = LaneControls(first);
    auto clearWithFirstLane = [&](const TAutomationTarget& target) {
        if (first == nullptr || firstControls == nullptr)
            return;
        SetAutomationLaneTarget(0, target, false, false, true);
        firstControls->RemoveAllPoints(true);
    };

    // Effect parameters.
    CEffectChain* chain = GetEffectChain();
    for (int e = 0; chain != nullptr && e < chain->NumEffects(); ++e)
    {
        CAudioEffectV2* effect = EffectAt(chain, e);
        if (effect == nullptr || effect->GetEffectMajorVersion() < 2)
            continue;
        for (int p = 0; p < effect->GetNumAutoParameters(); ++p)
        {
            const TAutomationTarget target{kAutoEffect, e, p};
            CTrackEnvelope* envelope = GetAutomationEnvelope(target, false);
            if (envelope == nullptr || envelope->IsDefault())
                continue;
            if (!withUndo)
            {
                DeleteAutomation(engineTrack, envelope);
                continue;
            }
            bool shown = false;
            for (IAutomationLane* lane : automationLanes)
                if (lane != nullptr && CurrentTargetOf(lane) == target)
                    if (IAutomationLaneControls* controls = LaneControls(lane))
                    {
                        controls->RecordTargetForUndo();
                        controls->RemoveAllPoints(true);
                        shown = true;
                    }
            if (!shown)
                clearWithFirstLane(target);
        }
    }

    // Sends.
    if (mixer != nullptr && engineTrack != nullptr)
        for (int n = 0; n < mixer->GetNumberOfFXSends(); ++n)
        {
            CTrackEnvelope* envelope = mixer->GetSendAutomation(engineTrack, n);
            if (envelope == nullptr)
                continue;
            CTrack* sendTrack = FindSendTrackByNumber(n);
            if (withUndo && sendTrack != nullptr)
            {
                const TAutomationTarget target{kAutoSend, 0, static_cast<std::int32_t>(sendTrack->GetTrackID())};
                if (mixer->IsSendAutomationPreFader(engineTrack, n) != 0)
                    RecordSendLevelForUndo(sendTrack->GetTrackID(), envelope->GetValueAtRealTimeOffset(0.0));
                clearWithFirstLane(target);
            }
            DeleteAutomation(engineTrack, envelope);
        }

    // Pan, mute, solo, tempo and volume.
    if (!withUndo)
    {
        if (mixer != nullptr)
        {
            for (IAutomationLane* lane : automationLanes)
                if (lane != nullptr && (lane->GetEnvelope() == GetPanEnvelope() || lane->GetEnvelope() == GetVolumeEnvelope()))
                    lane->AttachEnvelope(nullptr);
            mixer->DeletePanAutomation(engineTrack);
            mixer->DeleteVolumeAutomation(engineTrack);
        }
    }
    else
    {
        clearWithFirstLane({kAutoPan, 0, 0});
        if (mixer != nullptr && mixer->GetMuteAutomation(engineTrack) != nullptr)
            clearWithFirstLane({kAutoMute, 0, 0});
        if (mixer != nullptr && mixer->GetSoloAutomation(engineTrack) != nullptr)
            clearWithFirstLane({kAutoSolo, 0, 0});
        if (IsMasterTrack() && mixer != nullptr && mixer->GetTempoAutomation() != nullptr)
            clearWithFirstLane({kAutoTempo, 0, 0});
        clearWithFirstLane({kAutoVolume, 0, 0});
    }

    // Lanes: all but one go; the last is disarmed and shows the default target.
    for (int i = GetAutomationLaneCount() - 1; i >= 0 && GetAutomationLaneCount() > 1; --i)
        RemoveAutomationLaneAt(i, withUndo);
    if (IAutomationLane* last = GetAutomationLane(0))
    {
        if (last->IsArmed())
            ToggleAutomationLaneArm(last->GetLaneID());
        SetAutomationLaneTarget(0, fallback, withUndo, false, true);
    }
}

// ---- lane lookups of the audio-path track ----

int CPCMAudTrack::GetAutomationLaneIndex(const IAutomationLane* lane) const
{
    for (std::size_t i = 0; i < automationLanes.size(); ++i)
        if (automationLanes[i] == lane)
            return static_cast<int>(i);
    return -1;
}

std::int32_t CPCMAudTrack::FindAutomationLaneIdFor(const TAutomationTarget& target) const
{
    const int index = FindAutomationLaneIndexFor(target);
    return index >= 0 ? automationLanes[static_cast<std::size_t>(index)]->GetLaneID() : -1;
}
