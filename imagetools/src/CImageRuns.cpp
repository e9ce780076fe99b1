// Copies through the transparency runs: only the non-transparent runs of a
// picture go into another buffer or image, opaque runs in one piece and
// partly transparent pixels blended by their alpha.
#include "imagetools/CImage.h"

#include "PixelArea.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{
// dest + s x ((a x |source - dest|) >> 8), s the sign of source - dest.
unsigned char TowardBy256(int dest, int source, int a)
{
    const int diff = source - dest;
    const int step = (a * std::abs(diff)) >> 8;
    return static_cast<unsigned char>(dest + (diff < 0 ? -step : step));
}

// The same with a division by 255.
unsigned char TowardBy255(int dest, int source, int a)
{
    const int diff = source - dest;
    const int step = a * std::abs(diff) / 255;
    return static_cast<unsigned char>(dest + (diff < 0 ? -step : step));
}
}

bool CImage::CopySectionBufferToBufferTransparent(unsigned char* sourceBits, unsigned char* destBits, int, int,
                                                  SIZE sourceSize, SIZE destSize, int sourceBytesPerPixel,
                                                  int destBytesPerPixel, int sourceRowBytes, int destRowBytes,
                                                  const CSkipColorRLERow* runs, int runRows, bool useAlpha,
                                                  const RECT& sourceRect, int x, int y, COLORREF, bool yFromTop,
                                                  bool rectFromTop, unsigned char opacity, bool invert)
{
    if (opacity == 0)
        return true;
    if (!sourceBits || !destBits || !runs)
        return false;
    RECT r = sourceRect;
    if (x < 0)
    {
        r.left += -x;
        x = 0;
    }
    if (y < 0)
    {
        r.top += -y;
        y = 0;
    }
    if (y >= destSize.cy)
        return false;
    if (r.right < r.left || r.bottom < r.top || r.left < 0 || r.top < 0)
        return false;
    r.right = std::min<LONG>(r.right, sourceSize.cx - 1);
    r.bottom = std::min<LONG>(r.bottom, sourceSize.cy - 1);
    if (r.right < r.left || r.bottom < r.top)
        return false;
    if (rectFromTop)
        TranslateRectToBufferRows(r, sourceSize.cy);
    if (yFromTop)
        y = destSize.cy - 1 - y - (r.bottom - r.top);
    if (y < 0)
    {
        r.top += -y;
        y = 0;
        if (r.bottom < r.top)
            return false;
    }
    if (sourceBytesPerPixel < 3 || destBytesPerPixel < 3)
        return false;
    const LONG lastRow = std::min<LONG>(r.bottom, runRows - 1);
    const LONG firstColumn = r.left;
    const LONG endColumn = r.left + std::min<LONG>(r.right - r.left + 1, destSize.cx - x); // exclusive
    const int smaller = std::min(sourceBytesPerPixel, destBytesPerPixel);
    const unsigned char* over = AlphaBlendTable[opacity];
    const unsigned char* under = AlphaBlendTable[255 - opacity];
    for (LONG row = r.top, destRow = y; row <= lastRow && destRow < destSize.cy; ++row, ++destRow)
    {
        if (row < 0)
            continue;
        const unsigned char* sRow = sourceBits + static_cast<size_t>(row) * sourceRowBytes;
        unsigned char* dRow = destBits + static_cast<size_t>(destRow) * destRowBytes;
        const CSkipColorRLERow& line = runs[row];
        LONG column = 0;
        for (unsigned i = 0; i < line.GetCount() && column < endColumn; ++i)
        {
            const TSkipColorRLE& run = line[i];
            const LONG start = column, end = column + run.length;
            column = end;
            if ((run.kind == 0 && !invert) || (run.kind == 1 && invert))
                continue;
            const LONG from = std::max(start, firstColumn), to = std::min(end, endColumn);
            if (to <= from)
                continue;
            const unsigned char* s = sRow + static_cast<size_t>(from) * sourceBytesPerPixel;
            unsigned char* d = dRow + static_cast<size_t>(x + (from - firstColumn)) * destBytesPerPixel;
            const LONG count = to - from;
            if (run.kind == 2 && sourceBytesPerPixel == 4 && useAlpha)
            {
                for (LONG k = 0; k < count; ++k, s += 4, d += destBytesPerPixel)
                {
                    const int a = invert ? 255 - s[3] : s[3];
                    if (opacity < 255)
                    {
                        const int a2 = AlphaBlendTable[opacity][a];
                        for (int c = 0; c < 3; ++c)
                            d[c] = static_cast<unsigned char>(AlphaBlendTable[a2][s[c]] + AlphaBlendTable[255 - a2][d[c]]);
                    }
                    else if (a != 0)
                        for (int c = 0; c < 3; ++c)
                            d[c] = TowardBy256(d[c], s[c], a);
                }
            }
            else if (opacity == 255)
            {
                if (sourceBytesPerPixel == destBytesPerPixel)
                    std::memcpy(d, s, static_cast<size_t>(count) * sourceBytesPerPixel);
                else
                    for (LONG k = 0; k < count; ++k, s += sourceBytesPerPixel, d += destBytesPerPixel)
                        std::memcpy(d, s, static_cast<size_t>(smaller));
            }
            else
            {
                for (LONG k = 0; k < count; ++k, s += sourceBytesPerPixel, d += destBytesPerPixel)
                {
                    for (int c = 0; c < 3; ++c)
                        d[c] = static_cast<unsigned char>(over[s[c]] + under[d[c]]);
                    if (smaller == 4)
                        d[3] = s[3];
                }
            }
        }
    }
    return true;
}

