// Gradients: the shape values, colour gradients with extra stops, stacks of
// gradient layers, gradient copies of one picture onto another, and the
// uniform blend of two pictures.
#include "imagetools/CImage.h"

#include "PixelArea.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
// Distance of (x, y) from (cx, cy): the sum of squares in single precision, the rest in double.
double Distance(long long x, long long y, long long cx, long long cy)
{
    const long long dx = x - cx, dy = y - cy;
    const float sum = static_cast<float>(dx * dx) + static_cast<float>(dy * dy);
    return std::sqrt(static_cast<double>(sum));
}

// Full-precision turn, so that quarter turns come out as whole degrees (90, not 90.0000000026).
double AsinDegrees(double v)
{
    return std::asin(std::clamp(v, -1.0, 1.0)) / (2.0 * 3.141592653589793) * 360.0;
}

int RectangularValue(int x, int y, int w, int h)
{
    const int hw = w / 2, hh = h / 2;
    if (hw <= 0 || hh <= 0)
        return 1000;
    const int ex = x <= hw ? x : w - x;
    const int ey = y <= hh ? y : h - y;
    return (ex * 1000 / hw + ey * 1000 / hh) / 2;
}

int DiagonalValue(int x, int y, long long ax, long long ay, long long bx, long long by)
{
    const double a = Distance(x, y, ax, ay), b = Distance(x, y, bx, by);
    if (a + b == 0.0)
        return 1000;
    return static_cast<int>(a / (a + b) * 1000.0);
}

int BandRun(int band, int x, int w, bool serpentine)
{
    const int along = (serpentine && (band & 1)) ? (w - x) * 66 / w : x * 66 / w;
    return band * 66 + along;
}

int RawGradientValue(const TGradientPropertiesInternal& p, int x, int y)
{
    // Sizes below one pixel count as one.
    const int w = std::max(p.width, 1), h = std::max(p.height, 1);
    const int hw = w / 2, hh = h / 2;
    switch (p.options.type)
    {
    case kGradientLeftToRight: return 1000 - x * 1000 / w;
    case kGradientRightToLeft: return x * 1000 / w;
    case kGradientTopToBottom: return 1000 - y * 1000 / h;
    case kGradientBottomToTop: return y * 1000 / h;
    case kGradientCircularCentre:
    case kGradientCircularRim:
    {
        const int R = std::max(w, h) / 2;
        const bool centre = p.options.type == kGradientCircularCentre;
        // A picture of one pixel is all centre.
        if (R <= 0)
            return centre ? 1000 : 0;
        const int d = static_cast<int>(Distance(x, y, hw, hh));
        const int v = std::min(d, R) * 1000 / R;
        return centre ? 1000 - v : v;
    }
    case kGradientRectangularCentre: return RectangularValue(x, y, w, h);
    case kGradientRectangularEdges: return 1000 - RectangularValue(x, y, w, h);
    case kGradientDiagonal: return DiagonalValue(x, y, w + 1LL, 0, 0, h + 1LL);
    case kGradientDiagonalReversed: return 1000 - DiagonalValue(x, y, w + 1LL, 0, 0, h + 1LL);
    case kGradientOtherDiagonal: return DiagonalValue(x, y, w + 1LL, h + 1LL, 0, 0);
    case kGradientOtherDiagonalReversed: return 1000 - DiagonalValue(x, y, w + 1LL, h + 1LL, 0, 0);
    case kGradientMiddleRowBand: return hh <= 0 ? 1000 : 1000 - std::abs(y - hh) * 1000 / hh;
    case kGradientMiddleColumnBand: return hw <= 0 ? 1000 : 1000 - std::abs(x - hw) * 1000 / hw;
    case kGradientMiddleRowEmpty: return hh <= 0 ? 0 : std::abs(y - hh) * 1000 / hh;
    case kGradientMiddleColumnEmpty: return hw <= 0 ? 0 : std::abs(x - hw) * 1000 / hw;
    case kGradientSweep:
    case kGradientSweepReversed:
    case kGradientVerticalAngle:
    {
        const int dy = hh - y;
        const double r = Distance(x, y, hw, hh);
        double angle = 0.0;
        if (r != 0.0)
        {
            const double alpha = AsinDegrees(dy / r);
            if (p.options.type == kGradientVerticalAngle)
                angle = alpha + 180.0;
            else
            {
                angle = (x > hw || (x == hw && y > hh)) ? 90.0 + alpha : 270.0 - alpha;
                if (angle >= 360.0)
                    angle -= 360.0;
            }
        }
        if (p.options.type == kGradientSweepReversed)
            return static_cast<int>(angle * 1000.0 / 360.0);
        return static_cast<int>((360.0 - angle) * 1000.0 / 360.0);
    }
    case kGradientSnakingBands:
    {
        if (!p.options.bandsOn)
            return 1000;
        const int bh = (h + 14) / 15;
        if (bh < 1)
            return 1000;
        const int e = y / bh;
        const int own = BandRun(e, x, w, p.options.serpentine);
        const int pct = (y - e * bh) * 100 / bh;
        int neighbour, share;
        if (pct > 50)
        {
            neighbour = e + 1 == 15 ? 0 : e + 1;
            share = 150 - pct;
        }
        else
        {
            neighbour = e - 1 < 0 ? 14 : e - 1;
            share = pct + 50;
        }
        const int other = BandRun(neighbour, x, w, p.options.serpentine);
        return (other * (100 - share) + own * share) / 100;
    }
    default: return 1000;
    }
}

