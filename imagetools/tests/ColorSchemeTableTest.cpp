// Colour schemes (settings files and the three generated styles), colour
// tables, and the palettised copy by error diffusion.
#include "imagetools/CColorScheme.h"
#include "imagetools/CColorTable.h"
#include "imagetools/CImage.h"
#include "imagetools/ColorConversions.h"

#include "CPaletteLookup.h"
#include "PaletteDiffusion.h"
#include "PixelTestHelpers.h"
#include "TestEnv.h"
#include "utilities/CIniFileReader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
bool OpenScheme(CColorScheme& scheme, const std::string& text)
{
    CIniFileReader file;
    if (!file.InitFromBuffer(reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned>(text.size()),
                             false))
        return false;
    return scheme.Open(file);
}

THueSatLight TableHSL(COLORREF c)
{
    const double* t = CImage::pRGBtoDoubleTable;
    return RGBtoHSL(t[GetRValue(c)], t[GetGValue(c)], t[GetBValue(c)]);
}
}

TEST(ColorScheme, ReadsNameAndColoursUpToTheFirstGap)
{
    CColorScheme scheme;
    EXPECT_TRUE(OpenScheme(scheme, "[general]\r\nname = Sunset\r\n[colors]\r\ncolor.1 = 255\r\ncolor.2 = abc\r\n"));
    EXPECT_STREQ(scheme.Name(), "Sunset");
    ASSERT_EQ(scheme.NumColors(), 1);
    EXPECT_EQ(scheme.GetColor(0), RGB(255, 0, 0));

    EXPECT_TRUE(OpenScheme(scheme, "[general]\nname=Gap\n[colors]\ncolor.1=1\ncolor.3=3\n"));
    EXPECT_EQ(scheme.NumColors(), 1);
    EXPECT_STREQ(scheme.Name(), "Gap");

    EXPECT_FALSE(OpenScheme(scheme, "[general]\nname=\n[colors]\ncolor.1=1\n"));
    EXPECT_STREQ(scheme.Name(), "Gap") << "the name stays when the file has none";
    EXPECT_EQ(scheme.NumColors(), 0);
    EXPECT_FALSE(OpenScheme(scheme, "[general]\nname=Empty\n"));
    EXPECT_STREQ(scheme.Name(), "Empty");

    EXPECT_TRUE(OpenScheme(scheme, "[general]\nname=Full\n[colors]\ncolor.1=16777215\ncolor.2=65280\n"));
    CColorScheme copy(scheme);
    EXPECT_TRUE(copy.ColorsMatch(scheme));
    copy.SetName(nullptr);
    EXPECT_EQ(copy.Name(), nullptr);
    EXPECT_TRUE(copy.ColorsMatch(scheme)) << "names are not compared";
    EXPECT_TRUE(copy.SetColorAtIndex(1, 7));
    EXPECT_FALSE(copy.SetColorAtIndex(2, 7));
    EXPECT_FALSE(copy.ColorsMatch(scheme));
    EXPECT_EQ(copy.GetColor(5), 0u);
}

TEST(ColorScheme, SizesAndGeneratedStyles)
{
    CColorScheme scheme;
    scheme.AddColor(1);
    scheme.AddColor(2);
    scheme.SetSize(5);
    ASSERT_EQ(scheme.NumColors(), 5);
    EXPECT_EQ(scheme.GetColor(1), 2u);
    EXPECT_EQ(scheme.GetColor(4) >> 24, 0u);
    scheme.SetSize(0);
    EXPECT_EQ(scheme.NumColors(), 0);

    TColorSchemeProperties props;
    props.minColors = 0;
    scheme.GenerateColorScheme(props);
    EXPECT_EQ(scheme.NumColors(), 0);
    props.minColors = 9;
    scheme.GenerateColorScheme(props);
    EXPECT_EQ(scheme.NumColors(), 0) << "minColors above maxColors";

    std::srand(7);
    for (int round = 0; round < 20; ++round)
    {
        TColorSchemeProperties defaults;
        scheme.GenerateColorScheme(defaults);
        EXPECT_GE(scheme.NumColors(), 2);
        EXPECT_LE(scheme.NumColors(), 9);
    }

    // Shades: one hue and saturation, lightness drawn per colour.
    TColorSchemeProperties shades;
    shades.minColors = shades.maxColors = 6;
    shades.randomWeight = shades.complementaryWeight = 0;
    shades.shadesWeight = 1;
    std::srand(11);
    scheme.GenerateColorScheme(shades);
    ASSERT_EQ(scheme.NumColors(), 6);
    const THueSatLight first = TableHSL(scheme.GetColor(0));
    for (int i = 1; i < 6; ++i)
    {
        const COLORREF c = scheme.GetColor(static_cast<unsigned>(i));
        const THueSatLight hsl = TableHSL(c);
        if (hsl.lightness > 0.05 && hsl.lightness < 0.95 && hsl.saturation > 0.2)
        {
            EXPECT_NEAR(hsl.hue, first.hue, 0.02) << std::hex << c;
        }
    }

    // Colour wheel: the first colour's saturation and lightness, other hues.
    TColorSchemeProperties wheel;
    wheel.minColors = wheel.maxColors = 11;
    wheel.randomWeight = wheel.shadesWeight = 0;
    wheel.complementaryWeight = 1;
    std::srand(3);
    scheme.GenerateColorScheme(wheel);
    ASSERT_EQ(scheme.NumColors(), 11);
    const THueSatLight base = TableHSL(scheme.GetColor(0));
    for (int i = 1; i < 11; ++i)
        EXPECT_NEAR(TableHSL(scheme.GetColor(static_cast<unsigned>(i))).lightness, base.lightness, 0.01);

    // Weights adding up to nothing: random colours instead of a division by zero.
    TColorSchemeProperties none;
    none.randomWeight = none.complementaryWeight = none.shadesWeight = 0;
    none.minColors = none.maxColors = 3;
    scheme.GenerateColorScheme(none);
    EXPECT_EQ(scheme.NumColors(), 3);
}

