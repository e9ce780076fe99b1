// Adding, removing, moving and bypassing the effects of a track's chain, each
// as one undo step, and the refresh of the views that show the chain.
#include "TrackEffectEdits.h"

#include "EffectChainViews.h"

#include "AudioTrackServices.h"
#include "ClipEngineLock.h"
#include "IAutomationLane.h"
#include "ITrackViews.h"
#include "TrackServices.h"

#include "UndoSets.h"

#include "fileutil/Log.h"
#include "tonehub/effects/CAudioEffectV2.h"
#include "tonehub/effects/CEffectChain.h"
#include "tonehub/effects/EffectsFactory.h"
#include "utilities/CUndoMgr.h"
#include "utilities/LanguageStrings.h"

#include <cstring>
#include <functional>

namespace
{
using MixerLock = ClipEngineLock;

// Kind 2 the track's effects, 3 a MIDI track's instruments, 4 its instrument effects.
CEffectChain* ChainOf(CPCMAudTrack& track, int chainKind = kAutoEffect)
{
    return chainKind == kAutoEffect ? track.GetEffectChain() : track.GetEffectChainForTarget(chainKind);
}

bool ValidIndex(CEffectChain* chain, int index)
{
    return chain != nullptr && index >= 0 && index < chain->NumEffects();
}

// Automation lanes name effects by their place in the chain: they follow the effects.
void RenumberEffectLanes(CPCMAudTrack& track, int chainKind, const std::function<int(int)>& newIndex)
{
    for (int i = 0; i < track.GetAutomationLaneCount(); ++i)
    {
        IAutomationLane* lane = track.GetAutomationLane(i);
        if (lane == nullptr)
            continue;
        TAutomationTarget target = lane->GetTarget();
        if (target.type != chainKind)
            continue;
        const int moved = newIndex(target.effectIndex);
        if (moved != target.effectIndex)
        {
            target.effectIndex = moved;
            lane->SetTarget(target);
        }
    }
}

// The place an index takes when the effect at from moves to to.
int IndexAfterMove(int index, int from, int to)
{
    if (index == from)
        return to;
    if (from < to && index > from && index <= to)
        return index - 1;
    if (from > to && index >= to && index < from)
        return index + 1;
    return index;
}

void PutIn(CPCMAudTrack& track, int chainKind, CAudioEffect* effect, int position)
{
    CEffectChain* chain = ChainOf(track, chainKind);
    const int at = std::min(std::max(position, 0), chain->NumEffects());
    RenumberEffectLanes(track, chainKind, [at](int index) { return index >= at ? index + 1 : index; });
    MixerLock lock;
    chain->Insert(effect, at);
}

CAudioEffect* TakeOut(CPCMAudTrack& track, int chainKind, int index)
{
    CEffectChain* chain = ChainOf(track, chainKind);
    CAudioEffect* effect = nullptr;
    {
        MixerLock lock;
        effect = chain->Detach(index);
    }
    if (effect != nullptr)
        if (IEffectEditorWindows* editors = AudioTracks().editors)
            editors->CloseEditor(effect);
    RenumberEffectLanes(track, chainKind, [index](int i) { return i > index ? i - 1 : i; });
    return effect;
}

void Move(CPCMAudTrack& track, int from, int to)
{
    CEffectChain* chain = ChainOf(track);
    {
        MixerLock lock;
        CAudioEffect* effect = chain->Detach(from);
        chain->Insert(effect, to);
    }
    RenumberEffectLanes(track, kAutoEffect, [from, to](int index) { return IndexAfterMove(index, from, to); });
}

void Bypass(CAudioEffect* effect, bool bypassed)
{
    MixerLock lock;
    effect->setActive(!bypassed);
}

void AfterEdit(CPCMAudTrack& track)
{
    RefreshTrackEffectViews(track);
    track.RefreshEffectNames();
}

bool Record(const char* key, CTrackEffectEditUndo* record)
{
    CUndoMgr& undo = TrackUndoManager();
    if (undo.AddUndoNode(record) < 0)
    {
        delete record;
        LogFmtA("%s: the undo record could not be added", key);
        return false;
    }
    return true;
}
} // namespace

