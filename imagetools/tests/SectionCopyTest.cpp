// Section copies, transparent and run copies, fills and drawing a section.
// The sweeps move sections across every edge of both pictures and compare
// with a plain translation; run under the sanitizer build they also show that
// nothing outside either buffer is read or written.
#include "imagetools/CImage.h"

#include "PixelTestHelpers.h"
#include "platform/win32/winuser.h"

#include <gtest/gtest.h>

#include <vector>

using pxtest::Alpha;
using pxtest::Colour;

namespace
{
struct Snapshot
{
    int w = 0, h = 0;
    std::vector<COLORREF> colours;
    std::vector<int> alphas;
};

Snapshot Take(const CImage& image)
{
    Snapshot s{image.Width(), image.Height(), {}, {}};
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x)
        {
            s.colours.push_back(Colour(image, x, y));
            s.alphas.push_back(Alpha(image, x, y));
        }
    return s;
}

// The destination after a copy of the source rectangle to (x, y): a translation of every
// source pixel inside both the rectangle and the source onto the destination.
Snapshot Translated(const Snapshot& dest, const Snapshot& source, const RECT& r, int x, int y, bool copyAlpha)
{
    Snapshot out = dest;
    for (int sy = std::max<int>(r.top, 0); sy <= std::min<int>(r.bottom, source.h - 1); ++sy)
        for (int sx = std::max<int>(r.left, 0); sx <= std::min<int>(r.right, source.w - 1); ++sx)
        {
            const int dx = x + sx - r.left, dy = y + sy - r.top;
            if (dx < 0 || dy < 0 || dx >= dest.w || dy >= dest.h)
                continue;
            out.colours[dy * dest.w + dx] = source.colours[sy * source.w + sx];
            if (copyAlpha)
                out.alphas[dy * dest.w + dx] = source.alphas[sy * source.w + sx];
        }
    return out;
}

void ExpectSame(const Snapshot& a, const Snapshot& b, const std::string& what)
{
    ASSERT_EQ(a.colours.size(), b.colours.size()) << what;
    for (size_t i = 0; i < a.colours.size(); ++i)
    {
        ASSERT_EQ(a.colours[i], b.colours[i]) << what << " pixel " << i % a.w << "," << i / a.w;
        ASSERT_EQ(a.alphas[i], b.alphas[i]) << what << " alpha " << i % a.w << "," << i / a.w;
    }
}

const RECT kSourceRects[] = {{0, 0, 5, 3}, {-2, -3, 3, 1}, {2, 1, 9, 8}, {-4, 2, 12, 2}, {5, 3, 5, 3}};
}

TEST(SectionCopy, PairingRectangles)
{
    CImage dest, source;
    pxtest::Make(dest, 10, 10, 24);
    pxtest::Make(source, 10, 10, 24);
    RECT d{-3, 0, 6, 9}, s{0, 0, 9, 9};
    dest.ValidateRects(d, source, s);
    EXPECT_EQ(d.left, 0);
    EXPECT_EQ(s.left, 3);
    EXPECT_EQ(d.right - d.left, 6);
    EXPECT_EQ(s.right - s.left, 6);

    CImage empty;
    RECT e{0, 0, 3, 3}, f{0, 0, 3, 3};
    empty.ValidateRects(e, source, f);
    EXPECT_LT(e.right, e.left);
    EXPECT_LT(f.right, f.left);
}

