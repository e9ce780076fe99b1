// Small process-wide values of the engine that start-up sets and callers
// read: the CD block alignment of WAV writing, two stored thresholds and the
// labels of format descriptions; and the engine's date conversion.
#pragma once

#include "platform/wintypes.h"

#include <ctime>

// When non-zero, the WAV writer pads its data stream to a multiple of it.
void SetWaveCDBlockAlign(int align);
int GetWaveCDBlockAlign();

// Stored for callers (0 and 12 at start).
void SetSilenceThreshold(DWORD threshold);
DWORD GetSilenceThreshold();
void SetPartialSongThreshold(int threshold);
int GetPartialSongThreshold();

// Loads the labels of format descriptions ("FS_STEREO", "FS_MONO",
// "FS_WAVE_FORMAT", "FS_WAVE_FLOAT_FORMAT", "FS_MS_PCM") from the engine
// string file.
void LoadSoundFormatLabels();

// Year + 1900, month + 1, day, hour, minute, second; day of week and
// milliseconds 0.
void ConvertTMToSYSTEM(const std::tm* in, SYSTEMTIME* out);

// Whether the engine may show windows (message boxes, progress dialogs): a
// display and a message loop exist.
bool EngineCanShowWindows();
