// GIF87a/GIF89a decoder that yields every frame as a full picture of the
// logical screen: LZW image data, interlacing, global and local colour tables
// and the transparency of each image's graphic control extension. Frame
// delays, disposal methods and loop counts are not used.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

class GifFrameDecoder
{
public:
    // Logical screens above this many pixels are refused.
    static constexpr std::int64_t kMaxCanvasPixels = 4096 * 4096;
    // Every frame is a whole canvas: decoding stops before the frames together
    // would pass this many pixels, so that a small file cannot claim gigabytes.
    static constexpr std::int64_t kMaxTotalPixels = 8 * kMaxCanvasPixels;

    explicit GifFrameDecoder(juce::InputStream& input, std::int64_t maxTotalPixels = kMaxTotalPixels);

    static bool IsGif(juce::InputStream& input);
    // False when the header is refused; else true, also when decoding stopped
    // early. Decoded frames are appended to frames.
    bool DecodeAllFrames(juce::Array<juce::Image>& frames);

private:
    bool ReadColourTable(int entries);
    bool ReadImage(juce::Image& image, bool interlaced, int transparentIndex);
    int ReadSubBlock(std::uint8_t* buffer);
    bool SkipSubBlocks();

    juce::InputStream& m_input;
    std::int64_t m_maxTotalPixels;
    std::uint32_t m_table[256] = {};
    std::uint32_t m_global[256] = {};
};
