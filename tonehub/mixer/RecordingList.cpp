#include "tonehub/mixer/RecordingList.h"

#include <new>

RecordingList::~RecordingList()
{
    ClearRecordingList();
}

void RecordingList::AddRecordingEvent(CAudioAtom* sound, int device, int sourceType, int channels)
{
    auto* entry = new (std::nothrow) RecordingEntry;
    if (entry == nullptr)
        return;
    entry->sound = sound;
    entry->recordingDevice = device;
    entry->sourceType = sourceType;
    entry->channels = channels;
    mLock.Lock();
    if (mEntries.AppendToTail(entry, 0) < 0)
        delete entry;
    mLock.Unlock();
}

bool RecordingList::ClearRecordingList()
{
    mLock.Lock();
    while (mEntries.NumNodes() > 0)
        RemoveRecordingEvent(0);
    mLock.Unlock();
    return true;
}

RecordingEntry* RecordingList::FindRecordingEvent(CAudioAtom* sound)
{
    mLock.Lock();
    RecordingEntry* found = nullptr;
    for (int i = 0; i < mEntries.NumNodes() && found == nullptr; ++i)
        if (auto* entry = static_cast<RecordingEntry*>(mEntries.Index(i)); entry && entry->sound == sound)
            found = entry;
    mLock.Unlock();
    return found;
}

int RecordingList::FindRecordingEventIndex(CAudioAtom* sound)
{
    mLock.Lock();
    int found = -1;
    for (int i = 0; i < mEntries.NumNodes() && found < 0; ++i)
        if (auto* entry = static_cast<RecordingEntry*>(mEntries.Index(i)); entry && entry->sound == sound)
            found = i;
    mLock.Unlock();
    return found;
}

RecordingEntry* RecordingList::GetRecordingEvent(int index)
{
    mLock.Lock();
    RecordingEntry* entry = nullptr;
    if (index >= 0 && index < mEntries.NumNodes())
        entry = static_cast<RecordingEntry*>(mEntries.Index(index));
    mLock.Unlock();
    return entry;
}

bool RecordingList::IsSoundInList(CAudioAtom* sound)
{
    return FindRecordingEventIndex(sound) >= 0;
}

bool RecordingList::RemoveRecordingEvent(int index)
{
    mLock.Lock();
    if (index < 0 || index >= mEntries.NumNodes())
    {
        mLock.Unlock();
        return false;
    }
    auto* entry = static_cast<RecordingEntry*>(mEntries.Index(index));
    mEntries.RemoveByIndex(index);
    mLock.Unlock();
    delete entry;
    return true;
}

bool RecordingList::SwapSound(CAudioAtom* oldSound, CAudioAtom* newSound)
{
    mLock.Lock();
    bool found = false;
    for (int i = 0; i < mEntries.NumNodes() && !found; ++i)
        if (auto* entry = static_cast<RecordingEntry*>(mEntries.Index(i)); entry && entry->sound == oldSound)
        {
            entry->sound = newSound;
            found = true;
        }
    mLock.Unlock();
    return found;
}
