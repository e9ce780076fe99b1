// Gradient shapes, colour gradients with stops, layer stacks, gradient copies
// and the uniform blend of two pictures.
#include "imagetools/CImage.h"
#include "imagetools/Gradients.h"

#include "PixelTestHelpers.h"

#include <gtest/gtest.h>

using pxtest::Alpha;
using pxtest::Colour;

namespace
{
int Value(int type, int w, int h, int x, int y, bool bands = true, bool serpentine = false)
{
    TGradientPropertiesInternal p;
    p.width = w;
    p.height = h;
    p.options.type = static_cast<TGradientTypes>(type);
    p.options.bandsOn = bands;
    p.options.serpentine = serpentine;
    return GetGradientValue(p, x, y, nullptr);
}

TColorGradientProperties Gradient(int type, COLORREF start, COLORREF end)
{
    TColorGradientProperties g;
    g.options.type = static_cast<TGradientTypes>(type);
    g.startColour = start;
    g.endColour = end;
    return g;
}
}

TEST(GradientValue, EveryShapeOnATenBySixRectangle)
{
    struct Case
    {
        int type, x, y, expected;
    };
    const Case cases[] = {
        {0, 0, 0, 1000}, {0, 9, 0, 100},  {1, 9, 0, 900},   {2, 0, 0, 1000},  {2, 0, 5, 167},  {3, 0, 5, 833},
        {4, 5, 3, 1000}, {4, 0, 3, 0},    {4, 8, 3, 400},   {4, 9, 5, 200},   {5, 8, 3, 600},  {6, 5, 3, 1000},
        {6, 0, 0, 0},    {6, 9, 3, 600},  {7, 9, 3, 400},   {8, 0, 0, 611},   {8, 9, 0, 149},  {9, 0, 0, 389},
        {10, 0, 0, 1000}, {11, 0, 0, 0},  {12, 0, 3, 1000}, {12, 0, 0, 0},    {12, 0, 5, 334}, {13, 5, 0, 1000},
        {13, 9, 0, 200}, {14, 0, 5, 666}, {15, 9, 0, 800},  {16, 5, 3, 1000}, {17, 5, 3, 0},   {16, 5, 4, 1000},
        {17, 5, 4, 0},   {16, 6, 3, 750}, {17, 6, 3, 250},  {16, 4, 3, 250},  {16, 5, 2, 500}, {18, 5, 3, 1000},
        {18, 5, 4, 750}, {18, 5, 2, 250}, {20, 3, 3, 1000}, {-1, 3, 3, 1000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Value(c.type, 10, 6, c.x, c.y), c.expected) << "type " << c.type << " at " << c.x << "," << c.y;
}

TEST(GradientValue, SnakingBands)
{
    EXPECT_EQ(Value(19, 66, 30, 10, 10, false), 1000);
    // Thirty rows make fifteen bands of two; the bottom band blends with band 14 in its lower half.
    EXPECT_EQ(Value(19, 66, 30, 0, 0), 462);
    EXPECT_EQ(Value(19, 66, 30, 0, 1), 0);
    EXPECT_EQ(Value(19, 66, 30, 0, 2), 33);
    EXPECT_EQ(Value(19, 66, 30, 0, 2, true, true), 66) << "odd bands run back with serpentine";
}

TEST(GradientValue, OnePixelSidesHaveNoDivisionByZero)
{
    for (int type = 0; type <= 20; ++type)
        for (const auto& size : {std::pair{1, 1}, std::pair{1, 7}, std::pair{7, 1}, std::pair{0, 0}})
            for (int y = 0; y < std::max(size.second, 1); ++y)
                for (int x = 0; x < std::max(size.first, 1); ++x)
                {
                    const int v = Value(type, size.first, size.second, x, y);
                    EXPECT_GE(v, 0);
                    EXPECT_LE(v, 1000);
                }
    // A single pixel is all centre: full for the centre shapes, empty for their reverses.
    EXPECT_EQ(Value(4, 1, 1, 0, 0), 1000);
    EXPECT_EQ(Value(5, 1, 1, 0, 0), 0);
    EXPECT_EQ(Value(12, 7, 1, 3, 0), 1000);
    EXPECT_EQ(Value(14, 7, 1, 3, 0), 0);
    EXPECT_EQ(Value(13, 1, 7, 0, 3), 1000);
    EXPECT_EQ(Value(15, 1, 7, 0, 3), 0);
}

TEST(GradientValue, PointsRemapTheValue)
{
    TGradientPropertiesInternal p;
    p.width = 1000;
    p.height = 1;
    p.options.type = kGradientRightToLeft;
    CDynArray<TExtraGradientPoint> points(8);
    points.Add({500, 500});
    for (int x : {0, 123, 500, 750, 999})
        EXPECT_EQ(GetGradientValue(p, x, 0, &points), x) << "a point on the straight line changes nothing";
    CDynArray<TExtraGradientPoint> raised(8);
    raised.Add({800, 500});
    EXPECT_EQ(GetGradientValue(p, 500, 0, &raised), 800);
    EXPECT_EQ(GetGradientValue(p, 750, 0, &raised), 900);
    EXPECT_EQ(GetGradientValue(p, 250, 0, &raised), 400);
    CDynArray<TExtraGradientPoint> empty(8);
    EXPECT_EQ(GetGradientValue(p, 250, 0, &empty), 250);
}

TEST(ColorGradients, PlainColourStopsAndOrientation)
{
    CImage image;
    pxtest::Make(image, 4, 3, 32, 0, 99);
    image.MakeColorGradient(Gradient(0, RGB(7, 8, 9), RGB(7, 8, 9)));
    EXPECT_EQ(Colour(image, 3, 2), RGB(7, 8, 9));
    EXPECT_EQ(Alpha(image, 3, 2), 0) << "a plain colour clears the fourth bytes";

    pxtest::Make(image, 4, 3, 32, 0, 99);
    TColorGradientProperties stop = Gradient(0, RGB(7, 8, 9), RGB(7, 8, 9));
    stop.stops.Add({RGB(255, 0, 0), 500});
    image.MakeColorGradient(stop);
    EXPECT_EQ(Alpha(image, 3, 2), 99);
    EXPECT_EQ(Colour(image, 2, 0), RGB(255, 0, 0)) << "value 500 is exactly the stop";

    CImage wide;
    pxtest::Make(wide, 100, 2, 24);
    wide.MakeColorGradient(Gradient(0, RGB(255, 0, 0), RGB(0, 0, 255)));
    EXPECT_EQ(Colour(wide, 0, 1), RGB(255, 0, 0));
    EXPECT_EQ(Colour(wide, 99, 0), RGB(2, 0, 252)) << "weight 10 for the start colour";

    // A stop at 300 lies 700 thousandths from the start colour's side, reversed lists too.
    for (int type : {0, 1})
    {
        TColorGradientProperties g = Gradient(type, RGB(255, 0, 0), RGB(0, 0, 255));
        g.stops.Add({RGB(0, 255, 0), 300});
        wide.MakeColorGradient(g);
        EXPECT_EQ(Colour(wide, type == 0 ? 70 : 30, 0), RGB(0, 255, 0)) << "type " << type;
    }

    CImage tall;
    pxtest::Make(tall, 3, 10, 24);
    tall.MakeColorGradient(Gradient(2, RGB(255, 0, 0), RGB(0, 0, 255)));
    EXPECT_EQ(Colour(tall, 1, 9), RGB(0, 0, 255)) << "type 2 ends at the bottom";
    EXPECT_EQ(Colour(tall, 1, 0), RGB(229, 0, 25)) << "and starts toward the top (value 100 there)";
    tall.MakeColorGradient(Gradient(3, RGB(255, 0, 0), RGB(0, 0, 255)));
    EXPECT_EQ(Colour(tall, 1, 9), RGB(255, 0, 0)) << "type 3 starts at the bottom";

    CImage round;
    pxtest::Make(round, 9, 9, 24);
    round.MakeColorGradient(Gradient(4, RGB(255, 0, 0), RGB(0, 0, 255)));
    EXPECT_EQ(Colour(round, 4, 4), RGB(255, 0, 0));
    EXPECT_EQ(Colour(round, 0, 4), Colour(round, 8, 4)) << "mirrored quarters";
    round.MakeColorGradient(Gradient(19, RGB(9, 9, 9), RGB(0, 0, 255)));
    TColorGradientProperties bandsOff = Gradient(19, RGB(9, 9, 9), RGB(0, 0, 255));
    bandsOff.options.bandsOn = false;
    round.MakeColorGradient(bandsOff);
    EXPECT_EQ(round.CountNumPixelsWithColor(RGB(9, 9, 9)), 81);
}

TEST(ColorGradients, LayersStackInOrder)
{
    TGradientLayer first, skipped, half;
    first.gradient = Gradient(0, RGB(200, 0, 0), RGB(200, 0, 0));
    skipped.opacity = 0;
    skipped.gradient = Gradient(0, RGB(0, 200, 0), RGB(0, 200, 0));
    half.opacity = 50;
    half.gradient = Gradient(0, RGB(0, 0, 200), RGB(0, 0, 200));
    CDynArray<TGradientLayer*> layers(8);
    layers.Add(&first);
    layers.Add(&skipped);
    layers.Add(&half);
    CImage image;
    pxtest::Make(image, 4, 4, 24);
    image.MakeMultiLayerColorGradient(&layers, 1);
    EXPECT_EQ(Colour(image, 1, 1), RGB(200, 0, 0)) << "a limit of 1 draws the first layer only";
    image.MakeMultiLayerColorGradient(&layers, -1);
    EXPECT_EQ(Colour(image, 1, 1), RGB(100, 0, 100));
    half.blendAsGradient = true;
    half.opacity = 100;
    half.gradient = Gradient(0, RGB(0, 0, 200), RGB(0, 0, 0));
    image.MakeMultiLayerColorGradient(&layers, 3);
    EXPECT_EQ(Colour(image, 0, 0), RGB(0, 0, 200)) << "column 0 takes the layer fully";
    image.MakeMultiLayerColorGradient(nullptr, 3);
}

TEST(GradientCopy, OpacityAndClippingToBothPictures)
{
    CImage dest, source;
    pxtest::Make(dest, 8, 6, 24, RGB(255, 255, 255));
    pxtest::Make(source, 3, 2, 24, RGB(0, 0, 0));
    TGradientOptions options;
    options.type = kGradientLeftToRight;
    dest.CopyWithGradient(source, RECT{0, 0, 7, 5}, RECT{0, 0, 2, 1}, options, 0, nullptr);
    EXPECT_EQ(dest.CountNumPixelsWithColor(RGB(255, 255, 255)), 48);
    // Rectangles reaching beyond both pictures pair only pixels that exist.
    dest.CopyWithGradient(source, RECT{-2, -1, 20, 20}, RECT{-5, -5, 10, 10}, options, 100, nullptr);
    EXPECT_EQ(Colour(dest, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(Colour(dest, 1, 1), RGB(84, 84, 84));
    EXPECT_EQ(Colour(dest, 2, 0), RGB(169, 169, 169));
    EXPECT_EQ(Colour(dest, 3, 0), RGB(255, 255, 255));
    EXPECT_EQ(Colour(dest, 0, 2), RGB(255, 255, 255));
    EXPECT_EQ(dest.ImageEditState().EditFlags(), 0u) << "the two flips cancel";
    EXPECT_EQ(source.ImageEditState().EditFlags(), 0u);

    // Vertical shape, half opacity: the top row mixes fully, then half of that.
    pxtest::Make(dest, 2, 4, 24, RGB(255, 255, 255));
    pxtest::Make(source, 2, 4, 24, RGB(0, 0, 0));
    options.type = kGradientTopToBottom;
    dest.CopyWithGradient(source, RECT{0, 0, 1, 3}, RECT{0, 0, 1, 3}, options, 50, nullptr);
    EXPECT_EQ(Colour(dest, 0, 0), RGB(127, 127, 127));
    EXPECT_EQ(Colour(dest, 0, 3), RGB(222, 222, 222)); // g = 250: m = 191, 50 x 191 / 100 + 127
}

TEST(UniformBlend, OpacityBytesKeysAndDepths)
{
    CImage dest, source;
    pxtest::Make(dest, 2, 1, 24, RGB(100, 100, 100));
    pxtest::Make(source, 2, 1, 32, RGB(200, 0, 0), 255);
    pxtest::Set(source, 1, 0, RGB(200, 0, 0), 0);
    const RECT all{0, 0, 1, 0};
    EXPECT_TRUE(dest.AlphaBlendImage(source, all, all, 100));
    EXPECT_EQ(Colour(dest, 0, 0), RGB(200, 0, 0)) << "an opaque source at 100 covers fully";
    EXPECT_EQ(Colour(dest, 1, 0), RGB(100, 100, 100)) << "opacity byte 0 leaves the pixel";

    CImage a, b;
    pxtest::Make(a, 2, 1, 24, RGB(0, 0, 0));
    pxtest::Make(b, 2, 1, 24, RGB(200, 200, 200));
    EXPECT_TRUE(a.AlphaBlendImage(b, POINT{0, 0}, all, 25));
    EXPECT_EQ(Colour(a, 1, 0), RGB(50, 50, 50));

    CImage keyed;
    pxtest::Make(keyed, 2, 1, 24, RGB(0, 255, 0));
    pxtest::Set(keyed, 1, 0, RGB(0, 0, 0));
    keyed.MakeFirstPixelTransparent(true);
    EXPECT_TRUE(keyed.AlphaBlendImage(b, all, all, 25));
    EXPECT_EQ(Colour(keyed, 0, 0), RGB(200, 200, 200)) << "the key colour receives the source unblended";
    EXPECT_EQ(Colour(keyed, 1, 0), RGB(50, 50, 50));

    CImage eight;
    ASSERT_TRUE(eight.SetSize(2, 1, 8, true));
    EXPECT_FALSE(a.AlphaBlendImage(eight, all, all, 50));
    EXPECT_FALSE(eight.AlphaBlendImage(b, all, all, 50));
    EXPECT_FALSE(a.AlphaBlendImage(b, RECT{5, 5, 6, 6}, all, 50));
}
