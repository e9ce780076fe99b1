// Per-pixel colour operations and the tone operations of whole pictures or
// rectangles: single-value helpers, tints, brightness, contrast, hue,
// saturation and lightness, edge blending for tiling, counting and averaging.
#include "imagetools/CImage.h"

#include "imagetools/CColorTable.h"
#include "imagetools/ColorConversions.h"
#include "PixelArea.h"

#include <algorithm>
#include <cmath>

using imgarea::ClampByte;

namespace
{
unsigned char ByteOf(unsigned long value, int k)
{
    return static_cast<unsigned char>((value >> (8 * k)) & 0xFF);
}

unsigned long FromBytes(unsigned b0, unsigned b1, unsigned b2)
{
    return (b0 & 0xFFul) | ((b1 & 0xFFul) << 8) | ((b2 & 0xFFul) << 16);
}

// Hue, saturation and lightness of blue, green, red bytes through the channel table.
THueSatLight TableHSL(const unsigned char* bgr)
{
    const double* t = CImage::pRGBtoDoubleTable;
    return RGBtoHSL(t[bgr[2]], t[bgr[1]], t[bgr[0]]);
}

THueSatLight TableHSL(COLORREF c)
{
    const double* t = CImage::pRGBtoDoubleTable;
    return RGBtoHSL(t[GetRValue(c)], t[GetGValue(c)], t[GetBValue(c)]);
}

void PutRGB(unsigned char* p, COLORREF c)
{
    p[0] = GetBValue(c);
    p[1] = GetGValue(c);
    p[2] = GetRValue(c);
}

// Lightness (max + min) / 2 through the channel table, 0 when not positive.
double TableLightness(const unsigned char* bgr)
{
    const double* t = CImage::pRGBtoDoubleTable;
    const double l = (std::max({t[bgr[0]], t[bgr[1]], t[bgr[2]]}) + std::min({t[bgr[0]], t[bgr[1]], t[bgr[2]]})) / 2.0;
    return l > 0.0 ? l : 0.0;
}

// Rebuilds a colour table with every colour mapped by f.
template <class F>
void RemapColorTable(CColorTable* table, F f)
{
    if (!table)
        return;
    const CColorTable copy(*table);
    table->Reset();
    for (unsigned i = 0; i < copy.NumColors(); ++i)
    {
        const COLORREF c = f(copy.GetColor(i));
        table->AddColorToHashIndex(c, CColorTable::BucketOf(c));
    }
}
}

// --- single values ---

void CImage::InvertPixel(unsigned long& value, bool invert0, bool invert1, bool invert2)
{
    unsigned b[3] = {ByteOf(value, 0), ByteOf(value, 1), ByteOf(value, 2)};
    const bool flags[3] = {invert0, invert1, invert2};
    for (int k = 0; k < 3; ++k)
        if (flags[k])
            b[k] = 255 - b[k];
    value = FromBytes(b[0], b[1], b[2]);
}

void CImage::MakePixelGrayScale(unsigned long& value, bool set0, bool set1, bool set2, double weight0,
                                double weight1, double weight2)
{
    const unsigned b0 = ByteOf(value, 0), b1 = ByteOf(value, 1), b2 = ByteOf(value, 2);
    const double sum = b1 * weight1 + b0 * weight0 + b2 * weight2;
    const unsigned grey = static_cast<unsigned>(static_cast<long long>(sum)) & 0xFF;
    value = FromBytes(set0 ? grey : b0, set1 ? grey : b1, set2 ? grey : b2);
}

unsigned long CImage::MultiplyColors(unsigned long a, unsigned long b)
{
    unsigned out[3];
    for (int k = 0; k < 3; ++k)
    {
        const float fb = static_cast<float>(ByteOf(b, k)) / 255.0f;
        const float fa = static_cast<float>(ByteOf(a, k)) / 255.0f;
        out[k] = static_cast<unsigned>(static_cast<int>(fb * fa * 255.0f));
    }
    return FromBytes(out[0], out[1], out[2]);
}

