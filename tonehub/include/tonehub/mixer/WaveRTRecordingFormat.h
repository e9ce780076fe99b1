// The format of a WaveRT recording. A WaveRT capture device delivers its own
// format, not the mixer's: a recording's files take what the device gives.
#pragma once

#include "platform/wintypes.h"

class CPCMMixer;
class WaveRTInput;

namespace waverec
{
// The format a recording's WaveRT input asks for: the mixer's, a mono one
// widened to two channels.
WAVEFORMATEX RequestedFormat(const WAVEFORMATEX& mixerFormat);

// A capture object for the device, opened for recording at the device's
// closest format to `format`, which receives the format obtained; null when
// the device cannot open.
WaveRTInput* OpenRecordingObject(CPCMMixer& mixer, int device, WAVEFORMATEX* format);

// The format the device delivers to a recording: the open input's format,
// else what an input opened as a recording opens it obtains (opened and closed
// again to find out). False for other drivers or when the device cannot open.
bool DeliveredFormat(CPCMMixer& mixer, int device, WAVEFORMATEX& format);
} // namespace waverec
