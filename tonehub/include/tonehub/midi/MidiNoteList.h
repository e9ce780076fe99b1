// The notes of one MIDI sound, indexed three ways: by time range (the time
// slices it derives from), by id and by start, plus a count per note value.
// The list owns its notes; it shares the owner sound's lock.
#pragma once

#include "tonehub/tempo/CTimeSliceList.h"
#include "utilities/CMegaArrayList.h"
#include "utilities/CMyArrayList.h"

#include <cstdint>

class CMidiSound;
class MidiNote;

class MidiNoteList : public CTimeSliceList
{
public:
    MidiNoteList();
    virtual ~MidiNoteList();

    CMidiSound* GetOwnerSound() const { return mSound; }
    void SetOwnerSound(CMidiSound* sound) { mSound = sound; }

    bool Add(MidiNote* note);
    // `start` is the start under which the note was added.
    bool Remove(MidiNote* note, double start);

    MidiNote* Index(std::int32_t i) const;
    MidiNote* GetNote(std::int32_t i) const { return Index(i); }
    std::int32_t NumNodes() const { return mByStart.NumNodes(); }
    std::int32_t GetIndexOfNote(MidiNote* note) const;
    MidiNote* NoteFromID(std::uint32_t id) const;
    MidiNote* GetNoteAtStartTime(double time, std::int32_t noteValue) const;

    std::int32_t NumberAtNoteValue(std::int32_t value) const;
    std::int32_t HighestNote() const;
    std::int32_t LowestNote() const;
    void UpdateNoteForMove(std::int32_t oldValue, std::int32_t newValue);
    // Re-files a note whose id changed.
    void UpdateNoteID(MidiNote* note, std::uint32_t oldID);

    // Rebuilds the indexes after the sound rescaled its events' times.
    void ScaleNotes(double factor);
    void Reset();
    void AssertValidList() {}

private:
    void AddToIndexes(MidiNote* note);

    CMidiSound* mSound = nullptr;
    CMyArrayList mByID;     // MidiNote*, sort value id
    CMegaArrayList mByStart; // MidiNote*, sort value start
    std::int32_t mCounts[128] = {};
};
