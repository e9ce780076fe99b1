// BMP and GIF files made by ImageMagick and gifsicle decode to the pixels the
// tools report; hostile files fail without a crash.
#include "ImageTestSupport.h"

#include <gtest/gtest.h>

using imgtest::kConvert;
using imgtest::Quote;

namespace
{
// A colourful 23 x 17 source picture (odd sizes exercise row padding).
std::string MakeBmpGifSource(const pvtest::TempDir& dir)
{
    const std::string path = dir.file("source.png");
    imgtest::Run(kConvert + " -size 23x17 gradient:red-blue \\( -size 23x17 gradient:yellow-black -rotate 90 "
                            "-resize 23x17! \\) -compose Multiply -composite -depth 8 PNG24:" +
                 Quote(path));
    return path;
}
}

TEST(BmpReader, FilesOfEveryDepthDecodeLikeImageMagick)
{
    pvtest::TempDir dir;
    const std::string source = MakeBmpGifSource(dir);
    struct Case
    {
        const char* options;
        const char* name;
        int depth;
    };
    const Case cases[] = {
        {"-monochrome -type bilevel", "BMP3:", 1}, {"-colors 16 -type palette", "BMP3:", 4},
        {"-colors 200 -type palette", "BMP3:", 8}, {"-define bmp:subtype=RGB555", "BMP:", 16},
        {"-define bmp:subtype=RGB565", "BMP:", 16}, {"-type truecolor", "BMP3:", 24},
        {"-type truecolormatte -alpha on", "BMP:", 32}, {"-flip -define bmp:top-down=true", "BMP3:", 24},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        const std::string path = dir.file("case" + std::to_string(index++) + ".bmp");
        imgtest::Run(kConvert + " " + Quote(source) + " " + c.options + " " + c.name + Quote(path));
        int w = 0, h = 0;
        const auto expected = imgtest::MagickRgb(path, w, h);
        CImage image;
        ASSERT_TRUE(image.Open(path.c_str(), nullptr, true)) << c.options;
        EXPECT_EQ(image.ImageFileType(), kImageTypeBMP);
        EXPECT_EQ(image.Width(), w);
        EXPECT_EQ(image.Height(), h);
        EXPECT_EQ(image.BitsPerPixel(), 24);
        EXPECT_EQ(image.OriginalColorDepth(), static_cast<unsigned>(c.depth)) << c.options;
        // 16-bit channels widen slightly differently; every other depth matches exactly.
        EXPECT_EQ(imgtest::CountDifferences(image, expected, c.depth == 16 ? 8 : 0), 0) << c.options;
    }
}

// Bottom-up files the fuzzer kept (testdata/imagetools/): their rows are read
// through an image over bottom-up memory and must equal ImageMagick's decode.
TEST(BmpReader, FuzzerFilesDecodeLikeImageMagick)
{
    for (const char* file : {"bmp-bottom-up-24.bmp", "bmp-bottom-up-bitfields.bmp"})
    {
        SCOPED_TRACE(file);
        const std::string path = pvtest::testDataDir() + "/imagetools/" + file;
        int w = 0, h = 0;
        const auto expected = imgtest::MagickRgb(path, w, h);
        CImage image;
        ASSERT_TRUE(image.Open(path.c_str(), nullptr, true));
        EXPECT_EQ(image.Width(), w);
        EXPECT_EQ(image.Height(), h);
        EXPECT_EQ(imgtest::CountDifferences(image, expected), 0);
    }
}

TEST(BmpWriter, LayoutAndRoundTripThroughImageMagick)
{
    pvtest::TempDir dir;
    CImage small;
    ASSERT_TRUE(small.SetSize(3, 2, 24, true));
    imgtest::FillPattern(small);
    const std::string path = dir.file("small.bmp");
    ASSERT_TRUE(small.SaveAs(path.c_str(), 90, 0));
    const auto bytes = imgtest::ReadBytes(path);
    ASSERT_EQ(bytes.size(), 78u);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(bytes[10], 54);
    int w = 0, h = 0;
    EXPECT_EQ(imgtest::CountDifferences(small, imgtest::MagickRgb(path, w, h)), 0);

    CImage big;
    ASSERT_TRUE(big.SetSize(37, 21, 24, true));
    imgtest::FillPattern(big);
    const std::string bigPath = dir.file("big.dib");
    ASSERT_TRUE(big.SaveAs(bigPath.c_str(), 90, 0));
    const std::string asBmp = dir.file("big-copy.bmp");
    imgtest::Run("cp " + Quote(bigPath) + " " + Quote(asBmp));
    EXPECT_EQ(imgtest::CountDifferences(big, imgtest::MagickRgb(asBmp, w, h)), 0);
    EXPECT_FALSE(big.SaveAs((dir.path() + "/no-extension").c_str(), 90, 0));
    EXPECT_FALSE(big.SaveAs(dir.file("x.jpeg").c_str(), 90, 0)) << "only \"jpg\" is written";
}

