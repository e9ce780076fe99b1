// Flips, inversion, cropping, trimming, fitting, tiling, rendering into a raw
// buffer and rotations (quarter turns checked against ImageMagick).
#include "imagetools/CImage.h"

#include "ImageTestSupport.h"
#include "PixelTestHelpers.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <vector>

using pxtest::Alpha;
using pxtest::Colour;

namespace
{
bool SamePixels(const CImage& a, const CImage& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.GetRGBA(static_cast<unsigned>(x), static_cast<unsigned>(y)) !=
                b.GetRGBA(static_cast<unsigned>(x), static_cast<unsigned>(y)))
                return false;
    return true;
}
}

TEST(Flips, BuffersPicturesAndEditFlags)
{
    unsigned char row[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0};
    int error = 0;
    EXPECT_TRUE(CImage::HorzFlipBuf(row, 3, 12, 1, 3, &error));
    const unsigned char flipped[9] = {7, 8, 9, 4, 5, 6, 1, 2, 3};
    EXPECT_TRUE(std::equal(flipped, flipped + 9, row));
    EXPECT_FALSE(CImage::HorzFlipBuf(row, 3, 12, 1, 0, &error));
    EXPECT_EQ(error, 11);
    EXPECT_FALSE(CImage::HorzFlipBuf(nullptr, 3, 12, 1, 3, &error));
    EXPECT_EQ(error, 9);
    EXPECT_FALSE(CImage::VertFlipBuf(nullptr, 12, 1, nullptr));

    CImage image;
    pxtest::Make(image, 5, 3, 24);
    pxtest::Pattern(image);
    const CImage original(image);
    EXPECT_TRUE(image.FlipVertical());
    EXPECT_EQ(Colour(image, 1, 0), Colour(original, 1, 2));
    EXPECT_TRUE(image.ImageEditState().IsVertFlipped());
    EXPECT_TRUE(image.FlipVertical());
    EXPECT_TRUE(SamePixels(image, original));
    EXPECT_EQ(image.ImageEditState().EditFlags(), 0u);
    EXPECT_TRUE(image.Dirty());
    EXPECT_TRUE(image.FlipHorizontal());
    EXPECT_EQ(Colour(image, 0, 1), Colour(original, 4, 1));

    CImage inverted(original);
    inverted.Invert();
    EXPECT_EQ(Colour(inverted, 2, 2), Colour(original, 2, 2) ^ 0xFFFFFF);
    inverted.Invert();
    EXPECT_TRUE(SamePixels(inverted, original));

    CImage eight;
    ASSERT_TRUE(eight.SetSize(4, 2, 8, true));
    eight.Buffer()[0] = 7;
    eight.Invert();
    EXPECT_EQ(eight.Buffer()[0], 7);
    EXPECT_FALSE(eight.ImageEditState().IsInverted()) << "8-bit pictures are not inverted";
}

