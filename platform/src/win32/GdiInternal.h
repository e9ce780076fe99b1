// Objects behind the GDI handles: pens, brushes, fonts, bitmaps, regions and
// device contexts, kept in one handle table.
#pragma once

#include "platform/win32/dib.h"
#include "platform/win32/winuser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace pv::win32
{
enum class GdiKind
{
    Pen,
    Brush,
    Font,
    Bitmap,
    Region,
    Palette,
    DC
};

struct GdiObject
{
    explicit GdiObject(GdiKind k) : kind(k) {}
    virtual ~GdiObject() = default;
    const GdiKind kind;
    bool stock = false;
};

struct PenObject : GdiObject
{
    PenObject() : GdiObject(GdiKind::Pen) {}
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
    bool dcPen = false; // the stock DC_PEN: colour comes from the DC
    bool geometric = false; // ExtCreatePen with PS_GEOMETRIC: width in logical units, caps and joins
    UINT endCap = PS_ENDCAP_ROUND;
    UINT join = PS_JOIN_ROUND;
};

struct BitmapObject;

struct BrushObject : GdiObject
{
    BrushObject() : GdiObject(GdiKind::Brush) {}
    UINT style = BS_SOLID;
    COLORREF color = 0;
    int hatch = 0;
    int sysColor = -1;      // a system-colour brush (GetSysColorBrush)
    bool dcBrush = false;   // the stock DC_BRUSH
    juce::Image pattern;    // BS_PATTERN, BS_DIBPATTERN(PT): a copy of the bitmap (RGB)
    bool patternMono = false;
    bool HasImagePattern() const
    {
        return (style == BS_PATTERN || style == BS_DIBPATTERN || style == BS_DIBPATTERNPT) && pattern.isValid();
    }
};

struct FontObject : GdiObject
{
    FontObject() : GdiObject(GdiKind::Font) {}
    LOGFONTA logFont{};
    juce::Font font;
};

// Pixel storage of a bitmap. Images are JUCE software images in B,G,R(,A)
// byte order. DIB sections of 24 and 32 bits share their memory with the
// image; other depths keep the caller's memory and a 24-bit working image
// that is refreshed before each use and written back after each change.
struct BitmapObject : GdiObject
{
    BitmapObject() : GdiObject(GdiKind::Bitmap) {}
    ~BitmapObject() override;

    juce::Image image;      // RGB or ARGB
    int width = 0;
    int height = 0;
    int bitsPerPixel = 24;  // as reported to the caller
    bool mono = false;      // 1-bit device bitmap (pixels only black or white)
    bool dib = false;       // a DIB section
    bool topDown = false;
    BYTE* bits = nullptr;   // DIB memory (owned unless ownsBits is false)
    bool ownsBits = true;
    int stride = 0;         // bytes per DIB row
    std::vector<RGBQUAD> palette;
    DWORD masks[3] = {0, 0, 0}; // BI_BITFIELDS DIB sections
    BITMAPINFOHEADER header{};
    HDC selectedInto = nullptr;

    bool SharesMemory() const { return dib && (bitsPerPixel == 24 || bitsPerPixel == 32); }
    // Refresh the working image from the DIB memory (indexed and 16-bit DIBs).
    void SyncIn();
    // Write the working image back into the DIB memory.
    void SyncOut();
};

struct RegionObject : GdiObject
{
    RegionObject() : GdiObject(GdiKind::Region) {}
    juce::RectangleList<int> rects;
};

// A logical palette. Screens here are true-colour: realising maps no entries.
struct PaletteObject : GdiObject
{
    PaletteObject() : GdiObject(GdiKind::Palette) {}
    std::vector<PALETTEENTRY> entries;
};

struct DCState
{
    HGDIOBJ pen = nullptr;
    HGDIOBJ brush = nullptr;
    HGDIOBJ font = nullptr;
    HGDIOBJ palette = nullptr;
    COLORREF textColor = 0;
    COLORREF bkColor = 0xFFFFFF;
    COLORREF dcBrushColor = 0xFFFFFF;
    COLORREF dcPenColor = 0;
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    int mapMode = MM_TEXT;
    int stretchMode = BLACKONWHITE;
    UINT textAlign = 0;
    POINT viewportOrg{0, 0};
    POINT windowOrg{0, 0};
    POINT brushOrg{0, 0};
    POINT position{0, 0};
    SIZE windowExt{1, 1};
    SIZE viewportExt{1, 1};
    int polyFillMode = ALTERNATE;
    int charExtra = 0;
    int breakExtra = 0;
    int breakCount = 0;
    bool hasClip = false;
    juce::RectangleList<int> clip; // device coordinates
};

struct DCObject : GdiObject
{
    DCObject() : GdiObject(GdiKind::DC) {}
    enum class Target
    {
        Memory,
        Window,
        Screen
    };
    Target target = Target::Memory;
    HWND window = nullptr;       // window DCs
    bool windowWhole = false;    // GetWindowDC: non-client area included
    HBITMAP bitmap = nullptr;    // memory DCs: the selected bitmap
    juce::Point<int> origin;     // device (0,0) inside the target image
    juce::Rectangle<int> bounds; // visible device area
    juce::RectangleList<int> systemClip; // device coordinates (BeginPaint)
    bool hasSystemClip = false;
    DCState state;
    std::vector<DCState> saved;
};

// The handle table (thread-safe).
HGDIOBJ AddGdiObject(std::shared_ptr<GdiObject> object);
std::shared_ptr<GdiObject> FindGdiObject(HGDIOBJ handle);
template <typename T>
std::shared_ptr<T> FindGdi(HGDIOBJ handle, GdiKind kind)
{
    auto o = FindGdiObject(handle);
    if (!o || o->kind != kind)
        return nullptr;
    return std::static_pointer_cast<T>(o);
}
bool RemoveGdiObject(HGDIOBJ handle);

inline std::shared_ptr<DCObject> FindDC(HDC dc) { return FindGdi<DCObject>(dc, GdiKind::DC); }
inline std::shared_ptr<BitmapObject> FindBitmap(HGDIOBJ b) { return FindGdi<BitmapObject>(b, GdiKind::Bitmap); }

// Pixel value in memory order read as little-endian: 0xAARRGGBB.
inline std::uint32_t PixelFromColorRef(COLORREF c)
{
    return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
inline COLORREF ColorRefFromPixel(std::uint32_t p)
{
    return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
}
inline juce::Colour JuceColour(COLORREF c) { return juce::Colour(GetRValue(c), GetGValue(c), GetBValue(c)); }

// The image a DC draws into right now (null image when it has none), with the
// DC's device origin inside it.
struct Surface
{
    juce::Image image;
    juce::Point<int> origin;
    juce::Rectangle<int> bounds; // device coordinates
    std::shared_ptr<BitmapObject> bitmap; // memory DCs
    bool mono = false;
};
Surface SurfaceOf(DCObject& dc);
// Effective clip of the DC in device coordinates.
juce::RectangleList<int> EffectiveClip(const DCObject& dc);
// Device pixels per logical unit of the DC's mapping mode (negative where the
// logical axis points up).
double ScaleX(const DCState& state);
double ScaleY(const DCState& state);
inline bool IsScaled(const DCState& s) { return ScaleX(s) != 1.0 || ScaleY(s) != 1.0; }
// Logical -> device coordinates.
inline juce::Point<double> ToDeviceExact(const DCObject& dc, double x, double y)
{
    const DCState& s = dc.state;
    return {(x - s.windowOrg.x) * ScaleX(s) + s.viewportOrg.x, (y - s.windowOrg.y) * ScaleY(s) + s.viewportOrg.y};
}
inline juce::Point<int> ToDevice(const DCObject& dc, int x, int y)
{
    if (dc.state.mapMode == MM_TEXT)
        return {x - dc.state.windowOrg.x + dc.state.viewportOrg.x, y - dc.state.windowOrg.y + dc.state.viewportOrg.y};
    const auto p = ToDeviceExact(dc, x, y);
    return {static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))};
}
// Marks device pixels as changed (window DCs repaint, indexed DIBs sync out).
void SurfaceChanged(DCObject& dc, const Surface& surface, juce::Rectangle<int> deviceArea);