// Remaps a value through points whose colour fields are levels (0..1000).
int RemapThroughPoints(int v, const CDynArray<TExtraGradientPoint>& points)
{
    // Worked in the reversed space: d = 1000 - v, each point at m = 1000 - position with level o = 1000 - level.
    const int d = 1000 - v;
    int lowerM = 0, lowerO = 0, upperM = 1000, upperO = 1000;
    for (unsigned i = 0; i < points.GetCount(); ++i)
    {
        const int m = 1000 - points[i].position;
        const int o = 1000 - static_cast<int>(points[i].colour);
        if (lowerM <= m && m <= d)
        {
            lowerM = m;
            lowerO = o;
        }
        if (d <= m && m <= upperM)
        {
            upperM = m;
            upperO = o;
        }
    }
    const double l = upperM == lowerM ? 1.0 : static_cast<double>(upperM - d) / static_cast<double>(upperM - lowerM);
    const int reversed = static_cast<int>((1.0 - l) * upperO) + static_cast<int>(l * lowerO);
    // Back from the reversed space, so that points on the straight line leave values unchanged.
    return 1000 - reversed;
}

// The colour of value v between second (at 0) and first (at 1000), through the stops.
COLORREF GradientColour(int v, COLORREF first, COLORREF second, const CDynArray<TExtraGradientPoint>* stops)
{
    int lowerPos = 0, upperPos = 1000;
    COLORREF lower = second, upper = first;
    int u = v;
    if (stops && stops->GetCount() > 0)
    {
        for (unsigned i = 0; i < stops->GetCount(); ++i)
        {
            const TExtraGradientPoint& s = (*stops)[i];
            if (s.position >= v && s.position < upperPos)
            {
                upperPos = s.position;
                upper = s.colour;
            }
            if (s.position <= v && s.position > lowerPos)
            {
                lowerPos = s.position;
                lower = s.colour;
            }
        }
        // Both ends on one stop: that stop's colour.
        u = lowerPos < upperPos ? (v - lowerPos) * 1000 / (upperPos - lowerPos) : 0;
    }
    auto mix = [u](int a, int b) { return static_cast<BYTE>(a * (1000 - u) / 1000 + b * u / 1000); };
    return RGB(mix(GetRValue(lower), GetRValue(upper)), mix(GetGValue(lower), GetGValue(upper)),
               mix(GetBValue(lower), GetBValue(upper)));
}

void Put(unsigned char* p, COLORREF c)
{
    p[0] = GetBValue(c);
    p[1] = GetGValue(c);
    p[2] = GetRValue(c);
}

bool Fillable(const CImage& image)
{
    return image.Buffer() && image.Width() != 0 && image.Height() != 0 && image.WidthBytes() != 0 &&
           image.BitsPerPixel() >= 24;
}

enum class Walk
{
    PerColumn, // one value per column (y = 0), written down the column
    PerRow,    // one value per buffer row (x = 0), written along the row
    PerPixel,
    Quarter,   // the quarter up to the half sizes, mirrored four ways
};

