// Alpha channels and key colours: adding, building, converting, flattening and
// removing alpha channels, copying pixels by their opacity, coloured
// rectangles, text rendered into an alpha channel and a diagnostic dump.
#include "imagetools/CImage.h"

#include "ImageLog.h"
#include "PixelArea.h"
#include "platform/win32/winuser.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using imgarea::ClampByte;

namespace
{
COLORREF ColorOf(const unsigned char* p)
{
    return RGB(p[2], p[1], p[0]);
}

void PutColor(unsigned char* p, COLORREF c)
{
    p[0] = GetBValue(c);
    p[1] = GetGValue(c);
    p[2] = GetRValue(c);
}
}

void CImage::TakeOverBuffer(CImage& work)
{
    ScopedLock lock(*this);
    ReleaseDrawingDC();
    m_buffer.CopyPointers(&work.m_buffer);
    work.m_buffer.SetDeleteBuffersFlag(false);
    m_buffer.SetDeleteBuffersFlag(true);
    m_buffer.ResetTransparency(false);
    m_eightBit.Delete(true);
    m_mask.Delete(true);
    m_bValidFull = IsValidFull();
}

bool CImage::AddAlphaLayer(CImage* alphaSource)
{
    ScopedLock lock(*this);
    const int w = Width(), h = Height();
    if (!m_buffer.BMI() || w == 0 || h == 0 || BitsPerPixel() < 24)
        return false;
    if (alphaSource && (!alphaSource->m_buffer.BMI() || alphaSource->Width() != w || alphaSource->Height() != h))
        return false;
    if (!m_buffer.Buffer())
        return false;
    CImage work;
    const bool convert = BitsPerPixel() != 32;
    if (convert && !work.SetSize(w, h, 32, true))
        return false;
    CImageBuffer& target = convert ? work.m_buffer : m_buffer;
    const int bytes = BytesPerPixel();
    for (int row = 0; row < h; ++row)
    {
        const unsigned char* s = imgarea::Row(m_buffer, row);
        unsigned char* d = imgarea::Row(target, row);
        for (int x = 0; x < w; ++x, s += bytes, d += 4)
        {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            d[3] = alphaSource ? GetRValue(static_cast<COLORREF>(alphaSource->GetRGB(
                                     static_cast<unsigned>(x), static_cast<unsigned>(h - 1 - row))))
                               : 0;
        }
    }
    if (convert)
        TakeOverBuffer(work);
    RefreshValidity();
    OnImageModified();
    return true;
}

bool CImage::AddAlphaLayer(const char* path)
{
    CImage temporary;
    if (!path || !temporary.Open(path, nullptr, true))
        return false;
    return AddAlphaLayer(&temporary);
}

void CImage::ConvertGrayScaleToAlpha(COLORREF colour)
{
    ScopedLock lock(*this);
    if (BitsPerPixel() != 32)
        AddAlphaLayer(static_cast<CImage*>(nullptr));
    if (BitsPerPixel() != 32 || !IsValid())
        return;
    imgarea::ForEach(m_buffer, imgarea::FromRect(m_buffer, nullptr), [&](unsigned char* p) {
        p[3] = p[0];
        PutColor(p, colour);
    });
    m_buffer.CreateRLETable(0, true);
}

bool CImage::ConvertSkipColorToAlphaChannel()
{
    ScopedLock lock(*this);
    if (!HasSkipColorTransparency() || !IsValid())
        return false;
    const int w = Width(), h = Height(), bytes = BytesPerPixel();
    if (BitsPerPixel() < 32)
    {
        // The colour bytes as they stand (no palette look-up for 8-bit pictures).
        CImage work;
        work.SetSize(w, h, 32, true);
        if (!work.IsValid())
            return false;
        const int copy = std::min(bytes, 3);
        for (int row = 0; row < h; ++row)
        {
            const unsigned char* s = imgarea::Row(m_buffer, row);
            unsigned char* d = imgarea::Row(work.m_buffer, row);
            for (int x = 0; x < w; ++x, s += bytes, d += 4)
                std::copy(s, s + copy, d);
        }
        TakeOverBuffer(work);
    }
    const COLORREF key = m_transparency == kTransparencyFirstPixel ? static_cast<COLORREF>(GetRGB(0, 0))
                                                                    : static_cast<COLORREF>(m_transparentColor) & 0xFFFFFF;
    imgarea::ForEach(m_buffer, imgarea::FromRect(m_buffer, nullptr),
                     [&](unsigned char* p) { p[3] = ColorOf(p) == key ? 0 : 255; });
    return true;
}

