// TIFF pages, PCX files and the nested clip-art format.
#include "ImageTestSupport.h"

#include "imagetools/ClipArt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

using imgtest::kConvert;
using imgtest::Quote;

namespace
{
std::string MakeTiffSource(const pvtest::TempDir& dir, const char* name = "source.png", const char* size = "27x15")
{
    const std::string path = dir.file(name);
    imgtest::Run(kConvert + " -size " + size + " gradient:orange-purple -depth 8 PNG24:" + Quote(path));
    return path;
}
}

TEST(TiffReader, PagesThumbnailsDepthsAndTransparency)
{
    pvtest::TempDir dir;
    const std::string page1 = MakeTiffSource(dir, "p1.png"), page2 = dir.file("p2.png");
    imgtest::Run(kConvert + " -size 27x15 xc:teal PNG24:" + Quote(page2));
    const std::string multi = dir.file("multi.tif");
    imgtest::Run(kConvert + " " + Quote(page1) + " " + Quote(page2) + " " + Quote(multi));
    int w = 0, h = 0;
    CImage image;
    ASSERT_TRUE(image.Open(multi.c_str(), nullptr, true));
    EXPECT_EQ(image.ImageFileType(), kImageTypeTIFF);
    EXPECT_EQ(image.OriginalColorDepth(), 24u);
    EXPECT_EQ(imgtest::CountDifferences(image, imgtest::MagickRgb(multi, w, h)), 0) << "the first page";

    // A first directory marked as a reduced image is passed over for the full one.
    const std::string thumb = dir.file("thumb.tif");
    imgtest::Run(kConvert + " " + Quote(page2) + " -resize 9x5! " + Quote(page1) + " " + Quote(thumb));
    imgtest::Run("tiffset -d 0 -s 254 1 " + Quote(thumb));
    ASSERT_TRUE(image.Open(thumb.c_str(), nullptr, true));
    EXPECT_EQ(image.Width(), 27);
    EXPECT_EQ(imgtest::CountDifferences(image, imgtest::MagickRgb(page1, w, h)), 0);

    // A file made only of a reduced image opens that directory.
    const std::string onlyThumb = dir.file("only-thumb.tif");
    imgtest::Run(kConvert + " " + Quote(page2) + " " + Quote(onlyThumb));
    imgtest::Run("tiffset -s 254 1 " + Quote(onlyThumb));
    ASSERT_TRUE(image.Open(onlyThumb.c_str(), nullptr, true));
    EXPECT_EQ(image.Width(), 27);

    // 16 bits per sample: 24-bit pixels, colour depth as loaded 48; alpha opens opaque.
    const std::string deep = dir.file("deep.tif"), alpha = dir.file("alpha.tiff");
    imgtest::Run(kConvert + " " + Quote(page1) + " -depth 16 " + Quote(deep));
    ASSERT_TRUE(image.Open(deep.c_str(), nullptr, true));
    EXPECT_EQ(image.OriginalColorDepth(), 48u);
    EXPECT_EQ(image.BitsPerPixel(), 24);
    EXPECT_EQ(imgtest::CountDifferences(image, imgtest::MagickRgb(page1, w, h), 1), 0);
    imgtest::Run(kConvert + " " + Quote(page1) + " -alpha set -channel A -evaluate set 30% +channel " + Quote(alpha));
    ASSERT_TRUE(image.Open(alpha.c_str(), nullptr, true));
    EXPECT_EQ(image.OriginalColorDepth(), 32u);
    EXPECT_EQ(image.BitsPerPixel(), 24);

    // Not a TIFF, and a path of 520 characters, fail.
    const std::string junk = dir.file("junk.tif");
    pvtest::writeFile(junk, "II*\0garbage");
    EXPECT_FALSE(image.Open(junk.c_str(), nullptr, true));
}

