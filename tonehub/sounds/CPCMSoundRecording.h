// The state of a recording in progress into a CPCMSound.
#pragma once

#include "platform/wintypes.h"
#include "tonehub/sounds/CPCMSound.h"

#include <cstdint>

class CConv2FileObj;
class CRIFF;

struct CPCMSound::RecordingState
{
    int makePeaks = 0;
    CRIFF* writer = nullptr;
    CConv2FileObj* external = nullptr;
    std::uint64_t framesWritten = 0;
    WAVEFORMATEX format = {};
    // Set when a block could not be written; the finish reports it.
    bool writeFailed = false;
};

// Frees the state and the writer it holds (the external one by its reference).
void FreeRecordingState(CPCMSound::RecordingState*& state);
