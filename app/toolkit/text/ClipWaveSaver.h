// Writes a clip's sound as a WAVE file: the clip's part of its sound's raw
// samples, in the sound's own format, with the status bar showing progress
// and able to cancel. The clip and the status bar are reached through the
// small interfaces below, which their subsystems implement.
#pragma once

#include "platform/wintypes.h"

#include <cstdint>

// The sound of a clip as the writer reads it.
class ClipSoundSource
{
public:
    virtual ~ClipSoundSource() = default;
    // Loads the clip's sound; false when it cannot be loaded.
    virtual bool LoadSound() = 0;
    // The sound's format; extensible formats give their sub-format GUID.
    virtual WAVEFORMATEX GetFormat(GUID* subFormat) = 0;
    virtual double GetClipLengthMs() = 0;
    // Copies the next raw sample bytes of the clip; returns the count given (0 at the end).
    virtual int ReadRawSamples(void* buffer, int bytes) = 0;
};

// The status bar's rendering state while the file is written.
class RenderProgress
{
public:
    virtual ~RenderProgress() = default;
    virtual void BeginRendering() = 0;
    virtual void ShowPercent(int percent) = 0;
    virtual bool CancelRequested() = 0;
    virtual void EndRendering() = 0;
};

constexpr WORD WAVE_FORMAT_PCM_TAG = 1;
constexpr WORD WAVE_FORMAT_IEEE_FLOAT_TAG = 3;
constexpr WORD WAVE_FORMAT_EXTENSIBLE_TAG = 0xFFFE;

// The tag written for a sound's format: PCM and float as they are, an
// extensible format as its sub-format, anything else as PCM.
WORD WaveTagForFormat(const WAVEFORMATEX& format, const GUID* subFormat);

// True when the whole clip was written. The file is written beside the path
// and renamed into place only when complete; a cancelled or failed write
// leaves no file (and any earlier file at the path untouched).
bool SaveClipSoundAsWave(ClipSoundSource& clip, const char* path, RenderProgress* progress);
