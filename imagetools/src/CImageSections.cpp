// Pairing rectangles, copying a section from another image, and drawing a
// section of the picture into a device context (stretched, through the
// key-colour mask, or through the transparency runs).
#include "imagetools/CImage.h"

#include "platform/win32/winuser.h"
#include "wmf/CVectorBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

void CImage::ValidateRects(RECT& dest, const CImage& source, RECT& sourceRect) const
{
    if (!IsValid() || !source.Buffer() || !source.IsValid())
    {
        dest.right = dest.left - 1;
        sourceRect.right = sourceRect.left - 1;
        return;
    }
    m_buffer.TranslateRect(dest);
    source.m_buffer.TranslateRect(sourceRect);
    if (dest.left < 0)
    {
        sourceRect.left -= dest.left;
        dest.left = 0;
    }
    if (sourceRect.left < 0)
    {
        dest.left -= sourceRect.left;
        sourceRect.left = 0;
    }
    if (dest.top < 0)
    {
        sourceRect.top -= dest.top;
        dest.top = 0;
    }
    if (sourceRect.top < 0)
    {
        dest.top -= sourceRect.top;
        sourceRect.top = 0;
    }
    dest.right = std::min<LONG>(dest.right, Width() - 1);
    dest.bottom = std::min<LONG>(dest.bottom, Height() - 1);
    sourceRect.right = std::min<LONG>(sourceRect.right, source.Width() - 1);
    sourceRect.bottom = std::min<LONG>(sourceRect.bottom, source.Height() - 1);
    const LONG sw = sourceRect.right - sourceRect.left, dw = dest.right - dest.left;
    if (sw < dw)
        dest.right = dest.left + sw;
    else if (dw < sw)
        sourceRect.right = sourceRect.left + dw;
    const LONG sh = sourceRect.bottom - sourceRect.top, dh = dest.bottom - dest.top;
    if (sh < dh)
        dest.bottom = dest.top + sh;
    else if (dh < sh)
        sourceRect.bottom = sourceRect.top + dh;
}

bool CImage::CopySection(const CImage* source, const RECT& sourceRect, int x, int y, int percent, bool)
{
    ScopedLock lock(*this);
    if (!source || !IsValid() || !source->IsValid())
        return false;
    RECT src = sourceRect;
    RECT dest{x, y, x + (sourceRect.right - sourceRect.left), y + (sourceRect.bottom - sourceRect.top)};
    ValidateRects(dest, *source, src);
    if (dest.right < dest.left || dest.bottom < dest.top)
        return false;
    const int db = BytesPerPixel(), sb = source->BytesPerPixel();
    // Pixels of different sizes exchange three colour bytes: both need them.
    if (db != sb && (db < 3 || sb < 3))
        return false;
    const int C = std::clamp(percent, 0, 100), D = 100 - C;
    for (LONG k = 0; k <= dest.bottom - dest.top; ++k)
    {
        unsigned char* d = m_buffer.Buffer() + static_cast<size_t>(dest.top + k) * m_buffer.WidthBytes() +
                           static_cast<size_t>(dest.left) * db;
        const unsigned char* s = source->m_buffer.Buffer() +
                                 static_cast<size_t>(src.top + k) * source->m_buffer.WidthBytes() +
                                 static_cast<size_t>(src.left) * sb;
        const int pixels = dest.right - dest.left + 1;
        if (percent < 100)
        {
            if (db == sb)
                for (int i = 0; i < pixels * db; ++i)
                    d[i] = static_cast<unsigned char>((s[i] * C + d[i] * D) / 100);
            else
                for (int p = 0; p < pixels; ++p)
                    for (int c = 0; c < 3; ++c)
                        d[p * db + c] = static_cast<unsigned char>((s[p * sb + c] * C + d[p * db + c] * D) / 100);
        }
        else if (db == sb)
            std::memmove(d, s, static_cast<size_t>(pixels) * db);
        else
            for (int p = 0; p < pixels; ++p)
                std::memcpy(d + p * db, s + p * sb, 3);
    }
    OnImageModified();
    return true;
}