TEST(Cropping, RectanglesAndTransparentEdges)
{
    CImage image;
    pxtest::Make(image, 6, 4, 24);
    pxtest::Pattern(image);
    const CImage original(image);
    EXPECT_FALSE(image.Crop(RECT{3, 0, 2, 3}));
    EXPECT_TRUE(image.Crop(RECT{2, 1, 40, 2}));
    EXPECT_EQ(image.Width(), 4);
    EXPECT_EQ(image.Height(), 2);
    EXPECT_EQ(Colour(image, 0, 0), Colour(original, 2, 1));
    EXPECT_EQ(Colour(image, 3, 1), Colour(original, 5, 2));

    CImage framed;
    pxtest::Make(framed, 30, 30, 32, 0, 0);
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 20; ++x)
            pxtest::Set(framed, x, y, RGB(9, 9, 9), 255);
    const RECT cut = framed.CropTransparentEdges();
    EXPECT_EQ(cut.left, 9);
    EXPECT_EQ(cut.top, 9);
    EXPECT_EQ(cut.right, 9);
    EXPECT_EQ(cut.bottom, 9);
    EXPECT_EQ(framed.Width(), 12);
    EXPECT_EQ(framed.Height(), 12);
    EXPECT_EQ(Alpha(framed, 0, 0), 0);
    EXPECT_EQ(Colour(framed, 1, 1), RGB(9, 9, 9));

    CImage opaque;
    pxtest::Make(opaque, 5, 5, 32, 0, 255);
    const RECT none = opaque.CropTransparentEdges();
    EXPECT_EQ(none.left + none.top + none.right + none.bottom, 0);
    EXPECT_EQ(opaque.Width(), 5);

    CImage clear;
    pxtest::Make(clear, 6, 4, 32, 0, 0);
    clear.CropTransparentEdges();
    EXPECT_EQ(clear.Width(), 2);
    EXPECT_EQ(clear.Height(), 1) << "only the last two pixels of the top row remain";

    // A key colour without a run table: rows only.
    CImage keyed;
    pxtest::Make(keyed, 6, 6, 24, RGB(0, 255, 0));
    pxtest::Set(keyed, 2, 3, RGB(1, 1, 1));
    keyed.MakeTransparent(0, 255, 0, true, false);
    const RECT rows = keyed.CropTransparentEdges();
    EXPECT_EQ(rows.left + rows.right, 0);
    EXPECT_EQ(rows.top, 2);
    EXPECT_EQ(rows.bottom, 1);
    EXPECT_EQ(keyed.Width(), 6);
    EXPECT_EQ(keyed.Height(), 3);
}

TEST(Fitting, IntoACanvas)
{
    CImage image;
    pxtest::Make(image, 100, 50, 24, RGB(200, 0, 0));
    image.SetFileName("/tmp/keep.png");
    image.FitToDimensions(200, 200, RGB(255, 255, 255));
    EXPECT_EQ(image.Width(), 200);
    EXPECT_EQ(image.Height(), 200);
    EXPECT_EQ(Colour(image, 49, 75), RGB(255, 255, 255));
    EXPECT_EQ(Colour(image, 50, 75), RGB(200, 0, 0));
    EXPECT_EQ(Colour(image, 149, 124), RGB(200, 0, 0));
    EXPECT_EQ(Colour(image, 150, 124), RGB(255, 255, 255));
    EXPECT_STREQ(image.FileName(), "/tmp/keep.png");

    CImage big;
    pxtest::Make(big, 100, 50, 24, RGB(200, 0, 0));
    big.FitToDimensions(50, 50, RGB(255, 255, 255));
    EXPECT_EQ(big.Width(), 50);
    EXPECT_EQ(big.Height(), 50);
    EXPECT_EQ(Colour(big, 25, 11), RGB(255, 255, 255));
    EXPECT_EQ(Colour(big, 25, 12), RGB(200, 0, 0));
    EXPECT_EQ(Colour(big, 25, 36), RGB(200, 0, 0));
    EXPECT_EQ(Colour(big, 25, 37), RGB(255, 255, 255));
}

TEST(Tiling, PlainAndTransparent)
{
    CImage tile;
    pxtest::Make(tile, 3, 2, 24);
    pxtest::Pattern(tile);
    CImage image;
    pxtest::Make(image, 7, 5, 24, 0);
    EXPECT_TRUE(image.TileImage(tile, RECT{0, 0, 6, 4}));
    // Anchored at the bottom-left: the tile's bottom row on the rectangle's bottom row.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(Colour(image, x, y), Colour(tile, x % 3, 1 - (4 - y) % 2)) << x << "," << y;

    CImage over;
    pxtest::Make(over, 7, 5, 24, 0);
    EXPECT_TRUE(over.TileImageTransparent(tile, RECT{0, 0, 6, 4}));
    // Tiles laid from the top-left over the whole rectangle.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(Colour(over, x, y), Colour(tile, x % 3, y % 2)) << x << "," << y;
    CImage eight;
    ASSERT_TRUE(eight.SetSize(3, 2, 8, true));
    EXPECT_FALSE(over.TileImage(eight, RECT{0, 0, 6, 4}));
}

