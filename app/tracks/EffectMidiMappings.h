// The effect side of the MIDI mapping manager: the mapping container of an
// effect on a track and its parameter mappings. The manager that installs
// the toolkit's IMidiMappingService implements it as well; the tracks reach
// it through that service.
#pragma once

class CAudioEffect;
class CTrack;

class IEffectMidiMappings
{
public:
    virtual ~IEffectMidiMappings() = default;
    // The parameter mappings in the container of effect on track (the
    // container made when missing), or -1 when no container can be had.
    virtual int CountEffectParameterMappings(CAudioEffect* effect, CTrack* track) = 0;
    virtual void RemoveEffectParameterMapping(CAudioEffect* effect, CTrack* track, int index, bool withUndo) = 0;
    // Takes the container of effect on track out of the manager (no undo).
    virtual void RemoveEffectMapping(CAudioEffect* effect, CTrack* track) = 0;
};

// The installed mapping manager's effect side, or none.
IEffectMidiMappings* GetEffectMidiMappings();
