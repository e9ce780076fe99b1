#include "valuecontrols/GifFrameDecoder.h"

#include <cstring>

namespace
{
constexpr int kMaxCodes = 4096;
constexpr std::uint8_t kExtension = 0x21;
constexpr std::uint8_t kImage = 0x2C;
constexpr std::uint8_t kTrailer = 0x3B;
constexpr std::uint8_t kGraphicControl = 0xF9;

int ReadLe16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }

// The row of the n-th decoded line of an interlaced image.
int InterlacedRow(int line, int height)
{
    const int passStart[4] = {0, 4, 2, 1};
    const int passStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
    {
        const int rows = passStart[pass] < height ? (height - passStart[pass] + passStep[pass] - 1) / passStep[pass] : 0;
        if (line < rows)
            return passStart[pass] + line * passStep[pass];
        line -= rows;
    }
    return -1;
}
} // namespace

GifFrameDecoder::GifFrameDecoder(juce::InputStream& input, std::int64_t maxTotalPixels)
    : m_input(input), m_maxTotalPixels(maxTotalPixels)
{
}

bool GifFrameDecoder::IsGif(juce::InputStream& input)
{
    char head[4];
    return input.read(head, 4) == 4 && head[0] == 'G' && head[1] == 'I' && head[2] == 'F';
}

bool GifFrameDecoder::ReadColourTable(int entries)
{
    std::uint8_t rgb[3 * 256];
    if (m_input.read(rgb, 3 * entries) != 3 * entries)
        return false;
    for (int i = 0; i < entries; ++i)
        m_table[i] = 0xFF000000u | (static_cast<std::uint32_t>(rgb[3 * i]) << 16) |
                     (static_cast<std::uint32_t>(rgb[3 * i + 1]) << 8) | rgb[3 * i + 2];
    return true;
}

int GifFrameDecoder::ReadSubBlock(std::uint8_t* buffer)
{
    std::uint8_t size = 0;
    if (m_input.read(&size, 1) != 1)
        return -1;
    if (size > 0 && m_input.read(buffer, size) != size)
        return -1;
    return size;
}

bool GifFrameDecoder::SkipSubBlocks()
{
    std::uint8_t block[256];
    for (;;)
    {
        const int n = ReadSubBlock(block);
        if (n < 0)
            return false;
        if (n == 0)
            return true;
    }
}

bool GifFrameDecoder::DecodeAllFrames(juce::Array<juce::Image>& frames)
{
    m_input.setPosition(0);
    std::uint8_t header[13];
    if (m_input.read(header, 13) != 13)
        return false;
    if (std::memcmp(header, "GIF87a", 6) != 0 && std::memcmp(header, "GIF89a", 6) != 0)
        return false;
    const int screenW = ReadLe16(header + 6), screenH = ReadLe16(header + 8);
    if (screenW <= 0 || screenH <= 0 || static_cast<std::int64_t>(screenW) * screenH > kMaxCanvasPixels)
        return false;
    const std::uint8_t packed = header[10];
    if ((packed & 0x80) && !ReadColourTable(2 << (packed & 7)))
        return false;
    std::memcpy(m_global, m_table, sizeof m_table);

    juce::Image canvas(juce::Image::ARGB, screenW, screenH, true);
    int transparent = -1;
    std::int64_t totalPixels = 0;
    for (;;)
    {
        std::uint8_t introducer = 0;
        if (m_input.read(&introducer, 1) != 1 || introducer == kTrailer)
            break;
        if (introducer == kExtension)
        {
            std::uint8_t label = 0;
            if (m_input.read(&label, 1) != 1)
                break;
            if (label == kGraphicControl)
            {
                std::uint8_t block[256];
                const int n = ReadSubBlock(block);
                if (n == 0)
                    continue;   // the zero-length block ended the extension
                if (n >= 4 && (block[0] & 1))
                    transparent = block[3];
                if (n < 0)
                    break;
            }
            if (!SkipSubBlocks())
                break;
        }
        else if (introducer == kImage)
        {
            std::uint8_t d[9];
            if (m_input.read(d, 9) != 9)
                break;
            const int left = ReadLe16(d), top = ReadLe16(d + 2), w = ReadLe16(d + 4), h = ReadLe16(d + 6);
            if ((d[8] & 0x80) != 0)
            {
                if (!ReadColourTable(2 << (d[8] & 7)))
                    break;
            }
            else
                std::memcpy(m_table, m_global, sizeof m_table);
            if (w <= 0 || h <= 0 || static_cast<std::int64_t>(w) * h > kMaxCanvasPixels)
                break;
            totalPixels += static_cast<std::int64_t>(screenW) * screenH;
            if (totalPixels > m_maxTotalPixels)
                break;
            juce::Image frame(transparent >= 0 ? juce::Image::ARGB : juce::Image::RGB, w, h, true);
            const bool read = ReadImage(frame, (d[8] & 0x40) != 0, transparent);
            // A graphic control extension applies to the one image after it.
            transparent = -1;
            if (!read)
                break;
            if (left != 0 || top != 0 || w != screenW || h != screenH)
            {
                juce::Image full = canvas.createCopy();
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                    {
                        const juce::Colour c = frame.getPixelAt(x, y);
                        if (c.getAlpha() != 0 && left + x < screenW && top + y < screenH)
                            full.setPixelAt(left + x, top + y, c);
                    }
                frame = full;
            }
            frames.add(frame);
            canvas = frame.convertedToFormat(juce::Image::ARGB);
        }
    }
    return true;
}

