// PNG files of every colour type and depth and JPEG files (full and scaled)
// read like ImageMagick and djpeg read them; what we write passes pngcheck
// and reads back unchanged.
#include "ImageTestSupport.h"

#include "imagetools/JpegCodec.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <jpeglib.h>

using imgtest::kConvert;
using imgtest::Quote;

namespace
{
std::string MakePngSource(const pvtest::TempDir& dir)
{
    const std::string path = dir.file("source.png");
    imgtest::Run(kConvert + " -size 29x19 gradient:red-blue \\( -size 29x19 gradient:yellow-black -rotate 90 "
                            "-resize 29x19! \\) -compose Multiply -composite -depth 8 PNG24:" +
                 Quote(path));
    return path;
}
}

TEST(PngReader, EveryColourTypeAndDepthDecodesLikeImageMagick)
{
    pvtest::TempDir dir;
    const std::string source = MakePngSource(dir);
    struct Case
    {
        const char* options;
        unsigned depth; // colour depth as loaded (header bits); 0: as pngcheck reports the file
        int bits;       // bits per pixel of the picture
    };
    const Case cases[] = {
        {"-colorspace gray -define png:color-type=0 -define png:bit-depth=1", 1, 24},
        {"-colorspace gray -define png:color-type=0 -define png:bit-depth=2", 4, 24},
        {"-colorspace gray -define png:color-type=0 -define png:bit-depth=4", 4, 24},
        {"-colorspace gray -define png:color-type=0 -define png:bit-depth=8", 8, 24},
        {"-colorspace gray -define png:color-type=0 -define png:bit-depth=16", 8, 24},
        {"-define png:color-type=2 -define png:bit-depth=8", 24, 24},
        {"-define png:color-type=2 -define png:bit-depth=16", 24, 24},
        {"-colors 2 -type palette -define png:color-type=3 -define png:bit-depth=1", 0, 24},
        {"-colors 4 -define png:color-type=3 -define png:bit-depth=2", 0, 24},
        {"-colors 16 -define png:color-type=3 -define png:bit-depth=4", 4, 24},
        {"-colors 200 -define png:color-type=3 -define png:bit-depth=8", 8, 24},
        {"-alpha set -channel A -evaluate set 60% +channel -define png:color-type=6 -define png:bit-depth=8", 32, 32},
        {"-alpha set -channel A -evaluate set 60% +channel -define png:color-type=6 -define png:bit-depth=16", 32, 32},
        {"-interlace PNG -define png:color-type=2", 24, 24},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        const std::string path = dir.file("case" + std::to_string(index++) + ".png");
        imgtest::Run(kConvert + " " + Quote(source) + " " + c.options + " " + Quote(path));
        int w = 0, h = 0;
        const auto expected = imgtest::MagickRgb(path, w, h);
        CImage image;
        ASSERT_TRUE(image.Open(path.c_str(), nullptr, true)) << c.options;
        EXPECT_EQ(image.ImageFileType(), kImageTypePNG);
        EXPECT_EQ(image.Width(), w);
        EXPECT_EQ(image.Height(), h);
        EXPECT_EQ(image.BitsPerPixel(), c.bits) << c.options;
        unsigned depth = c.depth;
        if (!depth)
        {
            // The palette depth ImageMagick chose, as pngcheck reads it (2-bit rows are widened to 4).
            const std::string check = pvtest::capture("pngcheck -v " + Quote(path));
            const size_t at = check.find("-bit palette");
            ASSERT_NE(at, std::string::npos) << check;
            depth = static_cast<unsigned>(check[at - 1] - '0');
            if (depth == 2)
                depth = 4;
        }
        EXPECT_EQ(image.OriginalColorDepth(), depth) << c.options;
        // 16-bit samples are cut to 8 bits by libpng and rounded by ImageMagick.
        EXPECT_EQ(imgtest::CountDifferences(image, expected, 1), 0) << c.options;
        if (c.bits == 32)
        {
            const auto rgba = imgtest::MagickRgba(path);
            EXPECT_NEAR(image.GetAlphaValue(3, 4), rgba[(4 * w + 3) * 4 + 3], 1);
        }
    }
}

