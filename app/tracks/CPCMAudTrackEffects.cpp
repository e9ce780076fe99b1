// The effects of an audio-path track: finding them in the engine track's
// chains, their editor windows, what happens when one is deleted, moving or
// copying an effect's automation with it, and the links (side chains,
// audio-control items, LFOs) that tie an effect to other tracks.
#include "CPCMAudTrack.h"
#include "EffectControlUndo.h"

#include "AudioTrackServices.h"
#include "CAutomationUndo.h"
#include "EffectMidiMappings.h"
#include "IAutomationLane.h"
#include "ITrackViews.h"
#include "TrackServices.h"

#include "CProject.h"

#include "fileutil/Log.h"
#include "valuecontrols/ValueControlSupport.h"
#include "tonehub/effects/CAudioEffectV2.h"
#include "tonehub/effects/CAudioEffectV3.h"
#include "tonehub/effects/CEffectAudioControl.h"
#include "tonehub/effects/CEffectChain.h"
#include "tonehub/midi/CMidiTrackAudioBuffer.h"
#include "tonehub/mixer/CAutomation.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/mixer/CTrackAudioBuffer.h"
#include "tonehub/tempo/CTrackEnvelope.h"
#include "utilities/CUndoMgr.h"

#include <atomic>

namespace
{
std::atomic<int> g_effectAutomationCopies{0};

CAudioEffectV2* AsV2(CAudioEffect* effect)
{
    return dynamic_cast<CAudioEffectV2*>(effect);
}
} // namespace

IEffectMidiMappings* GetEffectMidiMappings()
{
    return dynamic_cast<IEffectMidiMappings*>(GetMidiMappingService());
}

void ResetAudioControlSources(CAudioEffectV2* effect, std::uint32_t sourceTrackID)
{
    CEffectAudioControl* control = effect != nullptr ? effect->GetEffectAudioController(false) : nullptr;
    if (control == nullptr)
        return;
    for (int i = control->NumItems() - 1; i >= 0; --i)
    {
        _tAudControlStructBase item;
        if (control->GetItem(i, item) && item.sourceTrackID == sourceTrackID)
            control->EditSource(item.controllerID, 0, item.readerType);
    }
}

// ---- chains and look-ups ----

CEffectChain* CPCMAudTrack::GetEffectChain()
{
    CTrackAudioBuffer* buffer = engineTrack != nullptr ? engineTrack->GetTrackBuffer() : nullptr;
    return buffer != nullptr ? buffer->GetEffectsChain() : nullptr;
}

CEffectChain* CPCMAudTrack::GetEffectChainByType(int type)
{
    if (type == 0)
        return GetEffectChain();
    auto* midi = engineTrack != nullptr ? dynamic_cast<CMidiTrackAudioBuffer*>(engineTrack->GetTrackBuffer()) : nullptr;
    if (midi == nullptr)
        return nullptr;
    if (type == 1)
        return midi->GetInstrumentChain();
    if (type == 2)
        return midi->GetInstrumentEffectsChain();
    return nullptr;
}

CEffectChain* CPCMAudTrack::GetEffectChainForTarget(int targetType)
{
    switch (targetType)
    {
    case kAutoEffect:
        return GetEffectChain();
    case kAutoInstrument:
        return GetEffectChainByType(1);
    case kAutoInstrumentEffect:
        return GetEffectChainByType(2);
    default:
        return nullptr;
    }
}

int CPCMAudTrack::GetEffectCountAcrossChains()
{
    CEffectChain* effects = GetEffectChain();
    if (effects == nullptr)
        return 0;
    int count = effects->NumEffects();
    for (int type : {1, 2})
        if (CEffectChain* chain = GetEffectChainByType(type))
            count += chain->NumEffects();
    return count;
}

CAudioEffect* CPCMAudTrack::GetEffectAcrossChains(int position)
{
    if (position < 0)
        return nullptr;
    for (int type : {1, 2, 0})
        if (CEffectChain* chain = GetEffectChainByType(type))
        {
            if (position < chain->NumEffects())
                return chain->GetEffect(position);
            position -= chain->NumEffects();
        }
    return nullptr;
}

