// The dry tap of a track: the mixer's dry mix of the track's kind (its clips,
// its sources, its sends, ...). A MIDI output track's dry reader is fed by the
// instrument of the MIDI track that feeds it.
#pragma once

#include "tonehub/mixer/AudioTrackReader.h"

class DryAudioTrackReader : public AudioTrackReader
{
public:
    explicit DryAudioTrackReader(CPCMTrack* track);
    ~DryAudioTrackReader() override;

    // Takes the reader lock itself.
    float* Read(AudioReaderToken* token, int frames, double duration, int flags, double* tickTime,
                bool copy) override;
    // A skipped submix also skips its sources' post-fader readers.
    void SkipBuffer(AudioReaderToken* token, int frames, double duration, int flags, bool advanceToken) override;
    float* ProduceBuffer(int frames, double duration, int flags, bool append, double* tickTime) override;

private:
    float* ReadMidiOutput(AudioReaderToken* token, int frames, double duration, int flags, double* tickTime);
};