TEST(PngReader, GreyWithAlphaKeepsItsAlphaWithoutOverrunningRows)
{
    pvtest::TempDir dir;
    const std::string source = MakePngSource(dir);
    const std::string path = dir.file("ga.png");
    imgtest::Run(kConvert + " " + Quote(source) +
                 " -colorspace gray -alpha set -channel A -evaluate set 25% +channel -define png:color-type=4 " +
                 Quote(path));
    ASSERT_NE(pvtest::capture("pngcheck -v " + Quote(path)).find("grayscale+alpha"), std::string::npos);
    int w = 0, h = 0;
    const auto expected = imgtest::MagickRgb(path, w, h);
    CImage image;
    ASSERT_TRUE(image.Open(path.c_str(), nullptr, true));
    EXPECT_EQ(image.BitsPerPixel(), 32);
    EXPECT_EQ(imgtest::CountDifferences(image, expected, 1), 0);
    EXPECT_NEAR(image.GetAlphaValue(0, 0), 64, 1);
}

TEST(PngReader, ResolutionAndDamagedData)
{
    pvtest::TempDir dir;
    const std::string source = MakePngSource(dir);
    const std::string metre = dir.file("metre.png"), inch = dir.file("inch.png");
    imgtest::Run(kConvert + " " + Quote(source) + " -units PixelsPerCentimeter -density 28.35 " + Quote(metre));
    CImage image;
    ASSERT_TRUE(image.Open(metre.c_str(), nullptr, true));
    EXPECT_EQ(image.BitmapInfoHeader()->biXPelsPerMeter, 2835);
    EXPECT_EQ(image.BitmapInfoHeader()->biYPelsPerMeter, 2835);

    auto bytes = imgtest::ReadBytes(source);
    // Memory data cut short opens nothing.
    CImage fromMemory;
    EXPECT_FALSE(fromMemory.LoadPNGFromMemoryBuffer(bytes.data(), static_cast<int>(bytes.size() / 2)));
    EXPECT_FALSE(fromMemory.IsValid());
    EXPECT_FALSE(fromMemory.LoadPNGFromMemoryBuffer(bytes.data(), 0));
    ASSERT_TRUE(fromMemory.LoadPNGFromMemoryBuffer(bytes.data(), static_cast<int>(bytes.size())));
    int w = 0, h = 0;
    EXPECT_EQ(imgtest::CountDifferences(fromMemory, imgtest::MagickRgb(source, w, h)), 0);

    // A damaged header and a file cut inside its pixels fail.
    const std::string bad = dir.file("bad.png");
    auto broken = bytes;
    broken[16] ^= 0xFF; // width inside IHDR: its checksum no longer matches
    imgtest::WriteBytes(bad, broken);
    EXPECT_FALSE(image.Open(bad.c_str(), nullptr, true));
    imgtest::WriteBytes(bad, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 60));
    EXPECT_FALSE(image.Open(bad.c_str(), nullptr, true));
    EXPECT_FALSE(image.IsValid());
}

