// Edits of a track's effects chain that the effects strip and the effects
// dialog offer: adding, removing, moving and bypassing an effect. Each is one
// undo step ("UNDO_AddEffect", "UNDO_RemoveEffect", "UNDO_MoveEffect",
// "UNDO_BypassEffect"). An effect that leaves the chain is kept, with its
// engine id and settings, by the step's record until the record goes, so
// undo puts back the very effect. Message thread only.
#pragma once

#include "CPCMAudTrack.h"

#include "platform/wintypes.h"
#include "utilities/CUndoAtom.h"

#include <cstdint>
#include <memory>
#include <vector>

class CAudioEffect;
class CEffectChain;

// Makes the effect of a GUID through the engine and inserts it at position
// (past the end: appended). False when the track has no chain or the engine
// cannot make the effect.
bool AddTrackEffect(CPCMAudTrack& track, GUID guid, int position);
// Inserts an effect the caller made (the chain takes it over; on false the
// caller keeps it).
bool InsertTrackEffect(CPCMAudTrack& track, CAudioEffect* effect, int position);
bool RemoveTrackEffect(CPCMAudTrack& track, int index);
// Moves the effect at from so that it stands at to afterwards.
bool MoveTrackEffect(CPCMAudTrack& track, int from, int to);
// A bypassed effect stays in the chain and does not process.
bool SetTrackEffectBypass(CPCMAudTrack& track, int index, bool bypassed);
bool IsTrackEffectBypassed(CPCMAudTrack& track, int index);

// An added-effect undo record for every effect of the track's chains (a MIDI
// track's instruments and instrument effects too), in the current undo set: a
// new track (a duplicate) takes its effects away on undo and puts the very same
// effects back on redo.
void RecordEffectUndos(CPCMAudTrack& track);

// Takes the effect at index of a chain (chainKind: 2 track effects, 3
// instruments, 4 instrument effects) out, recorded in the current undo set by
// a record that keeps the effect: undo puts the very effect back in its place.
// False when there is no such effect.
bool TakeOutEffectWithUndo(CPCMAudTrack& track, int chainKind, int index);

// The effects strip and the effects dialog of the track show its chain again.
void RefreshTrackEffectViews(CPCMAudTrack& track);

// The undo record of one effect edit; it finds its track by trackID.
class CTrackEffectEditUndo : public CUndoAtom
{
public:
    enum Kind
    {
        kAdded,
        kRemoved,
        kMoved,
        kBypassed,
    };
    // An effect out of its chain, owned until it goes back or the last record holding it goes.
    struct Held
    {
        ~Held();
        CAudioEffect* effect = nullptr;
        bool inChain = true;
    };

    // chainKind: the automation target kind of the chain (2 track effects, 3 instruments, 4 instrument effects).
    CTrackEffectEditUndo(Kind kind, std::uint32_t trackID, int from, int to, std::shared_ptr<Held> held,
                         int chainKind = kAutoEffect);
    CUndoAtom* Clone() override { return new CTrackEffectEditUndo(*this); }
    void Apply(bool redo) override;
    void GetUndoText(char* buffer, unsigned size) override;

    Kind GetKind() const { return m_kind; }

private:
    Kind m_kind;
    std::uint32_t m_trackID;
    // Added/removed: the effect's place; moved: from and to; bypassed: index, and 1 when bypassed.
    int m_from;
    int m_to;
    std::shared_ptr<Held> m_held;
    int m_chainKind;
};
