// The MIDI track's three chains (track effects, instruments, instrument
// effects) as chain kinds 2, 3, 4 and indices 0, 1, 2; the flat order
// instruments, instrument effects, track effects; effect look-ups across them;
// and the automation of instrument and instrument-effect parameters.
#include "CMIDITrack.h"

#include "AudioTrackServices.h"
#include "AutomationTargetMenu.h"
#include "IAutomationLane.h"
#include "MidiArmInputs.h"
#include "TrackServices.h"

#include "UndoSets.h"
#include "text/GuiTextHelpers.h"

#include "fileutil/Log.h"
#include "tonehub/effects/CAudioEffectV2.h"
#include "tonehub/effects/CEffectChain.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/tempo/CTrackEnvelope.h"

#include <algorithm>

namespace
{
constexpr int kRecordAllInstrumentEffect = 60004;
constexpr int kRecordAllInstrument = 60005;
constexpr int kHelpData2 = 9;
} // namespace

// ---- chains ----

CEffectChain* CMIDITrack::GetChainByIndex(int index)
{
    switch (index)
    {
    case 0: return GetEffectChain();
    case 1: return GetInstrumentChain();
    case 2: return GetInstrumentEffectsChain();
    default: return nullptr;
    }
}

int CMIDITrack::GetChainKindForIndex(int index)
{
    return index == 1 ? kChainInstruments : index == 2 ? kChainInstrumentEffects : kChainTrack;
}

CEffectChain* CMIDITrack::GetChainOfKind(int chainKind)
{
    if (chainKind == kChainInstruments)
        return GetInstrumentChain();
    if (chainKind == kChainInstrumentEffects)
        return GetInstrumentEffectsChain();
    return GetEffectChain();
}

int CMIDITrack::GetTargetKindOfChain(int chainNumber) const
{
    return GetChainKindForIndex(chainNumber);
}

CAudioEffect* CMIDITrack::GetEffectOfKind(int chainKind, int index)
{
    if (chainKind < kChainTrack || chainKind > kChainInstrumentEffects)
        return nullptr;
    CEffectChain* chain = GetChainOfKind(chainKind);
    return chain != nullptr && index >= 0 && index < chain->NumEffects() ? chain->GetEffect(index) : nullptr;
}

CAudioEffect* CMIDITrack::GetAutomatedEffect(int type, int effectIndex)
{
    if (type == kChainInstruments || type == kChainInstrumentEffects)
        return GetEffectOfKind(type, effectIndex);
    return CPCMAudTrack::GetAutomatedEffect(type, effectIndex);
}

CAudioEffect* CMIDITrack::GetEffectAtFlat(int position, CEffectChain** chainOut)
{
    if (chainOut != nullptr)
        *chainOut = nullptr;
    if (position < 0)
        return nullptr;
    for (int index : {1, 2, 0})
        if (CEffectChain* chain = GetChainByIndex(index))
        {
            if (position < chain->NumEffects())
            {
                if (chainOut != nullptr)
                    *chainOut = chain;
                return chain->GetEffect(position);
            }
            position -= chain->NumEffects();
        }
    return nullptr;
}

int CMIDITrack::GetChainKindOfEffect(CAudioEffect* effect)
{
    if (effect == nullptr)
        return kChainNone;
    for (int kind : {kChainInstruments, kChainInstrumentEffects, kChainTrack})
        if (CEffectChain* chain = GetChainOfKind(kind); chain != nullptr && chain->GetEffectsIndex(effect) >= 0)
            return kind;
    return kChainNone;
}

int CMIDITrack::GetEffectAutomationType(const CAudioEffect* effect) const
{
    const int kind = const_cast<CMIDITrack*>(this)->GetChainKindOfEffect(const_cast<CAudioEffect*>(effect));
    return kind == kChainNone ? kAutoNone : kind;
}

int CMIDITrack::GetEffectIndex(const CAudioEffect* effect) const
{
    auto* self = const_cast<CMIDITrack*>(this);
    for (int index : {0, 1, 2})
        if (CEffectChain* chain = self->GetChainByIndex(index))
            if (const int i = chain->GetEffectsIndex(const_cast<CAudioEffect*>(effect)); i >= 0)
                return i;
    return -1;
}

CAudioEffect* CMIDITrack::GetEffectByID(std::int32_t effectID)
{
    for (int index : {0, 1, 2})
        if (CEffectChain* chain = GetChainByIndex(index))
            if (CAudioEffect* effect = chain->GetEffectByID(effectID))
                return effect;
    return nullptr;
}