// A JUCE graphics context set up for the DC: clipped, origin at logical (0,0).
struct DCGraphics
{
    explicit DCGraphics(DCObject& dc);
    ~DCGraphics();
    bool valid() const { return graphics != nullptr; }
    DCObject& dc;
    Surface surface;
    std::unique_ptr<juce::Graphics> graphics;
    juce::Rectangle<int> dirty; // device coordinates
    void markDirty(juce::Rectangle<int> logical);
};

juce::Font FontOfDC(const DCObject& dc);
juce::Font JuceFontFor(const LOGFONTA& lf);
// Text metrics of a JUCE font in the GDI sense.
TEXTMETRICA MetricsOf(const juce::Font& font, const LOGFONTA* lf);

// Raster-operation fill of device rectangles with the DC's brush (or a colour).
void FillDeviceRects(DCObject& dc, const juce::RectangleList<int>& deviceRects, HBRUSH brush, DWORD rop);
// Brush colour for solid brushes (system colour brushes follow the palette).
COLORREF SolidColorOf(const BrushObject& brush, const DCObject* dc);
// The pen colour (DC_PEN follows the DC).
COLORREF PenColorOf(const PenObject& pen, const DCObject& dc);

// The address of a pixel with signed offsets: images over bottom-up DIB
// memory run with a negative line stride, which BitmapData's own unsigned
// offset arithmetic would wrap.
inline BYTE* ImagePixelAddress(const juce::Image::BitmapData& d, int x, int y)
{
    return d.data + static_cast<std::ptrdiff_t>(y) * d.lineStride + static_cast<std::ptrdiff_t>(x) * d.pixelStride;
}