CImage* CImage::CopySection(const RECT& rect)
{
    ScopedLock lock(*this);
    if (rect.right < rect.left || rect.bottom < rect.top || rect.left < 0 || rect.top < 0 || rect.right >= Width() ||
        rect.bottom >= Height() || !IsValid() || BitsPerPixel() < 24)
        return nullptr;
    auto* section = new CImage();
    if (FileName())
        section->SetFileName(FileName());
    const int w = rect.right - rect.left + 1, h = rect.bottom - rect.top + 1, bytes = BytesPerPixel();
    if (!section->SetSize(w, h, BitsPerPixel(), true))
    {
        delete section;
        return nullptr;
    }
    for (LONG row = rect.top; row <= rect.bottom; ++row)
        std::memcpy(section->m_buffer.Buffer() + static_cast<size_t>(row - rect.top) * section->m_buffer.WidthBytes(),
                    m_buffer.Buffer() + static_cast<size_t>(row) * m_buffer.WidthBytes() +
                        static_cast<size_t>(rect.left) * bytes,
                    static_cast<size_t>(w) * bytes);
    return section;
}

namespace
{
// A header block describing rows rows of the buffer (the colour table kept).
std::vector<unsigned char> SectionHeader(const CImageBuffer& buffer, int rows)
{
    std::vector<unsigned char> block(CImageBuffer::kHeaderBlockSize);
    std::memcpy(block.data(), buffer.BMI(), CImageBuffer::kHeaderBlockSize);
    auto* h = reinterpret_cast<BITMAPINFOHEADER*>(block.data());
    h->biHeight = rows;
    h->biSizeImage = buffer.CalcWidthBytes() * static_cast<unsigned>(rows);
    return block;
}

long long NearHalfUp(double z)
{
    return static_cast<long long>(std::floor(z + 0.5));
}
}

