// Cropping to a rectangle or to the non-transparent part, fitting into a
// canvas, tiling, rendering into a caller's buffer, and the fast rotation.
#include "imagetools/CImage.h"

#include "PixelArea.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

bool CImage::Crop(const RECT& rectIn)
{
    ScopedLock lock(*this);
    if (Width() == 0 || Height() == 0)
        return false;
    RECT rect = rectIn;
    rect.right = std::min<LONG>(rect.right, Width() - 1);
    rect.bottom = std::min<LONG>(rect.bottom, Height() - 1);
    const LONG w = rect.right - rect.left + 1, h = rect.bottom - rect.top + 1;
    if (w < 1 || h < 1)
        return false;
    CImage work;
    if (!work.SetSize(w, h, BitsPerPixel(), true) || !work.CopySection(this, rect, 0, 0, 100, false))
        return false;
    TakeOverBuffer(work);
    RefreshValidity();
    OnImageModified();
    return true;
}

RECT CImage::CropTransparentEdges()
{
    ScopedLock lock(*this);
    RECT result{0, 0, 0, 0};
    const bool keyed = HasSkipColorTransparency() && !m_bHasBackgroundColor;
    if (!IsValid() || !(keyed || BitsPerPixel() == 32))
        return result;
    const int w = Width(), h = Height(), bytes = BytesPerPixel();
    if (bytes < 3)
        return result;
    const bool runs = m_buffer.UseRLESkipColorTable() && m_buffer.NumSkipColorRLERows() >= h;
    const CSkipColorRLERow* table = m_buffer.SkipColorRLEData();
    // The image's own key colour (the buffer's skip colour is only set once runs were made).
    const COLORREF skip = static_cast<COLORREF>(TransparentColor()) & 0xFFFFFF;
    auto transparentRow = [&](int row) {
        if (runs)
            return table[row].GetCount() == 1 && table[row][0].kind == 0;
        const unsigned char* p = imgarea::Row(m_buffer, row);
        for (int x = 0; x < w; ++x, p += bytes)
        {
            if (HasSkipColorTransparency() ? RGB(p[2], p[1], p[0]) != skip : p[3] != 0)
                return false;
        }
        return true;
    };
    LONG left = 0, top = 0, right = w - 1, bottom = h - 1;
    for (int row = 0; row < h && transparentRow(row); ++row)
        top = row;
    for (int row = h - 1; row > top && transparentRow(row); --row)
        bottom = row;
    if (runs)
    {
        bool anyRow = false;
        LONG lead = w, trail = w;
        for (int row = 0; row < h; ++row)
        {
            if (transparentRow(row))
                continue;
            const CSkipColorRLERow& line = table[row];
            anyRow = true;
            const bool startsClear = line.GetCount() > 0 && line[0].kind == 0;
            const bool endsClear = line.GetCount() > 0 && line[line.GetCount() - 1].kind == 0;
            lead = startsClear ? std::min<LONG>(lead, line[0].length) : 0;
            trail = endsClear ? std::min<LONG>(trail, line[line.GetCount() - 1].length) : 0;
        }
        if (anyRow)
        {
            left = lead;
            right = w - 1 - trail;
        }
    }
    else if (!HasSkipColorTransparency())
    {
        LONG first = w - 1, last = -1;
        for (int row = 0; row < h; ++row)
        {
            const unsigned char* p = imgarea::Row(m_buffer, row);
            for (int x = 0; x < w; ++x)
                if (p[x * 4 + 3] != 0)
                {
                    first = std::min<LONG>(first, x);
                    last = std::max<LONG>(last, x);
                }
        }
        left = std::max<LONG>(first - 1, 0);
        last = std::max(last, left);
        right = std::min<LONG>(last + 1, w - 1);
    }
    if (left == 0 && top == 0 && right == w - 1 && bottom == h - 1)
        return result;
    result = {left, h - 1 - bottom, w - 1 - right, top};
    RECT keep{left, top, right, bottom};
    TranslateRectToBufferRows(keep, h);
    Crop(keep);
    OnImageModified();
    m_bDirty = true;
    return result;
}