bool CImage::MultiplyByColor(unsigned long colour, RECT* area)
{
    if (!IsValid() || BitsPerPixel() < 24)
        return false;
    const imgarea::Area a = imgarea::FromRect(m_buffer, area);
    const float factor[3] = {GetBValue(static_cast<COLORREF>(colour)) / 255.0f,
                             GetGValue(static_cast<COLORREF>(colour)) / 255.0f,
                             GetRValue(static_cast<COLORREF>(colour)) / 255.0f};
    imgarea::ForEach(m_buffer, a, [&](unsigned char* p) {
        for (int k = 0; k < 3; ++k)
            p[k] = static_cast<unsigned char>(static_cast<int>(p[k] / 255.0f * factor[k] * 255.0f));
    });
    return true;
}

bool CImage::MakeSepia()
{
    return ScaleColors(1.2f, 1.0f, 0.85f);
}

bool CImage::MoveTowardColor(unsigned long& colour, int amount)
{
    return MoveTowardColor(ByteOf(colour, 0), ByteOf(colour, 1), ByteOf(colour, 2), amount);
}

bool CImage::SetToColorShade(unsigned long& colour, bool keepLightness, bool scaleLightness)
{
    return SetToColorShade(ByteOf(colour, 0), ByteOf(colour, 1), ByteOf(colour, 2), keepLightness, scaleLightness);
}

void CImage::AdjustPixelBrightness(COLORREF& colour, int red, int green, int blue)
{
    colour = RGB(ClampByte(GetRValue(colour) + red), ClampByte(GetGValue(colour) + green),
                 ClampByte(GetBValue(colour) + blue));
}

// --- whole pictures ---

void CImage::ChangeBrightnessWithCutoff(int delta, int cutoff)
{
    ScopedLock lock(*this);
    // Pictures below 24 bits per pixel are left alone, as by the other tone operations.
    if (delta == 0 || !IsValid() || BitsPerPixel() < 24)
        return;
    if (m_fileType != kImageTypeWMF)
    {
        imgarea::ForEach(m_buffer, imgarea::FromRect(m_buffer, nullptr), [&](unsigned char* p) {
            const int s[3] = {p[0] + delta, p[1] + delta, p[2] + delta};
            const bool change = delta > 0 ? (s[0] <= cutoff && s[1] <= cutoff && s[2] <= cutoff)
                                          : (s[0] >= cutoff && s[1] >= cutoff && s[2] >= cutoff);
            if (change)
                for (int k = 0; k < 3; ++k)
                    p[k] = ClampByte(s[k]);
        });
        OnImageModified();
    }
    m_bDirty = true;
    m_editState.IncrementBrightness(delta);
    m_bVectorDirty = true;
    RemapColorTable(m_pColorTable, [delta](COLORREF c) {
        AdjustPixelBrightness(c, delta, delta, delta);
        return c;
    });
}

bool CImage::ChangeContrast(int amount, bool red, bool green, bool blue)
{
    ScopedLock lock(*this);
    if (!IsValid() || m_fileType == kImageTypeWMF || BitsPerPixel() < 24)
        return false;
    if (amount == 0)
        return true;
    amount = std::clamp(amount, -100, 100);
    const bool selected[3] = {blue, green, red};
    imgarea::ForEach(m_buffer, imgarea::FromRect(m_buffer, nullptr), [&](unsigned char* p) {
        if (amount < 0)
        {
            for (int k = 0; k < 3; ++k)
                if (selected[k])
                {
                    const int v = p[k];
                    p[k] = ClampByte(v >= 128 ? v + amount * (v - 128) / 100 : v - amount * (128 - v) / 100);
                }
            return;
        }
        if (!red && !green && !blue)
            return;
        THueSatLight hsl = RGBtoHSL(RGB(p[2], p[1], p[0]));
        const double l = hsl.lightness;
        if (l <= 0.0 || l >= 1.0)
            return;
        hsl.lightness = std::clamp(l >= 0.5 ? l + amount * l / 100.0 : l - amount * l / 100.0, 0.0, 1.0);
        PutRGB(p, HSLtoRGB(hsl));
    });
    OnImageModified();
    return true;
}

float CImage::AverageBrightness(RECT* rect) const
{
    ScopedLock lock(*this);
    if (!IsValid() || BitsPerPixel() < 24)
        return 0.0f;
    const imgarea::Area a = imgarea::FromRectCopy(m_buffer, rect);
    if (a.Empty())
        return 0.0f;
    const int bytes = BytesPerPixel();
    double sum = 0.0, weight = 0.0;
    for (LONG y = a.top; y <= a.bottom; ++y)
    {
        const unsigned char* p = imgarea::Pixel(m_buffer, y, a.left);
        for (LONG x = a.left; x <= a.right; ++x, p += bytes)
        {
            const double l = TableLightness(p);
            // Partly transparent pixels count by their opacity (alpha / 255).
            const double w = bytes == 4 ? p[3] / 255.0 : 1.0;
            sum += l * w;
            weight += w;
        }
    }
    return weight > 0.0 ? static_cast<float>(sum / weight) : 0.0f;
}