bool CImage::DrawSection(HDC dc, const RECT& destRect, const RECT& sourceRectIn)
{
    RECT sourceRect = sourceRectIn;
    if (sourceRect.left >= Width() || sourceRect.top >= Height())
        return false;
    auto negative = [](LONG a, LONG b) {
        return static_cast<unsigned long>(static_cast<unsigned>(a - b)) >= 0x7FFFFFFFul;
    };
    if (negative(destRect.right, destRect.left) || negative(destRect.bottom, destRect.top) ||
        negative(sourceRect.right, sourceRect.left) || negative(sourceRect.bottom, sourceRect.top))
        return false;

    if (m_fileType == kImageTypeWMF && dc)
    {
        POINT size[2] = {{0, 0}, {destRect.right - destRect.left + 1, destRect.bottom - destRect.top + 1}};
        ::LPtoDP(dc, size, 2);
        long long tw = std::labs(size[1].x - size[0].x), th = std::labs(size[1].y - size[0].y);
        const int pw = Width(), ph = Height();
        const bool whole = sourceRect.left == 0 && sourceRect.top == 0 && sourceRect.right == pw - 1 &&
                           sourceRect.bottom == ph - 1;
        if (!whole)
        {
            const double sw = sourceRect.right - sourceRect.left + 1, sh = sourceRect.bottom - sourceRect.top + 1;
            POINT t[2] = {{0, 0},
                          {static_cast<LONG>(NearHalfUp(pw * (destRect.right - destRect.left + 1) / sw)),
                           static_cast<LONG>(NearHalfUp(ph * (destRect.bottom - destRect.top + 1) / sh))}};
            ::LPtoDP(dc, t, 2);
            tw = std::labs(t[1].x - t[0].x);
            th = std::labs(t[1].y - t[0].y);
            if (tw != pw || th != ph)
            {
                const double u = static_cast<double>(tw), v = static_cast<double>(th);
                if (sourceRect.left != 0)
                    sourceRect.left = static_cast<LONG>(std::max(0LL, NearHalfUp(u * sourceRect.left / pw)));
                if (sourceRect.right != pw - 1)
                    sourceRect.right = static_cast<LONG>(std::min(NearHalfUp(u * sourceRect.right / pw), tw - 1));
                if (sourceRect.top != 0)
                    sourceRect.top = static_cast<LONG>(std::max(0LL, NearHalfUp(v * sourceRect.top / ph)));
                if (sourceRect.bottom != ph - 1)
                    sourceRect.bottom = static_cast<LONG>(std::min(NearHalfUp(v * sourceRect.bottom / ph), th - 1));
            }
        }
        else if (tw != pw || th != ph)
        {
            sourceRect.right = static_cast<LONG>(tw - 1);
            sourceRect.bottom = static_cast<LONG>(th - 1);
        }
        const bool current = m_buffer.Buffer() && m_pVector && !m_bVectorDirty && tw == Width() && th == Height();
        if (!current && tw > 0 && th > 0)
            UpdateVectorBuffer(static_cast<int>(tw), static_cast<int>(th), nullptr);
    }

    if (!m_buffer.Buffer())
    {
        m_errorCode = kErrorNoPixels;
        return false;
    }
    if (!dc)
    {
        m_errorCode = kErrorNoDC;
        return false;
    }
    if (sourceRect.right < sourceRect.left || sourceRect.bottom < sourceRect.top)
    {
        m_errorCode = kErrorEmptySection;
        return false;
    }

    ScopedLock lock(*this);
    const int oldMode = ::SetStretchBltMode(dc, ::COLORONCOLOR);
    // Palette displays draw the palettised copy through the image's or the library's palette.
    const bool paletteDisplay = ScreenBitsPerPixel() <= 8;
    HPALETTE oldPalette = nullptr;
    if (paletteDisplay)
    {
        if (!m_eightBit.Buffer() && !CreatePalettizedBuffer())
        {
            if (oldMode)
                ::SetStretchBltMode(dc, oldMode);
            return false;
        }
        oldPalette = ::SelectPalette(dc, m_hPalette ? m_hPalette : GlobalPalette(), FALSE);
        ::RealizePalette(dc);
    }
    const CImageBuffer& picture = paletteDisplay ? m_eightBit : m_buffer;
    const bool maskMode = HasSkipColorTransparency() && !UseRLESkipColorTable() && MaskIsValid();
    sourceRect.right = std::min<LONG>(sourceRect.right, Width() - 1);
    sourceRect.bottom = std::min<LONG>(sourceRect.bottom, Height() - 1);
    // Rows above the picture are not in the pixel block: the drawn rows start at its top.
    sourceRect.top = std::max<LONG>(sourceRect.top, 0);
    const int rows = sourceRect.bottom - sourceRect.top + 1;
    const int bufferRow = Height() - 1 - sourceRect.bottom;
    const int dw = destRect.right - destRect.left + 1, dh = destRect.bottom - destRect.top + 1;
    const int sw = sourceRect.right - sourceRect.left + 1;
    const std::vector<unsigned char> header = SectionHeader(picture, rows);
    const auto* info = reinterpret_cast<const BITMAPINFO*>(header.data());
    const unsigned char* bits = picture.Buffer() + static_cast<size_t>(bufferRow) * picture.WidthBytes();
    auto draw = [&](const BITMAPINFO* bmi, const unsigned char* b, DWORD rop) {
        ::StretchDIBits(dc, destRect.left, destRect.top, dw, dh, sourceRect.left, 0, sw, rows, b, bmi,
                                ::DIB_RGB_COLORS, rop);
    };
    if (maskMode)
    {
        const std::vector<unsigned char> maskHeader = SectionHeader(m_mask, rows);
        const unsigned char* maskBits = m_mask.Buffer() + static_cast<size_t>(bufferRow) * m_mask.WidthBytes();
        draw(info, bits, ::SRCINVERT);
        draw(reinterpret_cast<const BITMAPINFO*>(maskHeader.data()), maskBits, ::SRCAND);
    }
    if (UseRLESkipColorTable())
        DrawSectionRLE(dc, destRect, sourceRect);
    else
        draw(info, bits,
             (HasSkipColorTransparency() && m_mask.Buffer() && m_mask.BMI()) ? ::SRCINVERT : ::SRCCOPY);
    if (oldMode)
        ::SetStretchBltMode(dc, oldMode);
    if (paletteDisplay && oldPalette)
        ::SelectPalette(dc, oldPalette, TRUE);
    else
        m_eightBit.Delete(false);
    return true;
}

