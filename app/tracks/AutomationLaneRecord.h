// The stored record of one automation lane ("ALnI", 48 bytes, little-endian)
// and the table that tells which effects of a track's chains came back when
// the chains were read.
#pragma once

#include "fileutil/CRIFF.h"
#include "platform/wintypes.h"

#include <array>
#include <cstdint>
#include <vector>

constexpr DWORD kLaneRecordChunkID = MakeChunkID('A', 'L', 'n', 'I');
constexpr int kLaneRecordSize = 48;

struct TAutomationLaneRecord
{
    std::int32_t position = 0;
    std::int32_t type = 0;
    std::int32_t effectIndex = 0;
    std::int32_t parameter = 0;
    bool armed = false;
    // Set when effectId names the effect (a non-negative id).
    bool hasEffectId = false;
    std::int32_t effectId = 0;

    // All 48 bytes; padding and reserved bytes are zero.
    void Encode(BYTE out[kLaneRecordSize]) const;
    // Reads a 48-byte block (the chunk's data); bytes past `size` count as zero.
    static TAutomationLaneRecord Decode(const BYTE* data, int size);
};

// One list per chain kind (0 effects chain, 1 instrument chain, 2 instrument
// effects chain), indexed by the effect position stored in the file; a
// negative entry marks an effect that was not restored.
struct TLaneEffectMap
{
    std::array<std::vector<std::int32_t>, 3> chains;
};

// The effect index a record gives its lane when the record does not name its
// effect by id: the stored index, or -1 when the effect map says the effect
// at that position of its chain (automation types 2, 3, 4) was not restored.
std::int32_t MapStoredEffectIndex(const TAutomationLaneRecord& record, const TLaneEffectMap* map);
