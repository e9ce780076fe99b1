// CMidiSound: construction, copies, events, notes, controllers, settings and
// the clip's chunks. Playback is in CMidiSoundPlay.cpp.
#include "tonehub/midi/CMidiSound.h"

#include "fileutil/CRefObj.h"
#include "fileutil/Log.h"
#include "tonehub/midi/MidiController.h"
#include "tonehub/midi/MidiControllerList.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/tempo/CEnvelope.h"
#include "tonehub/tempo/TempoMap.h"
#include "utilities/CMyArrayList.h"
#include "utilities/CSmartLock.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <deque>
#include <vector>

namespace
{
// (minimum, maximum, default, initial) of the six envelopes.
constexpr double kEnvelopeRanges[kMidiEnvCount][4] = {
    {0.0, 2.0, 1.0, 1.0},       // volume
    {-1.0, 1.0, 0.0, 0.0},      // pan
    {0.0, 100.0, 100.0, 100.0}, // low-pass cutoff
    {0.0, 256.0, 0.0, 0.0},     // low-pass resonance
    {0.0, 100.0, 0.0, 0.0},     // high-pass cutoff
    {0.0, 256.0, 0.0, 0.0},     // high-pass resonance
};

bool IsNoteOff(std::uint32_t message)
{
    return GetMidiShortMessageType(message) == kMidiNoteOff;
}

// The controller list number of a controller-like message, -1 for others.
int ControllerNumberOf(std::uint32_t message)
{
    switch (GetMidiShortMessageType(message))
    {
    case kMidiPolyPressure: return kMidiControllerPolyPressure;
    case kMidiController: return static_cast<int>(MidiData1(message));
    case kMidiProgramChange: return kMidiControllerProgram;
    case kMidiChannelPressure: return kMidiControllerChannelPressure;
    case kMidiPitchBend: return kMidiControllerPitchBend;
    default: return -1;
    }
}

template <typename T>
void Put(unsigned char* p, T v)
{
    std::memcpy(p, &v, sizeof(T));
}

template <typename T>
T Get(const unsigned char* p)
{
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}
} // namespace

// --- Envelope values ---------------------------------------------------------------------------

void ResetMidiEnvelopeValues(MidiEnvelopeValues& values)
{
    static const float initial[kMidiEnvCount] = {1.0f, 0.0f, 100.0f, 0.0f, 0.0f, 0.0f};
    values.count = 0;
    for (int i = 0; i < kMidiEnvCount; ++i)
    {
        values.current[i] = initial[i];
        values.active[i] = false;
    }
}

void FreeMidiEnvelopeValues(MidiEnvelopeValues& values)
{
    for (float*& array : values.values)
    {
        delete[] array;
        array = nullptr;
    }
    values.capacity = 0;
    values.count = 0;
}

void CopyMidiEnvelopeValues(MidiEnvelopeValues* destination, const MidiEnvelopeValues* source)
{
    if (destination == nullptr || source == nullptr || destination == source)
        return;
    for (int i = 0; i < kMidiEnvCount; ++i)
    {
        destination->current[i] = source->current[i];
        destination->active[i] = source->active[i];
    }
    if (destination->capacity != source->capacity)
        for (float*& array : destination->values)
        {
            delete[] array;
            array = nullptr;
        }
    destination->capacity = source->capacity;
    destination->count = source->count;
    for (int i = 0; i < kMidiEnvCount && destination->capacity > 0; ++i)
    {
        if (destination->values[i] == nullptr)
            destination->values[i] = new float[static_cast<size_t>(destination->capacity)]();
        if (source->values[i])
            std::memcpy(destination->values[i], source->values[i],
                        sizeof(float) * static_cast<size_t>(source->capacity));
    }
}

// --- Construction ------------------------------------------------------------------------------

void CMidiSound::Initialise()
{
    mNotes.SetOwnerSound(this);
    for (int i = 0; i < kMidiEnvCount; ++i)
        mEnvelopeObjects[i] = new CEnvelope(1000.0, kEnvelopeRanges[i][0], kEnvelopeRanges[i][1],
                                            kEnvelopeRanges[i][2], kEnvelopeRanges[i][3]);
    for (double& t : mEnvelopeNextTime)
        t = -1.0e300;
}

CMidiSound::CMidiSound()
{
    Initialise();
}

CMidiSound::CMidiSound(CMidiSound& source) : CAudioAtom(source)
{
    Initialise();
    mNextNoteID = source.mNextNoteID;
    mMidiChannel = source.mMidiChannel;
    CopyData(&source);
    mObeyTempoMap = source.mObeyTempoMap;
    mObeyKeyMap = source.mObeyKeyMap;
    mVirtualLength = source.mVirtualLength;
    mMediaLength = source.mMediaLength;
    mVirtualTimeStart = source.mVirtualTimeStart;
    mRate = source.mRate;
    mTranspose = source.mTranspose;
    mRootNote = source.mRootNote;
    mIsMinor = source.mIsMinor;
    mMeterNumerator = source.mMeterNumerator;
    mMeterDenominator = source.mMeterDenominator;
    mTempo = source.mTempo;
    LengthInputsChanged();
    mTempoRatio = source.mTempoRatio;
}