// Headers that claim far more pixels than the data can hold, or more than a
// picture may have (testdata/imagetools/): refused from a file and from
// memory before the picture's buffer is allocated. Each runs in a child
// process, whose peak memory shows whether the buffer was made.
TEST(PngReader, OversizedHeadersAreRefusedBeforeAllocating)
{
    const char* files[] = {
        "png-claims-a-gigabyte.png", // 16000 x 16000 RGBA in 69 bytes
        "png-too-many-pixels.png",   // 20000 x 20000 grey: beyond the pixel limit
        "png-too-wide.png",          // 70000 x 1: beyond the side limit
    };
    pvtest::TempDir dir;
    for (const char* name : files)
    {
        SCOPED_TRACE(name);
        auto bytes = imgtest::ReadBytes(pvtest::testDataDir() + "/imagetools/" + name);
        ASSERT_FALSE(bytes.empty());
        const std::string path = dir.file(name);
        imgtest::WriteBytes(path, bytes);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            rusage before{}, after{};
            getrusage(RUSAGE_SELF, &before);
            CImage fromFile, fromMemory;
            const bool opened = fromFile.Open(path.c_str(), nullptr, true);
            const bool loaded = fromMemory.LoadPNGFromMemoryBuffer(bytes.data(), static_cast<int>(bytes.size()));
            getrusage(RUSAGE_SELF, &after);
            const long grownKb = after.ru_maxrss - before.ru_maxrss;
            _exit(opened || loaded ? 1 : grownKb > 64 * 1024 ? 2 : 0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "the reader crashed";
        EXPECT_NE(WEXITSTATUS(status), 1) << "opened";
        EXPECT_NE(WEXITSTATUS(status), 2) << "the claimed picture was allocated";
    }
}

// Large pictures that compress about as far as deflate goes still open,
// interlaced or not.
TEST(PngReader, HighlyCompressedLargePicturesStillOpen)
{
    pvtest::TempDir dir;
    for (const char* interlace : {"None", "PNG"})
    {
        SCOPED_TRACE(interlace);
        const std::string path = dir.file(std::string("black-") + interlace + ".png");
        imgtest::Run(kConvert + " -size 2500x1200 xc:black -define png:compression-level=9 -interlace " +
                     interlace + " PNG24:" + Quote(path));
        CImage image;
        ASSERT_TRUE(image.Open(path.c_str(), nullptr, true));
        EXPECT_EQ(image.Width(), 2500);
        EXPECT_EQ(image.Height(), 1200);
        EXPECT_EQ(image.GetRGBA(2499, 1199) & 0xFFFFFFu, 0u);
        auto bytes = imgtest::ReadBytes(path);
        CImage fromMemory;
        EXPECT_TRUE(fromMemory.LoadPNGFromMemoryBuffer(bytes.data(), static_cast<int>(bytes.size())));
    }
}

TEST(PngWriter, OutputPassesPngcheckAndReadsBackUnchanged)
{
    pvtest::TempDir dir;
    for (int bits : {24, 32})
    {
        CImage image;
        ASSERT_TRUE(image.SetSize(31, 13, bits, true));
        imgtest::FillPattern(image);
        if (bits == 32)
            for (int x = 0; x < 31; ++x)
                image.SetRGBA(static_cast<unsigned>(x), 0, (image.GetRGBA(static_cast<unsigned>(x), 0) & 0xFFFFFF) |
                                                                (static_cast<unsigned long>(x * 8) << 24));
        image.SetImageDPI(96);
        const std::string path = dir.file("out" + std::to_string(bits) + ".png");
        ASSERT_TRUE(image.SaveAs(path.c_str(), 0, 0));
        const std::string check = pvtest::capture("pngcheck -v " + Quote(path));
        EXPECT_NE(check.find("No errors"), std::string::npos) << check;
        EXPECT_NE(check.find(bits == 32 ? "RGB+alpha" : "RGB,"), std::string::npos) << check;
        EXPECT_NE(check.find("non-interlaced"), std::string::npos) << check;
        EXPECT_NE(check.find("3780x3780 pixels/meter"), std::string::npos) << check;
        int w = 0, h = 0;
        EXPECT_EQ(imgtest::CountDifferences(image, imgtest::MagickRgb(path, w, h)), 0);
        if (bits == 32)
        {
            const auto rgba = imgtest::MagickRgba(path);
            EXPECT_EQ(rgba[5 * 4 + 3], 40);
        }
        CImage back;
        ASSERT_TRUE(back.Open(path.c_str(), nullptr, true));
        EXPECT_EQ(std::memcmp(back.Buffer(), image.Buffer(), image.BufferSize()), 0);
    }
    CImage image;
    ASSERT_TRUE(image.SetSize(3, 3, 24, true));
    EXPECT_FALSE(image.SaveAs(dir.file("missing/folder/x.png").c_str(), 0, 0));
}

TEST(JpegReader, FullAndScaledDecodesMatchDjpeg)
{
    pvtest::TempDir dir;
    const std::string path = dir.file("big.jpg");
    imgtest::Run(kConvert + " -size 400x300 gradient:red-blue -quality 92 " + Quote(path));
    // Full size: the same library decodes the same pixels as djpeg with the float transform.
    const std::string ppm = dir.file("full.ppm");
    imgtest::Run("djpeg -dct float -outfile " + Quote(ppm) + " " + Quote(path));
    int w = 0, h = 0;
    const auto expected = imgtest::MagickRgb(ppm, w, h);
    CImage image;
    ASSERT_TRUE(image.Open(path.c_str(), nullptr, true));
    EXPECT_EQ(image.ImageFileType(), kImageTypeJPEG);
    EXPECT_EQ(imgtest::CountDifferences(image, expected), 0);

    struct Case
    {
        POINT target;
        const char* scale;
    };
    const Case cases[] = {{{40, 30}, "1/8"}, {{100, 100}, "2/8"}, {{500, 150}, "4/8"}, {{390, 290}, "8/8"},
                          {{300, 300}, "6/8"}};
    for (const Case& c : cases)
    {
        const std::string scaled = dir.file("scaled.ppm");
        imgtest::Run("djpeg -dct float -scale " + std::string(c.scale) + " -outfile " + Quote(scaled) + " " +
                     Quote(path));
        int dw = 0, dh = 0;
        const auto djpeg = imgtest::MagickRgb(scaled, dw, dh);
        CImageBuffer buffer;
        int error = 0, source[2] = {0, 0};
        POINT target = c.target;
        ASSERT_TRUE(LoadJpegFile(path.c_str(), &buffer, &error, source, &target, true, nullptr, nullptr, 0));
        EXPECT_EQ(source[0], 400);
        EXPECT_EQ(source[1], 300);
        EXPECT_EQ(buffer.Width(), dw) << c.scale;
        EXPECT_EQ(buffer.Height(), dh) << c.scale;
    }

    // Through Open with a maximum size: decoded reduced, then scaled to fit.
    POINT max{100, 100};
    CImage fitted;
    ASSERT_TRUE(fitted.Open(path.c_str(), &max, true));
    EXPECT_EQ(fitted.Width(), 100);
    EXPECT_EQ(fitted.Height(), 75);
    EXPECT_EQ(fitted.OriginalWidth(), 400);
}

// Writes CMYK samples (as a CMYK JPEG stores them) as a YCCK JPEG with the Adobe marker.
bool WriteYcckJpeg(const std::string& path, const std::vector<std::uint8_t>& cmyk, int width, int height)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, JCS_YCCK);
    jpeg_set_quality(&cinfo, 98, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height)
    {
        JSAMPROW row = const_cast<JSAMPROW>(&cmyk[static_cast<size_t>(cinfo.next_scanline) * width * 4]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(file);
    return true;
}

TEST(JpegReader, CmykAndYcckDecodeToTheColoursImageMagickShows)
{
    pvtest::TempDir dir;
    const std::string path = dir.file("cmyk.jpg");
    imgtest::Run(kConvert + " -size 48x32 gradient:red-blue \\( -size 48x32 gradient:yellow-black -rotate 90 "
                 "-resize 48x32! \\) -compose Multiply -composite -colorspace CMYK -quality 95 " + Quote(path));
    ASSERT_NE(pvtest::capture(kConvert + " " + Quote(path) + " -format '%[colorspace]' info:").find("CMYK"),
              std::string::npos);
    const auto rgba = imgtest::MagickRgba(path);
    ASSERT_EQ(rgba.size(), 48u * 32u * 4u);
    std::vector<std::uint8_t> rgb;
    for (size_t i = 0; i < rgba.size(); i += 4)
        rgb.insert(rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});

    CImage image;
    ASSERT_TRUE(image.Open(path.c_str(), nullptr, true));
    ASSERT_EQ(image.Width(), 48);
    ASSERT_EQ(image.Height(), 32);
    EXPECT_EQ(imgtest::CountDifferences(image, rgb, 2), 0);
    auto bytes = imgtest::ReadBytes(path);
    CImage fromMemory;
    ASSERT_TRUE(fromMemory.LoadJpegFromMemoryBuffer(bytes.data(), static_cast<int>(bytes.size()), nullptr));
    EXPECT_EQ(imgtest::CountDifferences(fromMemory, rgb, 2), 0);

    // The same inks stored as YCCK (Adobe-inverted, as print tools write them).
    const std::string raw = pvtest::capture(kConvert + " " + Quote(path) + " -depth 8 cmyk:-");
    ASSERT_EQ(raw.size(), 48u * 32u * 4u);
    std::vector<std::uint8_t> inverted(raw.begin(), raw.end());
    for (auto& v : inverted)
        v = static_cast<std::uint8_t>(255 - v);
    const std::string ycck = dir.file("ycck.jpg");
    ASSERT_TRUE(WriteYcckJpeg(ycck, inverted, 48, 32));
    ASSERT_NE(pvtest::capture(kConvert + " " + Quote(ycck) + " -format '%[colorspace]' info:").find("CMYK"),
              std::string::npos);
    CImage fromYcck;
    ASSERT_TRUE(fromYcck.Open(ycck.c_str(), nullptr, true));
    EXPECT_EQ(imgtest::CountDifferences(fromYcck, rgb, 6), 0);
    const auto ycckRgba = imgtest::MagickRgba(ycck);
    ASSERT_EQ(ycckRgba.size(), rgba.size());
    std::vector<std::uint8_t> ycckRgb;
    for (size_t i = 0; i < ycckRgba.size(); i += 4)
        ycckRgb.insert(ycckRgb.end(), {ycckRgba[i], ycckRgba[i + 1], ycckRgba[i + 2]});
    EXPECT_EQ(imgtest::CountDifferences(fromYcck, ycckRgb, 2), 0);
}

