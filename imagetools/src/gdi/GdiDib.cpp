// Device-independent bitmaps: checked views of any layout, DIB sections,
// pattern brushes, StretchDIBits, GetDIBits and ".bmp" files.
#include "gdi/GdiInternal.h"

#include "ImageLog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace imggdi
{
namespace
{
// Largest picture the layer accepts: 2^28 pixels, no side above 1,000,000.
constexpr long long kMaxPixels = 1LL << 28;
constexpr long long kMaxSide = 1000000;

DWORD ReadDword(const BYTE* p)
{
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
           (static_cast<DWORD>(p[3]) << 24);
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

// Run-length decoding into one index per pixel (bottom row first, as stored).
bool ExpandRle(DibView& v, size_t bitsSize)
{
    const size_t w = static_cast<size_t>(v.width), h = static_cast<size_t>(v.height);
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
}

bool MakeDibView(const void* info, size_t infoBytes, const void* bits, size_t bitsSize, DibView& v)
{
    v = DibView{};
    if (!info)
        return false;
    const BYTE* h = static_cast<const BYTE*>(info);
    const DWORD headerSize = ReadDword(h);
    if (infoBytes && infoBytes < 4)
        return false;
    size_t colourEntrySize = 4;
    if (headerSize == 12)
    {
        if (infoBytes && infoBytes < 12)
            return false;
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
        {
            LogRefusal("bitmap header cut short");
            return false;
        }
        std::memcpy(&v.header, h, sizeof(BITMAPINFOHEADER));
        v.header.biSize = 40;
    }
    else
    {
        LogRefusal("bitmap header of unknown size");
        return false;
    }
    const BITMAPINFOHEADER& hd = v.header;
    const long long width = hd.biWidth;
    const long long height = hd.biHeight < 0 ? -static_cast<long long>(hd.biHeight) : hd.biHeight;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || width * height > kMaxPixels)
    {
        LogRefusal("bitmap size out of range");
        return false;
    }
    v.width = static_cast<int>(width);
    v.height = static_cast<int>(height);
    v.bottomUp = hd.biHeight > 0;
    v.bpp = hd.biBitCount;
    v.compression = hd.biCompression;
    const bool ok = (v.compression == BI_RGB && (v.bpp == 1 || v.bpp == 4 || v.bpp == 8 || v.bpp == 16 ||
                                                 v.bpp == 24 || v.bpp == 32)) ||
                    (v.compression == BI_RLE8 && v.bpp == 8 && v.bottomUp) ||
                    (v.compression == BI_RLE4 && v.bpp == 4 && v.bottomUp) ||
                    (v.compression == BI_BITFIELDS && (v.bpp == 16 || v.bpp == 32));
    if (!ok)
    {
        LogRefusal("bitmap layout not supported");
        return false;
    }
    v.stride = static_cast<size_t>(((width * v.bpp + 31) / 32) * 4);

    // Colour table or masks follow the header.
    const BYTE* after = h + (headerSize == 12 ? 12 : headerSize);
    const size_t afterBytes = infoBytes ? infoBytes - (headerSize == 12 ? 12 : headerSize) : 0;
    if (v.bpp <= 8)
    {
        size_t count = hd.biClrUsed ? hd.biClrUsed : (1u << v.bpp);
        count = std::min<size_t>(count, static_cast<size_t>(1u) << v.bpp);
        if (headerSize == 12)
            count = static_cast<size_t>(1u) << v.bpp;
        if (infoBytes && afterBytes < count * colourEntrySize)
        {
            LogRefusal("bitmap colour table cut short");
            return false;
        }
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
        {
            LogRefusal("bitmap masks cut short");
            return false;
        }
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

    v.bits = static_cast<const BYTE*>(bits);
    if (!v.bits)
        return false;
    if (v.compression == BI_RLE4 || v.compression == BI_RLE8)
    {
        const size_t size = bitsSize ? bitsSize : hd.biSizeImage;
        if (!size || !ExpandRle(v, size))
        {
            LogRefusal("run-length bitmap data damaged");
            return false;
        }
    }
    else if (bitsSize && bitsSize < v.stride * static_cast<size_t>(v.height))
    {
        LogRefusal("bitmap pixel data cut short");
        return false;
    }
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

bool Bitmap::View(DibView& view) const
{
    std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + std::max<size_t>(colours.size() * 4, 12));
    std::memcpy(info.data(), &header, sizeof header);
    if (header.biCompression == BI_BITFIELDS)
        std::memcpy(info.data() + sizeof header, masks, 12);
    else if (!colours.empty())
        std::memcpy(info.data() + sizeof header, colours.data(), colours.size() * 4);
    return MakeDibView(info.data(), info.size(), bits, bitsSize, view);
}

HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT, void** bitsOut, HANDLE section, DWORD)
{
    if (bitsOut)
        *bitsOut = nullptr;
    if (dc && !LookupDC(dc))
        return nullptr;
    if (!info || section)
        return nullptr;
    const BITMAPINFOHEADER& hd = info->bmiHeader;
    if (hd.biSize < 40 || hd.biCompression != BI_RGB)
        return nullptr;
    const long long width = hd.biWidth;
    const long long height = hd.biHeight < 0 ? -static_cast<long long>(hd.biHeight) : hd.biHeight;
    const int bpp = hd.biBitCount;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || width * height > kMaxPixels ||
        (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32))
        return nullptr;
    const size_t stride = static_cast<size_t>(((width * bpp + 31) / 32) * 4);
    const size_t size = stride * static_cast<size_t>(height);
    void* mem = std::calloc(1, size);
    if (!mem)
        return nullptr;
    auto* b = new Bitmap();
    b->header = hd;
    b->header.biSize = 40;
    b->header.biSizeImage = static_cast<DWORD>(size);
    b->bits = static_cast<BYTE*>(mem);
    b->bitsSize = size;
    b->width = static_cast<int>(width);
    b->height = static_cast<int>(height);
    b->bottomUp = hd.biHeight > 0;
    b->bpp = bpp;
    b->stride = static_cast<int>(stride);
    if (bpp <= 8)
    {
        const size_t n = std::min<size_t>(hd.biClrUsed ? hd.biClrUsed : (1u << bpp), 1u << bpp);
        b->colours.assign(info->bmiColors, info->bmiColors + n);
    }
    Register(b);
    if (bitsOut)
        *bitsOut = mem;
    return reinterpret_cast<HBITMAP>(b);
}

HBITMAP CreateBitmapOverBits(const BITMAPINFOHEADER& hd, void* bits, int stride)
{
    const long long width = hd.biWidth;
    const long long height = hd.biHeight < 0 ? -static_cast<long long>(hd.biHeight) : hd.biHeight;
    if (!bits || hd.biCompression != BI_RGB || (hd.biBitCount != 24 && hd.biBitCount != 32) || width <= 0 ||
        height <= 0 || width > kMaxSide || height > kMaxSide || width * height > kMaxPixels ||
        stride < width * (hd.biBitCount / 8))
        return nullptr;
    auto* b = new Bitmap();
    b->header = hd;
    b->header.biSize = 40;
    b->header.biSizeImage = static_cast<DWORD>(static_cast<size_t>(stride) * static_cast<size_t>(height));
    b->bits = static_cast<BYTE*>(bits);
    b->bitsSize = b->header.biSizeImage;
    b->width = static_cast<int>(width);
    b->height = static_cast<int>(height);
    b->bottomUp = hd.biHeight > 0;
    b->bpp = hd.biBitCount;
    b->stride = stride;
    b->borrowed = true;
    Register(b);
    return reinterpret_cast<HBITMAP>(b);
}

const BITMAPINFOHEADER* DibSectionHeader(HBITMAP handle)
{
    const Bitmap* b = LookupAs<Bitmap>(handle, Kind::Bitmap);
    return b ? &b->header : nullptr;
}

BYTE* DibSectionBits(HBITMAP handle)
{
    Bitmap* b = LookupAs<Bitmap>(handle, Kind::Bitmap);
    return b ? b->bits : nullptr;
}

// Size of a packed DIB's header and colour table; 0 when malformed.
static size_t PackedInfoSize(const BYTE* packed, size_t size)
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
    const size_t infoSize = PackedInfoSize(packed, size);
    if (!infoSize || infoSize > size)
        return nullptr;
    DibView view;
    if (!MakeDibView(packed, infoSize, packed + infoSize, size - infoSize, view))
        return nullptr;
    auto* b = new Bitmap();
    b->header = view.header;
    b->colours = view.colours;
    std::memcpy(b->masks, view.masks, sizeof b->masks);
    b->width = view.width;
    b->height = view.height;
    b->bottomUp = view.bottomUp;
    b->bpp = view.bpp;
    b->stride = static_cast<int>(view.stride);
    const size_t bytes = view.compression == BI_RGB || view.compression == BI_BITFIELDS
                             ? view.stride * static_cast<size_t>(view.height)
                             : size - infoSize;
    b->bits = static_cast<BYTE*>(std::malloc(bytes));
    if (!b->bits)
    {
        delete b;
        return nullptr;
    }
    std::memcpy(b->bits, packed + infoSize, bytes);
    b->bitsSize = bytes;
    b->header.biSizeImage = static_cast<DWORD>(bytes);
    Register(b);
    return reinterpret_cast<HBITMAP>(b);
}

