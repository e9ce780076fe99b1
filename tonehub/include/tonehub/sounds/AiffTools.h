// Reads the header of an AIFF file (form "AIFF"; "AIFC" is refused): the
// "COMM" chunk as a PCM format, the "SSND" sample data as the stream's data
// region, and the loop information of a "basc" chunk; and the byte-order
// helpers that turn big-endian samples into little-endian ones.
#pragma once

#include "platform/wintypes.h"

#include <cstdint>

class CFileObj;

struct AiffLoopData
{
    double tempo;
    std::int32_t beats;
    std::int16_t rootNote;
    std::int16_t scaleType;
    std::int16_t meterNumerator;
    std::int16_t meterDenominator;
    BYTE loopPresent;
};

class AiffTools
{
public:
    AiffTools();
    virtual ~AiffTools() = default;

    bool OpenAiffFile(CFileObj* stream);
    // Positions the stream at the data of the first chunk with that id
    // (four characters in file order, first character in the lowest byte).
    bool FindAiffChunk(DWORD id, int* size);

    WAVEFORMATEX* GetWaveFormat() { return &mFormat; }
    int GetNumSamples() const { return static_cast<int>(mFrameCount); }
    AiffLoopData* GetLoopData() { return &mLoop; }

    static int TenByteFloatToInt(const BYTE* bytes);
    // 1 byte per sample: signed <-> unsigned; more: reverses each sample's bytes.
    static void SwapBuffer(BYTE* data, int count, int bytesPerSample);
    static void SwapBytes(BYTE* bytes, int length);
    static void SwapInt(BYTE* bytes);
    static void SwapShort(BYTE* bytes);

private:
    CFileObj* mStream = nullptr;
    std::int32_t mChunkListStart = 0;
    WAVEFORMATEX mFormat = {};
    DWORD mFrameCount = 0;
    AiffLoopData mLoop = {};
};
