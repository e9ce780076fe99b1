// Pictures from bitmap handles, resources and memory blocks; the clipboard,
// the screen and the wallpaper, which this platform does not offer.
#include "imagetools/CImage.h"

#include "ImageTestSupport.h"
#include "PixelTestHelpers.h"
#include "platform/win32/winuser.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <vector>

using pxtest::Alpha;
using pxtest::Colour;

namespace
{
HBITMAP MakeBitmap(int w, int h, int bpp, void** bits)
{
    std::vector<unsigned char> block(CImageBuffer::kHeaderBlockSize, 0);
    auto* info = reinterpret_cast<BITMAPINFO*>(block.data());
    info->bmiHeader.biSize = 40;
    info->bmiHeader.biWidth = w;
    info->bmiHeader.biHeight = h;
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = static_cast<WORD>(bpp);
    return ::CreateDIBSection(nullptr, info, ::DIB_RGB_COLORS, bits, nullptr, 0);
}
}

TEST(BitmapSources, HandlesOfTwentyFourAndThirtyTwoBitsOnly)
{
    void* bits = nullptr;
    HBITMAP eight = MakeBitmap(4, 2, 8, &bits);
    ASSERT_NE(eight, nullptr);
    CImage image;
    pxtest::Make(image, 3, 3, 24);
    EXPECT_FALSE(image.LoadFromHandle(eight));
    EXPECT_FALSE(image.IsValid()) << "the image is left empty";
    ::DeleteObject(eight);

    HBITMAP colour = MakeBitmap(3, 2, 32, &bits);
    auto* p = static_cast<unsigned char*>(bits);
    const unsigned char bottomLeft[4] = {1, 2, 3, 4};
    std::copy(bottomLeft, bottomLeft + 4, p);
    ASSERT_TRUE(image.LoadFromHandle(colour));
    EXPECT_EQ(image.BitsPerPixel(), 32);
    EXPECT_EQ(image.Width(), 3);
    EXPECT_EQ(image.Height(), 2);
    EXPECT_EQ(Colour(image, 0, 1), RGB(3, 2, 1));
    EXPECT_EQ(Alpha(image, 0, 1), 4);
    EXPECT_EQ(image.OriginalColorDepth(), 32u);
    ::DeleteObject(colour);
    EXPECT_FALSE(image.LoadFromHandle(nullptr));
}

TEST(BitmapSources, BitmapResourceOfThisProgram)
{
    CImage image;
    ASSERT_TRUE(image.LoadFromResource(101, nullptr));
    EXPECT_EQ(image.Width(), 3);
    EXPECT_EQ(image.Height(), 2);
    EXPECT_EQ(Colour(image, 0, 1), RGB(255, 0, 0));
    EXPECT_EQ(Colour(image, 2, 1), RGB(0, 0, 255));
    EXPECT_EQ(Colour(image, 2, 0), RGB(30, 20, 10));
    EXPECT_FALSE(image.LoadFromResource(102, nullptr));
}

