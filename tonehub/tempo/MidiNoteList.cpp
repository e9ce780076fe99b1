#include "tonehub/midi/MidiNoteList.h"

#include "tonehub/midi/MidiNote.h"

#include <vector>

namespace
{
bool validNoteValue(std::int32_t value)
{
    return value >= 0 && value <= 127;
}
} // namespace

MidiNoteList::MidiNoteList() : mByID(10)
{
}

MidiNoteList::~MidiNoteList()
{
    Reset();
}

void MidiNoteList::AddToIndexes(MidiNote* note)
{
    mByID.AddSorted(note, static_cast<std::int64_t>(note->GetNoteID()));
    mByStart.AddSorted(note, note->GetNoteStartTime());
    if (validNoteValue(note->GetNoteValue()))
        ++mCounts[note->GetNoteValue()];
}

bool MidiNoteList::Add(MidiNote* note)
{
    if (note == nullptr)
        return false;
    const bool added = AddObject(note, note->GetNoteStartTime(), note->GetNoteEndTime());
    if (added)
        AddToIndexes(note);
    return added;
}

bool MidiNoteList::Remove(MidiNote* note, double start)
{
    if (note == nullptr)
        return false;
    const bool listed = mByID.Remove(note, static_cast<std::int64_t>(note->GetNoteID()));
    mByStart.Remove(note, start, false);
    const bool removed = RemoveObject(note, start);
    if (listed && validNoteValue(note->GetNoteValue()) && mCounts[note->GetNoteValue()] > 0)
        --mCounts[note->GetNoteValue()];
    return removed;
}

MidiNote* MidiNoteList::Index(std::int32_t i) const
{
    if (i < 0 || i >= mByStart.NumNodes())
        return nullptr;
    return static_cast<MidiNote*>(mByStart.FastIndex(i));
}

std::int32_t MidiNoteList::GetIndexOfNote(MidiNote* note) const
{
    for (int i = 0; i < mByStart.NumNodes(); ++i)
        if (mByStart.FastIndex(i) == note)
            return i;
    return -1;
}

MidiNote* MidiNoteList::NoteFromID(std::uint32_t id) const
{
    return static_cast<MidiNote*>(mByID.ElemBySortValue(static_cast<std::int64_t>(id)));
}

MidiNote* MidiNoteList::GetNoteAtStartTime(double time, std::int32_t noteValue) const
{
    int at = -1;
    auto* landed = static_cast<MidiNote*>(mByStart.ElemBySortValue(time, &at));
    if (landed == nullptr)
        return nullptr;
    if (landed->GetNoteValue() == noteValue)
        return landed;
    int first = at;
    mByStart.FirstOfValue(time, &first);
    for (int i = first; i < mByStart.NumNodes(); ++i)
    {
        auto* note = static_cast<MidiNote*>(mByStart.FastIndex(i));
        if (note->GetNoteStartTime() != time)
            break;
        if (note->GetNoteValue() == noteValue)
            return note;
    }
    return nullptr;
}

std::int32_t MidiNoteList::NumberAtNoteValue(std::int32_t value) const
{
    return validNoteValue(value) ? mCounts[value] : 0;
}

std::int32_t MidiNoteList::HighestNote() const
{
    for (int v = 127; v >= 0; --v)
        if (mCounts[v] != 0)
            return v;
    return 127;
}

std::int32_t MidiNoteList::LowestNote() const
{
    for (int v = 0; v <= 127; ++v)
        if (mCounts[v] != 0)
            return v;
    return 0;
}

void MidiNoteList::UpdateNoteForMove(std::int32_t oldValue, std::int32_t newValue)
{
    if (validNoteValue(oldValue) && mCounts[oldValue] > 0)
        --mCounts[oldValue];
    if (validNoteValue(newValue))
        ++mCounts[newValue];
}

void MidiNoteList::UpdateNoteID(MidiNote* note, std::uint32_t oldID)
{
    if (note && mByID.Remove(note, static_cast<std::int64_t>(oldID)))
        mByID.AddSorted(note, static_cast<std::int64_t>(note->GetNoteID()));
}

void MidiNoteList::ScaleNotes(double)
{
    std::vector<MidiNote*> notes;
    notes.reserve(static_cast<size_t>(mByID.NumNodes()));
    for (int i = 0; i < mByID.NumNodes(); ++i)
        notes.push_back(static_cast<MidiNote*>(mByID.FastIndex(i)));
    RemoveAll();
    mByID.RemoveAllButLeaveAllocation();
    mByStart.RemoveAll(true);
    for (std::int32_t& c : mCounts)
        c = 0;
    for (MidiNote* note : notes)
    {
        if (note->GetNoteOnEvent() && note->GetNoteOffEvent())
            note->UpdateNoteStartEndTime();
        Add(note);
    }
}

void MidiNoteList::Reset()
{
    // Every note is listed once by start; the by-start list is the one to walk.
    for (int i = 0; i < mByStart.NumNodes(); ++i)
        delete static_cast<MidiNote*>(mByStart.FastIndex(i));
    RemoveAll();
    mByID.RemoveAll();
    mByStart.RemoveAll();
    for (std::int32_t& c : mCounts)
        c = 0;
}
