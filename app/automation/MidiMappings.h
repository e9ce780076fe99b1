// What the MIDI-learn manager asks of the mappings it owns and of the parts
// that make them. The control-surface and MIDI-learn subsystem implements the
// mappings (the MIDI-learn surface, the mappings of one effect on one track)
// and the provider; the performance panel provides its own mapping.
#pragma once

#include <cstdint>

namespace juce
{
class Graphics;
class Uuid;
template <typename>
class Rectangle;
} // namespace juce
class CAudioEffect;
class CRIFF;
struct TEffectMappingState;
class CTrack;
class MidiLearnControl;

// Mapping kinds as the mappings report them.
enum TMidiMappingKind : std::int32_t
{
    kMappingSurface = 1,
    kMappingEffect = 3,
    kMappingPerformancePanel = 5,
    kMappingNotSaved = 9,
};

// Message kinds passed to the mappings.
enum TMidiMessageKind : std::int32_t
{
    kMidiNoteOn = 1,
    kMidiNoteOff = 2,
    kMidiController = 3,
};

class IMappedMIDIControl
{
public:
    virtual ~IMappedMIDIControl() = default;

    virtual int GetMappingKind() const = 0;
    // Called on the MIDI input thread: whether the message is one of this mapping's.
    virtual bool MatchesMIDIMessage(int kind, int device, int channel, int data1, int data2) = 0;
    // Acts on the message (message thread); true when taken.
    virtual bool ProcessMIDIMessage(int kind, int device, int channel, int data1, int data2) = 0;
    virtual void LearnMIDIMessage(int kind, int device, int channel, int number, double currentValue,
                                  bool withUndo, int data2) = 0;
    virtual double GetCurrentValue() const = 0;
    virtual bool MatchesKey(int key, bool down, bool repeat) = 0;
    virtual bool AcceptsKeyMapping() const = 0;
    virtual void LearnKey(int key, bool withUndo) = 0;
    virtual void MarkChanged() = 0;
    // The mapping's own data, written after (read after) its header chunk.
    virtual bool Save(CRIFF* riff) = 0;
    virtual bool Load(CRIFF* riff) = 0;
    virtual void ResolveMIDIInputDevice() = 0;
    // The same target (for effect mappings: same effect on the same track).
    virtual bool IsSameMapping(const IMappedMIDIControl& other) const = 0;
    // Kind 1: whether this is the MIDI-learn control surface.
    virtual bool IsControlSurface() const { return false; }
    // Kind 3: the effect, its track and the number of parameter mappings.
    virtual CAudioEffect* GetMappedEffect() const { return nullptr; }
    virtual CTrack* GetMappedTrack() const { return nullptr; }
    virtual int CountParameterMappings() const { return 0; }
    // Kind 3: parameter mappings, for the undo records of mapping edits.
    // Removes the first mapping of the parameter; the mapping with the id.
    virtual void RemoveParamControl(int /*parameterIndex*/) {}
    virtual void RemoveControlWithID(const juce::Uuid& /*id*/) {}
    // Learns the state's message without undo, resolves its device, takes the
    // range, active flag, display order and id; the new parameter mapping.
    virtual void* AddParamControl(const TEffectMappingState& /*state*/, const juce::Uuid& /*id*/) { return nullptr; }
    // Kind 3: the state and id of the index-th parameter mapping; false when there is none.
    virtual bool GetParamMapping(int /*index*/, TEffectMappingState& /*state*/, juce::Uuid& /*id*/) const { return false; }
};

class IMidiMappingProvider
{
public:
    // A new mapping of an effect on a track (kind 3); the caller owns it.
    virtual IMappedMIDIControl* CreateEffectMapping(CAudioEffect* effect, CTrack* track) = 0;
    // A new MIDI-learn control surface (kind 1); the caller owns it.
    virtual IMappedMIDIControl* CreateMIDILearnSurface() = 0;
    // The performance panel reads its mappings (kind 5).
    virtual bool LoadPerformancePanelMappings(CRIFF* riff) = 0;
    // Moves the reader past the data of a mapping that is not loaded.
    virtual void SkipMappingData(CRIFF* riff, int kind) = 0;
    // The mapping a learnable control stands for (made when create is set).
    virtual IMappedMIDIControl* FindMappingForControl(MidiLearnControl* control, bool create) = 0;
    virtual void ShowUnlearnMenu(MidiLearnControl* control) = 0;
    virtual void PaintMappingOverlay(MidiLearnControl* control, juce::Graphics& g,
                                     const juce::Rectangle<int>& area) = 0;
    // The main toolbar's learn button shows the learn state.
    virtual void RefreshLearnButton() = 0;

protected:
    ~IMidiMappingProvider() = default;
};
