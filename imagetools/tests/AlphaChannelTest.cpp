// Masks, key colours and alpha channels: making, converting, flattening,
// removing, copying by opacity, coloured rectangles and text into alpha.
#include "imagetools/CImage.h"

#include "PixelTestHelpers.h"
#include "platform/win32/winuser.h"

#include <gtest/gtest.h>

using pxtest::Alpha;
using pxtest::Colour;

namespace
{
bool MaskBit(CImage& image, int x, int y)
{
    CImageBuffer& mask = image.MaskBuffer();
    const int row = image.Height() - 1 - y;
    return (mask.Buffer()[row * mask.WidthBytes() + x / 8] & (0x80 >> (x % 8))) != 0;
}
}

TEST(Masks, KeyColourMaskAndFirstPixel)
{
    CImage image;
    pxtest::Make(image, 10, 3, 24, RGB(0, 0, 255));
    pxtest::Set(image, 9, 0, RGB(255, 0, 0));
    pxtest::Set(image, 2, 2, RGB(255, 0, 0));
    image.MakeTransparent(255, 0, 0, true, false);
    EXPECT_EQ(image.TransparencyType(), kTransparencyColor);
    EXPECT_EQ(image.TransparentColor(), RGB(255, 0, 0));
    ASSERT_TRUE(image.MaskIsValid());
    EXPECT_EQ(image.MaskBuffer().BMI()->bmiHeader.biClrUsed, 2u);
    int marked = 0;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 10; ++x)
            marked += MaskBit(image, x, y);
    EXPECT_EQ(marked, 2);
    EXPECT_TRUE(MaskBit(image, 9, 0));
    EXPECT_TRUE(MaskBit(image, 2, 2));

    image.MakeFirstPixelTransparent(true);
    EXPECT_EQ(image.TransparencyType(), kTransparencyFirstPixel);
    EXPECT_TRUE(MaskBit(image, 0, 0));
    EXPECT_FALSE(MaskBit(image, 9, 0));
    // The after-edit step renews the mask for the new top-left colour.
    pxtest::Set(image, 0, 0, RGB(255, 0, 0));
    image.Invert();
    image.Invert();
    EXPECT_TRUE(MaskBit(image, 9, 0));
    image.MakeFirstPixelTransparent(false);
    EXPECT_EQ(image.TransparencyType(), kTransparencyNone);
    EXPECT_FALSE(image.MaskIsValid());
}

TEST(AlphaLayers, AddingConvertingAndRemoving)
{
    CImage image, source, other;
    pxtest::Make(image, 3, 2, 24, RGB(10, 20, 30));
    pxtest::Make(source, 3, 2, 24, RGB(200, 0, 0));
    pxtest::Set(source, 2, 1, RGB(7, 99, 99));
    pxtest::Make(other, 2, 2, 24, 0);
    EXPECT_FALSE(image.AddAlphaLayer(&other));
    EXPECT_EQ(image.BitsPerPixel(), 24);
    ASSERT_TRUE(image.AddAlphaLayer(&source));
    EXPECT_EQ(image.BitsPerPixel(), 32);
    EXPECT_EQ(Colour(image, 0, 0), RGB(10, 20, 30));
    EXPECT_EQ(Alpha(image, 0, 0), 200);
    EXPECT_EQ(Alpha(image, 2, 1), 7) << "the red of the source pixel at the same place";

    ASSERT_TRUE(image.RemoveAlphaPixels());
    EXPECT_EQ(image.BitsPerPixel(), 24);
    EXPECT_EQ(Colour(image, 2, 1), RGB(10, 20, 30));
    EXPECT_FALSE(image.RemoveAlphaPixels());

    CImage grey;
    pxtest::Make(grey, 2, 1, 24, RGB(0, 0, 0));
    pxtest::Set(grey, 1, 0, RGB(40, 40, 90));
    grey.ConvertGrayScaleToAlpha(RGB(1, 2, 3));
    EXPECT_EQ(grey.BitsPerPixel(), 32);
    EXPECT_EQ(Colour(grey, 1, 0), RGB(1, 2, 3));
    EXPECT_EQ(Alpha(grey, 1, 0), 90) << "the blue byte";
    EXPECT_EQ(Alpha(grey, 0, 0), 0);
    EXPECT_TRUE(grey.UseRLESkipColorTable()) << "alpha runs are built";

    CImage keyed;
    pxtest::Make(keyed, 3, 1, 24, RGB(5, 5, 5));
    pxtest::Set(keyed, 1, 0, RGB(0, 255, 0));
    EXPECT_FALSE(keyed.ConvertSkipColorToAlphaChannel()) << "no key colour yet";
    keyed.MakeTransparent(0, 255, 0, true, false);
    ASSERT_TRUE(keyed.ConvertSkipColorToAlphaChannel());
    EXPECT_EQ(keyed.BitsPerPixel(), 32);
    EXPECT_EQ(Alpha(keyed, 1, 0), 0);
    EXPECT_EQ(Alpha(keyed, 0, 0), 255);
    EXPECT_EQ(keyed.TransparencyType(), kTransparencyColor);
}