void FillShape(CImageBuffer& b, const TGradientPropertiesInternal& props, Walk walk, COLORREF first, COLORREF second,
               const CDynArray<TExtraGradientPoint>* stops)
{
    const int w = b.Width(), h = b.Height(), bytes = b.BytesPerPixel();
    auto colourAt = [&](int x, int y) { return GradientColour(GetGradientValue(props, x, y, nullptr), first, second, stops); };
    switch (walk)
    {
    case Walk::PerColumn:
    {
        // One colour per column, written row by row.
        std::vector<COLORREF> columns(static_cast<size_t>(w));
        for (int x = 0; x < w; ++x)
            columns[static_cast<size_t>(x)] = colourAt(x, 0);
        for (int y = 0; y < h; ++y)
        {
            unsigned char* p = imgarea::Row(b, y);
            for (int x = 0; x < w; ++x, p += bytes)
                Put(p, columns[static_cast<size_t>(x)]);
        }
        break;
    }
    case Walk::PerRow:
        for (int y = 0; y < h; ++y)
        {
            const COLORREF c = colourAt(0, y);
            unsigned char* p = imgarea::Row(b, y);
            for (int x = 0; x < w; ++x, p += bytes)
                Put(p, c);
        }
        break;
    case Walk::PerPixel:
        for (int y = 0; y < h; ++y)
        {
            unsigned char* p = imgarea::Row(b, y);
            for (int x = 0; x < w; ++x, p += bytes)
                Put(p, colourAt(x, y));
        }
        break;
    case Walk::Quarter:
        for (int y = 0; y <= h / 2; ++y)
            for (int x = 0; x <= w / 2; ++x)
            {
                const COLORREF c = colourAt(x, y);
                const int xs[2] = {x, w - 1 - x}, ys[2] = {y, h - 1 - y};
                for (int yy : ys)
                    for (int xx : xs)
                        if (xx >= 0 && xx < w && yy >= 0 && yy < h)
                            Put(imgarea::Pixel(b, yy, xx), c);
            }
        break;
    }
}

TGradientPropertiesInternal PropsFor(const CImage& image, TGradientTypes type)
{
    TGradientPropertiesInternal p;
    p.height = image.Height();
    p.width = image.Width();
    p.options.type = type;
    return p;
}
}

int GetGradientValue(const TGradientPropertiesInternal& properties, int x, int y,
                     const CDynArray<TExtraGradientPoint>* points)
{
    const int v = std::clamp(RawGradientValue(properties, x, y), 0, 1000);
    if (!points || points->GetCount() == 0)
        return v;
    return RemapThroughPoints(v, *points);
}

// --- colour gradients ---

void CImage::CalcMultiPointPctSource(int& value, unsigned long& upper, unsigned long& lower,
                                     const CDynArray<TExtraGradientPoint>& stops) const
{
    int lowerPos = 0, upperPos = 1000;
    for (unsigned i = 0; i < stops.GetCount(); ++i)
    {
        const TExtraGradientPoint& s = stops[i];
        if (s.position >= value && s.position < upperPos)
        {
            upperPos = s.position;
            upper = s.colour;
        }
        if (s.position <= value && s.position > lowerPos)
        {
            lowerPos = s.position;
            lower = s.colour;
        }
    }
    value = lowerPos < upperPos ? (value - lowerPos) * 1000 / (upperPos - lowerPos) : 0;
}

#define PV_GRADIENT_STEP(walk, type)                                                                                   \
    if (!Fillable(*this))                                                                                              \
        return;                                                                                                        \
    ScopedLock lock(*this);                                                                                            \
    if (!IsVectorImage())                                                                                              \
        FillShape(m_buffer, PropsFor(*this, type), walk, first, second, &stops);                                       \
    OnImageModified();

void CImage::MakeLeftToRightColorGradient(COLORREF first, COLORREF second, const CDynArray<TExtraGradientPoint>& stops)
{
    PV_GRADIENT_STEP(Walk::PerColumn, kGradientLeftToRight)
}

void CImage::MakeTopToBottomColorGradient(COLORREF first, COLORREF second, const CDynArray<TExtraGradientPoint>& stops)
{
    PV_GRADIENT_STEP(Walk::PerRow, kGradientTopToBottom)
}

