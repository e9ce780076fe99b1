#include "gdi/DeviceRoute.h"

#include "gdi/GdiLite.h"
#include "gdi/WindowLayer.h"

#include <cstring>

namespace imgroute
{
namespace
{
bool IsLibraryDC(HDC dc)
{
    const DWORD kind = dc ? imggdi::GetObjectType(dc) : 0;
    return kind == imggdi::OBJ_DC || kind == imggdi::OBJ_MEMDC;
}
}

int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth,
                  int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop)
{
    if (IsLibraryDC(dc))
        return imggdi::StretchDIBits(dc, xDest, yDest, destWidth, destHeight, xSrc, ySrc, srcWidth, srcHeight, bits,
                                     info, usage, rop);
    if (imgwin::IsWindowLayerDC(dc))
        return imgwin::StretchDIBits(dc, xDest, yDest, destWidth, destHeight, xSrc, ySrc, srcWidth, srcHeight, bits,
                                     info, usage, rop);
    return 0;
}

int SetStretchBltMode(HDC dc, int mode)
{
    if (IsLibraryDC(dc))
        return imggdi::SetStretchBltMode(dc, mode);
    return imgwin::IsWindowLayerDC(dc) ? imgwin::SetStretchBltMode(dc, mode) : 0;
}

COLORREF GetPixel(HDC dc, int x, int y)
{
    if (IsLibraryDC(dc))
        return imggdi::GetPixel(dc, x, y);
    return imgwin::IsWindowLayerDC(dc) ? imgwin::GetPixel(dc, x, y) : imggdi::CLR_INVALID;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour)
{
    if (IsLibraryDC(dc))
        return imggdi::SetPixel(dc, x, y, colour);
    return imgwin::IsWindowLayerDC(dc) ? imgwin::SetPixel(dc, x, y, colour) : imggdi::CLR_INVALID;
}

BOOL LPtoDP(HDC dc, POINT* points, int count)
{
    if (IsLibraryDC(dc))
        return imggdi::LPtoDP(dc, points, count);
    return imgwin::IsWindowLayerDC(dc) ? imgwin::LPtoDP(dc, points, count) : FALSE;
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL background)
{
    return IsLibraryDC(dc) ? imggdi::SelectPalette(dc, palette, background) : nullptr;
}

UINT RealizePalette(HDC dc)
{
    return IsLibraryDC(dc) ? imggdi::RealizePalette(dc) : 0;
}

bool IsKnownBitmap(HBITMAP bitmap)
{
    return bitmap && (imggdi::GetObjectType(bitmap) == imggdi::OBJ_BITMAP || imgwin::IsWindowLayerBitmap(bitmap));
}

int GetDIBits(HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage)
{
    if (bitmap && imggdi::GetObjectType(bitmap) == imggdi::OBJ_BITMAP)
    {
        HDC screen = imggdi::GetDC(nullptr);
        const int result = imggdi::GetDIBits(screen, bitmap, start, lines, bits, info, usage);
        imggdi::ReleaseDC(nullptr, screen);
        return result;
    }
    if (imgwin::IsWindowLayerBitmap(bitmap))
        return imgwin::GetDIBits(bitmap, start, lines, bits, info, usage);
    return 0;
}

LibraryFont::LibraryFont(HFONT font)
{
    if (!font)
        return;
    if (imggdi::GetObjectType(font) == imggdi::OBJ_FONT)
    {
        m_font = font;
        return;
    }
    if (!imgwin::IsWindowLayerFont(font))
        return;
    imggdi::LOGFONTA log{};
    static_assert(sizeof(imggdi::LOGFONTA) == 60);
    if (!imgwin::FontDescription(font, &log, sizeof log))
        return;
    m_font = imggdi::CreateFontIndirectA(&log);
    m_owned = m_font != nullptr;
}

LibraryFont::~LibraryFont()
{
    if (m_owned)
        imggdi::DeleteObject(m_font);
}
}
