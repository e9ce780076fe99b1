// One controller-like event of a MIDI sound (continuous controller,
// polyphonic pressure, program change, channel pressure or pitch bend) as the
// controller lanes edit it. Edits change the event under the sound's lock.
#pragma once

#include "tonehub/midi/MidiEvent.h"

#include <cstdint>

class MidiControllerList;

struct _TMidiControllerInfo
{
    double time;
    std::uint32_t value;
    std::int32_t channel;
    std::int32_t note;
};

class MidiController
{
public:
    MidiController(MidiControllerList* list, _tMIDIEvent* event);
    ~MidiController() = default;
    MidiController(const MidiController&) = delete;
    MidiController& operator=(const MidiController&) = delete;

    std::uint32_t GetID() const { return mID; }
    void SetID(std::uint32_t id) { mID = id; }
    double GetControllerTime() const { return mTime; }
    std::uint32_t GetControllerValue() const { return mValue; }
    std::uint8_t GetMidiChannel() const { return mChannel; }
    std::uint8_t GetMidiNote() const { return mNote; }
    _tMIDIEvent* GetMidiEvent() const { return mEvent; }
    _tMIDIEvent* GetMidiEventFine() const { return mFineEvent; }
    void SetMidiEventFine(_tMIDIEvent* event) { mFineEvent = event; }
    MidiControllerList* GetOwnerList() const { return mList; }
    void GetInfo(_TMidiControllerInfo& info) const;
    // The owner list's controller number, -1 without a list.
    std::int32_t GetControllerNum() const;
    std::int32_t IndexInList() const;
    void UpdateControllerTime();

    // 1 on success, 0 when the event, the list or its sound is missing.
    std::int32_t SetControllerValue(std::uint32_t value);
    std::int32_t SetMidiChannel(std::uint8_t channel);
    std::int32_t SetMidiNote(std::uint8_t note);
    std::int32_t SetControllerTime(double time);

private:
    std::uint32_t mID = 0;
    double mTime = 0.0;
    std::uint32_t mValue = 0;
    std::uint8_t mChannel = 0;
    std::uint8_t mNote = 0;
    MidiControllerList* mList = nullptr;
    _tMIDIEvent* mEvent = nullptr;
    _tMIDIEvent* mFineEvent = nullptr;
};