TEST(Rendering, OntoARawBuffer)
{
    // A 6 x 4 bottom-up 24-bit frame, black.
    BITMAPINFOHEADER header{};
    header.biSize = 40;
    header.biWidth = 6;
    header.biHeight = 4;
    header.biBitCount = 24;
    const int stride = GetImageRowWidthBytes(header);
    std::vector<unsigned char> frame(static_cast<size_t>(stride) * 4, 0);
    auto at = [&](int x, int y) { return &frame[static_cast<size_t>(3 - y) * stride + x * 3]; };

    CImage picture;
    pxtest::Make(picture, 2, 2, 24, RGB(200, 100, 50));
    EXPECT_TRUE(picture.RenderOntoBuffer(frame.data(), POINT{1, 1}, nullptr, header, 0, false, 255, false));
    EXPECT_EQ(at(1, 1)[2], 200);
    EXPECT_EQ(at(2, 2)[0], 50);
    EXPECT_EQ(at(0, 0)[2], 0);
    EXPECT_EQ(at(3, 3)[2], 0);
    // Below full opacity a picture without alpha is blended, not skipped.
    EXPECT_TRUE(picture.RenderOntoBuffer(frame.data(), POINT{4, 2}, nullptr, header, 0, false, 128, false));
    EXPECT_EQ(at(4, 2)[2], 100);
    EXPECT_EQ(at(5, 3)[2], 100);
    // Positions reaching past every edge are clipped.
    for (int y = -3; y <= 5; ++y)
        for (int x = -3; x <= 7; ++x)
            picture.RenderOntoBuffer(frame.data(), POINT{x, y}, nullptr, header, 0, false, 255, false);

    CImage alpha;
    pxtest::Make(alpha, 2, 1, 32, RGB(255, 255, 255), 255);
    pxtest::Set(alpha, 1, 0, RGB(255, 255, 255), 0);
    std::fill(frame.begin(), frame.end(), 0);
    EXPECT_TRUE(alpha.RenderOntoBuffer(frame.data(), POINT{0, 0}, nullptr, header, 0, false, 255, false));
    EXPECT_EQ(at(0, 0)[1], 255);
    EXPECT_EQ(at(1, 0)[1], 0) << "transparent pixels are skipped";
    EXPECT_FALSE(alpha.RenderOntoBuffer(nullptr, POINT{0, 0}, nullptr, header, 0, false, 255, false));
}

TEST(Rotation, QuarterTurnsMatchImageMagick)
{
    if (access(imgtest::kConvert.c_str(), X_OK) != 0)
        GTEST_SKIP() << "ImageMagick is not installed";
    pvtest::TempDir dir;
    CImage picture;
    pxtest::Make(picture, 5, 3, 24);
    pxtest::Pattern(picture);
    ASSERT_TRUE(picture.SaveAsA(dir.file("p.png").c_str(), 100, 0));
    for (int degrees : {90, 180, 270, -90})
    {
        imgtest::Run(imgtest::kConvert + " " + imgtest::Quote(dir.file("p.png")) + " -rotate " +
                     std::to_string(degrees) + " " + imgtest::Quote(dir.file("r.png")));
        int w = 0, h = 0;
        const auto expected = imgtest::MagickRgb(dir.file("r.png"), w, h);
        CImage turned(picture);
        ASSERT_TRUE(turned.Rotate(degrees));
        EXPECT_EQ(turned.Width(), w);
        EXPECT_EQ(turned.Height(), h);
        EXPECT_EQ(imgtest::CountDifferences(turned, expected), 0) << degrees;
    }
}

