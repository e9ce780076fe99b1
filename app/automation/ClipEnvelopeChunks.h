// The project-file chunks of a clip's own envelopes: 'Env4' (version 9.0,
// written; version 1.0 read only) and the oldest 'Envl' (read only).
#pragma once

#include "IClipEnvelopeHost.h"

#include "fileutil/CRIFF.h"
#include "platform/wintypes.h"

#include <cstddef>
#include <vector>

constexpr DWORD kEnv4ChunkID = MakeChunkID('E', 'n', 'v', '4');
constexpr DWORD kEnvlChunkID = MakeChunkID('E', 'n', 'v', 'l');
constexpr int kClipEnvelopeHeaderSize = 80;
constexpr int kClipEnvelopeRecordSize = 48;   // version 9.0
constexpr int kClipEnvelopeV1RecordSize = 24; // version 1.0
constexpr int kClipEnvelopeOldRecordSize = 16; // 'Envl'

// The 'Env4' 9.0 chunk data of the clip's envelopes 0 to 6, envelope by
// envelope. A time not later than the previous one is written 1 ms after it;
// negative times are skipped; the count holds only the records written.
std::vector<BYTE> EncodeClipEnvelopes(IClipEnvelopeHost& clip);

// Writes the 'Env4' chunk; false when the save was cancelled or the write failed.
bool SaveClipEnvelopes(CRIFF* riff, IClipEnvelopeHost& clip, bool saveCancelled);
// Reads an 'Env4' chunk of the current list, else an 'Envl' chunk; false when
// the load was cancelled or neither is there.
bool LoadClipEnvelopes(CRIFF* riff, IClipEnvelopeHost& clip, bool loadCancelled);
bool LoadNewClipEnvelopes(CRIFF* riff, IClipEnvelopeHost& clip);
bool LoadOldClipEnvelopes(CRIFF* riff, IClipEnvelopeHost& clip);

// Applies chunk data to the clip's envelopes. Record counts are bounded by the
// data's length. oldChunk: 'Envl' data (version 1.0 required, else false).
bool ApplyClipEnvelopeData(const BYTE* data, std::size_t size, bool oldChunk, IClipEnvelopeHost& clip);