CMidiSound::CMidiSound(CMidiSound& source, double from, double to) : CMidiSound(source)
{
    mVirtualTimeStart = source.mVirtualTimeStart + from;
    mVirtualLength = to - from;
    LengthInputsChanged();
    const double c = mObeyTempoMap ? 1.0 : mRate;
    double loopLength = mLoopEnd - mLoopStart;
    if (loopLength == 0.0)
        loopLength = source.mMediaLength;
    const double span = loopLength * c;
    if (span > 0.0)
    {
        while (mVirtualTimeStart >= c * mLoopEnd && mLoopEnd > 0.0)
            mVirtualTimeStart -= span;
        const double k = -std::trunc(from / span) * span;
        if (source.mVirtualTimeStart + from > span && k != 0.0)
        {
            const double at = source.mVirtualTimeStart + from;
            SetEnvelopeStart(static_cast<float>(at), 1, 1);
            SetEnvelopeEnd(static_cast<float>(at + mVirtualLength), 1);
            OffsetEnvelopes(k);
        }
    }
    SetEnvelopeStart(static_cast<float>(mVirtualTimeStart), 1, 1);
    SetEnvelopeEnd(static_cast<float>(mVirtualTimeStart + mVirtualLength), 1);
    if (!std::isfinite(mVirtualLength))
        mVirtualLength = 0.0;
    NotifyOfNewLength();
    SetEnvelopeEnd(static_cast<float>(mVirtualTimeStart + mVirtualLength), 1);
}

CMidiSound::~CMidiSound()
{
    mNotes.Reset();
    mPendingNotes.RemoveAll();
    ClearControllers();
    DeleteAllEvents();
    for (CEnvelope*& envelope : mEnvelopeObjects)
    {
        delete envelope;
        envelope = nullptr;
    }
}

CAudioAtom* CMidiSound::Copy(double from, double to)
{
    return new CMidiSound(*this, from, to);
}

CAudioAtom* CMidiSound::Copy()
{
    return new CMidiSound(*this);
}

void CMidiSound::DeleteAllEvents()
{
    for (int i = 0; i < mEvents.NumNodes(); ++i)
        delete static_cast<_tMIDIEvent*>(mEvents.FastIndex(i));
    mEvents.RemoveAll();
    mCurrentEvent = nullptr;
    mCurrentEventIndex = -1;
    mRebuildIndex = 0;
}

void CMidiSound::ClearControllers()
{
    for (MidiControllerList*& list : mControllers)
    {
        delete list;
        list = nullptr;
    }
}

std::int32_t CMidiSound::CopyData(CMidiSound* source)
{
    if (source == nullptr)
        return 0;
    source->Lock();
    Lock();
    if (source->mEvents.NumNodes() <= 100)
    {
        for (int i = 0; i < source->mNotes.NumNodes(); ++i)
        {
            MidiNote* n = source->mNotes.Index(i);
            AddMidiNote(n->GetNoteValue(), n->GetMidiChannel(), n->GetNoteOnVelocity(), n->GetNoteOffVelocity(),
                        n->GetNoteStartTime(), n->GetNoteEndTime(), static_cast<std::int32_t>(n->GetNoteID()));
        }
    }
    else
    {
        mNotes.Reset();
        mPendingNotes.RemoveAll();
        DeleteAllEvents();
        for (int i = 0; i < source->mNotes.NumNodes(); ++i)
        {
            MidiNote* n = source->mNotes.Index(i);
            if (n->GetNoteOnEvent() == nullptr || n->GetNoteOffEvent() == nullptr)
                continue;
            auto* on = new _tMIDIEvent(*n->GetNoteOnEvent());
            auto* off = new _tMIDIEvent(*n->GetNoteOffEvent());
            mEvents.AddSorted(on, on->time, addSortedAfterEqual);
            mEvents.AddSorted(off, off->time, addSortedBeforeEqual);
            mMediaLength = std::max({mMediaLength, on->time, off->time});
            mNotes.Add(new MidiNote(&mNotes, on, off, n->GetNoteID()));
        }
    }
    for (int number = 0; number < kMidiControllerLists; ++number)
    {
        MidiControllerList* list = source->mControllers[number];
        for (int i = 0; list && i < list->NumNodes(); ++i)
        {
            MidiController* c = list->GetController(i);
            AddController(number, c->GetControllerValue(), c->GetControllerTime(), c->GetMidiChannel(),
                          c->GetMidiNote(), 0);
        }
    }
    CopyEnvelopes(source);
    for (int i = 0; i < kMidiEnvCount; ++i)
    {
        mEnvelopes[i]->SetEnvelopeStartMs(source->mEnvelopes[i]->GetEnvelopeStartMs(), 0, 0);
        mEnvelopes[i]->SetEnvelopeEndMs(source->mEnvelopes[i]->GetEnvelopeEndMs(), 0, 0);
    }
    mNextNoteID = source->mNextNoteID;
    mNextControllerID = source->mNextControllerID;
    Unlock();
    source->Unlock();
    return 1;
}

void CMidiSound::CopyEnvelopes(CMidiSound* source)
{
    if (source == nullptr)
        return;
    for (int i = 0; i < kMidiEnvCount; ++i)
        mEnvelopes[i]->CopyEnvelope(source->mEnvelopes[i]);
}

// --- Events ------------------------------------------------------------------------------------

