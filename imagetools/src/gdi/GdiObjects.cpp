// Object handles, device contexts, attributes, mapping, palettes and regions.
#include "gdi/GdiInternal.h"

#include "ImageLog.h"
#include "StaticColors.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_set>

namespace imggdi
{
namespace
{
std::mutex& RegistryMutex()
{
    static std::mutex m;
    return m;
}
std::unordered_set<const void*>& Registry()
{
    static std::unordered_set<const void*> live;
    return live;
}

void Unregister(Object* object)
{
    std::lock_guard<std::mutex> guard(RegistryMutex());
    Registry().erase(object);
}

struct StockObjects
{
    Brush brushes[6];
    Pen pens[3];
    Font systemFont;
    Palette defaultPalette;

    StockObjects()
    {
        const COLORREF brushColours[5] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000};
        for (int i = 0; i < 5; ++i)
        {
            brushes[i].log = {BS_SOLID, brushColours[i], 0};
        }
        brushes[5].log = {BS_NULL, 0, 0};
        pens[0].log = {PS_SOLID, {0, 0}, 0xFFFFFF};
        pens[1].log = {PS_SOLID, {0, 0}, 0x000000};
        pens[2].log = {PS_NULL, {0, 0}, 0};
        std::memset(&systemFont.log, 0, sizeof systemFont.log);
        systemFont.log.lfHeight = 16;
        systemFont.log.lfWeight = 700;
        defaultPalette.entries.resize(20);
        for (int i = 0; i < 20; ++i)
        {
            const BYTE* c = imgcolors::kStaticColors[i];
            defaultPalette.entries[static_cast<size_t>(i)] = {c[0], c[1], c[2], 0};
        }
        for (auto& b : brushes)
            Adopt(b);
        for (auto& p : pens)
            Adopt(p);
        Adopt(systemFont);
        Adopt(defaultPalette);
    }
    static void Adopt(Object& o)
    {
        o.stock = true;
        Register(&o);
    }
};

StockObjects& Stock()
{
    static StockObjects stock;
    return stock;
}

void ResetState(DCState& s)
{
    s = DCState{};
    s.pen = &Stock().pens[1];
    s.brush = &Stock().brushes[0];
    s.font = &Stock().systemFont;
    s.palette = &Stock().defaultPalette;
}

// Units per inch of the fixed mapping modes.
double UnitsPerInch(int mode)
{
    switch (mode)
    {
    case MM_LOMETRIC: return 254.0;
    case MM_HIMETRIC: return 2540.0;
    case MM_LOENGLISH: return 100.0;
    case MM_HIENGLISH: return 1000.0;
    case MM_TWIPS: return 1440.0;
    default: return 0.0;
    }
}

Palette* MakeHalftonePalette()
{
    auto* p = new Palette();
    p->entries.assign(256, PALETTEENTRY{0, 0, 0, 0});
    for (int i = 0; i < 20; ++i)
    {
        const BYTE* c = imgcolors::kStaticColors[i];
        p->entries[static_cast<size_t>(i < 10 ? i : 236 + i)] = {c[0], c[1], c[2], 0};
    }
    // A 6 x 6 x 6 colour cube between the static colours, then greys.
    size_t index = 10;
    for (int r = 0; r < 6 && index < 246; ++r)
        for (int g = 0; g < 6 && index < 246; ++g)
            for (int b = 0; b < 6 && index < 246; ++b)
                p->entries[index++] = {static_cast<BYTE>(r * 51), static_cast<BYTE>(g * 51),
                                       static_cast<BYTE>(b * 51), 0};
    for (int k = 1; index < 246; ++k)
    {
        const BYTE g = static_cast<BYTE>(k * 255 / 21);
        p->entries[index++] = {g, g, g, 0};
    }
    return p;
}
}

void LogRefusal(const char* what)
{
    imglog::LogFmt("image drawing: %s", what);
}

void Register(Object* object)
{
    std::lock_guard<std::mutex> guard(RegistryMutex());
    Registry().insert(object);
}

Object* Lookup(const void* handle)
{
    if (!handle)
        return nullptr;
    Stock();
    std::lock_guard<std::mutex> guard(RegistryMutex());
    if (Registry().count(handle) == 0)
        return nullptr;
    return static_cast<Object*>(const_cast<void*>(handle));
}

