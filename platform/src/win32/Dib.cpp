// Reading stored DIBs of every layout, and DIB sections and pattern brushes
// made from packed DIBs.
#include "GdiInternal.h"

#include "platform/lasterror.h"
#include "platform/win32/dib.h"

#include <algorithm>
#include <cstring>

namespace pv::win32
{
namespace
{
// Largest picture accepted: 2^28 pixels, no side above 1,000,000.
constexpr long long kMaxPixels = 1LL << 28;
constexpr long long kMaxSide = 1000000;

DWORD ReadDword(const BYTE* p)
{
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16)
           | (static_cast<DWORD>(p[3]) << 24);
}
WORD ReadWord(const BYTE* p)
{
    return static_cast<WORD>(p[0] | (p[1] << 8));
}

int MaskShift(DWORD mask)
{
    if (!mask)
        return 0;
    int s = 0;
    while (!(mask & 1u))
    {
        mask >>= 1;
        ++s;
    }
    return s;
}
int MaskBits(DWORD mask)
{
    int n = 0;
    for (; mask; mask >>= 1)
        n += static_cast<int>(mask & 1u);
    return n;
}
BYTE Expand(DWORD value, DWORD mask)
{
    if (!mask)
        return 0;
    const int bits = MaskBits(mask);
    const DWORD v = (value & mask) >> MaskShift(mask);
    const DWORD maxV = (bits >= 32) ? 0xFFFFFFFFu : ((1u << bits) - 1u);
    return static_cast<BYTE>((static_cast<unsigned long long>(v) * 255 + maxV / 2) / maxV);
}

// Run-length pictures are refused above this many pixels: their skips let a
// few bytes of file stand for any size, and every pixel costs work later.
constexpr size_t kMaxRunLengthPixels = size_t{1} << 24;

// Run-length decoding into one index per pixel (bottom row first, as stored).
bool ExpandRle(DibView& v, size_t bitsSize)
{
    const size_t w = static_cast<size_t>(v.width), h = static_cast<size_t>(v.height);
    if (w == 0 || h == 0 || w > kMaxRunLengthPixels / h)
        return false;
    v.expanded.assign(w * h, 0);
    const BYTE* p = v.bits;
    const BYTE* end = p + bitsSize;
    size_t x = 0, y = 0;
    const bool four = v.compression == BI_RLE4;
    auto put = [&](BYTE index) {
        if (x < w && y < h)
            v.expanded[y * w + x] = index;
        ++x;
    };
    while (p + 1 < end && y < h)
    {
        const BYTE count = p[0], value = p[1];
        p += 2;
        if (count > 0)
        {
            for (unsigned i = 0; i < count; ++i)
                put(four ? static_cast<BYTE>((i & 1) ? (value & 0x0F) : (value >> 4)) : value);
            continue;
        }
        if (value == 0) // end of line
        {
            x = 0;
            ++y;
        }
        else if (value == 1) // end of bitmap
            break;
        else if (value == 2) // delta
        {
            if (p + 1 >= end)
                break;
            x += p[0];
            y += p[1];
            p += 2;
        }
        else // absolute run of value pixels
        {
            const size_t bytes = four ? (value + 1u) / 2u : value;
            const size_t padded = (bytes + 1u) & ~static_cast<size_t>(1);
            if (static_cast<size_t>(end - p) < bytes)
                return false;
            for (unsigned i = 0; i < value; ++i)
                put(four ? static_cast<BYTE>((i & 1) ? (p[i / 2] & 0x0F) : (p[i / 2] >> 4)) : p[i]);
            p += std::min(padded, static_cast<size_t>(end - p));
        }
    }
    return true;
}

bool Refuse()
{
    SetLastError(ERROR_INVALID_DATA);
    return false;
}
}

