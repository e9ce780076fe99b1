// Raster operations, blits, lines, shapes, pixels and frame drawing.
// Blits, pattern fills, cosmetic lines and rectangles work on the pixels
// directly so that every raster operation is exact; curved shapes and wide
// pens are drawn by JUCE.
#include "GdiInternal.h"
#include "WindowInternal.h"

#include "platform/lasterror.h"

#include <algorithm>
#include <cmath>

namespace pv::win32
{
namespace
{
inline std::uint32_t Rop3(std::uint8_t code, std::uint32_t P, std::uint32_t S, std::uint32_t D)
{
    switch (code)
    {
    case 0x00:
        return 0;
    case 0xFF:
        return 0xFFFFFFFFu;
    case 0xCC:
        return S;
    case 0xF0:
        return P;
    case 0x55:
        return ~D;
    case 0x88:
        return S & D;
    case 0xEE:
        return S | D;
    case 0x66:
        return S ^ D;
    case 0x5A:
        return P ^ D;
    case 0x33:
        return ~S;
    default:
        break;
    }
    std::uint32_t r = 0;
    for (int i = 0; i < 8; ++i)
        if ((code >> i) & 1)
            r |= ((i & 4) ? P : ~P) & ((i & 2) ? S : ~S) & ((i & 1) ? D : ~D);
    return r;
}

inline bool RopUsesSource(std::uint8_t c) { return ((c ^ (c >> 2)) & 0x33) != 0; }
inline bool RopUsesPattern(std::uint8_t c) { return ((c ^ (c >> 4)) & 0x0F) != 0; }
inline bool RopUsesDest(std::uint8_t c) { return ((c ^ (c >> 1)) & 0x55) != 0; }

std::uint8_t Rop2ToRop3(int rop2)
{
    std::uint8_t code = 0;
    for (int i = 0; i < 8; ++i)
    {
        const bool P = (i & 4) != 0, D = (i & 1) != 0;
        bool r = false;
        switch (rop2)
        {
        case R2_BLACK: r = false; break;
        case R2_NOTMERGEPEN: r = !(P || D); break;
        case R2_MASKNOTPEN: r = !P && D; break;
        case R2_NOTCOPYPEN: r = !P; break;
        case R2_MASKPENNOT: r = P && !D; break;
        case R2_NOT: r = !D; break;
        case R2_XORPEN: r = P != D; break;
        case R2_NOTMASKPEN: r = !(P && D); break;
        case R2_MASKPEN: r = P && D; break;
        case R2_NOTXORPEN: r = P == D; break;
        case R2_NOP: r = D; break;
        case R2_MERGENOTPEN: r = !P || D; break;
        case R2_MERGEPENNOT: r = P || !D; break;
        case R2_MERGEPEN: r = P || D; break;
        case R2_WHITE: r = true; break;
        default: r = P; break;
        }
        if (r)
            code |= static_cast<std::uint8_t>(1 << i);
    }
    return code;
}

inline std::uint32_t ToMono(std::uint32_t px)
{
    const int lum = static_cast<int>(((px >> 16) & 0xFF) * 299 + ((px >> 8) & 0xFF) * 587 + (px & 0xFF) * 114) / 1000;
    return lum >= 128 ? 0xFFFFFFFFu : 0xFF000000u;
}

const std::uint8_t kHatch[6][8] = {
    {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00}, // horizontal
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08}, // vertical
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}, // forward diagonal
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}, // backward diagonal
    {0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08, 0x08}, // cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}, // diagonal cross
};

// The pattern of a brush as seen from a DC (device coordinates).
struct Pattern
{
    enum class Kind
    {
        None,
        Solid,
        Hatch,
        Image
    } kind = Kind::None;
    std::uint32_t color = 0;
    std::uint32_t back = 0;
    int hatch = 0;
    juce::Image image;
    bool imageMono = false;
    std::uint32_t monoFore = 0, monoBack = 0;
    POINT origin{0, 0};

    bool HatchOn(int x, int y) const
    {
        const int px = ((x - origin.x) % 8 + 8) % 8, py = ((y - origin.y) % 8 + 8) % 8;
        return ((kHatch[hatch][py] >> (7 - px)) & 1) != 0;
    }

    std::uint32_t At(int x, int y, const juce::Image::BitmapData* bd) const
    {
        switch (kind)
        {
        case Kind::Solid:
            return color;
        case Kind::Hatch:
            return HatchOn(x, y) ? color : back;
        case Kind::Image:
        {
            const int w = image.getWidth(), h = image.getHeight();
            const int px = ((x - origin.x) % w + w) % w, py = ((y - origin.y) % h + h) % h;
            const std::uint32_t v = GetImagePixel(*bd, px, py);
            if (imageMono)
                return (v & 0xFFFFFF) ? monoBack : monoFore;
            return v;
        }
        default:
            return 0;
        }
    }
};

Pattern PatternOf(HBRUSH brushHandle, const DCObject& dc)
{
    Pattern p;
    auto brush = FindGdi<BrushObject>(brushHandle, GdiKind::Brush);
    if (!brush || brush->style == BS_NULL)
        return p;
    p.origin = dc.state.brushOrg;
    if (brush->style == BS_HATCHED)
    {
        p.kind = Pattern::Kind::Hatch;
        p.hatch = std::clamp(brush->hatch, 0, 5);
        p.color = PixelFromColorRef(brush->color);
        p.back = PixelFromColorRef(dc.state.bkColor);
    }
    else if (brush->HasImagePattern())
    {
        p.kind = Pattern::Kind::Image;
        p.image = brush->pattern;
        p.imageMono = brush->patternMono;
        p.monoFore = PixelFromColorRef(dc.state.textColor);
        p.monoBack = PixelFromColorRef(dc.state.bkColor);
    }
    else
    {
        p.kind = Pattern::Kind::Solid;
        p.color = PixelFromColorRef(SolidColorOf(*brush, &dc));
    }
    return p;
}

// A source of pixels for blits (device coordinates of the source DC).
struct Source
{
    juce::Image image;
    juce::Point<int> origin; // device (0,0) inside the image
    juce::Rectangle<int> bounds;
    bool mono = false;
    std::uint32_t bkPixel = 0; // source DC background (colour -> mono)
};

struct BlitSetup
{
    std::uint8_t code = 0xCC;
    bool useSrc = false, usePat = false, useDst = false;
};

// Applies a raster operation over the clipped device rectangle of the DC.
// srcAt maps a destination device point to a source pixel; it returns false
// for points without a source pixel (those are left alone).
template <typename SrcFn>
juce::Rectangle<int> RasterOp(DCObject& dc, Surface& surface, juce::Rectangle<int> deviceRect, const BlitSetup& op,
                              const Pattern& pattern, SrcFn&& srcAt)
{
    if (!surface.image.isValid() || deviceRect.isEmpty())
        return {};
    juce::RectangleList<int> clip = EffectiveClip(dc);
    clip.clipTo(deviceRect);
    if (clip.isEmpty())
        return {};
    juce::Image::BitmapData bd(surface.image, juce::Image::BitmapData::readWrite);
    std::unique_ptr<juce::Image::BitmapData> patData;
    if (op.usePat && pattern.kind == Pattern::Kind::Image)
        patData = std::make_unique<juce::Image::BitmapData>(pattern.image, juce::Image::BitmapData::readOnly);
    const bool argb = surface.image.getFormat() == juce::Image::ARGB;
    for (auto r : clip)
    {
        for (int y = r.getY(); y < r.getBottom(); ++y)
            for (int x = r.getX(); x < r.getRight(); ++x)
            {
                const int ix = x + surface.origin.x, iy = y + surface.origin.y;
                std::uint32_t S = 0;
                if (op.useSrc && !srcAt(x, y, S))
                    continue;
                const std::uint32_t D = op.useDst ? GetImagePixel(bd, ix, iy) : 0;
                std::uint32_t P = 0;
                if (op.usePat)
                {
                    if (pattern.kind == Pattern::Kind::None)
                        continue; // a null brush paints nothing
                    P = pattern.At(x, y, patData.get());
                    if (surface.mono)
                        P = ToMono(P);
                }
                std::uint32_t v = Rop3(op.code, P, S, D);
                if (surface.mono)
                    v = (v & 0xFFFFFF) == 0xFFFFFF ? 0xFFFFFFFFu : ((v & 0xFFFFFF) == 0 ? 0xFF000000u : ToMono(v));
                else if (!argb)
                    v |= 0xFF000000u;
                SetImagePixel(bd, ix, iy, v);
            }
    }
    return clip.getBounds();
}

