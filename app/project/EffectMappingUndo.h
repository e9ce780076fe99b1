// The undo record that adds, removes or restores the MIDI-learn mapping of
// one effect parameter.
#pragma once

#include "utilities/CUndoAtom.h"

#include <juce_core/juce_core.h>

#include <cstdint>

class Observable;

#pragma pack(push, 4)
// A parameter mapping as the MIDI-learn manager keeps it (112 bytes).
struct TEffectMappingState
{
    // The MIDI message the parameter follows (80 bytes).
    std::int32_t messageType = 0;
    std::int32_t deviceIndex = 0;  // -1 any device
    char deviceName[64] = {};
    std::int32_t channel = 0;      // -1 any channel
    std::int32_t controller = 0;   // -3 not mapped
    std::int32_t mapType = 0;      // 0 any value, 1 values >= 64, 2 values < 64
    std::int32_t parameterIndex = 0;
    double minimum = 0.0;
    double maximum = 0.0;
    std::int32_t active = 0;
    std::int32_t displayOrder = 0;
};
#pragma pack(pop)
static_assert(sizeof(TEffectMappingState) == 112, "a mapping state is 112 bytes");

// What the record needs of the MIDI-learn manager; it implements it. The
// effect mapping of (effect, track) is found or made inside these calls.
class IEffectMappingManager
{
public:
    virtual ~IEffectMappingManager() = default;
    // The effect with this engine id, null when it no longer exists.
    virtual void* FindEffect(int effectId) = 0;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    // Removes the first parameter mapping of that parameter index.
    virtual void RemoveParamControl(void* effect, int trackId, int parameterIndex) = 0;
    // Removes the parameter mapping with this identifier.
    virtual void RemoveControlWithID(void* effect, int trackId, const juce::Uuid& id) = 0;
    // Learns the state's message (no undo), resolves the input device, takes the
    // range, active flag, display order and identifier; returns the new mapping.
    virtual void* AddParamControl(void* effect, int trackId, const TEffectMappingState& state,
                                  const juce::Uuid& id) = 0;
};

// Data of the notifications 1126 (added) and 1127 (removed).
struct TEffectMappingNotice
{
    void* effect;
    juce::Uuid id;
    int displayOrder;
    void* mapping;
};

// The manager and the project whose observers hear the changes.
void SetEffectMappingServices(IEffectMappingManager* manager, Observable* project);
IEffectMappingManager* GetEffectMappingManager();

class CEffectMappingUndo : public CUndoAtom
{
public:
    enum Kind
    {
        kMappingAdded = 0,
        kMappingRemoved = 1,
        kMappingChanged = 2
    };
    // Before and after are copies of state (all zero without one).
    CEffectMappingUndo(int kind, int effectId, int trackId, const TEffectMappingState* state, juce::Uuid id);
    // Kind 2: a changed mapping.
    CEffectMappingUndo(int effectId, int trackId, const TEffectMappingState* before,
                       const TEffectMappingState* after, juce::Uuid id);
    CEffectMappingUndo(const CEffectMappingUndo& other) = default;

    CUndoAtom* Clone() override { return new CEffectMappingUndo(*this); }
    void Apply(bool redo) override;

    int GetKind() const { return m_kind; }

private:
    void AddFromState(void* effect, const TEffectMappingState& state);

    std::int32_t m_kind;
    std::int32_t m_effectId;
    std::int32_t m_trackId;
    TEffectMappingState m_before;
    TEffectMappingState m_after;
    juce::Uuid m_id;
};