void CImage::ConvertAlphaPixelsToAlphaValues(COLORREF foreground, COLORREF background, COLORREF newBackground,
                                             COLORREF* third)
{
    ScopedLock lock(*this);
    if (!IsValid() || BitsPerPixel() < 24)
        return;
    foreground &= 0xFFFFFF;
    background &= 0xFFFFFF;
    newBackground &= 0xFFFFFF;
    const COLORREF other = (third ? *third : foreground) & 0xFFFFFF;
    // The channel in which foreground and background differ most (green, then red, win ties).
    const int dg = std::abs(GetGValue(foreground) - GetGValue(background));
    const int dr = std::abs(GetRValue(foreground) - GetRValue(background));
    const int db = std::abs(GetBValue(foreground) - GetBValue(background));
    const int channel = (dg >= dr && dg >= db) ? 1 : (dr >= db ? 2 : 0); // byte index in a pixel
    auto byteOf = [channel](COLORREF c) {
        return channel == 0 ? GetBValue(c) : channel == 1 ? GetGValue(c) : GetRValue(c);
    };
    const int span = std::abs(byteOf(foreground) - byteOf(background));
    const bool alpha = BitsPerPixel() == 32;
    imgarea::ForEach(m_buffer, imgarea::FromRect(m_buffer, nullptr), [&](unsigned char* p) {
        const COLORREF c = ColorOf(p);
        if (c == background || c == foreground || c == other)
        {
            if (alpha)
                p[3] = c == background ? 0 : 255;
            if (c == background && newBackground != background)
                PutColor(p, newBackground);
            return;
        }
        if (alpha)
        {
            if (span == 0)
                p[3] = 0;
            else
            {
                const float q = static_cast<float>(std::abs(p[channel] - byteOf(background))) / static_cast<float>(span);
                p[3] = static_cast<unsigned char>(static_cast<int>(std::min(1.0f, q) * 255.0f));
            }
        }
        PutColor(p, foreground);
    });
    OnImageModified();
}

void CImage::ConvertAntiAliasedPixelsToColor(COLORREF colour, COLORREF keep)
{
    ScopedLock lock(*this);
    if (!IsValid() || BitsPerPixel() < 24)
        return;
    colour &= 0xFFFFFF;
    keep &= 0xFFFFFF;
    imgarea::ForEach(m_buffer, imgarea::FromRect(m_buffer, nullptr), [&](unsigned char* p) {
        const COLORREF c = ColorOf(p);
        if (c != colour && c != keep)
            PutColor(p, colour);
    });
    OnImageModified();
}

void CImage::ClearTransparentPixelsToColor(COLORREF colour)
{
    ScopedLock lock(*this);
    if (!IsValid() || BitsPerPixel() != 32 || m_fileType == kImageTypeWMF)
        return;
    imgarea::ForEach(m_buffer, imgarea::FromRect(m_buffer, nullptr), [&](unsigned char* p) {
        if (p[3] == 0)
            PutColor(p, colour);
    });
    OnImageModified();
}