Source SourceOf(DCObject& src)
{
    Source s;
    Surface surf = SurfaceOf(src);
    s.image = surf.image;
    s.origin = surf.origin;
    s.bounds = surf.bounds;
    s.mono = surf.mono;
    s.bkPixel = PixelFromColorRef(src.state.bkColor);
    if (src.target == DCObject::Target::Window)
    {
        // Reading a window includes the children drawn over it.
        auto w = FindWindowObject(src.window);
        if (w && w->component && !w->children.empty())
        {
            juce::Image composed = s.image.createCopy();
            juce::Graphics g(composed);
            for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
                if (auto c = FindWindowObject(*it); c && (c->style & WS_VISIBLE) && c->store.isValid())
                    g.drawImageAt(c->store, w->client.left + c->rect.left, w->client.top + c->rect.top);
            s.image = composed;
        }
    }
    return s;
}

BOOL Blit(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth, int srcHeight,
          DWORD rop, bool stretch)
{
    auto d = FindDC(dest);
    if (!d)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    BlitSetup op;
    op.code = static_cast<std::uint8_t>((rop >> 16) & 0xFF);
    op.useSrc = RopUsesSource(op.code);
    op.usePat = RopUsesPattern(op.code);
    op.useDst = RopUsesDest(op.code);
    Surface surface = SurfaceOf(*d);
    const auto p0 = ToDevice(*d, x, y);
    if (!stretch)
    {
        srcWidth = width;
        srcHeight = height;
    }
    if (IsScaled(d->state))
    {
        // The destination's size in device pixels.
        const auto p1 = ToDevice(*d, x + width, y + height);
        width = p1.x - p0.x;
        height = p1.y - p0.y;
    }
    const bool flipX = width < 0, flipY = height < 0;
    const int w = std::abs(width), h = std::abs(height);
    juce::Rectangle<int> destRect(flipX ? p0.x - w + 1 : p0.x, flipY ? p0.y - h + 1 : p0.y, w, h);
    const Pattern pattern = op.usePat ? PatternOf(static_cast<HBRUSH>(d->state.brush), *d) : Pattern{};
    juce::Rectangle<int> changed;
    if (!op.useSrc)
    {
        changed = RasterOp(*d, surface, destRect, op, pattern, [](int, int, std::uint32_t&) { return true; });
        SurfaceChanged(*d, surface, changed);
        return TRUE;
    }
    auto s = FindDC(src);
    if (!s)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    Source source = SourceOf(*s);
    if (!source.image.isValid())
        return FALSE;
    const auto s0 = ToDevice(*s, xSrc, ySrc);
    const bool srcFlipX = srcWidth < 0, srcFlipY = srcHeight < 0;
    const int sw = std::abs(srcWidth), sh = std::abs(srcHeight);
    if (sw == 0 || sh == 0 || w == 0 || h == 0)
        return TRUE;
    const bool mirrorX = flipX != srcFlipX, mirrorY = flipY != srcFlipY;
    const int sx0 = srcFlipX ? s0.x - sw + 1 : s0.x;
    const int sy0 = srcFlipY ? s0.y - sh + 1 : s0.y;
    // Copy the source area first: source and destination may be one image.
    juce::Image srcCopy(juce::Image::ARGB, sw, sh, false, juce::SoftwareImageType());
    std::vector<bool> valid(static_cast<size_t>(sw) * static_cast<size_t>(sh), false);
    {
        juce::Image::BitmapData in(source.image, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData out(srcCopy, juce::Image::BitmapData::writeOnly);
        for (int yy = 0; yy < sh; ++yy)
            for (int xx = 0; xx < sw; ++xx)
            {
                const int dx = sx0 + xx, dy = sy0 + yy;
                if (!source.bounds.contains(dx, dy))
                    continue;
                const int ix = dx + source.origin.x, iy = dy + source.origin.y;
                if (ix < 0 || iy < 0 || ix >= source.image.getWidth() || iy >= source.image.getHeight())
                    continue;
                SetImagePixel(out, xx, yy, GetImagePixel(in, ix, iy));
                valid[static_cast<size_t>(yy) * static_cast<size_t>(sw) + static_cast<size_t>(xx)] = true;
            }
    }
    const std::uint32_t monoFore = PixelFromColorRef(d->state.textColor);
    const std::uint32_t monoBack = PixelFromColorRef(d->state.bkColor);
    const bool halftone = stretch && d->state.stretchMode == HALFTONE && (sw > w || sh > h);
    juce::Image::BitmapData sd(srcCopy, juce::Image::BitmapData::readOnly);
    auto convert = [&](std::uint32_t v) {
        if (source.mono && !surface.mono)
            return (v & 0xFFFFFF) ? monoBack : monoFore;
        if (!source.mono && surface.mono)
            return (v & 0xFFFFFF) == (source.bkPixel & 0xFFFFFF) ? 0xFFFFFFFFu : 0xFF000000u;
        return v;
    };
    changed = RasterOp(*d, surface, destRect, op, pattern, [&](int dx, int dy, std::uint32_t& S) {
        int rx = dx - destRect.getX(), ry = dy - destRect.getY();
        if (mirrorX)
            rx = w - 1 - rx;
        if (mirrorY)
            ry = h - 1 - ry;
        if (halftone)
        {
            const int ax = rx * sw / w, bx = std::max(ax + 1, (rx + 1) * sw / w);
            const int ay = ry * sh / h, by = std::max(ay + 1, (ry + 1) * sh / h);
            std::uint64_t sum[4] = {0, 0, 0, 0};
            int n = 0;
            for (int yy = ay; yy < by; ++yy)
                for (int xx = ax; xx < bx; ++xx)
                {
                    if (!valid[static_cast<size_t>(yy) * static_cast<size_t>(sw) + static_cast<size_t>(xx)])
                        continue;
                    const std::uint32_t v = GetImagePixel(sd, xx, yy);
                    for (int c = 0; c < 4; ++c)
                        sum[c] += (v >> (8 * c)) & 0xFF;
                    ++n;
                }
            if (n == 0)
                return false;
            std::uint32_t v = 0;
            for (int c = 0; c < 4; ++c)
                v |= static_cast<std::uint32_t>((sum[c] + static_cast<std::uint64_t>(n / 2)) / static_cast<std::uint64_t>(n)) << (8 * c);
            S = convert(v);
            return true;
        }
        const int sx = (rx * sw) / w, sy = (ry * sh) / h;
        if (!valid[static_cast<size_t>(sy) * static_cast<size_t>(sw) + static_cast<size_t>(sx)])
            return false;
        S = convert(GetImagePixel(sd, sx, sy));
        return true;
    });
    SurfaceChanged(*d, surface, changed);
    return TRUE;
}

// A cosmetic (one pixel) line from a to b, the end point excluded.
struct LinePen
{
    std::uint32_t color = 0;
    std::uint32_t back = 0;
    bool opaqueGaps = false;
    int style = PS_SOLID;
    std::uint8_t code = 0xF0;
};

bool StyleOn(int style, int step)
{
    switch (style)
    {
    case PS_DASH:
        return step % 24 < 18;
    case PS_DOT:
        return step % 6 < 3;
    case PS_DASHDOT:
    {
        const int s = step % 24;
        return s < 9 || (s >= 15 && s < 18);
    }
    case PS_DASHDOTDOT:
    {
        const int s = step % 24;
        return s < 9 || (s >= 12 && s < 15) || (s >= 18 && s < 21);
    }
    default:
        return true;
    }
}

juce::Rectangle<int> CosmeticLine(DCObject& dc, Surface& surface, juce::Point<int> a, juce::Point<int> b,
                                  const LinePen& pen, bool includeEnd)
{
    if (!surface.image.isValid())
        return {};
    const juce::RectangleList<int> clip = EffectiveClip(dc);
    juce::Image::BitmapData bd(surface.image, juce::Image::BitmapData::readWrite);
    const bool argb = surface.image.getFormat() == juce::Image::ARGB;
    juce::Rectangle<int> touched;
    int x0 = a.x, y0 = a.y;
    const int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
    const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    int err = dx + dy;
    int step = 0;
    for (;;)
    {
        const bool atEnd = x0 == b.x && y0 == b.y;
        if (atEnd && !includeEnd)
            break;
        const bool on = StyleOn(pen.style, step);
        if ((on || pen.opaqueGaps) && clip.containsPoint(juce::Point<int>(x0, y0)))
        {
            const int ix = x0 + surface.origin.x, iy = y0 + surface.origin.y;
            std::uint32_t P = on ? pen.color : pen.back;
            if (surface.mono)
                P = ToMono(P);
            const std::uint32_t D = GetImagePixel(bd, ix, iy);
            std::uint32_t v = Rop3(on ? pen.code : 0xF0, P, 0, D);
            if (!argb)
                v |= 0xFF000000u;
            SetImagePixel(bd, ix, iy, v);
            const juce::Rectangle<int> px(x0, y0, 1, 1);
            touched = touched.isEmpty() ? px : touched.getUnion(px);
        }
        if (atEnd)
            break;
        const int e2 = 2 * err;
        if (e2 >= dy)
        {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx)
        {
            err += dx;
            y0 += sy;
        }
        ++step;
    }
    return touched;
}

LinePen LinePenOf(const DCObject& dc, const PenObject& pen)
{
    LinePen lp;
    lp.color = PixelFromColorRef(PenColorOf(pen, dc));
    lp.back = PixelFromColorRef(dc.state.bkColor);
    lp.opaqueGaps = dc.state.bkMode == OPAQUE && pen.style != PS_SOLID && pen.style != PS_INSIDEFRAME;
    lp.style = pen.style;
    lp.code = Rop2ToRop3(dc.state.rop2);
    return lp;
}

constexpr double kPi = 3.14159265358979323846;

// Draws shapes into the pixels of a DC: a shape paints the pixels whose
// centres lie inside it (no smoothing), pens and brushes through the DC's
// binary raster operation. Points are device coordinates.
class Painter
{
public:
    explicit Painter(DCObject& d) : dc(d), surface(SurfaceOf(d))
    {
        if (!surface.image.isValid())
            return;
        clip = EffectiveClip(dc);
        data = std::make_unique<juce::Image::BitmapData>(surface.image, juce::Image::BitmapData::readWrite);
        argb = surface.image.getFormat() == juce::Image::ARGB;
        code = Rop2ToRop3(dc.state.rop2);
    }
    ~Painter()
    {
        data.reset();
        SurfaceChanged(dc, surface, touched);
    }
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    bool Ok() const { return data != nullptr; }
    bool Inside(int x, int y) const { return clip.containsPoint(juce::Point<int>(x, y)); }

    std::uint32_t Read(int x, int y) const
    {
        return GetImagePixel(*data, x + surface.origin.x, y + surface.origin.y);
    }

    void Plot(int x, int y, std::uint32_t P, bool clipped = true)
    {
        if (clipped && !Inside(x, y))
            return;
        const int ix = x + surface.origin.x, iy = y + surface.origin.y;
        if (ix < 0 || iy < 0 || ix >= surface.image.getWidth() || iy >= surface.image.getHeight())
            return;
        if (surface.mono)
            P = ToMono(P);
        std::uint32_t v = Rop3(code, P, 0, GetImagePixel(*data, ix, iy));
        if (surface.mono)
            v = (v & 0xFFFFFF) == 0xFFFFFF ? 0xFFFFFFFFu : ((v & 0xFFFFFF) == 0 ? 0xFF000000u : ToMono(v));
        else if (!argb)
            v |= 0xFF000000u;
        SetImagePixel(*data, ix, iy, v);
        Touch({x, y, 1, 1});
    }

    void Touch(juce::Rectangle<int> area)
    {
        if (!area.isEmpty())
            touched = touched.isEmpty() ? area : touched.getUnion(area);
    }

    // Fills a device-space path with a brush.
    void FillPath(const juce::Path& path, HGDIOBJ brush)
    {
        const Pattern pattern = PatternOf(static_cast<HBRUSH>(brush), dc);
        if (pattern.kind == Pattern::Kind::None)
            return;
        std::unique_ptr<juce::Image::BitmapData> patData;
        if (pattern.kind == Pattern::Kind::Image)
            patData = std::make_unique<juce::Image::BitmapData>(pattern.image, juce::Image::BitmapData::readOnly);
        const bool hatchGaps = pattern.kind == Pattern::Kind::Hatch && dc.state.bkMode == TRANSPARENT;
        FillCoverage(path, [&](int x, int y) {
            if (hatchGaps && !pattern.HatchOn(x, y))
                return;
            Plot(x, y, pattern.At(x, y, patData.get()), false);
        });
    }

    // Calls paint for every clipped device pixel whose centre lies inside the path.
    template <class Fn>
    void FillCoverage(const juce::Path& path, Fn&& paint)
    {
        const juce::Rectangle<int> bounds = clip.getBounds();
        if (bounds.isEmpty())
            return;
        juce::EdgeTable table(bounds, path, juce::AffineTransform());
        table.clipToEdgeTable(juce::EdgeTable(clip));
        struct Callback
        {
            Fn& fn;
            int y = 0;
            void setEdgeTableYPos(int yy) { y = yy; }
            void handleEdgeTablePixel(int x, int level) const
            {
                if (level >= 128)
                    fn(x, y);
            }
            void handleEdgeTablePixelFull(int x) const { fn(x, y); }
            void handleEdgeTableLine(int x, int width, int level) const
            {
                if (level >= 128)
                    for (int i = 0; i < width; ++i)
                        fn(x + i, y);
            }
            void handleEdgeTableLineFull(int x, int width) const
            {
                for (int i = 0; i < width; ++i)
                    fn(x + i, y);
            }
        } cb{paint};
        table.iterate(cb);
    }

    // Strokes a device-space polyline (points at pixel indexes) with the DC's pen:
    // cosmetic pens one pixel wide with their dashes, wider pens as outlines.
    void Stroke(const std::vector<juce::Point<double>>& pts, bool closed)
    {
        auto pen = FindGdi<PenObject>(dc.state.pen, GdiKind::Pen);
        if (!pen || pen->style == PS_NULL || pts.size() < 2)
            return;
        const double width = std::fabs(pen->width * ScaleX(dc.state));
        if (!pen->geometric && width <= 1.5)
        {
            const LinePen lp = LinePenOf(dc, *pen);
            auto round = [](juce::Point<double> p) {
                return juce::Point<int>(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
            };
            for (size_t i = 1; i < pts.size(); ++i)
                Touch(CosmeticLine(dc, surface, round(pts[i - 1]), round(pts[i]), lp, false));
            if (closed)
                Touch(CosmeticLine(dc, surface, round(pts.back()), round(pts.front()), lp, false));
            return;
        }
        juce::Path line;
        line.startNewSubPath(static_cast<float>(pts[0].x + 0.5), static_cast<float>(pts[0].y + 0.5));
        for (size_t i = 1; i < pts.size(); ++i)
            line.lineTo(static_cast<float>(pts[i].x + 0.5), static_cast<float>(pts[i].y + 0.5));
        if (closed)
            line.closeSubPath();
        const auto joint = pen->join == static_cast<UINT>(PS_JOIN_MITER)   ? juce::PathStrokeType::mitered
                           : pen->join == static_cast<UINT>(PS_JOIN_BEVEL) ? juce::PathStrokeType::beveled
                                                                           : juce::PathStrokeType::curved;
        const auto cap = pen->endCap == static_cast<UINT>(PS_ENDCAP_SQUARE) ? juce::PathStrokeType::square
                         : pen->endCap == static_cast<UINT>(PS_ENDCAP_FLAT) ? juce::PathStrokeType::butt
                                                                            : juce::PathStrokeType::rounded;
        juce::Path outline;
        juce::PathStrokeType(static_cast<float>(width), joint, cap).createStrokedPath(outline, line);
        outline.setUsingNonZeroWinding(true);
        const std::uint32_t colour = PixelFromColorRef(PenColorOf(*pen, dc));
        FillCoverage(outline, [&](int x, int y) { Plot(x, y, colour, false); });
    }

    juce::Point<double> Dev(double x, double y) const { return ToDeviceExact(dc, x, y); }

    // Device-space box of a logical rectangle (left/top inclusive, right/bottom exclusive).
    juce::Rectangle<double> DevBox(int l, int t, int r, int b) const
    {
        const auto p = Dev(l, t), q = Dev(r, b);
        const double x0 = std::round(std::min(p.x, q.x)), x1 = std::round(std::max(p.x, q.x));
        const double y0 = std::round(std::min(p.y, q.y)), y1 = std::round(std::max(p.y, q.y));
        return {x0, y0, x1 - x0, y1 - y0};
    }

    std::vector<juce::Point<double>> DevicePoints(const POINT* pts, int count) const
    {
        std::vector<juce::Point<double>> out;
        out.reserve(static_cast<size_t>(std::max(count, 0)));
        for (int i = 0; i < count; ++i)
        {
            const auto d = Dev(pts[i].x, pts[i].y);
            out.push_back({std::round(d.x), std::round(d.y)});
        }
        return out;
    }

    // Points on the outline of the ellipse inscribed in box, from angle from to to.
    static std::vector<juce::Point<double>> EllipsePoints(const juce::Rectangle<double>& box, double inset,
                                                           double from, double to)
    {
        const double cx = box.getCentreX() - 0.5, cy = box.getCentreY() - 0.5;
        const double rx = std::max(0.0, box.getWidth() / 2 - inset), ry = std::max(0.0, box.getHeight() / 2 - inset);
        const int steps = std::max(16, static_cast<int>((rx + ry) * std::fabs(to - from) / 2));
        std::vector<juce::Point<double>> pts;
        pts.reserve(static_cast<size_t>(steps) + 1);
        for (int i = 0; i <= steps; ++i)
        {
            const double a = from + (to - from) * i / steps;
            pts.push_back({cx + rx * std::cos(a), cy - ry * std::sin(a)});
        }
        return pts;
    }

    static juce::Path PolyPath(const std::vector<juce::Point<double>>& pts, double shift)
    {
        juce::Path p;
        if (pts.empty())
            return p;
        p.startNewSubPath(static_cast<float>(pts[0].x + shift), static_cast<float>(pts[0].y + shift));
        for (size_t i = 1; i < pts.size(); ++i)
            p.lineTo(static_cast<float>(pts[i].x + shift), static_cast<float>(pts[i].y + shift));
        p.closeSubPath();
        return p;
    }

    DCObject& dc;
    Surface surface;

private:
    juce::RectangleList<int> clip;
    std::unique_ptr<juce::Image::BitmapData> data;
    bool argb = false;
    std::uint8_t code = 0xF0;
    juce::Rectangle<int> touched;
};

// Draws a polyline of logical points with the DC's pen.
void StrokePolyline(DCObject& dc, const std::vector<juce::Point<int>>& pts, bool closed)
{
    Painter p(dc);
    if (!p.Ok())
        return;
    std::vector<juce::Point<double>> dev;
    dev.reserve(pts.size());
    for (const auto& q : pts)
    {
        const auto d = p.Dev(q.x, q.y);
        dev.push_back({std::round(d.x), std::round(d.y)});
    }
    p.Stroke(dev, closed);
}

// The angle of a radial point as seen from the centre, counter-clockwise on screen.
double RadialAngle(const juce::Rectangle<double>& box, juce::Point<double> p)
{
    const double cx = box.getCentreX(), cy = box.getCentreY();
    const double rx = std::max(box.getWidth() / 2, 1e-9), ry = std::max(box.getHeight() / 2, 1e-9);
    return std::atan2(-(p.y - cy) / ry, (p.x - cx) / rx);
}

enum class ArcKind
{
    Arc,
    Pie,
    Chord
};

// Runs draw(painter, dc, box) for a shape inscribed in a logical rectangle;
// a box under one pixel draws nothing and returns emptyResult.
template <class Fn>
BOOL DrawInBox(HDC handle, int l, int t, int r, int b, BOOL emptyResult, Fn&& draw)
{
    auto d = FindDC(handle);
    if (!d)
        return FALSE;
    Painter p(*d);
    if (!p.Ok())
        return FALSE;
    const auto box = p.DevBox(l, t, r, b);
    if (box.getWidth() < 1 || box.getHeight() < 1)
        return emptyResult;
    draw(p, *d, box);
    return TRUE;
}

void DrawArcIn(Painter& p, DCObject& dc, const juce::Rectangle<double>& box, int xs, int ys, int xe, int ye,
               ArcKind kind)
{
    const double a0 = RadialAngle(box, p.Dev(xs, ys));
    double a1 = RadialAngle(box, p.Dev(xe, ye));
    while (a1 <= a0)
        a1 += 2 * kPi;
    std::vector<juce::Point<double>> arc = Painter::EllipsePoints(box, 0.5, a0, a1);
    if (kind == ArcKind::Arc)
    {
        p.Stroke(arc, false);
        return;
    }
    std::vector<juce::Point<double>> shape = Painter::EllipsePoints(box, 0.0, a0, a1);
    const juce::Point<double> centre{box.getCentreX() - 0.5, box.getCentreY() - 0.5};
    if (kind == ArcKind::Pie)
        shape.push_back(centre);
    juce::Path path = Painter::PolyPath(shape, 0.5);
    path.setUsingNonZeroWinding(false);
    p.FillPath(path, dc.state.brush);
    if (kind == ArcKind::Pie)
        arc.push_back(centre);
    p.Stroke(arc, true);
}

BOOL DrawArc(HDC handle, int l, int t, int r, int b, int xs, int ys, int xe, int ye, ArcKind kind)
{
    return DrawInBox(handle, l, t, r, b, FALSE, [&](Painter& p, DCObject& dc, const juce::Rectangle<double>& box) {
        DrawArcIn(p, dc, box, xs, ys, xe, ye, kind);
    });
}

HBRUSH BrushArg(HBRUSH brush)
{
    const auto v = reinterpret_cast<std::uintptr_t>(brush);
    if (v > 0 && v <= 31)
        return GetSysColorBrush(static_cast<int>(v) - 1); // (HBRUSH)(COLOR_x + 1)
    return brush;
}
}

void FillDeviceRects(DCObject& dc, const juce::RectangleList<int>& deviceRects, HBRUSH brush, DWORD rop)
{
    BlitSetup op;
    op.code = static_cast<std::uint8_t>((rop >> 16) & 0xFF);
    op.usePat = RopUsesPattern(op.code);
    op.useDst = RopUsesDest(op.code);
    Surface surface = SurfaceOf(dc);
    const Pattern pattern = op.usePat ? PatternOf(brush, dc) : Pattern{};
    juce::Rectangle<int> changed;
    for (auto r : deviceRects)
    {
        const auto c = RasterOp(dc, surface, r, op, pattern, [](int, int, std::uint32_t&) { return true; });
        if (!c.isEmpty())
            changed = changed.isEmpty() ? c : changed.getUnion(c);
    }
    SurfaceChanged(dc, surface, changed);
}
}