TEST(SectionCopy, CopiesAreClippedAtEveryEdge)
{
    struct Depths
    {
        int dest, source;
    };
    for (const Depths depths : {Depths{24, 24}, Depths{32, 24}, Depths{24, 32}, Depths{32, 32}})
        for (const RECT& r : kSourceRects)
            for (int y = -6; y <= 7; ++y)
                for (int x = -8; x <= 9; ++x)
                {
                    CImage dest, source;
                    pxtest::Make(dest, 7, 5, depths.dest, RGB(1, 2, 3), 77);
                    pxtest::Make(source, 6, 4, depths.source, 0, 200);
                    pxtest::Pattern(source);
                    const Snapshot before = Take(dest);
                    const bool copied = dest.CopySection(&source, r, x, y, 100, false);
                    const Snapshot expected =
                        Translated(before, Take(source), r, x, y, depths.dest == 32 && depths.source == 32);
                    ExpectSame(Take(dest), expected,
                               "copy " + std::to_string(depths.dest) + "<-" + std::to_string(depths.source) +
                                   " at " + std::to_string(x) + "," + std::to_string(y));
                    if (!copied)
                        ExpectSame(Take(dest), before, "refused copy changes nothing");
                }
}

TEST(SectionCopy, BlendsAndMixedDepths)
{
    CImage dest, source;
    pxtest::Make(dest, 2, 1, 32, RGB(100, 100, 100), 50);
    pxtest::Make(source, 2, 1, 24, RGB(200, 0, 0));
    const RECT all{0, 0, 1, 0};
    EXPECT_TRUE(dest.CopySection(&source, all, 0, 0, 100, false));
    EXPECT_EQ(Colour(dest, 0, 0), RGB(200, 0, 0));
    EXPECT_EQ(Alpha(dest, 0, 0), 50) << "the destination's fourth byte stays";
    EXPECT_TRUE(dest.CopySection(&source, all, 0, 0, 50, false));
    EXPECT_EQ(Colour(dest, 1, 0), RGB(200, 0, 0));

    CImage plain;
    pxtest::Make(plain, 2, 1, 24, RGB(100, 100, 100));
    EXPECT_TRUE(plain.CopySection(&source, all, 0, 0, 50, false));
    EXPECT_EQ(Colour(plain, 0, 0), RGB(150, 50, 50));
    CImage untouched;
    pxtest::Make(untouched, 2, 1, 24, RGB(100, 100, 100));
    EXPECT_TRUE(untouched.CopySection(&source, all, 0, 0, -5, false));
    EXPECT_EQ(Colour(untouched, 0, 0), RGB(100, 100, 100));
    EXPECT_TRUE(untouched.Dirty());

    CImage eight;
    ASSERT_TRUE(eight.SetSize(4, 4, 8, true));
    EXPECT_FALSE(plain.CopySection(&eight, all, 0, 0, 100, false)) << "8-bit pixels have no three colour bytes";
    EXPECT_FALSE(plain.CopySection(nullptr, all, 0, 0, 100, false));
}

TEST(SectionCopy, CuttingASectionOut)
{
    CImage image;
    pxtest::Make(image, 5, 4, 24);
    pxtest::Pattern(image);
    image.SetFileName("/tmp/pic.png");
    // Rows of the rectangle are buffer rows (from the picture's bottom).
    CImage* cut = image.CopySection(RECT{1, 0, 3, 1});
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->Width(), 3);
    EXPECT_EQ(cut->Height(), 2);
    EXPECT_STREQ(cut->FileName(), "/tmp/pic.png");
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(Colour(*cut, x, y), Colour(image, x + 1, y + 2));
    delete cut;
    EXPECT_EQ(image.CopySection(RECT{1, 0, 5, 1}), nullptr);
    EXPECT_EQ(image.CopySection(RECT{-1, 0, 2, 1}), nullptr);
    EXPECT_EQ(image.CopySection(RECT{3, 0, 2, 1}), nullptr);
}