HBITMAP LoadBitmapFromFile(const char* path)
{
    if (!path)
        return nullptr;
    FILE* f = std::fopen(path, "rb");
    if (!f)
        return nullptr;
    std::vector<BYTE> data;
    if (std::fseek(f, 0, SEEK_END) == 0)
    {
        const long size = std::ftell(f);
        if (size > 0 && size < (1L << 30) && std::fseek(f, 0, SEEK_SET) == 0)
        {
            data.resize(static_cast<size_t>(size));
            if (std::fread(data.data(), 1, data.size(), f) != data.size())
                data.clear();
        }
    }
    std::fclose(f);
    if (data.size() < 14 + 12 || data[0] != 'B' || data[1] != 'M')
        return nullptr;
    const DWORD offBits = ReadDword(data.data() + 10);
    const BYTE* packed = data.data() + 14;
    const size_t packedSize = data.size() - 14;
    const size_t infoSize = PackedInfoSize(packed, packedSize);
    if (!infoSize || infoSize > packedSize)
        return nullptr;
    // The bits start at the file header's offset when it is plausible, else right after the colours.
    if (offBits >= 14 + infoSize && offBits < data.size() && offBits != 14 + infoSize)
    {
        std::vector<BYTE> repacked(infoSize + (data.size() - offBits));
        std::memcpy(repacked.data(), packed, infoSize);
        std::memcpy(repacked.data() + infoSize, data.data() + offBits, data.size() - offBits);
        return CreateDIBSectionFromPackedDib(repacked.data(), repacked.size());
    }
    return CreateDIBSectionFromPackedDib(packed, packedSize);
}