void CImage::FlattenAlphaChannel(COLORREF background)
{
    ScopedLock lock(*this);
    if (!IsValid() || BitsPerPixel() != 32 || m_fileType == kImageTypeWMF)
        return;
    const int w = Width(), h = Height();
    CImage work;
    if (!work.SetSize(w, h, 24, true))
        return;
    const int bg[3] = {GetBValue(background), GetGValue(background), GetRValue(background)};
    for (int row = 0; row < h; ++row)
    {
        const unsigned char* s = imgarea::Row(m_buffer, row);
        unsigned char* d = imgarea::Row(work.m_buffer, row);
        for (int x = 0; x < w; ++x, s += 4, d += 3)
        {
            const int a = s[3];
            for (int k = 0; k < 3; ++k)
            {
                if (a == 255)
                    d[k] = s[k];
                else
                {
                    // Every alpha below 255 mixes with the background, by alpha / 255.
                    const int diff = s[k] - bg[k];
                    const int part = a * std::abs(diff) / 255;
                    d[k] = static_cast<unsigned char>(bg[k] + (diff > 0 ? part : -part));
                }
            }
        }
    }
    Delete(true, false, true, true);
    TakeOverBuffer(work);
    OnImageModified();
}

bool CImage::RemoveAlphaPixels()
{
    ScopedLock lock(*this);
    if (BitsPerPixel() < 32 || !IsValid())
        return false;
    const int w = Width(), h = Height(), bytes = BytesPerPixel();
    CImage work;
    if (!work.SetSize(w, h, 24, true))
        return false;
    for (int row = 0; row < h; ++row)
    {
        const unsigned char* s = imgarea::Row(m_buffer, row);
        unsigned char* d = imgarea::Row(work.m_buffer, row);
        for (int x = 0; x < w; ++x, s += bytes, d += 3)
            std::copy(s, s + 3, d);
    }
    TakeOverBuffer(work);
    RefreshValidity();
    OnImageModified();
    return true;
}

COLORREF CImage::GetColorOfFirstOpaquePixel() const
{
    ScopedLock lock(*this);
    if (!IsValid())
        return 0;
    const int w = Width(), h = Height(), bytes = BytesPerPixel();
    if (w <= 1 || bytes < 3)
        return 0;
    for (int row = h - 1; row >= 0; --row)
    {
        const unsigned char* p = imgarea::Row(m_buffer, row);
        if (BitsPerPixel() < 32)
            return ColorOf(p);
        for (int x = 0; x < w - 1; ++x, p += 4)
            if (p[3] == 255)
                return ColorOf(p);
    }
    return 0;
}

int CImage::CopyImageToOpaquePixels(const CImage& source, const RECT& sourceRect, const RECT& destRect, int percent,
                                    bool useAlpha)
{
    ScopedLock lock(*this);
    if (!IsValid() || BitsPerPixel() != 32 || !source.IsValid() || source.BitsPerPixel() < 24)
        return 0;
    RECT src = sourceRect, dest = destRect;
    if (src.right - src.left < dest.right - dest.left)
        dest.right = dest.left + (src.right - src.left);
    if (src.bottom - src.top < dest.bottom - dest.top)
        dest.bottom = dest.top + (src.bottom - src.top);
    ValidateRects(dest, source, src);
    percent = std::clamp(percent, 0, 100);
    const int sb = source.BytesPerPixel();
    int changed = 0;
    for (LONG k = 0; dest.right >= dest.left && k <= dest.bottom - dest.top; ++k)
    {
        unsigned char* d = imgarea::Pixel(m_buffer, dest.top + k, dest.left);
        const unsigned char* s = imgarea::Pixel(source.m_buffer, src.top + k, src.left);
        for (LONG x = dest.left; x <= dest.right; ++x, d += 4, s += sb)
        {
            const int f = d[3];
            if (f == 0)
                continue;
            for (int c = 0; c < 3; ++c)
                d[c] = static_cast<unsigned char>(useAlpha ? (d[c] * f + s[c] * (255 - f)) / 255
                                                           : (d[c] * (100 - percent) + percent * s[c]) / 100);
            ++changed;
        }
    }
    OnImageModified();
    return changed;
}