int CMIDITrack::GetEffectIndexByID(std::int32_t effectID) const
{
    auto* self = const_cast<CMIDITrack*>(this);
    for (int index : {0, 1, 2})
        if (CEffectChain* chain = self->GetChainByIndex(index))
            if (const int i = chain->GetEffectIndexFromEffectID(effectID); i >= 0)
                return i;
    return -1;
}

std::int32_t CMIDITrack::GetEffectIDAt(int index, int chainKind)
{
    CAudioEffect* effect = GetEffectOfKind(chainKind, index);
    return effect != nullptr ? effect->ID() : -1;
}

void CMIDITrack::CloseEffectDialogs()
{
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer == nullptr)
        return;
    for (int index : {0, 1, 2})
        if (CEffectChain* chain = GetChainByIndex(index))
            for (int i = 0; i < chain->NumEffects(); ++i)
                if (CAudioEffect* effect = chain->GetEffect(i))
                    mixer->SendNotification(23, effect);
    // The instrument output tracks close their editors too.
    if (ITrackList* list = Tracks().trackList)
        for (int t = 0; t < list->GetTrackCount(); ++t)
            if (CTrack* child = list->GetTrack(t);
                child != nullptr && child->GetKind() == kTrackInstrumentOutput && list->GetParentTrack(child) == this)
                if (auto* output = dynamic_cast<CPCMAudTrack*>(child))
                    output->CloseEffectDialogs();
}

// ---- parameter automation ----

CTrackEnvelope* CMIDITrack::GetParamEnvelope(int chainKind, int effectIndex, int parameter, bool create)
{
    return GetAutomationEnvelope(TAutomationTarget{chainKind, effectIndex, parameter}, create);
}

std::vector<TAutomatedParam> CMIDITrack::GetAutomatedParams(bool onlyDefaults)
{
    std::vector<TAutomatedParam> out;
    for (int kind : {kChainTrack, kChainInstruments, kChainInstrumentEffects})
    {
        CEffectChain* chain = GetChainOfKind(kind);
        for (int e = 0; chain != nullptr && e < chain->NumEffects(); ++e)
        {
            auto* effect = dynamic_cast<CAudioEffectV2*>(chain->GetEffect(e));
            if (effect == nullptr)
                continue;
            for (int p = 0; p < effect->GetNumAutoParameters(); ++p)
            {
                CTrackEnvelope* envelope = GetParamEnvelope(kind, e, p, false);
                if (envelope == nullptr || (onlyDefaults && !envelope->IsDefault()))
                    continue;
                out.push_back({kind, e, p, envelope});
            }
        }
    }
    return out;
}

bool CMIDITrack::WriteParamAutomation(CAudioEffect* effect, int parameter, double timeMs, double value,
                                      bool holdPrevious, bool withUndo)
{
    const int kind = GetChainKindOfEffect(effect);
    if (kind == kChainNone)
        return false;
    const int index = GetChainOfKind(kind)->GetEffectsIndex(effect);
    const TAutomationTarget target{kind, index, parameter};
    CTrackEnvelope* envelope = GetParamEnvelope(kind, index, parameter, true);
    if (envelope == nullptr)
        return false;
    if (engineTrack != nullptr)
        engineTrack->Lock();
    int held = -1;
    if (holdPrevious)
        if (const CTrackEnvelopePoint* before = envelope->GetLastEnvelopePointAtOrBeforeTime(timeMs - 1.0);
            before != nullptr && before->Time < timeMs && before->Value != value)
        {
            CTrackEnvelopePoint hold = *before;
            hold.Time = timeMs - 1.0;
            hold.UniqueID = -1;
            held = envelope->Insert(hold);
        }
    CTrackEnvelopePoint point;
    point.Time = timeMs;
    point.Value = value;
    point.UniqueID = -1;
    const int added = envelope->Insert(point);
    // The records hold the points as stored, with the ids the envelope gave them, so undo finds them.
    std::vector<CTrackEnvelopePoint> stored;
    if (held >= 0 && envelope->GetPointAtIndex(held + (added <= held ? 1 : 0)) != nullptr)
        stored.push_back(*envelope->GetPointAtIndex(held + (added <= held ? 1 : 0)));
    if (added >= 0 && envelope->GetPointAtIndex(added) != nullptr)
        stored.push_back(*envelope->GetPointAtIndex(added));
    if (engineTrack != nullptr)
        engineTrack->Unlock();
    if (withUndo)
        for (const CTrackEnvelopePoint& p : stored)
            AddEnvelopePointUndo(0, target, &p, nullptr);
    RepaintLanesOfEnvelope(envelope);
    return true;
}