HBRUSH CreateDIBPatternBrushSized(const void* packedDib, size_t size)
{
    const BYTE* packed = static_cast<const BYTE*>(packedDib);
    if (!packed || size < 12)
        return nullptr;
    const size_t infoSize = PackedInfoSize(packed, size);
    DibView view;
    if (!infoSize || infoSize > size || !MakeDibView(packed, infoSize, packed + infoSize, size - infoSize, view))
        return nullptr;
    if (view.width > 4096 || view.height > 4096)
        return nullptr;
    auto* brush = new Brush();
    brush->log = {BS_DIBPATTERNPT, 0, 0};
    brush->patternWidth = view.width;
    brush->patternHeight = view.height;
    brush->pattern.resize(static_cast<size_t>(view.width) * static_cast<size_t>(view.height));
    for (int y = 0; y < view.height; ++y)
        for (int x = 0; x < view.width; ++x)
            brush->pattern[static_cast<size_t>(y) * static_cast<size_t>(view.width) + static_cast<size_t>(x)] =
                view.PixelAt(x, y);
    Register(brush);
    return reinterpret_cast<HBRUSH>(brush);
}

HBRUSH CreateDIBPatternBrushPt(const void* packedDib, UINT)
{
    // The caller vouches for the whole packed DIB; its size follows from its header.
    const BYTE* packed = static_cast<const BYTE*>(packedDib);
    if (!packed)
        return nullptr;
    const size_t infoSize = PackedInfoSize(packed, 1u << 30);
    if (!infoSize)
        return nullptr;
    const BITMAPINFOHEADER* h = reinterpret_cast<const BITMAPINFOHEADER*>(packed);
    const long long rows = h->biHeight < 0 ? -static_cast<long long>(h->biHeight) : h->biHeight;
    const long long stride = ((static_cast<long long>(h->biWidth) * h->biBitCount + 31) / 32) * 4;
    if (ReadDword(packed) < 40 || rows <= 0 || stride <= 0 || rows * stride > (1LL << 28))
        return nullptr;
    return CreateDIBPatternBrushSized(packed, infoSize + static_cast<size_t>(rows * stride));
}

