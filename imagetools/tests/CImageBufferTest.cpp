#include "imagetools/CColorTable.h"
#include "imagetools/CImageBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// Sets a pixel of a 24/32-bit buffer at buffer row r, column x.
void Put(CImageBuffer& b, int r, int x, unsigned char blue, unsigned char green, unsigned char red,
         unsigned char alpha = 255)
{
    unsigned char* p = b.Buffer() + static_cast<size_t>(r) * b.WidthBytes() + static_cast<size_t>(x) * b.BytesPerPixel();
    p[0] = blue;
    p[1] = green;
    p[2] = red;
    if (b.BytesPerPixel() == 4)
        p[3] = alpha;
}

std::vector<std::pair<int, int>> Runs(const CImageBuffer& b, int row)
{
    std::vector<std::pair<int, int>> out;
    const CSkipColorRLERow& r = b.SkipColorRLEData()[row];
    for (unsigned i = 0; i < r.GetCount(); ++i)
        out.push_back({r[i].length, r[i].kind});
    return out;
}
}

TEST(CImageBuffer, EmptyBufferHasNoHeaderAndIsInvalid)
{
    CImageBuffer b;
    EXPECT_EQ(b.Width(), 0);
    EXPECT_EQ(b.Height(), 0);
    EXPECT_EQ(b.BitsPerPixel(), 0);
    EXPECT_FALSE(b.IsValid());
    EXPECT_EQ(b.BMI(), nullptr);
}

TEST(CImageBuffer, StrideAndImageSizeFollowTheRowPadding)
{
    struct Case
    {
        int width, height, bits;
        unsigned stride, size;
    };
    const Case cases[] = {{100, 50, 24, 300, 15000}, {101, 50, 24, 304, 15200}, {3, 2, 24, 12, 24},
                          {5, 1, 32, 20, 20},        {9, 2, 1, 4, 8},           {10, 3, 8, 12, 36}};
    for (const Case& c : cases)
    {
        CImageBuffer b;
        ASSERT_TRUE(b.SetSize(c.width, c.height, c.bits, false)) << c.width << "x" << c.height;
        EXPECT_EQ(b.WidthBytes(), c.stride) << c.width << "x" << c.bits;
        EXPECT_EQ(b.BufferSize(), c.size) << c.width << "x" << c.bits;
        EXPECT_TRUE(b.IsValid() || c.bits < 8);
    }
}

TEST(CImageBuffer, ResizingToTheSameByteSizeKeepsPlainMemoryButRemakesASection)
{
    CImageBuffer plain;
    ASSERT_TRUE(plain.SetSize(100, 40, 24, false));
    std::memset(plain.Buffer(), 7, plain.BufferSize());
    unsigned char* before = plain.Buffer();
    ASSERT_TRUE(plain.SetSize(40, 100, 24, false));
    EXPECT_EQ(plain.Buffer(), before);
    EXPECT_EQ(plain.Bitmap(), nullptr);
    EXPECT_EQ(plain.Buffer()[0], 0) << "reused bytes are zeroed";
    EXPECT_EQ(plain.Width(), 40);
    EXPECT_EQ(plain.Height(), 100);

    CImageBuffer section;
    ASSERT_TRUE(section.SetSize(100, 40, 24, true));
    HBITMAP firstSection = section.Bitmap();
    ASSERT_NE(firstSection, nullptr);
    ASSERT_TRUE(section.SetSize(40, 100, 24, true));
    EXPECT_NE(section.Bitmap(), nullptr);
    EXPECT_TRUE(section.IsValid());
    EXPECT_EQ(section.WidthBytes(), 120u);
}

TEST(CImageBuffer, ZeroSizeFailsAndReleasesEverything)
{
    CImageBuffer b;
    ASSERT_TRUE(b.SetSize(10, 10, 24, true));
    EXPECT_FALSE(b.SetSize(0, 10, 24, true));
    EXPECT_EQ(b.BMI(), nullptr);
    EXPECT_EQ(b.Buffer(), nullptr);
    EXPECT_FALSE(b.IsValid());
}

TEST(CImageBuffer, ClearToColorSetsColourAndAlphaAsAsked)
{
    CImageBuffer b;
    ASSERT_TRUE(b.SetSize(3, 2, 32, false));
    std::memset(b.Buffer(), 0x55, b.BufferSize());
    b.ClearToColor(255, 0, 0, false);
    EXPECT_EQ(b.Buffer()[0], 0);
    EXPECT_EQ(b.Buffer()[2], 255);
    EXPECT_EQ(b.Buffer()[3], 0x55) << "alpha kept";
    b.ClearToColor(255, 0, 0, true);
    EXPECT_EQ(b.Buffer()[3], 0) << "alpha cleared";

    CImageBuffer grey;
    ASSERT_TRUE(grey.SetSize(3, 2, 24, false));
    grey.ClearToColor(128, 128, 128, false);
    for (unsigned i = 0; i < grey.BufferSize(); ++i)
        ASSERT_EQ(grey.Buffer()[i], 128) << "padding bytes too, at " << i;
}