using namespace pv::win32;

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop)
{
    auto d = FindDC(dc);
    if (!d)
        return FALSE;
    const auto p = ToDevice(*d, x, y);
    const auto r = juce::Rectangle<int>::leftTopRightBottom(std::min(p.x, p.x + width), std::min(p.y, p.y + height),
                                                            std::max(p.x, p.x + width), std::max(p.y, p.y + height));
    FillDeviceRects(*d, juce::RectangleList<int>(r), static_cast<HBRUSH>(d->state.brush), rop);
    return TRUE;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop)
{
    return Blit(dest, x, y, width, height, src, xSrc, ySrc, width, height, rop, false);
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth, int srcHeight,
                DWORD rop)
{
    return Blit(dest, x, y, width, height, src, xSrc, ySrc, srcWidth, srcHeight, rop, true);
}

BOOL AlphaBlend(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth,
                int srcHeight, BLENDFUNCTION blend)
{
    auto d = FindDC(dest);
    auto s = FindDC(src);
    if (!d || !s || width < 0 || height < 0 || srcWidth < 0 || srcHeight < 0 || blend.BlendOp != AC_SRC_OVER)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (width == 0 || height == 0 || srcWidth == 0 || srcHeight == 0)
        return TRUE;
    Surface surface = SurfaceOf(*d);
    Source source = SourceOf(*s);
    if (!surface.image.isValid() || !source.image.isValid())
        return FALSE;
    const auto p0 = ToDevice(*d, x, y);
    const auto s0 = ToDevice(*s, xSrc, ySrc);
    juce::RectangleList<int> clip = EffectiveClip(*d);
    clip.clipTo(juce::Rectangle<int>(p0.x, p0.y, width, height));
    const bool perPixel = (blend.AlphaFormat & AC_SRC_ALPHA) != 0 && source.image.getFormat() == juce::Image::ARGB;
    const std::uint32_t sca = blend.SourceConstantAlpha;
    juce::Image::BitmapData in(source.image, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData out(surface.image, juce::Image::BitmapData::readWrite);
    const bool argb = surface.image.getFormat() == juce::Image::ARGB;
    for (auto r : clip)
        for (int yy = r.getY(); yy < r.getBottom(); ++yy)
            for (int xx = r.getX(); xx < r.getRight(); ++xx)
            {
                const int sx = s0.x + (xx - p0.x) * srcWidth / width;
                const int sy = s0.y + (yy - p0.y) * srcHeight / height;
                if (!source.bounds.contains(sx, sy))
                    continue;
                const std::uint32_t sv = GetImagePixel(in, sx + source.origin.x, sy + source.origin.y);
                const int ix = xx + surface.origin.x, iy = yy + surface.origin.y;
                const std::uint32_t dv = GetImagePixel(out, ix, iy);
                std::uint32_t result = 0;
                if (perPixel)
                {
                    const std::uint32_t sa = ((sv >> 24) * sca + 127) / 255;
                    for (int c = 0; c < 4; ++c)
                    {
                        const std::uint32_t sc = (((sv >> (8 * c)) & 0xFF) * sca + 127) / 255;
                        const std::uint32_t dc = (dv >> (8 * c)) & 0xFF;
                        result |= std::min<std::uint32_t>(255, sc + (dc * (255 - sa) + 127) / 255) << (8 * c);
                    }
                }
                else
                {
                    for (int c = 0; c < 4; ++c)
                    {
                        const std::uint32_t sc = (sv >> (8 * c)) & 0xFF, dc = (dv >> (8 * c)) & 0xFF;
                        result |= ((sc * sca + dc * (255 - sca) + 127) / 255) << (8 * c);
                    }
                }
                if (!argb)
                    result |= 0xFF000000u;
                SetImagePixel(out, ix, iy, result);
            }
    SurfaceChanged(*d, surface, clip.getBounds());
    return TRUE;
}

BOOL TransparentBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth,
                    int srcHeight, UINT transparentColor)
{
    auto d = FindDC(dest);
    auto s = FindDC(src);
    if (!d || !s || width <= 0 || height <= 0 || srcWidth <= 0 || srcHeight <= 0)
        return FALSE;
    Surface surface = SurfaceOf(*d);
    Source source = SourceOf(*s);
    if (!surface.image.isValid() || !source.image.isValid())
        return FALSE;
    const auto p0 = ToDevice(*d, x, y);
    const auto s0 = ToDevice(*s, xSrc, ySrc);
    const std::uint32_t key = PixelFromColorRef(transparentColor) & 0xFFFFFF;
    juce::RectangleList<int> clip = EffectiveClip(*d);
    clip.clipTo(juce::Rectangle<int>(p0.x, p0.y, width, height));
    juce::Image copy = source.image.createCopy();
    juce::Image::BitmapData in(copy, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData out(surface.image, juce::Image::BitmapData::readWrite);
    for (auto r : clip)
        for (int yy = r.getY(); yy < r.getBottom(); ++yy)
            for (int xx = r.getX(); xx < r.getRight(); ++xx)
            {
                const int sx = s0.x + (xx - p0.x) * srcWidth / width;
                const int sy = s0.y + (yy - p0.y) * srcHeight / height;
                if (!source.bounds.contains(sx, sy))
                    continue;
                const std::uint32_t v = GetImagePixel(in, sx + source.origin.x, sy + source.origin.y);
                if ((v & 0xFFFFFF) == key)
                    continue;
                SetImagePixel(out, xx + surface.origin.x, yy + surface.origin.y, v | 0xFF000000u);
            }
    SurfaceChanged(*d, surface, clip.getBounds());
    return TRUE;
}

int SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc, UINT startScan,
                      UINT lines, const void* bits, const BITMAPINFO* info, UINT usage)
{
    if (!info || !bits)
        return 0;
    const int fullHeight = std::abs(info->bmiHeader.biHeight);
    BITMAPINFOHEADER h = info->bmiHeader;
    // The bits hold scan lines startScan .. startScan + lines - 1 (from the bottom).
    HBITMAP tmp = CreateCompatibleBitmap(dc, h.biWidth, fullHeight);
    SetDIBits(dc, tmp, startScan, lines, bits, info, usage);
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, tmp);
    const int srcY = fullHeight - ySrc - static_cast<int>(height);
    BitBlt(dc, xDest, yDest, static_cast<int>(width), static_cast<int>(height), mem, xSrc,
           info->bmiHeader.biHeight < 0 ? ySrc : srcY, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(tmp);
    return static_cast<int>(lines);
}

