#include "EffectControlUndo.h"

#include "CPCMAudTrack.h"
#include "TrackServices.h"

#include "fileutil/Log.h"
#include "tonehub/effects/CAudioEffectV2.h"
#include "tonehub/effects/EffectsFactory.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "utilities/CUndoMgr.h"

#include <utility>

namespace
{
void RemoveItems(CEffectAudioControl& control, const std::vector<_tAudControlStructBase>& items)
{
    for (const _tAudControlStructBase& item : items)
        control.RemoveByControllerID(item.controllerID);
}

void RemoveLFOs(CEffectAudioControl& control, const std::vector<TLFOInfo>& lfos)
{
    for (const TLFOInfo& lfo : lfos)
        control.DeleteLFO(lfo.controllerID);
}

// Takes the items (lfos false) or the LFOs of an effect's controller away; with undo one record.
bool RemoveAll(CPCMAudTrack* track, std::int32_t effectID, bool lfos, bool withUndo, const char* caller)
{
    CAudioEffectV2* effect = FindTrackEffectByID(track, effectID);
    if (effect == nullptr)
    {
        LogFmtA("%s failed to find effect ID %d", caller, effectID);
        return false;
    }
    CEffectAudioControl* control = effect->GetEffectAudioController(false);
    if (control == nullptr)
        return true;
    std::vector<_tAudControlStructBase> items;
    std::vector<TLFOInfo> oscillators;
    // The mixing thread runs the controller inside the engine's lock.
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer != nullptr)
        mixer->Lock();
    if (lfos)
    {
        for (int i = 0; i < control->GetNumLFOs(); ++i)
            if (TLFOInfo info; control->GetLFOInfo(i, info))
                oscillators.push_back(info);
        RemoveLFOs(*control, oscillators);
    }
    else
    {
        for (int i = 0; i < control->NumItems(); ++i)
            if (_tAudControlStructBase item; control->GetItem(i, item))
                items.push_back(item);
        RemoveItems(*control, items);
    }
    if (mixer != nullptr)
        mixer->Unlock();
    if (withUndo && (!items.empty() || !oscillators.empty()))
    {
        const std::uint32_t trackID = track != nullptr ? track->GetTrackID() : 0;
        TrackUndoManager().AddUndoNode(
            new CEffectControlUndo(trackID, effectID, std::move(items), std::move(oscillators)));
    }
    return true;
}
} // namespace

CAudioEffectV2* FindTrackEffectByID(CPCMAudTrack* track, std::int32_t effectID)
{
    if (track != nullptr)
        for (int i = 0; i < track->GetEffectCountAcrossChains(); ++i)
            if (CAudioEffect* effect = track->GetEffectAcrossChains(i); effect != nullptr && effect->ID() == effectID)
                return dynamic_cast<CAudioEffectV2*>(effect);
    EffectsFactory* factory = EffectsFactory::GetInstance();
    return factory != nullptr ? dynamic_cast<CAudioEffectV2*>(factory->FindByID(effectID)) : nullptr;
}

CEffectControlUndo::CEffectControlUndo(std::uint32_t trackID, std::int32_t effectID,
                                       std::vector<_tAudControlStructBase> items, std::vector<TLFOInfo> lfos)
    : m_trackID(trackID), m_effectID(effectID), m_items(std::move(items)), m_lfos(std::move(lfos))
{
}

void CEffectControlUndo::Apply(bool redo)
{
    auto* track = dynamic_cast<CPCMAudTrack*>(CTrack::FindByTrackID(m_trackID));
    if (m_trackID != 0 && track == nullptr)
        return;
    CAudioEffectV2* effect = FindTrackEffectByID(track, m_effectID);
    CEffectAudioControl* control = effect != nullptr ? effect->GetEffectAudioController(!redo) : nullptr;
    if (control == nullptr)
        return;
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer != nullptr)
        mixer->Lock();
    if (redo)
    {
        RemoveItems(*control, m_items);
        RemoveLFOs(*control, m_lfos);
    }
    else
    {
        for (const _tAudControlStructBase& item : m_items)
            if (!control->Add(item))
                LogFmtA("CEffectControlUndo: effect ID %d did not take back an item of parameter %d (source track %u)",
                        m_effectID, item.parameterIndex, item.sourceTrackID);
        for (TLFOInfo lfo : m_lfos)
            control->AddLFO(lfo);
    }
    if (mixer != nullptr)
        mixer->Unlock();
}

bool RemoveAllAudioControl(CPCMAudTrack* track, std::int32_t effectID, bool withUndo)
{
    return RemoveAll(track, effectID, false, withUndo, "RemoveAllAudioControl");
}

bool RemoveAllLFOControllers(CPCMAudTrack* track, std::int32_t effectID, bool withUndo)
{
    return RemoveAll(track, effectID, true, withUndo, "RemoveAllLFOControllers");
}
