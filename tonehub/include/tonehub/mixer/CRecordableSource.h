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

    // A track armed on this source; a non-audio track gets a MIDI stream.
    void ArmRecordableSource(CPCMTrack* track);
    void DisarmRecordableSource(CPCMTrack* track);
    // Hands a processed block to recording: the audio to the mixer's
    // incoming audio, the MIDI events to MIDI recording and the streams.
    void AddRecordableBuffer(float* left, float* right, CMyList* midiEvents, unsigned frames, int id, bool passMidi);
    void AddRecordableBuffer(float* stereo, CMyList* midiEvents, unsigned frames, int id, bool passMidi);
    void AddRecordableBuffer(float** stereoBuffers, int bufferCount, CMyList* midiEvents, unsigned frames, int id,
                             bool passMidi);
    int GetArmCount() const { return mArmCount; }
    int GetAudioArmCount() const { return mAudioArmCount; }
    int GetMidiArmCount() const { return mMidiArmCount; }
    // Frame counters (lead-in, length, lead-out) of the audio and of the MIDI recording.
    void GetAudioRecordingCounters(std::uint32_t& leadIn, std::uint32_t& length, std::uint32_t& leadOut) const;
    void SetAudioRecordingCounters(std::uint32_t leadIn, std::uint32_t length, std::uint32_t leadOut);
    void GetMidiRecordingCounters(std::uint32_t& leadIn, std::uint32_t& length, std::uint32_t& leadOut) const;
    void SetMidiRecordingCounters(std::uint32_t leadIn, std::uint32_t length, std::uint32_t leadOut);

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
    // Hands a block's MIDI events to MIDI recording, the mix callback and the streams.
    void WriteMidi(CMyList* midiEvents, unsigned frames, int id);

private:
    void WriteRecordableAudio(float* stereo, unsigned frames, int id);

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
