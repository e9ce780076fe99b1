// Rectangles of pixel operations: picture rows to buffer rows, clamped to the
// picture, and addressing of pixels in buffer rows.
#pragma once

#include "imagetools/CImageBuffer.h"

#include <algorithm>
#include <cstddef>

namespace imgarea
{
// Inclusive bounds in buffer rows.
struct Area
{
    LONG top = 0;
    LONG bottom = -1;
    LONG left = 0;
    LONG right = -1;
    bool Empty() const { return bottom < top || right < left; }
};

// The whole picture, or rect turned into buffer rows (in place, as the callers'
// rectangles are) and clamped: top and left raised to 0 and lowered to the last
// row and column, bottom and right lowered to them.
inline Area FromRect(const CImageBuffer& buffer, RECT* rect)
{
    const LONG rows = buffer.Height(), cols = buffer.Width();
    Area a{0, rows - 1, 0, cols - 1};
    if (!rect)
        return a;
    buffer.TranslateRect(*rect);
    a.top = std::min<LONG>(std::max<LONG>(rect->top, 0), rows - 1);
    a.bottom = std::min<LONG>(rect->bottom, rows - 1);
    a.left = std::min<LONG>(std::max<LONG>(rect->left, 0), cols - 1);
    a.right = std::min<LONG>(rect->right, cols - 1);
    return a;
}

// The same on a copy of the rectangle.
inline Area FromRectCopy(const CImageBuffer& buffer, const RECT* rect)
{
    if (!rect)
        return FromRect(buffer, nullptr);
    RECT copy = *rect;
    return FromRect(buffer, &copy);
}

inline unsigned char* Row(CImageBuffer& buffer, LONG row)
{
    return buffer.Buffer() + static_cast<size_t>(row) * buffer.WidthBytes();
}

inline const unsigned char* Row(const CImageBuffer& buffer, LONG row)
{
    return buffer.Buffer() + static_cast<size_t>(row) * buffer.WidthBytes();
}

inline unsigned char* Pixel(CImageBuffer& buffer, LONG row, LONG column)
{
    return Row(buffer, row) + static_cast<size_t>(column) * static_cast<size_t>(buffer.BytesPerPixel());
}

inline const unsigned char* Pixel(const CImageBuffer& buffer, LONG row, LONG column)
{
    return Row(buffer, row) + static_cast<size_t>(column) * static_cast<size_t>(buffer.BytesPerPixel());
}

// Calls f(pixel) for every pixel of the area, row by row.
template <class F>
void ForEach(CImageBuffer& buffer, const Area& a, F f)
{
    const int bytes = buffer.BytesPerPixel();
    for (LONG y = a.top; y <= a.bottom; ++y)
    {
        if (a.right < a.left)
            continue;
        unsigned char* p = Pixel(buffer, y, a.left);
        for (LONG x = a.left; x <= a.right; ++x, p += bytes)
            f(p);
    }
}

inline unsigned char ClampByte(int v)
{
    return static_cast<unsigned char>(v < 0 ? 0 : (v > 255 ? 255 : v));
}
}