CAudioEffect* CPCMAudTrack::GetEffectByID(std::int32_t effectID)
{
    CEffectChain* chain = GetEffectChain();
    return chain != nullptr ? chain->GetEffectByID(effectID) : nullptr;
}

int CPCMAudTrack::GetEffectIndexByID(std::int32_t effectID) const
{
    CEffectChain* chain = const_cast<CPCMAudTrack*>(this)->GetEffectChain();
    return chain != nullptr ? chain->GetEffectIndexFromEffectID(effectID) : -1;
}

int CPCMAudTrack::GetEffectIndex(const CAudioEffect* effect) const
{
    CEffectChain* chain = const_cast<CPCMAudTrack*>(this)->GetEffectChain();
    return chain != nullptr && effect != nullptr ? chain->GetEffectsIndex(const_cast<CAudioEffect*>(effect)) : -1;
}

int CPCMAudTrack::GetEffectAutomationType(const CAudioEffect* effect) const
{
    return GetEffectIndex(effect) >= 0 ? kAutoEffect : kAutoNone;
}

CAudioEffect* CPCMAudTrack::GetEffectAt(int index, CEffectChain** chainOut)
{
    CEffectChain* chain = GetEffectChain();
    if (chainOut != nullptr)
        *chainOut = chain;
    if (chain == nullptr || index < 0 || index >= chain->NumEffects())
        return nullptr;
    return chain->GetEffect(index);
}

// ---- editor windows ----

void CPCMAudTrack::CloseEffectWindows()
{
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer == nullptr)
        return;
    for (int type : {0, 1, 2})
        if (CEffectChain* chain = GetEffectChainByType(type))
            for (int i = 0; i < chain->NumEffects(); ++i)
                if (CAudioEffect* effect = chain->GetEffect(i))
                    mixer->SendNotification(23, effect);
}

void CPCMAudTrack::OpenEffectDialogs()
{
    IEffectEditorWindows* editors = AudioTracks().editors;
    CEffectChain* chain = GetEffectChain();
    if (editors == nullptr || chain == nullptr)
        return;
    for (int i = 0; i < chain->NumEffects(); ++i)
        if (CAudioEffect* effect = chain->GetEffect(i); effect != nullptr && effect->HasGUI())
            editors->OpenEditor(effect, this, chain);
}

void CPCMAudTrack::CloseEffectDialogs()
{
    CPCMMixer* mixer = GetCurrentMixer();
    CEffectChain* chain = GetEffectChain();
    if (mixer == nullptr || chain == nullptr)
        return;
    for (int i = 0; i < chain->NumEffects(); ++i)
        if (CAudioEffect* effect = chain->GetEffect(i); effect != nullptr && effect->HasGUI())
            mixer->SendNotification(23, effect);
}

void CPCMAudTrack::RefreshEffectNames()
{
    CTrack::RefreshEffectNames();
    RefreshEffectsChainView();
    // Each button shows the collections' name for its effect; effects they
    // do not know keep their caption.
    ITrackViews* views = TrackViews();
    CEffectChain* chain = GetEffectChain();
    if (views == nullptr || chain == nullptr)
        return;
    std::vector<std::string> captions;
    for (int i = 0; i < chain->NumEffects(); ++i)
        captions.push_back(CollectionEffectName(chain->GetEffect(i)));
    views->SetEffectCaptions(*this, captions);
}

// ---- an effect is about to be deleted ----