int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth,
                  int srcHeight, const void* bits, const BITMAPINFO* info, UINT, DWORD rop)
{
    // Every stored layout, run-length ones included.
    juce::Image picture;
    int bpp = 0;
    if (!FindDC(dc) || !bits || !DecodeDib(info, bits, 0, picture, &bpp, nullptr))
        return 0;
    HBITMAP tmp = BitmapFromImage(picture, bpp == 32 ? 32 : 24);
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, tmp);
    // Source coordinates of a bottom-up DIB count from its bottom row.
    const int rows = picture.getHeight();
    const int sy = info->bmiHeader.biHeight > 0 ? rows - ySrc - srcHeight : ySrc;
    StretchBlt(dc, xDest, yDest, destWidth, destHeight, mem, xSrc, sy, srcWidth, srcHeight, rop);
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(tmp);
    return rows;
}

BOOL MoveToEx(HDC dc, int x, int y, LPPOINT old)
{
    auto d = FindDC(dc);
    if (!d)
        return FALSE;
    if (old)
        *old = d->state.position;
    d->state.position = {x, y};
    return TRUE;
}

BOOL GetCurrentPositionEx(HDC dc, LPPOINT out)
{
    auto d = FindDC(dc);
    if (!d || !out)
        return FALSE;
    *out = d->state.position;
    return TRUE;
}