DC* LookupDC(HDC dc)
{
    DC* found = LookupAs<DC>(dc, Kind::DC);
    if (found)
        ValidateSelection(found);
    return found;
}

void ValidateSelection(DC* dc)
{
    DCState& s = dc->state;
    if (s.pen && !LookupAs<Pen>(s.pen, Kind::Pen))
        s.pen = &Stock().pens[1];
    if (s.brush && !LookupAs<Brush>(s.brush, Kind::Brush))
        s.brush = &Stock().brushes[0];
    if (s.font && !LookupAs<Font>(s.font, Kind::Font))
        s.font = &Stock().systemFont;
    if (s.palette && !LookupAs<Palette>(s.palette, Kind::Palette))
        s.palette = &Stock().defaultPalette;
    if (dc->bitmap && !LookupAs<Bitmap>(dc->bitmap, Kind::Bitmap))
        dc->bitmap = nullptr;
}

Bitmap::~Bitmap()
{
    if (!borrowed)
        std::free(bits);
}

bool GetSurface(DC* dc, Surface& surface)
{
    if (!dc || !dc->bitmap || !dc->bitmap->bits)
    {
        LogRefusal("the device context has no picture selected");
        return false;
    }
    const Bitmap* b = dc->bitmap;
    if (b->bpp != 24 && b->bpp != 32)
    {
        LogRefusal("drawing needs a picture of 24 or 32 bits per pixel");
        return false;
    }
    surface.bits = b->bits;
    surface.width = b->width;
    surface.height = b->height;
    surface.stride = b->stride;
    surface.bytesPerPixel = b->bpp / 8;
    surface.bottomUp = b->bottomUp;
    return surface.width > 0 && surface.height > 0;
}

juce::RectangleList<int> EffectiveClip(const DC* dc, const Surface& surface)
{
    const juce::Rectangle<int> all(0, 0, surface.width, surface.height);
    if (!dc->state.hasClip)
        return juce::RectangleList<int>(all);
    juce::RectangleList<int> clip(dc->state.clip);
    clip.clipTo(all);
    return clip;
}

double ScaleX(const DC* dc)
{
    const DCState& s = dc->state;
    const double upi = UnitsPerInch(s.mapMode);
    if (upi > 0)
        return kScreenDpi / upi;
    if (s.mapMode == MM_ISOTROPIC || s.mapMode == MM_ANISOTROPIC)
        return s.windowExt.cx != 0 ? static_cast<double>(s.viewportExt.cx) / s.windowExt.cx : 1.0;
    return 1.0;
}

double ScaleY(const DC* dc)
{
    const DCState& s = dc->state;
    const double upi = UnitsPerInch(s.mapMode);
    if (upi > 0)
        return -kScreenDpi / upi;
    if (s.mapMode == MM_ISOTROPIC || s.mapMode == MM_ANISOTROPIC)
        return s.windowExt.cy != 0 ? static_cast<double>(s.viewportExt.cy) / s.windowExt.cy : 1.0;
    return 1.0;
}

juce::Point<double> ToDevice(const DC* dc, double x, double y)
{
    const DCState& s = dc->state;
    return {(x - s.windowOrg.x) * ScaleX(dc) + s.viewportOrg.x, (y - s.windowOrg.y) * ScaleY(dc) + s.viewportOrg.y};
}

COLORREF ApplyRop2(int rop2, COLORREF p, COLORREF d)
{
    p &= 0xFFFFFF;
    d &= 0xFFFFFF;
    COLORREF r = p;
    switch (rop2)
    {
    case R2_BLACK: r = 0; break;
    case R2_NOTMERGEPEN: r = ~(p | d); break;
    case R2_MASKNOTPEN: r = ~p & d; break;
    case R2_NOTCOPYPEN: r = ~p; break;
    case R2_MASKPENNOT: r = p & ~d; break;
    case R2_NOT: r = ~d; break;
    case R2_XORPEN: r = p ^ d; break;
    case R2_NOTMASKPEN: r = ~(p & d); break;
    case R2_MASKPEN: r = p & d; break;
    case R2_NOTXORPEN: r = ~(p ^ d); break;
    case R2_NOP: r = d; break;
    case R2_MERGENOTPEN: r = ~p | d; break;
    case R2_COPYPEN: r = p; break;
    case R2_MERGEPENNOT: r = p | ~d; break;
    case R2_MERGEPEN: r = p | d; break;
    case R2_WHITE: r = 0xFFFFFF; break;
    default: break;
    }
    return r & 0xFFFFFF;
}

