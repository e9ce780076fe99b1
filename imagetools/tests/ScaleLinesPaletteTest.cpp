// Scaling, line drawing, pixel counting and alpha, and the palettes.
#include "ImageTestSupport.h"

#include "imagetools/CImagePalette.h"
#include "platform/win32/winuser.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Exposes the scaler's protected routines to the tests.
class ScaleProbe : public CImage
{
public:
    using CImage::CreateCoeff;
    using CImage::EnlargeData;
    using CImage::ShrinkData;
};

// A one-row 24-bit picture of grey values.
void GreyRow(CImage& image, std::initializer_list<int> values)
{
    ASSERT_TRUE(image.SetSize(static_cast<long>(values.size()), 1, 24, true));
    unsigned x = 0;
    for (int v : values)
        image.SetRGBA(x++, 0, static_cast<unsigned long>(v) * 0x010101u);
}

std::vector<int> GreyValues(const CImage& image)
{
    std::vector<int> out;
    for (int x = 0; x < image.Width(); ++x)
        out.push_back(static_cast<int>(image.GetRGB(static_cast<unsigned>(x), 0) & 0xFF));
    return out;
}
}

TEST(Scaling, CoefficientTables)
{
    std::unique_ptr<float[]> shrink(ScaleProbe::CreateCoeff(4, 2, true));
    const float s[8] = {0.5f, 0, 0.5f, -1, 0.5f, 0, 0.5f, -1};
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(shrink[i], s[i]) << i;
    std::unique_ptr<float[]> grow(ScaleProbe::CreateCoeff(3, 2, false));
    const float g[6] = {1, 0, 0.5f, 0.5f, 1, -1};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(grow[i], g[i]) << i;
}

TEST(Scaling, AreaAverageShrinksAndEnlarges)
{
    CImage row;
    GreyRow(row, {0, 100, 200, 255});
    ASSERT_TRUE(row.Scale(2, 1, kScaleAreaAverage));
    EXPECT_EQ(GreyValues(row), (std::vector<int>{50, 227}));

    GreyRow(row, {0, 100});
    ASSERT_TRUE(row.Scale(3, 1, kScaleAreaAverage));
    EXPECT_EQ(GreyValues(row), (std::vector<int>{0, 50, 100}));
    GreyRow(row, {0, 100});
    ASSERT_TRUE(row.Scale(4, 1, kScaleAreaAverage));
    EXPECT_EQ(GreyValues(row), (std::vector<int>{0, 0, 100, 100}));

    // Automatic shrinking is the area average as well.
    CImage block;
    ASSERT_TRUE(block.SetSize(100, 100, 24, true));
    block.ClearToColor(200, 100, 50, false);
    ASSERT_TRUE(block.Scale(50, 80, kScaleAutomatic));
    EXPECT_EQ(block.Width(), 50);
    EXPECT_EQ(block.Height(), 80);
    EXPECT_EQ(block.GetRGB(25, 40), static_cast<unsigned long>(RGB(200, 100, 50)));
}

TEST(Scaling, SameSizeMixedAndInterpolatingPaths)
{
    CImage image;
    ASSERT_TRUE(image.SetSize(10, 10, 24, true));
    imgtest::FillPattern(image);
    unsigned char* before = image.Buffer();
    EXPECT_TRUE(image.Scale(10, 10, kScaleAreaAverage));
    EXPECT_EQ(image.Buffer(), before) << "nothing to do";

    for (TScaleAlgorithm algorithm : {kScaleAreaAverage, kScaleAutomatic, kScaleNearestNeighbor, kScaleLinear,
                                      kScaleCubic, kScaleFant, kScaleHighQualityCubic})
    {
        CImage flat;
        ASSERT_TRUE(flat.SetSize(40, 40, 24, true));
        flat.ClearToColor(10, 220, 90, false);
        ASSERT_TRUE(flat.Scale(80, 20, algorithm)) << algorithm;
        EXPECT_EQ(flat.Width(), 80);
        EXPECT_EQ(flat.Height(), 20);
        EXPECT_EQ(flat.GetRGB(40, 10), static_cast<unsigned long>(RGB(10, 220, 90))) << algorithm;
    }

    CImage alpha;
    ASSERT_TRUE(alpha.SetSize(16, 16, 32, true));
    alpha.ClearToColorAndAlphaValue(255, 0, 0, 128, nullptr);
    ASSERT_TRUE(alpha.Scale(32, 32, kScaleHighQualityCubic));
    EXPECT_EQ(alpha.BitsPerPixel(), 32);
    EXPECT_NEAR(alpha.GetAlphaValue(16, 16), 128, 1);
    EXPECT_NEAR(static_cast<int>(alpha.GetRGB(16, 16) & 0xFF), 255, 3) << "colour kept through the alpha";

    CImage source;
    ASSERT_TRUE(source.SetSize(20, 20, 24, true));
    source.ClearToColor(1, 2, 3, false);
    CImage target;
    ASSERT_TRUE(target.ScaleFromExternalImage(10, 30, source, kScaleAreaAverage));
    EXPECT_EQ(target.Width(), 10);
    EXPECT_EQ(target.Height(), 30);
    EXPECT_EQ(target.GetRGB(5, 15), static_cast<unsigned long>(RGB(1, 2, 3)));
    EXPECT_FALSE(target.Scale(0, 5, kScaleAreaAverage));
}