namespace
{
enum class HslPart
{
    Hue,
    Saturation,
    Lightness
};

bool ConvertPart(CImageBuffer& buffer, COLORREF colour, RECT* rect, HslPart part)
{
    if (!buffer.IsValid() || buffer.BitsPerPixel() < 24)
        return false;
    const THueSatLight target = TableHSL(colour);
    const imgarea::Area a = imgarea::FromRect(buffer, rect);
    if (a.Empty())
        return true;
    imgarea::ForEach(buffer, a, [&](unsigned char* p) {
        THueSatLight hsl = TableHSL(p);
        if (part == HslPart::Hue)
            hsl.hue = target.hue;
        else if (part == HslPart::Saturation)
            hsl.saturation = target.saturation;
        else
            hsl.lightness = target.lightness;
        PutRGB(p, HSLtoRGB(hsl));
    });
    return true;
}
}

bool CImage::ConvertToHue(COLORREF colour, RECT* rect)
{
    return ConvertPart(m_buffer, colour, rect, HslPart::Hue);
}

bool CImage::ConvertToSaturation(COLORREF colour, RECT* rect)
{
    return ConvertPart(m_buffer, colour, rect, HslPart::Saturation);
}

bool CImage::ConvertToLightness(COLORREF colour, RECT* rect)
{
    return ConvertPart(m_buffer, colour, rect, HslPart::Lightness);
}

bool CImage::ConvertToLightScribeColor(COLORREF colour, RECT* rect, double w1, double w2, double w3)
{
    if (!IsValid() || BitsPerPixel() < 24)
        return false;
    const imgarea::Area a = imgarea::FromRect(m_buffer, rect);
    const float tint[3] = {static_cast<float>(GetBValue(colour)), static_cast<float>(GetGValue(colour)),
                           static_cast<float>(GetRValue(colour))};
    imgarea::ForEach(m_buffer, a, [&](unsigned char* p) {
        const float grey = static_cast<float>(w1 * p[0] + w2 * p[1] + w3 * p[2]);
        for (int k = 0; k < 3; ++k)
            p[k] = static_cast<unsigned char>(static_cast<int>(grey * tint[k] / 255.0f));
    });
    return true;
}

bool CImage::MoveTowardColor(unsigned char red, unsigned char green, unsigned char blue, int percent)
{
    ScopedLock lock(*this);
    if (!IsValid() || m_fileType == kImageTypeWMF || BitsPerPixel() < 24)
        return false;
    percent = std::clamp(percent, 1, 99);
    const int target[3] = {blue, green, red};
    imgarea::ForEach(m_buffer, imgarea::FromRect(m_buffer, nullptr), [&](unsigned char* p) {
        for (int k = 0; k < 3; ++k)
            p[k] = ClampByte(p[k] + percent * (target[k] - p[k]) / 100);
    });
    OnImageModified();
    return true;
}

bool CImage::ScaleColors(float red, float green, float blue)
{
    ScopedLock lock(*this);
    if (!IsValid() || m_fileType == kImageTypeWMF || BitsPerPixel() < 24)
        return false;
    const float factor[3] = {blue, green, red};
    imgarea::ForEach(m_buffer, imgarea::FromRect(m_buffer, nullptr), [&](unsigned char* p) {
        for (int k = 0; k < 3; ++k)
        {
            const float v = static_cast<float>(p[k]) * factor[k];
            p[k] = v >= 255.0f ? 255 : (v <= 0.0f ? 0 : static_cast<unsigned char>(static_cast<int>(v)));
        }
    });
    OnImageModified();
    return true;
}

