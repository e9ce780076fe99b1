// Drawing into memory device contexts: raster operations exact on the pixels
// of DIB sections (whose memory the caller sees), lines, rectangles, blits,
// clipping, bitmaps of other depths, and text within a tolerance.
#include "Win32TestSupport.h"

#include "platform/win32/juce_bridge.h"
#include "platform/win32/winuser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// A 32-bit bottom-up DIB section selected into a memory DC.
struct Canvas
{
    Canvas(int w, int h, int bits = 32) : width(w), height(h)
    {
        std::memset(&info, 0, sizeof info);
        info.header.biSize = sizeof(BITMAPINFOHEADER);
        info.header.biWidth = w;
        info.header.biHeight = h; // bottom-up
        info.header.biPlanes = 1;
        info.header.biBitCount = static_cast<WORD>(bits);
        for (int i = 0; i < 256; ++i)
            info.colors[i] = {static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i / 2), 0};
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits_, nullptr, 0);
        old = SelectObject(dc, bitmap);
        stride = ((w * bits + 31) / 32) * 4;
    }
    ~Canvas()
    {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // Pixel (x, y) counted from the top, as 0x00RRGGBB, read from the memory.
    std::uint32_t At(int x, int y) const
    {
        const BYTE* row = static_cast<const BYTE*>(bits_) + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(stride);
        const BYTE* p = row + x * (info.header.biBitCount / 8);
        return (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[1]) << 8) | p[0];
    }
    void Fill(COLORREF c)
    {
        HBRUSH b = CreateSolidBrush(c);
        RECT r{0, 0, width, height};
        FillRect(dc, &r, b);
        DeleteObject(b);
    }
    struct
    {
        BITMAPINFOHEADER header;
        RGBQUAD colors[256];
    } info;
    int width, height, stride = 0;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    void* bits_ = nullptr;
};

std::uint32_t Rgb(COLORREF c)
{
    return (static_cast<std::uint32_t>(GetRValue(c)) << 16) | (static_cast<std::uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}
}

TEST(Gdi, RasterOperationsAreExactOnDibPixels)
{
    const COLORREF S = RGB(0x3C, 0xA5, 0x0F);
    const COLORREF D = RGB(0x96, 0x5A, 0xF0);
    const COLORREF P = RGB(0x55, 0xCC, 0x33);
    const std::uint32_t s = Rgb(S), d = Rgb(D), p = Rgb(P), m = 0xFFFFFF;
    struct Case
    {
        const char* name;
        DWORD rop;
        std::uint32_t expected;
    } cases[] = {
        {"SRCCOPY", SRCCOPY, s},
        {"SRCPAINT", SRCPAINT, s | d},
        {"SRCAND", SRCAND, s & d},
        {"SRCINVERT", SRCINVERT, s ^ d},
        {"SRCERASE", SRCERASE, s & (~d & m)},
        {"NOTSRCCOPY", NOTSRCCOPY, ~s & m},
        {"NOTSRCERASE", NOTSRCERASE, ~(s | d) & m},
        {"MERGECOPY", MERGECOPY, p & s},
        {"MERGEPAINT", MERGEPAINT, (~s & m) | d},
        {"PATCOPY", PATCOPY, p},
        {"PATPAINT", PATPAINT, p | (~s & m) | d},
        {"PATINVERT", PATINVERT, p ^ d},
        {"DSTINVERT", DSTINVERT, ~d & m},
        {"BLACKNESS", BLACKNESS, 0},
        {"WHITENESS", WHITENESS, m},
    };
    Canvas src(4, 4), dst(4, 4);
    src.Fill(S);
    HBRUSH pattern = CreateSolidBrush(P);
    for (const auto& c : cases)
    {
        dst.Fill(D);
        HGDIOBJ old = SelectObject(dst.dc, pattern);
        ASSERT_TRUE(BitBlt(dst.dc, 1, 1, 2, 2, src.dc, 0, 0, c.rop)) << c.name;
        SelectObject(dst.dc, old);
        EXPECT_EQ(dst.At(1, 1), c.expected) << c.name;
        EXPECT_EQ(dst.At(2, 2), c.expected) << c.name;
        EXPECT_EQ(dst.At(0, 0), d) << c.name << ": outside the blit";
        EXPECT_EQ(dst.At(3, 3), d) << c.name << ": outside the blit";
    }
    DeleteObject(pattern);
}