void CMIDITrack::RecordAutomationForUndo()
{
    // The track's own envelopes and its track effects first, then the instruments and their effects.
    CPCMAudTrack::RecordAutomationForUndo();
    CPCMMixer* mixer = GetCurrentMixer();
    if (GetAutomationLaneCount() == 0 || mixer == nullptr || engineTrack == nullptr)
        return;
    for (int kind : {kChainInstruments, kChainInstrumentEffects})
    {
        CEffectChain* chain = GetChainOfKind(kind);
        for (int e = 0; chain != nullptr && e < chain->NumEffects(); ++e)
        {
            auto* effect = dynamic_cast<CAudioEffectV2*>(chain->GetEffect(e));
            if (effect == nullptr || effect->GetEffectMajorVersion() <= 1)
                continue;
            for (int p = 0; p < effect->GetNumAutoParameters(); ++p)
            {
                CTrackEnvelope* envelope = mixer->GetAutomation(engineTrack, effect, static_cast<unsigned>(p));
                for (int i = 0; envelope != nullptr && i < envelope->GetNumPoints(); ++i)
                    AddEnvelopePointUndo(0, TAutomationTarget{kind, e, p}, envelope->GetPointAtIndex(i), nullptr);
            }
        }
    }
}

void CMIDITrack::ClearParamAutomation(bool withUndo)
{
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer == nullptr || engineTrack == nullptr)
        return;
    for (int kind : {kChainInstruments, kChainInstrumentEffects, kChainTrack})
    {
        CEffectChain* chain = GetChainOfKind(kind);
        for (int e = 0; chain != nullptr && e < chain->NumEffects(); ++e)
        {
            auto* effect = dynamic_cast<CAudioEffectV2*>(chain->GetEffect(e));
            if (effect == nullptr || effect->GetEffectMajorVersion() < 2)
                continue;
            for (int p = 0; p < effect->GetNumAutoParameters(); ++p)
            {
                CTrackEnvelope* envelope = mixer->GetAutomation(engineTrack, effect, static_cast<unsigned>(p));
                if (envelope == nullptr || envelope->IsDefault())
                    continue;
                const TAutomationTarget target{kind, e, p};
                if (withUndo)
                    for (int i = envelope->GetNumPoints() - 1; i >= 0; --i)
                        AddEnvelopePointUndo(1, target, envelope->GetPointAtIndex(i), nullptr);
                for (IAutomationLane* lane : automationLanes)
                    if (lane != nullptr && lane->GetEnvelope() == envelope)
                        lane->AttachEnvelope(nullptr);
                engineTrack->Lock();
                mixer->DeleteAutomation(engineTrack, envelope);
                engineTrack->Unlock();
                for (int l = 0; l < GetAutomationLaneCount(); ++l)
                    if (IAutomationLane* lane = GetAutomationLane(l); lane != nullptr && lane->GetTarget().type == kind &&
                                                                      lane->GetTarget().effectIndex == e &&
                                                                      lane->GetTarget().parameter == p)
                        SetAutomationLaneTarget(l, target, false, true);
            }
        }
    }
}

bool CMIDITrack::OnEffectDelete(CAudioEffectV2* effect, bool withUndo)
{
    if (CPCMAudTrack::OnEffectDelete(effect, withUndo))
        return true;
    if (effect == nullptr || effect->GetEffectMajorVersion() <= 1)
        return false;
    if (DropEffectAutomation(effect, GetInstrumentChain(), kChainInstruments, withUndo))
        return true;
    return DropEffectAutomation(effect, GetInstrumentEffectsChain(), kChainInstrumentEffects, withUndo);
}

int CMIDITrack::FindLaneForParam(CAudioEffect* effect, int parameter)
{
    const int kind = GetChainKindOfEffect(effect);
    if (kind == kChainNone)
        return -1;
    const int index = GetChainOfKind(kind)->GetEffectsIndex(effect);
    for (int l = 0; l < GetAutomationLaneCount(); ++l)
        if (IAutomationLane* lane = GetAutomationLane(l))
        {
            const TAutomationTarget t = CurrentTargetOf(lane);
            if (t.type == kind && t.effectIndex == index && t.parameter == parameter)
                return l;
        }
    return -1;
}