TEST(CImageBuffer, RectanglesInPictureRowsBecomeBufferRowsAndAreClamped)
{
    CImageBuffer b;
    ASSERT_TRUE(b.SetSize(10, 10, 24, false));
    RECT r{0, 0, 3, 2};
    b.TranslateRect(r);
    EXPECT_EQ(r.top, 7);
    EXPECT_EQ(r.bottom, 9);
    RECT wide{-5, -2, 40, 30};
    b.ValidateRect(wide);
    EXPECT_EQ(wide.left, 0);
    EXPECT_EQ(wide.top, 0);
    EXPECT_EQ(wide.right, 9);
    EXPECT_EQ(wide.bottom, 9);

    CImageBuffer alpha;
    ASSERT_TRUE(alpha.SetSize(4, 4, 32, false));
    RECT area{1, 0, 2, 0}; // top picture row, two pixels
    alpha.ClearAlphaValues(200, &area);
    const unsigned char* topRow = alpha.Buffer() + 3 * alpha.WidthBytes();
    EXPECT_EQ(topRow[0 * 4 + 3], 0);
    EXPECT_EQ(topRow[1 * 4 + 3], 200);
    EXPECT_EQ(topRow[2 * 4 + 3], 200);
    EXPECT_EQ(topRow[3 * 4 + 3], 0);
    EXPECT_EQ(alpha.Buffer()[1 * 4 + 3], 0) << "bottom row untouched";
}

TEST(CImageBuffer, RunTablesByAlphaAndBySkipColour)
{
    CImageBuffer a;
    ASSERT_TRUE(a.SetSize(5, 1, 32, false));
    const unsigned char alphas[5] = {0, 0, 255, 128, 128};
    for (int x = 0; x < 5; ++x)
        Put(a, 0, x, 1, 2, 3, alphas[x]);
    ASSERT_TRUE(a.CreateRLETable(0, true));
    EXPECT_EQ(Runs(a, 0), (std::vector<std::pair<int, int>>{{2, 0}, {1, 1}, {2, 2}}));

    CImageBuffer k;
    ASSERT_TRUE(k.SetSize(3, 1, 24, false));
    Put(k, 0, 0, 255, 0, 255);
    Put(k, 0, 1, 255, 0, 255);
    Put(k, 0, 2, 255, 255, 255);
    ASSERT_TRUE(k.CreateRLETable(RGB(255, 0, 255), false));
    EXPECT_EQ(Runs(k, 0), (std::vector<std::pair<int, int>>{{2, 0}, {1, 1}}));

    // A copy carries its own run table.
    CImageBuffer copy(k);
    ASSERT_EQ(copy.NumSkipColorRLERows(), 1);
    EXPECT_EQ(Runs(copy, 0), Runs(k, 0));
    EXPECT_NE(copy.SkipColorRLEData(), k.SkipColorRLEData());

    CImageBuffer eight;
    ASSERT_TRUE(eight.SetSize(4, 2, 8, false));
    EXPECT_FALSE(eight.CreateRLETable(0, true));
    EXPECT_EQ(eight.NumSkipColorRLERows(), 2);
    EXPECT_EQ(eight.SkipColorRLEData()[0].GetCount(), 0u);
}

TEST(CImageBuffer, CopyPointersLeavesExactlyOneOwner)
{
    auto* source = new CImageBuffer();
    ASSERT_TRUE(source->SetSize(8, 8, 24, true));
    source->Buffer()[0] = 42;
    CImageBuffer target;
    source->SetDeleteBuffersFlag(false);
    target.CopyPointers(source);
    delete source; // must not free the adopted pixels
    ASSERT_TRUE(target.IsValid());
    EXPECT_EQ(target.Buffer()[0], 42);
    EXPECT_EQ(target.Width(), 8);
}

TEST(CImageBuffer, ShallowViewNeverFreesTheCallersPixels)
{
    std::vector<unsigned char> pixels(16 * 4, 9);
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = 4;
    h.biHeight = 4;
    h.biPlanes = 1;
    h.biBitCount = 32;
    {
        CImageBuffer view;
        ASSERT_TRUE(view.InitializeShallowFromBuffer(h, pixels.data(), 16));
        EXPECT_TRUE(view.IsValid());
        EXPECT_EQ(view.WidthBytes(), 16u);
        EXPECT_FALSE(view.DeletesBuffers());
    }
    EXPECT_EQ(pixels[5], 9);
}

TEST(CImageBuffer, FillColorTableCollectsEveryPixelColour)
{
    CImageBuffer b;
    ASSERT_TRUE(b.SetSize(2, 2, 32, false));
    Put(b, 0, 0, 0, 0, 255);
    Put(b, 0, 1, 0, 0, 255);
    Put(b, 1, 0, 255, 255, 255);
    Put(b, 1, 1, 10, 20, 30);
    CColorTable table;
    b.FillColorTable(&table);
    EXPECT_EQ(table.NumColors(), 3u);
    EXPECT_TRUE(table.ColorIsInTable(RGB(255, 0, 0)));
    EXPECT_TRUE(table.ColorIsInTable(RGB(30, 20, 10)));
}

TEST(BlendTable, HoldsTheProductOverTwoHundredFiftySix)
{
    EXPECT_EQ(AlphaBlendTable[255][255], 254);
    EXPECT_EQ(AlphaBlendTable[128][255], 127);
    EXPECT_EQ(AlphaBlendTable[0][200], 0);
    EXPECT_EQ(AlphaBlendTable[17][33], (17 * 33) >> 8);
}