TEST(JpegReader, GreyTruncatedAndDamagedData)
{
    pvtest::TempDir dir;
    const std::string grey = dir.file("grey.jpg");
    imgtest::Run(kConvert + " -size 40x30 gradient:white-black -colorspace gray " + Quote(grey));
    CImage image;
    ASSERT_TRUE(image.Open(grey.c_str(), nullptr, true));
    const unsigned long c = image.GetRGB(5, 20);
    EXPECT_EQ(c & 0xFF, (c >> 8) & 0xFF);
    EXPECT_EQ(c & 0xFF, (c >> 16) & 0xFF);

    const std::string path = dir.file("t.jpg");
    imgtest::Run(kConvert + " -size 64x64 plasma:fractal -seed 3 " + Quote(path));
    auto bytes = imgtest::ReadBytes(path);
    CImage cut;
    EXPECT_TRUE(cut.LoadJpegFromMemoryBuffer(bytes.data(), static_cast<int>(bytes.size() * 3 / 4), nullptr))
        << "cut inside the scan: the decoder fills the rest";
    EXPECT_EQ(cut.Width(), 64);
    CImage header;
    EXPECT_FALSE(header.LoadJpegFromMemoryBuffer(bytes.data(), 40, nullptr));
    EXPECT_EQ(header.ErrorCode(), CImage::kErrorDecode);
    EXPECT_FALSE(header.LoadJpegFromMemoryBuffer(nullptr, 0, nullptr));
    EXPECT_EQ(header.ErrorCode(), CImage::kErrorCannotRead) << "no source to read";
}