std::int32_t CMidiSound::AddMidiEvent(std::uint32_t message, double time, bool ordering, _tMIDIEvent** out)
{
    if (GetMidiShortMessageType(message) == kMidiInvalid)
        return -1;
    CSmartLock guard(&mItemLock);
    if (!(time >= 0.0))
        time = 0.0;
    auto* event = new _tMIDIEvent{message, time};
    const _AddSortedLoc place = ordering && IsNoteOff(message) ? addSortedBeforeEqual : addSortedAfterEqual;
    const int index = mEvents.AddSorted(event, time, place);
    if (mCurrentEventIndex >= 0 && index <= mCurrentEventIndex)
        ++mCurrentEventIndex;
    if (Playing() && time >= mReadPosition - mLoopOffset &&
        (mCurrentEvent == nullptr || time < mCurrentEvent->time))
    {
        mCurrentEvent = event;
        mCurrentEventIndex = index;
    }
    if (time > mMediaLength)
        mMediaLength = time;
    if (out)
        *out = event;
    return index;
}

std::int32_t CMidiSound::AppendMidiEvent(std::uint32_t message, double time, _tMIDIEvent** out)
{
    if (GetMidiShortMessageType(message) == kMidiInvalid)
        return -1;
    CSmartLock guard(&mItemLock);
    if (!(time >= 0.0))
        time = 0.0;
    auto* event = new _tMIDIEvent{message, time};
    const int index = mEvents.AppendToTail(event, time);
    if (mCurrentEventIndex >= index)
        ++mCurrentEventIndex;
    if (time > mMediaLength)
        mMediaLength = time;
    if (out)
        *out = event;
    return index;
}

bool CMidiSound::RemoveMidiEvent(_tMIDIEvent* event)
{
    if (event == nullptr)
        return false;
    CSmartLock guard(&mItemLock);
    const int index = mEvents.GetIndexOfItem(event, event->time, true);
    return RemoveMidiEventByIndex(index >= 0 ? index : mEvents.GetIndexOfItem(event, -1.0, false));
}

bool CMidiSound::RemoveMidiEventByIndex(int index)
{
    CSmartLock guard(&mItemLock);
    auto* event = static_cast<_tMIDIEvent*>(mEvents.Index(index));
    if (event == nullptr)
        return false;
    mEvents.RemoveByIndex(index);
    delete event;
    if (mCurrentEventIndex > index)
        --mCurrentEventIndex;
    if (index < mRebuildIndex)
        --mRebuildIndex;
    mCurrentEvent = mCurrentEventIndex >= 0 ? static_cast<_tMIDIEvent*>(mEvents.Index(mCurrentEventIndex)) : nullptr;
    if (mCurrentEvent == nullptr)
        mCurrentEventIndex = -1;
    return true;
}

_tMIDIEvent* CMidiSound::GetMidiEventByIndex(int index) const
{
    return static_cast<_tMIDIEvent*>(mEvents.Index(index));
}

int CMidiSound::GetIndexOfMidiEvent(_tMIDIEvent* event) const
{
    if (event == nullptr)
        return -1;
    const int index = mEvents.GetIndexOfItem(event, event->time, true);
    return index >= 0 ? index : mEvents.GetIndexOfItem(event, -1.0, false);
}

double CMidiSound::GetLastEventTime() const
{
    const int n = mEvents.NumNodes();
    return n > 0 ? static_cast<_tMIDIEvent*>(mEvents.FastIndex(n - 1))->time : 0.0;
}

void CMidiSound::SortAllEvents(bool partial)
{
    CSmartLock guard(&mItemLock);
    mCurrentEvent = nullptr;
    mCurrentEventIndex = -1;
    if (!partial)
    {
        mNotes.Reset();
        mPendingNotes.RemoveAll();
        ClearControllers();
        mRebuildIndex = 0;
    }
    std::vector<std::deque<_tMIDIEvent*>> waiting(16 * 128);
    double latest = 0.0;
    int i = std::max(mRebuildIndex, 0);
    while (i < mEvents.NumNodes())
    {
        auto* event = static_cast<_tMIDIEvent*>(mEvents.FastIndex(i));
        latest = std::max(latest, std::trunc(event->time));
        const std::uint32_t message = event->message;
        const int channel = static_cast<int>(message & 0x0F);
        const int key = static_cast<int>(MidiData1(message));
        const int type = GetMidiShortMessageType(message);
        if (type == kMidiNoteOn)
        {
            waiting[static_cast<size_t>(channel * 128 + key)].push_back(event);
        }
        else if (type == kMidiNoteOff)
        {
            auto& queue = waiting[static_cast<size_t>(channel * 128 + key)];
            if (!queue.empty())
            {
                _tMIDIEvent* on = queue.front();
                queue.pop_front();
                mNotes.Add(new MidiNote(&mNotes, on, event, mNextNoteID++));
            }
            else if (partial)
            {
                MidiNote* pending = nullptr;
                for (int p = 0; p < mPendingNotes.NumNodes(); ++p)
                {
                    auto* note = static_cast<MidiNote*>(mPendingNotes.Index(p));
                    if (note && note->GetMidiChannel() == channel && note->GetNoteValue() == key &&
                        note->GetNoteOffEvent() == nullptr)
                    {
                        pending = note;
                        break;
                    }
                }
                if (pending)
                {
                    pending->SetNoteOffEvent(event);
                    // Keep the time index in step with the note's new end.
                    mNotes.ResizeObject(pending, pending->GetNoteStartTime(), pending->GetNoteEndTime());
                }
                if (pending == nullptr || !mPendingNotes.Remove(pending))
                    LogFmtA("Note off with no partial matching note on - midiChannel %i note %i.", channel, key);
            }
            else
            {
                LogFmtA("Note off with no matching note on - midiChannel %i note %i.", channel, key);
                mEvents.RemoveByIndex(i);
                delete event;
                continue;
            }
        }
        else if (!partial)
        {
            const int number = ControllerNumberOf(message);
            MidiControllerList* list = number >= 0 ? ControllerList(number, true) : nullptr;
            if (list)
            {
                auto* controller = new MidiController(list, event);
                controller->SetID(mNextControllerID++);
                list->AddSorted(controller, event->time, addSortedAfterEqual);
            }
        }
        ++i;
        mRebuildIndex = i;
    }

    std::vector<std::pair<_tMIDIEvent*, int>> unended;
    for (int slot = 0; slot < 16 * 128; ++slot)
        for (_tMIDIEvent* on : waiting[static_cast<size_t>(slot)])
            unended.emplace_back(on, slot);
    std::sort(unended.begin(), unended.end(),
              [](const auto& a, const auto& b) { return a.first->time < b.first->time; });
    for (const auto& [on, slot] : unended)
    {
        const int channel = slot / 128, key = slot % 128;
        if (partial)
        {
            auto* note = new MidiNote(&mNotes, on, nullptr, mNextNoteID++);
            mNotes.Add(note);
            mPendingNotes.AppendToTail(note, note->GetNoteStartTime());
        }
        else
        {
            LogFmtA("This note never ended: channel %i, key %i", channel, key);
            _tMIDIEvent* off = nullptr;
            AddMidiEvent(MidiPack(0x80u | static_cast<std::uint32_t>(channel), static_cast<std::uint32_t>(key), 127),
                         latest, true, &off);
            mNotes.Add(new MidiNote(&mNotes, on, off, mNextNoteID++));
        }
    }
    mRebuildIndex = mEvents.NumNodes();
    if (!partial)
        for (int n = 0; n < mNotes.NumNodes(); ++n)
        {
            MidiNote* note = mNotes.Index(n);
            if (note && note->GetNoteLength() == 0.0)
                note->SetNoteEndTime(note->GetNoteStartTime() + 1.0);
        }
    mCurrentEvent = nullptr;
    mCurrentEventIndex = -1;
}

