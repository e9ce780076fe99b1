// Matrix filters, blurs, opaque counts, the distance map, feathering and drop
// shadows with their angle helpers.
#include "imagetools/CImage.h"
#include "imagetools/DropShadow.h"

#include "PixelTestHelpers.h"

#include <gtest/gtest.h>

#include <memory>

using pxtest::Alpha;
using pxtest::Colour;

namespace
{
struct MapProbe : CImage
{
    using CImage::CreateNearestTransparentPixelMap;
};

int Red(const CImage& image, int x, int y)
{
    return GetRValue(Colour(image, x, y));
}

TDropShadowProperties Shadow(double angle, int distance, int softness = 0, int opacity = 255)
{
    TDropShadowProperties p;
    p.angle = angle;
    p.distance = distance;
    p.softness = softness;
    p.opacity = opacity;
    return p;
}
}

TEST(MatrixFilters, ThreeByThree)
{
    CImage image;
    pxtest::Make(image, 3, 3, 24, 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            pxtest::Set(image, x, y, RGB(static_cast<BYTE>(10 * (y * 3 + x)), 0, 0));
    const int ones[3][3] = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
    image.ApplyMatrix(ones, 1, nullptr, false);
    EXPECT_EQ(Red(image, 1, 1), 40);
    EXPECT_EQ(Red(image, 0, 0), 0) << "border pixels keep their values";
    EXPECT_EQ(Red(image, 2, 2), 80);

    CImage spot;
    pxtest::Make(spot, 3, 3, 24, 0);
    pxtest::Set(spot, 1, 1, RGB(200, 0, 0));
    const int sharpen[3][3] = {{-1, -1, -1}, {-1, 9, -1}, {-1, -1, -1}};
    spot.ApplyMatrix(sharpen, 1, nullptr, false);
    EXPECT_EQ(Red(spot, 1, 1), 255) << "1800 is clamped to 255";
    pxtest::Set(spot, 1, 1, RGB(0, 0, 0));
    pxtest::Set(spot, 0, 0, RGB(200, 0, 0));
    spot.ApplyMatrix(sharpen, 1, nullptr, false);
    EXPECT_EQ(Red(spot, 1, 1), 0) << "-200 is clamped to 0";

    // The first matrix row weighs the row below in the picture: the picture moves up.
    CImage tall;
    pxtest::Make(tall, 3, 5, 24, 0);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 3; ++x)
            pxtest::Set(tall, x, y, RGB(static_cast<BYTE>(y * 20), 0, 0));
    const int below[3][3] = {{0, 1, 0}, {0, 0, 0}, {0, 0, 0}};
    tall.ApplyMatrix(below, 1, nullptr, false);
    EXPECT_EQ(Red(tall, 1, 1), 40);
    EXPECT_EQ(Red(tall, 1, 3), 80);

    const int zero[3][3] = {{1, 0, 0}, {0, -1, 0}, {0, 0, 0}};
    CImage same;
    pxtest::Make(same, 3, 3, 24, RGB(5, 5, 5));
    same.ApplyMatrix(zero, 1, nullptr, false);
    EXPECT_EQ(Red(same, 1, 1), 5) << "coefficients adding up to 0 are ignored";
    CImage plain;
    pxtest::Make(plain, 3, 3, 24, RGB(5, 5, 5));
    plain.ApplyMatrix(ones, 1, nullptr, true);
    EXPECT_EQ(Red(plain, 1, 1), 5);
}