BYTE ApplyRop3(DWORD rop, BYTE p, BYTE s, BYTE d)
{
    // The operation's truth table is the third byte of the code, indexed by (P, S, D).
    const unsigned table = (rop >> 16) & 0xFF;
    unsigned result = 0;
    for (unsigned i = 0; i < 8; ++i)
    {
        if (!(table & (1u << i)))
            continue;
        const unsigned pm = (i & 4) ? p : static_cast<BYTE>(~p);
        const unsigned sm = (i & 2) ? s : static_cast<BYTE>(~s);
        const unsigned dm = (i & 1) ? d : static_cast<BYTE>(~d);
        result |= pm & sm & dm;
    }
    return static_cast<BYTE>(result);
}

HDC GetDC(HWND window)
{
    if (window)
    {
        LogRefusal("window device contexts are not offered by the image library");
        return nullptr;
    }
    auto* dc = new DC();
    dc->screen = true;
    ResetState(dc->state);
    Register(dc);
    return reinterpret_cast<HDC>(dc);
}

int ReleaseDC(HWND, HDC dc)
{
    return DeleteDC(dc);
}

HDC CreateCompatibleDC(HDC source)
{
    if (source && !LookupDC(source))
        return nullptr;
    auto* dc = new DC();
    ResetState(dc->state);
    Register(dc);
    return reinterpret_cast<HDC>(dc);
}

BOOL DeleteDC(HDC handle)
{
    DC* dc = LookupDC(handle);
    if (!dc)
        return FALSE;
    Unregister(dc);
    delete dc;
    return TRUE;
}

HGDIOBJ SelectObject(HDC handle, HGDIOBJ object)
{
    DC* dc = LookupDC(handle);
    Object* o = Lookup(object);
    if (!dc || !o)
        return nullptr;
    switch (o->kind)
    {
    case Kind::Bitmap:
    {
        if (dc->screen)
            return nullptr;
        Bitmap* old = dc->bitmap;
        dc->bitmap = static_cast<Bitmap*>(o);
        return old;
    }
    case Kind::Pen:
    {
        Pen* old = dc->state.pen;
        dc->state.pen = static_cast<Pen*>(o);
        return old;
    }
    case Kind::Brush:
    {
        Brush* old = dc->state.brush;
        dc->state.brush = static_cast<Brush*>(o);
        return old;
    }
    case Kind::Font:
    {
        Font* old = dc->state.font;
        dc->state.font = static_cast<Font*>(o);
        return old;
    }
    case Kind::Region:
        return reinterpret_cast<HGDIOBJ>(static_cast<std::intptr_t>(SelectClipRgn(handle, reinterpret_cast<HRGN>(o))));
    default:
        return nullptr;
    }
}

BOOL DeleteObject(HGDIOBJ object)
{
    Object* o = Lookup(object);
    if (!o || o->kind == Kind::DC)
        return FALSE;
    if (o->stock)
        return TRUE;
    Unregister(o);
    delete o;
    return TRUE;
}

HGDIOBJ GetStockObject(int which)
{
    StockObjects& s = Stock();
    if (which >= WHITE_BRUSH && which <= NULL_BRUSH)
        return &s.brushes[which];
    if (which >= WHITE_PEN && which <= NULL_PEN)
        return &s.pens[which - WHITE_PEN];
    if (which == SYSTEM_FONT)
        return &s.systemFont;
    if (which == DEFAULT_PALETTE)
        return &s.defaultPalette;
    return nullptr;
}

DWORD GetObjectType(HGDIOBJ object)
{
    const Object* o = Lookup(object);
    if (!o)
        return 0;
    switch (o->kind)
    {
    case Kind::Pen: return static_cast<const Pen*>(o)->extended ? OBJ_EXTPEN : OBJ_PEN;
    case Kind::Brush: return OBJ_BRUSH;
    case Kind::Font: return OBJ_FONT;
    case Kind::Palette: return OBJ_PAL;
    case Kind::Region: return OBJ_REGION;
    case Kind::Bitmap: return OBJ_BITMAP;
    case Kind::DC: return static_cast<const DC*>(o)->screen ? OBJ_DC : OBJ_MEMDC;
    }
    return 0;
}

