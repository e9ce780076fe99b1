// Keeping MIDI notes on the scale of their clip: the nearest scale pitch, moves
// by scale degrees, and snapping a clip's notes to the key in force at each
// note. Pitches always stay within MIDI 0-127.
#pragma once

#include "tonehub/midi/MidiNote.h"
#include "tonehub/tempo/PalScales.h"

#include <vector>

class TempoMap;

// What scale snapping needs of a MIDI clip; the clip class implements it.
class IScaleSnapClip
{
public:
    virtual ~IScaleSnapClip() = default;
    virtual _pal_Scales GetScaleSnapScale() const = 0;
    virtual int GetScaleSnapKeyRoot() const = 0;   // 0-11 counted from A
    // Real time of note time 0: the clip's absolute offset minus its virtual
    // start when the project's editor-time option is on and the clip is not a
    // performance-panel clip, else 0.
    virtual double GetScaleSnapOrigin() const = 0;
    virtual int GetScaleSnapNoteCount() const = 0;
    virtual TMidiSndNoteData GetScaleSnapNote(int index) const = 0;
    // Replaces one note's data without an undo record of its own.
    virtual bool SetScaleSnapNote(int index, const TMidiSndNoteData& data) = 0;
};

// The pitch of note on the scale; direction < 0 takes the scale pitch below,
// > 0 the one above, 0 the nearer (ties go down only for a note that does not
// start before its clip with preferLower set). A neighbour outside 0-127 is
// never answered: the other one is.
int NearestNoteInScale(_pal_Scales scale, int root, const TMidiSndNoteData& note, int direction, bool preferLower);

// The notes snapped onto the clip's scale and moved by steps scale degrees.
std::vector<TMidiSndNoteData> TransposeNotesInScale(const IScaleSnapClip& clip,
                                                    const std::vector<TMidiSndNoteData>& notes, int steps);

// Moves every off-key note of the clip to the nearest pitch of the key in
// force at its time (key events of tempoMap, may be null). Answers the number
// of notes changed.
int SnapNotesToKey(IScaleSnapClip& clip, TempoMap* tempoMap);