BOOL LineTo(HDC dc, int x, int y)
{
    auto d = FindDC(dc);
    if (!d)
        return FALSE;
    StrokePolyline(*d, {{d->state.position.x, d->state.position.y}, {x, y}}, false);
    d->state.position = {x, y};
    return TRUE;
}

BOOL Polyline(HDC dc, const POINT* points, int count)
{
    auto d = FindDC(dc);
    if (!d || !points || count < 2)
        return FALSE;
    std::vector<juce::Point<int>> pts;
    for (int i = 0; i < count; ++i)
        pts.push_back({points[i].x, points[i].y});
    StrokePolyline(*d, pts, false);
    return TRUE;
}

BOOL PolyPolygon(HDC dc, const POINT* points, const INT* counts, int polygons)
{
    auto d = FindDC(dc);
    if (!d || !points || !counts || polygons <= 0)
        return FALSE;
    Painter p(*d);
    if (!p.Ok())
        return FALSE;
    juce::Path path;
    std::vector<std::vector<juce::Point<double>>> outlines;
    const POINT* at = points;
    for (int i = 0; i < polygons; ++i)
    {
        if (counts[i] < 0)
            return FALSE;
        auto dev = p.DevicePoints(at, counts[i]);
        at += counts[i];
        if (dev.size() >= 2)
        {
            path.addPath(Painter::PolyPath(dev, 0.5));
            outlines.push_back(std::move(dev));
        }
    }
    path.setUsingNonZeroWinding(d->state.polyFillMode == WINDING);
    p.FillPath(path, d->state.brush);
    for (const auto& o : outlines)
        p.Stroke(o, true);
    return TRUE;
}