void CImage::MakeInsideOutColorGradient(COLORREF first, COLORREF second, const CDynArray<TExtraGradientPoint>& stops,
                                        bool circular)
{
    PV_GRADIENT_STEP(Walk::Quarter, circular ? kGradientCircularCentre : kGradientRectangularCentre)
}

void CImage::MakeInsideOutHorizontalColorGradient(COLORREF first, COLORREF second,
                                                  const CDynArray<TExtraGradientPoint>& stops)
{
    PV_GRADIENT_STEP(Walk::PerColumn, kGradientMiddleColumnBand)
}

void CImage::MakeInsideOutVerticalColorGradient(COLORREF first, COLORREF second,
                                                const CDynArray<TExtraGradientPoint>& stops)
{
    PV_GRADIENT_STEP(Walk::PerRow, kGradientMiddleRowBand)
}

void CImage::MakeDiagonalColorGradient(COLORREF first, COLORREF second, const CDynArray<TExtraGradientPoint>& stops,
                                       TGradientTypes type)
{
    PV_GRADIENT_STEP(Walk::PerPixel, type)
}

#undef PV_GRADIENT_STEP

void CImage::MakeGenericColorGradient(const TColorGradientProperties& properties)
{
    if (!Fillable(*this))
        return;
    ScopedLock lock(*this);
    if (!IsVectorImage())
    {
        TGradientPropertiesInternal p = PropsFor(*this, properties.options.type);
        p.options = properties.options;
        FillShape(m_buffer, p, Walk::PerPixel, properties.startColour, properties.endColour, &properties.stops);
    }
    OnImageModified();
}

void CImage::MakeColorGradient(const TColorGradientProperties& properties)
{
    const CDynArray<TExtraGradientPoint>& stops = properties.stops;
    const COLORREF start = properties.startColour, end = properties.endColour;
    if (start == end && stops.GetCount() == 0)
    {
        ClearToColor(static_cast<unsigned long>(start), true);
        return;
    }
    CDynArray<TExtraGradientPoint> reversed(8);
    for (unsigned i = 0; i < stops.GetCount(); ++i)
        if (!reversed.Add({stops[i].colour, 1000 - stops[i].position}))
            break;
    switch (properties.options.type)
    {
    case kGradientLeftToRight: MakeLeftToRightColorGradient(start, end, stops); break;
    case kGradientRightToLeft: MakeLeftToRightColorGradient(end, start, reversed); break;
    case kGradientTopToBottom: MakeTopToBottomColorGradient(end, start, reversed); break;
    case kGradientBottomToTop: MakeTopToBottomColorGradient(start, end, stops); break;
    case kGradientCircularCentre: MakeInsideOutColorGradient(start, end, stops, true); break;
    case kGradientCircularRim: MakeInsideOutColorGradient(end, start, reversed, true); break;
    case kGradientRectangularCentre: MakeInsideOutColorGradient(start, end, stops, false); break;
    case kGradientRectangularEdges: MakeInsideOutColorGradient(end, start, reversed, false); break;
    case kGradientDiagonal:
    case kGradientDiagonalReversed:
    case kGradientOtherDiagonal:
    case kGradientOtherDiagonalReversed:
        MakeDiagonalColorGradient(start, end, stops, properties.options.type);
        break;
    case kGradientMiddleRowBand: MakeInsideOutVerticalColorGradient(start, end, stops); break;
    case kGradientMiddleColumnBand: MakeInsideOutHorizontalColorGradient(start, end, stops); break;
    case kGradientMiddleRowEmpty: MakeInsideOutVerticalColorGradient(end, start, reversed); break;
    case kGradientMiddleColumnEmpty: MakeInsideOutHorizontalColorGradient(end, start, reversed); break;
    case kGradientSweep:
    case kGradientSweepReversed:
    case kGradientVerticalAngle:
    case kGradientSnakingBands:
        MakeGenericColorGradient(properties);
        break;
    default: break;
    }
    OnImageModified();
}

