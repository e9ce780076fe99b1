#include "platform/picturesides.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace pv
{
namespace
{
std::uint32_t BigEndian16(const unsigned char* p) { return (std::uint32_t(p[0]) << 8) | p[1]; }
std::uint32_t BigEndian32(const unsigned char* p) { return (BigEndian16(p) << 16) | BigEndian16(p + 2); }
std::uint32_t LittleEndian16(const unsigned char* p) { return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8); }

// PNG: the signature, then the IHDR chunk with the sides.
bool PngSides(const unsigned char* d, std::size_t size, std::uint32_t& w, std::uint32_t& h)
{
    if (size < 8 + 8 + 8 || BigEndian32(d + 8) != 13 || std::memcmp(d + 12, "IHDR", 4) != 0)
        return false;
    w = BigEndian32(d + 16);
    h = BigEndian32(d + 20);
    return true;
}

// JPEG: the segments in turn up to the first frame header (SOF0..SOF15 but
// DHT, JPG and DAC), which holds the height and then the width.
bool JpegSides(const unsigned char* d, std::size_t size, std::uint32_t& w, std::uint32_t& h)
{
    std::size_t at = 2;
    while (at + 4 <= size)
    {
        if (d[at] != 0xFF)
            return false;
        const unsigned char marker = d[at + 1];
        if (marker == 0xFF)
        {
            ++at; // fill byte
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
        {
            at += 2; // no length
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA)
            return false; // image end or scan before any frame header
        const std::uint32_t length = BigEndian16(d + at + 2);
        if (length < 2)
            return false;
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame)
        {
            if (length < 7 || at + 2 + 7 > size)
                return false;
            h = BigEndian16(d + at + 5);
            w = BigEndian16(d + at + 7);
            return true;
        }
        at += 2 + length;
    }
    return false;
}

// GIF: the logical screen's sides, which every frame is drawn into.
bool GifSides(const unsigned char* d, std::size_t size, std::uint32_t& w, std::uint32_t& h)
{
    if (size < 10)
        return false;
    w = LittleEndian16(d + 6);
    h = LittleEndian16(d + 8);
    return true;
}
} // namespace

bool ReadPictureSides(const unsigned char* data, std::size_t size, std::uint32_t& width, std::uint32_t& height)
{
    width = height = 0;
    if (data == nullptr)
        return false;
    if (size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0)
        return PngSides(data, size, width, height);
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        return JpegSides(data, size, width, height);
    if (size >= 6 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0))
        return GifSides(data, size, width, height);
    return false;
}

bool ReadPictureFileSides(const std::string& path, std::uint32_t& width, std::uint32_t& height)
{
    width = height = 0;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    // Application segments (Exif with its preview) may come before a JPEG's frame header.
    std::vector<unsigned char> head(1 << 20);
    head.resize(std::fread(head.data(), 1, head.size(), file));
    std::fclose(file);
    return ReadPictureSides(head.data(), head.size(), width, height);
}

bool PictureSidesWithin(std::uint32_t width, std::uint32_t height, std::uint32_t maxSide, std::uint64_t maxPixels)
{
    return width > 0 && height > 0 && width <= maxSide && height <= maxSide &&
           static_cast<std::uint64_t>(width) * height <= maxPixels;
}
}
