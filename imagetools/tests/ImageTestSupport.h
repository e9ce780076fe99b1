// Helpers for the image library's tests: running ImageMagick and the other
// picture tools, and comparing a CImage with what a tool decoded.
#pragma once

#include "imagetools/CImage.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace imgtest
{
// ImageMagick itself: another "convert" may stand earlier in PATH.
inline const std::string kConvert = "/usr/bin/convert";

inline std::string Quote(const std::string& s)
{
    return "'" + s + "'";
}

// Runs a command and fails the test when it does not succeed.
inline void Run(const std::string& command)
{
    ASSERT_EQ(pvtest::run(command + " 2>/dev/null"), 0) << command;
}

// The first frame of a picture as ImageMagick decodes it: width x height x 3 bytes (RGB).
inline std::vector<std::uint8_t> MagickRgb(const std::string& path, int& width, int& height)
{
    const std::string size = pvtest::capture(kConvert + " " + Quote(path + "[0]") + " -format '%w %h' info:");
    width = height = 0;
    std::sscanf(size.c_str(), "%d %d", &width, &height);
    const std::string bytes = pvtest::capture(kConvert + " " + Quote(path + "[0]") + " -depth 8 rgb:-");
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

// The same with alpha (RGBA).
inline std::vector<std::uint8_t> MagickRgba(const std::string& path)
{
    const std::string bytes = pvtest::capture(kConvert + " " + Quote(path + "[0]") + " -depth 8 rgba:-");
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

// Number of pixels whose colour differs by more than tolerance in a channel.
inline int CountDifferences(const CImage& image, const std::vector<std::uint8_t>& rgb, int tolerance = 0)
{
    const int w = image.Width(), h = image.Height();
    if (rgb.size() != static_cast<size_t>(w) * static_cast<size_t>(h) * 3)
        return -1;
    int differ = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const unsigned long c = image.GetRGB(static_cast<unsigned>(x), static_cast<unsigned>(y));
            const std::uint8_t* e = &rgb[(static_cast<size_t>(y) * w + x) * 3];
            const int d[3] = {static_cast<int>(c & 0xFF) - e[0], static_cast<int>((c >> 8) & 0xFF) - e[1],
                              static_cast<int>((c >> 16) & 0xFF) - e[2]};
            for (int k : d)
                if (k > tolerance || k < -tolerance)
                {
                    ++differ;
                    break;
                }
        }
    return differ;
}

inline std::vector<std::uint8_t> ReadBytes(const std::string& path)
{
    const std::string s = pvtest::readFile(path);
    return std::vector<std::uint8_t>(s.begin(), s.end());
}

inline void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    pvtest::writeFile(path, std::string(bytes.begin(), bytes.end()));
}

// A 24-bit test picture with distinct colours per pixel.
inline void FillPattern(CImage& image)
{
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
        {
            const unsigned long raw = static_cast<unsigned long>((x * 37 + y * 11) & 0xFF) |
                                      (static_cast<unsigned long>((x * 5 + y * 71) & 0xFF) << 8) |
                                      (static_cast<unsigned long>((x * 13 + y * 3 + 40) & 0xFF) << 16);
            image.SetRGBA(static_cast<unsigned>(x), static_cast<unsigned>(y), raw | 0xFF000000ul);
        }
}

inline void PutLE16(std::vector<std::uint8_t>& b, unsigned v)
{
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void PutLE32(std::vector<std::uint8_t>& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
}