TEST(AlphaLayers, AntiAliasedEdgesBecomeAlpha)
{
    CImage image;
    pxtest::Make(image, 3, 1, 32, RGB(255, 255, 255), 99);
    pxtest::Set(image, 1, 0, RGB(128, 128, 128), 99);
    pxtest::Set(image, 2, 0, RGB(0, 0, 0), 99);
    image.ConvertAlphaPixelsToAlphaValues(RGB(0, 0, 0), RGB(255, 255, 255), RGB(0, 0, 255), nullptr);
    EXPECT_EQ(Alpha(image, 0, 0), 0);
    EXPECT_EQ(Colour(image, 0, 0), RGB(0, 0, 255)) << "the background takes the new background";
    EXPECT_EQ(Alpha(image, 1, 0), 127);
    EXPECT_EQ(Colour(image, 1, 0), RGB(0, 0, 0));
    EXPECT_EQ(Alpha(image, 2, 0), 255);

    CImage two;
    pxtest::Make(two, 3, 1, 24, RGB(1, 1, 1));
    pxtest::Set(two, 1, 0, RGB(9, 9, 9));
    pxtest::Set(two, 2, 0, RGB(200, 0, 0));
    two.ConvertAntiAliasedPixelsToColor(RGB(200, 0, 0), RGB(9, 9, 9));
    EXPECT_EQ(Colour(two, 0, 0), RGB(200, 0, 0));
    EXPECT_EQ(Colour(two, 1, 0), RGB(9, 9, 9));
}

TEST(AlphaLayers, FlatteningBlendsEveryPartlyTransparentPixel)
{
    CImage image;
    pxtest::Make(image, 4, 1, 32, RGB(200, 100, 0), 255);
    pxtest::Set(image, 1, 0, RGB(200, 100, 0), 100);
    pxtest::Set(image, 2, 0, RGB(200, 100, 0), 0);
    pxtest::Set(image, 3, 0, RGB(200, 100, 0), 254);
    image.FlattenAlphaChannel(RGB(0, 100, 200));
    ASSERT_EQ(image.BitsPerPixel(), 24);
    EXPECT_EQ(Colour(image, 0, 0), RGB(200, 100, 0));
    EXPECT_EQ(Colour(image, 1, 0), RGB(78, 100, 122)) << "alpha 100 of 255 mixes (100 x 200 / 255 = 78)";
    EXPECT_EQ(Colour(image, 2, 0), RGB(0, 100, 200));
    EXPECT_EQ(Colour(image, 3, 0), RGB(199, 100, 1));

    CImage under;
    pxtest::Make(under, 2, 1, 32, RGB(1, 2, 3), 0);
    pxtest::Set(under, 1, 0, RGB(1, 2, 3), 5);
    under.ClearTransparentPixelsToColor(RGB(9, 8, 7));
    EXPECT_EQ(Colour(under, 0, 0), RGB(9, 8, 7));
    EXPECT_EQ(Alpha(under, 0, 0), 0);
    EXPECT_EQ(Colour(under, 1, 0), RGB(1, 2, 3));
}

TEST(AlphaLayers, FirstOpaquePixel)
{
    CImage image;
    pxtest::Make(image, 4, 2, 32, RGB(1, 1, 1), 0);
    pxtest::Set(image, 3, 0, RGB(50, 60, 70), 255);
    EXPECT_EQ(image.GetColorOfFirstOpaquePixel(), 0u) << "the last column is not examined";
    pxtest::Set(image, 2, 1, RGB(5, 6, 7), 255);
    EXPECT_EQ(image.GetColorOfFirstOpaquePixel(), RGB(5, 6, 7));
    CImage plain;
    pxtest::Make(plain, 2, 2, 24, RGB(3, 4, 5));
    EXPECT_EQ(plain.GetColorOfFirstOpaquePixel(), RGB(3, 4, 5));
}

