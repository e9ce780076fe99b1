// The width and height a PNG, JPEG or GIF file's header gives, read from the
// file's first bytes, so that a decoder is only handed pictures of a size the
// caller accepts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pv
{
// False when the bytes start no such header or end before it is whole.
bool ReadPictureSides(const unsigned char* data, std::size_t size, std::uint32_t& width, std::uint32_t& height);
// The same over the first bytes of a file (as much as a JPEG's header may need).
bool ReadPictureFileSides(const std::string& path, std::uint32_t& width, std::uint32_t& height);
// Whether the sides are each 1..maxSide and hold at most maxPixels pixels.
bool PictureSidesWithin(std::uint32_t width, std::uint32_t height, std::uint32_t maxSide, std::uint64_t maxPixels);
}