TEST(MatrixFilters, KernelsOfAnyOddSize)
{
    CImage image;
    pxtest::Make(image, 4, 4, 24, 0);
    pxtest::Set(image, 0, 3, RGB(40, 0, 0));
    pxtest::Set(image, 1, 3, RGB(80, 0, 0));
    pxtest::Set(image, 0, 2, RGB(120, 0, 0));
    pxtest::Set(image, 1, 2, RGB(160, 0, 0));
    int ones[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    RECT corner{0, 3, 0, 3};
    EXPECT_TRUE(image.ApplyVarLenMatrix(ones, 3, 3, &corner, false));
    EXPECT_EQ(Red(image, 0, 3), 100) << "the four pixels inside the picture";
    EXPECT_EQ(Red(image, 1, 3), 80);
    EXPECT_FALSE(image.ApplyVarLenMatrix(ones, 2, 3, nullptr, false));
    EXPECT_FALSE(image.ApplyVarLenMatrix(ones, 3, 1, nullptr, false));
    EXPECT_FALSE(image.ApplyVarLenMatrix(nullptr, 3, 3, nullptr, false));
    EXPECT_FALSE(image.ApplyVarLenMatrix(ones, 3, 3, nullptr, true)) << "no fourth byte";

    int strong[9] = {0, 0, 0, 0, 9, 0, 0, 0, 0};
    CImage alpha;
    pxtest::Make(alpha, 3, 3, 32, RGB(10, 10, 10), 200);
    EXPECT_TRUE(alpha.ApplyVarLenMatrix(strong, 3, 3, nullptr, true));
    EXPECT_EQ(Alpha(alpha, 1, 1), 200) << "a kernel divides by its own sum";
    EXPECT_EQ(Red(alpha, 1, 1), 10);
}

TEST(Blurs, BoxBlurEdgesAndCorners)
{
    CImage image;
    pxtest::Make(image, 4, 3, 24, 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            pxtest::Set(image, x, y, RGB(static_cast<BYTE>(6 * (y * 4 + x)), 0, 0));
    CImage before(image);
    EXPECT_TRUE(image.Blur(1, nullptr, false));
    for (const auto& c : {std::pair{0, 0}, std::pair{3, 0}, std::pair{0, 2}, std::pair{3, 2}})
        EXPECT_EQ(Colour(image, c.first, c.second), Colour(before, c.first, c.second));
    // Top picture row, column 1: that row and the one below over three columns, over six.
    EXPECT_EQ(Red(image, 1, 0), (0 + 6 + 12 + 24 + 30 + 36) / 6);
    // Left column, middle row: columns 0 and 1 over three rows.
    EXPECT_EQ(Red(image, 0, 1), (0 + 6 + 24 + 30 + 48 + 54) / 6);
    EXPECT_EQ(Red(image, 1, 1), (0 + 6 + 12 + 24 + 30 + 36 + 48 + 54 + 60) / 9);
    EXPECT_FALSE(image.Blur(0, nullptr, false));

    CImage line;
    pxtest::Make(line, 5, 1, 24, RGB(90, 0, 0));
    EXPECT_TRUE(line.Blur(2, nullptr, false));
    EXPECT_EQ(Red(line, 2, 0), 90) << "a picture one pixel high keeps its values";
}

TEST(Blurs, RunningSums)
{
    CImage row;
    pxtest::Make(row, 3, 1, 24, RGB(3, 3, 3));
    EXPECT_TRUE(row.DoHorizontalBlur(1, false));
    EXPECT_EQ(Red(row, 0, 0), 2);
    EXPECT_EQ(Red(row, 1, 0), 3);
    EXPECT_EQ(Red(row, 2, 0), 2);
    pxtest::Make(row, 3, 1, 24, RGB(30, 30, 30));
    EXPECT_TRUE(row.DoHorizontalBlur(10, false)) << "the radius is lowered to width - 1";
    EXPECT_EQ(Red(row, 0, 0), 90 / 5);
    EXPECT_EQ(Red(row, 1, 0), 90 / 5);

    CImage column;
    pxtest::Make(column, 1, 4, 32, RGB(255, 255, 255), 255);
    EXPECT_TRUE(column.DoVerticalBlurAlpha(9));
    EXPECT_EQ(Alpha(column, 0, 0), 4 * 255 / 7);
    EXPECT_EQ(Colour(column, 0, 0), RGB(255, 255, 255)) << "only the fourth bytes";
    EXPECT_FALSE(row.DoHorizontalBlurAlpha(1)) << "no fourth byte";
    EXPECT_FALSE(row.DoVerticalBlur(0, false));

    // A wide picture: every output is the plain window mean of the copy, the divisor 2r + 1 at the ends too.
    CImage wide;
    pxtest::Make(wide, 40, 3, 32);
    pxtest::Pattern(wide);
    CImage copy(wide);
    EXPECT_TRUE(wide.DoHorizontalBlur(4, false));
    for (int x = 0; x < 40; ++x)
    {
        int sum = 0;
        for (int i = std::max(0, x - 4); i <= std::min(39, x + 4); ++i)
            sum += Red(copy, i, 1);
        EXPECT_EQ(Red(wide, x, 1), static_cast<int>(static_cast<float>(sum) * (1.0f / 9.0f))) << x;
    }
}

TEST(Transparency, CountsDistanceMapAndFeathering)
{
    CImage plain;
    pxtest::Make(plain, 4, 3, 24);
    EXPECT_EQ(plain.CountNumOpaquePixels(200), 12);
    CImage alpha;
    pxtest::Make(alpha, 4, 1, 32, 0, 100);
    pxtest::Set(alpha, 0, 0, 0, 101);
    EXPECT_EQ(alpha.CountNumOpaquePixels(100), 1);

    MapProbe probe;
    pxtest::Make(probe, 5, 5, 32, 0, 255);
    std::unique_ptr<unsigned short[]> map(probe.CreateNearestTransparentPixelMap(0));
    ASSERT_TRUE(map);
    const int expected[5][5] = {{1, 1, 1, 1, 1}, {1, 2, 2, 2, 1}, {1, 2, 3, 2, 1}, {1, 2, 2, 2, 1}, {1, 1, 1, 1, 1}};
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(map[r * 5 + c], expected[r][c]) << r << "," << c;
    pxtest::Set(probe, 2, 2, 0, 0);
    map.reset(probe.CreateNearestTransparentPixelMap(0));
    EXPECT_EQ(map[2 * 5 + 2], 0);
    EXPECT_EQ(map[2 * 5 + 1], 1);

    CImage feather;
    pxtest::Make(feather, 9, 9, 32, 0, 255);
    EXPECT_TRUE(feather.FeatherTransparency(4));
    EXPECT_EQ(Alpha(feather, 0, 4), 63);
    EXPECT_EQ(Alpha(feather, 1, 4), 127);
    EXPECT_EQ(Alpha(feather, 2, 4), 191);
    EXPECT_EQ(Alpha(feather, 4, 4), 255);
    EXPECT_FALSE(plain.FeatherTransparency(4));
}

TEST(DropShadow, AnglesOffsetsAndRounding)
{
    EXPECT_EQ(CImage::RoundOff(2.5), 3);
    EXPECT_EQ(CImage::RoundOff(-2.5), -3);
    EXPECT_EQ(CImage::RoundOff(-2.7), -3);
    EXPECT_EQ(CImage::RoundOff(-2.4), -2);
    EXPECT_EQ(CImage::RoundOff(2.4), 2);

    EXPECT_EQ(GetInternalAngleFromDisplayAngle(0), -900);
    EXPECT_EQ(GetInternalAngleFromDisplayAngle(90), 0);
    EXPECT_EQ(GetInternalAngleFromDisplayAngle(270), 1800);
    EXPECT_EQ(GetInternalAngleFromDisplayAngle(271), -1790);
    EXPECT_EQ(GetInternalAngleFromDisplayAngle(-5), -950);
    EXPECT_DOUBLE_EQ(GetDisplayAngleFromInternalAngle(-950), 355.0);
    for (int tenths = -1790; tenths <= 1800; tenths += 10)
        EXPECT_EQ(GetInternalAngleFromDisplayAngle(GetDisplayAngleFromInternalAngle(tenths)), tenths);

    struct Case
    {
        double angle;
        int distance, x, y;
    };
    const Case cases[] = {{90, 10, 0, 10},  {0, 10, -10, 0}, {45, 10, -7, 7},   {-45, 10, -7, -7},
                          {180, 10, 10, 0}, {270, 10, 0, -10}, {-90, 10, 0, -10}, {135, 10, 7, 7},
                          {80, 10, -2, 10}, {100, 10, 2, 10}, {-80, 10, -2, -10}, {0, 0, 0, 0}};
    for (const Case& c : cases)
    {
        const POINT o = GetOffsetsFromLightSourceAngle(Shadow(c.angle, c.distance));
        EXPECT_EQ(o.x, c.x) << c.angle;
        EXPECT_EQ(o.y, c.y) << c.angle;
    }
    // Mirrored light sources give mirrored offsets.
    for (int a = 1; a < 90; ++a)
    {
        const POINT left = GetOffsetsFromLightSourceAngle(Shadow(90 - a, 13));
        const POINT right = GetOffsetsFromLightSourceAngle(Shadow(90 + a, 13));
        EXPECT_EQ(left.x, -right.x) << a;
        EXPECT_EQ(left.y, right.y) << a;
    }

    SIZE size{};
    POINT origin{};
    RECT margins{};
    GetMinSizeToFitDropShadow(100, 50, Shadow(90, 10, 4), size, origin, &margins);
    EXPECT_EQ(size.cx, 108);
    EXPECT_EQ(size.cy, 78);
    EXPECT_EQ(origin.x, 4);
    EXPECT_EQ(origin.y, 0);
    EXPECT_EQ(margins.left + margins.top + margins.right + margins.bottom, 16);
}

TEST(DropShadow, DrawnOntoThePictureOrReplacingIt)
{
    CImage canvas;
    pxtest::Make(canvas, 40, 40, 24, RGB(255, 255, 255));
    POINT size{10, 10};
    EXPECT_TRUE(canvas.DrawDropShadow({10, 10}, &size, nullptr, Shadow(90, 5, 0, 0), false));
    EXPECT_EQ(canvas.CountNumPixelsWithColor(RGB(255, 255, 255)), 1600);
    POINT thin{0, 5};
    EXPECT_FALSE(canvas.DrawDropShadow({10, 10}, &thin, nullptr, Shadow(90, 5), false));

    EXPECT_TRUE(canvas.DrawDropShadow({10, 10}, &size, nullptr, Shadow(90, 5), false));
    EXPECT_EQ(Colour(canvas, 10, 15), 0u);
    EXPECT_EQ(Colour(canvas, 19, 24), 0u);
    EXPECT_EQ(Colour(canvas, 9, 15), RGB(255, 255, 255));
    EXPECT_EQ(Colour(canvas, 10, 14), RGB(255, 255, 255));
    EXPECT_EQ(canvas.CountNumPixelsWithColor(0), 100);

    // Soft: darkest inside, fading outward, symmetric about the shadow's middle.
    pxtest::Make(canvas, 40, 40, 24, RGB(255, 255, 255));
    EXPECT_TRUE(canvas.DrawDropShadow({10, 10}, &size, nullptr, Shadow(0, 0, 2), false));
    EXPECT_EQ(Colour(canvas, 14, 14), 0u);
    EXPECT_GT(Red(canvas, 10, 14), Red(canvas, 12, 14));
    EXPECT_EQ(Red(canvas, 10, 14), Red(canvas, 19, 14));
    EXPECT_EQ(Red(canvas, 9, 14), 153) << "two of five window pixels covered, then blended over white";
    EXPECT_EQ(Red(canvas, 7, 14), 255) << "beyond the blur's reach";

    // A shape with an alpha channel casts its own outline, scaled by the opacity.
    CImage shape;
    pxtest::Make(shape, 4, 4, 32, 0, 0);
    pxtest::Set(shape, 1, 1, 0, 255);
    pxtest::Set(shape, 2, 2, 0, 102);
    CImage replaced;
    pxtest::Make(replaced, 8, 8, 24, RGB(255, 255, 255));
    TDropShadowProperties p = Shadow(90, 3, 0, 128);
    p.colour = RGB(0, 0, 200);
    EXPECT_TRUE(replaced.DrawDropShadow({0, 0}, nullptr, &shape, p, true));
    EXPECT_EQ(replaced.BitsPerPixel(), 32);
    EXPECT_EQ(Colour(replaced, 1, 1), RGB(0, 0, 200));
    EXPECT_EQ(Alpha(replaced, 1, 1), 128);
    EXPECT_EQ(Alpha(replaced, 2, 2), 102 * 128 / 255);
    EXPECT_EQ(Alpha(replaced, 3, 3), 0);
}