bool CImage::CopySectionTransparent(CImage* source, const RECT& sourceRect, int x, int y, COLORREF key,
                                    bool yFromTop, bool rectFromTop, bool invert)
{
    ScopedLock lock(*this);
    if (!source || !IsValid() || !source->IsValid())
        return false;
    if (!source->m_buffer.UseRLESkipColorTable())
    {
        const bool byAlpha = source->BitsPerPixel() >= 32;
        if (!source->m_buffer.CreateRLETable(byAlpha ? 0 : key, byAlpha))
            return false;
    }
    const SIZE sourceSize{source->Width(), source->Height()};
    const SIZE destSize{Width(), Height()};
    const bool ok = CopySectionBufferToBufferTransparent(
        source->m_buffer.Buffer(), m_buffer.Buffer(), static_cast<int>(source->m_buffer.BufferSize()),
        static_cast<int>(m_buffer.BufferSize()), sourceSize, destSize, source->BytesPerPixel(), BytesPerPixel(),
        static_cast<int>(source->m_buffer.WidthBytes()), static_cast<int>(m_buffer.WidthBytes()),
        source->m_buffer.SkipColorRLEData(), source->m_buffer.NumSkipColorRLERows(), m_bAllowAlphaBlending,
        sourceRect, x, y, key, yFromTop, rectFromTop, 255, invert);
    OnImageModified();
    return ok;
}

bool CImage::CopySectionTransparent(TCopySectionProps& props)
{
    return CopySectionTransparent(props.source, props.sourceRect, props.x, props.y, props.key, props.yFromTop,
                                  props.rectFromTop, props.invert);
}

void CImage::CopySectionRLE(const RECT& destRectIn, const RECT& sourceRectIn, CImage& dest)
{
    ScopedLock lock(*this);
    if (!dest.Buffer() || !dest.IsValid() || !IsValid())
        return;
    const LONG destWidth = dest.Width(), destRows = dest.Height();
    RECT destRect = destRectIn, src = sourceRectIn;
    if (destRect.right >= destWidth || destRect.bottom >= destRows || destRect.left < 0 || destRect.top < 0)
        return;
    if (!m_buffer.UseRLESkipColorTable())
        m_buffer.CreateRLETable(m_buffer.SkipColor(), false);
    if (!m_buffer.UseRLESkipColorTable())
        return;
    if (src.left < 0)
    {
        destRect.left += -src.left;
        src.left = 0;
    }
    const LONG sourceRight = std::min<LONG>(src.right, Width() - 1);
    if (sourceRight - src.left != destRect.right - destRect.left || src.bottom - src.top != destRect.bottom - destRect.top)
        return;
    const int sb = BytesPerPixel(), db = dest.BytesPerPixel();
    if (sb < 3 || db < 3)
        return;
    const LONG height = src.bottom - src.top + 1;
    const LONG width = sourceRight - src.left + 1;
    // Picture rows of both rectangles to buffer rows: the sections' bottom rows pair up.
    TranslateRectToBufferRows(src, Height());
    TranslateRectToBufferRows(destRect, destRows);
    const CSkipColorRLERow* runs = m_buffer.SkipColorRLEData();
    const int runRows = m_buffer.NumSkipColorRLERows();
    const bool blend = sb == 4 && m_bAllowAlphaBlending;
    // Rows of the section that lie inside both pictures (a section reaching past an edge is clipped).
    for (LONG k = 0; k < height; ++k)
    {
        const LONG row = src.top + k, destRow = destRect.top + k;
        if (row < 0 || row >= runRows || row >= Height() || destRow < 0 || destRow >= destRows)
            continue;
        const unsigned char* sRow = imgarea::Row(m_buffer, row);
        unsigned char* dRow = imgarea::Row(dest.m_buffer, destRow);
        const CSkipColorRLERow& line = runs[row];
        LONG column = 0;
        // Source columns that land on the destination: the section, cut at the destination's right edge.
        const LONG endColumn = src.left + std::min<LONG>(width, destWidth - destRect.left);
        for (unsigned i = 0; i < line.GetCount(); ++i)
        {
            const TSkipColorRLE& run = line[i];
            const LONG start = column, end = column + run.length;
            column = end;
            if (end > Width())
                break;
            if (run.kind == 0 || end <= src.left)
                continue;
            const LONG from = std::max<LONG>(start, src.left), to = std::min(end, endColumn);
            for (LONG c = from; c < to; ++c)
            {
                const LONG dc = destRect.left + (c - src.left);
                if (dc < 0)
                    continue;
                const unsigned char* s = sRow + static_cast<size_t>(c) * sb;
                unsigned char* d = dRow + static_cast<size_t>(dc) * db;
                if (run.kind == 2 && blend)
                {
                    const int a = s[3];
                    if (a == 0)
                        continue;
                    if (a == 255)
                        std::memcpy(d, s, 3);
                    else
                        for (int ch = 0; ch < 3; ++ch)
                            d[ch] = TowardBy255(d[ch], s[ch], a);
                }
                else
                    std::memcpy(d, s, static_cast<size_t>(sb == db ? sb : 3));
            }
        }
    }
    OnImageModified();
}
