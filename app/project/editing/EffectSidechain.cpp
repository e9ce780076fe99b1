// Side-chain routing of effects (under the engine lock, so the audio thread
// never sees half a connection), the track that hosts an effect, and the
// effect windows queued to be built again.
#include "EffectSidechain.h"

#include "ProjectEditor.h"

#include "CPCMAudTrack.h"
#include "ClipEngineLock.h"
#include "CTrack.h"

#include "fileutil/Log.h"
#include "tonehub/effects/CAudioEffectV3.h"
#include "tonehub/effects/CEffectChain.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "utilities/CUndoMgr.h"
#include "utilities/LanguageStrings.h"

#include "UndoSets.h"

namespace
{
CAudioEffect* FindEffectAcrossChains(CPCMAudTrack& track, std::int32_t effectID)
{
    for (int i = 0; i < track.GetEffectCountAcrossChains(); ++i)
        if (CAudioEffect* effect = track.GetEffectAcrossChains(i); effect != nullptr && effect->ID() == effectID)
            return effect;
    return nullptr;
}

} // namespace

CTrack* CProjectEditor::FindTrackByEngineTrack(const void* engineTrack) const
{
    if (engineTrack == nullptr)
        return nullptr;
    auto owns = [engineTrack](CTrack* track) {
        auto* audio = dynamic_cast<CPCMAudTrack*>(track);
        return audio != nullptr && audio->GetEngineTrack() == engineTrack;
    };
    for (int i = 0; i < m_list.GetTrackCount(); ++i)
        if (owns(m_list.GetTrack(i)))
            return m_list.GetTrack(i);
    CTrack* master = m_list.GetMasterTrack();
    return master != nullptr && owns(master) ? master : nullptr;
}

CPCMAudTrack* CProjectEditor::FindTrackOfEffect(CAudioEffect* effect) const
{
    if (effect == nullptr)
        return nullptr;
    for (int i = 0; i < m_list.GetTrackCount(); ++i)
        if (auto* track = dynamic_cast<CPCMAudTrack*>(m_list.GetTrack(i)))
            if (FindEffectAcrossChains(*track, effect->ID()) == effect)
                return track;
    return nullptr;
}

void CProjectEditor::SetEffectSidechain(CAudioEffect* effect, CTrack* host, CEffectChain* chain, int chainIndex,
                                        CTrack* source, int sourceType, bool withUndo)
{
    auto* v3 = dynamic_cast<CAudioEffectV3*>(effect);
    if (v3 == nullptr)
        return;
    ClipEngineLock lock;
    CPCMMixer* mixer = GetCurrentMixer();

    CPCMTrack* previous = v3->GetSideChainTrack();
    CTrack* previousOwner = FindTrackByEngineTrack(previous);
    const TAudioReaderType previousType = v3->GetSideChainType();

    auto* hostTrack = dynamic_cast<CPCMAudTrack*>(host);
    double start = 0.0;
    if (hostTrack != nullptr && hostTrack->GetEngineTrack() != nullptr)
        start = hostTrack->GetEngineTrack()->GetMixTime();
    else if (mixer != nullptr)
        start = mixer->GetPlaybackIndicatorTime();

    auto* sourceTrack = dynamic_cast<CPCMAudTrack*>(source);
    CPCMTrack* sourceEngine = sourceTrack != nullptr ? sourceTrack->GetEngineTrack() : nullptr;
    if (sourceEngine != nullptr)
        v3->SetSideChain(sourceEngine, static_cast<TAudioReaderType>(sourceType), start);
    else
        v3->ReleaseSideChain();

    if (withUndo)
    {
        TEffectSidechainState before;
        before.effectIndex = chain != nullptr ? chain->GetEffectsIndex(effect) : -1;
        before.effectID = effect->ID();
        before.chainIndex = chainIndex;
        TEffectSidechainState after = before;
        if (previous != nullptr)
        {
            before.sourceTrackID = previousOwner != nullptr ? previousOwner->GetTrackID() : 0;
            before.sourceType = previousType;
        }
        if (sourceEngine != nullptr)
        {
            after.sourceTrackID = source->GetTrackID();
            after.sourceType = sourceType;
        }
        const int hostIndex = host != nullptr ? m_list.IndexOfTrack(host) : -1;
        m_undo.AddUndoNode(new CEffectSidechainUndo(*this, hostIndex, host == nullptr ? chain : nullptr, before, after));
    }
}

