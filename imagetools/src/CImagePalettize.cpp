// The palettised copy of a picture for palette displays: the library-wide
// palette, serpentine error diffusion, and the nearest-colour search through
// the three levels of the palette lookup.
#include "imagetools/CImage.h"

#include "CPaletteLookup.h"
#include "PaletteDiffusion.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace
{
int Search(const PALETTEENTRY* entries, const int* list, int count, int r, int g, int b, int& best, int bestIndex)
{
    for (int i = 0; i < count && best > 0; ++i)
    {
        const int index = list ? list[i] : i;
        const PALETTEENTRY& e = entries[index];
        const int dr = r - e.peRed;
        int d = dr * dr;
        if (d > best)
            continue;
        const int dg = g - e.peGreen;
        d += dg * dg;
        if (d > best)
            continue;
        const int db = b - e.peBlue;
        d += db * db;
        if (d < best)
        {
            best = d;
            bestIndex = index;
        }
    }
    return bestIndex;
}
}

int NearestPaletteIndex(const CPaletteLookup& lookup, int r, int g, int b)
{
    const PALETTEENTRY* entries = lookup.Entries();
    int best = INT_MAX;
    const int fine = CPaletteLookup::FineIndex(static_cast<BYTE>(r), static_cast<BYTE>(g), static_cast<BYTE>(b));
    const int middle = CPaletteLookup::MiddleIndex(static_cast<BYTE>(r), static_cast<BYTE>(g), static_cast<BYTE>(b));
    const int coarse = CPaletteLookup::CoarseIndex(static_cast<BYTE>(r), static_cast<BYTE>(g), static_cast<BYTE>(b));
    if (lookup.Lists(2)[fine])
        return Search(entries, lookup.Lists(2)[fine], lookup.Counts(2)[fine], r, g, b, best, 0);
    if (lookup.Lists(1)[middle])
        return Search(entries, lookup.Lists(1)[middle], lookup.Counts(1)[middle], r, g, b, best, 0);
    if (lookup.Lists(0)[coarse])
        return Search(entries, lookup.Lists(0)[coarse], lookup.Counts(0)[coarse], r, g, b, best, 0);
    return Search(entries, nullptr, 256, r, g, b, best, 0);
}

bool PalettizeByErrorDiffusion(HPALETTE palette, BITMAPINFO* header, const unsigned char* source,
                               int sourceBytesPerPixel, unsigned char* target, int targetStride, int sourceStride)
{
    CPaletteLookup* lookup = CPaletteLookup::Current();
    if (!palette || !header || !source || !target || !lookup || sourceBytesPerPixel < 3)
        return false;
    const LONG width = header->bmiHeader.biWidth;
    const LONG height = header->bmiHeader.biHeight;
    if (width <= 0 || height == 0 || targetStride < width || sourceStride < width * sourceBytesPerPixel)
        return false;
    if (lookup->Palette() != palette)
        lookup->Build(palette);
    const LONG rows = height < 0 ? -height : height;
    // Per channel one row of accumulators with a guard entry at each end (index = column + 1).
    std::vector<int> acc[3];
    for (auto& a : acc)
        a.assign(static_cast<size_t>(width) + 2, 0);
    const PALETTEENTRY* entries = lookup->Entries();
    for (LONG row = 0; row < rows; ++row)
    {
        const bool forward = (row & 1) == 0;
        const int step = forward ? 1 : -1;
        const LONG first = forward ? 0 : width - 1;
        const unsigned char* src = source + static_cast<size_t>(row) * static_cast<size_t>(sourceStride);
        unsigned char* dst = target + static_cast<size_t>(row) * static_cast<size_t>(targetStride);
        int carry[3];
        for (int c = 0; c < 3; ++c)
            carry[c] = acc[c][static_cast<size_t>(first) + 1];
        for (LONG i = 0, col = first; i < width; ++i, col += step)
        {
            const unsigned char* p = src + static_cast<size_t>(col) * static_cast<size_t>(sourceBytesPerPixel);
            const int own[3] = {p[2], p[1], p[0]}; // red, green, blue
            int adjusted[3];
            for (int c = 0; c < 3; ++c)
                adjusted[c] = std::clamp(own[c] + carry[c], 0, 255);
            const int index = NearestPaletteIndex(*lookup, adjusted[0], adjusted[1], adjusted[2]);
            dst[col] = static_cast<unsigned char>(index);
            const int chosen[3] = {entries[index].peRed, entries[index].peGreen, entries[index].peBlue};
            const size_t cur = static_cast<size_t>(col) + 1;
            const size_t next = cur + step, prev = cur - step;
            for (int c = 0; c < 3; ++c)
            {
                const int e = own[c] - chosen[c];
                carry[c] = acc[c][next];
                if (e >= -1 && e <= 1)
                    continue;
                carry[c] += 7 * e / 16;
                acc[c][prev] += 3 * e / 16;
                acc[c][cur] += 5 * e / 16;
                acc[c][next] += e / 16;
            }
        }
    }
    std::memset(header->bmiColors, 0, 256 * sizeof(RGBQUAD));
    for (int i = 0; i < 256; ++i)
        header->bmiColors[i] = {entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
    return true;
}

bool CImage::CreatePalettizedBuffer()
{
    ScopedLock lock(*this);
    const int w = Width(), h = Height();
    if (!m_eightBit.SetSize(w, h, 8, true))
        return false;
    if (!m_buffer.Buffer() || BitsPerPixel() < 24)
        return false;
    const int sourceStride = ((BitsPerPixel() * w + 31) >> 5) * 4;
    const int targetStride = ((8 * w + 31) >> 5) * 4;
    return PalettizeByErrorDiffusion(GlobalPalette(), m_eightBit.BMI(), m_buffer.Buffer(), BytesPerPixel(),
                                     m_eightBit.Buffer(), targetStride, sourceStride);
}