TEST(LineDrawing, ThickLinesClipAndBlend)
{
    CImage image;
    ASSERT_TRUE(image.SetSize(40, 20, 24, true));
    ASSERT_TRUE(image.DrawLine(10, 5, 20, 5, RGB(255, 0, 0), 1, 255));
    int red = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            if (image.GetRGB(static_cast<unsigned>(x), static_cast<unsigned>(y)) == RGB(255, 0, 0))
            {
                ++red;
                EXPECT_EQ(y, 5);
                EXPECT_TRUE(x >= 10 && x <= 20);
            }
    EXPECT_EQ(red, 11);

    image.ClearToColor(0, 0, 0, false);
    ASSERT_TRUE(image.DrawLine(0, 10, 39, 10, RGB(0, 255, 0), 4, 255));
    EXPECT_EQ(image.GetRGB(3, 7), 0ul);
    EXPECT_EQ(image.GetRGB(3, 8), static_cast<unsigned long>(RGB(0, 255, 0)));
    EXPECT_EQ(image.GetRGB(3, 11), static_cast<unsigned long>(RGB(0, 255, 0)));
    EXPECT_EQ(image.GetRGB(3, 12), 0ul);
    ASSERT_TRUE(image.DrawLine(10, 0, 10, 19, RGB(0, 0, 255), 3, 255));
    EXPECT_EQ(image.GetRGB(8, 2), 0ul);
    EXPECT_EQ(image.GetRGB(9, 2), static_cast<unsigned long>(RGB(0, 0, 255)));
    EXPECT_EQ(image.GetRGB(11, 2), static_cast<unsigned long>(RGB(0, 0, 255)));
    EXPECT_EQ(image.GetRGB(12, 2), 0ul);
    EXPECT_TRUE(image.DrawLine(35, 2, 60, 2, RGB(9, 9, 9), 1, 255)) << "clipped at the edge";
    EXPECT_EQ(image.GetRGB(39, 2), static_cast<unsigned long>(RGB(9, 9, 9)));
    EXPECT_FALSE(image.DrawLine(0, 0, 5, 5, RGB(1, 1, 1), 1, 255)) << "diagonal";

    image.ClearToColor(0, 0, 0, false);
    ASSERT_TRUE(image.DrawLine(0, 0, 5, 0, RGB(200, 100, 255), 1, 128));
    EXPECT_EQ(image.GetRGB(1, 0), static_cast<unsigned long>(RGB(200 * 128 / 255, 100 * 128 / 255, 255 * 128 / 255)));

    CImage eight;
    ASSERT_TRUE(eight.SetSize(4, 4, 8, true));
    EXPECT_FALSE(eight.DrawLine(0, 0, 3, 0, 0, 1, 255));
}

TEST(LineDrawing, OpaquePixelsAndAlphaInversion)
{
    CImage image;
    ASSERT_TRUE(image.SetSize(10, 10, 32, true));
    image.ClearToColorAndAlphaValue(1, 2, 3, 255, nullptr);
    RECT top{0, 0, 9, 0};
    image.ClearToColorAndAlphaValue(1, 2, 3, 0, &top);
    EXPECT_EQ(image.NumOpaquePixels(1, nullptr), 90);
    ASSERT_TRUE(image.InvertAlphaChannel());
    EXPECT_EQ(image.NumOpaquePixels(1, nullptr), 10);
    ASSERT_TRUE(image.InvertAlphaChannel());
    EXPECT_EQ(image.NumOpaquePixels(255, nullptr), 90);
    CImage rgb;
    ASSERT_TRUE(rgb.SetSize(10, 10, 24, true));
    RECT area{2, 2, 6, 6};
    EXPECT_EQ(rgb.NumOpaquePixels(1, &area), 25);
    EXPECT_FALSE(rgb.InvertAlphaChannel());
}

TEST(Palettes, UniformImageAndBrowserEntries)
{
    CImagePalette palette;
    PALETTEENTRY e[256];
    ASSERT_EQ(::GetPaletteEntries(palette.hPalette(), 0, 256, e), 256u);
    auto is = [](const PALETTEENTRY& p, int r, int g, int b, int flags) {
        return p.peRed == r && p.peGreen == g && p.peBlue == b && p.peFlags == flags;
    };
    EXPECT_TRUE(is(e[10], 0, 0, 87, PC_NOCOLLAPSE));
    EXPECT_TRUE(is(e[217], 255, 255, 220, PC_NOCOLLAPSE));
    EXPECT_TRUE(is(e[218], 47, 47, 47, PC_NOCOLLAPSE));
    EXPECT_TRUE(is(e[245], 251, 251, 251, PC_NOCOLLAPSE));
    EXPECT_TRUE(is(e[255], 255, 255, 255, 0));
    EXPECT_TRUE(is(e[9], 166, 202, 240, 0));
    const LOGPALETTE* log = palette.LogPalette();
    EXPECT_EQ(log->palNumEntries, 0) << "the uniform palette is built outside the block";

    palette.SetImagePalette();
    ASSERT_EQ(::GetPaletteEntries(palette.hPalette(), 0, 256, e), 256u);
    EXPECT_TRUE(is(e[10], 51, 0, 0, PC_NOCOLLAPSE));
    EXPECT_TRUE(is(e[242], 8, 8, 8, PC_NOCOLLAPSE));
    EXPECT_TRUE(is(e[246], 255, 251, 240, 0));

    palette.SetBrowserPalette();
    ASSERT_EQ(::GetPaletteEntries(palette.hPalette(), 0, 256, e), 256u);
    EXPECT_TRUE(is(e[10], 204, 0, 0, 0));
    EXPECT_TRUE(is(e[11], 0, 0, 51, 0));
    EXPECT_TRUE(is(e[224], 255, 255, 204, 0));
    EXPECT_TRUE(is(e[247], 160, 160, 164, 0));

    HPALETTE before = palette.hPalette();
    palette.SetPalette(nullptr);
    EXPECT_EQ(palette.hPalette(), before);
    EXPECT_NE(CImage::GlobalPalette(), nullptr);
}
