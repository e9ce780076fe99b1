// The post-fader tap of a track: the wet tap (read through this reader's own
// token) after volume, pan and the analysers. The mixer mixes a track into
// its destination through this reader's primary token.
#pragma once

#include "tonehub/mixer/AudioTrackReader.h"

class PostFaderAudioTrackReader : public AudioTrackReader
{
public:
    PostFaderAudioTrackReader(CPCMTrack* track, AudioTrackReader* wet);
    ~PostFaderAudioTrackReader() override;

    float* Read(AudioReaderToken* token, int frames, double duration, int flags, double* tickTime,
                bool copy) override;
    void SkipBuffer(AudioReaderToken* token, int frames, double duration, int flags, bool advanceToken) override;
    float* ProduceBuffer(int frames, double duration, int flags, bool append, double* tickTime) override;

    AudioReaderToken* GetSourceToken() const { return mSourceToken; }

private:
    AudioTrackReader* mWet;
    AudioReaderToken* mSourceToken = nullptr;
};