void RecordEffectUndos(CPCMAudTrack& track)
{
    // Instruments, instrument effects, then the track's effects (the first two only on a MIDI track).
    for (int kind : {kAutoInstrument, kAutoInstrumentEffect, kAutoEffect})
    {
        CEffectChain* chain = ChainOf(track, kind);
        for (int i = 0; chain != nullptr && i < chain->NumEffects(); ++i)
        {
            CAudioEffect* effect = chain->GetEffect(i);
            if (effect == nullptr)
                continue;
            auto held = std::make_shared<CTrackEffectEditUndo::Held>();
            held->effect = effect;
            held->inChain = true;
            Record("UNDO_AddEffect",
                   new CTrackEffectEditUndo(CTrackEffectEditUndo::kAdded, track.GetTrackID(), i, i, held, kind));
        }
    }
}

// ---- the edits ----

bool InsertTrackEffect(CPCMAudTrack& track, CAudioEffect* effect, int position)
{
    CEffectChain* chain = ChainOf(track);
    if (chain == nullptr || effect == nullptr || track.IsFrozen())
        return false;
    const int at = std::min(std::max(position, 0), chain->NumEffects());
    NewUndoSet(TrackUndoManager(), "UNDO_AddEffect");
    PutIn(track, kAutoEffect, effect, at);
    auto held = std::make_shared<CTrackEffectEditUndo::Held>();
    held->effect = effect;
    held->inChain = true;
    Record("UNDO_AddEffect", new CTrackEffectEditUndo(CTrackEffectEditUndo::kAdded, track.GetTrackID(), at, at, held));
    AfterEdit(track);
    return true;
}

bool AddTrackEffect(CPCMAudTrack& track, GUID guid, int position)
{
    if (ChainOf(track) == nullptr || track.IsFrozen())
        return false;
    CAudioEffect* effect = EffectsFactory::GetInstance()->LoadEffect(guid, false);
    if (effect == nullptr)
    {
        Log("AddTrackEffect: the engine could not make the effect");
        return false;
    }
    if (!InsertTrackEffect(track, effect, position))
    {
        EffectsFactory::GetInstance()->DeleteEffect(effect);
        return false;
    }
    return true;
}

bool TakeOutEffectWithUndo(CPCMAudTrack& track, int chainKind, int index)
{
    if (!ValidIndex(ChainOf(track, chainKind), index))
        return false;
    auto held = std::make_shared<CTrackEffectEditUndo::Held>();
    held->effect = TakeOut(track, chainKind, index);
    held->inChain = false;
    return Record("UNDO_RemoveEffect", new CTrackEffectEditUndo(CTrackEffectEditUndo::kRemoved, track.GetTrackID(),
                                                                index, index, held, chainKind));
}

bool RemoveTrackEffect(CPCMAudTrack& track, int index)
{
    CEffectChain* chain = ChainOf(track);
    if (!ValidIndex(chain, index) || track.IsFrozen())
        return false;
    CAudioEffect* effect = chain->GetEffect(index);
    NewUndoSet(TrackUndoManager(), "UNDO_RemoveEffect");
    // Its automation, MIDI mappings and recording sources go first, each with its own record of the step.
    if (auto* v2 = dynamic_cast<CAudioEffectV2*>(effect))
        track.OnEffectDelete(v2, true);
    auto held = std::make_shared<CTrackEffectEditUndo::Held>();
    held->effect = TakeOut(track, kAutoEffect, index);
    held->inChain = false;
    Record("UNDO_RemoveEffect",
           new CTrackEffectEditUndo(CTrackEffectEditUndo::kRemoved, track.GetTrackID(), index, index, held));
    AfterEdit(track);
    return true;
}

bool MoveTrackEffect(CPCMAudTrack& track, int from, int to)
{
    CEffectChain* chain = ChainOf(track);
    if (!ValidIndex(chain, from) || !ValidIndex(chain, to) || from == to || track.IsFrozen())
        return false;
    NewUndoSet(TrackUndoManager(), "UNDO_MoveEffect");
    Move(track, from, to);
    Record("UNDO_MoveEffect", new CTrackEffectEditUndo(CTrackEffectEditUndo::kMoved, track.GetTrackID(), from, to, nullptr));
    AfterEdit(track);
    return true;
}

