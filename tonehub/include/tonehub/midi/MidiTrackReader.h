// Turns a MIDI track's playing MIDI sounds into a block of timed messages
// once per mix block and shares each block among the track's consumers, each
// of which reads at its own position; blocks stay while a consumer needs them.
// It also walks the playing sounds across the mixer's loop boundary.
#pragma once

#include "tonehub/midi/MidiEnvelopeValues.h"
#include "utilities/CMyList.h"

#include <cstdint>

class CPCMMixer;
class CPCMTrack;

struct MidiReader
{
    double position; // ms: the time of the next block this reader wants
    std::int32_t active;
};

class MidiTrackReader
{
public:
    explicit MidiTrackReader(CPCMTrack* track);
    virtual ~MidiTrackReader();
    MidiTrackReader(const MidiTrackReader&) = delete;
    MidiTrackReader& operator=(const MidiTrackReader&) = delete;

    // The block of duration ms for the reader's position, appended to output
    // as (message, frame) pairs; the block's envelope values into values.
    virtual void Read(MidiReader* reader, double duration, int frames, CMyList* output, MidiEnvelopeValues* values);
    // A block with a copy of the list's pairs at the rendered-to time.
    virtual void AddMidiData(CMyList* list, float unused, double duration);

    MidiReader* GetMidiReader(double time);
    void FreeMidiReader(MidiReader* reader);
    void Reset(double time);
    MidiReader* GetPrimaryReader() const { return mPrimary; }
    void TrackLock();
    void TrackUnlock();
    int NumBlocks() const;
    double GetRenderedTo() const { return mRenderedTo; }

private:
    struct MidiReaderBlock
    {
        double time = 0.0;
        CMyList events;
        MidiEnvelopeValues values;
        MidiReaderBlock* next = nullptr;
    };

    void CleanUp();
    void FreeBlocks();
    void Append(MidiReaderBlock* block);
    void MixData(int frames, CMyList* output, MidiEnvelopeValues* values);
    void SortPlayingSoundsByDelay();
    void ReadPlayingSounds(double sum, double span, int frames, CMyList* output, MidiEnvelopeValues* values);
    void StopSoundsAtLoopEnd(CPCMMixer* mixer, int frame, CMyList* output);

    CPCMTrack* mTrack;
    double mStartTime = 0.0;
    double mRenderedTo = 0.0;
    CMyList mReaders; // MidiReader*, owned
    MidiReaderBlock* mHead = nullptr;
    MidiReaderBlock* mTail = nullptr;
    MidiReader* mPrimary = nullptr;
};