HGDIOBJ GetCurrentObject(HDC handle, DWORD kind)
{
    DC* dc = LookupDC(handle);
    if (!dc)
        return nullptr;
    switch (kind)
    {
    case OBJ_PEN: return dc->state.pen;
    case OBJ_BRUSH: return dc->state.brush;
    case OBJ_FONT: return dc->state.font;
    case OBJ_PAL: return dc->state.palette;
    case OBJ_BITMAP: return dc->bitmap;
    default: return nullptr;
    }
}

int GetDeviceCaps(HDC handle, int index)
{
    if (!LookupDC(handle))
        return 0;
    switch (index)
    {
    case HORZRES: return kScreenWidth;
    case VERTRES: return kScreenHeight;
    case HORZSIZE: return static_cast<int>(std::lround(kScreenWidth * 25.4 / kScreenDpi));
    case VERTSIZE: return static_cast<int>(std::lround(kScreenHeight * 25.4 / kScreenDpi));
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case LOGPIXELSX:
    case LOGPIXELSY: return kScreenDpi;
    default: return 0;
    }
}

int SaveDC(HDC handle)
{
    DC* dc = LookupDC(handle);
    if (!dc)
        return 0;
    dc->saved.push_back(dc->state);
    return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC handle, int saved)
{
    DC* dc = LookupDC(handle);
    if (!dc)
        return FALSE;
    const int depth = static_cast<int>(dc->saved.size());
    const int target = saved < 0 ? depth + saved + 1 : saved;
    if (target < 1 || target > depth)
        return FALSE;
    dc->state = dc->saved[static_cast<size_t>(target - 1)];
    dc->saved.resize(static_cast<size_t>(target - 1));
    // Objects deleted while saved are not restored into the context.
    if (!Lookup(dc->state.pen))
        dc->state.pen = &Stock().pens[1];
    if (!Lookup(dc->state.brush))
        dc->state.brush = &Stock().brushes[0];
    if (!Lookup(dc->state.font))
        dc->state.font = &Stock().systemFont;
    if (!Lookup(dc->state.palette))
        dc->state.palette = &Stock().defaultPalette;
    return TRUE;
}

HPEN CreatePen(int style, int width, COLORREF colour)
{
    LOGPEN log{static_cast<UINT>(style), {width, 0}, colour};
    return CreatePenIndirect(&log);
}

HPEN CreatePenIndirect(const LOGPEN* log)
{
    if (!log)
        return nullptr;
    auto* pen = new Pen();
    pen->log = *log;
    pen->log.lopnColor &= 0xFFFFFF;
    Register(pen);
    return reinterpret_cast<HPEN>(pen);
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD, const DWORD*)
{
    if (!brush)
        return nullptr;
    auto* pen = new Pen();
    pen->extended = true;
    pen->geometric = (style & PS_GEOMETRIC) != 0;
    pen->endCap = style & PS_ENDCAP_MASK;
    pen->join = style & PS_JOIN_MASK;
    pen->log = {style & PS_STYLE_MASK, {static_cast<LONG>(width), 0}, brush->lbColor & 0xFFFFFF};
    if (brush->lbStyle == BS_NULL)
        pen->log.lopnStyle = PS_NULL;
    Register(pen);
    return reinterpret_cast<HPEN>(pen);
}

HBRUSH CreateSolidBrush(COLORREF colour)
{
    LOGBRUSH log{BS_SOLID, colour, 0};
    return CreateBrushIndirect(&log);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* log)
{
    if (!log)
        return nullptr;
    if (log->lbStyle == BS_PATTERN || log->lbStyle == BS_DIBPATTERN || log->lbStyle == BS_DIBPATTERNPT)
    {
        LogRefusal("pattern brushes are made from a packed DIB only");
        return nullptr;
    }
    auto* brush = new Brush();
    brush->log = *log;
    brush->log.lbColor &= 0xFFFFFF;
    Register(brush);
    return reinterpret_cast<HBRUSH>(brush);
}

HFONT CreateFontIndirectA(const LOGFONTA* log)
{
    if (!log)
        return nullptr;
    auto* font = new Font();
    font->log = *log;
    font->log.lfFaceName[LF_FACESIZE - 1] = 0;
    Register(font);
    return reinterpret_cast<HFONT>(font);
}

HPALETTE CreatePalette(const LOGPALETTE* log)
{
    if (!log || log->palNumEntries == 0)
        return nullptr;
    auto* pal = new Palette();
    pal->entries.assign(log->palPalEntry, log->palPalEntry + log->palNumEntries);
    Register(pal);
    return reinterpret_cast<HPALETTE>(pal);
}

