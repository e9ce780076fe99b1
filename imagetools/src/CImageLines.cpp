// Horizontal and vertical lines of a thickness, counting pixels at or above an
// opacity, inverting the alpha channel and turning a white-on-black drawing
// into an alpha channel. None of these takes the image's lock.
#include "imagetools/CImage.h"

#include <algorithm>

bool CImage::DrawLine(int x1, int y1, int x2, int y2, COLORREF colour, int width, unsigned char alpha)
{
    if (!m_buffer.IsValid() || BitsPerPixel() < 24)
        return false;
    RECT r;
    if (x1 == x2)
    {
        r = {x1, y1, x1 + width - 1, y2};
        if (width >= 2)
        {
            r.left = x1 - width / 2;
            r.right = x1 + width - width / 2 - 1;
        }
    }
    else if (y1 == y2)
    {
        r = {x1, y1, x2, y1 + width - 1};
        if (width > 1)
        {
            r.top = y1 - width / 2;
            r.bottom = y1 + width - 1 - width / 2;
        }
    }
    else
        return false;
    m_buffer.TranslateRect(r);
    const int rows = Height(), cols = Width();
    r.top = std::clamp<LONG>(r.top, 0, rows - 1);
    r.bottom = std::min<LONG>(r.bottom, rows - 1);
    r.left = std::clamp<LONG>(r.left, 0, cols - 1);
    r.right = std::min<LONG>(r.right, cols - 1);
    const int bytes = BytesPerPixel();
    const unsigned char c[3] = {GetBValue(colour), GetGValue(colour), GetRValue(colour)};
    for (LONG y = r.top; y <= r.bottom; ++y)
    {
        unsigned char* p = m_buffer.Buffer() + static_cast<size_t>(y) * m_buffer.WidthBytes() +
                           static_cast<size_t>(r.left) * bytes;
        for (LONG x = r.left; x <= r.right; ++x, p += bytes)
        {
            if (bytes == 3 && alpha < 255)
                for (int k = 0; k < 3; ++k)
                    p[k] = static_cast<unsigned char>((c[k] * alpha + p[k] * (255 - alpha)) / 255);
            else
            {
                p[0] = c[0];
                p[1] = c[1];
                p[2] = c[2];
                if (bytes == 4)
                    p[3] = alpha;
            }
        }
    }
    OnImageModified();
    return true;
}

int CImage::NumOpaquePixels(unsigned char threshold, RECT* rect)
{
    if (!m_buffer.IsValid())
        return 0;
    const int rows = Height(), cols = Width();
    LONG top = 0, bottom = rows - 1, left = 0, right = cols - 1;
    if (rect)
    {
        RECT r = *rect;
        m_buffer.TranslateRect(r);
        top = std::max<LONG>(r.top, 0);
        left = std::max<LONG>(r.left, 0);
        bottom = std::min<LONG>(r.bottom, rows - 1);
        right = std::min<LONG>(r.right, cols - 1);
    }
    if (bottom < top || right < left)
        return 0;
    if (BitsPerPixel() < 32)
        return (bottom - top + 1) * (right - left + 1);
    int count = 0;
    for (LONG y = top; y <= bottom; ++y)
    {
        const unsigned char* p = m_buffer.Buffer() + static_cast<size_t>(y) * m_buffer.WidthBytes();
        for (LONG x = left; x <= right; ++x)
            if (p[x * 4 + 3] >= threshold)
                ++count;
    }
    return count;
}

bool CImage::InvertAlphaChannel()
{
    if (!m_buffer.IsValid() || BitsPerPixel() != 32)
        return false;
    for (int y = 0; y < Height(); ++y)
    {
        unsigned char* p = m_buffer.Buffer() + static_cast<size_t>(y) * m_buffer.WidthBytes();
        for (int x = 0; x < Width(); ++x)
            p[x * 4 + 3] = static_cast<unsigned char>(255 - p[x * 4 + 3]);
    }
    return true;
}

bool CImage::TranslateMonochromeToAlphaChannel()
{
    if (!m_buffer.IsValid() || BitsPerPixel() != 32)
        return false;
    for (int y = 0; y < Height(); ++y)
    {
        unsigned char* p = m_buffer.Buffer() + static_cast<size_t>(y) * m_buffer.WidthBytes();
        for (int x = 0; x < Width(); ++x)
            p[x * 4 + 3] = p[x * 4];
    }
    return true;
}
