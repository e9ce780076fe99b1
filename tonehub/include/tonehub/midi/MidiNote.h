// One note of a MIDI sound: its note-on and note-off events in the sound's
// event list and the values read from them. Edits change the event bytes and
// positions under the sound's lock.
#pragma once

#include "tonehub/midi/MidiEvent.h"

#include <cstdint>

class MidiNoteList;

// A note without note-off ends here.
constexpr double kMidiNoteOpenEnd = 2147483647.0;

// The value form of a note.
struct TMidiSndNoteData
{
    std::int32_t channel;
    double start;
    double end;
    std::int32_t noteValue;
    std::int32_t velocity;
    std::int32_t offVelocity;
    std::uint32_t id;
};

class MidiNote
{
public:
    // With no list or no note-on nothing is read from the events.
    MidiNote(MidiNoteList* list, _tMIDIEvent* noteOn, _tMIDIEvent* noteOff, std::uint32_t id);
    ~MidiNote() = default;
    MidiNote(const MidiNote&) = delete;
    MidiNote& operator=(const MidiNote&) = delete;

    std::uint32_t GetNoteID() const { return mID; }
    void SetNoteID(std::uint32_t id) { mID = id; }
    std::int32_t GetMidiChannel() const { return mChannel; }
    double GetNoteStartTime() const { return mStart; }
    double GetNoteEndTime() const { return mEnd; }
    double GetNoteLength() const { return mLength; }
    std::int32_t GetNoteValue() const { return mNoteValue; }
    std::int32_t GetNoteOnVelocity() const { return mVelocity; }
    std::int32_t GetNoteOffVelocity() const { return mOffVelocity; }
    _tMIDIEvent* GetNoteOnEvent() const { return mNoteOn; }
    _tMIDIEvent* GetNoteOffEvent() const { return mNoteOff; }
    MidiNoteList* GetOwnerList() const { return mList; }
    TMidiSndNoteData GetNoteData() const;

    // Re-reads start, end and length from both events.
    void UpdateNoteStartEndTime();
    void SetNoteOffEvent(_tMIDIEvent* event);
    void SetNoteOnEvent(_tMIDIEvent* event);

    // 1 on success (also when nothing changes), 0 when a precondition fails.
    std::int32_t SetMidiChannel(std::int32_t channel);
    std::int32_t SetNoteValue(std::int32_t value);
    std::int32_t SetNoteOnVelocity(std::int32_t velocity);
    std::int32_t SetNoteOffVelocity(std::int32_t velocity);
    std::int32_t SetNoteEndTime(double end);
    std::int32_t SetNoteLength(double length);
    std::int32_t SetNoteStartEndTime(double start, double end);
    std::int32_t SetNoteStartTime(double start, bool* addResult);
    std::int32_t SetNoteData(TMidiSndNoteData data);

private:
    friend class MidiNoteList;
    std::uint32_t mID = 0;
    std::int32_t mChannel = 0;
    double mStart = 0.0;
    double mEnd = kMidiNoteOpenEnd;
    double mLength = kMidiNoteOpenEnd;
    std::int32_t mNoteValue = 0;
    std::int32_t mVelocity = 0;
    std::int32_t mOffVelocity = 255;
    MidiNoteList* mList = nullptr;
    _tMIDIEvent* mNoteOn = nullptr;
    _tMIDIEvent* mNoteOff = nullptr;
};