int StretchDIBits(HDC handle, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth,
                  int srcHeight, const void* bits, const BITMAPINFO* info, UINT, DWORD rop)
{
    DC* dc = LookupDC(handle);
    Surface s;
    if (!dc || !GetSurface(dc, s))
        return 0;
    DibView src;
    if (!MakeDibView(info, 0, bits, 0, src))
        return 0;
    if (destWidth == 0 || destHeight == 0 || srcWidth == 0 || srcHeight == 0)
        return 0;

    // Destination corners in device pixels; negative sizes mirror.
    const auto a = ToDevice(dc, xDest, yDest);
    const auto b = ToDevice(dc, static_cast<double>(xDest) + destWidth, static_cast<double>(yDest) + destHeight);
    const double dx0 = std::round(a.x), dy0 = std::round(a.y), dx1 = std::round(b.x), dy1 = std::round(b.y);
    const double dw = dx1 - dx0, dh = dy1 - dy0;
    if (dw == 0 || dh == 0)
        return 0;
    const int left = static_cast<int>(std::min(dx0, dx1)), right = static_cast<int>(std::max(dx0, dx1));
    const int top = static_cast<int>(std::min(dy0, dy1)), bottom = static_cast<int>(std::max(dy0, dy1));

    // Source rectangle in rows from the top of the DIB.
    const double sx0 = srcWidth > 0 ? xSrc : xSrc + srcWidth;
    const double sw = std::abs(srcWidth);
    const int sh = std::abs(srcHeight);
    const int yLow = srcHeight > 0 ? ySrc : ySrc + srcHeight;
    const double sTop = src.bottomUp ? src.height - yLow - sh : yLow;
    const bool flipX = (srcWidth < 0) != (dw < 0);
    const bool flipY = (srcHeight < 0) != (dh < 0);

    const bool halftone = dc->state.stretchMode == HALFTONE;
    const COLORREF patternColour =
        dc->state.brush && dc->state.brush->log.lbStyle == BS_SOLID ? dc->state.brush->log.lbColor : 0;
    const BYTE pat[3] = {GetBValue(patternColour), GetGValue(patternColour), GetRValue(patternColour)};
    const double scaleX = sw / std::fabs(dw), scaleY = sh / std::fabs(dh);

    const juce::RectangleList<int> clip = EffectiveClip(dc, s);
    for (const auto& r : clip)
    {
        const int x0 = std::max(left, r.getX()), x1 = std::min(right, r.getRight());
        const int y0 = std::max(top, r.getY()), y1 = std::min(bottom, r.getBottom());
        for (int y = y0; y < y1; ++y)
        {
            double fy = (y - top + 0.5) * scaleY;
            if (flipY)
                fy = sh - fy;
            for (int x = x0; x < x1; ++x)
            {
                double fx = (x - left + 0.5) * scaleX;
                if (flipX)
                    fx = sw - fx;
                COLORREF c;
                BYTE alpha;
                if (halftone && (scaleX > 1.0 || scaleY > 1.0))
                {
                    // Average the source area this device pixel covers.
                    const double hx = std::max(scaleX, 1.0) / 2, hy = std::max(scaleY, 1.0) / 2;
                    const int ax = static_cast<int>(std::floor(fx - hx)), bx = static_cast<int>(std::ceil(fx + hx));
                    const int ay = static_cast<int>(std::floor(fy - hy)), by = static_cast<int>(std::ceil(fy + hy));
                    unsigned long sums[4] = {0, 0, 0, 0};
                    unsigned long n = 0;
                    for (int yy = std::max(ay, 0); yy < std::min(by, sh); ++yy)
                        for (int xx = std::max(ax, 0); xx < std::min(bx, static_cast<int>(sw)); ++xx)
                        {
                            const int px = static_cast<int>(sx0) + xx, py = static_cast<int>(sTop) + yy;
                            const COLORREF cc = src.PixelAt(px, py);
                            sums[0] += GetRValue(cc);
                            sums[1] += GetGValue(cc);
                            sums[2] += GetBValue(cc);
                            sums[3] += src.AlphaAt(px, py);
                            ++n;
                        }
                    if (!n)
                        continue;
                    c = RGB(static_cast<BYTE>(sums[0] / n), static_cast<BYTE>(sums[1] / n),
                            static_cast<BYTE>(sums[2] / n));
                    alpha = static_cast<BYTE>(sums[3] / n);
                }
                else
                {
                    const int px = static_cast<int>(sx0 + std::floor(fx));
                    const int py = static_cast<int>(sTop + std::floor(fy));
                    if (px < 0 || px >= src.width || py < 0 || py >= src.height)
                        continue;
                    c = src.PixelAt(px, py);
                    alpha = src.AlphaAt(px, py);
                }
                BYTE* d = s.Pixel(x, y);
                const BYTE sv[3] = {GetBValue(c), GetGValue(c), GetRValue(c)};
                if (rop == SRCCOPY)
                {
                    d[0] = sv[0];
                    d[1] = sv[1];
                    d[2] = sv[2];
                    if (s.bytesPerPixel == 4)
                        d[3] = alpha;
                }
                else
                {
                    for (int i = 0; i < 3; ++i)
                        d[i] = ApplyRop3(rop, pat[i], sv[i], d[i]);
                    if (s.bytesPerPixel == 4)
                        d[3] = ApplyRop3(rop, 0, alpha, d[3]);
                }
            }
        }
    }
    return std::abs(destHeight);
}