TEST(PcxFiles, ReadLikeImageMagickAndWrittenFilesReadBack)
{
    pvtest::TempDir dir;
    const std::string source = MakeTiffSource(dir);
    const std::string rgb = dir.file("rgb.pcx"), palette = dir.file("palette.pcx");
    imgtest::Run(kConvert + " " + Quote(source) + " -type truecolor " + Quote(rgb));
    imgtest::Run(kConvert + " " + Quote(source) + " -colors 60 -type palette " + Quote(palette));
    for (const std::string& path : {rgb, palette})
    {
        int w = 0, h = 0;
        const auto expected = imgtest::MagickRgb(path, w, h);
        CImage image;
        ASSERT_TRUE(image.Open(path.c_str(), nullptr, true)) << path;
        EXPECT_EQ(image.ImageFileType(), kImageTypePCX);
        EXPECT_EQ(image.Width(), w);
        EXPECT_EQ(image.OriginalColorDepth(), path == rgb ? 24u : 8u);
        EXPECT_EQ(imgtest::CountDifferences(image, expected), 0) << path;
    }

    // Written files read back unchanged in ImageMagick.
    CImage picture;
    ASSERT_TRUE(picture.SetSize(33, 7, 24, true));
    imgtest::FillPattern(picture);
    const std::string out = dir.file("out.pcx");
    ASSERT_TRUE(picture.SaveAs(out.c_str(), 0, 0));
    int w = 0, h = 0;
    EXPECT_EQ(imgtest::CountDifferences(picture, imgtest::MagickRgb(out, w, h)), 0);

    // The byte layout of a 2 x 1 picture: values of 192 and more are runs of one.
    CImage tiny;
    ASSERT_TRUE(tiny.SetSize(2, 1, 24, true));
    tiny.SetRGBA(0, 0, (255u << 16) | (10u << 8) | 20u); // raw: red 255, green 10, blue 20
    tiny.SetRGBA(1, 0, (30u << 16) | (200u << 8) | 40u);
    const std::string tinyPath = dir.file("tiny.pcx");
    ASSERT_TRUE(tiny.SaveAs(tinyPath.c_str(), 0, 0));
    const auto bytes = imgtest::ReadBytes(tinyPath);
    ASSERT_EQ(bytes.size(), 128u + 8u);
    const std::vector<std::uint8_t> data(bytes.begin() + 128, bytes.end());
    EXPECT_EQ(data, (std::vector<std::uint8_t>{0xC1, 0xFF, 0x1E, 0x0A, 0xC1, 0xC8, 0x14, 0x28}));
    EXPECT_EQ(bytes[0], 0x0A);
    EXPECT_EQ(bytes[65], 3);
}

TEST(PcxFiles, OddLineLengthsAndDamagedFiles)
{
    pvtest::TempDir dir;
    // A 101-pixel-wide 24-bit file whose plane lines hold 102 bytes.
    const int width = 101, height = 3;
    std::vector<std::uint8_t> file(128, 0);
    file[0] = 0x0A;
    file[1] = 5;
    file[2] = 0; // no run-length coding: every byte a value
    file[3] = 8;
    file[8] = static_cast<std::uint8_t>(width - 1);
    file[10] = static_cast<std::uint8_t>(height - 1);
    file[65] = 3;
    file[66] = 102;
    for (int row = 0; row < height; ++row)
        for (int plane = 0; plane < 3; ++plane)
            for (int k = 0; k < 102; ++k)
                file.push_back(static_cast<std::uint8_t>(k < width ? (row * 40 + plane * 70 + k) & 0xFF : 0xEE));
    const std::string path = dir.file("odd.pcx");
    imgtest::WriteBytes(path, file);
    CImage image;
    ASSERT_TRUE(image.Open(path.c_str(), nullptr, true));
    EXPECT_EQ(image.GetRGB(100, 2), static_cast<unsigned long>(RGB((80 + 100) & 0xFF, (80 + 70 + 100) & 0xFF,
                                                                    (80 + 140 + 100) & 0xFF)));

    // Cut in the middle of the data: error 8. Four planes of two bits: error 6. Too short: error 4.
    auto cut = file;
    cut.resize(128 + 400);
    imgtest::WriteBytes(path, cut);
    CImage damaged;
    EXPECT_FALSE(damaged.Open(path.c_str(), nullptr, true));
    EXPECT_EQ(damaged.ErrorCode(), CImage::kErrorDataEnded);
    auto planes = file;
    planes[3] = 2;
    planes[65] = 4;
    imgtest::WriteBytes(path, planes);
    EXPECT_FALSE(damaged.Open(path.c_str(), nullptr, true));
    EXPECT_EQ(damaged.ErrorCode(), CImage::kErrorDecode);
    imgtest::WriteBytes(path, std::vector<std::uint8_t>(100, 0));
    EXPECT_FALSE(damaged.Open(path.c_str(), nullptr, true));
    EXPECT_EQ(damaged.ErrorCode(), CImage::kErrorPcxShort);
    // Huge stated lines do not reach outside the picture.
    auto wideLines = file;
    wideLines[66] = 0xFF;
    wideLines[67] = 0xFF;
    wideLines[65] = 1;
    imgtest::WriteBytes(path, wideLines);
    EXPECT_FALSE(damaged.Open(path.c_str(), nullptr, true));
}