int CImage::CopyOpaquePixelsFromImage(const CImage& source, const RECT& sourceRect, const RECT& destRect,
                                      int percent, TBlendMode mode, bool useKeyColour, COLORREF key)
{
    ScopedLock lock(*this);
    if (!IsValid() || BitsPerPixel() < 24 || !source.IsValid() || source.BitsPerPixel() != 32)
        return 0;
    RECT src = sourceRect, dest = destRect;
    ValidateRects(dest, source, src);
    if (dest.right < dest.left || dest.bottom < dest.top)
        return 0;
    key &= 0xFFFFFF;
    const int db = BytesPerPixel();
    const bool destAlpha = db == 4;
    int taken = 0;
    for (LONG k = 0; k <= dest.bottom - dest.top; ++k)
    {
        unsigned char* d = imgarea::Pixel(m_buffer, dest.top + k, dest.left);
        const unsigned char* s = imgarea::Pixel(source.m_buffer, src.top + k, src.left);
        for (LONG x = dest.left; x <= dest.right; ++x, d += db, s += 4)
        {
            const int j = s[3];
            if (useKeyColour ? ColorOf(s) == key : j == 0)
                continue;
            ++taken;
            const int c = destAlpha ? d[3] : 0;
            if (mode == kBlendComposite)
            {
                if (j == 255 || !destAlpha || c == 0)
                {
                    std::copy(s, s + 3, d);
                    if (destAlpha)
                        d[3] = static_cast<unsigned char>(j);
                }
                else
                {
                    d[3] = static_cast<unsigned char>(j + (255 - j) * c / 255);
                    const float share = static_cast<float>(c) / static_cast<float>(c + j);
                    for (int ch = 0; ch < 3; ++ch)
                        d[ch] = ClampByte(static_cast<int>(d[ch] * share) + static_cast<int>(s[ch] * (1.0f - share)));
                }
                continue;
            }
            if (!(mode == kBlendKeepHigherAlpha && destAlpha && c >= j))
                std::copy(s, s + 3, d);
            if (destAlpha)
            {
                int alpha = mode == kBlendKeepHigherAlpha ? std::max(j, c) : j;
                if (percent >= 0 && percent <= 99)
                    alpha = static_cast<int>(alpha / 255.0f * percent / 100.0f * 255.0f);
                d[3] = static_cast<unsigned char>(alpha);
            }
        }
    }
    OnImageModified();
    return taken;
}

bool CImage::AlphaBlendColoredRECT(const RECT& rect, COLORREF colour, int alpha)
{
    ScopedLock lock(*this);
    if (!IsValid() || m_fileType == kImageTypeWMF || BitsPerPixel() < 24)
        return false;
    alpha = std::clamp(alpha, 0, 255);
    const int c[3] = {GetBValue(colour), GetGValue(colour), GetRValue(colour)};
    imgarea::ForEach(m_buffer, imgarea::FromRectCopy(m_buffer, &rect), [&](unsigned char* p) {
        for (int k = 0; k < 3; ++k)
            p[k] = ClampByte(c[k] * alpha / 255 + static_cast<int>(p[k] * (255 - alpha) / 255.0f));
    });
    OnImageModified();
    return true;
}

bool CImage::AlphaBlendColoredRECTLegacy(const RECT& rect, COLORREF colour, int percent)
{
    ScopedLock lock(*this);
    if (!IsValid() || m_fileType == kImageTypeWMF || BitsPerPixel() < 24)
        return false;
    const int rows = Height(), width = Width(), bytes = BytesPerPixel();
    const int c[3] = {GetBValue(colour), GetGValue(colour), GetRValue(colour)};
    int weight[3];
    for (int k = 0; k < 3; ++k)
        weight[k] = c[k] * percent / 255;
    // Right and bottom are exclusive; the rectangle is clipped to the picture.
    const int top = std::max<LONG>(rect.top, 0), bottom = std::min<LONG>(rect.bottom, rows);
    const int left = std::max<LONG>(rect.left, 0), right = std::min<LONG>(rect.right, width);
    for (int y = top; y < bottom; ++y)
    {
        unsigned char* p = imgarea::Pixel(m_buffer, rows - 1 - y, left);
        for (int x = left; x < right; ++x, p += bytes)
            for (int k = 0; k < 3; ++k)
                p[k] = ClampByte(p[k] + (c[k] - p[k]) * weight[k] / 100);
    }
    OnImageModified();
    return true;
}

