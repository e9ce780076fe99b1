// One MPEG audio frame header (MPEG-1, MPEG-2, MPEG 2.5; Layers I to III),
// held as the four bytes as they stand in the file, first byte most significant.
#pragma once

#include <cstdint>

class CFrameHeader
{
public:
    void loadHeader(const unsigned char bytes[4]);
    std::uint32_t Value() const { return mValue; }

    // 1 for a header that can start a frame (free format is refused).
    int isValidHeader() const;
    int getBitrate() const;
    int getFrequency() const;
    float getVersion() const;
    int getLayer() const;
    void getMode(char* out) const;

    // Frame bytes (with padding) and samples per frame; 0 for an invalid header.
    int getFrameSize() const;
    int getSamplesPerFrame() const;
    // 48, 144 or 72: the factor of the frame-size formula.
    int getFrameFactor() const;

    int getFrameSync() const { return static_cast<int>(mValue >> 21); }
    int getVersionIndex() const { return static_cast<int>((mValue >> 19) & 3); }
    int getLayerIndex() const { return static_cast<int>((mValue >> 17) & 3); }
    int getProtectionBit() const { return static_cast<int>((mValue >> 16) & 1); }
    int getBitrateIndex() const { return static_cast<int>((mValue >> 12) & 15); }
    int getFrequencyIndex() const { return static_cast<int>((mValue >> 10) & 3); }
    int getPaddingBit() const { return static_cast<int>((mValue >> 9) & 1); }
    int getPrivateBit() const { return static_cast<int>((mValue >> 8) & 1); }
    int getModeIndex() const { return static_cast<int>((mValue >> 6) & 3); }
    int getModeExtIndex() const { return static_cast<int>((mValue >> 4) & 3); }
    int getCoprightBit() const { return static_cast<int>((mValue >> 3) & 1); }
    int getOrginalBit() const { return static_cast<int>((mValue >> 2) & 1); }
    int getEmphasisIndex() const { return static_cast<int>(mValue & 3); }

private:
    std::uint32_t mValue = 0;
};