bool ReadDibHeader(const void* info, size_t infoBytes, DibView& v)
{
    v = DibView{};
    if (!info)
        return Refuse();
    const BYTE* h = static_cast<const BYTE*>(info);
    if (infoBytes && infoBytes < 4)
        return Refuse();
    const DWORD headerSize = ReadDword(h);
    size_t colourEntrySize = 4;
    if (headerSize == 12)
    {
        if (infoBytes && infoBytes < 12)
            return Refuse();
        v.header.biSize = 40;
        v.header.biWidth = ReadWord(h + 4);
        v.header.biHeight = ReadWord(h + 6);
        v.header.biPlanes = ReadWord(h + 8);
        v.header.biBitCount = ReadWord(h + 10);
        v.header.biCompression = BI_RGB;
        colourEntrySize = 3;
    }
    else if (headerSize >= 40 && headerSize <= 4096)
    {
        if (infoBytes && infoBytes < headerSize)
            return Refuse();
        std::memcpy(&v.header, h, sizeof(BITMAPINFOHEADER));
        v.header.biSize = 40;
    }
    else
        return Refuse();
    const BITMAPINFOHEADER& hd = v.header;
    const long long width = hd.biWidth;
    const long long height = hd.biHeight < 0 ? -static_cast<long long>(hd.biHeight) : hd.biHeight;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || width * height > kMaxPixels)
        return Refuse();
    v.width = static_cast<int>(width);
    v.height = static_cast<int>(height);
    v.bottomUp = hd.biHeight > 0;
    v.bpp = hd.biBitCount;
    v.compression = hd.biCompression;
    const bool ok = (v.compression == BI_RGB
                     && (v.bpp == 1 || v.bpp == 4 || v.bpp == 8 || v.bpp == 16 || v.bpp == 24 || v.bpp == 32))
                    || (v.compression == BI_RLE8 && v.bpp == 8 && v.bottomUp)
                    || (v.compression == BI_RLE4 && v.bpp == 4 && v.bottomUp)
                    || (v.compression == BI_BITFIELDS && (v.bpp == 16 || v.bpp == 32));
    if (!ok)
        return Refuse();
    v.stride = static_cast<size_t>(((width * v.bpp + 31) / 32) * 4);

    // Colour table or masks follow the header.
    const size_t headerBytes = headerSize == 12 ? 12 : headerSize;
    const BYTE* after = h + headerBytes;
    const size_t afterBytes = infoBytes ? infoBytes - headerBytes : 0;
    if (v.bpp <= 8)
    {
        size_t count = hd.biClrUsed ? hd.biClrUsed : (1u << v.bpp);
        count = std::min<size_t>(count, static_cast<size_t>(1u) << v.bpp);
        if (headerSize == 12)
            count = static_cast<size_t>(1u) << v.bpp;
        if (infoBytes && afterBytes < count * colourEntrySize)
            return Refuse();
        v.colours.resize(count);
        for (size_t i = 0; i < count; ++i)
        {
            const BYTE* c = after + i * colourEntrySize;
            v.colours[i] = {c[0], c[1], c[2], 0};
        }
    }
    else if (v.compression == BI_BITFIELDS)
    {
        const BYTE* m = headerSize >= 52 ? h + 40 : after;
        if (headerSize < 52 && infoBytes && afterBytes < 12)
            return Refuse();
        for (int i = 0; i < 3; ++i)
            v.masks[i] = ReadDword(m + 4 * i);
    }
    else if (v.bpp == 16)
    {
        v.masks[0] = 0x7C00;
        v.masks[1] = 0x03E0;
        v.masks[2] = 0x001F;
    }
    else if (v.bpp >= 24)
    {
        v.masks[0] = 0xFF0000;
        v.masks[1] = 0xFF00;
        v.masks[2] = 0xFF;
    }
    return true;
}

bool MakeDibView(const void* info, size_t infoBytes, const void* bits, size_t bitsSize, DibView& v)
{
    if (!ReadDibHeader(info, infoBytes, v))
        return false;
    v.bits = static_cast<const BYTE*>(bits);
    if (!v.bits)
        return Refuse();
    if (v.compression == BI_RLE4 || v.compression == BI_RLE8)
    {
        const size_t size = bitsSize ? bitsSize : v.header.biSizeImage;
        if (!size || !ExpandRle(v, size))
            return Refuse();
    }
    else if (bitsSize && bitsSize < v.stride * static_cast<size_t>(v.height))
        return Refuse();
    return true;
}

COLORREF DibView::PixelAt(int x, int rowFromTop) const
{
    if (x < 0 || x >= width || rowFromTop < 0 || rowFromTop >= height)
        return 0;
    const int row = bottomUp ? height - 1 - rowFromTop : rowFromTop;
    auto fromIndex = [&](unsigned index) -> COLORREF {
        if (index >= colours.size())
            return 0;
        const RGBQUAD& q = colours[index];
        return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    };
    if (!expanded.empty())
        return fromIndex(expanded[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(x)]);
    const BYTE* line = bits + static_cast<size_t>(row) * stride;
    switch (bpp)
    {
    case 1: return fromIndex((line[x >> 3] >> (7 - (x & 7))) & 1u);
    case 4: return fromIndex((x & 1) ? (line[x >> 1] & 0x0F) : (line[x >> 1] >> 4));
    case 8: return fromIndex(line[x]);
    case 16:
    {
        const DWORD p = ReadWord(line + 2 * x);
        return RGB(Expand(p, masks[0]), Expand(p, masks[1]), Expand(p, masks[2]));
    }
    case 24:
    {
        const BYTE* p = line + 3 * x;
        return RGB(p[2], p[1], p[0]);
    }
    default:
    {
        const DWORD p = ReadDword(line + 4 * x);
        return RGB(Expand(p, masks[0]), Expand(p, masks[1]), Expand(p, masks[2]));
    }
    }
}

BYTE DibView::AlphaAt(int x, int rowFromTop) const
{
    if (bpp != 32 || compression != BI_RGB || x < 0 || x >= width || rowFromTop < 0 || rowFromTop >= height)
        return 0;
    const int row = bottomUp ? height - 1 - rowFromTop : rowFromTop;
    return bits[static_cast<size_t>(row) * stride + static_cast<size_t>(x) * 4 + 3];
}