TEST(TransparentCopy, KeyColourRunsAreClippedAtEveryEdge)
{
    for (const int depth : {24, 32})
        for (const RECT& r : kSourceRects)
            for (int y = -6; y <= 7; ++y)
                for (int x = -8; x <= 9; ++x)
                {
                    CImage dest, source;
                    pxtest::Make(dest, 7, 5, depth, RGB(1, 2, 3), 77);
                    pxtest::Make(source, 6, 4, 24);
                    pxtest::Pattern(source);
                    const Snapshot before = Take(dest);
                    const bool ok = dest.CopySectionTransparent(&source, r, x, y, RGB(250, 250, 250), true, true, false);
                    // The position is clipped into the rectangle first; what remains must lie in the source.
                    const RECT q{r.left + std::max(0, -x), r.top + std::max(0, -y), r.right, r.bottom};
                    const bool refused = y >= 5 || q.left < 0 || q.top < 0 || std::min<LONG>(q.right, 5) < q.left ||
                                         std::min<LONG>(q.bottom, 3) < q.top;
                    EXPECT_EQ(ok, !refused) << x << "," << y;
                    if (refused)
                        ExpectSame(Take(dest), before, "refused");
                    else
                        ExpectSame(Take(dest), Translated(before, Take(source), r, x, y, false),
                                   "transparent copy at " + std::to_string(x) + "," + std::to_string(y));
                }
}

TEST(TransparentCopy, RunKindsOpacityAndInversion)
{
    CImage source;
    pxtest::Make(source, 3, 1, 32, RGB(200, 200, 200), 255);
    pxtest::Set(source, 1, 0, RGB(200, 200, 200), 0);
    pxtest::Set(source, 2, 0, RGB(200, 200, 200), 64);
    ASSERT_TRUE(source.CreateAlphaChannelRLETable());
    const RECT all{0, 0, 2, 0};
    const SIZE size{3, 1};
    CImage dest;
    pxtest::Make(dest, 3, 1, 32, RGB(0, 0, 0), 9);
    auto copy = [&](unsigned char opacity, bool invert) {
        return CImage::CopySectionBufferToBufferTransparent(
            source.Buffer(), dest.Buffer(), 0, 0, size, size, 4, 4, static_cast<int>(source.WidthBytes()),
            static_cast<int>(dest.WidthBytes()), source.SkipColorRLEData(), source.NumSkipColorRLERows(), true, all, 0,
            0, 0, true, true, opacity, invert);
    };
    EXPECT_TRUE(copy(0, false));
    EXPECT_EQ(Colour(dest, 0, 0), 0u) << "opacity 0 writes nothing";
    EXPECT_TRUE(copy(255, false));
    EXPECT_EQ(Colour(dest, 0, 0), RGB(200, 200, 200));
    EXPECT_EQ(Alpha(dest, 0, 0), 255) << "same pixel sizes copy the run byte for byte";
    EXPECT_EQ(Colour(dest, 1, 0), 0u) << "kind 0 is skipped";
    EXPECT_EQ(Colour(dest, 2, 0), RGB(50, 50, 50)) << "kind 2 blended: (64 x 200) >> 8";
    EXPECT_EQ(Alpha(dest, 2, 0), 9);

    pxtest::Make(dest, 3, 1, 32, RGB(0, 0, 0), 9);
    EXPECT_TRUE(copy(255, true));
    EXPECT_EQ(Colour(dest, 0, 0), 0u) << "kind 1 is skipped with invert";
    EXPECT_EQ(Colour(dest, 1, 0), RGB(200, 200, 200)) << "kind 0 is copied with invert";
    EXPECT_EQ(Colour(dest, 2, 0), RGB(149, 149, 149)) << "kind 2 with 255 - alpha: (191 x 200) >> 8";

    pxtest::Make(dest, 3, 1, 32, RGB(0, 0, 0), 9);
    EXPECT_TRUE(copy(128, false));
    EXPECT_EQ(Colour(dest, 0, 0), RGB(100, 100, 100)) << "[128][200] = 100";
    EXPECT_EQ(Alpha(dest, 0, 0), 255) << "the source alpha with four-byte pixels";
}

