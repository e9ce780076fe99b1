// Shape bitmaps: a shape drawn white on black on a 32-bit surface (enlarged for
// small shapes), turned into the alpha channel, reduced, coloured and turned.
#include "imagetools/CImage.h"

#include "platform/win32/winuser.h"

#include <algorithm>
#include <memory>

namespace
{
constexpr COLORREF kWhite = 0xFFFFFF;

// The GDI objects of one drawing surface, released in one place.
struct ShapeSurface
{
    HDC dc = nullptr;
    HGDIOBJ oldBitmap = nullptr;
    HGDIOBJ oldBrush = nullptr;
    HGDIOBJ oldPen = nullptr;

    bool Open(HBITMAP bitmap, HGDIOBJ brush, HGDIOBJ pen)
    {
        dc = ::CreateCompatibleDC(nullptr);
        if (!dc)
            return false;
        oldBitmap = ::SelectObject(dc, bitmap);
        oldBrush = ::SelectObject(dc, brush);
        oldPen = ::SelectObject(dc, pen);
        return bitmap && ::GetCurrentObject(dc, ::OBJ_BITMAP) == static_cast<HGDIOBJ>(bitmap);
    }
    ~ShapeSurface()
    {
        if (dc)
            ::DeleteDC(dc);
    }
};

struct GdiObjects
{
    HGDIOBJ brush = nullptr;
    HGDIOBJ pen = nullptr;
    ~GdiObjects()
    {
        if (pen)
            ::DeleteObject(pen);
        if (brush)
            ::DeleteObject(brush);
    }
};
}

void CImage::CreateRectangleBitmap(HDC dc, const RECT& r, COLORREF colour, bool outline)
{
    if (outline)
    {
        ::MoveToEx(dc, r.left, r.top, nullptr);
        ::LineTo(dc, r.left, r.bottom);
        ::LineTo(dc, r.right, r.bottom);
        ::LineTo(dc, r.right, r.top);
        ::LineTo(dc, r.left, r.top);
        return;
    }
    if (BitsPerPixel() != 32 || !m_buffer.Buffer())
        return;
    // Written straight into the buffer rows, clamped to the buffer.
    const LONG top = std::max<LONG>(r.top, 0), bottom = std::min<LONG>(r.bottom, Height() - 1);
    const LONG left = std::max<LONG>(r.left, 0), right = std::min<LONG>(r.right, Width() - 1);
    for (LONG y = top; y <= bottom; ++y)
    {
        unsigned char* p = m_buffer.Buffer() + static_cast<size_t>(y) * m_buffer.WidthBytes();
        for (LONG x = left; x <= right; ++x)
        {
            p[x * 4] = static_cast<unsigned char>(colour >> 16);
            p[x * 4 + 1] = static_cast<unsigned char>(colour >> 8);
            p[x * 4 + 2] = static_cast<unsigned char>(colour);
            p[x * 4 + 3] = 255;
        }
    }
}

void CImage::CreateEllipseBitmap(HDC dc, const RECT& r, bool outline)
{
    if (outline)
        ::Arc(dc, r.left, r.top, r.right, r.bottom, r.right, (r.top + r.bottom) / 2, r.right,
                    (r.top + r.bottom) / 2);
    else
        ::Ellipse(dc, r.left, r.top, r.right, r.bottom);
}

namespace
{
void Outline(HDC dc, const POINT* pts, int count)
{
    ::MoveToEx(dc, pts[0].x, pts[0].y, nullptr);
    for (int i = 1; i < count; ++i)
        ::LineTo(dc, pts[i].x, pts[i].y);
    ::LineTo(dc, pts[0].x, pts[0].y);
}
}

void CImage::CreateDiamondBitmap(HDC dc, const RECT& r, bool outline)
{
    const LONG cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    const POINT pts[5] = {{cx, r.top}, {r.right, cy}, {cx, r.bottom}, {r.left, cy}, {cx, r.top}};
    if (outline)
        Outline(dc, pts, 5);
    else
        ::Polygon(dc, pts, 5);
}

void CImage::CreateTriangleBitmap(HDC dc, const RECT& r, bool outline)
{
    const POINT pts[4] = {{r.left, r.bottom}, {r.right, r.bottom}, {r.left + (r.right - r.left + 1) / 2, r.top},
                          {r.left, r.bottom}};
    if (outline)
        Outline(dc, pts, 4);
    else
        ::Polygon(dc, pts, 4);
}

