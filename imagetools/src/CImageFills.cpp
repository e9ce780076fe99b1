// Filling rectangles of raw buffers and of images with a colour (optionally
// blended through the blend table), filling by alpha value, and text drawn on
// or measured for an image.
#include "imagetools/CImage.h"

#include "PixelArea.h"
#include "platform/win32/winuser.h"

#include <algorithm>
#include <cstring>

int GetImageRowWidthBytes(const BITMAPINFOHEADER& header)
{
    const long long bits = static_cast<long long>(header.biBitCount) * header.biWidth;
    return static_cast<int>(((bits + 31) >> 3) & ~3LL);
}

void FillBufferWithColor(unsigned char* pixels, const BITMAPINFOHEADER& header, COLORREF colour, const RECT& rect,
                         unsigned char alpha)
{
    if (!pixels || alpha == 0)
        return;
    const int b = header.biBitCount / 8;
    const LONG width = header.biWidth;
    const LONG rows = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    if ((b != 3 && b != 4) || width <= 0 || rows <= 0)
        return;
    RECT r = rect;
    // Bottom-up buffers hold the picture's last row first; top-down ones keep picture rows.
    if (header.biHeight > 0)
        TranslateRectToBufferRows(r, rows);
    r.left = std::max<LONG>(r.left, 0);
    r.right = std::min<LONG>(r.right, width - 1);
    r.top = std::max<LONG>(r.top, 0);
    r.bottom = std::min<LONG>(r.bottom, rows - 1);
    if (r.right < r.left || r.bottom < r.top)
        return;
    const size_t stride = static_cast<size_t>(GetImageRowWidthBytes(header));
    const unsigned char c[3] = {GetBValue(colour), GetGValue(colour), GetRValue(colour)};
    const bool grey = c[0] == c[1] && c[1] == c[2];
    const unsigned char* over = AlphaBlendTable[alpha];
    const unsigned char* under = AlphaBlendTable[255 - alpha];
    for (LONG y = r.top; y <= r.bottom; ++y)
    {
        unsigned char* p = pixels + static_cast<size_t>(y) * stride + static_cast<size_t>(r.left) * b;
        const LONG count = r.right - r.left + 1;
        if (alpha == 255 && grey && b == 3)
        {
            std::memset(p, c[0], static_cast<size_t>(count) * 3);
            continue;
        }
        for (LONG x = 0; x < count; ++x, p += b)
        {
            if (alpha == 255)
            {
                p[0] = c[0];
                p[1] = c[1];
                p[2] = c[2];
            }
            else
                for (int k = 0; k < 3; ++k)
                    p[k] = static_cast<unsigned char>(over[c[k]] + under[p[k]]);
        }
    }
}

void FillBufferWithColorExclusive(unsigned char* pixels, const BITMAPINFOHEADER& header, COLORREF colour,
                                  const RECT& rect, unsigned char alpha)
{
    const LONG width = header.biWidth;
    const LONG rows = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    // Bands in picture rows: above, below, then left and right on the rectangle's own rows.
    const LONG top = std::max<LONG>(rect.top, 0), bottom = std::min<LONG>(rect.bottom, rows - 1);
    if (rect.top > 0)
        FillBufferWithColor(pixels, header, colour, RECT{0, 0, width - 1, std::min<LONG>(rect.top, rows) - 1}, alpha);
    if (rect.bottom < rows - 1)
        FillBufferWithColor(pixels, header, colour, RECT{0, std::max<LONG>(rect.bottom + 1, 0), width - 1, rows - 1},
                            alpha);
    if (bottom < top)
        return;
    if (rect.left > 0)
        FillBufferWithColor(pixels, header, colour, RECT{0, top, std::min<LONG>(rect.left, width) - 1, bottom}, alpha);
    if (rect.right < width - 1)
        FillBufferWithColor(pixels, header, colour, RECT{std::max<LONG>(rect.right + 1, 0), top, width - 1, bottom},
                            alpha);
}

void CImage::FillWithColor(COLORREF colour, const RECT& rect, unsigned char alpha, bool inside)
{
    ScopedLock lock(*this);
    if (!IsValid())
        return;
    if (inside)
        FillBufferWithColor(m_buffer.Buffer(), m_buffer.BMI()->bmiHeader, colour, rect, alpha);
    else
        FillBufferWithColorExclusive(m_buffer.Buffer(), m_buffer.BMI()->bmiHeader, colour, rect, alpha);
}

void CImage::FillWithColorByAlphaValue(COLORREF colour, const RECT* rect, unsigned char value, TLogicOperator op)
{
    ScopedLock lock(*this);
    if (!IsValid() || BitsPerPixel() != 32)
        return;
    RECT r = rect ? *rect : RECT{0, 0, Width() - 1, Height() - 1};
    TranslateRectToBufferRows(r, Height());
    r.left = std::max<LONG>(r.left, 0);
    r.top = std::max<LONG>(r.top, 0);
    r.right = std::min<LONG>(r.right, Width() - 1);
    r.bottom = std::min<LONG>(r.bottom, Height() - 1);
    auto matches = [op, value](unsigned char a) {
        switch (op)
        {
        case kLogicEqual: return a == value;
        case kLogicNotEqual: return a != value;
        case kLogicGreater: return a > value;
        case kLogicLess: return a < value;
        default: return false;
        }
    };
    imgarea::ForEach(m_buffer, imgarea::Area{r.top, r.bottom, r.left, r.right}, [&](unsigned char* p) {
        if (matches(p[3]))
        {
            p[0] = GetBValue(colour);
            p[1] = GetGValue(colour);
            p[2] = GetRValue(colour);
        }
    });
}

bool CImage::DrawTextA(const char* text, int x, int y, HFONT font, COLORREF colour)
{
    ScopedLock lock(*this);
    if (!IsValid() || !font || !text)
        return false;
    if (::GetObjectType(font) != OBJ_FONT)
        return false;
    const bool made = m_hDrawingDC == nullptr;
    HDC dc = GetDCForDrawing();
    if (!dc)
        return false;
    if (::GetCurrentObject(dc, ::OBJ_FONT) != font)
        ::SelectObject(dc, font);
    ::SetBkMode(dc, ::TRANSPARENT);
    ::SetMapMode(dc, ::MM_TEXT);
    ::SetTextColor(dc, colour);
    const int w = Width(), h = Height();
    if (x < w - 1 && y < h - 1)
    {
        RECT box{x, y, w - 1, h - 1};
        ::DrawTextA(dc, text, -1, &box, 0);
    }
    // The caller may delete the font: leave no stale selection behind.
    ::SelectObject(dc, ::GetStockObject(::SYSTEM_FONT));
    if (made)
        ReleaseDrawingDC();
    return true;
}

bool CImage::GetTextExtent(const char* text, int length, HFONT font, SIZE* size)
{
    if (!IsValid() || !font || !text || !size)
        return false;
    if (::GetObjectType(font) != OBJ_FONT)
        return false;
    const bool made = m_hDrawingDC == nullptr;
    HDC dc = GetDCForDrawing();
    if (!dc)
        return false;
    ::SelectObject(dc, font);
    const BOOL ok = ::GetTextExtentPoint32A(dc, text, length, size);
    ::SelectObject(dc, ::GetStockObject(::SYSTEM_FONT));
    if (made)
        ReleaseDrawingDC();
    return ok != FALSE;
}
