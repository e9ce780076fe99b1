// Colour-model conversions against Python's colorsys, the single-value pixel
// helpers, and the tone operations on whole pictures.
#include "imagetools/CColorTable.h"
#include "imagetools/CImage.h"
#include "imagetools/ColorConversions.h"

#include "PixelTestHelpers.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

using pxtest::Alpha;
using pxtest::Colour;

namespace
{
std::vector<COLORREF> SampleColours()
{
    std::vector<COLORREF> colours = {RGB(0, 0, 0),     RGB(255, 255, 255), RGB(255, 0, 0),   RGB(0, 255, 0),
                                     RGB(0, 0, 255),   RGB(255, 255, 0),   RGB(0, 255, 255), RGB(255, 0, 255),
                                     RGB(128, 128, 128), RGB(200, 30, 30),  RGB(30, 200, 30), RGB(30, 30, 200),
                                     RGB(10, 20, 30),  RGB(250, 240, 10),  RGB(1, 0, 0),     RGB(254, 255, 255)};
    unsigned seed = 12345;
    for (int i = 0; i < 300; ++i)
    {
        seed = seed * 1103515245u + 12345u;
        colours.push_back(seed >> 8 & 0xFFFFFF);
    }
    return colours;
}

// Runs a Python script over lines of input and returns its output lines.
std::vector<std::string> Python(const std::string& script, const std::string& input)
{
    pvtest::TempDir dir;
    pvtest::writeFile(dir.file("in.txt"), input);
    pvtest::writeFile(dir.file("run.py"), script);
    std::istringstream out(pvtest::capture("python3 '" + dir.file("run.py") + "' < '" + dir.file("in.txt") + "'"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(out, line);)
        lines.push_back(line);
    return lines;
}
}

TEST(ColorConversions, RgbToHslMatchesColorsys)
{
    if (!pvtest::haveTool("python3"))
        GTEST_SKIP() << "python3 is not installed";
    const auto colours = SampleColours();
    std::string input;
    for (COLORREF c : colours)
        input += std::to_string(GetRValue(c)) + " " + std::to_string(GetGValue(c)) + " " +
                 std::to_string(GetBValue(c)) + "\n";
    const auto lines = Python("import colorsys, sys\n"
                              "for line in sys.stdin:\n"
                              "    r, g, b = (int(v) / 255.0 for v in line.split())\n"
                              "    h, l, s = colorsys.rgb_to_hls(r, g, b)\n"
                              "    print('%.17g %.17g %.17g' % (h, s, l))\n",
                              input);
    ASSERT_EQ(lines.size(), colours.size());
    for (size_t i = 0; i < colours.size(); ++i)
    {
        double h, s, l;
        ASSERT_EQ(std::sscanf(lines[i].c_str(), "%lf %lf %lf", &h, &s, &l), 3);
        const THueSatLight ours = RGBtoHSL(colours[i]);
        // A red-largest colour with equal green and blue has hue 1 here, 0 in colorsys.
        EXPECT_NEAR(std::fmod(ours.hue, 1.0), h, 1e-9) << std::hex << colours[i];
        EXPECT_NEAR(ours.saturation, s, 1e-9) << std::hex << colours[i];
        EXPECT_NEAR(ours.lightness, l, 1e-9) << std::hex << colours[i];
    }
}

TEST(ColorConversions, HslToRgbMatchesColorsysWithinTruncation)
{
    if (!pvtest::haveTool("python3"))
        GTEST_SKIP() << "python3 is not installed";
    std::vector<THueSatLight> samples;
    for (int h = 0; h < 12; ++h)
        for (double s : {0.0, 0.25, 0.6, 1.0})
            for (double l : {0.1, 0.3, 0.5, 0.7, 0.95})
                samples.push_back({h / 12.0 + 0.013, s, l});
    std::string input;
    char line[128];
    for (const auto& t : samples)
    {
        std::snprintf(line, sizeof line, "%.17g %.17g %.17g\n", t.hue, t.saturation, t.lightness);
        input += line;
    }
    const auto lines = Python("import colorsys, sys\n"
                              "for line in sys.stdin:\n"
                              "    h, s, l = (float(v) for v in line.split())\n"
                              "    print(' '.join(str(int(v * 255)) for v in colorsys.hls_to_rgb(h, l, s)))\n",
                              input);
    ASSERT_EQ(lines.size(), samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
    {
        int r, g, b;
        ASSERT_EQ(std::sscanf(lines[i].c_str(), "%d %d %d", &r, &g, &b), 3);
        const COLORREF ours = HSLtoRGB(samples[i]);
        EXPECT_NEAR(GetRValue(ours), r, 1) << lines[i];
        EXPECT_NEAR(GetGValue(ours), g, 1) << lines[i];
        EXPECT_NEAR(GetBValue(ours), b, 1) << lines[i];
    }
}

TEST(ColorConversions, FixedPointsOfTheConversions)
{
    const THueSatLight red = RGBtoHSL(RGB(255, 0, 0));
    EXPECT_DOUBLE_EQ(red.hue, 1.0);
    EXPECT_DOUBLE_EQ(red.saturation, 1.0);
    EXPECT_DOUBLE_EQ(red.lightness, 0.5);
    EXPECT_EQ(HSLtoRGB(red), RGB(255, 0, 0));
    EXPECT_EQ(HSLtoRGB({1.2, 1.0, 0.5}), 0u);
    const THueSatLight black = RGBtoHSL(0), white = RGBtoHSL(RGB(255, 255, 255));
    EXPECT_EQ(black.hue + black.saturation + black.lightness, 0.0);
    EXPECT_EQ(white.hue + white.saturation, 0.0);
    EXPECT_EQ(white.lightness, 1.0);

    const TCMYK k = RBGtoCMYK(0);
    EXPECT_EQ(k.cyan, 1.0);
    EXPECT_EQ(k.magenta, 1.0);
    EXPECT_EQ(k.yellow, 1.0);
    EXPECT_EQ(k.black, 1.0);
    EXPECT_EQ(CMYKtoRGB(k), 0u);

    EXPECT_EQ(AlphaBlendColors(0xAB102030, RGB(1, 2, 3), 255), 0xAB102030u);
    EXPECT_EQ(AlphaBlendColors(0xAB102030, RGB(1, 2, 3), 0), RGB(1, 2, 3));
    EXPECT_EQ(AlphaBlendColors(RGB(255, 255, 255), 0, 128), RGB(128, 128, 128));
}

TEST(ColorConversions, CmykBothWaysMatchTheReferenceFormula)
{
    if (!pvtest::haveTool("python3"))
        GTEST_SKIP() << "python3 is not installed";
    // colorsys has no CMYK: the reference is the usual formula, written out in Python.
    const auto colours = SampleColours();
    std::string input;
    for (COLORREF c : colours)
        input += std::to_string(GetRValue(c)) + " " + std::to_string(GetGValue(c)) + " " +
                 std::to_string(GetBValue(c)) + "\n";
    const auto lines = Python("import sys\n"
                              "for line in sys.stdin:\n"
                              "    r, g, b = (int(v) for v in line.split())\n"
                              "    c, m, y = 1 - r / 255.0, 1 - g / 255.0, 1 - b / 255.0\n"
                              "    k = min(c, m, y)\n"
                              "    cmy = [1.0, 1.0, 1.0] if k >= 1 else [min(max((x - k) / (1 - k), 0), 1) for x in (c, m, y)]\n"
                              "    back = [max(int(min((1 - min(1, x * (1 - k) + k)) * 255, 255)), 0) for x in cmy]\n"
                              "    print('%.17g %.17g %.17g %.17g %d %d %d' % (cmy[0], cmy[1], cmy[2], k, *back))\n",
                              input);
    ASSERT_EQ(lines.size(), colours.size());
    for (size_t i = 0; i < colours.size(); ++i)
    {
        double c, m, y, k;
        int r, g, b;
        ASSERT_EQ(std::sscanf(lines[i].c_str(), "%lf %lf %lf %lf %d %d %d", &c, &m, &y, &k, &r, &g, &b), 7);
        const TCMYK ours = RBGtoCMYK(colours[i]);
        EXPECT_NEAR(ours.cyan, c, 1e-12);
        EXPECT_NEAR(ours.magenta, m, 1e-12);
        EXPECT_NEAR(ours.yellow, y, 1e-12);
        EXPECT_NEAR(ours.black, k, 1e-12);
        const COLORREF back = CMYKtoRGB(ours);
        EXPECT_NEAR(GetRValue(back), r, 1);
        EXPECT_NEAR(GetGValue(back), g, 1);
        EXPECT_NEAR(GetBValue(back), b, 1);
        EXPECT_NEAR(GetRValue(back), GetRValue(colours[i]), 1) << "round trip";
    }
}

TEST(PixelValues, SingleValueHelpers)
{
    EXPECT_EQ(CImage::DWORDFromRGB(0xFF123456), 0x00563412ul);
    unsigned long v = 0x00102030;
    CImage::InvertPixel(v, false, true, false);
    EXPECT_EQ(v, 0x0010DF30ul);
    v = 0xFF000000;
    CImage::InvertPixel(v, true, true, true);
    EXPECT_EQ(v, 0x00FFFFFFul);

    v = 0x00FFFFFF;
    CImage::MakePixelGrayScale(v, true, true, true, 0.299, 0.587, 0.114);
    EXPECT_EQ(v, 0x00FFFFFFul);
    v = 0;
    CImage::MakePixelGrayScale(v, true, true, true, 0.299, 0.587, 0.114);
    EXPECT_EQ(v, 0ul);
    v = 0x00FF0000;
    CImage::MakePixelGrayScale(v, true, false, false, 0.299, 0.587, 0.114);
    EXPECT_EQ(v, 0x00FF001Dul);

    for (unsigned long c : {0x00000000ul, 0x00123456ul, 0xFF7F80FEul, 0x00FFFFFFul})
    {
        EXPECT_EQ(CImage::MultiplyColors(0x00FFFFFF, c), c & 0xFFFFFF);
        EXPECT_EQ(CImage::MultiplyColors(0, c), 0ul);
    }
    EXPECT_EQ(CImage::MultiplyColors(0x00808080, 0x00808080), 0x00404040ul);

    COLORREF c = RGB(250, 5, 100);
    CImage::AdjustPixelBrightness(c, 10, -10, 0);
    EXPECT_EQ(c, RGB(255, 0, 100));
}

TEST(PixelValues, ClearingAndMultiplyingPictures)
{
    CImage grey, alpha;
    pxtest::Make(grey, 5, 3, 24, RGB(1, 2, 3));
    grey.ClearToColor(128, 128, 128, false);
    const unsigned char* bits = grey.Buffer();
    for (unsigned i = 0; i < grey.BufferSize(); ++i)
        ASSERT_EQ(bits[i], 128) << "row padding too";

    pxtest::Make(alpha, 3, 2, 32, RGB(9, 9, 9), 200);
    alpha.ClearToColor(255, 0, 0, true);
    EXPECT_EQ(Colour(alpha, 2, 1), RGB(255, 0, 0));
    EXPECT_EQ(Alpha(alpha, 2, 1), 0);

    pxtest::Make(alpha, 3, 2, 32, RGB(100, 150, 200), 77);
    EXPECT_TRUE(alpha.MultiplyByColor(0x00FFFFFF, nullptr));
    EXPECT_EQ(Colour(alpha, 1, 1), RGB(100, 150, 200));
    RECT area{1, 0, 1, 0};
    EXPECT_TRUE(alpha.MultiplyByColor(0, &area));
    EXPECT_EQ(Colour(alpha, 1, 0), 0u);
    EXPECT_EQ(Alpha(alpha, 1, 0), 77);
    EXPECT_EQ(Colour(alpha, 0, 0), RGB(100, 150, 200));
    EXPECT_EQ(area.top, 1) << "the caller's rectangle holds buffer rows afterwards";

    CImage eight;
    ASSERT_TRUE(eight.SetSize(4, 4, 8, true));
    EXPECT_FALSE(eight.MultiplyByColor(0, nullptr));
}

TEST(ToneOperations, BrightnessWithColourTableAndCutoff)
{
    CImage image;
    pxtest::Make(image, 4, 2, 24, RGB(250, 100, 0));
    image.ChangeBrightness(10, 10, 10);
    EXPECT_EQ(Colour(image, 3, 1), RGB(255, 110, 10));
    EXPECT_EQ(image.ImageEditState().Brightness(), 10);
    EXPECT_TRUE(image.Dirty());

    CImage cut;
    pxtest::Make(cut, 2, 1, 24, RGB(190, 100, 100));
    pxtest::Set(cut, 1, 0, RGB(100, 100, 100));
    cut.ChangeBrightnessWithCutoff(20, 200);
    EXPECT_EQ(Colour(cut, 0, 0), RGB(190, 100, 100));
    EXPECT_EQ(Colour(cut, 1, 0), RGB(120, 120, 120));
    EXPECT_EQ(cut.ImageEditState().Brightness(), 20);
    cut.ChangeBrightnessWithCutoff(-30, 80);
    EXPECT_EQ(Colour(cut, 0, 0), RGB(190, 100, 100)) << "70 is below the cutoff: left alone";
    EXPECT_EQ(Colour(cut, 1, 0), RGB(90, 90, 90)) << "every sum at or above 80: lowered";
}

TEST(ToneOperations, ContrastGreyAndTints)
{
    CImage image;
    pxtest::Make(image, 3, 3, 24, RGB(10, 200, 128));
    EXPECT_TRUE(image.ChangeContrast(-100, true, true, true));
    EXPECT_EQ(Colour(image, 1, 1), RGB(128, 128, 128));

    CImage clean;
    pxtest::Make(clean, 2, 2, 24, RGB(10, 20, 30));
    EXPECT_TRUE(clean.ChangeContrast(0, true, true, true));
    EXPECT_FALSE(clean.Dirty());

    CImage partial;
    pxtest::Make(partial, 1, 1, 24, RGB(28, 228, 100));
    EXPECT_TRUE(partial.ChangeContrast(-50, true, false, false));
    EXPECT_EQ(Colour(partial, 0, 0), RGB(78, 228, 100)); // 28 - (-50) x 100 / 100

    CImage more;
    pxtest::Make(more, 1, 1, 24, RGB(100, 50, 50)); // lightness 0.294
    EXPECT_TRUE(more.ChangeContrast(50, true, true, true));
    THueSatLight expected = RGBtoHSL(RGB(100, 50, 50));
    expected.lightness -= 50 * expected.lightness / 100.0;
    EXPECT_EQ(Colour(more, 0, 0), HSLtoRGB(expected));

    CImage grey;
    pxtest::Make(grey, 2, 1, 24, RGB(255, 0, 0));
    pxtest::Set(grey, 1, 0, RGB(0, 0, 255));
    EXPECT_TRUE(grey.MakeGrayScale(true, true, true, 0.114, 0.587, 0.299));
    EXPECT_EQ(Colour(grey, 0, 0), RGB(76, 76, 76));
    EXPECT_EQ(Colour(grey, 1, 0), RGB(29, 29, 29));
    EXPECT_TRUE(grey.ImageEditState().IsGrayScale());

    CImage eight;
    ASSERT_TRUE(eight.SetSize(4, 4, 8, true));
    EXPECT_FALSE(eight.MakeGrayScale(true, true, true, 0.114, 0.587, 0.299));
    EXPECT_EQ(eight.ErrorCode(), 6);
    EXPECT_FALSE(eight.ChangeContrast(-10, true, true, true));
    EXPECT_FALSE(eight.MoveTowardColor(1, 2, 3, 50));

    CImage tint;
    pxtest::Make(tint, 1, 1, 24, RGB(255, 255, 255));
    EXPECT_TRUE(tint.SetToColorShade(200, 100, 50, false, false));
    EXPECT_EQ(Colour(tint, 0, 0), RGB(200, 100, 50));

    CImage toward;
    pxtest::Make(toward, 1, 1, 24, RGB(0, 100, 200));
    EXPECT_TRUE(toward.MoveTowardColor(100, 100, 100, 0)); // counts as 1
    EXPECT_EQ(Colour(toward, 0, 0), RGB(1, 100, 199));
    EXPECT_TRUE(toward.MoveTowardColor(100, 100, 100, 150)); // counts as 99
    EXPECT_EQ(Colour(toward, 0, 0), RGB(99, 100, 101)); // 199 + 99 x (100 - 199) / 100

    CImage sepia;
    pxtest::Make(sepia, 1, 1, 24, RGB(100, 100, 100));
    EXPECT_TRUE(sepia.MakeSepia());
    EXPECT_EQ(Colour(sepia, 0, 0), RGB(120, 100, 85));
    EXPECT_TRUE(sepia.ScaleColors(3.0f, 0.5f, -1.0f));
    EXPECT_EQ(Colour(sepia, 0, 0), RGB(255, 50, 0));
}

TEST(ToneOperations, HueSaturationLightnessAndTheDiscTint)
{
    CImage image;
    pxtest::Make(image, 2, 2, 24, RGB(200, 50, 50));
    RECT one{1, 0, 1, 0};
    EXPECT_TRUE(image.ConvertToHue(RGB(0, 0, 255), &one));
    const double* t = CImage::pRGBtoDoubleTable;
    THueSatLight pixel = RGBtoHSL(t[200], t[50], t[50]);
    pixel.hue = RGBtoHSL(t[0], t[0], t[255]).hue;
    EXPECT_EQ(Colour(image, 1, 0), HSLtoRGB(pixel));
    EXPECT_EQ(Colour(image, 0, 0), RGB(200, 50, 50));
    EXPECT_EQ(Colour(image, 1, 1), RGB(200, 50, 50));
    EXPECT_TRUE(image.ConvertToLightness(RGB(255, 255, 255), nullptr));
    THueSatLight light = RGBtoHSL(t[200], t[50], t[50]);
    light.lightness = 1.0;
    EXPECT_EQ(Colour(image, 0, 1), HSLtoRGB(light)) << "hue and saturation kept, lightness taken";
    EXPECT_GE(GetRValue(Colour(image, 0, 1)), 254);
    RECT outside{5, 5, 9, 9};
    EXPECT_TRUE(image.ConvertToSaturation(0, &outside)) << "an empty area changes nothing";

    CImage disc;
    pxtest::Make(disc, 1, 1, 32, RGB(255, 255, 255), 9);
    EXPECT_TRUE(disc.ConvertToLightScribeColor(RGB(255, 128, 0), nullptr, 0.114, 0.587, 0.299));
    EXPECT_EQ(Colour(disc, 0, 0), RGB(255, 128, 0));
    EXPECT_EQ(Alpha(disc, 0, 0), 9);
}

TEST(ToneOperations, AverageBrightnessWeighsByOpacity)
{
    CImage clear;
    pxtest::Make(clear, 3, 3, 32, RGB(255, 255, 255), 0);
    EXPECT_EQ(clear.AverageBrightness(nullptr), 0.0f);

    CImage mixed;
    pxtest::Make(mixed, 2, 1, 32, RGB(255, 255, 255), 255);
    pxtest::Set(mixed, 1, 0, RGB(0, 0, 0), 255);
    EXPECT_FLOAT_EQ(mixed.AverageBrightness(nullptr), 0.5f);
    // A half-transparent black pixel weighs half as much as an opaque white one.
    pxtest::Set(mixed, 1, 0, RGB(0, 0, 0), 51);
    EXPECT_NEAR(mixed.AverageBrightness(nullptr), 1.0 / 1.2, 1e-6);
    RECT left{0, 0, 0, 0};
    EXPECT_FLOAT_EQ(mixed.AverageBrightness(&left), 1.0f);
    EXPECT_EQ(left.right, 0) << "a copy of the rectangle is converted";
}

TEST(ToneOperations, BlendEdgesCrossFadesOppositeBands)
{
    CImage image;
    pxtest::Make(image, 10, 1, 24, 0);
    pxtest::Set(image, 0, 0, RGB(200, 200, 200));
    EXPECT_FALSE(image.BlendEdges(0, 0, 100, 100));
    EXPECT_TRUE(image.BlendEdges(50, 0, 100, 0));
    EXPECT_EQ(Colour(image, 0, 0), RGB(100, 100, 100)) << "outermost pair with weight 50";
    EXPECT_EQ(Colour(image, 9, 0), RGB(100, 100, 100));

    // Key-colour pixels are left alone.
    CImage keyed;
    pxtest::Make(keyed, 4, 1, 24, RGB(0, 255, 0));
    pxtest::Set(keyed, 3, 0, RGB(0, 0, 0));
    keyed.MakeTransparent(0, 255, 0, true, false);
    EXPECT_TRUE(keyed.BlendEdges(50, 0, 100, 0));
    EXPECT_EQ(Colour(keyed, 3, 0), RGB(0, 0, 0));
}

TEST(ToneOperations, CountingPremultiplyingAndReplayingEdits)
{
    CImage image;
    pxtest::Make(image, 3, 2, 32, RGB(10, 20, 30), 128);
    pxtest::Set(image, 0, 0, RGB(1, 2, 3), 255);
    EXPECT_EQ(image.CountNumPixelsWithColor(RGB(10, 20, 30)), 5);
    image.PrepareRGBForAlphaBlend();
    EXPECT_EQ(Colour(image, 1, 1), RGB(5, 10, 15));
    EXPECT_EQ(Alpha(image, 1, 1), 128);
    EXPECT_EQ(Colour(image, 0, 0), RGB(1, 2, 3));

    CImage edited;
    pxtest::Make(edited, 2, 1, 24, RGB(0, 0, 0));
    pxtest::Set(edited, 1, 0, RGB(255, 255, 255));
    CImageEditState state;
    state.FlipHorizontal();
    state.Invert();
    state.SetBrightness(5);
    edited.ApplyImageEdits(state);
    EXPECT_EQ(Colour(edited, 0, 0), RGB(0, 0, 0)) << "flipped (white to the left), brightened, inverted";
    EXPECT_EQ(Colour(edited, 1, 0), RGB(250, 250, 250));
    EXPECT_TRUE(edited.ImageEditState().IsUnedited()) << "the image's own edit state is restored";
}