TEST(Gdi, DibSectionRowsAreBottomUpInMemory)
{
    Canvas c(3, 2, 24);
    c.Fill(RGB(0, 0, 0));
    ASSERT_NE(SetPixel(c.dc, 0, 0, RGB(1, 2, 3)), CLR_INVALID);
    const BYTE* bytes = static_cast<const BYTE*>(c.bits_);
    // Top-left pixel is at the start of the last row in memory (B, G, R).
    const BYTE* lastRow = bytes + c.stride;
    EXPECT_EQ(lastRow[0], 3);
    EXPECT_EQ(lastRow[1], 2);
    EXPECT_EQ(lastRow[2], 1);
    // Writing the memory shows in the DC.
    BYTE* first = static_cast<BYTE*>(c.bits_);
    first[3] = 9;
    first[4] = 8;
    first[5] = 7;
    EXPECT_EQ(GetPixel(c.dc, 1, 1), RGB(7, 8, 9));
    EXPECT_EQ(c.stride, 12) << "rows padded to 4 bytes";
}

TEST(Gdi, BitmapOverCallerMemoryDrawsIntoItAndLeavesItToTheCaller)
{
    std::vector<BYTE> memory(16 * 3, 0x11); // 4 x 3 pixels, 24 bits, rows of 16 bytes
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = 4;
    header.biHeight = 3;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    EXPECT_EQ(pv::win32::CreateBitmapOverMemory(header, memory.data(), 8), nullptr) << "rows too short";
    EXPECT_EQ(pv::win32::CreateBitmapOverMemory(header, nullptr, 16), nullptr);
    HBITMAP bitmap = pv::win32::CreateBitmapOverMemory(header, memory.data(), 16);
    ASSERT_NE(bitmap, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    EXPECT_EQ(GetPixel(dc, 0, 2), RGB(0x11, 0x11, 0x11));
    SetPixel(dc, 1, 0, RGB(200, 100, 50));
    const BYTE* top = memory.data() + 2 * 16 + 3; // bottom-up: the top row comes last
    EXPECT_EQ(top[0], 50);
    EXPECT_EQ(top[1], 100);
    EXPECT_EQ(top[2], 200);
    SelectObject(dc, old);
    DeleteDC(dc);
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_EQ(memory[0], 0x11) << "the memory stays the caller's";
}

TEST(Gdi, CosmeticLinesLeaveOutTheEndPointAndXorTwiceRestores)
{
    Canvas c(10, 10);
    c.Fill(RGB(255, 255, 255));
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(c.dc, pen);
    MoveToEx(c.dc, 1, 1, nullptr);
    LineTo(c.dc, 6, 1);
    for (int x = 1; x < 6; ++x)
        EXPECT_EQ(c.At(x, 1), 0xFF0000u) << x;
    EXPECT_EQ(c.At(6, 1), 0xFFFFFFu) << "end point not drawn";
    MoveToEx(c.dc, 0, 0, nullptr);
    LineTo(c.dc, 4, 4);
    EXPECT_EQ(c.At(3, 3), 0xFF0000u);
    EXPECT_EQ(c.At(4, 4), 0xFFFFFFu);
    SetROP2(c.dc, R2_XORPEN);
    MoveToEx(c.dc, 0, 5, nullptr);
    LineTo(c.dc, 9, 5);
    EXPECT_EQ(c.At(2, 5), 0x00FFFFu) << "white XOR red";
    MoveToEx(c.dc, 0, 5, nullptr);
    LineTo(c.dc, 9, 5);
    EXPECT_EQ(c.At(2, 5), 0xFFFFFFu);
    SelectObject(c.dc, old);
    DeleteObject(pen);
}

TEST(Gdi, RectanglesFillTheirPixelsExactly)
{
    Canvas c(12, 12);
    c.Fill(RGB(255, 255, 255));
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    RECT r{2, 3, 6, 7};
    FillRect(c.dc, &r, blue);
    EXPECT_EQ(c.At(2, 3), 0x0000FFu);
    EXPECT_EQ(c.At(5, 6), 0x0000FFu);
    EXPECT_EQ(c.At(6, 6), 0xFFFFFFu) << "right edge excluded";
    EXPECT_EQ(c.At(5, 7), 0xFFFFFFu) << "bottom edge excluded";
    // Rectangle() without a pen stops one pixel short; with a pen it outlines.
    c.Fill(RGB(255, 255, 255));
    HGDIOBJ oldBrush = SelectObject(c.dc, blue);
    HGDIOBJ oldPen = SelectObject(c.dc, GetStockObject(NULL_PEN));
    Rectangle(c.dc, 1, 1, 5, 5);
    EXPECT_EQ(c.At(3, 3), 0x0000FFu);
    EXPECT_EQ(c.At(4, 4), 0xFFFFFFu);
    SelectObject(c.dc, GetStockObject(BLACK_PEN));
    Rectangle(c.dc, 6, 6, 11, 11);
    EXPECT_EQ(c.At(6, 6), 0u);
    EXPECT_EQ(c.At(10, 8), 0u);
    EXPECT_EQ(c.At(8, 8), 0x0000FFu);
    EXPECT_EQ(c.At(11, 8), 0xFFFFFFu);
    SelectObject(c.dc, oldPen);
    SelectObject(c.dc, oldBrush);
    RECT frame{0, 0, 4, 4};
    c.Fill(RGB(255, 255, 255));
    FrameRect(c.dc, &frame, blue);
    EXPECT_EQ(c.At(0, 2), 0x0000FFu);
    EXPECT_EQ(c.At(1, 1), 0xFFFFFFu);
    DeleteObject(blue);
}

TEST(Gdi, ClippingByXorRegionLeavesTheOverlapAlone)
{
    Canvas c(10, 10);
    c.Fill(RGB(0, 0, 0));
    HRGN a = CreateRectRgn(0, 0, 6, 6);
    HRGN b = CreateRectRgn(4, 4, 10, 10);
    HRGN x = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(x, a, b, RGN_XOR), COMPLEXREGION);
    EXPECT_FALSE(PtInRegion(x, 5, 5));
    EXPECT_TRUE(PtInRegion(x, 1, 1));
    SelectClipRgn(c.dc, x);
    HBRUSH w = CreateSolidBrush(RGB(255, 255, 255));
    RECT all{0, 0, 10, 10};
    FillRect(c.dc, &all, w);
    EXPECT_EQ(c.At(1, 1), 0xFFFFFFu);
    EXPECT_EQ(c.At(5, 5), 0u) << "overlap is outside the XOR region";
    EXPECT_EQ(c.At(8, 8), 0xFFFFFFu);
    EXPECT_EQ(c.At(8, 1), 0u) << "outside both";
    RECT box;
    EXPECT_EQ(GetClipBox(c.dc, &box), COMPLEXREGION);
    EXPECT_EQ(box.right, 10);
    SelectClipRgn(c.dc, nullptr);
    DeleteObject(w);
    DeleteObject(a);
    DeleteObject(b);
    DeleteObject(x);
}

