// Reads the description in an audio CD track file (".cda": RIFF form "CDDA"):
// track number, volume serial number, and the track's start and length.
#pragma once

#include "platform/wintypes.h"

#include <cstdint>

class CRefObj;

class CCDAParser
{
public:
    CCDAParser() = default;
    virtual ~CCDAParser() = default;

    int Parse(const char* path);
    int Parse(CRefObj* stream);

    int ValidData() const { return mValid; }
    int TrackNum() const;
    DWORD SerialNumber() const;
    // Milliseconds on the disc.
    LONG TrackOffset() const;
    LONG TrackLength() const;

private:
    std::int32_t mValid = 0;
    BYTE mFormat[24] = {};
};