TEST(BmpReader, HostileHeadersFailClearly)
{
    pvtest::TempDir dir;
    const std::string source = MakeBmpGifSource(dir);
    const std::string good = dir.file("good.bmp");
    imgtest::Run(kConvert + " " + Quote(source) + " -type truecolor BMP3:" + Quote(good));
    const auto bytes = imgtest::ReadBytes(good);

    struct Case
    {
        const char* what;
        std::vector<std::uint8_t> data;
    };
    std::vector<Case> cases;
    cases.push_back({"header cut short", std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 30)});
    cases.push_back({"pixels cut short", std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 200)});
    auto huge = bytes;
    huge[18] = 0xFF, huge[19] = 0xFF, huge[20] = 0xFF, huge[21] = 0x7F; // width 2^31 - 1
    cases.push_back({"oversized width", huge});
    auto depth = bytes;
    depth[28] = 7;
    cases.push_back({"7 bits per pixel", depth});
    auto headerSize = bytes;
    headerSize[14] = 0xFF;
    headerSize[15] = 0xFF;
    cases.push_back({"header size beyond the file", headerSize});
    for (const Case& c : cases)
    {
        const std::string path = dir.file("bad.bmp");
        imgtest::WriteBytes(path, c.data);
        CImage image;
        EXPECT_FALSE(image.Open(path.c_str(), nullptr, true)) << c.what;
        EXPECT_FALSE(image.IsValid()) << c.what;
    }
}

TEST(GifReader, FirstFramesEqualImageMagicksDecode)
{
    pvtest::TempDir dir;
    const std::string source = MakeBmpGifSource(dir);
    struct Case
    {
        const char* options;
        unsigned depth;
    };
    const Case cases[] = {{"-colors 2", 1}, {"-colors 16", 4}, {"-colors 256", 8}, {"-colors 200 -interlace GIF", 8},
                          {"-colors 4", 4}};
    // gifsicle interlaces a file of its own too.
    const std::string plain = dir.file("plain.gif"), interlaced = dir.file("gifsicle-interlaced.gif");
    imgtest::Run(kConvert + " " + Quote(source) + " -colors 64 " + Quote(plain));
    imgtest::Run("gifsicle --interlace " + Quote(plain) + " -o " + Quote(interlaced));
    {
        int w = 0, h = 0;
        const auto expected = imgtest::MagickRgb(interlaced, w, h);
        CImage image;
        ASSERT_TRUE(image.Open(interlaced.c_str(), nullptr, true));
        EXPECT_EQ(imgtest::CountDifferences(image, expected), 0);
    }
    int index = 0;
    for (const Case& c : cases)
    {
        const std::string path = dir.file("case" + std::to_string(index++) + ".gif");
        imgtest::Run(kConvert + " " + Quote(source) + " " + c.options + " " + Quote(path));
        int w = 0, h = 0;
        const auto expected = imgtest::MagickRgb(path, w, h);
        CImage image;
        ASSERT_TRUE(image.Open(path.c_str(), nullptr, true)) << c.options;
        EXPECT_EQ(image.ImageFileType(), kImageTypeGIF);
        EXPECT_EQ(image.Width(), w);
        EXPECT_EQ(image.Height(), h);
        EXPECT_EQ(image.OriginalColorDepth(), c.depth) << c.options;
        EXPECT_EQ(imgtest::CountDifferences(image, expected), 0) << c.options;
    }

    // An animation opens with its first frame; a local colour table is honoured.
    const std::string frame1 = dir.file("f1.gif"), frame2 = dir.file("f2.gif"), anim = dir.file("anim.gif");
    imgtest::Run(kConvert + " -size 16x12 xc:orange " + Quote(frame1));
    imgtest::Run(kConvert + " -size 16x12 xc:navy " + Quote(frame2));
    imgtest::Run(kConvert + " -delay 10 " + Quote(frame1) + " " + Quote(frame2) + " " + Quote(anim));
    int w = 0, h = 0;
    const auto first = imgtest::MagickRgb(anim, w, h);
    CImage image;
    ASSERT_TRUE(image.Open(anim.c_str(), nullptr, true));
    EXPECT_EQ(imgtest::CountDifferences(image, first), 0);
    EXPECT_EQ(image.GetRGB(5, 5), static_cast<unsigned long>(RGB(first[0], first[1], first[2])));
}