void CImage::CreateOctagonBitmap(HDC dc, const RECT& r, bool outline)
{
    if (!m_buffer.IsValid() || !dc)
        return;
    const LONG l = r.left, t = r.top;
    const LONG w = r.right - r.left + 1, h = r.bottom - r.top + 1;
    LONG side = w * 411 / 1000, corner = w * 295 / 1000;
    if (side + 2 * corner > w)
        side = w - 2 * corner;
    LONG vside = h * 411 / 1000, vcorner = h * 295 / 1000;
    if (vside + 2 * vcorner > h)
        vside = h - 2 * vcorner;
    const POINT pts[9] = {{l + corner, t},
                          {l + corner + side, t},
                          {l + 2 * corner + side, t + vcorner},
                          {l + 2 * corner + side, t + vcorner + vside},
                          {l + corner + side, t + 2 * vcorner + vside},
                          {l + corner, t + 2 * vcorner + vside},
                          {l, t + vcorner + vside},
                          {l, t + vcorner},
                          {l + corner, t}};
    if (outline)
        Outline(dc, pts, 9);
    else
        ::Polygon(dc, pts, 9);
}

void CImage::CreateHalfEllipseBitmap(HDC dc, const RECT& r, COLORREF border, bool outline)
{
    if (!m_buffer.IsValid() || !dc)
        return;
    ::MoveToEx(dc, r.left, r.bottom, nullptr);
    ::LineTo(dc, r.right, r.bottom);
    ::Arc(dc, r.left, r.top, r.right, 2 * r.bottom - r.top + 1, r.right, r.bottom, r.left, r.bottom);
    if (!outline)
        ::ExtFloodFill(dc, (r.left + r.right) / 2, r.bottom - 1, border, ::FLOODFILLBORDER);
}