HPALETTE CreateHalftonePalette(HDC handle)
{
    if (handle && !LookupDC(handle))
        return nullptr;
    Palette* p = MakeHalftonePalette();
    Register(p);
    return reinterpret_cast<HPALETTE>(p);
}

UINT GetPaletteEntries(HPALETTE handle, UINT start, UINT count, PALETTEENTRY* entries)
{
    const Palette* p = LookupAs<Palette>(handle, Kind::Palette);
    if (!p)
        return 0;
    const UINT size = static_cast<UINT>(p->entries.size());
    if (!entries)
        return size;
    UINT n = 0;
    for (UINT i = start; i < size && n < count; ++i, ++n)
        entries[n] = p->entries[i];
    return n;
}

UINT GetSystemPaletteEntries(HDC, UINT start, UINT count, PALETTEENTRY* entries)
{
    // The system palette of a true-colour screen: the 20 static colours at both ends.
    if (!entries)
        return 256;
    UINT n = 0;
    for (UINT i = start; i < 256 && n < count; ++i, ++n)
    {
        PALETTEENTRY e{0, 0, 0, 0};
        if (i < 10 || i >= 246)
        {
            const BYTE* c = imgcolors::kStaticColors[i < 10 ? i : i - 236];
            e = {c[0], c[1], c[2], 0};
        }
        entries[n] = e;
    }
    return n;
}

HPALETTE SelectPalette(HDC handle, HPALETTE palette, BOOL)
{
    DC* dc = LookupDC(handle);
    Palette* p = LookupAs<Palette>(palette, Kind::Palette);
    if (!dc || !p)
        return nullptr;
    Palette* old = dc->state.palette;
    dc->state.palette = p;
    return reinterpret_cast<HPALETTE>(old);
}

UINT RealizePalette(HDC handle)
{
    // A true-colour device maps no entries.
    return LookupDC(handle) ? 0 : static_cast<UINT>(-1);
}

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    auto* r = new Region();
    const int l = std::min(left, right), rr = std::max(left, right);
    const int t = std::min(top, bottom), b = std::max(top, bottom);
    if (rr > l && b > t)
        r->rects.add(juce::Rectangle<int>(l, t, rr - l, b - t));
    Register(r);
    return reinterpret_cast<HRGN>(r);
}

