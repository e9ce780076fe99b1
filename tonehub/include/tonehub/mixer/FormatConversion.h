// Block conversion between the engine's interleaved stereo floats (full scale
// +-1.0) and the sample formats a WAVEFORMATEX describes.
#pragma once

#include "platform/wintypes.h"

// Writes `frames` frames of `format` into `output`. Mono output averages left
// and right. A format that is not handled leaves the output untouched.
void ConvertFloatsToFormat(const float* stereoInput, int frames, const WAVEFORMATEX* format, void* output);

// Reads `frames` frames of `format` into interleaved stereo floats; mono input
// goes to both channels. A format that is not handled leaves the output untouched.
void ConvertFormatToFloats(const void* input, int frames, const WAVEFORMATEX* format, float* stereoOutput);

// The format tag that decides the sample type: WAVE_FORMAT_EXTENSIBLE is
// resolved through its SubFormat (PCM or IEEE float); 0 when it names neither.
WORD EffectiveFormatTag(const WAVEFORMATEX* format);

// Whether the two conversions above handle the format: one or two channels of
// 8-, 16- or 24-bit PCM, or 32- or 64-bit PCM or float.
bool CanConvertFormat(const WAVEFORMATEX* format);

// The 18-byte header of a format with WAVE_FORMAT_EXTENSIBLE resolved to its
// sample kind (and no extension), so that a copy of the header alone still
// converts; other formats are copied as they are. Zeros for null.
WAVEFORMATEX ResolvedWaveFormat(const WAVEFORMATEX* format);