void CImage::MakeMultiLayerColorGradient(const CDynArray<TGradientLayer*>* layers, int layerLimit)
{
    if (!layers || layers->GetCount() == 0 || !(*layers)[0])
        return;
    const int count = static_cast<int>(layers->GetCount());
    const int used = (layerLimit >= 0 && layerLimit < count) ? layerLimit : count;
    MakeColorGradient((*layers)[0]->gradient);
    if (used > 1)
    {
        CImage work(*this);
        const RECT whole{0, 0, Width() - 1, Height() - 1};
        for (int i = 1; i < used; ++i)
        {
            const TGradientLayer* layer = (*layers)[static_cast<unsigned>(i)];
            if (!layer || layer->opacity < 1)
                continue;
            work.MakeColorGradient(layer->gradient);
            if (layer->blendAsGradient)
                CopyWithGradient(work, whole, whole, layer->gradient.options, layer->opacity, nullptr);
            else
                CopySection(&work, whole, 0, 0, layer->opacity, false);
        }
    }
    OnImageModified();
}

// --- gradient copies ---

namespace
{
// Walks the destination span of the limits; valueAt(columnOffset, rowOffset) gives g.
template <class ValueAt>
void GradientCopy(CImageBuffer& dest, const CImageBuffer& source, const TGradientLimits& l, int opacity, Walk walk,
                  ValueAt valueAt)
{
    const int db = dest.BytesPerPixel(), sb = source.BytesPerPixel();
    const int width = l.destRight - l.destLeft + 1, height = l.destBottom - l.destTop + 1;
    if (width <= 0 || height <= 0)
        return;
    std::unique_ptr<int[]> columnValues;
    if (walk == Walk::PerColumn)
    {
        columnValues.reset(new int[static_cast<size_t>(width)]);
        for (int x = 0; x < width; ++x)
            columnValues[static_cast<size_t>(x)] = valueAt(x, 0);
    }
    for (int y = 0; y < height; ++y)
    {
        const int rowValue = walk == Walk::PerRow ? valueAt(0, y) : 0;
        unsigned char* d = imgarea::Pixel(dest, l.destTop + y, l.destLeft);
        const unsigned char* s = imgarea::Pixel(source, l.sourceTop + y, l.sourceLeft);
        for (int x = 0; x < width; ++x, d += db, s += sb)
        {
            const int g = walk == Walk::PerColumn ? columnValues[static_cast<size_t>(x)]
                          : walk == Walk::PerRow  ? rowValue
                                                  : valueAt(x, y);
            for (int c = 0; c < 3; ++c)
            {
                const int m = g * s[c] / 1000 + (1000 - g) * d[c] / 1000;
                d[c] = static_cast<unsigned char>(opacity == 100 ? m : opacity * m / 100 + (100 - opacity) * d[c] / 100);
            }
        }
    }
}

TGradientPropertiesInternal LimitProps(const TGradientLimits& l, TGradientTypes type)
{
    TGradientPropertiesInternal p;
    p.width = l.destRight - l.destLeft + 1;
    p.height = l.destBottom - l.destTop + 1;
    p.options.type = type;
    return p;
}
}

void CImage::CopyWithGradientHorizontal(const CImage& source, bool reversed, const TGradientLimits& limits,
                                        int opacity, const CDynArray<TExtraGradientPoint>* points)
{
    const auto p = LimitProps(limits, reversed ? kGradientRightToLeft : kGradientLeftToRight);
    GradientCopy(m_buffer, source.m_buffer, limits, opacity, Walk::PerColumn,
                 [&](int x, int y) { return GetGradientValue(p, x, y, points); });
}

void CImage::CopyWithGradientVertical(const CImage& source, bool reversed, const TGradientLimits& limits, int opacity,
                                      const CDynArray<TExtraGradientPoint>* points)
{
    const auto p = LimitProps(limits, reversed ? kGradientBottomToTop : kGradientTopToBottom);
    GradientCopy(m_buffer, source.m_buffer, limits, opacity, Walk::PerRow,
                 [&](int x, int y) { return GetGradientValue(p, x, y, points); });
}

void CImage::CopyWithGradientInsideOut(const CImage& source, bool circular, bool centreFull,
                                       const TGradientLimits& limits, int opacity,
                                       const CDynArray<TExtraGradientPoint>* points)
{
    const TGradientTypes type = circular ? (centreFull ? kGradientCircularCentre : kGradientCircularRim)
                                         : (centreFull ? kGradientRectangularCentre : kGradientRectangularEdges);
    const auto p = LimitProps(limits, type);
    GradientCopy(m_buffer, source.m_buffer, limits, opacity, Walk::PerPixel,
                 [&](int x, int y) { return GetGradientValue(p, x, y, points); });
}