BOOL Polygon(HDC dc, const POINT* points, int count)
{
    if (count < 2)
        return FALSE;
    const INT counts[1] = {count};
    return PolyPolygon(dc, points, counts, 1);
}

BOOL PolyBezier(HDC dc, const POINT* points, DWORD count)
{
    auto d = FindDC(dc);
    if (!d || !points || count < 4 || (count - 1) % 3 != 0)
        return FALSE;
    Painter p(*d);
    if (!p.Ok())
        return FALSE;
    const auto dev = p.DevicePoints(points, static_cast<int>(count));
    juce::Path curve;
    curve.startNewSubPath(static_cast<float>(dev[0].x), static_cast<float>(dev[0].y));
    for (size_t i = 1; i + 2 < dev.size(); i += 3)
        curve.cubicTo(static_cast<float>(dev[i].x), static_cast<float>(dev[i].y), static_cast<float>(dev[i + 1].x),
                      static_cast<float>(dev[i + 1].y), static_cast<float>(dev[i + 2].x),
                      static_cast<float>(dev[i + 2].y));
    std::vector<juce::Point<double>> flat;
    juce::PathFlatteningIterator it(curve, juce::AffineTransform(), 0.25f);
    bool first = true;
    while (it.next())
    {
        if (first)
            flat.push_back({it.x1, it.y1});
        first = false;
        flat.push_back({it.x2, it.y2});
    }
    p.Stroke(flat, false);
    return TRUE;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom)
{
    auto d = FindDC(dc);
    if (!d)
        return FALSE;
    Painter p(*d);
    const auto box = p.DevBox(left, top, right, bottom).toNearestInt();
    const int l = box.getX(), t = box.getY(), r = box.getRight(), b = box.getBottom();
    auto pen = FindGdi<PenObject>(d->state.pen, GdiKind::Pen);
    const bool noPen = !pen || pen->style == PS_NULL;
    const int pw = noPen ? 0 : std::max(1, static_cast<int>(std::lround(std::fabs(pen->width * ScaleX(d->state)))));
    // Without a pen the fill stops one pixel short of right and bottom.
    const int fl = noPen ? l : l + pw, ft = noPen ? t : t + pw;
    const int fr = noPen ? r - 1 : r - pw, fb = noPen ? b - 1 : b - pw;
    const DWORD rop = static_cast<DWORD>(Rop2ToRop3(d->state.rop2)) << 16;
    if (fr > fl && fb > ft)
        FillDeviceRects(*d, juce::RectangleList<int>(juce::Rectangle<int>::leftTopRightBottom(fl, ft, fr, fb)),
                        static_cast<HBRUSH>(d->state.brush), rop);
    if (noPen || r <= l || b <= t)
        return TRUE;
    if (pw <= 1)
    {
        if (p.Ok())
            p.Stroke({{double(l), double(t)}, {double(r - 1), double(t)}, {double(r - 1), double(b - 1)},
                      {double(l), double(b - 1)}},
                     true);
        return TRUE;
    }
    // Wide pens: the frame drawn as four bands inside the rectangle.
    auto band = std::make_shared<BrushObject>();
    band->color = PenColorOf(*pen, *d);
    HBRUSH hb = static_cast<HBRUSH>(AddGdiObject(band));
    juce::RectangleList<int> frame(box);
    frame.subtract(juce::Rectangle<int>::leftTopRightBottom(l + pw, t + pw, r - pw, b - pw));
    FillDeviceRects(*d, frame, hb, rop);
    DeleteObject(hb);
    return TRUE;
}

BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height)
{
    return DrawInBox(dc, left, top, right, bottom, TRUE, [&](Painter& p, DCObject& d, const juce::Rectangle<double>& box) {
        const float cw = static_cast<float>(std::fabs(width * ScaleX(d.state)) / 2);
        const float ch = static_cast<float>(std::fabs(height * ScaleY(d.state)) / 2);
        juce::Path area;
        area.addRoundedRectangle(static_cast<float>(box.getX()), static_cast<float>(box.getY()),
                                 static_cast<float>(box.getWidth()), static_cast<float>(box.getHeight()), cw, ch);
        p.FillPath(area, d.state.brush);
        juce::Path edge;
        edge.addRoundedRectangle(static_cast<float>(box.getX()), static_cast<float>(box.getY()),
                                 static_cast<float>(box.getWidth() - 1), static_cast<float>(box.getHeight() - 1), cw,
                                 ch);
        std::vector<juce::Point<double>> pts;
        juce::PathFlatteningIterator it(edge, juce::AffineTransform(), 0.25f);
        while (it.next())
            pts.push_back({it.x1, it.y1});
        p.Stroke(pts, true);
    });
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom)
{
    return DrawInBox(dc, left, top, right, bottom, TRUE, [](Painter& p, DCObject& d, const juce::Rectangle<double>& box) {
        juce::Path area;
        area.addEllipse(box.toFloat());
        p.FillPath(area, d.state.brush);
        p.Stroke(Painter::EllipsePoints(box, 0.5, 0.0, 2 * kPi), true);
    });
}

BOOL Arc(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye)
{
    return DrawArc(dc, l, t, r, b, xs, ys, xe, ye, ArcKind::Arc);
}

BOOL Pie(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye)
{
    return DrawArc(dc, l, t, r, b, xs, ys, xe, ye, ArcKind::Pie);
}

BOOL Chord(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye)
{
    return DrawArc(dc, l, t, r, b, xs, ys, xe, ye, ArcKind::Chord);
}

