// The image library with the program's window layer: the pixels of a window
// (whole or client area), a part of its client area, and drawing a section
// onto the window layer's device contexts. Runs under a (virtual) display.
#include "imagetools/CImage.h"

#include "platform/win32/juce_bridge.h"
#include "platform/win32/winuser.h"

#include <gtest/gtest.h>

namespace
{
COLORREF gPaint = RGB(10, 200, 30);

LRESULT PaintProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_PAINT)
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT client{};
        GetClientRect(h, &client);
        HBRUSH fill = CreateSolidBrush(gPaint);
        FillRect(dc, &client, fill);
        DeleteObject(fill);
        // A marker in the client area's top-left corner.
        HBRUSH mark = CreateSolidBrush(RGB(255, 0, 0));
        RECT corner{0, 0, 4, 3};
        FillRect(dc, &corner, mark);
        DeleteObject(mark);
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProcA(h, m, w, l);
}
}

class WindowPixels : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = PaintProc;
        wc.lpszClassName = "ImgToolsPaint";
        RegisterClassExA(&wc);
    }
    void TearDown() override
    {
        for (HWND h : windows)
            DestroyWindow(h);
    }
    HWND Make(DWORD style, int w, int h)
    {
        HWND window = CreateWindowExA(0, "ImgToolsPaint", "pixels", style, 0, 0, w, h, nullptr, nullptr, nullptr,
                                      nullptr);
        windows.push_back(window);
        UpdateWindow(window);
        pv::win32::PumpMessages();
        return window;
    }
    std::vector<HWND> windows;
};

TEST_F(WindowPixels, ClientAreaWholeWindowAndAPart)
{
    HWND plain = Make(WS_POPUP | WS_VISIBLE, 40, 30);
    ASSERT_NE(plain, nullptr);
    CImage image;
    ASSERT_TRUE(image.GetWindowPixels(plain, true));
    EXPECT_EQ(image.Width(), 40);
    EXPECT_EQ(image.Height(), 30);
    EXPECT_EQ(image.BitsPerPixel(), 24);
    EXPECT_EQ(image.GetRGB(20, 20), gPaint);
    EXPECT_EQ(image.GetRGB(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(image.GetRGB(4, 3), gPaint);

    // A framed window: the whole window is larger than its client area, which starts at the frame's offset.
    HWND framed = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 120, 90);
    RECT client{}, outer{};
    ASSERT_TRUE(GetClientRect(framed, &client));
    ASSERT_TRUE(GetWindowRect(framed, &outer));
    CImage whole, inside;
    ASSERT_TRUE(whole.GetWindowPixels(framed, false));
    ASSERT_TRUE(inside.GetWindowPixels(framed, true));
    EXPECT_EQ(whole.Width(), outer.right - outer.left);
    EXPECT_EQ(inside.Width(), client.right);
    EXPECT_EQ(inside.Height(), client.bottom);
    EXPECT_EQ(inside.GetRGB(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(inside.GetRGB(10, 10), gPaint);

    // A part reaching beyond the client area is clipped to it; one fully outside fails.
    CImage part;
    ASSERT_TRUE(part.GetWindowClientPixelsSubset(plain, RECT{2, 1, 100, 100}));
    EXPECT_EQ(part.Width(), 38);
    EXPECT_EQ(part.Height(), 29);
    EXPECT_EQ(part.GetRGB(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(part.GetRGB(2, 2), gPaint);
    EXPECT_FALSE(part.GetWindowClientPixelsSubset(plain, RECT{50, 50, 60, 60}));
}

TEST(WindowLayerContexts, DrawSectionOntoAWindowLayerBitmap)
{
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 8;
    info.bmiHeader.biHeight = 6;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP target = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(target, nullptr);
    HGDIOBJ old = SelectObject(dc, target);
    CImage image(3, 2, 24);
    for (unsigned y = 0; y < 2; ++y)
        for (unsigned x = 0; x < 3; ++x)
            image.SetRGBA(x, y, 0x00102030);
    EXPECT_TRUE(image.DrawSection(dc, RECT{2, 1, 4, 2}, RECT{0, 0, 2, 1}));
    EXPECT_EQ(GetPixel(dc, 2, 1), RGB(0x10, 0x20, 0x30));
    EXPECT_EQ(GetPixel(dc, 4, 2), RGB(0x10, 0x20, 0x30));
    EXPECT_NE(GetPixel(dc, 5, 2), RGB(0x10, 0x20, 0x30));

    // A bitmap of the window layer loads like one of the library's own.
    CImage loaded;
    ASSERT_TRUE(loaded.LoadFromHandle(target));
    EXPECT_EQ(loaded.Width(), 8);
    EXPECT_EQ(loaded.GetRGB(3, 1), RGB(0x10, 0x20, 0x30));
    SelectObject(dc, old);
    DeleteObject(target);
    DeleteDC(dc);
}

TEST(WindowLayerContexts, TextWithAWindowLayerFont)
{
    LOGFONTA log{};
    log.lfHeight = -14;
    HFONT font = CreateFontIndirectA(&log);
    ASSERT_NE(font, nullptr);
    CImage image(40, 20, 24);
    image.ClearToColor(255, 255, 255, false);
    EXPECT_TRUE(image.DrawTextA("Ab", 2, 2, font, RGB(0, 0, 0)));
    EXPECT_LT(image.CountNumPixelsWithColor(RGB(255, 255, 255)), 40 * 20 - 10);
    SIZE size{};
    EXPECT_TRUE(image.GetTextExtent("Ab", 2, font, &size));
    EXPECT_GT(size.cx, 5);
    DeleteObject(font);
}