void CMidiSound::DebugPrintNotes()
{
    CSmartLock guard(&mItemLock);
    for (int i = 0; i < mEvents.NumNodes(); ++i)
    {
        const auto* event = static_cast<_tMIDIEvent*>(mEvents.FastIndex(i));
        const int type = GetMidiShortMessageType(event->message);
        if (type == kMidiNoteOn)
            LogFmtA("Event %i: note on %u velocity %u at %f", i, MidiData1(event->message),
                    MidiData2(event->message), event->time);
        else if (type == kMidiNoteOff)
            LogFmtA("Event %i: note off %u at %f", i, MidiData1(event->message), event->time);
    }
}

// --- Notes -------------------------------------------------------------------------------------

MidiNote* CMidiSound::AddMidiNote(int note, int channel, int velocity, int offVelocity, double start, double end,
                                  std::int32_t id)
{
    CSmartLock guard(&mItemLock);
    const auto ch = static_cast<std::uint32_t>(channel & 0x0F);
    _tMIDIEvent* on = nullptr;
    _tMIDIEvent* off = nullptr;
    if (AddMidiEvent(MidiPack(0x90u | ch, static_cast<std::uint32_t>(note), static_cast<std::uint32_t>(velocity)),
                     start, true, &on) < 0)
        return nullptr;
    if (AddMidiEvent(MidiPack(0x80u | ch, static_cast<std::uint32_t>(note), static_cast<std::uint32_t>(offVelocity)),
                     end, true, &off) < 0)
    {
        RemoveMidiEvent(on);
        return nullptr;
    }
    auto* added = new MidiNote(&mNotes, on, off, mNextNoteID);
    if (id > 0)
        added->SetNoteID(static_cast<std::uint32_t>(id));
    ++mNextNoteID;
    mNotes.Add(added);
    return added;
}

MidiNote* CMidiSound::AddMidiNote(TMidiSndNoteData data)
{
    return AddMidiNote(data.noteValue, data.channel, data.velocity, data.offVelocity, data.start, data.end, -1);
}

MidiNote* CMidiSound::AddMidiNoteWithID(TMidiSndNoteData data, std::uint32_t id)
{
    return AddMidiNote(data.noteValue, data.channel, data.velocity, data.offVelocity, data.start, data.end,
                       static_cast<std::int32_t>(id));
}

bool CMidiSound::RemoveMidiNote(MidiNote* note)
{
    if (note == nullptr)
        return false;
    CSmartLock guard(&mItemLock);
    RemoveMidiEvent(note->GetNoteOnEvent());
    RemoveMidiEvent(note->GetNoteOffEvent());
    const bool removed = mNotes.Remove(note, note->GetNoteStartTime());
    mPendingNotes.Remove(note);
    // Its events are gone: nothing can use the note any more.
    if (removed)
        delete note;
    return removed;
}

bool CMidiSound::RemoveMidiNoteByID(std::uint32_t id)
{
    CSmartLock guard(&mItemLock);
    return RemoveMidiNote(mNotes.NoteFromID(id));
}

void CMidiSound::RemoveAllMidiNotes()
{
    CSmartLock guard(&mItemLock);
    mNotes.Reset();
    mPendingNotes.RemoveAll();
    for (int i = mEvents.NumNodes() - 1; i >= 0; --i)
    {
        const int type = GetMidiShortMessageType(static_cast<_tMIDIEvent*>(mEvents.FastIndex(i))->message);
        if (type == kMidiNoteOn || type == kMidiNoteOff)
            RemoveMidiEventByIndex(i);
    }
}