BOOL ExtFloodFill(HDC dc, int x, int y, COLORREF color, UINT type)
{
    auto d = FindDC(dc);
    if (!d)
        return FALSE;
    Painter p(*d);
    if (!p.Ok())
        return FALSE;
    const auto start = ToDevice(*d, x, y);
    if (!p.Inside(start.x, start.y))
        return FALSE;
    const std::uint32_t target = PixelFromColorRef(color) & 0xFFFFFFu;
    auto inRegion = [&](int px, int py) {
        const bool same = (p.Read(px, py) & 0xFFFFFFu) == target;
        return type == FLOODFILLSURFACE ? same : !same;
    };
    if (!inRegion(start.x, start.y))
        return FALSE;
    // The area first, then the brush: a brush of the border colour must not stop the search.
    const juce::Rectangle<int> bounds = EffectiveClip(*d).getBounds();
    const int w = bounds.getWidth();
    std::vector<BYTE> mark(static_cast<size_t>(w) * static_cast<size_t>(bounds.getHeight()), 0);
    std::vector<juce::Point<int>> stack{start};
    std::vector<juce::Point<int>> filled;
    while (!stack.empty())
    {
        const auto q = stack.back();
        stack.pop_back();
        if (!p.Inside(q.x, q.y))
            continue;
        BYTE& m = mark[static_cast<size_t>(q.y - bounds.getY()) * static_cast<size_t>(w)
                       + static_cast<size_t>(q.x - bounds.getX())];
        if (m || !inRegion(q.x, q.y))
            continue;
        m = 1;
        filled.push_back(q);
        stack.push_back({q.x + 1, q.y});
        stack.push_back({q.x - 1, q.y});
        stack.push_back({q.x, q.y + 1});
        stack.push_back({q.x, q.y - 1});
    }
    const Pattern pattern = PatternOf(static_cast<HBRUSH>(d->state.brush), *d);
    if (pattern.kind == Pattern::Kind::None)
        return TRUE;
    std::unique_ptr<juce::Image::BitmapData> patData;
    if (pattern.kind == Pattern::Kind::Image)
        patData = std::make_unique<juce::Image::BitmapData>(pattern.image, juce::Image::BitmapData::readOnly);
    const bool hatchGaps = pattern.kind == Pattern::Kind::Hatch && d->state.bkMode == TRANSPARENT;
    for (const auto& q : filled)
        if (!hatchGaps || pattern.HatchOn(q.x, q.y))
            p.Plot(q.x, q.y, pattern.At(q.x, q.y, patData.get()), false);
    return TRUE;
}

BOOL FloodFill(HDC dc, int x, int y, COLORREF color)
{
    return ExtFloodFill(dc, x, y, color, FLOODFILLBORDER);
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color)
{
    auto d = FindDC(dc);
    if (!d)
        return CLR_INVALID;
    const auto p = ToDevice(*d, x, y);
    Surface surface = SurfaceOf(*d);
    if (!surface.image.isValid() || !EffectiveClip(*d).containsPoint(p))
        return CLR_INVALID;
    std::uint32_t v = PixelFromColorRef(color);
    if (surface.mono)
        v = ToMono(v);
    {
        juce::Image::BitmapData bd(surface.image, juce::Image::BitmapData::readWrite);
        SetImagePixel(bd, p.x + surface.origin.x, p.y + surface.origin.y, v);
    }
    SurfaceChanged(*d, surface, {p.x, p.y, 1, 1});
    return ColorRefFromPixel(v);
}

BOOL SetPixelV(HDC dc, int x, int y, COLORREF color)
{
    return SetPixel(dc, x, y, color) != CLR_INVALID ? TRUE : FALSE;
}

COLORREF GetPixel(HDC dc, int x, int y)
{
    auto d = FindDC(dc);
    if (!d)
        return CLR_INVALID;
    const auto p = ToDevice(*d, x, y);
    Surface surface = SurfaceOf(*d);
    if (!surface.image.isValid() || !EffectiveClip(*d).containsPoint(p))
        return CLR_INVALID;
    juce::Image::BitmapData bd(surface.image, juce::Image::BitmapData::readOnly);
    return ColorRefFromPixel(GetImagePixel(bd, p.x + surface.origin.x, p.y + surface.origin.y));
}

BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush)
{
    auto d = FindDC(dc);
    auto r = FindGdi<RegionObject>(region, GdiKind::Region);
    if (!d || !r)
        return FALSE;
    juce::RectangleList<int> dev = r->rects;
    dev.offsetAll(d->state.viewportOrg.x - d->state.windowOrg.x, d->state.viewportOrg.y - d->state.windowOrg.y);
    FillDeviceRects(*d, dev, BrushArg(brush), PATCOPY);
    return TRUE;
}

BOOL PaintRgn(HDC dc, HRGN region)
{
    auto d = FindDC(dc);
    return d ? FillRgn(dc, region, static_cast<HBRUSH>(d->state.brush)) : FALSE;
}

BOOL InvertRgn(HDC dc, HRGN region)
{
    auto d = FindDC(dc);
    auto r = FindGdi<RegionObject>(region, GdiKind::Region);
    if (!d || !r)
        return FALSE;
    juce::RectangleList<int> dev = r->rects;
    dev.offsetAll(d->state.viewportOrg.x - d->state.windowOrg.x, d->state.viewportOrg.y - d->state.windowOrg.y);
    FillDeviceRects(*d, dev, nullptr, DSTINVERT);
    return TRUE;
}

BOOL FrameRgn(HDC dc, HRGN region, HBRUSH brush, int width, int height)
{
    auto d = FindDC(dc);
    auto r = FindGdi<RegionObject>(region, GdiKind::Region);
    if (!d || !r)
        return FALSE;
    // The frame: the region less the region shrunk by (width, height).
    juce::RectangleList<int> core = r->rects;
    const int shifts[4][2] = {{width, 0}, {-width, 0}, {0, height}, {0, -height}};
    for (const auto& sh : shifts)
    {
        juce::RectangleList<int> moved = r->rects;
        moved.offsetAll(sh[0], sh[1]);
        core.clipTo(moved);
    }
    juce::RectangleList<int> frame = r->rects;
    frame.subtract(core);
    frame.offsetAll(d->state.viewportOrg.x - d->state.windowOrg.x, d->state.viewportOrg.y - d->state.windowOrg.y);
    FillDeviceRects(*d, frame, BrushArg(brush), PATCOPY);
    return TRUE;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    auto d = FindDC(dc);
    if (!d || !rect)
        return 0;
    const auto a = ToDevice(*d, rect->left, rect->top), b = ToDevice(*d, rect->right, rect->bottom);
    if (b.x <= a.x || b.y <= a.y)
        return 1;
    FillDeviceRects(*d, juce::RectangleList<int>(juce::Rectangle<int>::leftTopRightBottom(a.x, a.y, b.x, b.y)),
                    BrushArg(brush), PATCOPY);
    return 1;
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    auto d = FindDC(dc);
    if (!d || !rect)
        return 0;
    const auto a = ToDevice(*d, rect->left, rect->top), b = ToDevice(*d, rect->right, rect->bottom);
    if (b.x <= a.x || b.y <= a.y)
        return 1;
    juce::RectangleList<int> frame(juce::Rectangle<int>::leftTopRightBottom(a.x, a.y, b.x, b.y));
    frame.subtract(juce::Rectangle<int>::leftTopRightBottom(a.x + 1, a.y + 1, b.x - 1, b.y - 1));
    FillDeviceRects(*d, frame, BrushArg(brush), PATCOPY);
    return 1;
}

BOOL InvertRect(HDC dc, const RECT* rect)
{
    auto d = FindDC(dc);
    if (!d || !rect)
        return FALSE;
    const auto a = ToDevice(*d, rect->left, rect->top), b = ToDevice(*d, rect->right, rect->bottom);
    FillDeviceRects(*d, juce::RectangleList<int>(juce::Rectangle<int>::leftTopRightBottom(a.x, a.y, b.x, b.y)),
                    nullptr, DSTINVERT);
    return TRUE;
}