void CImage::DrawSectionRLE(HDC dc, const RECT& destRectIn, const RECT& sourceRectIn)
{
    const CSkipColorRLERow* runs = m_buffer.SkipColorRLEData();
    if (!runs)
        return;
    RECT dest = destRectIn, src = sourceRectIn;
    if (src.left < 0)
    {
        dest.left -= src.left;
        src.left = 0;
    }
    const LONG sourceRight = std::min<LONG>(src.right, Width() - 1);
    if (dest.left + (sourceRight - src.left) != dest.right || dest.bottom - dest.top != src.bottom - src.top)
        return;
    const int height = std::min<int>(src.bottom - src.top + 1, Height());
    const int bytes = BytesPerPixel();
    const bool blend = bytes == 4 && m_bAllowAlphaBlending;
    std::vector<unsigned char> header = SectionHeader(m_buffer, 1);
    auto* info = reinterpret_cast<BITMAPINFO*>(header.data());
    for (int k = 0; k < height; ++k)
    {
        const int pictureRow = src.top + k;
        const int bufferRow = Height() - 1 - pictureRow;
        if (bufferRow < 0 || bufferRow >= m_buffer.NumSkipColorRLERows())
            continue;
        const CSkipColorRLERow& row = runs[bufferRow];
        const unsigned char* line = m_buffer.Buffer() + static_cast<size_t>(bufferRow) * m_buffer.WidthBytes();
        int column = 0;
        for (unsigned i = 0; i < row.GetCount(); ++i)
        {
            const TSkipColorRLE& run = row[i];
            int start = column, end = column + run.length; // [start, end)
            column = end;
            if (run.kind == 0 || end <= src.left)
                continue;
            start = std::max<int>(start, src.left);
            end = std::min<int>(end, sourceRight + 1);
            if (end > Width())
                break;
            if (end <= start)
                continue;
            const int destX = dest.left + (start - src.left);
            const int destY = dest.top + k;
            if (run.kind == 2 && blend)
            {
                for (int x = start; x < end; ++x)
                {
                    const int dx = destX + (x - start);
                    if (dx < 0)
                        continue;
                    const unsigned char* p = line + static_cast<size_t>(x) * 4;
                    const COLORREF device = ::GetPixel(dc, dx, destY);
                    const int A = device == ::CLR_INVALID ? 255 : p[3];
                    const int d[3] = {GetBValue(device), GetGValue(device), GetRValue(device)};
                    int out[3];
                    for (int c = 0; c < 3; ++c)
                    {
                        const int diff = p[c] - d[c];
                        const int mag = A * std::abs(diff) / 255;
                        out[c] = d[c] + (diff < 0 ? -mag : mag);
                    }
                    ::SetPixel(dc, dx, destY, RGB(out[2], out[1], out[0]));
                }
            }
            else if (destX >= 0)
            {
                info->bmiHeader.biWidth = end - start;
                info->bmiHeader.biHeight = 1;
                // One row of the run's pixels, as its own small picture.
                std::vector<unsigned char> pixels(static_cast<size_t>(((end - start) * bytes + 3) & ~3));
                std::memcpy(pixels.data(), line + static_cast<size_t>(start) * bytes,
                            static_cast<size_t>(end - start) * bytes);
                ::StretchDIBits(dc, destX, destY, end - start, 1, 0, 0, end - start, 1, pixels.data(), info,
                                        ::DIB_RGB_COLORS, ::SRCCOPY);
            }
        }
    }
}