bool CPCMAudTrack::OnEffectDelete(CAudioEffectV2* effect, bool withUndo)
{
    if (effect == nullptr)
    {
        Log("CPCMAudTrack::OnEffectDelete -> passed a NULL!!");
        return false;
    }
    // Tracks that record this effect's output lose that source.
    if (ITrackList* list = Tracks().trackList)
        for (int i = 0; i < list->GetTrackCount(); ++i)
        {
            auto* track = dynamic_cast<CPCMAudTrack*>(list->GetTrack(i));
            if (track == nullptr || !track->IsArmed() || !track->recordFromEffect ||
                track->recordEffectID != effect->ID())
                continue;
            if (withUndo)
                track->SnapshotState();
            track->recordFromEffect = false;
            track->recordEffectID = 0;
            if (track->IsArmed())
                track->ToggleRecordArm();
            if (withUndo)
                track->AddStateUndo(false, nullptr, 0);
        }
    RemoveAllAudioControl(this, effect->ID(), withUndo);
    RemoveAllLFOControllers(this, effect->ID(), withUndo);
    RemoveAllMIDIControllers(effect, withUndo);
    return DropEffectAutomation(effect, GetEffectChain(), kAutoEffect, withUndo);
}

bool CPCMAudTrack::DropEffectAutomation(CAudioEffectV2* effect, CEffectChain* chain, int kind, bool withUndo)
{
    const int position = chain != nullptr ? chain->GetEffectsIndex(effect) : -1;
    CPCMMixer* mixer = GetCurrentMixer();
    if (position < 0 || GetAutomationLaneCount() == 0 || GetAutomationLane(0) == nullptr || mixer == nullptr ||
        effect->GetEffectMajorVersion() < 2)
        return false;
    IAutomationLane* first = GetAutomationLane(0);
    const TAutomationTarget remembered = first->GetTarget();
    const bool showsThis = remembered.type == kind && remembered.effectIndex == position;
    for (int p = 0; p < effect->GetNumAutoParameters(); ++p)
    {
        CTrackEnvelope* envelope = mixer->GetAutomation(engineTrack, effect, static_cast<unsigned>(p));
        if (envelope == nullptr || envelope->IsDefault())
            continue;
        engineTrack->Lock();
        const TAutomationTarget target{kind, position, p};
        if (withUndo)
        {
            SetAutomationLaneTarget(0, target, false);
            for (int i = envelope->GetNumPoints() - 1; i >= 0; --i)
                AddEnvelopePointUndo(1, target, envelope->GetPointAtIndex(i), nullptr);
        }
        else
        {
            LogFmtA("CPCMAudTrack::OnEffectDelete Before deleting default envelope lastAutomationType = %d, "
                    "lastAutomationEffectIndex = %d, lastAutomationParam = %d",
                    kind, position, p);
            Log("CPCMAudTrack::OnEffectDelete AFTER");
        }
        for (IAutomationLane* lane : automationLanes)
            if (lane != nullptr && lane->GetEnvelope() == envelope)
                lane->AttachEnvelope(nullptr);
        mixer->DeleteAutomation(engineTrack, envelope);
        engineTrack->Unlock();
    }
    const TAutomationTarget defaultTarget{GetDefaultAutomationType(), 0, 0};
    if (remembered.type != kind || remembered.effectIndex < position)
        SetAutomationLaneTarget(0, remembered, false);
    else
    {
        SetAutomationLaneTarget(0, defaultTarget, withUndo);
        if (showsThis && first->IsArmed())
            first->SetArmed(false);
    }
    for (int i = GetAutomationLaneCount() - 1; i >= 0; --i)
    {
        IAutomationLane* lane = GetAutomationLane(i);
        if (lane == nullptr)
            continue;
        const bool holds = (lane->GetTarget().type == kind && lane->GetTarget().effectIndex == position) ||
                           (i == 0 && showsThis);
        if (!holds)
            continue;
        if (lane->IsArmed())
            lane->SetArmed(false);
        SetAutomationLaneTarget(i, defaultTarget, withUndo);
        if (GetAutomationLaneCount() > 1 && i > 0)
            RemoveAutomationLane(lane->GetLaneID(), withUndo);
    }
    DeleteRemovedLanes();
    return true;
}