MidiNote* CMidiSound::GetNoteByID(std::uint32_t id)
{
    CSmartLock guard(&mItemLock);
    return mNotes.NoteFromID(id);
}

std::int32_t CMidiSound::GetNotes(double from, double to, CMyArrayList& output, bool clear)
{
    CSmartLock guard(&mItemLock);
    return mNotes.GetObjects(from, to, output, clear);
}

bool CMidiSound::IsNotePlaying(int channel, int note) const
{
    return mSounding[std::clamp(channel, 0, 15)][std::clamp(note, 0, 127)] > 0;
}

// --- Controllers -------------------------------------------------------------------------------

MidiControllerList* CMidiSound::ControllerList(std::int32_t number, bool create)
{
    if (number < 0 || number >= kMidiControllerLists)
        return nullptr;
    if (mControllers[number] == nullptr && create)
    {
        const bool pitchBend = number == kMidiControllerPitchBend;
        mControllers[number] = new MidiControllerList(0, pitchBend ? 16383 : 127, pitchBend ? 8192 : 64,
                                                      number == kMidiControllerPolyPressure, number, this);
    }
    return mControllers[number];
}

std::int32_t CMidiSound::AddController(std::int32_t number, std::uint32_t value, double time, std::int32_t channel,
                                       std::int32_t note, std::uint32_t id)
{
    if (number < 0 || number >= kMidiControllerLists)
        return -1;
    CSmartLock guard(&mItemLock);
    if (id == 0)
        id = mNextControllerID++;
    MidiControllerList* list = ControllerList(number, true);
    const auto ch = static_cast<std::uint32_t>(channel) & 0x0Fu;
    std::uint32_t message = 0;
    if (number <= 127)
        message = MidiPack(0xB0u | ch, static_cast<std::uint32_t>(number), value);
    else if (number == kMidiControllerPolyPressure)
        message = MidiPack(0xA0u | ch, static_cast<std::uint32_t>(note), value);
    else if (number == kMidiControllerProgram)
        message = MidiPack(0xC0u | ch, value, 0);
    else if (number == kMidiControllerChannelPressure)
        message = MidiPack(0xD0u | ch, value, 0);
    else
        message = MidiPack(0xE0u | ch, value & 0x7Fu, value >> 7);
    _tMIDIEvent* event = nullptr;
    if (AddMidiEvent(message, time, true, &event) < 0)
        return -1;
    auto* controller = new MidiController(list, event);
    controller->SetID(id);
    return list->AddSorted(controller, event->time, addSortedAfterEqual);
}

std::int32_t CMidiSound::EditControllerByID(std::int32_t number, std::uint32_t id, _TMidiControllerInfo& info)
{
    CSmartLock guard(&mItemLock);
    MidiControllerList* list = ControllerList(number, false);
    MidiController* controller = list ? list->ControllerFromID(id) : nullptr;
    if (controller == nullptr)
        return -1;
    if (info.time != controller->GetControllerTime())
    {
        if (RemoveController(number, controller))
            delete controller;
        return AddController(number, info.value, info.time, info.channel, info.note, id);
    }
    controller->SetControllerValue(info.value);
    controller->SetMidiChannel(static_cast<std::uint8_t>(info.channel));
    if (list->HasNote())
        controller->SetMidiNote(static_cast<std::uint8_t>(info.note));
    int index = -1;
    list->FirstOfValue(info.time, &index);
    return index;
}

std::int32_t CMidiSound::GetControllerByID(std::int32_t number, std::uint32_t id)
{
    CSmartLock guard(&mItemLock);
    MidiControllerList* list = ControllerList(number, false);
    for (int i = 0; list && i < list->NumNodes(); ++i)
        if (list->GetController(i)->GetID() == id)
            return i;
    return -1;
}

MidiController* CMidiSound::GetControllerByIndex(std::int32_t number, int index)
{
    CSmartLock guard(&mItemLock);
    MidiControllerList* list = ControllerList(number, false);
    return list ? list->GetController(index) : nullptr;
}

MidiControllerList* CMidiSound::GetMidiControllerList(std::int32_t number)
{
    return ControllerList(number, false);
}

bool CMidiSound::GetLastControllerValue(std::int32_t number, std::int32_t channel, std::uint32_t* value)
{
    CSmartLock guard(&mItemLock);
    MidiControllerList* list = ControllerList(number, false);
    for (int i = list ? list->NumNodes() - 1 : -1; i >= 0; --i)
    {
        MidiController* controller = list->GetController(i);
        if (controller->GetMidiChannel() == channel)
        {
            if (value)
                *value = controller->GetControllerValue();
            return true;
        }
    }
    return false;
}

bool CMidiSound::RemoveController(std::int32_t number, MidiController* controller)
{
    CSmartLock guard(&mItemLock);
    MidiControllerList* list = ControllerList(number, false);
    if (list == nullptr || controller == nullptr)
        return false;
    const int index = list->GetIndexOfItem(controller, -1.0, false);
    if (index < 0)
        return false;
    RemoveMidiEvent(controller->GetMidiEvent());
    RemoveMidiEvent(controller->GetMidiEventFine());
    list->RemoveByIndex(index);
    return true;
}

bool CMidiSound::RemoveController(std::int32_t number, int index)
{
    CSmartLock guard(&mItemLock);
    MidiController* controller = GetControllerByIndex(number, index);
    if (!RemoveController(number, controller))
        return false;
    delete controller;
    return true;
}

// --- Settings ----------------------------------------------------------------------------------