TEST(Rotation, AnglesSizesAndEditState)
{
    CImage picture;
    pxtest::Make(picture, 4, 2, 24);
    pxtest::Pattern(picture);
    CImage a(picture), b(picture), c(picture);
    ASSERT_TRUE(a.Rotate(-90));
    ASSERT_TRUE(b.Rotate(270));
    EXPECT_TRUE(SamePixels(a, b));
    ASSERT_TRUE(c.Rotate(90));
    EXPECT_EQ(c.Width(), 2);
    EXPECT_EQ(c.Height(), 4);
    // Clockwise: the top row is the old left column read from the bottom up.
    EXPECT_EQ(Colour(c, 0, 0), Colour(picture, 0, 1));
    EXPECT_EQ(Colour(c, 1, 0), Colour(picture, 0, 0));
    CImage same(picture);
    EXPECT_TRUE(same.Rotate(360));
    EXPECT_TRUE(same.Rotate(720));
    EXPECT_TRUE(SamePixels(same, picture));

    CImage wide;
    pxtest::Make(wide, 100, 50, 32, RGB(255, 255, 255), 255);
    ASSERT_TRUE(wide.FlipVertical());
    ASSERT_TRUE(wide.Rotate(30));
    EXPECT_EQ(wide.Width(), 112);
    EXPECT_EQ(wide.Height(), 94);
    EXPECT_EQ(Colour(wide, 0, 0), 0u);
    EXPECT_EQ(Alpha(wide, 0, 0), 0);
    EXPECT_EQ(Alpha(wide, 111, 93), 0);
    EXPECT_EQ(Colour(wide, 56, 47), RGB(255, 255, 255));
    EXPECT_EQ(wide.ImageEditState().EditFlags(), 0u);
    EXPECT_EQ(wide.ImageEditState().RotationAngle(), 30);

    CImage quarter(picture);
    ASSERT_TRUE(quarter.FlipVertical());
    ASSERT_TRUE(quarter.Rotate(90));
    EXPECT_TRUE(quarter.ImageEditState().IsVertFlipped());
    EXPECT_EQ(quarter.ImageEditState().RotationAngle(), 90);
}

TEST(Rotation, ArbitraryAnglesTurnTheSameWayAsQuarterTurns)
{
    // A bright block at the top middle moves to the right for clockwise turns.
    for (int degrees : {30, 60, 90, 100})
    {
        CImage picture;
        pxtest::Make(picture, 60, 40, 24, 0);
        for (int y = 0; y < 6; ++y)
            for (int x = 26; x < 34; ++x)
                pxtest::Set(picture, x, y, RGB(255, 255, 255));
        ASSERT_TRUE(picture.Rotate(degrees));
        long long sx = 0, count = 0;
        for (int y = 0; y < picture.Height(); ++y)
            for (int x = 0; x < picture.Width(); ++x)
                if (GetRValue(Colour(picture, x, y)) > 128)
                {
                    sx += x;
                    ++count;
                }
        ASSERT_GT(count, 0);
        EXPECT_GT(static_cast<double>(sx) / count, picture.Width() / 2.0 + 5) << degrees;
    }
}

TEST(Rotation, FastRotationIntoADestination)
{
    CImage source;
    pxtest::Make(source, 4, 2, 32, 0, 255);
    pxtest::Pattern(source);
    CImage dest;
    pxtest::Make(dest, 3, 3, 24);
    EXPECT_TRUE(source.RotateFast(3600, dest, RGB(1, 2, 3)));
    EXPECT_EQ(dest.Width(), 8);
    EXPECT_EQ(dest.Height(), 8);
    EXPECT_EQ(dest.BitsPerPixel(), 32);
    EXPECT_EQ(Colour(dest, 0, 0), RGB(1, 2, 3));
    // The picture's centre on the canvas's centre.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(Colour(dest, x + 2, y + 3), Colour(source, x, y)) << x << "," << y;
    EXPECT_EQ(dest.CountNumPixelsWithColor(RGB(1, 2, 3)), 64 - 8);

    CImage empty;
    EXPECT_FALSE(empty.RotateFast(100, dest, 0));
    CImage text(source);
    text.RotateTextQuality(12.0, 0);
    EXPECT_TRUE(SamePixels(text, source));
}
