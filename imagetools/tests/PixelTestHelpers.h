// Small helpers for the pixel-operation tests: pictures of one colour, pixel
// reads and writes in picture coordinates as COLORREF plus alpha.
#pragma once

#include "imagetools/CImage.h"

#include <gtest/gtest.h>

namespace pxtest
{
// A picture of w x h at bpp bits, every pixel colour (COLORREF) and, at 32 bits, alpha.
inline void Make(CImage& image, int w, int h, int bpp, COLORREF colour = 0, unsigned char alpha = 255)
{
    ASSERT_TRUE(image.SetSize(w, h, bpp, true));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.SetRGBA(static_cast<unsigned>(x), static_cast<unsigned>(y),
                          CImage::DWORDFromRGB(colour) | (static_cast<unsigned long>(alpha) << 24));
}

inline COLORREF Colour(const CImage& image, int x, int y)
{
    return static_cast<COLORREF>(image.GetRGB(static_cast<unsigned>(x), static_cast<unsigned>(y)));
}

inline int Alpha(const CImage& image, int x, int y)
{
    return static_cast<int>(image.GetRGBA(static_cast<unsigned>(x), static_cast<unsigned>(y)) >> 24);
}

inline void Set(CImage& image, int x, int y, COLORREF colour, unsigned char alpha = 255)
{
    image.SetRGBA(static_cast<unsigned>(x), static_cast<unsigned>(y),
                  CImage::DWORDFromRGB(colour) | (static_cast<unsigned long>(alpha) << 24));
}

// Distinct colours per pixel, alpha 255.
inline void Pattern(CImage& image)
{
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            Set(image, x, y, RGB(static_cast<BYTE>(x * 37 + y * 11), static_cast<BYTE>(x * 5 + y * 71),
                                 static_cast<BYTE>(x * 13 + y * 3 + 40)));
}
}
