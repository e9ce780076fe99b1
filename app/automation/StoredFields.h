// Little-endian fields of the stored chunk records, and the current chunk's id.
#pragma once

#include "fileutil/CRIFF.h"

#include <cstring>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "stored records are little-endian");

template <typename T>
T ReadStored(const BYTE* at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

template <typename T>
void WriteStored(BYTE* at, T value)
{
    std::memcpy(at, &value, sizeof value);
}

inline bool CurrentChunkIs(CRIFF* riff, DWORD id)
{
    _chunkInfo master{};
    _subChunk sub{};
    riff->GetCurrentChunkInfo(&master, &sub);
    return sub.chunkID == id;
}
