// The side-chain input of a hosted plug-in: a reader token on another
// track's signal, read into the plug-in's side-chain channels each block.
#pragma once

#include "tonehub/effects/CAudioEffectV3.h"

class AudioReaderToken;
class CLock;
class AudioTrackReader;

class PluginSideChain
{
public:
    // Takes the track's reader of the given type and a token named
    // "Sidechain" at the time; false when the track has no such reader.
    bool Attach(CPCMTrack* track, TAudioReaderType type, double milliseconds);
    // False when nothing was attached.
    bool Release();
    bool IsAttached() const { return mReader != nullptr; }
    // A wrapper's side-chain entry points: what was attached is released
    // first; the wrapper's track and type follow what is attached.
    bool Connect(CPCMTrack* track, TAudioReaderType type, double milliseconds, CLock& lock, CPCMTrack*& boundTrack,
                 TAudioReaderType& boundType);
    // Releases under the wrapper's lock; false when nothing was attached.
    bool Disconnect(CLock& lock, CPCMTrack*& boundTrack);
    // Audio thread: moves past a block that is not processed.
    void Advance(int frames, double milliseconds, int processor);
    // Audio thread: one block into the side-chain channel(s): a mono side
    // chain gets the average of left and right; no signal gives silence.
    void ReadInto(float* first, float* second, int frames, double milliseconds, int processor);

private:
    AudioReaderToken* mToken = nullptr;
    AudioTrackReader* mReader = nullptr;
};