namespace
{
// A minimal GIF: 2-colour global table, one image of w x h, the given LZW bytes.
std::vector<std::uint8_t> TinyGif(unsigned w, unsigned h, std::uint8_t minCode, const std::vector<std::uint8_t>& lzw)
{
    std::vector<std::uint8_t> g = {'G', 'I', 'F', '8', '9', 'a'};
    imgtest::PutLE16(g, w);
    imgtest::PutLE16(g, h);
    g.insert(g.end(), {0x80, 0, 0});           // global table of 2 entries
    g.insert(g.end(), {10, 20, 30, 200, 210, 220}); // colour 0, colour 1
    g.push_back(0x2C);
    imgtest::PutLE16(g, 0);
    imgtest::PutLE16(g, 0);
    imgtest::PutLE16(g, w);
    imgtest::PutLE16(g, h);
    g.push_back(0);
    g.push_back(minCode);
    g.push_back(static_cast<std::uint8_t>(lzw.size()));
    g.insert(g.end(), lzw.begin(), lzw.end());
    g.push_back(0);
    g.push_back(0x3B);
    return g;
}
}

TEST(GifReader, HostileAndDamagedFiles)
{
    pvtest::TempDir dir;
    const std::string path = dir.file("t.gif");

    // 65535 x 65535 at 8 bits is more than 32 bits of bytes: refused, no crash.
    std::vector<std::uint8_t> huge = {'G', 'I', 'F', '8', '9', 'a', 0xFF, 0xFF, 0xFF, 0xFF, 0x87, 0, 0};
    huge.resize(huge.size() + 256 * 3, 0x40);
    huge.insert(huge.end(), {0x2C, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 8, 2, 0x00, 0x01, 0, 0x3B});
    imgtest::WriteBytes(path, huge);
    CImage image;
    EXPECT_FALSE(image.Open(path.c_str(), nullptr, true));

    // Pictures larger than their data could ever fill are refused before any
    // allocation; a huge logical screen around a small picture is not allocated.
    struct Canvas
    {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool opens;
    };
    auto screen = TinyGif(4, 4, 2, {0x8C, 0x2D, 0x99, 0x87, 0x2A, 0x1C, 0xDC, 0x33, 0xA0, 0x02, 0x75});
    screen[6] = screen[7] = screen[8] = screen[9] = 0xFF;
    const Canvas canvases[] = {
        {"16384 x 16384 from 2 bytes", TinyGif(16384, 16384, 2, {0x8C, 0x2D}), false},
        {"65535 x 4096 from 11 bytes", TinyGif(65535, 4096, 2, std::vector<std::uint8_t>(11, 0x55)), false},
        {"3000 x 1000 from 40 bytes", TinyGif(3000, 1000, 2, std::vector<std::uint8_t>(40, 0)), false},
        {"65535 x 65535 screen around 4 x 4", screen, true},
    };
    for (const Canvas& c : canvases)
    {
        imgtest::WriteBytes(path, c.bytes);
        CImage canvas;
        EXPECT_EQ(canvas.Open(path.c_str(), nullptr, true), c.opens) << c.what;
        if (c.opens)
        {
            EXPECT_EQ(canvas.Width() * canvas.Height(), 16) << c.what;
        }
    }
    // A picture of one colour compresses far: 3000 x 3000 in a few kilobytes still opens.
    const std::string solid = dir.file("solid.gif");
    imgtest::Run(kConvert + " -size 3000x3000 xc:orange " + Quote(solid));
    CImage big;
    ASSERT_TRUE(big.Open(solid.c_str(), nullptr, true));
    EXPECT_EQ(big.Width(), 3000);
    EXPECT_EQ(big.GetRGB(2999, 2999), static_cast<unsigned long>(RGB(255, 165, 0)));

    // A minimum code size of 1 stops decoding at once: every pixel shows colour 0.
    imgtest::WriteBytes(path, TinyGif(5, 3, 1, {0xFF, 0xFF}));
    ASSERT_TRUE(image.Open(path.c_str(), nullptr, true));
    EXPECT_EQ(image.GetRGB(4, 2), static_cast<unsigned long>(RGB(10, 20, 30)));

    // A stream cut short keeps the rows decoded so far and colour 0 elsewhere.
    imgtest::WriteBytes(path, TinyGif(4, 4, 2, {0x8C}));
    ASSERT_TRUE(image.Open(path.c_str(), nullptr, true));
    EXPECT_EQ(image.Width(), 4);
    EXPECT_EQ(image.GetRGB(3, 3), static_cast<unsigned long>(RGB(10, 20, 30)));

    // No global colour table: rejected. Not a GIF at all: rejected.
    auto noGlobal = TinyGif(2, 2, 2, {0x44, 0x01});
    noGlobal[10] = 0;
    imgtest::WriteBytes(path, noGlobal);
    EXPECT_FALSE(image.Open(path.c_str(), nullptr, true));
    imgtest::WriteBytes(path, {'G', 'I', 'F', '8', '9'});
    EXPECT_FALSE(image.Open(path.c_str(), nullptr, true));
    EXPECT_FALSE(image.IsValid());
}