CEffectSidechainUndo::CEffectSidechainUndo(CProjectEditor& editor, int hostTrackIndex, CEffectChain* masterChain,
                                           const TEffectSidechainState& before, const TEffectSidechainState& after)
    : m_editor(editor), m_hostTrackIndex(hostTrackIndex), m_masterChain(masterChain), m_before(before),
      m_after(after)
{
}

void CEffectSidechainUndo::Apply(bool redo)
{
    const TEffectSidechainState& state = redo ? m_after : m_before;
    CTrack* host = m_hostTrackIndex >= 0 ? m_editor.TrackList().GetTrack(m_hostTrackIndex) : nullptr;
    CAudioEffect* effect = nullptr;
    CEffectChain* chain = m_masterChain;
    if (auto* track = dynamic_cast<CPCMAudTrack*>(host))
    {
        effect = FindEffectAcrossChains(*track, state.effectID);
        chain = track->GetEffectChain();
    }
    else if (m_masterChain != nullptr)
    {
        const int index = m_masterChain->GetEffectIndexFromEffectID(state.effectID);
        effect = index >= 0 ? m_masterChain->GetEffect(index) : nullptr;
    }
    if (effect == nullptr)
    {
        LogFmtA("Side-chain undo: effect %d not found", state.effectID);
        return;
    }
    CTrack* source = state.sourceTrackID != 0 ? m_editor.FindTrackByID(state.sourceTrackID) : nullptr;
    m_editor.SetEffectSidechain(effect, host, chain, state.chainIndex, source, state.sourceType, false);
}

int CEffectWindowQueue::ProcessEffectWindowQueue()
{
    std::vector<Entry> entries;
    entries.swap(m_entries);
    int rebuilt = 0;
    IEditTrackList& list = m_editor.TrackList();
    for (const Entry& entry : entries)
    {
        CPCMAudTrack* track = nullptr;
        for (int i = 0; i < list.GetTrackCount() && track == nullptr; ++i)
            if (auto* candidate = dynamic_cast<CPCMAudTrack*>(list.GetTrack(i));
                candidate != nullptr && static_cast<std::int32_t>(candidate->GetTrackID()) == entry.trackID)
                track = candidate;
        CAudioEffect* effect = track != nullptr ? FindEffectAcrossChains(*track, entry.effectID) : nullptr;
        if (effect == nullptr || m_windows == nullptr || !m_windows->HasEditor(*effect))
            continue;
        if (m_windows->HasWindow(*effect))
            m_windows->DeleteEffectDialog(*effect, true);
        if (!m_windows->OpenEffectDialog(*effect, *track, entry.owner, entry.mode))
            continue;
        if (!m_windows->IsWindowOnScreen(*effect))
            m_windows->ShowWindow(*effect, m_dpiAwarenessOff);
        ++rebuilt;
    }
    return rebuilt;
}

bool CProjectEditor::RouteEffectSidechain(CAudioEffect* effect, CTrack* host, CEffectChain* chain, int chainIndex,
                                          CTrack* source, int sourceType)
{
    auto* hostTrack = dynamic_cast<CPCMAudTrack*>(host);
    auto* sourceTrack = dynamic_cast<CPCMAudTrack*>(source);
    if (source != nullptr && hostTrack != nullptr)
    {
        CPCMTrack* hostEngine = hostTrack->GetEngineTrack();
        CPCMTrack* sourceEngine = sourceTrack != nullptr ? sourceTrack->GetEngineTrack() : nullptr;
        const bool loops = source == host ||
                           (hostEngine != nullptr && sourceEngine != nullptr &&
                            hostEngine->TestForFeedback(sourceEngine, static_cast<TAudioReaderType>(sourceType)));
        if (loops)
        {
            LogFmtA("Side chain from track %u refused: it would make a feedback loop.", source->GetTrackID());
            if (m_hooks.showError)
            {
                char body[1024] = {};
                MyLoadString("SIDECHAIN_FeedbackBody", body, sizeof body);
                m_hooks.showError("SIDECHAIN_FeedbackTitle", body);
            }
            return false;
        }
    }
    NewUndoSet(m_undo, "UNDO_SetEffectSidechain");
    SetEffectSidechain(effect, host, chain, chainIndex, source, sourceType, true);
    return true;
}
