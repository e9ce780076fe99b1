// The locked list of sounds queued for recording, each with the source it
// records from (an input device or a recordable effect) and its channels.
#pragma once

#include "utilities/CLock.h"
#include "utilities/CMyList.h"

#include <cstdint>

class CAudioAtom;

// What a track records from.
enum ArmedSourceType : std::int32_t
{
    ArmedSourceInputDevice = 0,
    ArmedSourceEffect = 1,
};

struct RecordingEntry
{
    CAudioAtom* sound = nullptr;       // may be null (the input runs, nothing is written)
    std::int32_t sourceType = ArmedSourceInputDevice;
    std::int32_t recordingDevice = 0;  // input device number or effect identifier
    std::int32_t channels = 2;         // 0 left or mono, 1 right, 2 stereo; MIDI: channel or -1
};

class RecordingList
{
public:
    RecordingList() = default;
    virtual ~RecordingList();
    RecordingList(const RecordingList&) = delete;
    RecordingList& operator=(const RecordingList&) = delete;

    void AddRecordingEvent(CAudioAtom* sound, int device, int sourceType, int channels);
    bool ClearRecordingList();
    RecordingEntry* FindRecordingEvent(CAudioAtom* sound);
    int FindRecordingEventIndex(CAudioAtom* sound);
    // Null outside 0 .. count - 1.
    RecordingEntry* GetRecordingEvent(int index);
    bool IsSoundInList(CAudioAtom* sound);
    // Read without the lock.
    int NumRecordingEvents() const { return mEntries.NumNodes(); }
    bool RemoveRecordingEvent(int index);
    // Replaces the sound of the first entry that records `oldSound`; false when none does.
    bool SwapSound(CAudioAtom* oldSound, CAudioAtom* newSound);

private:
    CLock mLock;
    CMyList mEntries; // RecordingEntry*, owned
};