void CMIDITrack::SetAutomationLaneTargetByEffect(CAudioEffect* effect, int parameter, int laneIndex, bool withUndo)
{
    const int kind = GetChainKindOfEffect(effect);
    if (kind == kChainNone)
        return;
    SetAutomationLaneTarget(laneIndex, TAutomationTarget{kind, GetChainOfKind(kind)->GetEffectsIndex(effect), parameter},
                            withUndo);
}

bool CMIDITrack::HandleAutomationCommand(int data1, int data2, int data3, int laneIndex)
{
    if (data1 >= kAutoMenuMappedChain && data1 <= kAutoMenuMappedChain + 2)
        data1 = GetChainKindForIndex(data1 - kAutoMenuMappedChain);
    if (data1 == kRecordAllInstrumentEffect || data1 == kRecordAllInstrument)
    {
        CAudioEffect* effect =
            GetEffectOfKind(data1 == kRecordAllInstrument ? kChainInstruments : kChainInstrumentEffects, data2);
        if (effect != nullptr)
        {
            const bool wasOn = effect->InRecordAllAutomationMode();
            // The set's name takes the effect's name through the checked format of NewUndoSetNamedFor.
            const char* key = wasOn ? "UNDO_AutoEffRecordAllOff" : "UNDO_AutoEffRecordAllOn";
            NewUndoSetNamedFor(key, effect->GetEffectName());
            SetEffectRecordAll(effect, !wasOn);
        }
        return false;
    }
    // Only the help item carries data 2 = 9 with data 1 not a target kind.
    if (data2 == kHelpData2 && (data1 < kAutoVolume || data1 > kAutoNone))
    {
        if (MidiArm().openHelp)
            MidiArm().openHelp("automation-and-controller-mapping", "TrackAutomation");
        return true;
    }
    if (data1 < kAutoVolume || data1 > kAutoTempo)
        return false;
    NewUndoSet(TrackUndoManager(), "UNDO_ChangeEnv");
    SetAutomationLaneTarget(laneIndex, TAutomationTarget{data1, data2, data3}, true);
    return true;
}

// ---- the lane's target menu ----

