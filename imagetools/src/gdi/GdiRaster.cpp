// Drawing into a context's picture: lines, shapes, fills, pixels, text.
// Shapes are rasterised without anti-aliasing (a pixel is drawn when its
// centre lies inside), as the system's drawing does; text is smoothed.
#include "gdi/GdiInternal.h"

#include "platform/text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace imggdi
{
namespace
{
constexpr double kPi = 3.14159265358979323846;

struct Painter
{
    DC* dc = nullptr;
    Surface s;
    juce::RectangleList<int> clip;
    bool ok = false;

    explicit Painter(HDC handle)
    {
        dc = LookupDC(handle);
        if (dc && GetSurface(dc, s))
        {
            clip = EffectiveClip(dc, s);
            ok = true;
        }
    }

    bool Inside(int x, int y) const { return clip.containsPoint(juce::Point<int>(x, y)); }

    static COLORREF Read(const BYTE* p) { return RGB(p[2], p[1], p[0]); }
    static void Write(BYTE* p, COLORREF c, int bytes)
    {
        p[0] = GetBValue(c);
        p[1] = GetGValue(c);
        p[2] = GetRValue(c);
        if (bytes == 4)
            p[3] = 0;
    }

    void Plot(int x, int y, COLORREF colour, bool clipped = true)
    {
        if (clipped && !Inside(x, y))
            return;
        BYTE* p = s.Pixel(x, y);
        Write(p, ApplyRop2(dc->state.rop2, colour, Read(p)), s.bytesPerPixel);
    }

    // Colour the brush gives at a device pixel; false where it leaves the pixel alone.
    bool BrushColour(const Brush* b, int x, int y, COLORREF& out) const
    {
        if (!b)
            return false;
        switch (b->log.lbStyle)
        {
        case BS_SOLID: out = b->log.lbColor; return true;
        case BS_HATCHED:
        {
            const int hx = x & 7, hy = y & 7;
            bool on = false;
            switch (static_cast<int>(b->log.lbHatch))
            {
            case HS_HORIZONTAL: on = hy == 0; break;
            case HS_VERTICAL: on = hx == 0; break;
            case HS_FDIAGONAL: on = ((hx - hy) & 7) == 0; break;
            case HS_BDIAGONAL: on = ((hx + hy) & 7) == 7; break;
            case HS_CROSS: on = hx == 0 || hy == 0; break;
            case HS_DIAGCROSS: on = ((hx - hy) & 7) == 0 || ((hx + hy) & 7) == 7; break;
            default: on = true; break;
            }
            if (on)
            {
                out = b->log.lbColor;
                return true;
            }
            if (dc->state.bkMode == OPAQUE)
            {
                out = dc->state.bkColour;
                return true;
            }
            return false;
        }
        case BS_DIBPATTERN:
        case BS_DIBPATTERNPT:
        case BS_PATTERN:
            if (b->patternWidth <= 0 || b->patternHeight <= 0)
                return false;
            out = b->pattern[static_cast<size_t>(y % b->patternHeight) * static_cast<size_t>(b->patternWidth) +
                             static_cast<size_t>(x % b->patternWidth)];
            return true;
        default: return false;
        }
    }

    // Fills a device-space path with a brush; pixels whose centres lie inside are painted.
    void FillPath(const juce::Path& path, const Brush* brush)
    {
        if (!brush || brush->log.lbStyle == BS_NULL)
            return;
        FillCoverage(path, [&](int x, int y) {
            COLORREF c;
            if (BrushColour(brush, x, y, c))
                Plot(x, y, c, false);
        });
    }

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

    double PenWidth(const Pen* pen) const
    {
        return std::fabs(pen->log.lopnWidth.x * ScaleX(dc));
    }
    bool Cosmetic(const Pen* pen) const
    {
        return !pen->geometric && PenWidth(pen) <= 1.5;
    }

    // Dash patterns of cosmetic pens, in pixels (on, off, ...).
    static std::vector<int> Dashes(UINT style)
    {
        switch (style)
        {
        case PS_DASH: return {18, 6};
        case PS_DOT: return {3, 3};
        case PS_DASHDOT: return {9, 6, 3, 6};
        case PS_DASHDOTDOT: return {9, 3, 3, 3, 3, 3};
        default: return {};
        }
    }

    // Cosmetic line from a to b (device pixels), the last pixel excluded.
    void CosmeticLine(juce::Point<int> a, juce::Point<int> b, const Pen* pen, int& dashPos)
    {
        const std::vector<int> dashes = Dashes(pen->log.lopnStyle & PS_STYLE_MASK);
        int total = 0;
        for (int d : dashes)
            total += d;
        int x = a.x, y = a.y;
        const int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
        const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
        int err = dx + dy;
        while (!(x == b.x && y == b.y))
        {
            bool on = true;
            if (total)
            {
                int p = dashPos % total, i = 0;
                while (p >= dashes[static_cast<size_t>(i)])
                    p -= dashes[static_cast<size_t>(i++)];
                on = (i % 2) == 0;
            }
            if (on)
                Plot(x, y, pen->log.lopnColor);
            else if (dc->state.bkMode == OPAQUE)
                Plot(x, y, dc->state.bkColour);
            ++dashPos;
            const int e2 = 2 * err;
            if (e2 >= dy)
            {
                err += dy;
                x += sx;
            }
            if (e2 <= dx)
            {
                err += dx;
                y += sy;
            }
        }
    }

    // Strokes a device-space polyline (points at pixel indexes) with the selected pen.
    void Stroke(const std::vector<juce::Point<double>>& pts, bool closed)
    {
        const Pen* pen = dc->state.pen;
        if (!pen || (pen->log.lopnStyle & PS_STYLE_MASK) == PS_NULL || pts.size() < 2)
            return;
        if (Cosmetic(pen))
        {
            int dashPos = 0;
            auto round = [](juce::Point<double> p) {
                return juce::Point<int>(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
            };
            for (size_t i = 1; i < pts.size(); ++i)
                CosmeticLine(round(pts[i - 1]), round(pts[i]), pen, dashPos);
            if (closed)
                CosmeticLine(round(pts.back()), round(pts.front()), pen, dashPos);
            return;
        }
        juce::Path line;
        line.startNewSubPath(static_cast<float>(pts[0].x + 0.5), static_cast<float>(pts[0].y + 0.5));
        for (size_t i = 1; i < pts.size(); ++i)
            line.lineTo(static_cast<float>(pts[i].x + 0.5), static_cast<float>(pts[i].y + 0.5));
        if (closed)
            line.closeSubPath();
        const auto joint = pen->join == PS_JOIN_MITER   ? juce::PathStrokeType::mitered
                           : pen->join == PS_JOIN_BEVEL ? juce::PathStrokeType::beveled
                                                        : juce::PathStrokeType::curved;
        const auto cap = pen->endCap == PS_ENDCAP_SQUARE ? juce::PathStrokeType::square
                         : pen->endCap == PS_ENDCAP_FLAT ? juce::PathStrokeType::butt
                                                         : juce::PathStrokeType::rounded;
        juce::Path outline;
        juce::PathStrokeType(static_cast<float>(PenWidth(pen)), joint, cap).createStrokedPath(outline, line);
        outline.setUsingNonZeroWinding(true);
        const COLORREF colour = pen->log.lopnColor;
        FillCoverage(outline, [&](int x, int y) { Plot(x, y, colour, false); });
    }

    juce::Point<double> Dev(double x, double y) const { return ToDevice(dc, x, y); }

    // Device-space box of a logical rectangle (left/top inclusive, right/bottom exclusive).
    juce::Rectangle<double> DevBox(int l, int t, int r, int b) const
    {
        const auto p = Dev(l, t), q = Dev(r, b);
        const double x0 = std::round(std::min(p.x, q.x)), x1 = std::round(std::max(p.x, q.x));
        const double y0 = std::round(std::min(p.y, q.y)), y1 = std::round(std::max(p.y, q.y));
        return {x0, y0, x1 - x0, y1 - y0};
    }

    // Polygon points for the outline and fill of an ellipse inscribed in box.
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
};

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

BOOL DrawArc(HDC handle, int l, int t, int r, int b, int xs, int ys, int xe, int ye, ArcKind kind)
{
    Painter p(handle);
    if (!p.ok)
        return FALSE;
    const auto box = p.DevBox(l, t, r, b);
    if (box.getWidth() < 1 || box.getHeight() < 1)
        return FALSE;
    double a0 = RadialAngle(box, p.Dev(xs, ys));
    double a1 = RadialAngle(box, p.Dev(xe, ye));
    while (a1 <= a0)
        a1 += 2 * kPi;
    std::vector<juce::Point<double>> arc = Painter::EllipsePoints(box, 0.5, a0, a1);
    if (kind != ArcKind::Arc)
    {
        std::vector<juce::Point<double>> shape = Painter::EllipsePoints(box, 0.0, a0, a1);
        if (kind == ArcKind::Pie)
            shape.push_back({box.getCentreX() - 0.5, box.getCentreY() - 0.5});
        juce::Path path = Painter::PolyPath(shape, 0.5);
        path.setUsingNonZeroWinding(false);
        p.FillPath(path, p.dc->state.brush);
        if (kind == ArcKind::Pie)
            arc.push_back({box.getCentreX() - 0.5, box.getCentreY() - 0.5});
        p.Stroke(arc, true);
        return TRUE;
    }
    p.Stroke(arc, false);
    return TRUE;
}

// Text in the font's code page, as the system's narrow text calls take it.
juce::String NarrowToString(const char* text, int length, BYTE charset)
{
    UINT cp = 1252;
    switch (charset)
    {
    case 238: cp = 1250; break;
    case 204: cp = 1251; break;
    case 161: cp = 1253; break;
    case 162: cp = 1254; break;
    case 177: cp = 1255; break;
    case 178: cp = 1256; break;
    case 186: cp = 1257; break;
    case 163: cp = 1258; break;
    case 222: cp = 874; break;
    case 128: cp = 932; break;
    case 134: cp = 936; break;
    case 129: cp = 949; break;
    case 136: cp = 950; break;
    default: break;
    }
    const std::u16string wide = pv::ToUtf16(std::string_view(text, static_cast<size_t>(length)), cp);
    return juce::String::fromUTF8(pv::Utf16ToUtf8(wide).c_str());
}

juce::Font MakeFont(const DC* dc, const LOGFONTA& log)
{
    juce::String face(log.lfFaceName);
    if (face.isEmpty())
        face = juce::Font::getDefaultSansSerifFontName();
    int style = juce::Font::plain;
    if (log.lfWeight >= 600)
        style |= juce::Font::bold;
    if (log.lfItalic)
        style |= juce::Font::italic;
    if (log.lfUnderline)
        style |= juce::Font::underlined;
    juce::Font font(face, 16.0f, style);
    const double h = log.lfHeight == 0 ? 16.0 : std::max(1.0, std::fabs(log.lfHeight * ScaleY(dc)));
    // A negative height is the character (em) height, a positive one the cell height.
    if (log.lfHeight < 0)
        return font.withPointHeight(static_cast<float>(h));
    font.setHeight(static_cast<float>(h));
    return font;
}

BOOL DrawText(HDC handle, int x, int y, UINT options, const RECT* rect, const char* text, int length, const INT* dx)
{
    Painter p(handle);
    if (!p.ok || !text || length < 0)
        return FALSE;
    DCState& st = p.dc->state;
    const LOGFONTA log = st.font ? st.font->log : LOGFONTA{};
    const juce::Font font = MakeFont(p.dc, log);
    const juce::String str = NarrowToString(text, length, log.lfCharSet);

    // Reference point in device pixels.
    juce::Point<double> ref = (st.textAlign & TA_UPDATECP) ? p.Dev(st.current.x, st.current.y) : p.Dev(x, y);

    // Glyph positions along the base line (device pixels from the reference point).
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText(font, str, 0.0f, 0.0f);
    const int count = glyphs.getNumGlyphs();
    std::vector<float> xs(static_cast<size_t>(count));
    // Spaces before each character (for the justification's extra space per break).
    std::vector<int> spacesBefore(static_cast<size_t>(str.length()) + 1, 0);
    for (int i = 0; i < str.length(); ++i)
        spacesBefore[static_cast<size_t>(i) + 1] = spacesBefore[static_cast<size_t>(i)] + (str[i] == ' ' ? 1 : 0);
    auto spaces = [&](int i) { return static_cast<float>(spacesBefore[static_cast<size_t>(std::clamp(i, 0, str.length()))]); };
    float pen = 0.0f;
    const float sx = static_cast<float>(std::fabs(ScaleX(p.dc)));
    const float extra = static_cast<float>(st.charExtra) * sx;
    const float perBreak = st.breakCount > 0 ? st.breakExtra * sx / st.breakCount : 0.0f;
    for (int i = 0; i < count; ++i)
    {
        xs[static_cast<size_t>(i)] = dx ? pen : glyphs.getGlyph(i).getLeft();
        if (dx)
            pen += (i < length ? dx[i] : 0) * sx;
        else
        {
            const float shift = extra * static_cast<float>(i) + perBreak * spaces(i);
            xs[static_cast<size_t>(i)] += shift;
        }
    }
    const float width = dx ? pen
                           : (count ? glyphs.getBoundingBox(0, count, true).getRight() : 0.0f) +
                                 extra * static_cast<float>(count) +
                                 perBreak * spaces(str.length());
    float ox = 0;
    const UINT h = st.textAlign & TA_CENTER;
    if (h == TA_CENTER)
        ox = -width / 2;
    else if (h == TA_RIGHT)
        ox = -width;
    float oy = font.getAscent(); // top alignment: the reference point is the cell's top
    const UINT v = st.textAlign & TA_BASELINE;
    if (v == TA_BASELINE)
        oy = 0;
    else if (v == TA_BOTTOM)
        oy = -font.getDescent();

    const double angle = -log.lfEscapement / 10.0 * kPi / 180.0;
    const juce::AffineTransform place = juce::AffineTransform::translation(ox, oy)
                                            .rotated(static_cast<float>(angle))
                                            .translated(static_cast<float>(ref.x), static_cast<float>(ref.y));

    juce::RectangleList<int> savedClip = p.clip;
    if (rect && ((options & ETO_OPAQUE) || (options & ETO_CLIPPED)))
    {
        const auto box = p.DevBox(rect->left, rect->top, rect->right, rect->bottom).toNearestInt();
        if (options & ETO_OPAQUE)
            for (const auto& r : p.clip)
            {
                const auto area = r.getIntersection(box);
                for (int yy = area.getY(); yy < area.getBottom(); ++yy)
                    for (int xx = area.getX(); xx < area.getRight(); ++xx)
                        Painter::Write(p.s.Pixel(xx, yy), st.bkColour, p.s.bytesPerPixel);
            }
        if (options & ETO_CLIPPED)
            p.clip.clipTo(box);
    }
    else if (st.bkMode == OPAQUE && count > 0)
    {
        juce::Path cell;
        cell.addRectangle(0.0f, -font.getAscent(), width, font.getHeight());
        cell.applyTransform(place);
        p.FillCoverage(cell, [&](int xx, int yy) { Painter::Write(p.s.Pixel(xx, yy), st.bkColour, p.s.bytesPerPixel); });
    }

    juce::Path shapes;
    for (int i = 0; i < count; ++i)
    {
        juce::Path g;
        const juce::PositionedGlyph& pg = glyphs.getGlyph(i);
        pg.createPath(g);
        g.applyTransform(juce::AffineTransform::translation(xs[static_cast<size_t>(i)] - pg.getLeft(), 0.0f));
        shapes.addPath(g);
    }
    if (log.lfStrikeOut && count > 0)
        shapes.addRectangle(0.0f, -font.getAscent() / 3, width, std::max(1.0f, font.getHeight() / 14));
    shapes.applyTransform(place);

    const juce::Rectangle<int> bounds = p.clip.getBounds();
    if (!bounds.isEmpty() && !shapes.isEmpty())
    {
        juce::EdgeTable table(bounds, shapes, juce::AffineTransform());
        table.clipToEdgeTable(juce::EdgeTable(p.clip));
        const COLORREF c = st.textColour;
        struct Callback
        {
            Painter& p;
            COLORREF c;
            int y = 0;
            void setEdgeTableYPos(int yy) { y = yy; }
            void Blend(int x, int a) const
            {
                BYTE* d = p.s.Pixel(x, y);
                const BYTE src[3] = {GetBValue(c), GetGValue(c), GetRValue(c)};
                for (int i = 0; i < 3; ++i)
                    d[i] = static_cast<BYTE>((src[i] * a + d[i] * (255 - a)) / 255);
                if (p.s.bytesPerPixel == 4)
                    d[3] = 0;
            }
            void handleEdgeTablePixel(int x, int a) const { Blend(x, a); }
            void handleEdgeTablePixelFull(int x) const { Blend(x, 255); }
            void handleEdgeTableLine(int x, int w, int a) const
            {
                for (int i = 0; i < w; ++i)
                    Blend(x + i, a);
            }
            void handleEdgeTableLineFull(int x, int w) const
            {
                for (int i = 0; i < w; ++i)
                    Blend(x + i, 255);
            }
        } cb{p, c};
        table.iterate(cb);
    }
    p.clip = savedClip;
    if (st.textAlign & TA_UPDATECP)
        st.current.x += static_cast<LONG>(std::lround(width / std::max(1e-9, std::fabs(ScaleX(p.dc)))));
    return TRUE;
}

std::vector<juce::Point<double>> DevicePoints(const Painter& p, const POINT* pts, int count)
{
    std::vector<juce::Point<double>> out;
    out.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
    {
        const auto d = p.Dev(pts[i].x, pts[i].y);
        out.push_back({std::round(d.x), std::round(d.y)});
    }
    return out;
}
}

BOOL MoveToEx(HDC handle, int x, int y, POINT* old)
{
    DC* dc = LookupDC(handle);
    if (!dc)
        return FALSE;
    if (old)
        *old = dc->state.current;
    dc->state.current = {x, y};
    return TRUE;
}

BOOL LineTo(HDC handle, int x, int y)
{
    Painter p(handle);
    if (!p.ok)
        return FALSE;
    const POINT from = p.dc->state.current;
    const auto a = p.Dev(from.x, from.y), b = p.Dev(x, y);
    p.Stroke({{std::round(a.x), std::round(a.y)}, {std::round(b.x), std::round(b.y)}}, false);
    p.dc->state.current = {x, y};
    return TRUE;
}

BOOL Polyline(HDC handle, const POINT* points, int count)
{
    Painter p(handle);
    if (!p.ok || !points || count < 2)
        return FALSE;
    p.Stroke(DevicePoints(p, points, count), false);
    return TRUE;
}

BOOL PolyPolygon(HDC handle, const POINT* points, const INT* counts, int polygons)
{
    Painter p(handle);
    if (!p.ok || !points || !counts || polygons <= 0)
        return FALSE;
    juce::Path path;
    std::vector<std::vector<juce::Point<double>>> outlines;
    const POINT* at = points;
    for (int i = 0; i < polygons; ++i)
    {
        if (counts[i] < 0)
            return FALSE;
        auto dev = DevicePoints(p, at, counts[i]);
        at += counts[i];
        if (dev.size() >= 2)
        {
            path.addPath(Painter::PolyPath(dev, 0.5));
            outlines.push_back(std::move(dev));
        }
    }
    path.setUsingNonZeroWinding(p.dc->state.polyFillMode == WINDING);
    p.FillPath(path, p.dc->state.brush);
    for (const auto& o : outlines)
        p.Stroke(o, true);
    return TRUE;
}

BOOL Polygon(HDC handle, const POINT* points, int count)
{
    const INT counts[1] = {count};
    return PolyPolygon(handle, points, counts, 1);
}

BOOL PolyBezier(HDC handle, const POINT* points, DWORD count)
{
    Painter p(handle);
    if (!p.ok || !points || count < 4 || (count - 1) % 3 != 0)
        return FALSE;
    auto dev = DevicePoints(p, points, static_cast<int>(count));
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

BOOL Rectangle(HDC handle, int left, int top, int right, int bottom)
{
    Painter p(handle);
    if (!p.ok)
        return FALSE;
    const auto box = p.DevBox(left, top, right, bottom);
    if (box.getWidth() < 1 || box.getHeight() < 1)
        return TRUE;
    juce::Path area;
    area.addRectangle(box.toFloat());
    p.FillPath(area, p.dc->state.brush);
    const double l = box.getX(), t = box.getY(), r = box.getRight() - 1, b = box.getBottom() - 1;
    p.Stroke({{l, t}, {r, t}, {r, b}, {l, b}}, true);
    return TRUE;
}

BOOL RoundRect(HDC handle, int left, int top, int right, int bottom, int width, int height)
{
    Painter p(handle);
    if (!p.ok)
        return FALSE;
    const auto box = p.DevBox(left, top, right, bottom);
    if (box.getWidth() < 1 || box.getHeight() < 1)
        return TRUE;
    const float cw = static_cast<float>(std::fabs(width * ScaleX(p.dc)) / 2);
    const float ch = static_cast<float>(std::fabs(height * ScaleY(p.dc)) / 2);
    juce::Path area;
    area.addRoundedRectangle(static_cast<float>(box.getX()), static_cast<float>(box.getY()),
                             static_cast<float>(box.getWidth()), static_cast<float>(box.getHeight()), cw, ch);
    p.FillPath(area, p.dc->state.brush);
    juce::Path edge;
    edge.addRoundedRectangle(static_cast<float>(box.getX()), static_cast<float>(box.getY()),
                             static_cast<float>(box.getWidth() - 1), static_cast<float>(box.getHeight() - 1), cw, ch);
    std::vector<juce::Point<double>> pts;
    juce::PathFlatteningIterator it(edge, juce::AffineTransform(), 0.25f);
    while (it.next())
        pts.push_back({it.x1, it.y1});
    p.Stroke(pts, true);
    return TRUE;
}

BOOL Ellipse(HDC handle, int left, int top, int right, int bottom)
{
    Painter p(handle);
    if (!p.ok)
        return FALSE;
    const auto box = p.DevBox(left, top, right, bottom);
    if (box.getWidth() < 1 || box.getHeight() < 1)
        return TRUE;
    juce::Path area;
    area.addEllipse(box.toFloat());
    p.FillPath(area, p.dc->state.brush);
    auto outline = Painter::EllipsePoints(box, 0.5, 0.0, 2 * kPi);
    p.Stroke(outline, true);
    return TRUE;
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

COLORREF SetPixel(HDC handle, int x, int y, COLORREF colour)
{
    Painter p(handle);
    if (!p.ok)
        return CLR_INVALID;
    const auto d = p.Dev(x, y);
    const int px = static_cast<int>(std::lround(d.x)), py = static_cast<int>(std::lround(d.y));
    if (!p.Inside(px, py))
        return CLR_INVALID;
    Painter::Write(p.s.Pixel(px, py), colour & 0xFFFFFF, p.s.bytesPerPixel);
    return colour & 0xFFFFFF;
}

COLORREF GetPixel(HDC handle, int x, int y)
{
    Painter p(handle);
    if (!p.ok)
        return CLR_INVALID;
    const auto d = p.Dev(x, y);
    const int px = static_cast<int>(std::lround(d.x)), py = static_cast<int>(std::lround(d.y));
    if (px < 0 || py < 0 || px >= p.s.width || py >= p.s.height || !p.Inside(px, py))
        return CLR_INVALID;
    return Painter::Read(p.s.Pixel(px, py));
}

BOOL ExtFloodFill(HDC handle, int x, int y, COLORREF colour, UINT type)
{
    Painter p(handle);
    if (!p.ok)
        return FALSE;
    const auto d = p.Dev(x, y);
    const int sx = static_cast<int>(std::lround(d.x)), sy = static_cast<int>(std::lround(d.y));
    if (sx < 0 || sy < 0 || sx >= p.s.width || sy >= p.s.height || !p.Inside(sx, sy))
        return FALSE;
    colour &= 0xFFFFFF;
    auto inRegion = [&](int px, int py) {
        const COLORREF c = Painter::Read(p.s.Pixel(px, py));
        return type == FLOODFILLSURFACE ? c == colour : c != colour;
    };
    if (!inRegion(sx, sy))
        return FALSE;
    const int w = p.s.width, h = p.s.height;
    std::vector<BYTE> mark(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    std::vector<std::pair<int, int>> stack{{sx, sy}};
    std::vector<std::pair<int, int>> filled;
    while (!stack.empty())
    {
        auto [px, py] = stack.back();
        stack.pop_back();
        if (px < 0 || py < 0 || px >= w || py >= h)
            continue;
        BYTE& m = mark[static_cast<size_t>(py) * static_cast<size_t>(w) + static_cast<size_t>(px)];
        if (m || !p.Inside(px, py) || !inRegion(px, py))
            continue;
        m = 1;
        filled.push_back({px, py});
        stack.push_back({px + 1, py});
        stack.push_back({px - 1, py});
        stack.push_back({px, py + 1});
        stack.push_back({px, py - 1});
    }
    const Brush* brush = p.dc->state.brush;
    for (const auto& [px, py] : filled)
    {
        COLORREF c;
        if (p.BrushColour(brush, px, py, c))
            p.Plot(px, py, c, false);
    }
    return TRUE;
}

BOOL FloodFill(HDC dc, int x, int y, COLORREF colour)
{
    return ExtFloodFill(dc, x, y, colour, FLOODFILLBORDER);
}

BOOL PatBlt(HDC handle, int x, int y, int width, int height, DWORD rop)
{
    Painter p(handle);
    if (!p.ok)
        return FALSE;
    const auto a = p.Dev(x, y);
    const auto b = p.Dev(static_cast<double>(x) + width, static_cast<double>(y) + height);
    const int l = static_cast<int>(std::lround(std::min(a.x, b.x))), r = static_cast<int>(std::lround(std::max(a.x, b.x)));
    const int t = static_cast<int>(std::lround(std::min(a.y, b.y))), bt = static_cast<int>(std::lround(std::max(a.y, b.y)));
    const juce::Rectangle<int> box(l, t, r - l, bt - t);
    const Brush* brush = p.dc->state.brush;
    for (const auto& cr : p.clip)
    {
        const auto area = cr.getIntersection(box);
        for (int yy = area.getY(); yy < area.getBottom(); ++yy)
            for (int xx = area.getX(); xx < area.getRight(); ++xx)
            {
                COLORREF pc = 0;
                if (!p.BrushColour(brush, xx, yy, pc))
                    pc = 0;
                BYTE* d = p.s.Pixel(xx, yy);
                const BYTE pat[3] = {GetBValue(pc), GetGValue(pc), GetRValue(pc)};
                for (int i = 0; i < 3; ++i)
                    d[i] = ApplyRop3(rop, pat[i], 0, d[i]);
                if (p.s.bytesPerPixel == 4)
                    d[3] = 0;
            }
    }
    return TRUE;
}

BOOL TextOutA(HDC dc, int x, int y, const char* text, int length)
{
    return DrawText(dc, x, y, 0, nullptr, text, length, nullptr);
}

BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, const char* text, UINT length, const INT* dx)
{
    return DrawText(dc, x, y, options, rect, text, static_cast<int>(length), dx);
}

BOOL PaintRgn(HDC handle, HRGN region)
{
    DC* dc = LookupDC(handle);
    return dc ? FillRgn(handle, region, reinterpret_cast<HBRUSH>(dc->state.brush)) : FALSE;
}

BOOL FillRgn(HDC handle, HRGN region, HBRUSH brushHandle)
{
    Painter p(handle);
    const Region* r = LookupAs<Region>(region, Kind::Region);
    const Brush* brush = LookupAs<Brush>(brushHandle, Kind::Brush);
    if (!p.ok || !r || !brush)
        return FALSE;
    juce::Path area;
    for (const auto& rect : r->rects)
    {
        const auto box = p.DevBox(rect.getX(), rect.getY(), rect.getRight(), rect.getBottom());
        area.addRectangle(box.toFloat());
    }
    area.setUsingNonZeroWinding(true);
    p.FillPath(area, brush);
    return TRUE;
}

BOOL FrameRgn(HDC handle, HRGN region, HBRUSH brushHandle, int width, int height)
{
    Painter p(handle);
    const Region* r = LookupAs<Region>(region, Kind::Region);
    const Brush* brush = LookupAs<Brush>(brushHandle, Kind::Brush);
    if (!p.ok || !r || !brush)
        return FALSE;
    const int w = std::max(1, static_cast<int>(std::lround(std::fabs(width * ScaleX(p.dc)))));
    const int h = std::max(1, static_cast<int>(std::lround(std::fabs(height * ScaleY(p.dc)))));
    for (const auto& rect : r->rects)
    {
        const auto box = p.DevBox(rect.getX(), rect.getY(), rect.getRight(), rect.getBottom());
        juce::Path frame;
        frame.addRectangle(box.toFloat());
        frame.addRectangle(box.reduced(w, h).toFloat());
        frame.setUsingNonZeroWinding(false);
        p.FillPath(frame, brush);
    }
    return TRUE;
}

BOOL InvertRgn(HDC handle, HRGN region)
{
    Painter p(handle);
    const Region* r = LookupAs<Region>(region, Kind::Region);
    if (!p.ok || !r)
        return FALSE;
    for (const auto& rect : r->rects)
    {
        const auto box = p.DevBox(rect.getX(), rect.getY(), rect.getRight(), rect.getBottom()).toNearestInt();
        for (const auto& cr : p.clip)
        {
            const auto area = cr.getIntersection(box);
            for (int yy = area.getY(); yy < area.getBottom(); ++yy)
                for (int xx = area.getX(); xx < area.getRight(); ++xx)
                {
                    BYTE* d = p.s.Pixel(xx, yy);
                    d[0] = static_cast<BYTE>(~d[0]);
                    d[1] = static_cast<BYTE>(~d[1]);
                    d[2] = static_cast<BYTE>(~d[2]);
                }
        }
    }
    return TRUE;
}

namespace
{
// Width and cell height of a line of text in device pixels, as DrawText lays it out.
juce::Point<float> MeasureLine(const DC* dc, const char* text, int length)
{
    const LOGFONTA log = dc->state.font ? dc->state.font->log : LOGFONTA{};
    const juce::Font font = MakeFont(dc, log);
    if (length <= 0)
        return {0.0f, font.getHeight()};
    const juce::String str = NarrowToString(text, length, log.lfCharSet);
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText(font, str, 0.0f, 0.0f);
    const int count = glyphs.getNumGlyphs();
    const float extra = static_cast<float>(dc->state.charExtra) * static_cast<float>(std::fabs(ScaleX(dc)));
    const float width = (count ? glyphs.getBoundingBox(0, count, true).getRight() : 0.0f) + extra * static_cast<float>(count);
    return {width, font.getHeight()};
}

SIZE ToLogical(const DC* dc, juce::Point<float> device)
{
    const double sx = std::max(1e-9, std::fabs(ScaleX(dc))), sy = std::max(1e-9, std::fabs(ScaleY(dc)));
    return {static_cast<LONG>(std::lround(device.x / sx)), static_cast<LONG>(std::lround(device.y / sy))};
}

// One line of DrawTextA: its text and, when a prefix character marked one, the underlined index.
struct TextLine
{
    std::string text;
    int underline = -1;
};

std::string ExpandTabs(const std::string& text, int tabChars)
{
    std::string out;
    for (char c : text)
    {
        if (c != '\t')
        {
            out += c;
            continue;
        }
        do
            out += ' ';
        while (static_cast<int>(out.size()) % tabChars != 0);
    }
    return out;
}
}

BOOL GetTextExtentPoint32A(HDC handle, const char* text, int length, SIZE* size)
{
    DC* dc = LookupDC(handle);
    if (!dc || !text || length < 0 || !size)
        return FALSE;
    *size = ToLogical(dc, MeasureLine(dc, text, length));
    return TRUE;
}

DWORD GetTabbedTextExtentA(HDC handle, const char* text, int length, int tabCount, const INT* tabStops)
{
    DC* dc = LookupDC(handle);
    if (!dc || !text || length < 0)
        return 0;
    // Without tab stops a tab advances to the next multiple of eight average characters.
    const int interval = tabCount == 1 && tabStops && tabStops[0] > 0 ? tabStops[0] : 0;
    std::string line(text, static_cast<size_t>(length));
    SIZE size{};
    if (interval == 0)
        size = ToLogical(dc, MeasureLine(dc, ExpandTabs(line, 8).c_str(), static_cast<int>(ExpandTabs(line, 8).size())));
    else
    {
        LONG x = 0;
        size_t start = 0;
        for (;;)
        {
            const size_t tab = line.find('\t', start);
            const std::string piece = line.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
            const SIZE part = ToLogical(dc, MeasureLine(dc, piece.c_str(), static_cast<int>(piece.size())));
            x += part.cx;
            size.cy = part.cy;
            if (tab == std::string::npos)
                break;
            x = (x / interval + 1) * interval;
            start = tab + 1;
        }
        size.cx = x;
    }
    return static_cast<DWORD>((size.cx & 0xFFFF) | ((size.cy & 0xFFFF) << 16));
}

int DrawTextA(HDC handle, const char* text, int length, RECT* rect, UINT format)
{
    DC* dc = LookupDC(handle);
    if (!dc || !text || !rect)
        return 0;
    if (length < 0)
        length = static_cast<int>(std::strlen(text));
    std::string all(text, static_cast<size_t>(length));
    if (format & DT_EXPANDTABS)
        all = ExpandTabs(all, 8);

    // Lines: at CR/LF unless single-line, then broken at blanks to fit the width.
    std::vector<TextLine> lines;
    auto addLine = [&](const std::string& raw) {
        TextLine line;
        for (size_t i = 0; i < raw.size(); ++i)
        {
            if (!(format & DT_NOPREFIX) && raw[i] == '&' && i + 1 < raw.size())
            {
                ++i;
                if (raw[i] != '&')
                    line.underline = static_cast<int>(line.text.size());
            }
            line.text += raw[i];
        }
        lines.push_back(line);
    };
    auto width = [&](const std::string& s) {
        return ToLogical(dc, MeasureLine(dc, s.c_str(), static_cast<int>(s.size()))).cx;
    };
    std::vector<std::string> paragraphs;
    if (format & DT_SINGLELINE)
    {
        std::string one;
        for (char c : all)
            one += (c == '\r' || c == '\n') ? ' ' : c;
        paragraphs.push_back(one);
    }
    else
    {
        std::string current;
        for (size_t i = 0; i < all.size(); ++i)
        {
            if (all[i] == '\r' || all[i] == '\n')
            {
                if (all[i] == '\r' && i + 1 < all.size() && all[i + 1] == '\n')
                    ++i;
                paragraphs.push_back(current);
                current.clear();
            }
            else
                current += all[i];
        }
        paragraphs.push_back(current);
    }
    const LONG boxWidth = rect->right - rect->left;
    for (const std::string& paragraph : paragraphs)
    {
        if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE) || width(paragraph) <= boxWidth)
        {
            addLine(paragraph);
            continue;
        }
        std::string current;
        size_t i = 0;
        while (i < paragraph.size())
        {
            size_t end = paragraph.find(' ', i);
            if (end == std::string::npos)
                end = paragraph.size();
            const std::string word = paragraph.substr(i, end - i);
            const std::string candidate = current.empty() ? word : current + " " + word;
            if (!current.empty() && width(candidate) > boxWidth)
            {
                addLine(current);
                current = word;
            }
            else
                current = candidate;
            i = end + 1;
        }
        addLine(current);
    }

    const LONG lineHeight = ToLogical(dc, MeasureLine(dc, "", 0)).cy;
    const LONG total = lineHeight * static_cast<LONG>(lines.size());
    if (format & DT_CALCRECT)
    {
        LONG widest = 0;
        for (const TextLine& line : lines)
            widest = std::max<LONG>(widest, width(line.text));
        rect->right = rect->left + widest;
        rect->bottom = rect->top + total;
        return static_cast<int>(total);
    }
    LONG y = rect->top;
    if (format & DT_SINGLELINE)
    {
        if (format & DT_BOTTOM)
            y = rect->bottom - lineHeight;
        else if (format & DT_VCENTER)
            y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
    }
    const UINT savedAlign = dc->state.textAlign;
    dc->state.textAlign = TA_LEFT | TA_TOP;
    const UINT options = (format & DT_NOCLIP) ? 0 : ETO_CLIPPED;
    for (const TextLine& line : lines)
    {
        const LONG w = width(line.text);
        LONG x = rect->left;
        if (format & DT_RIGHT)
            x = rect->right - w;
        else if (format & DT_CENTER)
            x = rect->left + (boxWidth - w) / 2;
        DrawText(handle, x, y, options, rect, line.text.c_str(), static_cast<int>(line.text.size()), nullptr);
        if (line.underline >= 0)
        {
            // The mnemonic's underline, one pixel high just below the characters.
            const LONG from = x + width(line.text.substr(0, static_cast<size_t>(line.underline)));
            const LONG to = x + width(line.text.substr(0, static_cast<size_t>(line.underline) + 1));
            Painter p(handle);
            if (p.ok)
            {
                const auto a = p.Dev(from, y + lineHeight - 1), b = p.Dev(to, y + lineHeight - 1);
                for (int xx = static_cast<int>(std::lround(a.x)); xx < static_cast<int>(std::lround(b.x)); ++xx)
                    if (!(options & ETO_CLIPPED) || (xx >= rect->left && xx < rect->right))
                        p.Plot(xx, static_cast<int>(std::lround(a.y)), dc->state.textColour);
            }
        }
        y += lineHeight;
    }
    dc->state.textAlign = savedAlign;
    return static_cast<int>(total);
}
}
