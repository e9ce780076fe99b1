#include "EffectMappingUndo.h"

#include "utilities/Observable.h"

namespace
{
IEffectMappingManager* g_manager = nullptr;
Observable* g_project = nullptr;

TEffectMappingState CopyOrZero(const TEffectMappingState* state)
{
    // A default state is all zero bytes.
    return state != nullptr ? *state : TEffectMappingState{};
}

void Notify(int code, void* data)
{
    if (g_project != nullptr)
        g_project->SendNotification(code, data);
}
}

void SetEffectMappingServices(IEffectMappingManager* manager, Observable* project)
{
    g_manager = manager;
    g_project = project;
}

IEffectMappingManager* GetEffectMappingManager() { return g_manager; }

CEffectMappingUndo::CEffectMappingUndo(int kind, int effectId, int trackId, const TEffectMappingState* state,
                                       juce::Uuid id)
    : m_kind(kind), m_effectId(effectId), m_trackId(trackId), m_before(CopyOrZero(state)),
      m_after(CopyOrZero(state)), m_id(id)
{
}

CEffectMappingUndo::CEffectMappingUndo(int effectId, int trackId, const TEffectMappingState* before,
                                       const TEffectMappingState* after, juce::Uuid id)
    : m_kind(kMappingChanged), m_effectId(effectId), m_trackId(trackId), m_before(CopyOrZero(before)),
      m_after(CopyOrZero(after)), m_id(id)
{
}

void CEffectMappingUndo::AddFromState(void* effect, const TEffectMappingState& state)
{
    void* mapping = g_manager->AddParamControl(effect, m_trackId, state, m_id);
    TEffectMappingNotice notice{effect, m_id, state.displayOrder, mapping};
    Notify(1126, &notice);
}

void CEffectMappingUndo::Apply(bool redo)
{
    if (g_manager == nullptr)
        return;
    void* effect = g_manager->FindEffect(m_effectId);
    if (effect == nullptr)
        return;
    g_manager->Lock();
    auto removed = [&](int parameterIndex) {
        g_manager->RemoveParamControl(effect, m_trackId, parameterIndex);
        TEffectMappingNotice notice{effect, m_id, -1, nullptr};
        Notify(1127, &notice);
    };
    bool changed = false;
    if (!redo && m_kind == kMappingAdded)
        removed(m_before.parameterIndex);
    else if (!redo && m_kind == kMappingRemoved)
        AddFromState(effect, m_before);
    else if (!redo && m_kind == kMappingChanged)
    {
        g_manager->RemoveControlWithID(effect, m_trackId, m_id);
        g_manager->AddParamControl(effect, m_trackId, m_before, m_id);
        changed = true;
    }
    else if (redo && m_kind == kMappingAdded)
        AddFromState(effect, m_after);
    else if (redo && m_kind == kMappingRemoved)
        removed(m_after.parameterIndex);
    else if (redo && m_kind == kMappingChanged)
    {
        g_manager->RemoveParamControl(effect, m_trackId, m_after.parameterIndex);
        g_manager->AddParamControl(effect, m_trackId, m_after, m_id);
        changed = true;
    }
    else
        changed = true;
    g_manager->Unlock();
    if (changed)
        Notify(1125, effect);
}