void CMidiSound::SetTranspose(int semitones, bool allNotesOff)
{
    CSmartLock guard(&mItemLock);
    mTranspose = semitones;
    if (allNotesOff)
        mAllNotesOffPending = true;
}

void CMidiSound::ForceKey(int key)
{
    if (key >= 0 && key <= 11)
        mRootNote = key;
}

void CMidiSound::ForceSoundTempo(double tempo)
{
    if (tempo != 0.0)
    {
        mTempo = tempo;
        LengthInputsChanged();
        mTempoRatio = 120.0 / tempo;
    }
}

void CMidiSound::SetMusicalScale(_pal_Scales scale)
{
    mScale = scale;
    mIsMinor = scale == palScaleMinor;
}

void CMidiSound::Rate(double rate)
{
    mRate = rate;
}

void CMidiSound::ScaleMidiEvents(double factor)
{
    if (factor == 1.0)
        return;
    for (int i = 0; i < mEvents.NumNodes(); ++i)
        static_cast<_tMIDIEvent*>(mEvents.FastIndex(i))->time *= factor;
    mEvents.ScaleAllSortValues(factor);
    mMediaLength *= factor;
    mNotes.ScaleNotes(factor);
    for (MidiControllerList* list : mControllers)
        if (list)
            list->ScaleControllers(factor);
}

void CMidiSound::ObeyTempoMap(bool obey)
{
    if (obey == mObeyTempoMap)
        return;
    CSmartLock guard(&mItemLock);
    if (obey)
    {
        if (mTempo == 0.0)
        {
            mTempo = 120.0;
            LengthInputsChanged();
            mTempoRatio = 1.0;
        }
        const double c = mTempo / 120.0 / (mRate != 0.0 ? mRate : 1.0);
        const double length = c * mVirtualLength;
        ScaleMidiEvents(1.0 / mTempoRatio);
        mLoopStart /= mTempoRatio;
        mLoopEnd /= mTempoRatio;
        Scale(c);
        mVirtualTimeStart *= c;
        SetVirtualLength(length, 1, 0);
    }
    else
    {
        const double length = mVirtualLength * mTempoRatio;
        ScaleMidiEvents(mTempoRatio);
        Scale(mTempoRatio);
        mLoopStart *= mTempoRatio;
        mLoopEnd *= mTempoRatio;
        mVirtualTimeStart *= mTempoRatio;
        SetVirtualLength(length, 1, 0);
    }
    mRate = 1.0;
    mObeyTempoMap = obey;
    LengthInputsChanged();
}

bool CMidiSound::FinishRecording(double length)
{
    if (!(length > 0.0))
        return false;
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer == nullptr)
        return false;
    CSmartLock guard(&mItemLock);
    TempoMap* map = mixer->GetTempoMap();
    double tempo = 0.0;
    if (map->GetTempoAtTime(mAbsoluteOffset, &tempo) && tempo != 0.0)
    {
        mTempo = tempo;
        LengthInputsChanged();
        mTempoRatio = 120.0 / tempo;
    }
    TempoEvent event{};
    if (map->GetTempoEventAtTime(mAbsoluteOffset, event, AnyTempoEvent))
    {
        mMeterNumerator = event.Numerator;
        mMeterDenominator = event.Denominator;
        mRootNote = event.Key;
    }
    mMediaLength = length;
    SetVirtualLength(length, 1, 0);
    SetEnvelopeEnd(static_cast<float>(length), 0);
    mLoopEnd = length;
    while (mPendingNotes.NumNodes() > 0)
    {
        auto* note = static_cast<MidiNote*>(mPendingNotes.Index(0));
        mPendingNotes.RemoveByIndex(0);
        if (note)
            AddMidiEvent(MidiPack(0x80u | static_cast<std::uint32_t>(note->GetMidiChannel()),
                                  static_cast<std::uint32_t>(note->GetNoteValue()), 0),
                         length, true, nullptr);
    }
    SortAllEvents(false);
    for (int channel = 0; channel < 16; ++channel)
    {
        std::uint32_t value = 0;
        if (GetLastControllerValue(64, channel, &value) && value > 63)
            AddController(64, 0, length, channel, 255, 0);
    }
    return true;
}

// --- Window, loops and envelopes ---------------------------------------------------------------

void CMidiSound::NotifyOfNewLength()
{
    CAudioAtom::NotifyOfNewLength();
}

void CMidiSound::SetVirtualTimeStart(double start, int setEnd, int)
{
    mVirtualTimeStart = start;
    SetEnvelopeStart(static_cast<float>(start), 0, 0);
    if (setEnd != 0)
        SetEnvelopeEnd(static_cast<float>(start + mVirtualLength), 0);
}

void CMidiSound::SetVirtualLength(double length, int setEnd, int)
{
    mVirtualLength = std::isfinite(length) ? length : 0.0;
    LengthInputsChanged();
    NotifyOfNewLength();
    if (setEnd != 0)
        SetEnvelopeEnd(static_cast<float>(mVirtualTimeStart + mVirtualLength), 0);
}

double CMidiSound::Length(int tempoAdjusted, double from, int)
{
    CPCMMixer* mixer = GetCurrentMixer();
    if (tempoAdjusted == 0 || !mObeyTempoMap || mTempo == 0.0 || mixer == nullptr)
        return mVirtualLength - from;
    TempoMap* map = mixer->GetTempoMap();
    const double end = mVirtualLength >= 2147483647.0 ? 2147483647.0
                                                      : map->GetTempoAdjustedTime(mAbsoluteOffset + mVirtualLength);
    return end - map->GetTempoAdjustedTime(mAbsoluteOffset + from);
}

