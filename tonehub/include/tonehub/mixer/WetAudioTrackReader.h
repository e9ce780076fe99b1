// The wet tap of a track: the dry tap (read through this reader's own token)
// run through the track's effect chains. Also the track's dry reader on a
// MIDI track (WetInstrumentTrackReader), where it reads the instrument dry tap.
#pragma once

#include "tonehub/mixer/AudioTrackReader.h"

class WetAudioTrackReader : public AudioTrackReader
{
public:
    // Reads `source` (the track's dry reader) through a token of its own.
    WetAudioTrackReader(CPCMTrack* track, AudioTrackReader* source);
    ~WetAudioTrackReader() override;

    // Takes the reader lock itself and produces what the token waits for.
    float* Read(AudioReaderToken* token, int frames, double duration, int flags, double* tickTime,
                bool copy) override;
    void SkipBuffer(AudioReaderToken* token, int frames, double duration, int flags, bool advanceToken) override;
    float* ProduceBuffer(int frames, double duration, int flags, bool append, double* tickTime) override;

    AudioTrackReader* GetSourceReader() const { return mSource; }
    AudioReaderToken* GetSourceToken() const { return mSourceToken; }
    // Reads another reader from now on (a track that becomes a MIDI track).
    void SetSource(AudioTrackReader* source);

protected:
    // How often a block is asked for before the chain counts as silent.
    static constexpr int kMaxAttempts = 64;

    AudioTrackReader* mSource = nullptr;
    AudioReaderToken* mSourceToken = nullptr;
};

// A MIDI track's dry tap: the instrument dry tap plus the track's instrument
// outputs, through the instrument envelopes and the instrument effects.
class WetInstrumentTrackReader : public WetAudioTrackReader
{
public:
    WetInstrumentTrackReader(CPCMTrack* track, AudioTrackReader* instrumentDry);
    ~WetInstrumentTrackReader() override;

    void SkipBuffer(AudioReaderToken* token, int frames, double duration, int flags, bool advanceToken) override;
    float* ProduceBuffer(int frames, double duration, int flags, bool append, double* tickTime) override;
};
