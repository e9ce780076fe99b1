// The sample block passed between the engine, the effects and the recorder.
#pragma once

#include "platform/wintypes.h"

// How the data of a _bufferType is laid out.
enum TPrecisionType : std::int32_t
{
    kPrecisionInterleaved = 0, // interleaved as the format says
    kPrecisionInt16Planes = 1,
    kPrecisionInt32Planes = 2,
    kPrecisionFloatPlanes = 3,
    kPrecisionDoublePlanes = 4, // any value above 3
};

struct _bufferType
{
    TPrecisionType precision = kPrecisionInterleaved;
    WAVEFORMATEX* format = nullptr;
    DWORD byteLength = 0;       // bytes in the first data area
    LONG planeByteLength = 0;   // bytes in each plane after a conversion
    DWORD frameCount = 0;
    DWORD reserved = 0;
    void* data = nullptr;       // interleaved data, or the first channel's plane
    void* secondData = nullptr; // the second channel's plane (planar stereo only)
};
using bufferType = _bufferType;