TEST(JpegWriter, QualityDensityAndMemoryBlocks)
{
    pvtest::TempDir dir;
    CImage image;
    ASSERT_TRUE(image.SetSize(100, 100, 24, true));
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            image.SetRGBA(static_cast<unsigned>(x), static_cast<unsigned>(y),
                          static_cast<unsigned long>(x * 2) | (static_cast<unsigned long>(y * 2) << 8) |
                              (static_cast<unsigned long>(200 - x - y / 2) << 16));
    const std::string q150 = dir.file("q150.jpg"), q100 = dir.file("q100.jpg"), qneg = dir.file("qneg.jpg");
    ASSERT_TRUE(image.SaveAs(q150.c_str(), 150, 0));
    ASSERT_TRUE(image.SaveAs(q100.c_str(), 100, 0));
    ASSERT_TRUE(image.SaveAs(qneg.c_str(), -5, 0));
    EXPECT_EQ(imgtest::ReadBytes(q150), imgtest::ReadBytes(q100));
    EXPECT_EQ(imgtest::ReadBytes(qneg), imgtest::ReadBytes(q100));

    const std::string dense = dir.file("dense.jpg");
    ASSERT_TRUE(image.SaveAs(dense.c_str(), 80, 300));
    EXPECT_EQ(pvtest::capture(kConvert + " " + Quote(dense) + " -format '%x %y %U' info:"),
              "300 300 PixelsPerInch");
    int w = 0, h = 0;
    EXPECT_EQ(imgtest::CountDifferences(image, imgtest::MagickRgb(q100, w, h), 12), 0)
        << "quality 100 stays close to the picture";
    EXPECT_FALSE(image.SaveAs(dir.file("missing/x.jpg").c_str(), 80, 0));

    int size = 0, blockSize = 0;
    const CDynArray<unsigned char*>* blocks = image.SaveAsJpegCompressedBuffer(75, size, blockSize);
    ASSERT_NE(blocks, nullptr);
    EXPECT_EQ(blockSize, 16384);
    ASSERT_GT(size, 0);
    ASSERT_LE(size, 16384);
    EXPECT_EQ(blocks->GetCount(), 1u);
    std::vector<unsigned char> encoded((*blocks)[0], (*blocks)[0] + size);
    image.ReleaseJpegCompressedBuffer();
    EXPECT_EQ(encoded[0], 0xFF);
    EXPECT_EQ(encoded[1], 0xD8);
    EXPECT_EQ(encoded[static_cast<size_t>(size) - 1], 0xD9);
    CImage back;
    ASSERT_TRUE(back.LoadJpegFromMemoryBuffer(encoded.data(), size, nullptr));
    EXPECT_EQ(back.Width(), 100);

    CImage empty;
    EXPECT_EQ(empty.SaveAsJpegCompressedBuffer(75, size, blockSize) != nullptr, true);
    EXPECT_EQ(size, 0);
}