TEST(BitmapSources, BlocksOfPixelsInMemory)
{
    // Three source rows of 2 pixels, bottom row first, 8 bytes a row (two spare).
    const unsigned char rgb[] = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
    CImage image;
    ASSERT_TRUE(image.LoadFromBuffer(rgb, 2, 2, 3, 8, 4));
    EXPECT_EQ(image.BitsPerPixel(), 32);
    EXPECT_EQ(image.GetRGBA(0, 1), 0x00030201ul) << "the first source row is the bottom row, fourth byte 0";
    EXPECT_EQ(image.GetRGBA(1, 0), 0x000C0B0Aul);
    ASSERT_TRUE(image.LoadFromBuffer(rgb, 2, 2, 3, 8, -1));
    EXPECT_EQ(image.BitsPerPixel(), 24);
    EXPECT_EQ(image.GetRGBA(1, 1), 0x00060504ul);

    CImage untouched;
    pxtest::Make(untouched, 1, 1, 24, RGB(9, 9, 9));
    EXPECT_FALSE(untouched.LoadFromBuffer(rgb, 2, 2, 3, 5, 3)) << "rows shorter than the pixels";
    EXPECT_FALSE(untouched.LoadFromBuffer(nullptr, 2, 2, 3, 8, 3));
    EXPECT_FALSE(untouched.LoadFromBuffer(rgb, 2, 2, 1, 8, 3));
    EXPECT_EQ(Colour(untouched, 0, 0), RGB(9, 9, 9));
    EXPECT_FALSE(untouched.LoadFromBuffer(rgb, 2, 2, 3, 8, 2)) << "three bytes to two is not offered";
    EXPECT_EQ(untouched.Width(), 2) << "but the image was already resized";

    // 16-bit pixels as 5-6-5 with red high: full red, full green, full blue, white.
    const unsigned char words[] = {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0xFF, 0xFF};
    ASSERT_TRUE(image.LoadFromBuffer(words, 4, 1, 2, 8, 3));
    EXPECT_EQ(Colour(image, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(Colour(image, 1, 0), RGB(0, 255, 0));
    EXPECT_EQ(Colour(image, 2, 0), RGB(0, 0, 255));
    EXPECT_EQ(Colour(image, 3, 0), RGB(255, 255, 255));
}

TEST(BitmapSources, ClipboardAndScreenAreNotOffered)
{
    CImage image;
    pxtest::Make(image, 2, 2, 24, RGB(5, 5, 5));
    EXPECT_FALSE(image.CreateFromClipboard());
    EXPECT_EQ(Colour(image, 1, 1), RGB(5, 5, 5)) << "nothing changed";
    EXPECT_FALSE(image.CaptureScreen());
    EXPECT_FALSE(image.GetWindowPixels(nullptr, true));
    EXPECT_FALSE(image.GetWindowClientPixelsSubset(nullptr, RECT{0, 0, 5, 5}));
}

TEST(Wallpaper, PreparesAndSavesThePictureOfTheFile)
{
    pvtest::IsolatedHome home;
    pvtest::TempDir dir;
    CImage halves;
    pxtest::Make(halves, 1000, 500, 24, RGB(255, 0, 0));
    RECT right{500, 0, 999, 499};
    halves.FillWithColor(RGB(0, 0, 255), right, 255, true);
    ASSERT_TRUE(halves.SaveAsA(dir.file("halves.png").c_str(), 100, 0));

    CImage unnamed;
    pxtest::Make(unnamed, 10, 10, 24);
    unnamed.SetAsWallpaper(kWallpaperFill, dir.path().c_str());
    EXPECT_NE(access(dir.file("wallpaper.bmp").c_str(), F_OK), 0) << "no file name: nothing happens";

    CImage picture;
    ASSERT_TRUE(picture.Open(dir.file("halves.png").c_str(), nullptr, true));
    picture.SetAsWallpaper(kWallpaperFill, dir.path().c_str());
    ASSERT_EQ(access(dir.file("wallpaper.bmp").c_str(), F_OK), 0);
    // Scaled to 2160 x 1080 and cut to columns 120..2039: the halves meet at column 960.
    int w = 0, h = 0;
    const auto rgb = imgtest::MagickRgb(dir.file("wallpaper.bmp"), w, h);
    ASSERT_EQ(w, 1920);
    ASSERT_EQ(h, 1080);
    auto at = [&](int x, int y) { return &rgb[(static_cast<size_t>(y) * w + x) * 3]; };
    EXPECT_EQ(at(0, 500)[0], 255);
    EXPECT_EQ(at(955, 10)[0], 255);
    EXPECT_EQ(at(965, 10)[2], 255);
    EXPECT_EQ(at(1919, 1079)[2], 255);

    picture.SetAsWallpaper(kWallpaperTiledHalfSize, dir.path().c_str());
    imgtest::MagickRgb(dir.file("wallpaper.bmp"), w, h);
    EXPECT_EQ(w, 500);
    EXPECT_EQ(h, 250);
    picture.SetAsWallpaper(kWallpaperFit, dir.path().c_str());
    imgtest::MagickRgb(dir.file("wallpaper.bmp"), w, h);
    EXPECT_EQ(w, 1920);
    EXPECT_EQ(h, 960);
    picture.SetAsWallpaper(static_cast<TWallpaperTypes>(6), dir.path().c_str());
    imgtest::MagickRgb(dir.file("wallpaper.bmp"), w, h);
    EXPECT_EQ(w, 1920) << "arrangements above 5 are ignored";
}