size_t PackedDibInfoSize(const BYTE* packed, size_t size)
{
    if (!packed || size < 12)
        return 0;
    const DWORD hs = ReadDword(packed);
    if (hs == 12)
    {
        const int bpp = ReadWord(packed + 10);
        return 12 + (bpp <= 8 ? (static_cast<size_t>(1) << bpp) * 3 : 0);
    }
    if (hs < 40 || size < hs)
        return 0;
    const int bpp = ReadWord(packed + 14);
    const DWORD compression = ReadDword(packed + 16);
    const DWORD used = ReadDword(packed + 32);
    size_t n = 0;
    if (bpp <= 8 && bpp > 0)
        n = std::min<size_t>(used ? used : (1u << bpp), 1u << bpp) * 4;
    else if (compression == BI_BITFIELDS && hs < 52)
        n = 12;
    return hs + n;
}

HBITMAP CreateDIBSectionFromPackedDib(const BYTE* packed, size_t size)
{
    const size_t infoSize = PackedDibInfoSize(packed, size);
    DibView view;
    // No bytes after the header is no pixels (a bits size of 0 would mean "unknown").
    if (!infoSize || infoSize >= size || !MakeDibView(packed, infoSize, packed + infoSize, size - infoSize, view))
    {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    // The section keeps the stored layout where it is one of its own; run-length
    // pictures become 8-bit indexes, core headers their 40-byte form.
    const bool runLength = !view.expanded.empty();
    const int bpp = runLength ? 8 : view.bpp;
    std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    BITMAPINFOHEADER h = view.header;
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biBitCount = static_cast<WORD>(bpp);
    h.biCompression = view.compression == BI_BITFIELDS ? BI_BITFIELDS : BI_RGB;
    h.biClrUsed = bpp <= 8 ? static_cast<DWORD>(view.colours.size()) : 0;
    h.biSizeImage = 0;
    std::memcpy(info.data(), &h, sizeof h);
    if (bpp <= 8)
        std::memcpy(info.data() + sizeof h, view.colours.data(), view.colours.size() * sizeof(RGBQUAD));
    else if (h.biCompression == BI_BITFIELDS)
        std::memcpy(info.data() + sizeof h, view.masks, sizeof view.masks);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDibSectionInternal(reinterpret_cast<const BITMAPINFO*>(info.data()), &bits, nullptr, 0);
    if (!bitmap)
        return nullptr;
    const size_t stride = ((static_cast<size_t>(view.width) * static_cast<size_t>(bpp) + 31) / 32) * 4;
    BYTE* out = static_cast<BYTE*>(bits);
    for (int y = 0; y < view.height; ++y)
    {
        // Rows keep their stored order (bottom-up unless the height was negative).
        BYTE* row = out + static_cast<size_t>(y) * stride;
        if (runLength)
            std::memcpy(row, view.expanded.data() + static_cast<size_t>(y) * static_cast<size_t>(view.width),
                        static_cast<size_t>(view.width));
        else
            std::memcpy(row, view.bits + static_cast<size_t>(y) * view.stride, std::min(stride, view.stride));
    }
    if (auto b = FindBitmap(bitmap))
        b->SyncIn();
    return bitmap;
}

HBRUSH CreateDIBPatternBrushSized(const void* packedDib, size_t size)
{
    const BYTE* packed = static_cast<const BYTE*>(packedDib);
    const size_t infoSize = PackedDibInfoSize(packed, size);
    DibView view;
    if (!infoSize || infoSize >= size || !MakeDibView(packed, infoSize, packed + infoSize, size - infoSize, view)
        || view.width > 4096 || view.height > 4096)
    {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    auto brush = std::make_shared<BrushObject>();
    brush->style = BS_DIBPATTERNPT;
    brush->pattern = juce::Image(juce::Image::RGB, view.width, view.height, false, juce::SoftwareImageType());
    {
        juce::Image::BitmapData d(brush->pattern, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < view.height; ++y)
            for (int x = 0; x < view.width; ++x)
                SetImagePixel(d, x, y, PixelFromColorRef(view.PixelAt(x, y)));
    }
    return static_cast<HBRUSH>(AddGdiObject(brush));
}
}

HBRUSH CreateDIBPatternBrushPt(const void* packedDib, UINT)
{
    // The caller vouches for the whole packed DIB; its size follows from its header.
    const BYTE* packed = static_cast<const BYTE*>(packedDib);
    if (!packed)
        return nullptr;
    const size_t infoSize = pv::win32::PackedDibInfoSize(packed, 1u << 30);
    if (!infoSize)
        return nullptr;
    BITMAPINFOHEADER h{};
    std::memcpy(&h, packed, std::min(infoSize, sizeof h));
    const long long rows = h.biHeight < 0 ? -static_cast<long long>(h.biHeight) : h.biHeight;
    const long long stride = ((static_cast<long long>(h.biWidth) * h.biBitCount + 31) / 32) * 4;
    if (h.biSize < 40 || rows <= 0 || stride <= 0 || rows * stride > (1LL << 28))
        return nullptr;
    return pv::win32::CreateDIBPatternBrushSized(packed, infoSize + static_cast<size_t>(rows * stride));
}