void CImage::FitToDimensions(int width, int height, COLORREF fill)
{
    ScopedLock lock(*this);
    if (!IsValid() || (Width() == width && Height() == height))
        return;
    if (!(width >= Width() && height >= Height()))
    {
        ScaleDownToMaxSize(width, height);
        if (Width() == width && Height() == height)
            return;
    }
    CImage canvas;
    if (!canvas.SetSize(width, height, BitsPerPixel(), true))
        return;
    canvas.ClearToColor(static_cast<unsigned long>(fill), true);
    const int x = width > Width() ? (width - Width()) / 2 : 0;
    const int y = height > Height() ? (height - Height()) / 2 : 0;
    const RECT whole{0, 0, Width() - 1, Height() - 1};
    canvas.CopySection(this, whole, x, y, 100, false);
    *this = canvas;
}

bool CImage::TileImage(const CImage& tile, const RECT& rect)
{
    ScopedLock lock(*this);
    if (!tile.IsValid() || !IsValid() || BitsPerPixel() < 24 || tile.BitsPerPixel() < 24)
        return false;
    RECT r = rect;
    TranslateRectToBufferRows(r, Height());
    r.left = std::max<LONG>(r.left, 0);
    r.right = std::min<LONG>(r.right, Width() - 1);
    r.top = std::max<LONG>(r.top, 0);
    r.bottom = std::min<LONG>(r.bottom, Height() - 1);
    const int tw = tile.Width(), th = tile.Height(), db = BytesPerPixel(), tb = tile.BytesPerPixel();
    int tileRow = 0;
    for (LONG y = r.top; y <= r.bottom; ++y)
    {
        const unsigned char* t = imgarea::Row(tile.m_buffer, tileRow);
        unsigned char* d = r.right >= r.left ? imgarea::Pixel(m_buffer, y, r.left) : nullptr;
        int tileColumn = 0;
        for (LONG x = r.left; x <= r.right; ++x, d += db)
        {
            std::memcpy(d, t + static_cast<size_t>(tileColumn) * tb, 3);
            if (++tileColumn == tw)
                tileColumn = 0;
        }
        if (++tileRow == th)
            tileRow = 0;
    }
    return true;
}

bool CImage::TileImageTransparent(CImage& tile, const RECT& rect)
{
    ScopedLock lock(*this);
    if (!tile.IsValid() || !IsValid() || BitsPerPixel() < 24 || tile.BitsPerPixel() < 24)
        return false;
    const int tw = tile.Width(), th = tile.Height();
    if (rect.bottom < rect.top)
        return false;
    // Bands of tiles down the whole rectangle, each tile placed at its own position
    // (a tile reaching past an edge of the picture is clipped by the copy).
    for (LONG y = rect.top; y <= rect.bottom && y < Height(); y += th)
    {
        const LONG rows = std::min<LONG>(th, rect.bottom - y + 1);
        for (LONG x = rect.left; x <= rect.right && x < Width(); x += tw)
        {
            const LONG columns = std::min<LONG>(tw, rect.right - x + 1);
            const RECT source{0, 0, columns - 1, rows - 1};
            CopySectionTransparent(&tile, source, x, y, 0, true, true, false);
        }
    }
    return true;
}