void CMidiSound::Scale(double factor)
{
    for (CEnvelope* envelope : mEnvelopeObjects)
        envelope->Stretch(factor);
}

void CMidiSound::SetLoopStart(double start)
{
    mLoopStart = start;
}

double CMidiSound::GetLoopStart()
{
    return mLoopStart;
}

void CMidiSound::SetLoopEnd(double end)
{
    mLoopEnd = end;
}

double CMidiSound::GetLoopEnd()
{
    return mLoopEnd;
}

void CMidiSound::SetMediaLength(double length)
{
    mMediaLength = length;
}

double CMidiSound::GetMediaLength()
{
    return mMediaLength;
}

void CMidiSound::SetEnvelopeStart(float start, int a, int b)
{
    for (CEnvelope* envelope : mEnvelopeObjects)
        envelope->SetEnvelopeStartMs(start, a, b);
}

float CMidiSound::GetEnvelopeStart()
{
    return static_cast<float>(mEnvelopes[kMidiEnvVolume]->GetEnvelopeStartMs());
}

void CMidiSound::SetEnvelopeEnd(float end, int a)
{
    for (CEnvelope* envelope : mEnvelopeObjects)
        envelope->SetEnvelopeEndMs(end, a, 1);
}

float CMidiSound::GetEnvelopeEnd()
{
    return static_cast<float>(mEnvelopes[kMidiEnvVolume]->GetEnvelopeEndMs());
}

void CMidiSound::ResetEnvelopes()
{
    for (CEnvelope* envelope : mEnvelopeObjects)
        envelope->ResetEnvelope();
}

void CMidiSound::OffsetEnvelopes(double ms)
{
    for (CEnvelope* envelope : mEnvelopeObjects)
        envelope->Offset(ms);
}

int CMidiSound::GetNumLoopPoints(bool flag)
{
    const double loop = mLoopEnd - mLoopStart;
    if (!(loop > 0.0))
        return 0; // no loop: no loop points (and no division by zero)
    const double e = flag && (!mObeyTempoMap || mTempo == 0.0) && mRate != 0.0 ? 1.0 / mRate : 1.0;
    return static_cast<int>((std::trunc(mVirtualTimeStart - mLoopStart / e) + mVirtualLength) * e / loop);
}

int CMidiSound::GetLoopPoint(int index, bool flag)
{
    const bool tempoCase = mObeyTempoMap && flag;
    double loop = mLoopEnd - mLoopStart;
    double start = mLoopStart;
    if (!tempoCase)
    {
        loop *= mRate;
        start *= mRate;
    }
    const double g = std::trunc(mAbsoluteOffset + (index + 1) * loop) - (mVirtualTimeStart - start);
    CPCMMixer* mixer = GetCurrentMixer();
    if (tempoCase && mixer)
    {
        TempoMap* map = mixer->GetTempoMap();
        return static_cast<int>(map->GetTempoAdjustedTime(g) - map->GetTempoAdjustedTime(mAbsoluteOffset));
    }
    return static_cast<int>(g - mAbsoluteOffset);
}

// --- The clip's chunks -------------------------------------------------------------------------

bool CMidiSound::Save(CRIFF* riff)
{
    if (riff == nullptr)
        return false;
    CSmartLock guard(&mItemLock);
    unsigned char header[kMidiClipHeaderSize] = {};
    Put<double>(header, 1.0);
    Put<double>(header + 8, mAbsoluteOffset);
    Put<double>(header + 16, Length(0, 0.0, 0));
    Put<double>(header + 24, mMediaLength);
    Put<double>(header + 32, mVirtualTimeStart);
    Put<double>(header + 40, mLoopStart);
    Put<double>(header + 48, mLoopEnd);
    Put<double>(header + 56, mRate);
    Put<std::int32_t>(header + 64, mTranspose);
    header[68] = mObeyKeyMap ? 1 : 0;
    Put<std::int32_t>(header + 72, mRootNote);
    header[76] = mObeyTempoMap ? 1 : 0;
    Put<double>(header + 80, mTempo);
    header[88] = (mChunkFlags & kChunkFlagLocked) ? 1 : 0;
    header[89] = (mChunkFlags & kChunkFlagMuted) ? 1 : 0;
    Put<std::int32_t>(header + 92, mMeterNumerator);
    Put<std::int32_t>(header + 96, mMeterDenominator);
    header[100] = mIsMinor ? 1 : 0;
    if (!riff->WriteSubChunk(FOURCC_MIDI_HEADER_CLIP, header, sizeof(header)))
    {
        Log("CMidiSound::Save failed on WriteSubChunk(FOURCC_MIDI_HEADER_CLIP) - returning false!");
        return false;
    }
    if (mEvents.NumNodes() > 0 && riff->StartWriteStream(FOURCC_MIDI_EVENTS_CLIP))
    {
        for (int i = 0; i < mEvents.NumNodes(); ++i)
        {
            const auto* event = static_cast<_tMIDIEvent*>(mEvents.FastIndex(i));
            unsigned char record[kMidiClipEventSize] = {};
            Put<double>(record, event->time);
            Put<std::uint32_t>(record + 8, event->message);
            riff->WriteStreamData(record, sizeof(record));
        }
        riff->EndWriteStream();
    }
    return true;
}