bool GifFrameDecoder::ReadImage(juce::Image& image, bool interlaced, int transparentIndex)
{
    std::uint8_t minSize = 0;
    if (m_input.read(&minSize, 1) != 1 || minSize < 1 || minSize > 11)
        return false;
    if (transparentIndex >= 0 && transparentIndex < 256)
        m_table[transparentIndex] = 0;

    const int w = image.getWidth(), h = image.getHeight();
    const bool argb = image.getFormat() == juce::Image::ARGB;
    juce::Image::BitmapData pixels(image, juce::Image::BitmapData::writeOnly);
    int x = 0, line = 0;
    auto put = [&](int index) {
        if (line >= h)
            return;
        const int row = interlaced ? InterlacedRow(line, h) : line;
        if (row >= 0)
        {
            const std::uint32_t c = m_table[index];
            if (argb)
                pixels.setPixelColour(x, row, juce::Colour(c));
            else
                pixels.setPixelColour(x, row, juce::Colour(c | 0xFF000000u));
        }
        if (++x >= w)
        {
            x = 0;
            ++line;
        }
    };

    const int clear = 1 << minSize, end = clear + 1;
    std::vector<std::uint16_t> prefix(kMaxCodes);
    std::vector<std::uint8_t> suffix(kMaxCodes);
    std::vector<std::uint8_t> stack(kMaxCodes + 1);
    for (int i = 0; i < clear; ++i)
    {
        prefix[static_cast<size_t>(i)] = 0;
        suffix[static_cast<size_t>(i)] = static_cast<std::uint8_t>(i);
    }
    int codeSize = minSize + 1, next = end + 1, previous = -1;
    std::uint8_t first = 0;
    std::uint32_t bits = 0;
    int bitCount = 0;
    std::uint8_t block[256];
    int blockLen = 0, blockPos = 0;
    bool dataEnded = false;

    for (;;)
    {
        while (bitCount < codeSize)
        {
            if (blockPos >= blockLen)
            {
                if (dataEnded)
                    return true;   // the image data ran out: what was written stays
                blockLen = ReadSubBlock(block);
                blockPos = 0;
                if (blockLen < 0)
                    return true;
                if (blockLen == 0)
                {
                    dataEnded = true;
                    return true;
                }
            }
            bits |= static_cast<std::uint32_t>(block[blockPos++]) << bitCount;
            bitCount += 8;
        }
        const int code = static_cast<int>(bits & ((1u << codeSize) - 1));
        bits >>= codeSize;
        bitCount -= codeSize;

        if (code == clear)
        {
            codeSize = minSize + 1;
            next = end + 1;
            previous = -1;
            continue;
        }
        if (code == end)
            break;
        if (previous < 0)
        {
            if (code >= clear)
                return true;   // a first code must be a colour
            first = static_cast<std::uint8_t>(code);
            put(code);
            previous = code;
            continue;
        }
        int sp = 0;
        int current = code;
        if (code >= next)
        {
            if (code > next)
                return true;   // refers to an entry not yet made
            stack[static_cast<size_t>(sp++)] = first;
            current = previous;
        }
        while (current >= clear)
        {
            if (sp >= kMaxCodes || current >= kMaxCodes)
                return true;   // a chain that loops
            stack[static_cast<size_t>(sp++)] = suffix[static_cast<size_t>(current)];
            current = prefix[static_cast<size_t>(current)];
        }
        first = suffix[static_cast<size_t>(current)];
        stack[static_cast<size_t>(sp++)] = first;
        while (sp > 0)
            put(stack[static_cast<size_t>(--sp)]);
        if (next < kMaxCodes)
        {
            prefix[static_cast<size_t>(next)] = static_cast<std::uint16_t>(previous);
            suffix[static_cast<size_t>(next)] = first;
            ++next;
            if (next == (1 << codeSize) && codeSize < 12)
                ++codeSize;
        }
        previous = code;
    }
    // Skip what follows the end code up to the block terminator.
    if (!dataEnded)
        SkipSubBlocks();
    return true;
}