TEST(RunCopy, SectionsOfRunsAreClippedToBothPictures)
{
    for (const RECT& r : kSourceRects)
        for (int y = 0; y <= 4; ++y)
            for (int x = 0; x <= 6; ++x)
            {
                CImage dest, source;
                pxtest::Make(dest, 7, 5, 24, RGB(1, 2, 3));
                pxtest::Make(source, 6, 4, 24);
                pxtest::Pattern(source);
                source.CreateSkipColorRLETable(RGB(250, 250, 250));
                const int w = std::min<int>(r.right, 5) - r.left + 1, h = r.bottom - r.top + 1;
                RECT d{x, y, x + w - 1, y + h - 1};
                const Snapshot before = Take(dest);
                source.CopySectionRLE(d, r, dest);
                const bool inside = d.right < 7 && d.bottom < 5;
                const RECT clipped{std::max<LONG>(r.left, 0), r.top, r.right, r.bottom};
                const int dx = x + (clipped.left - r.left);
                ExpectSame(Take(dest),
                           inside ? Translated(before, Take(source), clipped, dx, y, false) : before,
                           "run copy at " + std::to_string(x) + "," + std::to_string(y));
            }
}

TEST(Fills, BuffersRectanglesAndAlphaValues)
{
    CImage image;
    pxtest::Make(image, 4, 3, 24, RGB(0, 0, 0));
    image.FillWithColor(RGB(255, 255, 255), RECT{1, 1, 2, 1}, 0, true);
    EXPECT_EQ(Colour(image, 1, 1), 0u) << "alpha 0 does nothing";
    image.FillWithColor(RGB(255, 255, 255), RECT{1, 1, 2, 1}, 128, true);
    EXPECT_EQ(Colour(image, 1, 1), RGB(127, 127, 127));
    EXPECT_EQ(Colour(image, 0, 1), 0u);
    image.FillWithColor(RGB(9, 9, 9), RECT{-5, -5, 50, 50}, 255, true);
    EXPECT_EQ(Colour(image, 3, 2), RGB(9, 9, 9));

    CImage around;
    pxtest::Make(around, 4, 3, 32, RGB(0, 0, 0), 33);
    around.FillWithColor(RGB(255, 0, 0), RECT{0, 0, 3, 2}, 255, false);
    EXPECT_EQ(around.CountNumPixelsWithColor(RGB(255, 0, 0)), 0) << "the whole picture excludes everything";
    around.FillWithColor(RGB(255, 0, 0), RECT{1, 1, 2, 1}, 255, false);
    EXPECT_EQ(around.CountNumPixelsWithColor(RGB(255, 0, 0)), 10);
    EXPECT_EQ(Colour(around, 1, 1), 0u);
    EXPECT_EQ(Alpha(around, 0, 0), 33);

    CImage byAlpha;
    pxtest::Make(byAlpha, 3, 1, 32, 0, 10);
    pxtest::Set(byAlpha, 1, 0, 0, 20);
    pxtest::Set(byAlpha, 2, 0, 0, 30);
    byAlpha.FillWithColorByAlphaValue(RGB(1, 1, 1), nullptr, 20, static_cast<TLogicOperator>(4));
    EXPECT_EQ(byAlpha.CountNumPixelsWithColor(RGB(1, 1, 1)), 0);
    byAlpha.FillWithColorByAlphaValue(RGB(1, 1, 1), nullptr, 20, kLogicGreater);
    EXPECT_EQ(Colour(byAlpha, 2, 0), RGB(1, 1, 1));
    byAlpha.FillWithColorByAlphaValue(RGB(2, 2, 2), nullptr, 20, kLogicNotEqual);
    EXPECT_EQ(Colour(byAlpha, 0, 0), RGB(2, 2, 2));
    EXPECT_EQ(Colour(byAlpha, 1, 0), 0u);
    EXPECT_EQ(Alpha(byAlpha, 2, 0), 30);

    BITMAPINFOHEADER h{};
    h.biWidth = 1;
    h.biBitCount = 24;
    EXPECT_EQ(GetImageRowWidthBytes(h), 4);
    h.biWidth = 5;
    h.biBitCount = 32;
    EXPECT_EQ(GetImageRowWidthBytes(h), 20);
}

