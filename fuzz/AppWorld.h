// The clips' world the project-side targets and their seed maker share: an
// undo manager and the engine's clip buffers.
#pragma once

#include "FuzzSupport.h"

#include "TrackServices.h"

#include "fileutil/CRIFF.h"
#include "tonehub/mixer/CClipAudioBuffer.h"
#include "tonehub/sounds/IClipAudioBuffer.h"
#include "utilities/CUndoMgr.h"

#include <cstdint>
#include <vector>

namespace fuzz
{
inline void StartClips()
{
    static const bool started = [] {
        StartSoundEngine();
        SetClipAudioBufferFactory(&CClipAudioBuffer::Create);
        static CUndoMgr undo{1000};
        Tracks().undo = &undo;
        return true;
    }();
    (void)started;
}

// A RIFF form with the MIDI-learn mappings of a manager holding a learn
// surface (MappingWorld.cpp: the mapping headers cannot share a file with the
// MIDI clip's).
std::vector<std::uint8_t> MappingSeedBytes();
}