BOOL DrawFocusRect(HDC dc, const RECT* rect)
{
    auto d = FindDC(dc);
    if (!d || !rect)
        return FALSE;
    Surface surface = SurfaceOf(*d);
    if (!surface.image.isValid())
        return FALSE;
    const auto a = ToDevice(*d, rect->left, rect->top), b = ToDevice(*d, rect->right, rect->bottom);
    const juce::RectangleList<int> clip = EffectiveClip(*d);
    {
        juce::Image::BitmapData bd(surface.image, juce::Image::BitmapData::readWrite);
        auto flip = [&](int x, int y) {
            if (((x + y) & 1) || !clip.containsPoint(juce::Point<int>(x, y)))
                return;
            const int ix = x + surface.origin.x, iy = y + surface.origin.y;
            SetImagePixel(bd, ix, iy, GetImagePixel(bd, ix, iy) ^ 0x00FFFFFFu);
        };
        for (int x = a.x; x < b.x; ++x)
        {
            flip(x, a.y);
            if (b.y - 1 > a.y)
                flip(x, b.y - 1);
        }
        for (int y = a.y + 1; y < b.y - 1; ++y)
        {
            flip(a.x, y);
            if (b.x - 1 > a.x)
                flip(b.x - 1, y);
        }
    }
    SurfaceChanged(*d, surface, juce::Rectangle<int>::leftTopRightBottom(a.x, a.y, b.x, b.y));
    return TRUE;
}

namespace
{
void FillSolid(HDC dc, int l, int t, int r, int b, COLORREF c)
{
    if (r <= l || b <= t)
        return;
    HBRUSH br = CreateSolidBrush(c);
    RECT rc{l, t, r, b};
    FillRect(dc, &rc, br);
    DeleteObject(br);
}

void EdgePair(HDC dc, RECT& r, COLORREF topLeft, COLORREF bottomRight, UINT flags)
{
    if (flags & BF_TOP)
        FillSolid(dc, r.left, r.top, r.right, r.top + 1, topLeft);
    if (flags & BF_LEFT)
        FillSolid(dc, r.left, r.top, r.left + 1, r.bottom, topLeft);
    if (flags & BF_BOTTOM)
        FillSolid(dc, r.left, r.bottom - 1, r.right, r.bottom, bottomRight);
    if (flags & BF_RIGHT)
        FillSolid(dc, r.right - 1, r.top, r.right, r.bottom, bottomRight);
    if (flags & BF_TOP)
        ++r.top;
    if (flags & BF_LEFT)
        ++r.left;
    if (flags & BF_BOTTOM)
        --r.bottom;
    if (flags & BF_RIGHT)
        --r.right;
}
}

BOOL DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags)
{
    if (!FindDC(dc) || !rect)
        return FALSE;
    RECT r = *rect;
    const COLORREF light = GetSysColor(COLOR_3DLIGHT), hilite = GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), dark = GetSysColor(COLOR_3DDKSHADOW);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    if (flags & (BF_FLAT | BF_MONO))
    {
        const COLORREF c = (flags & BF_MONO) ? GetSysColor(COLOR_WINDOWFRAME) : shadow;
        if (edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER))
            EdgePair(dc, r, c, c, flags);
        if (!(flags & BF_MONO) && (edge & (BDR_RAISEDINNER | BDR_SUNKENINNER)))
            EdgePair(dc, r, face, face, flags);
    }
    else
    {
        if (edge & BDR_RAISEDOUTER)
            EdgePair(dc, r, (flags & BF_SOFT) ? hilite : light, dark, flags);
        else if (edge & BDR_SUNKENOUTER)
            EdgePair(dc, r, (flags & BF_SOFT) ? dark : shadow, hilite, flags);
        if (edge & BDR_RAISEDINNER)
            EdgePair(dc, r, (flags & BF_SOFT) ? light : hilite, shadow, flags);
        else if (edge & BDR_SUNKENINNER)
            EdgePair(dc, r, (flags & BF_SOFT) ? shadow : dark, light, flags);
    }
    if (flags & BF_MIDDLE)
        FillSolid(dc, r.left, r.top, r.right, r.bottom, face);
    if (flags & BF_ADJUST)
        *rect = r;
    return TRUE;
}

BOOL DrawFrameControl(HDC dc, LPRECT rect, UINT type, UINT state)
{
    auto d = FindDC(dc);
    if (!d || !rect)
        return FALSE;
    RECT r = *rect;
    const bool inactive = (state & DFCS_INACTIVE) != 0;
    const bool pushed = (state & DFCS_PUSHED) != 0;
    const bool checked = (state & DFCS_CHECKED) != 0;
    if (type == DFC_BUTTON && (state & 0x1F) == DFCS_BUTTONPUSH)
    {
        if (state & DFCS_FLAT)
            DrawEdge(dc, &r, pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_FLAT | BF_MIDDLE);
        else if (pushed || checked)
            DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_MIDDLE | BF_SOFT);
        else
        {
            DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_SOFT);
            if (state & DFCS_HOT)
            {
                // Hot: a highlighted face.
                RECT inner{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
                FillSolid(dc, inner.left, inner.top, inner.right, inner.bottom, RGB(229, 241, 251));
            }
        }
        return TRUE;
    }
    DCGraphics g(*d);
    if (!g.valid())
        return TRUE;
    const juce::Rectangle<float> box(static_cast<float>(r.left), static_cast<float>(r.top),
                                     static_cast<float>(r.right - r.left), static_cast<float>(r.bottom - r.top));
    const juce::Colour text = JuceColour(GetSysColor(inactive ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    if (type == DFC_BUTTON)
    {
        const bool radio = (state & DFCS_BUTTONRADIO) != 0;
        const float size = std::min(box.getWidth(), box.getHeight());
        const auto b = box.withSizeKeepingCentre(size, size).reduced(0.5f);
        g.graphics->setColour(JuceColour(GetSysColor(pushed || inactive ? COLOR_BTNFACE : COLOR_WINDOW)));
        if (radio)
            g.graphics->fillEllipse(b);
        else
            g.graphics->fillRect(b);
        g.graphics->setColour(JuceColour(GetSysColor(COLOR_BTNSHADOW)).darker(0.2f));
        if (radio)
            g.graphics->drawEllipse(b, 1.0f);
        else
            g.graphics->drawRect(b, 1.0f);
        if (checked)
        {
            g.graphics->setColour(text);
            if (radio)
                g.graphics->fillEllipse(b.reduced(size * 0.3f));
            else
            {
                juce::Path tick;
                tick.startNewSubPath(b.getX() + size * 0.22f, b.getCentreY());
                tick.lineTo(b.getX() + size * 0.42f, b.getBottom() - size * 0.25f);
                tick.lineTo(b.getRight() - size * 0.2f, b.getY() + size * 0.25f);
                g.graphics->strokePath(tick, juce::PathStrokeType(std::max(1.5f, size / 8.0f)));
            }
        }
    }
    else if (type == DFC_SCROLL || type == DFC_CAPTION)
    {
        g.graphics->setColour(JuceColour(GetSysColor(COLOR_BTNFACE)));
        g.graphics->fillRect(box);
        g.graphics->setColour(text);
        const UINT kind = state & 0xFF;
        if (type == DFC_CAPTION)
        {
            const auto c = box.reduced(box.getWidth() * 0.3f);
            g.graphics->drawLine({c.getTopLeft(), c.getBottomRight()}, 1.5f);
            g.graphics->drawLine({c.getBottomLeft(), c.getTopRight()}, 1.5f);
        }
        else
        {
            const float rot = kind == DFCS_SCROLLUP ? 0.0f : kind == DFCS_SCROLLRIGHT ? 0.5f : kind == DFCS_SCROLLLEFT ? 1.5f : 1.0f;
            juce::Path arrow;
            arrow.addTriangle(0.5f, 0.2f, 0.85f, 0.7f, 0.15f, 0.7f);
            arrow.applyTransform(juce::AffineTransform::rotation(rot * juce::MathConstants<float>::pi, 0.5f, 0.5f)
                                     .scaled(box.getWidth() * 0.6f, box.getHeight() * 0.6f)
                                     .translated(box.getX() + box.getWidth() * 0.2f, box.getY() + box.getHeight() * 0.2f));
            g.graphics->fillPath(arrow);
        }
    }
    g.markDirty(juce::Rectangle<int>::leftTopRightBottom(r.left, r.top, r.right, r.bottom));
    return TRUE;
}
