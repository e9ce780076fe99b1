// The fallback reader for unlisted extensions, PCX without a palette, and the
// camera RAW entry's sizing and refusals.
#include "ImageTestSupport.h"

#include "RawSizing.h"

#include <gtest/gtest.h>

using imgtest::kConvert;
using imgtest::Quote;

TEST(FallbackReader, UnlistedExtensionsOpenThroughTheFallback)
{
    pvtest::TempDir dir;
    const std::string png = dir.file("picture.png"), unlisted = dir.file("picture.img");
    imgtest::Run(kConvert + " -size 12x9 gradient:cyan-maroon PNG24:" + Quote(png));
    imgtest::Run("cp " + Quote(png) + " " + Quote(unlisted));
    CImage image;
    ASSERT_TRUE(image.Open(unlisted.c_str(), nullptr, true));
    EXPECT_EQ(image.ImageFileType(), kImageTypeJPEG) << "the fallback reports type 1";
    int w = 0, h = 0;
    EXPECT_EQ(imgtest::CountDifferences(image, imgtest::MagickRgb(png, w, h)), 0);

    // A ".png" that the PNG reader rejects gets no second try; the wide open has no fallback.
    const std::string fake = dir.file("fake.png");
    imgtest::Run(kConvert + " -size 12x9 xc:red JPEG:" + Quote(fake));
    EXPECT_FALSE(image.Open(fake.c_str(), nullptr, true));
    const std::wstring wide(unlisted.begin(), unlisted.end());
    EXPECT_FALSE(image.OpenW(wide.c_str(), nullptr, true));
    const std::string jpg = dir.file("real.jpg");
    imgtest::Run(kConvert + " -size 12x9 xc:red " + Quote(jpg));
    EXPECT_TRUE(image.OpenW(std::wstring(jpg.begin(), jpg.end()).c_str(), nullptr, true));
}

TEST(FallbackReader, GifAndPngContentUnderOtherNames)
{
    pvtest::TempDir dir;
    const std::string gif = dir.file("picture.gif"), png = dir.file("picture.png");
    imgtest::Run(kConvert + " -size 14x10 gradient:orange-navy -colors 32 " + Quote(gif));
    imgtest::Run(kConvert + " -size 14x10 gradient:lime-purple PNG24:" + Quote(png));
    // A GIF whose picture its few bytes could never fill (16000 x 16000).
    std::vector<std::uint8_t> huge = {'G', 'I', 'F', '8', '9', 'a', 4, 0, 4, 0, 0x80, 0, 0, 10, 20, 30, 200, 210, 220};
    huge.insert(huge.end(), {0x2C, 0, 0, 0, 0, 0x80, 0x3E, 0x80, 0x3E, 0, 2, 2, 0x8C, 0x2D, 0, 0x3B});
    const std::string hugeGif = dir.file("huge.gif");
    imgtest::WriteBytes(hugeGif, huge);
    struct Case
    {
        const char* what;
        std::string source;
        const char* name;
        bool opens;
    };
    const Case cases[] = {
        {"GIF named .jpg", gif, "gif.jpg", true},
        {"GIF with an unlisted name", gif, "gif.img", true},
        {"PNG named .jpg", png, "png.jpg", true},
        {"huge GIF named .jpg", hugeGif, "huge.jpg", false},
        {"huge GIF with an unlisted name", hugeGif, "huge.img", false},
    };
    for (const Case& c : cases)
    {
        const std::string renamed = dir.file(c.name);
        imgtest::Run("cp " + Quote(c.source) + " " + Quote(renamed));
        CImage image;
        ASSERT_EQ(image.Open(renamed.c_str(), nullptr, true), c.opens) << c.what;
        if (!c.opens)
            continue;
        int w = 0, h = 0;
        EXPECT_EQ(imgtest::CountDifferences(image, imgtest::MagickRgb(c.source, w, h)), 0) << c.what;
        EXPECT_EQ(image.Width(), w) << c.what;
        EXPECT_EQ(image.Height(), h) << c.what;
    }
}

TEST(PcxFiles, EightBitFilesWithoutAPaletteShowTheirIndexesAsGreys)
{
    pvtest::TempDir dir;
    std::vector<std::uint8_t> file(128, 0);
    file[0] = 0x0A;
    file[2] = 1;
    file[3] = 8;
    file[8] = 3;   // width 4
    file[10] = 1;  // height 2
    file[65] = 1;
    file[66] = 4;
    for (std::uint8_t v : {10, 20, 30, 40, 200, 201, 202, 203})
    {
        if (v >= 192)
            file.push_back(0xC1);
        file.push_back(v);
    }
    const std::string path = dir.file("grey.pcx");
    imgtest::WriteBytes(path, file);
    CImage image;
    ASSERT_TRUE(image.Open(path.c_str(), nullptr, true));
    EXPECT_EQ(image.GetRGB(1, 0), static_cast<unsigned long>(RGB(20, 20, 20)));
    EXPECT_EQ(image.GetRGB(3, 1), static_cast<unsigned long>(RGB(203, 203, 203)));
}

TEST(CameraRaw, DecodeSizesForATarget)
{
    struct Case
    {
        int rawW, rawH, tx, ty, outW, outH;
        bool half;
    };
    const Case cases[] = {{4000, 3000, 400, 400, 400, 300, true},
                          {3000, 4000, 400, 400, 300, 400, true},
                          {4000, 3000, 3000, 3000, 3000, 2250, false},
                          {4000, 3000, 0, 0, 4000, 3000, false}};
    for (const Case& c : cases)
    {
        const bool target = c.tx > 0;
        const imgraw::RawOutputSize out = imgraw::FitRawOutput(c.rawW, c.rawH, target, c.tx, c.ty);
        EXPECT_EQ(out.width, c.outW) << c.rawW << "x" << c.rawH << " into " << c.tx;
        EXPECT_EQ(out.height, c.outH) << c.rawW << "x" << c.rawH << " into " << c.tx;
        EXPECT_EQ(imgraw::UseHalfSize(c.rawW, c.rawH, target, c.tx, c.ty, true), c.half);
    }
    EXPECT_FALSE(imgraw::UseHalfSize(4000, 3000, true, 400, 400, false)) << "no colour filter: full size";
}

TEST(CameraRaw, FilesTheDecoderCannotReadFailCleanly)
{
    pvtest::TempDir dir;
    const std::string notRaw = dir.file("photo.cr2");
    imgtest::Run(kConvert + " -size 8x8 xc:red TIFF:" + Quote(notRaw + ".tif"));
    pvtest::writeFile(notRaw, std::string(4096, 'x'));
    CImage image;
    POINT target{100, 100};
    EXPECT_FALSE(image.Open(notRaw.c_str(), &target, true));
    EXPECT_FALSE(image.IsValid());
    EXPECT_FALSE(image.Open(dir.file("missing.nef").c_str(), nullptr, true));
}