static int RegionKind(const juce::RectangleList<int>& list)
{
    if (list.isEmpty())
        return NULLREGION;
    return list.getNumRectangles() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

int SelectClipRgn(HDC handle, HRGN region)
{
    DC* dc = LookupDC(handle);
    if (!dc)
        return RGN_ERROR;
    if (!region)
    {
        dc->state.hasClip = false;
        dc->state.clip.clear();
        return SIMPLEREGION;
    }
    const Region* r = LookupAs<Region>(region, Kind::Region);
    if (!r)
        return RGN_ERROR;
    dc->state.hasClip = true;
    dc->state.clip = r->rects; // regions are in device units
    return RegionKind(dc->state.clip);
}

static juce::Rectangle<int> DeviceRect(const DC* dc, int left, int top, int right, int bottom)
{
    const auto a = ToDevice(dc, left, top);
    const auto b = ToDevice(dc, right, bottom);
    const int l = static_cast<int>(std::lround(std::min(a.x, b.x)));
    const int r = static_cast<int>(std::lround(std::max(a.x, b.x)));
    const int t = static_cast<int>(std::lround(std::min(a.y, b.y)));
    const int bb = static_cast<int>(std::lround(std::max(a.y, b.y)));
    return {l, t, std::max(0, r - l), std::max(0, bb - t)};
}

static juce::RectangleList<int> CurrentClipOrAll(const DC* dc)
{
    if (dc->state.hasClip)
        return dc->state.clip;
    const int w = dc->bitmap ? dc->bitmap->width : kScreenWidth;
    const int h = dc->bitmap ? dc->bitmap->height : kScreenHeight;
    return juce::RectangleList<int>(juce::Rectangle<int>(0, 0, w, h));
}

int ExcludeClipRect(HDC handle, int left, int top, int right, int bottom)
{
    DC* dc = LookupDC(handle);
    if (!dc)
        return RGN_ERROR;
    juce::RectangleList<int> clip = CurrentClipOrAll(dc);
    clip.subtract(DeviceRect(dc, left, top, right, bottom));
    dc->state.clip = clip;
    dc->state.hasClip = true;
    return RegionKind(clip);
}

int IntersectClipRect(HDC handle, int left, int top, int right, int bottom)
{
    DC* dc = LookupDC(handle);
    if (!dc)
        return RGN_ERROR;
    juce::RectangleList<int> clip = CurrentClipOrAll(dc);
    clip.clipTo(DeviceRect(dc, left, top, right, bottom));
    dc->state.clip = clip;
    dc->state.hasClip = true;
    return RegionKind(clip);
}

int OffsetClipRgn(HDC handle, int dx, int dy)
{
    DC* dc = LookupDC(handle);
    if (!dc)
        return RGN_ERROR;
    if (!dc->state.hasClip)
        return SIMPLEREGION;
    const double sx = ScaleX(dc), sy = ScaleY(dc);
    dc->state.clip.offsetAll(static_cast<int>(std::lround(dx * sx)), static_cast<int>(std::lround(dy * sy)));
    return RegionKind(dc->state.clip);
}

int SetMapMode(HDC handle, int mode)
{
    DC* dc = LookupDC(handle);
    if (!dc || mode < MM_TEXT || mode > MM_ANISOTROPIC)
        return 0;
    const int old = dc->state.mapMode;
    dc->state.mapMode = mode;
    if (mode != MM_ISOTROPIC && mode != MM_ANISOTROPIC)
    {
        dc->state.windowExt = {1, 1};
        dc->state.viewportExt = {1, 1};
    }
    return old;
}

int GetMapMode(HDC handle)
{
    const DC* dc = LookupDC(handle);
    return dc ? dc->state.mapMode : 0;
}

BOOL SetWindowOrgEx(HDC handle, int x, int y, POINT* old)
{
    DC* dc = LookupDC(handle);
    if (!dc)
        return FALSE;
    if (old)
        *old = dc->state.windowOrg;
    dc->state.windowOrg = {x, y};
    return TRUE;
}

BOOL GetWindowOrgEx(HDC handle, POINT* origin)
{
    const DC* dc = LookupDC(handle);
    if (!dc || !origin)
        return FALSE;
    *origin = dc->state.windowOrg;
    return TRUE;
}

// Isotropic mode keeps one unit the same size in both directions.
static void AdjustIsotropic(DCState& s)
{
    if (s.mapMode != MM_ISOTROPIC || s.windowExt.cx == 0 || s.windowExt.cy == 0)
        return;
    const double sx = std::fabs(static_cast<double>(s.viewportExt.cx) / s.windowExt.cx);
    const double sy = std::fabs(static_cast<double>(s.viewportExt.cy) / s.windowExt.cy);
    if (sx > sy)
        s.viewportExt.cx = static_cast<LONG>(std::lround(s.viewportExt.cx * sy / sx));
    else if (sy > sx)
        s.viewportExt.cy = static_cast<LONG>(std::lround(s.viewportExt.cy * sx / sy));
}

BOOL SetWindowExtEx(HDC handle, int x, int y, SIZE* old)
{
    DC* dc = LookupDC(handle);
    if (!dc)
        return FALSE;
    if (old)
        *old = dc->state.windowExt;
    if (dc->state.mapMode != MM_ISOTROPIC && dc->state.mapMode != MM_ANISOTROPIC)
        return TRUE;
    if (x == 0 || y == 0)
        return FALSE;
    dc->state.windowExt = {x, y};
    AdjustIsotropic(dc->state);
    return TRUE;
}

BOOL SetViewportOrgEx(HDC handle, int x, int y, POINT* old)
{
    DC* dc = LookupDC(handle);
    if (!dc)
        return FALSE;
    if (old)
        *old = dc->state.viewportOrg;
    dc->state.viewportOrg = {x, y};
    return TRUE;
}

BOOL SetViewportExtEx(HDC handle, int x, int y, SIZE* old)
{
    DC* dc = LookupDC(handle);
    if (!dc)
        return FALSE;
    if (old)
        *old = dc->state.viewportExt;
    if (dc->state.mapMode != MM_ISOTROPIC && dc->state.mapMode != MM_ANISOTROPIC)
        return TRUE;
    if (x == 0 || y == 0)
        return FALSE;
    dc->state.viewportExt = {x, y};
    AdjustIsotropic(dc->state);
    return TRUE;
}

BOOL OffsetWindowOrgEx(HDC handle, int dx, int dy, POINT* old)
{
    DC* dc = LookupDC(handle);
    if (!dc)
        return FALSE;
    if (old)
        *old = dc->state.windowOrg;
    dc->state.windowOrg.x += dx;
    dc->state.windowOrg.y += dy;
    return TRUE;
}

BOOL ScaleWindowExtEx(HDC handle, int xNum, int xDenom, int yNum, int yDenom, SIZE* old)
{
    DC* dc = LookupDC(handle);
    if (!dc)
        return FALSE;
    if (old)
        *old = dc->state.windowExt;
    if (dc->state.mapMode != MM_ISOTROPIC && dc->state.mapMode != MM_ANISOTROPIC)
        return TRUE;
    if (xDenom == 0 || yDenom == 0)
        return FALSE;
    const LONG cx = static_cast<LONG>(static_cast<long long>(dc->state.windowExt.cx) * xNum / xDenom);
    const LONG cy = static_cast<LONG>(static_cast<long long>(dc->state.windowExt.cy) * yNum / yDenom);
    if (cx == 0 || cy == 0)
        return FALSE;
    dc->state.windowExt = {cx, cy};
    AdjustIsotropic(dc->state);
    return TRUE;
}

BOOL LPtoDP(HDC handle, POINT* points, int count)
{
    const DC* dc = LookupDC(handle);
    if (!dc || !points || count < 0)
        return FALSE;
    for (int i = 0; i < count; ++i)
    {
        const auto d = ToDevice(dc, points[i].x, points[i].y);
        points[i] = {static_cast<LONG>(std::lround(d.x)), static_cast<LONG>(std::lround(d.y))};
    }
    return TRUE;
}

#define IMGGDI_SETTER(Name, Type, field)           \
    Type Name(HDC handle, Type value)              \
    {                                              \
        DC* dc = LookupDC(handle);                 \
        if (!dc)                                   \
            return 0;                              \
        const Type old = dc->state.field;          \
        dc->state.field = value;                   \
        return old;                                \
    }

IMGGDI_SETTER(SetTextAlign, UINT, textAlign)
IMGGDI_SETTER(SetTextCharacterExtra, int, charExtra)
#undef IMGGDI_SETTER

int SetBkMode(HDC handle, int mode)
{
    DC* dc = LookupDC(handle);
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    const int old = dc->state.bkMode;
    dc->state.bkMode = mode;
    return old;
}

COLORREF SetBkColor(HDC handle, COLORREF colour)
{
    DC* dc = LookupDC(handle);
    if (!dc)
        return CLR_INVALID;
    const COLORREF old = dc->state.bkColour;
    dc->state.bkColour = colour & 0xFFFFFF;
    return old;
}

COLORREF SetTextColor(HDC handle, COLORREF colour)
{
    DC* dc = LookupDC(handle);
    if (!dc)
        return CLR_INVALID;
    const COLORREF old = dc->state.textColour;
    dc->state.textColour = colour & 0xFFFFFF;
    return old;
}

int SetROP2(HDC handle, int mode)
{
    DC* dc = LookupDC(handle);
    if (!dc || mode < R2_BLACK || mode > R2_WHITE)
        return 0;
    const int old = dc->state.rop2;
    dc->state.rop2 = mode;
    return old;
}

int SetPolyFillMode(HDC handle, int mode)
{
    DC* dc = LookupDC(handle);
    if (!dc || (mode != ALTERNATE && mode != WINDING))
        return 0;
    const int old = dc->state.polyFillMode;
    dc->state.polyFillMode = mode;
    return old;
}

int SetStretchBltMode(HDC handle, int mode)
{
    DC* dc = LookupDC(handle);
    if (!dc || mode < BLACKONWHITE || mode > HALFTONE)
        return 0;
    const int old = dc->state.stretchMode;
    dc->state.stretchMode = mode;
    return old;
}

int GetStretchBltMode(HDC handle)
{
    const DC* dc = LookupDC(handle);
    return dc ? dc->state.stretchMode : 0;
}

BOOL SetTextJustification(HDC handle, int breakExtra, int breakCount)
{
    DC* dc = LookupDC(handle);
    if (!dc)
        return FALSE;
    dc->state.breakExtra = breakExtra;
    dc->state.breakCount = breakCount;
    return TRUE;
}
}
