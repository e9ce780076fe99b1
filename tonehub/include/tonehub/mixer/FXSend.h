// The mixer's record of one send: the signal of a source track, taken at one
// of its taps through a reader token of its own, feeding a send track. A send
// is listed in the source's sends out and the destination's sends in.
#pragma once

#include "tonehub/effects/CAudioEffectV3.h" // TAudioReaderType

struct AudioReaderToken;
class CPCMTrack;
class CTrackAudioBuffer;

struct FXSend
{
    bool flag = false;
    double level = 1.0;        // the level the user set
    double currentLevel = 1.0; // the level in force (automation may move it)
    CPCMTrack* source = nullptr;
    CPCMTrack* destination = nullptr;
    CTrackAudioBuffer* destinationBuffer = nullptr;
    TAudioReaderType type = kReaderWet;
    AudioReaderToken* token = nullptr; // on the source's reader of `type`
};