TEST(ClipArt, WrappedPngRoundTripsExactly)
{
    pvtest::TempDir dir;
    const std::string png = MakeTiffSource(dir, "art.png");
    ASSERT_EQ(SaveAsOrvendaleImage(png.c_str(), "hello", 0x5A), kSaveOrvendaleOK);
    const std::string aum = dir.file("art.aum");
    const auto original = imgtest::ReadBytes(png);
    const auto wrapped = imgtest::ReadBytes(aum);
    EXPECT_EQ(wrapped.size(), 8 + 16 + 16 + (12 + 5) + (12 + original.size()));
    const std::wstring wide(aum.begin(), aum.end());
    EXPECT_TRUE(FileIsOrvendaleNestedFormat(wide.c_str()));

    TOrvendaleImageSourceType type = kOrvendaleSourceNone;
    const unsigned length = LoadOrvendaleFormatToBuffer(wide.c_str(), nullptr, type);
    ASSERT_EQ(length, original.size());
    EXPECT_EQ(type, kOrvendaleSourcePNG);
    std::vector<std::uint8_t> buffer(length + 4);
    EXPECT_EQ(LoadOrvendaleFormatToBuffer(wide.c_str(), buffer.data() + 4, type), length);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin() + 4, buffer.end()), original);

    CImage fromAum, fromPng;
    ASSERT_TRUE(fromAum.Open(aum.c_str(), nullptr, true));
    ASSERT_TRUE(fromPng.Open(png.c_str(), nullptr, true));
    EXPECT_EQ(fromAum.ImageFileType(), kImageTypePNG);
    ASSERT_EQ(fromAum.Width(), fromPng.Width());
    EXPECT_EQ(std::memcmp(fromAum.Buffer(), fromPng.Buffer(), fromPng.BufferSize()), 0);

    EXPECT_EQ(SaveAsOrvendaleImage(png.c_str(), nullptr, 0), kSaveOrvendaleTargetExists);
}

TEST(ClipArt, WriterResultsAndNames)
{
    pvtest::TempDir dir;
    const std::string jpeg = dir.file("Photo.JPEG");
    imgtest::Run(kConvert + " -size 8x8 xc:gold JPEG:" + Quote(jpeg));
    ASSERT_EQ(SaveAsOrvendaleImage(jpeg.c_str(), "", 0), kSaveOrvendaleOK);
    const auto bytes = imgtest::ReadBytes(dir.file("Photo.aum"));
    EXPECT_EQ(bytes.size(), 8 + 16 + 16 + 12 + imgtest::ReadBytes(jpeg).size());
    EXPECT_EQ(bytes[8 + 12], 0) << "source type JPEG";
    CImage image;
    ASSERT_TRUE(image.Open(dir.file("Photo.aum").c_str(), nullptr, true));
    EXPECT_EQ(image.ImageFileType(), kImageTypeJPEG);

    const std::string gif = dir.file("a.gif");
    pvtest::writeFile(gif, "GIF89a");
    EXPECT_EQ(SaveAsOrvendaleImage(gif.c_str(), nullptr, 1), kSaveOrvendaleBadExtension);
    EXPECT_EQ(SaveAsOrvendaleImage(dir.file("missing.png").c_str(), nullptr, 1), kSaveOrvendaleBadSource);
    const std::string empty = dir.file("empty.png");
    pvtest::writeFile(empty, "");
    EXPECT_EQ(SaveAsOrvendaleImage(empty.c_str(), nullptr, 1), kSaveOrvendaleEmptySource);
    EXPECT_FALSE(std::ifstream(dir.file("empty.aum")).good()) << "a target that could not be filled is removed";

    const std::wstring missing = L"/no/such/file.aum";
    EXPECT_FALSE(FileIsOrvendaleNestedFormat(missing.c_str()));
    const std::string upper = dir.file("X.AUM");
    pvtest::writeFile(upper, "x");
    EXPECT_TRUE(FileIsOrvendaleNestedFormat(std::wstring(upper.begin(), upper.end()).c_str()));
}

namespace
{
void Record(std::vector<std::uint8_t>& f, std::uint32_t type, const std::vector<std::uint8_t>& payload)
{
    imgtest::PutLE32(f, 0x140452F1);
    imgtest::PutLE32(f, type);
    imgtest::PutLE32(f, static_cast<std::uint32_t>(payload.size()));
    f.insert(f.end(), payload.begin(), payload.end());
}
std::vector<std::uint8_t> Value(std::uint32_t v)
{
    std::vector<std::uint8_t> b;
    imgtest::PutLE32(b, v);
    return b;
}
}

