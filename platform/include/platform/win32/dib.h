// Device-independent bitmaps as stored (header, colours or masks, bits): a
// checked reader for every layout the formats use, and DIB sections and
// pattern brushes made from packed DIBs of a known size.
#pragma once

#include "platform/win32/wingdi.h"

#include <cstddef>
#include <vector>

namespace pv::win32
{
// A checked view of a DIB of any depth (1 to 32 bits, run-length 4 and 8 bits,
// bit fields, 12-byte core headers).
struct DibView
{
    BITMAPINFOHEADER header{}; // always the 40-byte form (core headers are converted)
    std::vector<RGBQUAD> colours;
    const BYTE* bits = nullptr;
    int width = 0;
    int height = 0; // rows (always positive)
    bool bottomUp = true;
    int bpp = 0;
    DWORD compression = 0;
    DWORD masks[3] = {0, 0, 0};
    size_t stride = 0;
    // Run-length sources expanded to one colour index per pixel, bottom row first.
    std::vector<BYTE> expanded;

    // Colour of pixel (x, rowFromTop) as a COLORREF; 0 outside the picture.
    COLORREF PixelAt(int x, int rowFromTop) const;
    // Fourth byte of a 32-bit BI_RGB pixel (0 for other layouts).
    BYTE AlphaAt(int x, int rowFromTop) const;
};

// Checks a header (12-byte core or 40-byte and larger), its colour table or
// masks and its bits. infoBytes and bitsSize give what is readable (0: trust
// the header). False for malformed or oversized input (at most 2^28 pixels,
// no side above 1,000,000) and for null bits.
bool MakeDibView(const void* info, size_t infoBytes, const void* bits, size_t bitsSize, DibView& view);

// Size of a packed DIB's header and colour table (or masks); 0 when malformed.
size_t PackedDibInfoSize(const BYTE* packed, size_t size);

// A DIB section holding a copy of a packed DIB of size readable bytes (any
// layout MakeDibView reads; run-length and core DIBs become 8 or 24 bits).
HBITMAP CreateDIBSectionFromPackedDib(const BYTE* packed, size_t size);

// A pattern brush from a packed DIB of size readable bytes; null when malformed.
HBRUSH CreateDIBPatternBrushSized(const void* packed, size_t size);
}