void CPCMAudTrack::RemoveAllMIDIControllers(CAudioEffect* effect, bool withUndo)
{
    if (effect == nullptr)
    {
        Log("RemoveAllMIDIControllers failed to find effect ID 0");
        return;
    }
    IEffectMidiMappings* mappings = GetEffectMidiMappings();
    if (effect->GetEffectMajorVersion() < 2 || mappings == nullptr)
    {
        LogFmtA("RemoveAllMIDIControllers effect ID %d version < 2", static_cast<int>(effect->ID()));
        return;
    }
    const int count = mappings->CountEffectParameterMappings(effect, this);
    if (count < 0)
        LogFmtA("RemoveAllMIDIControllers effect ID %d, mapping not found", static_cast<int>(effect->ID()));
    for (int i = count - 1; i >= 0; --i)
        mappings->RemoveEffectParameterMapping(effect, this, i, withUndo);
    // The container itself goes without undo.
    mappings->RemoveEffectMapping(effect, this);
}

bool CPCMAudTrack::DeleteEffectAutomation(std::int32_t effectID, bool /*withUndo*/)
{
    auto* effect = AsV2(GetEffectByID(effectID));
    CPCMMixer* mixer = GetCurrentMixer();
    if (effect != nullptr && effect->GetEffectMajorVersion() >= 2 && mixer != nullptr)
    {
        const int position = GetEffectIndexByID(effectID);
        for (int i = GetAutomationLaneCount() - 1; i >= 0; --i)
        {
            IAutomationLane* lane = GetAutomationLane(i);
            if (lane == nullptr || lane->GetTarget().type != kAutoEffect || lane->GetTarget().effectIndex != position)
                continue;
            if (i == 0)
            {
                SetAutomationLaneTarget(0, {kAutoVolume, 0, 0}, false);
                break;
            }
            RemoveAutomationLane(lane->GetLaneID(), true);
        }
        for (int p = 0; p < effect->GetNumAutoParameters(); ++p)
        {
            CTrackEnvelope* envelope = mixer->GetAutomation(engineTrack, effect, static_cast<unsigned>(p));
            if (envelope == nullptr)
                continue;
            const TAutomationTarget target{kAutoEffect, position, p};
            for (int k = envelope->GetNumPoints() - 1; k >= 1; --k)
                AddEnvelopePointUndo(1, target, envelope->GetPointAtIndex(k), nullptr);
            if (CTrackEnvelopePoint* firstPoint = envelope->GetPointAtIndex(0))
            {
                const double defaultValue = mixer->GetDefaultAutomationValue(effect, static_cast<unsigned>(p));
                if (firstPoint->Value != defaultValue)
                {
                    std::unique_ptr<CTrackEnvelopePoint> reset(firstPoint->Clone());
                    reset->Value = defaultValue;
                    AddEnvelopePointUndo(2, target, firstPoint, reset.get());
                }
            }
            for (IAutomationLane* lane : automationLanes)
                if (lane != nullptr && lane->GetEnvelope() == envelope)
                    lane->AttachEnvelope(nullptr);
            mixer->DeleteAutomation(engineTrack, envelope);
        }
    }
    UpdateAutomationButton();
    DeleteRemovedLanes();
    return true;
}

bool CPCMAudTrack::ResetLanesOfEffect(std::int32_t effectID)
{
    auto* effect = AsV2(GetEffectByID(effectID));
    if (effect == nullptr || effect->GetEffectMajorVersion() < 2)
        return false;
    const int position = GetEffectIndexByID(effectID);
    bool any = false;
    for (int i = GetAutomationLaneCount() - 1; i >= 0; --i)
    {
        IAutomationLane* lane = GetAutomationLane(i);
        if (lane == nullptr || lane->GetTarget().type < kAutoEffect || lane->GetTarget().type > kAutoInstrumentEffect ||
            lane->GetTarget().effectIndex != position)
            continue;
        any = true;
        SetAutomationLaneTarget(0, {kAutoVolume, 0, 0}, false);
    }
    return any;
}

// ---- moving and copying an effect's automation ----