void CImage::CopyWithGradientInsideOutHorizontal(const CImage& source, bool reversed, const TGradientLimits& limits,
                                                 int opacity, const CDynArray<TExtraGradientPoint>* points)
{
    const auto p = LimitProps(limits, reversed ? kGradientMiddleColumnEmpty : kGradientMiddleColumnBand);
    GradientCopy(m_buffer, source.m_buffer, limits, opacity, Walk::PerColumn,
                 [&](int x, int y) { return GetGradientValue(p, x, y, points); });
}

void CImage::CopyWithGradientInsideOutVertical(const CImage& source, bool reversed, const TGradientLimits& limits,
                                               int opacity, const CDynArray<TExtraGradientPoint>* points)
{
    const auto p = LimitProps(limits, reversed ? kGradientMiddleRowEmpty : kGradientMiddleRowBand);
    GradientCopy(m_buffer, source.m_buffer, limits, opacity, Walk::PerRow,
                 [&](int x, int y) { return GetGradientValue(p, x, y, points); });
}

void CImage::CopyWithGradientGeneric(const CImage& source, const TGradientOptions& options,
                                     const TGradientLimits& limits, int opacity,
                                     const CDynArray<TExtraGradientPoint>* points)
{
    TGradientPropertiesInternal p = LimitProps(limits, options.type);
    p.options = options;
    // Rows counted from the rectangle's bottom, so that the shapes face as in the colour gradients.
    GradientCopy(m_buffer, source.m_buffer, limits, opacity, Walk::PerPixel,
                 [&](int x, int y) { return GetGradientValue(p, x, p.height - 1 - y, points); });
}

void CImage::CopyWithGradient(const CImage& source, const RECT& destRect, const RECT& sourceRect,
                              const TGradientOptions& options, int opacity,
                              const CDynArray<TExtraGradientPoint>* points)
{
    if (!Fillable(*this) || !Fillable(source) || IsVectorImage() || source.IsVectorImage())
        return;
    ScopedLock lock(*this);
    TGradientLimits l;
    l.sourceRowBytes = static_cast<int32_t>(source.WidthBytes());
    l.destRowBytes = static_cast<int32_t>(WidthBytes());
    l.sourceLeft = std::max<LONG>(sourceRect.left, 0);
    l.sourceRight = std::min<LONG>(sourceRect.right, source.Width() - 1);
    l.sourceTop = std::max<LONG>(sourceRect.top, 0);
    l.sourceBottom = std::min<LONG>(sourceRect.bottom, source.Height() - 1);
    // The destination span is limited by the clipped source span, so every pixel pairs with a source pixel.
    l.destLeft = std::max<LONG>(destRect.left, 0);
    l.destRight = std::min<LONG>(std::min<LONG>(destRect.right, Width() - 1), l.destLeft + (l.sourceRight - l.sourceLeft));
    l.destTop = std::max<LONG>(destRect.top, 0);
    l.destBottom =
        std::min<LONG>(std::min<LONG>(destRect.bottom, Height() - 1), l.destTop + (l.sourceBottom - l.sourceTop));
    CImage& src = const_cast<CImage&>(source);
    const bool same = &source == this;
    FlipVertical();
    if (!same)
        src.FlipVertical();
    opacity = std::clamp(opacity, 0, 100);
    switch (options.type)
    {
    case kGradientLeftToRight: CopyWithGradientHorizontal(source, false, l, opacity, points); break;
    case kGradientRightToLeft: CopyWithGradientHorizontal(source, true, l, opacity, points); break;
    case kGradientTopToBottom: CopyWithGradientVertical(source, false, l, opacity, points); break;
    case kGradientBottomToTop: CopyWithGradientVertical(source, true, l, opacity, points); break;
    case kGradientCircularCentre: CopyWithGradientInsideOut(source, true, true, l, opacity, points); break;
    case kGradientCircularRim: CopyWithGradientInsideOut(source, true, false, l, opacity, points); break;
    case kGradientRectangularCentre: CopyWithGradientInsideOut(source, false, true, l, opacity, points); break;
    case kGradientRectangularEdges: CopyWithGradientInsideOut(source, false, false, l, opacity, points); break;
    case kGradientMiddleRowBand: CopyWithGradientInsideOutVertical(source, false, l, opacity, points); break;
    case kGradientMiddleColumnBand: CopyWithGradientInsideOutHorizontal(source, false, l, opacity, points); break;
    case kGradientMiddleRowEmpty: CopyWithGradientInsideOutVertical(source, true, l, opacity, points); break;
    case kGradientMiddleColumnEmpty: CopyWithGradientInsideOutHorizontal(source, true, l, opacity, points); break;
    case kGradientDiagonal:
    case kGradientDiagonalReversed:
    case kGradientOtherDiagonal:
    case kGradientOtherDiagonalReversed:
    case kGradientSweep:
    case kGradientSweepReversed:
    case kGradientVerticalAngle:
    case kGradientSnakingBands:
        CopyWithGradientGeneric(source, options, l, opacity, points);
        break;
    default: break;
    }
    FlipVertical();
    if (!same)
        src.FlipVertical();
    OnImageModified();
}