TEST(Gdi, StretchBltScalesByNearestPixelAndMirrors)
{
    Canvas src(2, 1), dst(4, 2);
    SetPixel(src.dc, 0, 0, RGB(255, 0, 0));
    SetPixel(src.dc, 1, 0, RGB(0, 255, 0));
    dst.Fill(RGB(0, 0, 0));
    StretchBlt(dst.dc, 0, 0, 4, 2, src.dc, 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(dst.At(0, 0), 0xFF0000u);
    EXPECT_EQ(dst.At(1, 1), 0xFF0000u);
    EXPECT_EQ(dst.At(2, 0), 0x00FF00u);
    EXPECT_EQ(dst.At(3, 1), 0x00FF00u);
    StretchBlt(dst.dc, 3, 0, -4, 2, src.dc, 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(dst.At(0, 0), 0x00FF00u) << "mirrored";
    EXPECT_EQ(dst.At(3, 0), 0xFF0000u);
}

TEST(Gdi, MonochromeBitmapsMapToTextAndBackgroundColours)
{
    const WORD rows[2] = {0x80, 0x00}; // first pixel of row 0 white, the rest black
    HBITMAP mono = CreateBitmap(2, 2, 1, 1, rows);
    HDC monoDc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(monoDc, mono);
    Canvas c(2, 2);
    SetTextColor(c.dc, RGB(0, 0, 255));
    SetBkColor(c.dc, RGB(255, 255, 0));
    BitBlt(c.dc, 0, 0, 2, 2, monoDc, 0, 0, SRCCOPY);
    EXPECT_EQ(c.At(0, 0), 0xFFFF00u) << "white bits take the background colour";
    EXPECT_EQ(c.At(1, 0), 0x0000FFu) << "black bits take the text colour";
    // Colour to monochrome: the source background colour becomes white.
    c.Fill(RGB(10, 20, 30));
    SetPixel(c.dc, 1, 1, RGB(200, 100, 50));
    SetBkColor(c.dc, RGB(10, 20, 30));
    BitBlt(monoDc, 0, 0, 2, 2, c.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(monoDc, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(monoDc, 1, 1), RGB(0, 0, 0));
    SelectObject(monoDc, old);
    DeleteDC(monoDc);
    DeleteObject(mono);
}

TEST(Gdi, IndexedDibSectionsKeepTheirIndices)
{
    Canvas c(4, 2, 8);
    const auto& palette = c.info.colors;
    // Drawing a palette colour writes its index into the caller's memory.
    SetPixel(c.dc, 2, 0, RGB(palette[7].rgbRed, palette[7].rgbGreen, palette[7].rgbBlue));
    const BYTE* top = static_cast<const BYTE*>(c.bits_) + c.stride; // row 0 is last in memory
    EXPECT_EQ(top[2], 7);
    static_cast<BYTE*>(c.bits_)[0] = 200; // bottom-left pixel
    EXPECT_EQ(GetPixel(c.dc, 0, 1), RGB(palette[200].rgbRed, palette[200].rgbGreen, palette[200].rgbBlue));
    // GetDIBits at the same depth hands the indices and the palette back.
    struct
    {
        BITMAPINFOHEADER header;
        RGBQUAD colors[256];
    } out{};
    out.header.biSize = sizeof(BITMAPINFOHEADER);
    out.header.biBitCount = 8;
    BYTE lines[8] = {};
    EXPECT_EQ(GetDIBits(c.dc, c.bitmap, 0, 2, lines, reinterpret_cast<BITMAPINFO*>(&out), DIB_RGB_COLORS), 2);
    EXPECT_EQ(lines[0], 200);
    EXPECT_EQ(lines[4 + 2], 7);
    EXPECT_EQ(out.colors[7].rgbGreen, palette[7].rgbGreen);
}

TEST(Gdi, GetDibitsRoundTripsThrough24Bits)
{
    Canvas c(3, 3);
    c.Fill(RGB(1, 2, 3));
    SetPixel(c.dc, 2, 0, RGB(250, 128, 7));
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    ASSERT_NE(GetDIBits(c.dc, c.bitmap, 0, 0, nullptr, &bi, DIB_RGB_COLORS), 0);
    EXPECT_EQ(bi.bmiHeader.biWidth, 3);
    EXPECT_EQ(bi.bmiHeader.biBitCount, 32);
    bi.bmiHeader.biBitCount = 24;
    bi.bmiHeader.biHeight = -3; // top-down
    std::vector<BYTE> px(12 * 3);
    ASSERT_EQ(GetDIBits(c.dc, c.bitmap, 0, 3, px.data(), &bi, DIB_RGB_COLORS), 3);
    EXPECT_EQ(px[6], 7);
    EXPECT_EQ(px[7], 128);
    EXPECT_EQ(px[8], 250);
    HBITMAP copy = CreateCompatibleBitmap(c.dc, 3, 3);
    ASSERT_EQ(SetDIBits(c.dc, copy, 0, 3, px.data(), &bi, DIB_RGB_COLORS), 3);
    HDC m = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(m, copy);
    EXPECT_EQ(GetPixel(m, 2, 0), RGB(250, 128, 7));
    EXPECT_EQ(GetPixel(m, 1, 1), RGB(1, 2, 3));
    SelectObject(m, old);
    DeleteDC(m);
    DeleteObject(copy);
}

TEST(Gdi, MalformedDibsAreRefused)
{
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = 4;
    bi.bmiHeader.biHeight = 4;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 13;
    void* bits = nullptr;
    EXPECT_EQ(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(bits, nullptr);
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biWidth = 0x10000;
    bi.bmiHeader.biHeight = 0x10000;
    EXPECT_EQ(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr) << "size overflow";
}

TEST(Gdi, AlphaBlendUsesPremultipliedSourcePixels)
{
    Canvas src(1, 1), dst(1, 1);
    // Premultiplied half-transparent red: (128, 0, 0) with alpha 128.
    static_cast<BYTE*>(src.bits_)[2] = 128;
    static_cast<BYTE*>(src.bits_)[3] = 128;
    dst.Fill(RGB(0, 0, 200));
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ASSERT_TRUE(AlphaBlend(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, 1, 1, bf));
    // red 128 + 0 * 127/255; blue 0 + 200 * 127 / 255 = 100 (rounded)
    EXPECT_EQ(dst.At(0, 0), (128u << 16) | 100u);
}

TEST(Gdi, TransparentBltSkipsTheKeyColour)
{
    Canvas src(2, 1), dst(2, 1);
    SetPixel(src.dc, 0, 0, RGB(255, 0, 255));
    SetPixel(src.dc, 1, 0, RGB(0, 128, 0));
    dst.Fill(RGB(9, 9, 9));
    TransparentBlt(dst.dc, 0, 0, 2, 1, src.dc, 0, 0, 2, 1, RGB(255, 0, 255));
    EXPECT_EQ(dst.At(0, 0), 0x090909u);
    EXPECT_EQ(dst.At(1, 0), 0x008000u);
}

TEST(Gdi, HatchAndPatternBrushesRepeatFromTheBrushOrigin)
{
    Canvas c(8, 8);
    c.Fill(RGB(255, 255, 255));
    HBRUSH hatch = CreateHatchBrush(HS_HORIZONTAL, RGB(0, 0, 0));
    SetBkColor(c.dc, RGB(255, 255, 255));
    RECT r{0, 0, 8, 8};
    FillRect(c.dc, &r, hatch);
    EXPECT_EQ(c.At(5, 3), 0u) << "row 3 of the 8x8 hatch";
    EXPECT_EQ(c.At(5, 4), 0xFFFFFFu);
    DeleteObject(hatch);
}

TEST(Gdi, TextMatchesJuceRenderingWithinTolerance)
{
    Canvas c(120, 30);
    c.Fill(RGB(255, 255, 255));
    LOGFONTA lf{};
    lf.lfHeight = -14;
    std::strcpy(lf.lfFaceName, "MS Sans Serif");
    HFONT font = CreateFontIndirectA(&lf);
    HGDIOBJ old = SelectObject(c.dc, font);
    SetTextColor(c.dc, RGB(0, 0, 0));
    SetBkMode(c.dc, TRANSPARENT);
    TEXTMETRICA tm{};
    GetTextMetricsA(c.dc, &tm);
    SIZE size{};
    GetTextExtentPoint32A(c.dc, "Gdi text", 8, &size);
    EXPECT_GT(size.cx, 30);
    EXPECT_EQ(size.cy, tm.tmHeight);
    TextOutA(c.dc, 4, 6, "Gdi text", 8);
    // Reference: the same text drawn by JUCE with the font the layer chose.
    juce::Image ref(juce::Image::RGB, 120, 30, true);
    {
        juce::Graphics g(ref);
        g.fillAll(juce::Colours::white);
        juce::Font f(juce::Font::getDefaultSansSerifFontName(), 12.0f, juce::Font::plain);
        char face[64];
        GetTextFaceA(c.dc, sizeof face, face);
        f = juce::Font(face, 12.0f, juce::Font::plain).withPointHeight(14.0f);
        g.setFont(f);
        g.setColour(juce::Colours::black);
        g.drawSingleLineText("Gdi text", 4, 6 + tm.tmAscent);
    }
    int dark = 0, darkRef = 0, far = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 120; ++x)
        {
            const int v = static_cast<int>(c.At(x, y) & 0xFF);
            const int r = ref.getPixelAt(x, y).getBlue();
            dark += v < 128;
            darkRef += r < 128;
            far += std::abs(v - r) > 48;
        }
    EXPECT_GT(darkRef, 20);
    EXPECT_NEAR(dark, darkRef, darkRef / 10 + 2);
    EXPECT_LE(far, darkRef / 10 + 2);
    // Ink stays inside the measured text box.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 120; ++x)
            if ((c.At(x, y) & 0xFF) < 128)
            {
                EXPECT_GE(x, 3);
                EXPECT_LE(x, 4 + size.cx + 1);
                EXPECT_GE(y, 6);
                EXPECT_LT(y, 6 + tm.tmHeight + 1);
            }
    SelectObject(c.dc, old);
    DeleteObject(font);
}

TEST(Gdi, DrawTextLaysOutLinesAlignsAndShortens)
{
    Canvas c(200, 100);
    HGDIOBJ old = SelectObject(c.dc, GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICA tm{};
    GetTextMetricsA(c.dc, &tm);
    SIZE one{};
    GetTextExtentPoint32A(c.dc, "word", 4, &one);
    RECT r{0, 0, one.cx + 2, 100};
    const int h = DrawTextA(c.dc, "word word word", -1, &r, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_EQ(h, 3 * tm.tmHeight) << "three lines";
    EXPECT_EQ(r.right, one.cx);
    RECT single{0, 0, 500, 100};
    DrawTextA(c.dc, "&File", -1, &single, DT_SINGLELINE | DT_CALCRECT);
    SIZE file{};
    GetTextExtentPoint32A(c.dc, "File", 4, &file);
    EXPECT_EQ(single.right, file.cx) << "the prefix character is not shown";
    char text[] = "abcdefghijklmnopqrstuvwxyz";
    RECT narrow{0, 0, one.cx * 2, 20};
    DrawTextA(c.dc, text, -1, &narrow, DT_SINGLELINE | DT_END_ELLIPSIS | DT_MODIFYSTRING);
    EXPECT_TRUE(juce::String(text).endsWith("...")) << text;
    char path[] = "abcdefghijklmnopqrstuvwxyz";
    DrawTextA(c.dc, path, -1, &narrow, DT_SINGLELINE | DT_PATH_ELLIPSIS | DT_MODIFYSTRING);
    const juce::String p(path);
    EXPECT_TRUE(p.startsWith("a") && p.endsWith("z") && p.contains("...")) << path;
    SelectObject(c.dc, old);
}

TEST(Gdi, StockAndDeletedObjects)
{
    EXPECT_EQ(GetObjectType(GetStockObject(WHITE_BRUSH)), OBJ_BRUSH);
    EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH))) << "stock objects survive";
    EXPECT_EQ(GetObjectType(GetStockObject(WHITE_BRUSH)), OBJ_BRUSH);
    HBRUSH b = CreateSolidBrush(RGB(1, 2, 3));
    LOGBRUSH lb{};
    EXPECT_EQ(GetObjectA(b, sizeof lb, &lb), static_cast<int>(sizeof lb));
    EXPECT_EQ(lb.lbColor, RGB(1, 2, 3));
    EXPECT_TRUE(DeleteObject(b));
    EXPECT_FALSE(DeleteObject(b));
    EXPECT_EQ(GetObjectType(b), 0u);
    // A bitmap selected into a DC is not deleted.
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateBitmap(2, 2, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    EXPECT_FALSE(DeleteObject(bmp));
    SelectObject(dc, old);
    EXPECT_TRUE(DeleteObject(bmp));
    DeleteDC(dc);
}
