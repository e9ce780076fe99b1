// Mapping modes, shapes painted without smoothing, flood fills, geometric
// pens, palettes and stored DIB layouts (run-length, core headers, bit fields).
#include "Win32TestSupport.h"

#include "platform/win32/dib.h"
#include "platform/win32/winuser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

namespace
{
BITMAPINFOHEADER Header(int width, int height, int bits, DWORD compression)
{
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(bits);
    h.biCompression = compression;
    return h;
}

// A 24-bit top-down DIB section selected into a memory DC, filled black.
struct Picture
{
    Picture(int w, int h) : width(w), height(h)
    {
        BITMAPINFO info{};
        info.bmiHeader = Header(w, -h, 24, BI_RGB);
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        old = SelectObject(dc, bitmap);
        stride = ((w * 24 + 31) / 32) * 4;
    }
    ~Picture()
    {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    COLORREF At(int x, int y) const
    {
        const BYTE* p = static_cast<const BYTE*>(bits) + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 3;
        return RGB(p[2], p[1], p[0]);
    }
    int Count(COLORREF c) const
    {
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                n += At(x, y) == c ? 1 : 0;
        return n;
    }
    std::set<COLORREF> Colours() const
    {
        std::set<COLORREF> all;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                all.insert(At(x, y));
        return all;
    }
    int width, height, stride = 0;
    void* bits = nullptr;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
};

struct Selected
{
    Selected(HDC d, HGDIOBJ o) : dc(d), object(o), old(SelectObject(d, o)) {}
    ~Selected()
    {
        SelectObject(dc, old);
        DeleteObject(object);
    }
    HDC dc;
    HGDIOBJ object;
    HGDIOBJ old;
};
}

TEST(GdiMapping, AnisotropicExtentsScaleCoordinatesAndShapes)
{
    Picture p(40, 40);
    SetMapMode(p.dc, MM_ANISOTROPIC);
    ASSERT_TRUE(SetWindowExtEx(p.dc, 100, 100, nullptr));
    ASSERT_TRUE(SetViewportExtEx(p.dc, 20, 40, nullptr));
    POINT pts[2] = {{100, 100}, {50, -25}};
    ASSERT_TRUE(LPtoDP(p.dc, pts, 2));
    EXPECT_EQ(pts[0].x, 20);
    EXPECT_EQ(pts[0].y, 40);
    EXPECT_EQ(pts[1].x, 10);
    EXPECT_EQ(pts[1].y, -10);
    ASSERT_TRUE(DPtoLP(p.dc, pts, 2));
    EXPECT_EQ(pts[1].x, 50);
    EXPECT_EQ(pts[1].y, -25);

    // A rectangle of logical 0..51 covers device pixels 0..9 by 0..19 and no more.
    Selected brush(p.dc, CreateSolidBrush(RGB(0, 0, 255)));
    Selected pen(p.dc, CreatePen(PS_SOLID, 1, RGB(0, 0, 255)));
    ASSERT_TRUE(Rectangle(p.dc, 0, 0, 51, 51));
    EXPECT_EQ(p.At(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(p.At(9, 19), RGB(0, 0, 255));
    EXPECT_EQ(p.At(10, 5), RGB(0, 0, 0));
    EXPECT_EQ(p.At(5, 20), RGB(0, 0, 0));

    // Extents count only in the scalable modes; text mode drops them.
    SetMapMode(p.dc, MM_TEXT);
    SIZE ext{};
    ASSERT_TRUE(GetWindowExtEx(p.dc, &ext));
    EXPECT_EQ(ext.cx, 1);
    EXPECT_FALSE(SetMapMode(p.dc, 99));

    // Isotropic mode keeps units square: the smaller scale wins.
    SetMapMode(p.dc, MM_ISOTROPIC);
    SetWindowExtEx(p.dc, 10, 10, nullptr);
    SetViewportExtEx(p.dc, 40, 20, nullptr);
    POINT q{10, 10};
    LPtoDP(p.dc, &q, 1);
    EXPECT_EQ(q.x, 20);
    EXPECT_EQ(q.y, 20);
}

TEST(GdiShapes, FillsAreUnsmoothedAndXorTwiceRestores)
{
    struct Case
    {
        const char* name;
        BOOL (*draw)(HDC);
    };
    const Case cases[] = {
        {"ellipse", [](HDC dc) { return Ellipse(dc, 3, 4, 37, 31); }},
        {"round rectangle", [](HDC dc) { return RoundRect(dc, 2, 2, 38, 30, 12, 9); }},
        {"pie", [](HDC dc) { return Pie(dc, 2, 2, 38, 38, 38, 20, 20, 2); }},
        {"chord", [](HDC dc) { return Chord(dc, 2, 2, 38, 38, 2, 20, 38, 20); }},
        {"polygon", [](HDC dc) {
             const POINT star[5] = {{20, 1}, {32, 38}, {1, 14}, {39, 14}, {8, 38}};
             return Polygon(dc, star, 5);
         }},
    };
    for (const Case& c : cases)
    {
        Picture p(40, 40);
        Selected brush(p.dc, CreateSolidBrush(RGB(200, 100, 50)));
        Selected pen(p.dc, CreatePen(PS_SOLID, 1, RGB(10, 250, 30)));
        ASSERT_TRUE(c.draw(p.dc)) << c.name;
        // Brush, pen and background only: no blended edge pixels.
        EXPECT_EQ(p.Colours(), (std::set<COLORREF>{RGB(0, 0, 0), RGB(200, 100, 50), RGB(10, 250, 30)})) << c.name;

        Picture q(40, 40);
        Selected xorBrush(q.dc, CreateSolidBrush(RGB(200, 100, 50)));
        Selected xorPen(q.dc, CreatePen(PS_SOLID, 1, RGB(10, 250, 30)));
        SetROP2(q.dc, R2_XORPEN);
        ASSERT_TRUE(c.draw(q.dc)) << c.name;
        EXPECT_GT(q.Count(RGB(200, 100, 50)), 100) << c.name;
        ASSERT_TRUE(c.draw(q.dc)) << c.name;
        EXPECT_EQ(q.Count(RGB(0, 0, 0)), 40 * 40) << c.name << ": drawing twice with XOR restores every pixel";
    }
}

TEST(GdiShapes, PolygonFillModesDecideTheInnerPentagon)
{
    const POINT star[5] = {{20, 1}, {32, 38}, {1, 14}, {39, 14}, {8, 38}};
    for (int mode : {ALTERNATE, WINDING})
    {
        Picture p(40, 40);
        Selected brush(p.dc, CreateSolidBrush(RGB(255, 255, 255)));
        Selected pen(p.dc, CreatePen(PS_NULL, 0, 0));
        EXPECT_NE(SetPolyFillMode(p.dc, mode), 0);
        EXPECT_EQ(GetPolyFillMode(p.dc), mode);
        ASSERT_TRUE(Polygon(p.dc, star, 5));
        EXPECT_EQ(p.At(20, 22), mode == WINDING ? RGB(255, 255, 255) : RGB(0, 0, 0)) << mode;
        EXPECT_EQ(p.At(20, 6), RGB(255, 255, 255)) << mode;
    }
}

TEST(GdiShapes, ArcsAndCurvesStrokeOnlyTheirOutline)
{
    Picture p(40, 40);
    Selected pen(p.dc, CreatePen(PS_SOLID, 1, RGB(255, 0, 0)));
    // The upper half of a circle, counter-clockwise from the right to the left.
    ASSERT_TRUE(Arc(p.dc, 0, 0, 40, 40, 40, 20, 0, 20));
    int top = 0, bottom = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            if (p.At(x, y) == RGB(255, 0, 0))
                ++(y < 3 ? top : (y > 24 ? bottom : top));
    EXPECT_GT(top, 5);
    EXPECT_EQ(bottom, 0) << "the lower half stays empty";
    EXPECT_EQ(p.At(20, 20), RGB(0, 0, 0));

    Picture q(40, 40);
    Selected curvePen(q.dc, CreatePen(PS_SOLID, 1, RGB(0, 255, 0)));
    const POINT curve[4] = {{0, 20}, {13, 0}, {26, 40}, {39, 20}};
    ASSERT_TRUE(PolyBezier(q.dc, curve, 4));
    EXPECT_EQ(q.At(0, 20), RGB(0, 255, 0));
    EXPECT_TRUE(q.At(19, 20) == RGB(0, 255, 0) || q.At(20, 20) == RGB(0, 255, 0)) << "the curve passes its middle";
    EXPECT_FALSE(PolyBezier(q.dc, curve, 3)) << "3n + 1 points";
}

TEST(GdiShapes, FloodFillStopsAtTheBorderOrFillsOneColour)
{
    Picture p(30, 30);
    {
        Selected pen(p.dc, CreatePen(PS_SOLID, 1, RGB(255, 255, 255)));
        Selected brush(p.dc, GetStockObject(NULL_BRUSH));
        ASSERT_TRUE(Ellipse(p.dc, 2, 2, 28, 28));
    }
    Selected red(p.dc, CreateSolidBrush(RGB(255, 0, 0)));
    ASSERT_TRUE(ExtFloodFill(p.dc, 15, 15, RGB(255, 255, 255), FLOODFILLBORDER));
    EXPECT_EQ(p.At(15, 15), RGB(255, 0, 0));
    EXPECT_EQ(p.At(0, 0), RGB(0, 0, 0)) << "outside the border";
    EXPECT_EQ(p.Count(RGB(0, 0, 0)) + p.Count(RGB(255, 0, 0)) + p.Count(RGB(255, 255, 255)), 30 * 30);
    int bx = -1, by = -1;
    for (int y = 0; y < 30 && bx < 0; ++y)
        for (int x = 0; x < 30 && bx < 0; ++x)
            if (p.At(x, y) == RGB(255, 255, 255))
                bx = x, by = y;
    ASSERT_GE(bx, 0);
    EXPECT_FALSE(ExtFloodFill(p.dc, bx, by, RGB(255, 255, 255), FLOODFILLBORDER)) << "starts on the border";

    Selected blue(p.dc, CreateSolidBrush(RGB(0, 0, 255)));
    ASSERT_TRUE(ExtFloodFill(p.dc, 0, 0, RGB(0, 0, 0), FLOODFILLSURFACE));
    EXPECT_EQ(p.At(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(p.At(29, 29), RGB(0, 0, 255));
    EXPECT_EQ(p.At(15, 15), RGB(255, 0, 0));
}

TEST(GdiPens, GeometricPensHonourTheirEndCaps)
{
    const LOGBRUSH solid{BS_SOLID, RGB(255, 255, 0), 0};
    struct Case
    {
        DWORD cap;
        bool reachesPastEnds;
    };
    for (const Case c : {Case{PS_ENDCAP_FLAT, false}, Case{PS_ENDCAP_SQUARE, true}})
    {
        Picture p(40, 20);
        HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | c.cap, 6, &solid, 0, nullptr);
        ASSERT_NE(pen, nullptr);
        EXPECT_EQ(GetObjectType(pen), OBJ_EXTPEN);
        Selected selected(p.dc, pen);
        MoveToEx(p.dc, 10, 10, nullptr);
        ASSERT_TRUE(LineTo(p.dc, 30, 10));
        EXPECT_EQ(p.At(20, 8), RGB(255, 255, 0));
        EXPECT_EQ(p.At(20, 12), RGB(255, 255, 0));
        EXPECT_EQ(p.At(8, 10) == RGB(255, 255, 0), c.reachesPastEnds) << c.cap;
        EXPECT_EQ(p.At(32, 10) == RGB(255, 255, 0), c.reachesPastEnds) << c.cap;
    }
    EXPECT_EQ(ExtCreatePen(PS_COSMETIC | PS_SOLID, 3, &solid, 0, nullptr), nullptr) << "cosmetic pens are one pixel";
    EXPECT_EQ(ExtCreatePen(PS_GEOMETRIC, 3, nullptr, 0, nullptr), nullptr);
}

TEST(GdiPalettes, TrueColourScreensKeepTheStaticColours)
{
    HPALETTE halftone = CreateHalftonePalette(nullptr);
    ASSERT_NE(halftone, nullptr);
    EXPECT_EQ(GetObjectType(halftone), OBJ_PAL);
    PALETTEENTRY e[256]{};
    ASSERT_EQ(GetPaletteEntries(halftone, 0, 256, e), 256u);
    PALETTEENTRY system[256]{};
    ASSERT_EQ(GetSystemPaletteEntries(nullptr, 0, 256, system), 256u);
    for (int i : {0, 7, 9, 246, 255})
    {
        EXPECT_EQ(e[i].peRed, system[i].peRed) << i;
        EXPECT_EQ(e[i].peGreen, system[i].peGreen) << i;
        EXPECT_EQ(e[i].peBlue, system[i].peBlue) << i;
    }
    EXPECT_EQ(system[255].peRed, 255);
    EXPECT_EQ(system[0].peRed, 0);
    EXPECT_EQ(GetPaletteEntries(halftone, 250, 20, e), 6u) << "stops at the end";

    Picture p(4, 4);
    HPALETTE old = SelectPalette(p.dc, halftone, FALSE);
    ASSERT_NE(old, nullptr) << "every context starts with the default palette";
    EXPECT_EQ(GetObjectType(old), OBJ_PAL);
    EXPECT_EQ(GetCurrentObject(p.dc, OBJ_PAL), static_cast<HGDIOBJ>(halftone));
    EXPECT_EQ(RealizePalette(p.dc), 0u);
    EXPECT_EQ(SelectPalette(p.dc, old, FALSE), halftone);
    EXPECT_EQ(SelectPalette(p.dc, reinterpret_cast<HPALETTE>(p.bitmap), FALSE), nullptr) << "not a palette";
    EXPECT_TRUE(DeleteObject(halftone));

    struct
    {
        WORD version = 0x300;
        WORD count = 2;
        PALETTEENTRY entries[2] = {{1, 2, 3, 0}, {4, 5, 6, 0}};
    } log;
    HPALETTE two = CreatePalette(reinterpret_cast<const LOGPALETTE*>(&log));
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(GetPaletteEntries(two, 0, 0, nullptr), 2u);
    DeleteObject(two);
    log.count = 0;
    EXPECT_EQ(CreatePalette(reinterpret_cast<const LOGPALETTE*>(&log)), nullptr);
}

TEST(GdiDibs, StoredLayoutsDecodeAndDamagedOnesAreRefused)
{
    // A 4 x 2 run-length 8-bit picture: bottom row red red blue blue, top row all green.
    std::vector<BYTE> rle{2, 0, 2, 1, 0, 0, 4, 2, 0, 0, 0, 1};
    std::vector<BYTE> packed(sizeof(BITMAPINFOHEADER) + 3 * sizeof(RGBQUAD));
    BITMAPINFOHEADER h = Header(4, 2, 8, BI_RLE8);
    h.biSizeImage = static_cast<DWORD>(rle.size());
    h.biClrUsed = 3;
    std::memcpy(packed.data(), &h, sizeof h);
    const RGBQUAD colours[3] = {{0, 0, 255, 0}, {255, 0, 0, 0}, {0, 255, 0, 0}};
    std::memcpy(packed.data() + sizeof h, colours, sizeof colours);
    packed.insert(packed.end(), rle.begin(), rle.end());

    pv::win32::DibView view;
    ASSERT_TRUE(pv::win32::MakeDibView(packed.data(), sizeof h + sizeof colours, packed.data() + sizeof h + sizeof colours,
                                       rle.size(), view));
    EXPECT_EQ(view.PixelAt(0, 1), RGB(255, 0, 0));
    EXPECT_EQ(view.PixelAt(3, 1), RGB(0, 0, 255));
    EXPECT_EQ(view.PixelAt(2, 0), RGB(0, 255, 0));

    // Drawn through StretchDIBits and kept as a DIB section.
    Picture p(4, 2);
    ASSERT_EQ(StretchDIBits(p.dc, 0, 0, 4, 2, 0, 0, 4, 2, packed.data() + sizeof h + sizeof colours,
                            reinterpret_cast<const BITMAPINFO*>(packed.data()), DIB_RGB_COLORS, SRCCOPY),
              2);
    EXPECT_EQ(p.At(1, 1), RGB(255, 0, 0));
    EXPECT_EQ(p.At(0, 0), RGB(0, 255, 0));
    HBITMAP section = pv::win32::CreateDIBSectionFromPackedDib(packed.data(), packed.size());
    ASSERT_NE(section, nullptr);
    BITMAPINFO out{};
    out.bmiHeader = Header(4, -2, 24, BI_RGB);
    BYTE rows[2][12]{};
    ASSERT_EQ(GetDIBits(p.dc, section, 0, 2, rows, &out, DIB_RGB_COLORS), 2);
    EXPECT_EQ(RGB(rows[1][5], rows[1][4], rows[1][3]), RGB(255, 0, 0));
    EXPECT_EQ(RGB(rows[0][2], rows[0][1], rows[0][0]), RGB(0, 255, 0));
    DeleteObject(section);

    // A 16-bit 5-6-5 bit-field section reads back its own green, not a 5-5-5 one.
    BYTE fields[sizeof(BITMAPINFOHEADER) + 12 + 4]{};
    const BITMAPINFOHEADER f = Header(1, 1, 16, BI_BITFIELDS);
    std::memcpy(fields, &f, sizeof f);
    const DWORD masks[3] = {0xF800, 0x07E0, 0x001F};
    std::memcpy(fields + sizeof f, masks, sizeof masks);
    fields[sizeof f + 12] = 0xE0; // green 0x3F: the low bits of 0x07E0
    fields[sizeof f + 13] = 0x07;
    HBITMAP green = pv::win32::CreateDIBSectionFromPackedDib(fields, sizeof fields);
    ASSERT_NE(green, nullptr);
    out.bmiHeader.biWidth = 1;
    out.bmiHeader.biHeight = 1;
    BYTE pixel[4]{};
    ASSERT_EQ(GetDIBits(p.dc, green, 0, 1, pixel, &out, DIB_RGB_COLORS), 1);
    EXPECT_EQ(RGB(pixel[2], pixel[1], pixel[0]), RGB(0, 255, 0));
    DeleteObject(green);

    // Damaged: a run past the data, a colour table cut short, sizes out of range.
    const size_t infoSize = sizeof h + sizeof colours;
    std::vector<BYTE> cut(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(infoSize + 3));
    cut[infoSize] = 0;
    cut[infoSize + 1] = 9; // an absolute run of nine bytes with one left
    EXPECT_EQ(pv::win32::CreateDIBSectionFromPackedDib(cut.data(), cut.size()), nullptr);
    EXPECT_FALSE(pv::win32::MakeDibView(packed.data(), sizeof h + 4, packed.data() + infoSize, rle.size(), view));
    BITMAPINFOHEADER huge = h;
    huge.biWidth = 2000000;
    std::memcpy(packed.data(), &huge, sizeof huge);
    EXPECT_FALSE(pv::win32::MakeDibView(packed.data(), infoSize, packed.data() + infoSize, rle.size(), view));
    EXPECT_EQ(pv::win32::PackedDibInfoSize(packed.data(), 8), 0u);
}

TEST(GdiText, CharacterExtraWidensTextAndItsExtent)
{
    Picture p(200, 30);
    SIZE plain{}, spaced{};
    ASSERT_TRUE(GetTextExtentPoint32A(p.dc, "abcd", 4, &plain));
    EXPECT_EQ(SetTextCharacterExtra(p.dc, 5), 0);
    ASSERT_TRUE(GetTextExtentPoint32A(p.dc, "abcd", 4, &spaced));
    EXPECT_EQ(spaced.cx, plain.cx + 20);
    EXPECT_EQ(GetTextCharacterExtra(p.dc), 5);

    // The drawn text reaches as far as its measured extent.
    SetTextColor(p.dc, RGB(255, 255, 255));
    SetBkMode(p.dc, TRANSPARENT);
    ASSERT_TRUE(TextOutA(p.dc, 0, 0, "iiii", 4));
    int rightmost = -1;
    for (int x = 0; x < p.width; ++x)
        for (int y = 0; y < p.height; ++y)
            if (p.At(x, y) != RGB(0, 0, 0))
                rightmost = std::max(rightmost, x);
    SIZE iiii{};
    GetTextExtentPoint32A(p.dc, "iiii", 4, &iiii);
    EXPECT_GT(rightmost, iiii.cx - 5 - 8) << "the last glyph sits after three extra gaps";
    EXPECT_FALSE(SetTextJustification(p.dc, 10, -1));
}