// --- uniform blend ---

bool CImage::AlphaBlendImage(const CImage& source, const RECT& destRect, const RECT& sourceRect, int opacity)
{
    if (!source.IsValid())
        return false;
    RECT dest = destRect, src = sourceRect;
    ValidateRects(dest, source, src);
    if (dest.right < dest.left || dest.bottom < dest.top || src.right < src.left || src.bottom < src.top)
        return false;
    if (!Buffer() || !source.Buffer() || BitsPerPixel() < 24 || source.BitsPerPixel() < 24)
        return false;
    opacity = std::clamp(opacity, 0, 100);
    const bool sourceTransparent = source.Transparent(), destTransparent = Transparent();
    const int db = BytesPerPixel(), sb = source.BytesPerPixel();
    const bool sourceKey = sourceTransparent && source.HasSkipColorTransparency();
    const bool destKey = destTransparent && HasSkipColorTransparency();
    const COLORREF sKey = static_cast<COLORREF>(source.m_transparency == kTransparencyFirstPixel ? source.GetRGB(0, 0)
                                                                                                  : source.m_transparentColor) & 0xFFFFFF;
    const COLORREF dKey = static_cast<COLORREF>(m_transparency == kTransparencyFirstPixel ? GetRGB(0, 0)
                                                                                          : m_transparentColor) & 0xFFFFFF;
    for (LONG k = 0; k <= dest.bottom - dest.top; ++k)
    {
        unsigned char* d = imgarea::Pixel(m_buffer, dest.top + k, dest.left);
        const unsigned char* s = imgarea::Pixel(source.m_buffer, src.top + k, src.left);
        for (LONG x = dest.left; x <= dest.right; ++x, d += db, s += sb)
        {
            int destWeight = 100 - opacity, sourceWeight = opacity;
            if (sourceTransparent || destTransparent)
            {
                if (sourceKey && RGB(s[2], s[1], s[0]) == sKey)
                    continue;
                if (destKey && RGB(d[2], d[1], d[0]) == dKey)
                {
                    std::copy(s, s + 3, d);
                    continue;
                }
                // Opacity bytes weigh by byte / 255, so that an opaque source at 100 covers fully.
                if (sb == 4)
                {
                    if (s[3] == 0)
                        continue;
                    sourceWeight = s[3] * opacity / 255;
                    destWeight = 100 - sourceWeight;
                }
                else if (db == 4)
                {
                    destWeight = d[3] * (100 - opacity) / 255;
                    sourceWeight = 100 - destWeight;
                }
            }
            for (int c = 0; c < 3; ++c)
                d[c] = static_cast<unsigned char>(d[c] * destWeight / 100 + s[c] * sourceWeight / 100);
        }
    }
    return true;
}

bool CImage::AlphaBlendImage(const CImage& source, const POINT& at, const RECT& sourceRect, int opacity)
{
    const RECT dest{at.x, at.y, at.x + (sourceRect.right - sourceRect.left), at.y + (sourceRect.bottom - sourceRect.top)};
    return AlphaBlendImage(source, dest, sourceRect, opacity);
}