bool CImage::SetToColorShade(unsigned char red, unsigned char green, unsigned char blue, bool keepLightness,
                             bool scaleLightness)
{
    ScopedLock lock(*this);
    if (!IsValid() || BitsPerPixel() < 24)
        return false;
    if (!keepLightness)
    {
        if (!MakeGrayScale(true, true, true, 0.114, 0.587, 0.299))
            return false;
        const int target[3] = {blue, green, red};
        imgarea::ForEach(m_buffer, imgarea::FromRect(m_buffer, nullptr), [&](unsigned char* p) {
            for (int k = 0; k < 3; ++k)
                p[k] = static_cast<unsigned char>(p[k] * target[k] / 255);
        });
    }
    else
    {
        const THueSatLight target = RGBtoHSL(RGB(red, green, blue));
        imgarea::ForEach(m_buffer, imgarea::FromRect(m_buffer, nullptr), [&](unsigned char* p) {
            double l = TableLightness(p);
            if (scaleLightness && target.lightness < 1.0 && l > 0.0)
                l *= target.lightness;
            PutRGB(p, HSLtoRGB({target.hue, target.saturation, l}));
        });
    }
    OnImageModified();
    return true;
}

bool CImage::BlendEdges(int horizontalPercent, int verticalPercent, int horizontalStrength, int verticalStrength)
{
    ScopedLock lock(*this);
    if (!IsValid() || (horizontalPercent < 1 && verticalPercent < 1) || BitsPerPixel() < 24)
        return false;
    const int width = Width(), rows = Height(), bytes = BytesPerPixel();
    const int cw = std::min(width * std::clamp(horizontalPercent, 0, 50) / 100, width - 1);
    const int rh = std::min(rows * std::clamp(verticalPercent, 0, 50) / 100, rows - 1);
    const int sv = std::clamp(verticalStrength, 0, 100) * 50 / 100;
    const int sh = std::clamp(horizontalStrength, 0, 100) * 50 / 100;
    bool skip = false;
    COLORREF key = 0;
    if (m_transparency == kTransparencyFirstPixel)
    {
        skip = true;
        key = static_cast<COLORREF>(GetRGB(0, 0));
    }
    else if (m_transparency == kTransparencyColor)
    {
        skip = true;
        key = static_cast<COLORREF>(m_transparentColor);
    }
    auto isKey = [&](const unsigned char* p) { return skip && RGB(p[2], p[1], p[0]) == key; };
    auto blend = [&](unsigned char* a, unsigned char* b, int weight) {
        if (isKey(a) || isKey(b))
            return;
        const int keep = 100 - weight;
        for (int k = 0; k < 3; ++k)
        {
            const int va = a[k], vb = b[k];
            a[k] = static_cast<unsigned char>(va * keep / 100 + vb * weight / 100);
            b[k] = static_cast<unsigned char>(vb * keep / 100 + va * weight / 100);
        }
    };
    for (int i = 0; i < rh; ++i)
    {
        const int weight = (rh - i) * sv / rh;
        unsigned char* a = imgarea::Row(m_buffer, i);
        unsigned char* b = imgarea::Row(m_buffer, rows - 1 - i);
        for (int x = 0; x < width; ++x)
            blend(a + x * bytes, b + x * bytes, weight);
    }
    for (int y = 0; y < rows; ++y)
    {
        unsigned char* row = imgarea::Row(m_buffer, y);
        for (int j = 0; j < cw; ++j)
            blend(row + j * bytes, row + (width - 1 - j) * bytes, (cw - j) * sh / cw);
    }
    OnImageModified();
    return true;
}

int CImage::CountNumPixelsWithColor(COLORREF colour) const
{
    ScopedLock lock(*this);
    if (!IsValid() || BitsPerPixel() < 24)
        return 0;
    const int bytes = BytesPerPixel();
    const unsigned char b = GetBValue(colour), g = GetGValue(colour), r = GetRValue(colour);
    int count = 0;
    for (int y = 0; y < Height(); ++y)
    {
        const unsigned char* p = imgarea::Row(m_buffer, y);
        for (int x = 0; x < Width(); ++x, p += bytes)
            if (p[0] == b && p[1] == g && p[2] == r)
                ++count;
    }
    return count;
}

void CImage::PrepareRGBForAlphaBlend()
{
    if (!IsValid() || BitsPerPixel() != 32)
        return;
    imgarea::ForEach(m_buffer, imgarea::FromRect(m_buffer, nullptr), [](unsigned char* p) {
        for (int k = 0; k < 3; ++k)
            p[k] = static_cast<unsigned char>(p[k] * p[3] / 255);
    });
}