TEST(OpacityCopies, IntoOpaquePixelsAndOpaquePixelsFrom)
{
    CImage dest, source;
    pxtest::Make(dest, 3, 1, 32, RGB(100, 100, 100), 255);
    pxtest::Set(dest, 1, 0, RGB(100, 100, 100), 0);
    pxtest::Make(source, 3, 1, 24, RGB(200, 0, 0));
    const RECT all{0, 0, 2, 0};
    EXPECT_EQ(dest.CopyImageToOpaquePixels(source, all, all, 50, false), 2);
    EXPECT_EQ(Colour(dest, 0, 0), RGB(150, 50, 50));
    EXPECT_EQ(Colour(dest, 1, 0), RGB(100, 100, 100));

    CImage over, top;
    pxtest::Make(over, 3, 1, 32, RGB(0, 0, 0), 200);
    pxtest::Make(top, 3, 1, 32, RGB(255, 255, 255), 100);
    pxtest::Set(top, 2, 0, RGB(255, 255, 255), 0);
    EXPECT_EQ(over.CopyOpaquePixelsFromImage(top, all, all, 100, kBlendKeepHigherAlpha, false, 0), 2);
    EXPECT_EQ(Alpha(over, 0, 0), 200) << "mode 2 never lowers an alpha";
    EXPECT_EQ(Colour(over, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(over.CopyOpaquePixelsFromImage(top, all, all, 100, kBlendReplace, false, 0), 2);
    EXPECT_EQ(Alpha(over, 0, 0), 100);
    EXPECT_EQ(Colour(over, 0, 0), RGB(255, 255, 255));

    CImage comp;
    pxtest::Make(comp, 1, 1, 32, RGB(0, 0, 0), 255);
    CImage half;
    pxtest::Make(half, 1, 1, 32, RGB(255, 255, 255), 51);
    const RECT one{0, 0, 0, 0};
    EXPECT_EQ(comp.CopyOpaquePixelsFromImage(half, one, one, 100, kBlendComposite, false, 0), 1);
    EXPECT_EQ(Alpha(comp, 0, 0), 51 + 204 * 255 / 255);
    // x = 255 / 306: the source keeps 1 - x of its value.
    EXPECT_EQ(Colour(comp, 0, 0), RGB(42, 42, 42));

    CImage eight;
    ASSERT_TRUE(eight.SetSize(3, 1, 8, true));
    EXPECT_EQ(eight.CopyOpaquePixelsFromImage(top, all, all, 100, kBlendReplace, false, 0), 0);
}

TEST(ColouredRectangles, BlendedAndLegacy)
{
    CImage image;
    pxtest::Make(image, 4, 4, 24, RGB(100, 100, 100));
    const RECT r{1, 1, 2, 2};
    EXPECT_TRUE(image.AlphaBlendColoredRECT(r, RGB(255, 0, 0), 0));
    EXPECT_EQ(Colour(image, 1, 1), RGB(100, 100, 100));
    EXPECT_TRUE(image.AlphaBlendColoredRECT(r, RGB(255, 0, 0), 255));
    EXPECT_EQ(Colour(image, 2, 2), RGB(255, 0, 0));
    EXPECT_EQ(Colour(image, 3, 3), RGB(100, 100, 100));

    CImage legacy;
    pxtest::Make(legacy, 4, 4, 24, RGB(0, 0, 0));
    // Right and bottom exclusive; a rectangle reaching outside is clipped.
    EXPECT_TRUE(legacy.AlphaBlendColoredRECTLegacy(RECT{-5, -5, 2, 2}, RGB(255, 255, 255), 100));
    EXPECT_EQ(Colour(legacy, 1, 1), RGB(255, 255, 255));
    EXPECT_EQ(Colour(legacy, 2, 2), RGB(0, 0, 0));
    EXPECT_TRUE(legacy.AlphaBlendColoredRECTLegacy(RECT{3, 3, 400, 400}, RGB(255, 255, 255), 50));
    EXPECT_EQ(Colour(legacy, 3, 3), RGB(127, 127, 127)); // w = 255 x 50 / 255 = 50; 0 + 255 x 50 / 100
}

TEST(TextIntoAlpha, DrawsCoverageAsAlpha)
{
    ::LOGFONTA log{};
    log.lfHeight = -16;
    HFONT font = ::CreateFontIndirectA(&log);
    ASSERT_NE(font, nullptr);
    CImage image;
    ASSERT_TRUE(image.CreateAlphaChannelBitmapWithText("Hello", font, RGB(255, 0, 0)));
    EXPECT_EQ(image.BitsPerPixel(), 32);
    EXPECT_GT(image.Width(), 16);
    EXPECT_EQ(image.TransparencyType(), kTransparencyAlpha);
    int covered = 0, full = 0;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            if (Alpha(image, x, y) > 0)
            {
                ++covered;
                full += Alpha(image, x, y) == 255;
                EXPECT_EQ(Colour(image, x, y), RGB(255, 0, 0));
            }
    EXPECT_GT(covered, 20);
    EXPECT_GT(full, 0);
    EXPECT_FALSE(image.CreateAlphaChannelBitmapWithText("", font, 0));
    CImage plain;
    pxtest::Make(plain, 10, 10, 24, 0);
    EXPECT_FALSE(plain.DrawTextOnAlphaChannelBitmap("x", font, 0, 0, 0, 0));
    EXPECT_TRUE(image.LogAlphaValues());
    EXPECT_FALSE(plain.LogAlphaValues());
    ::DeleteObject(font);
}
