#include "gdi/WindowLayer.h"

#include "platform/win32/juce_bridge.h"
#include "platform/win32/winuser.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cstring>

namespace imgwin
{
bool IsWindowLayerDC(HDC dc)
{
    const DWORD kind = dc ? ::GetObjectType(dc) : 0;
    return kind == OBJ_DC || kind == OBJ_MEMDC;
}

bool IsWindowLayerBitmap(HBITMAP bitmap)
{
    return bitmap && ::GetObjectType(bitmap) == OBJ_BITMAP;
}

bool IsWindowLayerFont(HFONT font)
{
    return font && ::GetObjectType(font) == OBJ_FONT;
}

int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth,
                  int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop)
{
    return ::StretchDIBits(dc, xDest, yDest, destWidth, destHeight, xSrc, ySrc, srcWidth, srcHeight, bits, info, usage,
                           rop);
}

int SetStretchBltMode(HDC dc, int mode)
{
    return ::SetStretchBltMode(dc, mode);
}

COLORREF GetPixel(HDC dc, int x, int y)
{
    return ::GetPixel(dc, x, y);
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour)
{
    return ::SetPixel(dc, x, y, colour);
}

BOOL LPtoDP(HDC dc, POINT* points, int count)
{
    return ::LPtoDP(dc, points, count);
}

int GetDIBits(HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage)
{
    HDC screen = ::GetDC(nullptr);
    const int result = ::GetDIBits(screen, bitmap, start, lines, bits, info, usage);
    if (screen)
        ::ReleaseDC(nullptr, screen);
    return result;
}

bool FontDescription(HFONT font, void* logFontA, int size)
{
    static_assert(sizeof(LOGFONTA) == 60);
    if (!logFontA || size < static_cast<int>(sizeof(LOGFONTA)))
        return false;
    LOGFONTA log{};
    if (::GetObjectA(font, sizeof log, &log) != static_cast<int>(sizeof log))
        return false;
    std::memcpy(logFontA, &log, sizeof log);
    return true;
}

bool IsWindow(HWND window)
{
    return window && ::IsWindow(window);
}

bool ClientRect(HWND window, RECT& rect)
{
    return window && ::GetClientRect(window, &rect);
}

bool WindowRect(HWND window, RECT& rect)
{
    return window && ::GetWindowRect(window, &rect);
}

bool Snapshot(HWND window, bool clientOnly, int& width, int& height, std::vector<std::uint8_t>& rows)
{
    if (!imgwin::IsWindow(window))
        return false;
    RECT outer{}, client{};
    if (!::GetWindowRect(window, &outer) || !::GetClientRect(window, &client))
        return false;
    const juce::Image snap = pv::win32::SnapshotWindow(window);
    if (!snap.isValid())
        return false;
    // The window's component shows the whole window; the client area lies at its offset.
    int x0 = 0, y0 = 0;
    width = outer.right - outer.left;
    height = outer.bottom - outer.top;
    if (clientOnly)
    {
        POINT origin{0, 0};
        ::ClientToScreen(window, &origin);
        x0 = origin.x - outer.left;
        y0 = origin.y - outer.top;
        width = client.right;
        height = client.bottom;
    }
    if (width <= 0 || height <= 0)
        return false;
    rows.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, 0);
    const juce::Image::BitmapData data(snap, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const int sx = x0 + x, sy = y0 + y;
            if (sx < 0 || sy < 0 || sx >= data.width || sy >= data.height)
                continue;
            const juce::Colour c = data.getPixelColour(sx, sy);
            std::uint8_t* d = &rows[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3];
            d[0] = c.getBlue();
            d[1] = c.getGreen();
            d[2] = c.getRed();
        }
    return true;
}
}
