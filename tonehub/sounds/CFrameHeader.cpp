#include "tonehub/sounds/CFrameHeader.h"

#include <cstring>

namespace
{
// kbit/s by bit-rate index: MPEG-1 Layers I, II, III; MPEG-2 (and 2.5) Layer I; Layers II and III.
constexpr int kBitrates[5][16] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
};

constexpr int kFrequencies[4][3] = {
    {11025, 12000, 8000}, // MPEG 2.5
    {0, 0, 0},            // reserved
    {22050, 24000, 16000}, // MPEG-2
    {44100, 48000, 32000}, // MPEG-1
};
}

void CFrameHeader::loadHeader(const unsigned char bytes[4])
{
    mValue = (static_cast<std::uint32_t>(bytes[0]) << 24) | (static_cast<std::uint32_t>(bytes[1]) << 16) |
             (static_cast<std::uint32_t>(bytes[2]) << 8) | static_cast<std::uint32_t>(bytes[3]);
}

int CFrameHeader::isValidHeader() const
{
    return ((getFrameSync() & 2047) == 2047 && getVersionIndex() != 1 && getLayerIndex() != 0 &&
            getBitrateIndex() != 0 && getBitrateIndex() != 15 && getFrequencyIndex() != 3 && getEmphasisIndex() != 2)
               ? 1
               : 0;
}

int CFrameHeader::getBitrate() const
{
    const int layer = getLayer();
    if (layer < 1 || layer > 3)
        return 0;
    int table = 0;
    if (getVersionIndex() == 3)
        table = layer - 1;
    else
        table = layer == 1 ? 3 : 4;
    return kBitrates[table][getBitrateIndex()];
}

int CFrameHeader::getFrequency() const
{
    const int index = getFrequencyIndex();
    if (index == 3)
        return 0;
    return kFrequencies[getVersionIndex()][index];
}

float CFrameHeader::getVersion() const
{
    static constexpr float kVersions[4] = {2.5f, 0.0f, 2.0f, 1.0f};
    return kVersions[getVersionIndex()];
}

int CFrameHeader::getLayer() const
{
    return 4 - getLayerIndex();
}

void CFrameHeader::getMode(char* out) const
{
    static const char* const kModes[4] = {"Stereo", "Joint Stereo", "Dual Channel", "Single Channel"};
    if (out != nullptr)
        std::strcpy(out, kModes[getModeIndex()]);
}

int CFrameHeader::getFrameFactor() const
{
    const int layer = getLayer();
    if (layer == 1)
        return 48;
    if (layer == 3 && getVersionIndex() != 3)
        return 72;
    return 144;
}

int CFrameHeader::getFrameSize() const
{
    const int rate = getFrequency();
    if (isValidHeader() == 0 || rate == 0)
        return 0;
    const long long bitrate = getBitrate();
    const int padding = getPaddingBit();
    if (getLayer() == 1)
        return static_cast<int>(48000LL * bitrate / rate) + 4 * padding;
    return static_cast<int>(getFrameFactor() * 1000LL * bitrate / rate) + padding;
}

int CFrameHeader::getSamplesPerFrame() const
{
    const int layer = getLayer();
    if (layer == 1)
        return 384;
    if (layer == 2)
        return 1152;
    return getVersionIndex() == 3 ? 1152 : 576;
}