std::unique_ptr<std::vector<SavedEffectAutomation>> CPCMAudTrack::SaveEffectAutomation(std::int32_t effectID)
{
    auto* effect = AsV2(GetEffectByID(effectID));
    CPCMMixer* mixer = GetCurrentMixer();
    if (effect == nullptr || effect->GetNumAutoParameters() <= 0 || mixer == nullptr)
        return nullptr;
    auto saved = std::make_unique<std::vector<SavedEffectAutomation>>();
    const int position = GetEffectIndexByID(effectID);
    for (int p = 0; p < effect->GetNumAutoParameters(); ++p)
    {
        CTrackEnvelope* envelope = mixer->GetAutomation(engineTrack, effect, static_cast<unsigned>(p));
        if (envelope == nullptr)
            continue;
        SavedEffectAutomation entry;
        entry.effectID = effectID;
        entry.parameter = p;
        entry.defaultValue = static_cast<float>(mixer->GetDefaultAutomationValue(effect, static_cast<unsigned>(p)));
        for (int i = 0; i < envelope->GetNumPoints(); ++i)
        {
            const CTrackEnvelopePoint* point = envelope->GetPointAtIndex(i);
            entry.points.push_back({point->Time, point->Value, static_cast<std::int32_t>(point->LineType),
                                    point->PivotY, point->PivotX});
        }
        if (automationShown)
            for (IAutomationLane* lane : automationLanes)
                if (lane != nullptr && lane->GetTarget() == TAutomationTarget{kAutoEffect, position, p})
                {
                    entry.hadLane = true;
                    entry.laneArmed = lane->IsArmed();
                    break;
                }
        saved->push_back(std::move(entry));
    }
    return saved;
}

void CPCMAudTrack::RestoreEffectAutomation(CPCMAudTrack* target, std::int32_t effectID,
                                           const std::vector<SavedEffectAutomation>& saved)
{
    CPCMMixer* mixer = GetCurrentMixer();
    auto* effect = target != nullptr ? AsV2(target->GetEffectByID(effectID)) : nullptr;
    if (effect == nullptr || mixer == nullptr || target->engineTrack == nullptr)
        return;
    const int position = target->GetEffectIndexByID(effectID);
    for (const SavedEffectAutomation& entry : saved)
    {
        const TAutomationTarget where{kAutoEffect, position, entry.parameter};
        CTrackEnvelope* envelope = mixer->CreateAutomation(target->engineTrack, effect, 2,
                                                           static_cast<unsigned>(entry.parameter), entry.defaultValue);
        if (envelope == nullptr)
            continue;
        TEnvPointInfo created;
        created.ownerTrackID = target->trackID;
        created.type = kAutoEffect;
        created.effectIndex = position;
        created.parameter = entry.parameter;
        created.flag = true;
        // Its undo deletes the envelope again.
        TrackUndoManager().AddUndoNode(new CAutomationUndo(10, created));
        envelope->RemoveAll();
        if (entry.hadLane)
        {
            const int last = target->GetAutomationLaneCount() - 1;
            if (IAutomationLane* lane = target->AddAutomationLaneAfter(
                    last >= 0 ? target->GetAutomationLane(last)->GetLaneID() : -1, -1, true, true))
            {
                lane->SetArmed(entry.laneArmed);
                target->SetAutomationLaneTarget(target->FindAutomationLaneIndex(lane->GetLaneID()), where, true);
            }
        }
        for (const SavedEffectAutomation::Point& p : entry.points)
        {
            const int at = envelope->Insert(p.time, p.value, static_cast<TrackEnvPointLineType>(p.lineType), p.pivotY,
                                            p.pivotX, -1);
            target->RecordEnvelopeChange(0, where, nullptr, envelope->GetPointAtIndex(at));
        }
    }
}