TEST(DrawingSections, IntoAMemoryContext)
{
    CImage image;
    pxtest::Make(image, 4, 3, 24, RGB(10, 20, 30));
    pxtest::Set(image, 0, 0, RGB(255, 0, 255));
    EXPECT_FALSE(image.DrawSection(nullptr, RECT{0, 0, 3, 2}, RECT{4, 0, 5, 2}));
    EXPECT_EQ(image.ErrorCode(), 0);
    EXPECT_FALSE(image.DrawSection(nullptr, RECT{0, 0, 3, 2}, RECT{0, 0, 3, 2}));
    EXPECT_EQ(image.ErrorCode(), 10);

    CImage target;
    pxtest::Make(target, 6, 5, 24, RGB(0, 200, 0));
    HDC dc = target.GetDCForDrawing();
    ASSERT_NE(dc, nullptr);
    EXPECT_TRUE(image.DrawSection(dc, RECT{1, 1, 4, 3}, RECT{0, 0, 3, 2}));
    EXPECT_EQ(Colour(target, 1, 1), RGB(255, 0, 255));
    EXPECT_EQ(Colour(target, 4, 3), RGB(10, 20, 30));
    EXPECT_EQ(Colour(target, 0, 0), RGB(0, 200, 0));

    // Through the key-colour mask the key pixels leave the target as it was.
    target.ClearToColor(RGB(0, 200, 0), false);
    image.MakeTransparent(255, 0, 255, true, false);
    EXPECT_TRUE(image.DrawSection(dc, RECT{1, 1, 4, 3}, RECT{0, 0, 3, 2}));
    EXPECT_EQ(Colour(target, 1, 1), RGB(0, 200, 0));
    EXPECT_EQ(Colour(target, 2, 1), RGB(10, 20, 30));

    // Through runs: see-through runs are skipped, partly transparent ones blended.
    CImage runs;
    pxtest::Make(runs, 3, 1, 32, RGB(255, 255, 255), 255);
    pxtest::Set(runs, 1, 0, RGB(255, 255, 255), 0);
    pxtest::Set(runs, 2, 0, RGB(255, 255, 255), 102);
    runs.CreateAlphaChannelRLETable();
    target.ClearToColor(RGB(0, 0, 0), false);
    EXPECT_TRUE(runs.DrawSection(dc, RECT{0, 0, 2, 0}, RECT{0, 0, 2, 0}));
    EXPECT_EQ(Colour(target, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(Colour(target, 1, 0), 0u);
    EXPECT_EQ(Colour(target, 2, 0), RGB(102, 102, 102));
    target.ReleaseDrawingDC();
}

TEST(DrawingSections, TextOnAPicture)
{
    ::LOGFONTA log{};
    log.lfHeight = -14;
    HFONT font = ::CreateFontIndirectA(&log);
    CImage image;
    pxtest::Make(image, 60, 20, 24, RGB(255, 255, 255));
    EXPECT_TRUE(image.DrawTextA("Ab", 2, 2, font, RGB(0, 0, 255)));
    int drawn = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x)
            drawn += Colour(image, x, y) != RGB(255, 255, 255);
    EXPECT_GT(drawn, 10);
    SIZE size{};
    EXPECT_TRUE(image.GetTextExtent("Ab", 2, font, &size));
    EXPECT_GT(size.cx, 5);
    EXPECT_GT(size.cy, 10);
    EXPECT_FALSE(image.DrawTextA("Ab", 2, 2, nullptr, 0));
    // A copy keeps its pixels in plain memory; text is drawn there too.
    CImage copy(image);
    EXPECT_TRUE(copy.DrawTextA("Ab", 30, 2, font, RGB(0, 0, 255)));
    int more = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 30; x < 60; ++x)
            more += Colour(copy, x, y) != RGB(255, 255, 255);
    EXPECT_GT(more, 10);
    ::DeleteObject(font);
}
