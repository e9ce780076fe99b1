// Objects behind the drawing layer's handles. Every live object is registered,
// so a handle that this layer did not make (or already freed) is refused.
#pragma once

#include "gdi/GdiLite.h"

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <vector>

namespace imggdi
{
enum class Kind
{
    Bitmap,
    Pen,
    Brush,
    Font,
    Palette,
    Region,
    DC,
};

struct Object
{
    explicit Object(Kind k) : kind(k) {}
    virtual ~Object() = default;
    Kind kind;
    bool stock = false;
};

// A checked view of a device-independent bitmap of any depth the formats use.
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
    // Run-length sources are expanded to one colour index per pixel, bottom row first.
    std::vector<BYTE> expanded;

    // Colour of pixel (x, rowFromTop) as a COLORREF; 0 outside the picture.
    COLORREF PixelAt(int x, int rowFromTop) const;
    // Fourth byte of a 32-bit BI_RGB pixel (0 for other layouts).
    BYTE AlphaAt(int x, int rowFromTop) const;
};

// Checks a header (12-byte core or 40-byte and larger), its colour table or masks
// and its bits. infoBytes and bitsSize give what is readable (0: trust the header).
// False, with a logged reason, for malformed or oversized input.
bool MakeDibView(const void* info, size_t infoBytes, const void* bits, size_t bitsSize, DibView& view);

struct Bitmap : Object
{
    Bitmap() : Object(Kind::Bitmap) {}
    ~Bitmap() override;
    BITMAPINFOHEADER header{};
    std::vector<RGBQUAD> colours;
    BYTE* bits = nullptr;
    size_t bitsSize = 0;
    int width = 0;
    int height = 0; // rows
    bool bottomUp = true;
    int bpp = 0;
    int stride = 0;
    DWORD masks[3] = {0, 0, 0};
    bool borrowed = false; // bits belong to the caller (CreateBitmapOverBits)
    // A view for reading the bitmap's pixels whatever its layout.
    bool View(DibView& view) const;
};

struct Pen : Object
{
    Pen() : Object(Kind::Pen) {}
    LOGPEN log{};
    bool extended = false;
    UINT endCap = PS_ENDCAP_ROUND;
    UINT join = PS_JOIN_ROUND;
    bool geometric = false;
};

struct Brush : Object
{
    Brush() : Object(Kind::Brush) {}
    LOGBRUSH log{};
    // Pattern brushes: pattern pixels as COLORREF, row 0 at the top.
    std::vector<COLORREF> pattern;
    int patternWidth = 0;
    int patternHeight = 0;
};

struct Font : Object
{
    Font() : Object(Kind::Font) {}
    LOGFONTA log{};
};

struct Palette : Object
{
    Palette() : Object(Kind::Palette) {}
    std::vector<PALETTEENTRY> entries;
};

struct Region : Object
{
    Region() : Object(Kind::Region) {}
    juce::RectangleList<int> rects;
};

struct DCState
{
    Pen* pen = nullptr;
    Brush* brush = nullptr;
    Font* font = nullptr;
    Palette* palette = nullptr;
    int mapMode = MM_TEXT;
    POINT windowOrg{0, 0};
    SIZE windowExt{1, 1};
    POINT viewportOrg{0, 0};
    SIZE viewportExt{1, 1};
    POINT current{0, 0};
    int bkMode = OPAQUE;
    COLORREF bkColour = 0xFFFFFF;
    COLORREF textColour = 0;
    UINT textAlign = 0;
    int rop2 = R2_COPYPEN;
    int polyFillMode = ALTERNATE;
    int stretchMode = BLACKONWHITE;
    int charExtra = 0;
    int breakExtra = 0;
    int breakCount = 0;
    bool hasClip = false;
    juce::RectangleList<int> clip; // device pixels
};

struct DC : Object
{
    DC() : Object(Kind::DC) {}
    bool screen = false;
    Bitmap* bitmap = nullptr; // selected picture (null: nothing to draw on)
    DCState state;
    std::vector<DCState> saved;
};

// Handle checks: the object when the handle is live and of that kind, else null.
Object* Lookup(const void* handle);
DC* LookupDC(HDC dc);
template <class T>
T* LookupAs(const void* handle, Kind kind)
{
    Object* o = Lookup(handle);
    return (o && o->kind == kind) ? static_cast<T*>(o) : nullptr;
}
void Register(Object* object);
// Objects deleted while selected are replaced by the stock ones (a deleted picture by none).
void ValidateSelection(DC* dc);

// The drawing surface of a context: bits of its selected bitmap (24 or 32 bits).
struct Surface
{
    BYTE* bits = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    int bytesPerPixel = 0;
    bool bottomUp = true;

    BYTE* Pixel(int x, int y) const
    {
        const int row = bottomUp ? (height - 1 - y) : y;
        return bits + static_cast<size_t>(row) * stride + static_cast<size_t>(x) * bytesPerPixel;
    }
};
// False (and a logged reason) when the context has nothing drawable selected.
bool GetSurface(DC* dc, Surface& surface);
// The clip of the context clipped to the surface, in device pixels.
juce::RectangleList<int> EffectiveClip(const DC* dc, const Surface& surface);

// Logical to device mapping of a context.
juce::Point<double> ToDevice(const DC* dc, double x, double y);
double ScaleX(const DC* dc);
double ScaleY(const DC* dc);

COLORREF ApplyRop2(int rop2, COLORREF pen, COLORREF dest);
BYTE ApplyRop3(DWORD rop, BYTE pattern, BYTE source, BYTE dest);

// Library-internal log line with a reason for a refused drawing call.
void LogRefusal(const char* what);
}