// Raw pixel access (value 0xAARRGGBB; RGB images read as opaque).
inline std::uint32_t GetImagePixel(const juce::Image::BitmapData& d, int x, int y)
{
    const BYTE* p = ImagePixelAddress(d, x, y);
    if (d.pixelFormat == juce::Image::ARGB)
        return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8)
               | (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    if (d.pixelFormat == juce::Image::RGB)
        return 0xFF000000u | p[0] | (static_cast<std::uint32_t>(p[1]) << 8) | (static_cast<std::uint32_t>(p[2]) << 16);
    return 0xFF000000u | (p[0] * 0x010101u);
}
inline void SetImagePixel(juce::Image::BitmapData& d, int x, int y, std::uint32_t v)
{
    BYTE* p = ImagePixelAddress(d, x, y);
    p[0] = static_cast<BYTE>(v);
    if (d.pixelFormat == juce::Image::SingleChannel)
        return;
    p[1] = static_cast<BYTE>(v >> 8);
    p[2] = static_cast<BYTE>(v >> 16);
    if (d.pixelFormat == juce::Image::ARGB)
        p[3] = static_cast<BYTE>(v >> 24);
}

// The header, colours and masks of a stored DIB (bits left null).
bool ReadDibHeader(const void* info, size_t infoBytes, DibView& view);

// DIBs: decoding (every read checked against available bytes when bits are
// given), DIB sections and bitmaps made from images.
bool DecodeDib(const BITMAPINFO* info, const void* bits, size_t available, juce::Image& out, int* bitsPerPixel,
               std::vector<RGBQUAD>* palette);
HBITMAP CreateDibSectionInternal(const BITMAPINFO* info, void** bitsOut, const void* initialBits, size_t initialSize);
HBITMAP BitmapFromImage(const juce::Image& image, int reportedBits);

// Creating a memory DC / window DC objects.
HDC CreateWindowDC(HWND window, bool wholeWindow, const juce::RectangleList<int>* paintClip);
void InitDCDefaults(DCObject& dc);

// Image over external memory (negative stride for bottom-up rows).
juce::Image ImageOverMemory(juce::Image::PixelFormat format, int width, int height, BYTE* firstRowTop, int lineStride);
}