std::vector<TAutomationMenuItem> CMIDITrack::BuildInstrumentAutomationMenu(int laneIndex)
{
    std::vector<TAutomationMenuItem> items = BuildAutomationMenu(laneIndex);
    // Targets go on counting after the base's; headings and separators count down below its.
    std::int64_t nextTarget = kAutoMenuTargetBase;
    std::int64_t nextOther = -1;
    for (const TAutomationMenuItem& item : items)
    {
        if (item.data >= kAutoMenuTargetBase && item.data < kAutoMenuHelpItem)
            nextTarget = std::max(nextTarget, item.data + 1);
        if (item.data < 0)
            nextOther = std::min(nextOther, item.data - 1);
    }
    auto add = [&items](TAutomationMenuItem::Kind kind, const juce::String& text, std::int64_t data,
                        std::uint32_t colour) -> TAutomationMenuItem& {
        TAutomationMenuItem item;
        item.kind = kind;
        item.text = text;
        item.data = data;
        item.colour = colour;
        items.push_back(item);
        return items.back();
    };
    auto target = [](TAutomationMenuItem& item, int kind, int effect, int parameter) {
        item.hasAttributes = true;
        item.attributes[0] = kind;
        item.attributes[1] = effect;
        item.attributes[2] = parameter;
    };
    IAutomationLane* lane = GetAutomationLane(laneIndex);
    const TAutomationTarget current = lane != nullptr ? CurrentTargetOf(lane) : TAutomationTarget{-1, -1, -1};
    auto shown = [this](const TAutomationTarget& t) {
        for (int i = 0; i < GetAutomationLaneCount(); ++i)
            if (IAutomationLane* l = GetAutomationLane(i); l != nullptr && l->GetTarget() == t)
                return true;
        return false;
    };

    for (int kind : {kChainInstruments, kChainInstrumentEffects})
    {
        CEffectChain* chain = GetChainOfKind(kind);
        add(TAutomationMenuItem::Separator, {}, nextOther--, 0);
        TAutomationMenuItem& heading =
            add(TAutomationMenuItem::Heading,
                LoadLocalString(kind == kChainInstruments ? "TLAMenuSection_Insts" : "TLAMenuSection_InstEffects"),
                nextOther--, unselectableTextColour);
        heading.enabled = false;
        const std::size_t sectionStart = items.size();
        // The parameters that already have automation.
        for (int e = 0; chain != nullptr && e < chain->NumEffects(); ++e)
        {
            auto* effect = dynamic_cast<CAudioEffectV2*>(chain->GetEffect(e));
            for (int p = 0; effect != nullptr && p < effect->GetNumAutoParameters(); ++p)
            {
                const TAutomationTarget t{kind, e, p};
                if (GetParamEnvelope(kind, e, p, false) == nullptr)
                    continue;
                char name[2048] = {};
                GetAutomationTargetName(name, sizeof name, t, true, true);
                if (name[0] == '\0')
                    continue;
                TAutomationMenuItem& item = add(TAutomationMenuItem::Item, juce::String::fromUTF8(name), nextTarget++,
                                                shown(t) ? dropTextColour : textColour);
                target(item, kind, e, p);
                item.ticked = lane != nullptr && current == t;
            }
        }
        // Every parameter of each effect, under the effect's name.
        for (int e = 0; chain != nullptr && e < chain->NumEffects(); ++e)
        {
            auto* effect = dynamic_cast<CAudioEffectV2*>(chain->GetEffect(e));
            if (effect == nullptr || effect->GetEffectMajorVersion() <= 1)
                continue;
            const juce::String effectName = juce::String::fromUTF8(EffectDisplayName(effect).c_str());
            const std::int64_t headingData = nextOther--;
            add(TAutomationMenuItem::SubList, effectName, headingData, textColour);
            auto under = [&](TAutomationMenuItem& item) -> TAutomationMenuItem& {
                item.parentData = headingData;
                item.parentText = effectName;
                return item;
            };
            if (effect->GetNumAutoParameters() <= 0)
            {
                under(add(TAutomationMenuItem::Item, LoadLocalString("TLAMenu_NoParams"), nextOther--, textColour))
                    .enabled = false;
                continue;
            }
            TAutomationMenuItem& recordAll =
                under(add(TAutomationMenuItem::Item, LoadLocalString("ATL_RecordAll"), nextTarget++, textColour));
            target(recordAll, kind == kChainInstruments ? kRecordAllInstrument : kRecordAllInstrumentEffect, e, 0);
            recordAll.ticked = effect->InRecordAllAutomationMode();
            under(add(TAutomationMenuItem::Separator, {}, nextOther--, 0));
            for (int p = 0; p < effect->GetNumAutoParameters(); ++p)
            {
                const char* raw = effect->GetAutoParameterName(p);
                if (raw == nullptr || raw[0] == '\0')
                    continue;
                const TAutomationTarget t{kind, e, p};
                TAutomationMenuItem& item =
                    under(add(TAutomationMenuItem::Item, juce::String::fromUTF8(raw), nextTarget++, textColour));
                target(item, kind, e, p);
                item.ticked = lane != nullptr && current == t;
            }
        }
        if (items.size() == sectionStart)
            add(TAutomationMenuItem::Item, LoadLocalString("TLAMenu_None"), nextOther--, textColour).enabled = false;
    }

    AddMappedParameterMenuItems(items, laneIndex, {GetEffectChain(), GetInstrumentChain(), GetInstrumentEffectsChain()});
    add(TAutomationMenuItem::Separator, {}, std::min<std::int64_t>(nextOther, -3000000) - 1, 0);
    TAutomationMenuItem& help = add(TAutomationMenuItem::Item, LoadLocalString("TLAMenu_Help"), kAutoMenuHelpItem,
                                    textColour);
    target(help, static_cast<int>(kAutoMenuHelpItem), kHelpData2, 0);
    return items;
}

void CMIDITrack::FillAutomationMenu(CVyoCustomDropdown& dropdown, int laneIndex)
{
    FillDropdown(dropdown, BuildInstrumentAutomationMenu(laneIndex));
}

bool CMIDITrack::OnAutomationMenuChoice(int kindValue, int effectIndex, int parameter, int laneIndex)
{
    const bool ours = kindValue == kAutoInstrument || kindValue == kAutoInstrumentEffect ||
                      kindValue == kRecordAllInstrument || kindValue == kRecordAllInstrumentEffect ||
                      kindValue == kAutoMenuMappedChain + 1 || kindValue == kAutoMenuMappedChain + 2 ||
                      (kindValue == static_cast<int>(kAutoMenuHelpItem) && effectIndex == kHelpData2);
    if (ours)
        return HandleAutomationCommand(kindValue, effectIndex, parameter, laneIndex);
    return CPCMAudTrack::OnAutomationMenuChoice(kindValue, effectIndex, parameter, laneIndex);
}