bool CImage::RenderOntoBuffer(unsigned char* bits, const POINT& at, const RECT* sourceRect,
                              const BITMAPINFOHEADER& header, unsigned long keyColour, bool useKeyColour,
                              unsigned char opacity, bool lastFlag)
{
    ScopedLock lock(*this);
    if (!IsValid() || !bits)
        return false;
    const int destBytes = header.biBitCount / 8;
    const LONG destRows = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    const int destRowBytes = GetImageRowWidthBytes(header);
    if (BytesPerPixel() < 3 || destBytes < 3 || header.biWidth <= 0 || destRows <= 0)
        return false;
    const RECT source = sourceRect ? *sourceRect : RECT{0, 0, Width() - 1, Height() - 1};
    const SIZE sourceSize{Width(), Height()}, destSize{header.biWidth, destRows};
    if (BitsPerPixel() == 32)
    {
        if (!m_buffer.UseRLESkipColorTable())
            m_buffer.CreateRLETable(0, true);
        return CopySectionBufferToBufferTransparent(
            m_buffer.Buffer(), bits, static_cast<int>(m_buffer.BufferSize()), destRowBytes * destRows, sourceSize,
            destSize, BytesPerPixel(), destBytes, static_cast<int>(m_buffer.WidthBytes()), destRowBytes,
            m_buffer.SkipColorRLEData(), m_buffer.NumSkipColorRLERows(), m_bAllowAlphaBlending, source, at.x, at.y,
            static_cast<COLORREF>(keyColour), true, true, opacity, lastFlag);
    }
    // A picture without alpha: every pixel opaque, placed and clipped like the 32-bit
    // pictures above and blended by the opacity through the blend table.
    const int rows = Height();
    std::unique_ptr<CSkipColorRLERow[]> opaque(new (std::nothrow) CSkipColorRLERow[static_cast<size_t>(rows)]);
    if (!opaque)
        return false;
    for (int r = 0; r < rows; ++r)
        if (!opaque[static_cast<size_t>(r)].Add(TSkipColorRLE{Width(), 1, nullptr}))
            return false;
    (void)useKeyColour;
    return CopySectionBufferToBufferTransparent(m_buffer.Buffer(), bits, static_cast<int>(m_buffer.BufferSize()),
                                                destRowBytes * destRows, sourceSize, destSize, BytesPerPixel(),
                                                destBytes, static_cast<int>(m_buffer.WidthBytes()), destRowBytes,
                                                opaque.get(), rows, false, source, at.x, at.y,
                                                static_cast<COLORREF>(keyColour), true, true, opacity, false);
}

bool CImage::RotateFast(int tenths, CImage& destination, unsigned long background)
{
    ScopedLock lock(*this);
    const int w = Width(), h = Height(), bpp = BitsPerPixel();
    if (!m_buffer.Buffer() || bpp <= 7 || w == 0 || h == 0)
        return false;
    const int f = std::max(w, h);
    if (destination.Width() < 2 * f || destination.Height() < 2 * f || destination.BitsPerPixel() != bpp)
        destination.SetSize(2 * f, 2 * f, bpp, true);
    if (destination.Width() < 2 * f || destination.Height() < 2 * f || destination.BitsPerPixel() != bpp ||
        !destination.Buffer())
        return false;
    destination.ClearToColor(background, true);
    const double alpha = (3600 - tenths) * 3.1415926535 / 1800.0;
    const double s = std::sin(alpha), c = std::cos(alpha);
    const int bytes = bpp / 8;
    const int dw = destination.Width(), dh = destination.Height();
    // The picture turns about its centre, which lands on the canvas's centre (f, f).
    for (int i = 0; i < dh; ++i)
    {
        unsigned char* out = imgarea::Row(destination.m_buffer, i);
        for (int j = 0; j < dw; ++j)
        {
            const double D = (j - f) * s + (i - f) * c;
            const int row = static_cast<int>(D) + h / 2;
            const int col = static_cast<int>((j - f) * c - (i - f) * s) + w / 2;
            if (row < 0 || row >= h || col < 0 || col >= w)
                continue;
            const unsigned char* in = imgarea::Pixel(m_buffer, row, col);
            unsigned char* d = out + static_cast<size_t>(j) * bytes;
            std::memcpy(d, in, static_cast<size_t>(bytes));
            if (bytes == 4 && D - std::trunc(D) >= 0.25 && col + 1 < w)
            {
                const unsigned char* next = in + 4;
                if (std::memcmp(next, in, 4) != 0)
                    d[3] = std::max(in[3], next[3]);
            }
        }
    }
    OnImageModified();
    return true;
}

void CImage::RotateTextQuality(double, unsigned long)
{
    ScopedLock lock(*this);
}
