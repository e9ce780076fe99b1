#include "tonehub/midi/MidiNote.h"

#include "tonehub/midi/MidiNoteList.h"

namespace
{
std::uint32_t noteWithChannel(std::uint32_t message, std::int32_t channel)
{
    return (message & ~0x0Fu) | (static_cast<std::uint32_t>(channel) & 0x0Fu);
}

std::uint32_t noteWithData1(std::uint32_t message, std::uint32_t value)
{
    return (message & ~0xFF00u) | ((value & 0xFFu) << 8);
}

std::uint32_t noteWithData2(std::uint32_t message, std::uint32_t value)
{
    return (message & ~0xFF0000u) | ((value & 0xFFu) << 16);
}
} // namespace

MidiNote::MidiNote(MidiNoteList* list, _tMIDIEvent* noteOn, _tMIDIEvent* noteOff, std::uint32_t id)
{
    if (list == nullptr || noteOn == nullptr)
        return;
    mID = id;
    mList = list;
    mNoteOn = noteOn;
    mNoteOff = noteOff;
    mChannel = static_cast<std::int32_t>(MidiStatus(noteOn->message) & 0x0Fu);
    mStart = noteOn->time;
    mNoteValue = static_cast<std::int32_t>(MidiData1(noteOn->message));
    mVelocity = static_cast<std::int32_t>(MidiData2(noteOn->message));
    if (noteOff)
    {
        mEnd = noteOff->time;
        mLength = mEnd - mStart;
        mOffVelocity = static_cast<std::int32_t>(MidiData2(noteOff->message));
    }
    else
    {
        mEnd = kMidiNoteOpenEnd;
        mLength = kMidiNoteOpenEnd;
        mOffVelocity = 255;
    }
}

TMidiSndNoteData MidiNote::GetNoteData() const
{
    return TMidiSndNoteData{mChannel, mStart, mEnd, mNoteValue, mVelocity, mOffVelocity, mID};
}

void MidiNote::UpdateNoteStartEndTime()
{
    if (mNoteOn == nullptr || mNoteOff == nullptr)
        return;
    mStart = mNoteOn->time;
    mEnd = mNoteOff->time;
    mLength = mEnd - mStart;
}

void MidiNote::SetNoteOffEvent(_tMIDIEvent* event)
{
    if (event == nullptr)
        return;
    mOffVelocity = static_cast<std::int32_t>(MidiData2(event->message));
    mEnd = event->time;
    mNoteOff = event;
    mLength = mEnd - mStart;
}

void MidiNote::SetNoteOnEvent(_tMIDIEvent* event)
{
    if (event == nullptr)
        return;
    mVelocity = static_cast<std::int32_t>(MidiData2(event->message));
    mStart = event->time;
    mNoteOn = event;
    mLength = mEnd - mStart;
}

std::int32_t MidiNote::SetMidiChannel(std::int32_t channel)
{
    if (mNoteOn == nullptr || mNoteOff == nullptr || channel < 0 || channel > 15)
        return 0;
    mNoteOn->message = noteWithChannel(mNoteOn->message, channel);
    mNoteOff->message = noteWithChannel(mNoteOff->message, channel);
    mChannel = channel;
    return 1;
}

std::int32_t MidiNote::SetNoteValue(std::int32_t value)
{
    if (mNoteOn == nullptr || mNoteOff == nullptr || value < 0 || value > 127)
        return 0;
    mNoteOn->message = noteWithData1(mNoteOn->message, static_cast<std::uint32_t>(value));
    mNoteOff->message = noteWithData1(mNoteOff->message, static_cast<std::uint32_t>(value));
    if (mList)
        mList->UpdateNoteForMove(mNoteValue, value);
    mNoteValue = value;
    return 1;
}

std::int32_t MidiNote::SetNoteOnVelocity(std::int32_t velocity)
{
    if (mNoteOn == nullptr || velocity < 1 || velocity > 127)
        return 0;
    mNoteOn->message = noteWithData2(mNoteOn->message, static_cast<std::uint32_t>(velocity));
    mVelocity = velocity;
    return 1;
}

std::int32_t MidiNote::SetNoteOffVelocity(std::int32_t velocity)
{
    if (mNoteOff == nullptr || velocity < 0 || velocity > 127)
        return 0;
    mNoteOff->message = noteWithData2(mNoteOff->message, static_cast<std::uint32_t>(velocity));
    mOffVelocity = velocity;
    return 1;
}