void CImage::CreateHeartBitmap(HDC dc, const RECT& r, COLORREF border, bool outline)
{
    if (!m_buffer.IsValid() || !dc)
        return;
    auto draw = [dc](const RECT& q) {
        const LONG l = q.left, t = q.top, rr = q.right, b = q.bottom;
        const LONG w = rr - l + 1, h = b - t + 1, cx = l + w / 2;
        const POINT pts[7] = {{cx, b},
                              {l - w * 9 * 4 / 100, b - h * 65 / 100},
                              {l + w * 10 / 100, t - h * 31 / 100},
                              {cx, b - h * 82 / 100},
                              {rr - w * 10 / 100, t - h * 31 / 100},
                              {rr + w * 9 * 4 / 100, b - h * 65 / 100},
                              {cx, b}};
        ::PolyBezier(dc, pts, 7);
    };
    draw(r);
    if (!outline)
    {
        const RECT inset{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
        draw(inset);
        const LONG w = r.right - r.left + 1, h = r.bottom - r.top + 1;
        ::ExtFloodFill(dc, w / 2, h / 2, border, ::FLOODFILLBORDER);
    }
}

void CImage::CreateStarBitmap(HDC dc, const RECT& r, COLORREF border, bool outline)
{
    if (!m_buffer.IsValid() || !dc)
        return;
    const LONG l = r.left, t = r.top, rr = r.right, b = r.bottom;
    const LONG hw = (rr - l + 1) / 2, cx = l + hw, h = b - t + 1;
    const POINT pts[12] = {{cx, t},
                           {cx, t},
                           {cx + hw * 278 / 1000, t + h * 367 / 1000},
                           {rr, t + h * 392 / 1000},
                           {cx + hw * 456 / 1000, t + h * 633 / 1000},
                           {cx + hw * 658 / 1000, b},
                           {cx, t + h * 797 / 1000},
                           {cx - hw * 658 / 1000, b},
                           {cx - hw * 456 / 1000, t + h * 633 / 1000},
                           {l + 1, t + h * 392 / 1000},
                           {cx - hw * 278 / 1000, t + h * 367 / 1000},
                           {cx, t}};
    ::Polyline(dc, pts, 12);
    if (!outline)
        ::ExtFloodFill(dc, hw, h / 2, border, ::FLOODFILLBORDER);
}

bool CImage::DrawShape(TShape shape, int width, int height, int rotation, COLORREF colour, TShapeStyle style,
                       RECT* margins, int lineWidth, int drawingSize)
{
    if (width < 1 || height < 1 || shape < kShapeRectangle || shape > kShapeHalfEllipse)
        return false;
    const bool outline = style == kShapeStyleOutline;
    lineWidth = outline ? std::max(lineWidth, 1) : 1;
    const bool rectangle = shape == kShapeRectangle || shape == kShapeRectangle2;
    if (drawingSize == -1)
        drawingSize = rectangle ? 0
                      : (shape == kShapeEllipse || shape == kShapeEllipse2 || shape == kShapeDiamond) ? 500
                      : shape == kShapeStar                                                          ? 1000
                                                                                                      : 250;
    int surfaceWidth = width, surfaceHeight = height;
    bool enlarged = false;
    if (!rectangle && width < drawingSize && height < drawingSize)
    {
        enlarged = true;
        const int longer = std::max(width, height), shorter = std::min(width, height);
        const int other = static_cast<int>(static_cast<long long>(drawingSize) * shorter / longer);
        surfaceWidth = width >= height ? drawingSize : other;
        surfaceHeight = width >= height ? other : drawingSize;
        const double factor = static_cast<double>(drawingSize) / longer;
        if (outline)
            lineWidth = static_cast<int>(lineWidth * factor);
    }
    if (!(Width() == surfaceWidth && Height() == surfaceHeight && BitsPerPixel() == 32 && m_buffer.Bitmap()) &&
        !SetSize(surfaceWidth, surfaceHeight, 32, true))
        return false;
    rotation %= 360;
    if (rotation < 0)
        rotation += 360;
    if (rotation % 90 != 0)
        rotation = 0;
    ClearToColor(0, 0, 0, true);

    GdiObjects objects;
    ShapeSurface surface;
    const bool needsDC = outline || !rectangle;
    if (needsDC)
    {
        objects.brush = ::CreateSolidBrush(kWhite);
        if (outline && rectangle)
        {
            const ::LOGBRUSH white{::BS_SOLID, kWhite, 0};
            objects.pen = ::ExtCreatePen(::PS_GEOMETRIC | ::PS_ENDCAP_SQUARE,
                                               static_cast<DWORD>(lineWidth), &white, 0, nullptr);
        }
        else
            objects.pen = ::CreatePen(::PS_SOLID, outline ? lineWidth : 0, kWhite);
        if (!objects.brush || !objects.pen || !surface.Open(m_buffer.Bitmap(), objects.brush, objects.pen))
            return false;
    }

    RECT area{0, 0, surfaceWidth - 1, surfaceHeight - 1};
    if (margins)
        area = {margins->left, margins->top, surfaceWidth - 1 - margins->right, surfaceHeight - 1 - margins->bottom};

    // Flood-filled shapes with a left or top margin are drawn on a surface of their own.
    std::unique_ptr<CImage> temp;
    ShapeSurface tempSurface;
    const bool floodFilled = shape == kShapeHeart || shape == kShapeStar || shape == kShapeHalfEllipse;
    HDC drawDC = surface.dc;
    CImage* drawImage = this;
    RECT drawArea = area;
    if (floodFilled && !outline && margins && (margins->left != 0 || margins->top != 0))
    {
        temp = std::make_unique<CImage>();
        const int tw = area.right - area.left + 1, th = area.bottom - area.top + 1;
        if (tw < 1 || th < 1 || !temp->SetSize(tw, th, 32, true) ||
            !tempSurface.Open(temp->m_buffer.Bitmap(), objects.brush, objects.pen))
            return false;
        temp->ClearToColor(0, 0, 0, true);
        drawDC = tempSurface.dc;
        drawImage = temp.get();
        drawArea = {0, 0, tw - 1, th - 1};
    }
    if (outline)
    {
        const int inset = lineWidth < 4 ? 1 : lineWidth / 2;
        drawArea.left += inset;
        drawArea.top += inset;
        drawArea.right -= inset;
        drawArea.bottom -= inset;
    }
    switch (shape)
    {
    case kShapeEllipse:
    case kShapeEllipse2: drawImage->CreateEllipseBitmap(drawDC, drawArea, outline); break;
    case kShapeDiamond: drawImage->CreateDiamondBitmap(drawDC, drawArea, outline); break;
    case kShapeHeart: drawImage->CreateHeartBitmap(drawDC, drawArea, kWhite, outline); break;
    case kShapeStar: drawImage->CreateStarBitmap(drawDC, drawArea, kWhite, outline); break;
    case kShapeTriangle: drawImage->CreateTriangleBitmap(drawDC, drawArea, outline); break;
    case kShapeOctagon: drawImage->CreateOctagonBitmap(drawDC, drawArea, outline); break;
    case kShapeHalfEllipse: drawImage->CreateHalfEllipseBitmap(drawDC, drawArea, kWhite, outline); break;
    default: drawImage->CreateRectangleBitmap(drawDC, drawArea, kWhite, outline); break;
    }
    if (temp)
    {
        const RECT whole{0, 0, temp->Width() - 1, temp->Height() - 1};
        CopySection(temp.get(), whole, margins->left, margins->top, 100, false);
    }
    FlipVertical();
    TranslateMonochromeToAlphaChannel();
    if (enlarged)
        ScaleInternal(static_cast<unsigned short>(width), static_cast<unsigned short>(height), &m_buffer,
                      kScaleAutomatic);
    if (IsValid())
    {
        ClearToColor(GetRValue(colour), GetGValue(colour), GetBValue(colour), false);
        if (rotation != 0)
            Rotate(rotation);
        m_transparency = kTransparencyAlpha;
        m_bAllowAlphaBlending = true;
        if (style == kShapeStyleInverted)
            InvertAlphaChannel();
        m_buffer.CreateRLETable(0, true);
    }
    return true;
}
