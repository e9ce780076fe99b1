// Converts a stream of raw PCM bytes from one WAVEFORMATEX to another through
// interleaved stereo float (mono input goes to both channels, mono output
// takes the mean). Its two blocks are reused and grow only when a larger
// request comes.
#pragma once

#include "platform/wintypes.h"

class RawBitDepthConverter
{
public:
    // Both formats are copied; WAVE_FORMAT_EXTENSIBLE is kept by its sample
    // kind (PCM or IEEE float).
    RawBitDepthConverter(const WAVEFORMATEX* input, const WAVEFORMATEX* output);
    virtual ~RawBitDepthConverter();
    RawBitDepthConverter(const RawBitDepthConverter&) = delete;
    RawBitDepthConverter& operator=(const RawBitDepthConverter&) = delete;

    // Converts `bytes` input bytes; returns the converted data (the
    // converter's own block, valid until the next call, or the input itself
    // when it already is stereo float output) and its byte count in
    // *outBytes. Null when outBytes is null, a format cannot be converted
    // (CanConvertFormat) or memory runs out.
    BYTE* Resample(BYTE* data, int bytes, int* outBytes);

private:
    WAVEFORMATEX mInput{};
    WAVEFORMATEX mOutput{};
    BYTE* mFloatBlock = nullptr;
    int mFloatBlockSize = 0;
    BYTE* mOutputBlock = nullptr;
    int mOutputBlockSize = 0;
    double mInputRatio = 0.0;  // bytes of stereo float per input byte
    double mOutputRatio = 0.0; // output bytes per byte of stereo float
};
