// The sides read from PNG, JPEG and GIF headers match what ImageMagick reads,
// whatever comes before a JPEG's frame header; damaged and cut headers give
// nothing.
#include "TestEnv.h"

#include "platform/picturesides.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::string Quote(const std::string& s) { return "'" + s + "'"; }
}

TEST(PictureSides, HeadersOfRealFilesGiveTheirSides)
{
    struct Case
    {
        const char* name;
        const char* options; // ImageMagick's, before the output file
    };
    const Case cases[] = {
        {"plain.png", "-size 37x21 xc:red"},
        {"interlaced.png", "-size 300x7 gradient: -interlace PNG"},
        {"baseline.jpg", "-size 45x33 gradient:"},
        {"progressive.jpg", "-size 640x3 gradient: -interlace JPEG"},
        // A comment and a density segment before the frame header.
        {"segments.jpg", "-size 9x1200 gradient: -set comment \"a comment\" -density 300 "
                         "-define jpeg:sampling-factor=2x2"},
        {"grey.jpg", "-size 17x19 gradient: -colorspace Gray"},
        {"cmyk.jpg", "-size 23x29 xc:blue -colorspace CMYK"},
        {"picture.gif", "-size 51x5 gradient:"},
    };
    pvtest::TempDir dir;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        ASSERT_EQ(pvtest::run(std::string("convert ") + c.options + " " + Quote(path)), 0);
        const std::string expected = pvtest::capture("identify -format '%wx%h' " + Quote(path) + "'[0]'");
        std::uint32_t w = 0, h = 0;
        ASSERT_TRUE(pv::ReadPictureFileSides(path, w, h));
        EXPECT_EQ(std::to_string(w) + "x" + std::to_string(h), expected);
        // A cut anywhere gives nothing or the same sides, and reads nothing past
        // the cut (each cut is a copy of its own size).
        const std::string bytes = pvtest::readFile(path);
        for (std::size_t n = 0; n < bytes.size(); ++n)
        {
            const std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
            std::uint32_t cw = 0, ch = 0;
            if (pv::ReadPictureSides(cut.data(), cut.size(), cw, ch))
            {
                ASSERT_TRUE(cw == w && ch == h) << n;
            }
        }
    }
}

TEST(PictureSides, OtherAndDamagedDataGiveNothing)
{
    const std::string cases[] = {
        std::string("BM\0\0\0\0", 6),                      // not a kind it reads
        std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDX", 16), // no IHDR first
        std::string("\xff\xd8\xff\xda\0\x08", 6),            // a scan before any frame header
        std::string("\xff\xd8\xff\xe0\0\x01\xff\xc0", 8),    // a segment length below two
        std::string("\xff\xd8\x00\xc0\0\x11", 6),            // no marker where one must be
        std::string("GIF89a\x10", 7),                        // cut inside the screen's sides
    };
    for (const std::string& bytes : cases)
    {
        std::uint32_t w = 1, h = 1;
        EXPECT_FALSE(pv::ReadPictureSides(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), w, h))
            << bytes.size();
    }
    std::uint32_t w = 0, h = 0;
    EXPECT_FALSE(pv::ReadPictureSides(nullptr, 10, w, h));
    EXPECT_FALSE(pv::ReadPictureFileSides("/no/such/picture.png", w, h));
}

TEST(PictureSides, LimitsOnSidesAndPixels)
{
    struct Case
    {
        std::uint32_t w, h;
        bool within;
    };
    const Case cases[] = {
        {1, 1, true},      {0, 5, false},       {5, 0, false},     {512, 512, true},
        {513, 1, false},   {1, 513, false},     {512, 200, true},  {0xFFFFFFFFu, 0xFFFFFFFFu, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pv::PictureSidesWithin(c.w, c.h, 512, 512ull * 512), c.within) << c.w << "x" << c.h;
    EXPECT_FALSE(pv::PictureSidesWithin(400, 400, 512, 400ull * 399));
    EXPECT_TRUE(pv::PictureSidesWithin(400, 399, 512, 400ull * 399));
}