bool CImage::DrawTextOnAlphaChannelBitmap(const char* text, HFONT font, COLORREF colour, int x, int y, int format)
{
    ScopedLock lock(*this);
    if (!text || !font || !IsValid() || BitsPerPixel() != 32)
        return false;
    const int w = Width(), h = Height();
    CImage work;
    if (!work.SetSize(w, h, 32, true))
        return false;
    if (::GetObjectType(font) != OBJ_FONT)
    {
        imglog::LogFmt("CImage::DrawTextOnAlphaChannelBitmap: the font is not one the image library can use");
        return false;
    }
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    ::ReleaseDC(nullptr, screen);
    if (!dc)
        return false;
    ::SelectObject(dc, work.Bitmap());
    ::SelectObject(dc, font);
    ::SetBkMode(dc, ::TRANSPARENT);
    ::SetMapMode(dc, ::MM_TEXT);
    ::SetTextColor(dc, RGB(255, 255, 255));
    if (format != 0)
    {
        RECT box{x, y, w - 1, h - 1};
        ::DrawTextA(dc, text, -1, &box, static_cast<UINT>(format));
    }
    else
        ::TextOutA(dc, x, y, text, static_cast<int>(std::strlen(text)));
    ::DeleteDC(dc);
    for (int row = 0; row < h; ++row)
    {
        const unsigned char* s = imgarea::Row(work.m_buffer, row);
        unsigned char* d = imgarea::Row(m_buffer, row);
        for (int col = 0; col < w; ++col, s += 4, d += 4)
            if (s[0] || s[1] || s[2])
            {
                PutColor(d, colour);
                d[3] = static_cast<unsigned char>((s[0] + s[1] + s[2]) / 3);
            }
    }
    m_transparency = kTransparencyAlpha;
    m_buffer.CreateRLETable(0, true);
    return true;
}

bool CImage::CreateAlphaChannelBitmapWithText(const char* text, HFONT font, COLORREF colour)
{
    if (!text || !font)
        return false;
    if (::GetObjectType(font) != OBJ_FONT)
        return false;
    HDC screen = ::GetDC(nullptr);
    ::SelectObject(screen, font);
    const DWORD extent = ::GetTabbedTextExtentA(screen, text, static_cast<int>(std::strlen(text)), 0, nullptr);
    ::ReleaseDC(nullptr, screen);
    const int w = extent & 0xFFFF, h = (extent >> 16) & 0xFFFF;
    if (w == 0 || h == 0)
        return false;
    ScopedLock lock(*this);
    if (!SetSize(w, h, 32, true))
        return false;
    return DrawTextOnAlphaChannelBitmap(text, font, colour, 0, 0, 0);
}

bool CImage::LogAlphaValues() const
{
    ScopedLock lock(*this);
    if (!IsValid() || BitsPerPixel() != 32)
        return false;
    const int w = Width();
    std::string line;
    line.reserve(static_cast<size_t>(w) * 4 + 1);
    for (int row = 0; row < Height(); ++row)
    {
        line.clear();
        const unsigned char* p = imgarea::Row(m_buffer, row);
        char value[8];
        for (int x = 0; x < w; ++x)
        {
            std::snprintf(value, sizeof value, "%3d ", p[x * 4 + 3]);
            line += value;
        }
        imglog::LogFmt("LogAlphaValues Row %4d: %s", row, line.c_str());
    }
    return true;
}