bool CPCMAudTrack::CopyEffectAutomation(CPCMAudTrack* target, CPCMAudTrack* source, std::int32_t sourceEffectID,
                                        std::int32_t targetEffectID)
{
    if (target != nullptr && source != nullptr)
        if (auto saved = source->SaveEffectAutomation(sourceEffectID))
        {
            auto headerHeight = [target] {
                juce::Component* header = target->GetHeaderFrame();
                return header != nullptr ? header->getHeight() : 0;
            };
            const int heightBefore = headerHeight();
            ++g_effectAutomationCopies;
            RestoreEffectAutomation(target, targetEffectID, *saved);
            if (source->automationShown && !target->automationShown)
                target->ShowAutomation(true, true, false);
            // Back to the old height and on to the new one, so the step records the change.
            const int heightAfter = headerHeight();
            ITrackList* list = Tracks().trackList;
            if (heightAfter != heightBefore && list != nullptr && target->trackNumber >= 0 &&
                list->GetTrack(target->trackNumber) == target)
            {
                list->ResizeTrack(target->trackNumber, heightBefore, true, false, true, heightAfter);
                list->ResizeTrack(target->trackNumber, heightAfter, true, true, true, heightBefore);
            }
            if (--g_effectAutomationCopies < 0)
                g_effectAutomationCopies = 0;
        }
    if (target != nullptr)
        target->UpdateAutomationButton();
    return true;
}

// ---- links of effects to other tracks ----

void* CPCMAudTrack::GetMappedEffectControl(CAudioEffect* effect, bool create)
{
    IAudioTrackProject* project = AudioTracks().project;
    if (effect == nullptr || project == nullptr || effect->GetEffectMajorVersion() < 2)
        return nullptr;
    return project->FindOrCreateEffectMapping(effect, this, create);
}

void CPCMAudTrack::DetachSidechainSource(CEffectChain* chain, int chainNumber, CTrack* source,
                                         std::uint32_t sourceID)
{
    auto* from = dynamic_cast<CPCMAudTrack*>(source);
    if (chain == nullptr)
        return;
    IAudioTrackProject* project = AudioTracks().project;
    for (int i = 0; i < chain->NumEffects(); ++i)
    {
        CAudioEffect* effect = chain->GetEffect(i);
        if (effect == nullptr)
            continue;
        auto* v3 = dynamic_cast<CAudioEffectV3*>(effect);
        if (v3 != nullptr && effect->GetEffectMajorVersion() > 2 && from != nullptr &&
            v3->GetSideChainTrack() != nullptr && v3->GetSideChainTrack() == from->engineTrack && project != nullptr)
            project->ClearEffectSidechain(effect, this, chain, chainNumber);
        auto* v2 = AsV2(effect);
        if (v2 != nullptr && effect->GetEffectMajorVersion() > 1)
            ResetAudioControlSources(v2, sourceID);
    }
}

bool CPCMAudTrack::CopyEffectControls(CPCMAudTrack* destination, CPCMAudTrack* source, CAudioEffect* sourceEffect,
                                      CAudioEffect* destinationEffect)
{
    if (source == nullptr || sourceEffect == nullptr || destinationEffect == nullptr)
        return false;
    IAudioTrackProject* project = AudioTracks().project;
    bool result = project != nullptr && project->CopyEffectMappings(source, sourceEffect, destination, destinationEffect);
    auto* from = AsV2(sourceEffect);
    auto* to = AsV2(destinationEffect);
    CEffectAudioControl* fromControl = from != nullptr ? from->GetEffectAudioController(true) : nullptr;
    CEffectAudioControl* toControl = to != nullptr ? to->GetEffectAudioController(true) : nullptr;
    if (destination != nullptr && fromControl != nullptr && toControl != nullptr)
    {
        const std::uint32_t ownTrack = destination->engineTrack != nullptr ? destination->engineTrack->GetTrackID() : 0;
        for (int i = 0; i < fromControl->NumItems(); ++i)
        {
            _tAudControlStructBase item;
            if (!fromControl->GetItem(i, item))
                continue;
            if (item.sourceTrackID == ownTrack)
                item.sourceTrackID = 0;
            item.controllerID = juce::Uuid();
            if (!toControl->Add(item))
                result = false;
        }
        for (int i = 0; i < fromControl->GetNumLFOs(); ++i)
        {
            TLFOInfo info;
            if (fromControl->GetLFOInfo(i, info))
            {
                info.controllerID = juce::Uuid();
                toControl->AddLFO(info);
            }
        }
    }
    return result;
}