bool CMidiSound::Load(CRIFF* riff)
{
    Log("CMidiSound::Load - Enter");
    auto done = [](bool result) {
        Log("CMidiSound::Load - Exit");
        return result;
    };
    if (riff == nullptr || !riff->SeekToChunk(FOURCC_MIDI_HEADER_CLIP, 0, 0))
        return done(false);
    _chunkInfo master{};
    _subChunk sub{};
    riff->GetCurrentChunkInfo(&master, &sub);
    if (sub.chunkID != FOURCC_MIDI_HEADER_CLIP)
        return done(false);
    if (sub.chunkSize != kMidiClipHeaderSize)
    {
        Log("CMidiSound::Load - failed on FOURCC_MIDI_HEADER_CLIP (readSize != sizeof(MIDIHeaderSaveLoad)) - returning "
            "false!");
        return done(false);
    }
    unsigned char header[kMidiClipHeaderSize] = {};
    if (riff->ReadCurrentSubChunk(header, sizeof(header)) != static_cast<int>(sizeof(header)) ||
        Get<double>(header) != 1.0)
        return done(false);

    CSmartLock guard(&mItemLock);
    SetAbsoluteOffset(Get<double>(header + 8));
    mVirtualLength = Get<double>(header + 16);
    if (!std::isfinite(mVirtualLength))
        mVirtualLength = 0.0;
    SetVirtualTimeStart(Get<double>(header + 32), 1, 0);
    mLoopStart = Get<double>(header + 40);
    mLoopEnd = Get<double>(header + 48);
    mMediaLength = Get<double>(header + 24);
    SetEnvelopeEnd(static_cast<float>(mVirtualTimeStart + mVirtualLength), 0);
    mTranspose = Get<std::int32_t>(header + 64);
    mObeyKeyMap = header[68] != 0;
    mRootNote = Get<std::int32_t>(header + 72);
    mIsMinor = header[100] != 0;
    mRate = Get<double>(header + 56);
    ForceSoundTempo(Get<double>(header + 80));
    mObeyTempoMap = header[76] != 0;
    LengthInputsChanged();
    mMeterNumerator = Get<std::int32_t>(header + 92);
    mMeterDenominator = Get<std::int32_t>(header + 96);
    SetLock(header[88] != 0);
    Mute(header[89] != 0);

    if (riff->SeekToChunk(FOURCC_MIDI_EVENTS_CLIP, 0, 0))
    {
        riff->GetCurrentChunkInfo(&master, &sub);
        CRefObj* stream = riff->GetRefObj();
        if (sub.chunkID == FOURCC_MIDI_EVENTS_CLIP)
        {
            // A size the stream cannot hold is not buffered.
            if (sub.chunkSize > static_cast<DWORD>(INT_MAX) ||
                (stream && static_cast<std::int64_t>(sub.chunkSize) > stream->Size()))
                return done(false);
            std::vector<unsigned char> data(sub.chunkSize);
            if (!data.empty() &&
                riff->ReadCurrentSubChunk(data.data(), static_cast<int>(data.size())) != static_cast<int>(data.size()))
                return done(false);
            for (size_t o = 0; o + kMidiClipEventSize <= data.size(); o += kMidiClipEventSize)
            {
                const std::uint32_t message = Get<std::uint32_t>(data.data() + o + 8);
                if (GetMidiShortMessageType(message) == kMidiInvalid)
                {
                    LogFmtA("Error: Bad MIDI data found: %i", static_cast<int>(message));
                    continue;
                }
                double time = Get<double>(data.data() + o);
                if (!(time >= 0.0))
                    time = 0.0;
                auto* event = new _tMIDIEvent{message, time};
                mEvents.AddSorted(event, time, IsNoteOff(message) ? addSortedBeforeEqual : addSortedAfterEqual);
            }
            SortAllEvents(false);
        }
    }
    return done(true);
}

// --- Cropping ----------------------------------------------------------------------------------

void CMidiSound::CropMIDIData(double from, double to)
{
    if (!(to > from))
        return;
    CSmartLock guard(&mItemLock);
    struct Kept
    {
        std::uint32_t message;
        double time;
    };
    std::vector<Kept> kept;
    // Notes sounding across the edges are cut there.
    for (int i = 0; i < mNotes.NumNodes(); ++i)
    {
        MidiNote* n = mNotes.Index(i);
        const auto ch = static_cast<std::uint32_t>(n->GetMidiChannel());
        const auto key = static_cast<std::uint32_t>(n->GetNoteValue());
        if (n->GetNoteStartTime() < from && n->GetNoteEndTime() > from)
            kept.push_back({MidiPack(0x90u | ch, key, static_cast<std::uint32_t>(n->GetNoteOnVelocity())), 0.0});
        if (n->GetNoteStartTime() < to && n->GetNoteEndTime() > to)
            kept.push_back({MidiPack(0x80u | ch, key, 0), to - from});
    }
    for (int i = 0; i < mEvents.NumNodes(); ++i)
    {
        const auto* event = static_cast<_tMIDIEvent*>(mEvents.FastIndex(i));
        if (event->time >= from && event->time <= to)
            kept.push_back({event->message, event->time - from});
    }
    mNotes.Reset();
    mPendingNotes.RemoveAll();
    ClearControllers();
    DeleteAllEvents();
    for (const Kept& k : kept)
    {
        auto* event = new _tMIDIEvent{k.message, k.time};
        mEvents.AddSorted(event, k.time, IsNoteOff(k.message) ? addSortedBeforeEqual : addSortedAfterEqual);
    }
    SortAllEvents(false);
    mLoopStart = 0.0;
    mLoopEnd = to - from;
}