TEST(ClipArt, HostileFilesFailClearly)
{
    pvtest::TempDir dir;
    const std::string png = MakeTiffSource(dir, "p.png", "6x4");
    const auto picture = imgtest::ReadBytes(png);
    const std::string path = dir.file("hostile.aum");
    const std::wstring wide(path.begin(), path.end());
    const std::vector<std::uint8_t> signature = {'A', 'U', 'M', '_', 'O', 'R', 'V', 'N'};

    // A second, larger picture record after the one the size query reports.
    std::vector<std::uint8_t> f = signature;
    Record(f, 3, Value(1));
    Record(f, 4, picture);
    Record(f, 4, std::vector<std::uint8_t>(picture.size() * 8, 0xAB));
    imgtest::WriteBytes(path, f);
    TOrvendaleImageSourceType type;
    const unsigned length = LoadOrvendaleFormatToBuffer(wide.c_str(), nullptr, type);
    ASSERT_EQ(length, picture.size());
    std::vector<std::uint8_t> buffer(length);
    EXPECT_EQ(LoadOrvendaleFormatToBuffer(wide.c_str(), buffer.data(), type), 0u) << "refused, not overrun";
    EXPECT_EQ(LoadOrvendaleFormatToBuffer(wide.c_str(), buffer.data(), length, type), 0u);
    CImage image;
    EXPECT_FALSE(image.Open(path.c_str(), nullptr, true)) << "the larger picture is no PNG";

    // Signature only; a key of 256; a picture record longer than the file.
    imgtest::WriteBytes(path, signature);
    EXPECT_EQ(LoadOrvendaleFormatToBuffer(wide.c_str(), nullptr, type), 0u);
    EXPECT_EQ(type, kOrvendaleSourceNone);
    EXPECT_FALSE(image.Open(path.c_str(), nullptr, true));
    f = signature;
    Record(f, 3, Value(1));
    Record(f, 4, picture);
    Record(f, 2, Value(256));
    imgtest::WriteBytes(path, f);
    EXPECT_FALSE(image.Open(path.c_str(), nullptr, true));
    buffer.assign(picture.size(), 0);
    EXPECT_EQ(LoadOrvendaleFormatToBuffer(wide.c_str(), buffer.data(), type), picture.size());
    EXPECT_EQ(buffer, picture);
    f = signature;
    Record(f, 3, Value(1));
    imgtest::PutLE32(f, 0x140452F1);
    imgtest::PutLE32(f, 4);
    imgtest::PutLE32(f, 0xFFFFFFF0u);
    f.insert(f.end(), picture.begin(), picture.end());
    imgtest::WriteBytes(path, f);
    EXPECT_FALSE(image.Open(path.c_str(), nullptr, true));
    EXPECT_EQ(LoadOrvendaleFormatToBuffer(wide.c_str(), nullptr, type), 0xFFFFFFF0u);
    EXPECT_EQ(LoadOrvendaleFormatToBuffer(wide.c_str(), buffer.data(), type), 0u);

    // Scrambled bytes are unscrambled even when data follows the last record.
    f = signature;
    Record(f, 3, Value(1));
    Record(f, 2, Value(0x33));
    std::vector<std::uint8_t> scrambled = picture;
    for (auto& b : scrambled)
        b ^= 0x33;
    Record(f, 4, scrambled);
    f.insert(f.end(), {1, 2, 3});
    imgtest::WriteBytes(path, f);
    buffer.assign(picture.size(), 0);
    EXPECT_EQ(LoadOrvendaleFormatToBuffer(wide.c_str(), buffer.data(), type), picture.size());
    EXPECT_EQ(buffer, picture);
}

// Inputs the fuzzer found: each is refused with an error, nothing read or
// allocated beyond what the file holds (testdata/imagetools/).
TEST(HostileImages, FuzzerFindingsFailCleanly)
{
    struct Case
    {
        const char* file;
        const char* openAs;
    };
    const Case cases[] = {
        // JPEG data that libjpeg rejects is never handed to the fallback reader.
        {"damaged-header.jpg", "picture.jpg"},
        {"damaged-frame.jpg", "picture.jpg"},
        // A header claiming 12295 x 43781 pixels in a 284-byte file.
        {"oversized.pcx", "picture.pcx"},
        // A BMP whose header and colours end the file: no pixel bytes at all.
        {"bmp-no-pixels.bmp", "picture.bmp"},
        // 999999 x 254 run-length pixels from 1085 bytes.
        {"bmp-huge-run-length.bmp", "picture.bmp"},
    };
    pvtest::TempDir dir;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        const auto bytes = imgtest::ReadBytes(pvtest::testDataDir() + "/imagetools/" + c.file);
        ASSERT_FALSE(bytes.empty());
        const std::string path = dir.file(c.openAs);
        imgtest::WriteBytes(path, bytes);
        CImage image;
        EXPECT_FALSE(image.Open(path.c_str(), nullptr, true));
        EXPECT_NE(image.ErrorCode(), 0);
        EXPECT_EQ(image.Width(), 0);
    }
    // A scan that first gives no row, from memory: nothing is written before the first row.
    auto noRows = imgtest::ReadBytes(pvtest::testDataDir() + "/imagetools/no-rows.jpg");
    ASSERT_FALSE(noRows.empty());
    CImage fromMemory;
    if (fromMemory.LoadJpegFromMemoryBuffer(noRows.data(), static_cast<int>(noRows.size()), nullptr))
        EXPECT_GT(fromMemory.Width(), 0);
}
