// Format helpers shared by the mixer's device classes.
#pragma once

#include "platform/audio/pcm.h"
#include "platform/audio/waveapi.h"
#include "platform/wintypes.h"

namespace devfmt
{
// A plain format: tag 3 for floats, else 1; bits = the container's.
WAVEFORMATEX FromPcm(const pv::audio::PcmFormat& pcm);
// Any PCM or float format (plain or extensible); false for others.
bool ToPcm(const WAVEFORMATEX& format, pv::audio::PcmFormat& pcm);
// Stereo or mono PCM/float format of `bits` at `rate`.
WAVEFORMATEX Make(WORD tag, WORD channels, DWORD rate, WORD bits);
// F's first 16 bytes, tag 0xFFFE, cbSize 22, valid bits = F's bits, channel
// mask 0, PCM sub-format for tag 1, else IEEE float.
WAVEFORMATEXTENSIBLE Extensible(const WAVEFORMATEX& plain);
bool SameFormat(const WAVEFORMATEX& a, const WAVEFORMATEX& b);
// "%s: %i format %i Hz %i bits %i channels %i cbSize" in the engine's log.
void LogFormat(const char* text, const WAVEFORMATEX& format);
} // namespace devfmt