int GetDIBits(HDC handle, HBITMAP bitmap, UINT start, UINT lines, void* bitsOut, BITMAPINFO* info, UINT)
{
    if (!LookupDC(handle) || !info)
        return 0;
    const Bitmap* b = LookupAs<Bitmap>(bitmap, Kind::Bitmap);
    if (!b)
        return 0;
    if (!bitsOut)
    {
        BITMAPINFOHEADER& h = info->bmiHeader;
        if (h.biSize < 40)
            return 0;
        h.biWidth = b->width;
        h.biHeight = b->bottomUp ? b->height : -b->height;
        h.biPlanes = 1;
        h.biBitCount = static_cast<WORD>(b->bpp);
        h.biCompression = b->header.biCompression == BI_BITFIELDS ? BI_BITFIELDS : BI_RGB;
        h.biSizeImage = static_cast<DWORD>(static_cast<size_t>(b->stride) * static_cast<size_t>(b->height));
        h.biXPelsPerMeter = b->header.biXPelsPerMeter;
        h.biYPelsPerMeter = b->header.biYPelsPerMeter;
        h.biClrUsed = b->bpp <= 8 ? static_cast<DWORD>(b->colours.size()) : 0;
        h.biClrImportant = 0;
        return 1;
    }
    const BITMAPINFOHEADER& want = info->bmiHeader;
    if (want.biCompression != BI_RGB || (want.biBitCount != 24 && want.biBitCount != 32) || want.biWidth != b->width)
    {
        LogRefusal("GetDIBits converts only into 24 or 32 bits per pixel of the same width");
        return 0;
    }
    DibView view;
    if (!b->View(view))
        return 0;
    const int rows = std::abs(want.biHeight);
    const bool bottomUp = want.biHeight > 0;
    const int bytes = want.biBitCount / 8;
    const size_t stride = static_cast<size_t>(((static_cast<long long>(b->width) * want.biBitCount + 31) / 32) * 4);
    BYTE* out = static_cast<BYTE*>(bitsOut);
    int copied = 0;
    for (UINT k = 0; k < lines; ++k)
    {
        // Scan line start + k counts from the bottom for bottom-up requests.
        const long long line = static_cast<long long>(start) + k;
        if (line >= rows || line >= view.height)
            break;
        const int fromTop = bottomUp ? view.height - 1 - static_cast<int>(line) : static_cast<int>(line);
        BYTE* d = out + static_cast<size_t>(k) * stride;
        for (int x = 0; x < view.width; ++x)
        {
            const COLORREF c = view.PixelAt(x, fromTop);
            d[x * bytes] = GetBValue(c);
            d[x * bytes + 1] = GetGValue(c);
            d[x * bytes + 2] = GetRValue(c);
            if (bytes == 4)
                d[x * 4 + 3] = view.AlphaAt(x, fromTop);
        }
        ++copied;
    }
    return copied;
}
}