bool SetTrackEffectBypass(CPCMAudTrack& track, int index, bool bypassed)
{
    CEffectChain* chain = ChainOf(track);
    if (!ValidIndex(chain, index) || track.IsFrozen())
        return false;
    CAudioEffect* effect = chain->GetEffect(index);
    if (effect == nullptr || !effect->isActive() == bypassed)
        return false;
    NewUndoSet(TrackUndoManager(), "UNDO_BypassEffect");
    Bypass(effect, bypassed);
    Record("UNDO_BypassEffect", new CTrackEffectEditUndo(CTrackEffectEditUndo::kBypassed, track.GetTrackID(), index,
                                                         bypassed ? 1 : 0, nullptr));
    AfterEdit(track);
    return true;
}

bool IsTrackEffectBypassed(CPCMAudTrack& track, int index)
{
    CEffectChain* chain = ChainOf(track);
    CAudioEffect* effect = ValidIndex(chain, index) ? chain->GetEffect(index) : nullptr;
    return effect != nullptr && !effect->isActive();
}

void RefreshTrackEffectViews(CPCMAudTrack& track)
{
    // The track views rebuild and lay out the header strip; without them the strip is rebuilt here.
    if (TrackViews() != nullptr)
        track.RefreshEffectsChainView();
    else if (auto* strip = dynamic_cast<GuiEffectsChain*>(track.effectsChainView))
        strip->Refresh();
    if (auto* dialog = dynamic_cast<CModelessFXDlg*>(track.effectsDialog))
        dialog->Refresh();
    track.UpdateEffectsButton();
}

// ---- the undo record ----

CTrackEffectEditUndo::Held::~Held()
{
    // An effect still out of its chain when the last record goes is the engine's to destroy.
    if (effect != nullptr && !inChain)
        EffectsFactory::GetInstance()->DeleteEffect(effect);
}

CTrackEffectEditUndo::CTrackEffectEditUndo(Kind kind, std::uint32_t trackID, int from, int to, std::shared_ptr<Held> held,
                                           int chainKind)
    : m_kind(kind), m_trackID(trackID), m_from(from), m_to(to), m_held(std::move(held)), m_chainKind(chainKind)
{
}

void CTrackEffectEditUndo::Apply(bool redo)
{
    auto* track = dynamic_cast<CPCMAudTrack*>(CTrack::FindByTrackID(m_trackID));
    CEffectChain* chain = track != nullptr ? ChainOf(*track, m_chainKind) : nullptr;
    if (chain == nullptr)
        return;
    switch (m_kind)
    {
    case kAdded:
    case kRemoved:
    {
        if (m_held == nullptr || m_held->effect == nullptr)
            return;
        // Undoing an addition or redoing a removal takes the effect out; the others put it back.
        const bool takeOut = (m_kind == kAdded) != redo;
        if (takeOut && m_held->inChain)
        {
            const int index = chain->GetEffectsIndex(m_held->effect);
            if (index < 0)
                return;
            TakeOut(*track, m_chainKind, index);
            m_held->inChain = false;
        }
        else if (!takeOut && !m_held->inChain)
        {
            PutIn(*track, m_chainKind, m_held->effect, m_from);
            m_held->inChain = true;
        }
        break;
    }
    case kMoved:
        if (ValidIndex(chain, m_from) && ValidIndex(chain, m_to))
            Move(*track, redo ? m_from : m_to, redo ? m_to : m_from);
        break;
    case kBypassed:
        if (CAudioEffect* effect = ValidIndex(chain, m_from) ? chain->GetEffect(m_from) : nullptr)
            Bypass(effect, redo ? m_to != 0 : m_to == 0);
        break;
    }
    AfterEdit(*track);
}

void CTrackEffectEditUndo::GetUndoText(char* buffer, unsigned size)
{
    static const char* const keys[] = {"UNDO_AddEffect", "UNDO_RemoveEffect", "UNDO_MoveEffect", "UNDO_BypassEffect"};
    if (buffer == nullptr || size == 0)
        return;
    std::memset(buffer, 0, size);
    MyLoadString(keys[m_kind], buffer, static_cast<int>(size));
}
