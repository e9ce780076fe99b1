// The base through which an effect or instrument records its own output: its
// recording counters and format, and the MIDI streams of the tracks armed on it.
#pragma once

#include "platform/wintypes.h"
#include "utilities/CMyList.h"

#include <cstdint>

class AudioBufferPool;
class CPCMTrack;
class CStack;

class CRecordableSource
{
public:
    CRecordableSource();
    virtual ~CRecordableSource();
    CRecordableSource(const CRecordableSource&) = delete;
    CRecordableSource& operator=(const CRecordableSource&) = delete;

    // The stream of MIDI event lists of an armed non-audio track, or null.
    CStack* GetMidiStream(CPCMTrack* track);
    // Rebuilds the recording format from the mixer's rate and clears every stream.
    void ResetRecordableSource();
    int GetRecordableSourceDeviceID() const { return mDeviceID; }
    bool IsRecordableSourceArmed() const { return mArmed; }
    const WAVEFORMATEX& GetRecordingFormat() const { return mFormat; }

    // The blocks recordable sources interleave into.
    static AudioBufferPool mAudioBufferPool;

protected:
    std::int32_t mAudioLeadIn = 0;
    std::int32_t mAudioLength = 0;
    std::int32_t mAudioLeadOut = 0;
    std::int32_t mMidiLeadIn = 0;
    std::int32_t mMidiLength = 0;
    std::int32_t mMidiLeadOut = 0;
    std::int32_t mDeviceID = 0;
    std::int32_t mArmCount = 0;
    std::int32_t mAudioArmCount = 0;
    std::int32_t mMidiArmCount = 0;
    bool mArmed = false;
    WAVEFORMATEX mFormat{};
    CMyList mMidiStreams; // CStack* sorted by track pointer
};
