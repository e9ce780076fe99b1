// The edits of a note that move its events in the owner sound's event list.
#include "tonehub/midi/MidiNote.h"

#include "tonehub/midi/CMidiSound.h"
#include "tonehub/midi/MidiNoteList.h"

namespace
{
// The sound that owns the note's events, or null.
CMidiSound* noteOwnerSound(MidiNoteList* list)
{
    return list ? list->GetOwnerSound() : nullptr;
}

// Moves an event to a new time: in place while it keeps its place among its
// neighbours, else removed and added again with the same message.
_tMIDIEvent* moveNoteEvent(CMidiSound* sound, _tMIDIEvent* event, double time)
{
    if (time < 0.0)
        time = 0.0;
    const int index = sound->GetIndexOfMidiEvent(event);
    const _tMIDIEvent* before = index > 0 ? sound->GetMidiEventByIndex(index - 1) : nullptr;
    const _tMIDIEvent* after = index >= 0 ? sound->GetMidiEventByIndex(index + 1) : nullptr;
    if (index >= 0 && (after == nullptr || time <= after->time) && (before == nullptr || time >= before->time))
    {
        event->time = time;
        sound->GetMidiEventList()->SetSortValueByIndex(index, time);
        return event;
    }
    const std::uint32_t message = event->message;
    sound->RemoveMidiEvent(event);
    _tMIDIEvent* added = nullptr;
    sound->AddMidiEvent(message, time, true, &added);
    return added;
}

// Removes both events and adds them again at new times.
void replaceNoteEvents(CMidiSound* sound, _tMIDIEvent*& on, _tMIDIEvent*& off, double start, double end)
{
    const std::uint32_t onMessage = on->message;
    const std::uint32_t offMessage = off->message;
    sound->RemoveMidiEvent(on);
    sound->RemoveMidiEvent(off);
    on = nullptr;
    off = nullptr;
    sound->AddMidiEvent(onMessage, start, true, &on);
    sound->AddMidiEvent(offMessage, end, true, &off);
}
} // namespace

std::int32_t MidiNote::SetNoteEndTime(double end)
{
    CMidiSound* sound = noteOwnerSound(mList);
    if (mNoteOn == nullptr || mNoteOff == nullptr || sound == nullptr)
        return 0;
    sound->Lock();
    mNoteOff = moveNoteEvent(sound, mNoteOff, end);
    const double oldEnd = mEnd;
    mEnd = mNoteOff ? mNoteOff->time : end;
    mLength = mEnd - mStart;
    // The time slices answer range queries with the note's current end.
    if (mEnd != oldEnd)
        mList->ResizeObject(this, mStart, mEnd);
    sound->Unlock();
    return 1;
}

std::int32_t MidiNote::SetNoteLength(double length)
{
    return SetNoteEndTime(mStart + length);
}

std::int32_t MidiNote::SetNoteStartEndTime(double start, double end)
{
    CMidiSound* sound = noteOwnerSound(mList);
    if (mNoteOn == nullptr || mNoteOff == nullptr || sound == nullptr)
        return 0;
    if (start == mStart && end == mEnd)
        return 1;
    sound->Lock();
    replaceNoteEvents(sound, mNoteOn, mNoteOff, start, end);
    mList->Remove(this, mStart);
    mEnd = end;
    mStart = start < 0.0 ? 0.0 : start;
    mLength = mEnd - mStart;
    mList->Add(this);
    sound->Unlock();
    return 1;
}

std::int32_t MidiNote::SetNoteStartTime(double start, bool* addResult)
{
    CMidiSound* sound = noteOwnerSound(mList);
    if (mNoteOn == nullptr || mNoteOff == nullptr || sound == nullptr)
        return 0;
    if (start < 0.0)
        start = 0.0;
    if (start == mStart)
        return 1;
    sound->Lock();
    // The note keeps its length: its end moves with its note-off.
    const double length = mLength;
    replaceNoteEvents(sound, mNoteOn, mNoteOff, start, start + length);
    mList->Remove(this, mStart);
    mStart = start;
    mEnd = start + length;
    mLength = length;
    const bool added = mList->Add(this);
    if (addResult)
        *addResult = added;
    sound->Unlock();
    return 1;
}

std::int32_t MidiNote::SetNoteData(TMidiSndNoteData data)
{
    if (data.noteValue != mNoteValue)
        SetNoteValue(data.noteValue);
    if (data.channel != mChannel)
        SetMidiChannel(data.channel);
    if (data.velocity != mVelocity)
        SetNoteOnVelocity(data.velocity);
    if (data.offVelocity != mOffVelocity)
        SetNoteOffVelocity(data.offVelocity);
    if (data.id != mID)
    {
        const std::uint32_t old = mID;
        mID = data.id;
        if (mList)
            mList->UpdateNoteID(this, old);
    }
    if (data.start != mStart || data.end != mEnd)
        SetNoteStartEndTime(data.start, data.end);
    return 1;
}