TEST(ColorTable, BucketsOrderAndUnusedColours)
{
    CColorTable table;
    EXPECT_TRUE(table.AddColor(RGB(1, 2, 3)));
    EXPECT_TRUE(table.AddColor(RGB(1, 2, 3)));
    EXPECT_EQ(table.NumColors(), 1u);
    EXPECT_TRUE(table.AddColor(0xFF00FFFFu));
    EXPECT_TRUE(table.ColorIsInTable(RGB(255, 255, 0)));
    EXPECT_EQ(table.GetColor(1), RGB(255, 255, 0)) << "only the low 24 bits are stored";
    EXPECT_FALSE(table.AddColorToHashIndex(5, 64));

    CColorTable order;
    order.AddColor(RGB(255, 255, 255));
    order.AddColor(RGB(1, 0, 0));
    EXPECT_EQ(order.GetColor(0), RGB(1, 0, 0));
    EXPECT_EQ(order.GetColor(1), RGB(255, 255, 255));
    EXPECT_EQ(order.GetColor(2), 0u);

    unsigned char r = 9, g = 9, b = 9;
    CColorTable empty;
    EXPECT_TRUE(empty.FindAnUnusedColor(&r, &g, &b, true));
    EXPECT_EQ(RGB(r, g, b), RGB(0, 0, 0));
    EXPECT_TRUE(empty.FindAnUnusedColor(&r, &g, &b, false));
    EXPECT_EQ(RGB(r, g, b), RGB(255, 255, 255));

    CColorTable greys;
    for (int i = 0; i < 256; ++i)
        greys.AddColor(static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i));
    EXPECT_TRUE(greys.FindAnUnusedColor(&r, &g, &b, true));
    EXPECT_EQ(RGB(r, g, b), RGB(0, 0, 1));
    EXPECT_TRUE(greys.FindAnUnusedColor(&r, &g, &b, false));
    EXPECT_EQ(RGB(r, g, b), RGB(255, 255, 254));
}

TEST(Palettizing, ErrorDiffusionIntoTheLibraryPalette)
{
    CPaletteLookup* lookup = CPaletteLookup::Current();
    ASSERT_NE(lookup, nullptr);
    // A palette colour reproduces exactly, with no error to spread.
    CImage image;
    pxtest::Make(image, 7, 5, 24, RGB(255, 0, 0));
    ASSERT_TRUE(image.CreatePalettizedBuffer());
    CImageBuffer& eight = image.EightBitImage();
    ASSERT_EQ(eight.BitsPerPixel(), 8);
    const int index = NearestPaletteIndex(*lookup, 255, 0, 0);
    const PALETTEENTRY& e = lookup->Entries()[index];
    EXPECT_EQ(RGB(e.peRed, e.peGreen, e.peBlue), RGB(255, 0, 0));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            ASSERT_EQ(eight.Buffer()[y * eight.WidthBytes() + x], index);
    const RGBQUAD& q = eight.BMI()->bmiColors[index];
    EXPECT_EQ(RGB(q.rgbRed, q.rgbGreen, q.rgbBlue), RGB(255, 0, 0));

    // A colour between entries dithers: the average of the chosen colours comes close to it.
    CImage mid;
    pxtest::Make(mid, 32, 32, 32, RGB(100, 100, 100), 17);
    ASSERT_TRUE(mid.CreatePalettizedBuffer()) << "32-bit pixels are stepped by four bytes";
    CImageBuffer& out = mid.EightBitImage();
    double sum = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
        {
            const RGBQUAD& c = out.BMI()->bmiColors[out.Buffer()[y * out.WidthBytes() + x]];
            sum += c.rgbGreen;
        }
    EXPECT_NEAR(sum / 1024.0, 100.0, 6.0);

    // Width 1 (only guard entries as neighbours) and a top-down header of -5 rows.
    std::vector<unsigned char> source(4 * 5, 90), target(4 * 5, 0);
    std::vector<unsigned char> block(CImageBuffer::kHeaderBlockSize, 0);
    auto* header = reinterpret_cast<BITMAPINFO*>(block.data());
    header->bmiHeader.biSize = 40;
    header->bmiHeader.biWidth = 1;
    header->bmiHeader.biHeight = -5;
    header->bmiHeader.biBitCount = 8;
    EXPECT_TRUE(PalettizeByErrorDiffusion(CImage::GlobalPalette(), header, source.data(), 3, target.data(), 4, 4));
    header->bmiHeader.biHeight = 0;
    EXPECT_FALSE(PalettizeByErrorDiffusion(CImage::GlobalPalette(), header, source.data(), 3, target.data(), 4, 4));
    EXPECT_FALSE(PalettizeByErrorDiffusion(CImage::GlobalPalette(), nullptr, source.data(), 3, target.data(), 4, 4));
}
