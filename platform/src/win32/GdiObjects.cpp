// GDI handle table, stock objects, device-context state, brushes, pens,
// fonts, bitmaps (with DIB sections over shared memory) and regions.
#include "GdiInternal.h"
#include "WindowComponent.h"

#include "platform/winsync.h"

#include "platform/lasterror.h"
#include "platform/win32/juce_bridge.h"
#include "platform/text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace pv::win32
{
namespace
{
std::mutex gGdiMutex;
std::unordered_map<std::uintptr_t, std::shared_ptr<GdiObject>> gGdi;
std::uintptr_t gNextGdi = 0x1000;

// Pixels of an image over memory that someone else owns (DIB sections).
class ExternalPixelData : public juce::ImagePixelData
{
public:
    ExternalPixelData(juce::Image::PixelFormat format, int w, int h, BYTE* top, int lineStride)
        : juce::ImagePixelData(format, w, h), mTop(top), mLineStride(lineStride),
          mPixelStride(format == juce::Image::RGB ? 3 : (format == juce::Image::ARGB ? 4 : 1))
    {
    }

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
    {
        sendDataChangeMessage();
        return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer>(juce::Image(*this));
    }

    juce::ImagePixelData::Ptr clone() override
    {
        juce::Image copy(pixelFormat, width, height, false, juce::SoftwareImageType());
        juce::Image::BitmapData dst(copy, juce::Image::BitmapData::writeOnly);
        const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(mPixelStride);
        for (int y = 0; y < height; ++y)
            std::memcpy(dst.getLinePointer(y), mTop + static_cast<std::ptrdiff_t>(y) * mLineStride, rowBytes);
        return copy.getPixelData();
    }

    std::unique_ptr<juce::ImageType> createType() const override { return std::make_unique<juce::SoftwareImageType>(); }

    void initialiseBitmapData(juce::Image::BitmapData& bd, int x, int y, juce::Image::BitmapData::ReadWriteMode mode) override
    {
        bd.data = mTop + static_cast<std::ptrdiff_t>(y) * mLineStride + x * mPixelStride;
        bd.size = static_cast<size_t>(std::abs(mLineStride)) * static_cast<size_t>(height - y)
                  - static_cast<size_t>(x * mPixelStride);
        bd.pixelFormat = pixelFormat;
        bd.lineStride = mLineStride;
        bd.pixelStride = mPixelStride;
        if (mode != juce::Image::BitmapData::readOnly)
            sendDataChangeMessage();
    }

private:
    BYTE* mTop;
    int mLineStride;
    int mPixelStride;
};

template <typename T>
std::shared_ptr<T> MakeStock()
{
    auto o = std::make_shared<T>();
    o->stock = true;
    return o;
}

struct Stock
{
    HGDIOBJ objects[20]{};
    HBITMAP defaultBitmap = nullptr;
    HBRUSH sysBrushes[31]{};
};

Stock& Stocks();

// The 20 static colours of palette displays: 10 at each end of the system palette.
constexpr BYTE kStaticColours[20][3] = {
    {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
    {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
    {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
    {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};

PALETTEENTRY StaticPaletteEntry(int i)
{
    return {kStaticColours[i][0], kStaticColours[i][1], kStaticColours[i][2], 0};
}

HGDIOBJ AddFont(const char* face, LONG height, LONG weight, bool stock)
{
    auto f = std::make_shared<FontObject>();
    f->stock = stock;
    f->logFont.lfHeight = height;
    f->logFont.lfWeight = weight;
    pv::CopyBounded(f->logFont.lfFaceName, LF_FACESIZE, face);
    f->font = JuceFontFor(f->logFont);
    return AddGdiObject(f);
}

Stock& Stocks()
{
    static Stock* stock = [] {
        auto* s = new Stock();
        auto brush = [](COLORREF c, UINT style = BS_SOLID) {
            auto b = MakeStock<BrushObject>();
            b->color = c;
            b->style = style;
            return AddGdiObject(b);
        };
        auto pen = [](COLORREF c, int style = PS_SOLID) {
            auto p = MakeStock<PenObject>();
            p->color = c;
            p->style = style;
            return AddGdiObject(p);
        };
        s->objects[WHITE_BRUSH] = brush(0xFFFFFF);
        s->objects[LTGRAY_BRUSH] = brush(0xC0C0C0);
        s->objects[GRAY_BRUSH] = brush(0x808080);
        s->objects[DKGRAY_BRUSH] = brush(0x404040);
        s->objects[BLACK_BRUSH] = brush(0x000000);
        s->objects[NULL_BRUSH] = brush(0, BS_NULL);
        s->objects[WHITE_PEN] = pen(0xFFFFFF);
        s->objects[BLACK_PEN] = pen(0x000000);
        s->objects[NULL_PEN] = pen(0, PS_NULL);
        s->objects[OEM_FIXED_FONT] = AddFont("Courier New", 12, FW_NORMAL, true);
        s->objects[ANSI_FIXED_FONT] = AddFont("Courier New", -12, FW_NORMAL, true);
        s->objects[ANSI_VAR_FONT] = AddFont("MS Sans Serif", -11, FW_NORMAL, true);
        s->objects[SYSTEM_FONT] = AddFont("System", 16, FW_NORMAL, true);
        s->objects[DEVICE_DEFAULT_FONT] = s->objects[SYSTEM_FONT];
        s->objects[SYSTEM_FIXED_FONT] = AddFont("Fixedsys", 15, FW_NORMAL, true);
        s->objects[DEFAULT_GUI_FONT] = AddFont("MS Shell Dlg", -11, FW_NORMAL, true);
        {
            auto p = MakeStock<PaletteObject>();
            for (int i = 0; i < 20; ++i)
                p->entries.push_back(StaticPaletteEntry(i));
            s->objects[DEFAULT_PALETTE] = AddGdiObject(p);
        }
        {
            auto b = MakeStock<BrushObject>();
            b->dcBrush = true;
            s->objects[DC_BRUSH] = AddGdiObject(b);
            auto p = MakeStock<PenObject>();
            p->dcPen = true;
            s->objects[DC_PEN] = AddGdiObject(p);
        }
        {
            auto b = MakeStock<BitmapObject>();
            b->width = b->height = 1;
            b->bitsPerPixel = 1;
            b->mono = true;
            b->image = juce::Image(juce::Image::RGB, 1, 1, true, juce::SoftwareImageType());
            s->defaultBitmap = static_cast<HBITMAP>(AddGdiObject(b));
        }
        for (int i = 0; i < 31; ++i)
        {
            auto b = MakeStock<BrushObject>();
            b->sysColor = i;
            s->sysBrushes[i] = static_cast<HBRUSH>(AddGdiObject(b));
        }
        return s;
    }();
    return *stock;
}

juce::StringArray& InstalledFaces()
{
    static juce::StringArray faces = juce::Font::findAllTypefaceNames();
    return faces;
}

juce::String FirstInstalled(std::initializer_list<const char*> names, const juce::String& fallback)
{
    for (const char* n : names)
        if (InstalledFaces().contains(n, true))
            return n;
    return fallback;
}

juce::String MapFace(const char* faceName)
{
    static const juce::String sans = FirstInstalled({"Liberation Sans", "Arimo", "Nimbus Sans", "DejaVu Sans"},
                                                    juce::Font::getDefaultSansSerifFontName());
    static const juce::String mono = FirstInstalled({"Liberation Mono", "DejaVu Sans Mono", "Nimbus Mono PS"},
                                                    juce::Font::getDefaultMonospacedFontName());
    static const juce::String serif = FirstInstalled({"Liberation Serif", "DejaVu Serif", "Nimbus Roman"},
                                                     juce::Font::getDefaultSerifFontName());
    const juce::String face = juce::String::fromUTF8(faceName).trim();
    const juce::String lower = face.toLowerCase();
    if (lower.isEmpty() || lower == "system" || lower.startsWith("ms shell dlg") || lower == "ms sans serif"
        || lower == "microsoft sans serif" || lower == "tahoma" || lower == "segoe ui" || lower == "arial"
        || lower == "verdana" || lower == "helvetica")
        return sans;
    if (lower == "courier new" || lower == "courier" || lower == "fixedsys" || lower == "terminal"
        || lower == "consolas" || lower == "lucida console")
        return mono;
    if (lower == "times new roman" || lower == "ms serif" || lower == "georgia")
        return serif;
    if (InstalledFaces().contains(face, true))
        return face;
    return sans;
}

size_t DibStride(int width, int bits)
{
    return ((static_cast<size_t>(width) * static_cast<size_t>(bits) + 31) / 32) * 4;
}

std::uint32_t ReadDibPixel(const BYTE* row, int x, int bits, const std::vector<RGBQUAD>& palette)
{
    auto fromQuad = [](const RGBQUAD& q) {
        return 0xFF000000u | (static_cast<std::uint32_t>(q.rgbRed) << 16) | (static_cast<std::uint32_t>(q.rgbGreen) << 8)
               | q.rgbBlue;
    };
    auto fromIndex = [&](int i) { return i < static_cast<int>(palette.size()) ? fromQuad(palette[static_cast<size_t>(i)]) : 0xFF000000u; };
    switch (bits)
    {
    case 1:
        return fromIndex((row[x >> 3] >> (7 - (x & 7))) & 1);
    case 4:
        return fromIndex((x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4));
    case 8:
        return fromIndex(row[x]);
    case 16:
    {
        const WORD v = static_cast<WORD>(row[x * 2] | (row[x * 2 + 1] << 8));
        const std::uint32_t r = ((v >> 10) & 31) * 255 / 31, g = ((v >> 5) & 31) * 255 / 31, b = (v & 31) * 255 / 31;
        return 0xFF000000u | (r << 16) | (g << 8) | b;
    }
    case 24:
        return 0xFF000000u | (static_cast<std::uint32_t>(row[x * 3 + 2]) << 16)
               | (static_cast<std::uint32_t>(row[x * 3 + 1]) << 8) | row[x * 3];
    case 32:
        return (static_cast<std::uint32_t>(row[x * 4 + 3]) << 24) | (static_cast<std::uint32_t>(row[x * 4 + 2]) << 16)
               | (static_cast<std::uint32_t>(row[x * 4 + 1]) << 8) | row[x * 4];
    default:
        return 0;
    }
}

int NearestIndex(std::uint32_t px, const std::vector<RGBQUAD>& palette)
{
    int best = 0;
    long bestDist = 0x7FFFFFFF;
    const int r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
    for (size_t i = 0; i < palette.size(); ++i)
    {
        const long dr = r - palette[i].rgbRed, dg = g - palette[i].rgbGreen, db = b - palette[i].rgbBlue;
        const long d = dr * dr + dg * dg + db * db;
        if (d < bestDist)
        {
            bestDist = d;
            best = static_cast<int>(i);
            if (d == 0)
                break;
        }
    }
    return best;
}

void WriteDibPixel(BYTE* row, int x, int bits, std::uint32_t px, const std::vector<RGBQUAD>& palette,
                   bool rgb565 = false)
{
    switch (bits)
    {
    case 1:
    {
        const int i = NearestIndex(px, palette) & 1;
        const BYTE mask = static_cast<BYTE>(0x80 >> (x & 7));
        row[x >> 3] = static_cast<BYTE>(i ? (row[x >> 3] | mask) : (row[x >> 3] & ~mask));
        break;
    }
    case 4:
    {
        const int i = NearestIndex(px, palette) & 15;
        BYTE& b = row[x >> 1];
        b = (x & 1) ? static_cast<BYTE>((b & 0xF0) | i) : static_cast<BYTE>((b & 0x0F) | (i << 4));
        break;
    }
    case 8:
        row[x] = static_cast<BYTE>(NearestIndex(px, palette));
        break;
    case 16:
    {
        const WORD v = rgb565
                           ? static_cast<WORD>((((px >> 19) & 31) << 11) | (((px >> 10) & 63) << 5) | ((px >> 3) & 31))
                           : static_cast<WORD>((((px >> 19) & 31) << 10) | (((px >> 11) & 31) << 5) | ((px >> 3) & 31));
        row[x * 2] = static_cast<BYTE>(v & 0xFF);
        row[x * 2 + 1] = static_cast<BYTE>(v >> 8);
        break;
    }
    case 24:
        row[x * 3] = static_cast<BYTE>(px);
        row[x * 3 + 1] = static_cast<BYTE>(px >> 8);
        row[x * 3 + 2] = static_cast<BYTE>(px >> 16);
        break;
    case 32:
        row[x * 4] = static_cast<BYTE>(px);
        row[x * 4 + 1] = static_cast<BYTE>(px >> 8);
        row[x * 4 + 2] = static_cast<BYTE>(px >> 16);
        row[x * 4 + 3] = static_cast<BYTE>(px >> 24);
        break;
    default:
        break;
    }
}

int RegionType(const juce::RectangleList<int>& r)
{
    if (r.isEmpty())
        return NULLREGION;
    return r.getNumRectangles() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

std::shared_ptr<RegionObject> RoundRectRegion(int l, int t, int r, int b, int ew, int eh)
{
    auto rgn = std::make_shared<RegionObject>();
    if (r < l)
        std::swap(l, r);
    if (b < t)
        std::swap(t, b);
    ew = std::min(std::abs(ew), r - l);
    eh = std::min(std::abs(eh), b - t);
    const double rx = ew / 2.0, ry = eh / 2.0;
    for (int y = t; y < b; ++y)
    {
        int inset = 0;
        if (ry > 0 && rx > 0)
        {
            const double cy = y + 0.5;
            double dy = 0;
            if (cy < t + ry)
                dy = (t + ry) - cy;
            else if (cy > b - ry)
                dy = cy - (b - ry);
            if (dy > 0)
            {
                const double f = std::max(0.0, 1.0 - (dy / ry) * (dy / ry));
                inset = static_cast<int>(std::ceil(rx - rx * std::sqrt(f) - 0.25));
                inset = std::max(0, inset);
            }
        }
        if (l + inset < r - inset)
            rgn->rects.add({l + inset, y, (r - inset) - (l + inset), 1});
    }
    rgn->rects.consolidate();
    return rgn;
}
}

BitmapObject::~BitmapObject()
{
    image = juce::Image();
    if (ownsBits)
        std::free(bits);
}

void BitmapObject::SyncIn()
{
    if (!dib || SharesMemory() || bits == nullptr)
        return;
    std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + std::max<size_t>(palette.size() * sizeof(RGBQUAD), sizeof masks));
    std::memcpy(info.data(), &header, sizeof header);
    if (header.biCompression == BI_BITFIELDS)
        std::memcpy(info.data() + sizeof header, masks, sizeof masks);
    else if (!palette.empty())
        std::memcpy(info.data() + sizeof header, palette.data(), palette.size() * sizeof(RGBQUAD));
    DibView view;
    if (!MakeDibView(info.data(), info.size(), bits, static_cast<size_t>(stride) * static_cast<size_t>(height), view))
        return;
    juce::Image::BitmapData d(image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            SetImagePixel(d, x, y, PixelFromColorRef(view.PixelAt(x, y)));
}

void BitmapObject::SyncOut()
{
    if (!dib || SharesMemory() || bits == nullptr)
        return;
    juce::Image::BitmapData d(image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < height; ++y)
    {
        const int row = topDown ? y : height - 1 - y;
        BYTE* dst = bits + static_cast<size_t>(row) * static_cast<size_t>(stride);
        for (int x = 0; x < width; ++x)
            WriteDibPixel(dst, x, bitsPerPixel, GetImagePixel(d, x, y), palette, masks[1] == 0x07E0);
    }
}

HGDIOBJ AddGdiObject(std::shared_ptr<GdiObject> object)
{
    std::lock_guard<std::mutex> lock(gGdiMutex);
    const std::uintptr_t value = (gNextGdi++) * 16 + 8;
    gGdi[value] = std::move(object);
    return reinterpret_cast<HGDIOBJ>(value);
}

std::shared_ptr<GdiObject> FindGdiObject(HGDIOBJ handle)
{
    if (handle == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> lock(gGdiMutex);
    auto it = gGdi.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == gGdi.end() ? nullptr : it->second;
}

bool RemoveGdiObject(HGDIOBJ handle)
{
    std::shared_ptr<GdiObject> keep;
    {
        std::lock_guard<std::mutex> lock(gGdiMutex);
        auto it = gGdi.find(reinterpret_cast<std::uintptr_t>(handle));
        if (it == gGdi.end())
            return false;
        keep = std::move(it->second);
        gGdi.erase(it);
    }
    return true;
}

juce::Image ImageOverMemory(juce::Image::PixelFormat format, int width, int height, BYTE* firstRowTop, int lineStride)
{
    return juce::Image(new ExternalPixelData(format, width, height, firstRowTop, lineStride));
}

juce::Font JuceFontFor(const LOGFONTA& lf)
{
    int style = juce::Font::plain;
    if (lf.lfWeight >= FW_SEMIBOLD)
        style |= juce::Font::bold;
    if (lf.lfItalic)
        style |= juce::Font::italic;
    if (lf.lfUnderline)
        style |= juce::Font::underlined;
    juce::Font f(MapFace(lf.lfFaceName), 12.0f, style);
    if (lf.lfHeight < 0)
        f = f.withPointHeight(static_cast<float>(-lf.lfHeight));
    else if (lf.lfHeight > 0)
        f.setHeight(static_cast<float>(lf.lfHeight));
    else
        f = f.withPointHeight(13.0f);
    if (lf.lfWidth > 0)
    {
        const float natural = f.getStringWidthFloat("x");
        if (natural > 0)
            f.setHorizontalScale(static_cast<float>(lf.lfWidth) / natural);
    }
    return f;
}

void InitDCDefaults(DCObject& dc)
{
    auto& s = Stocks();
    dc.state = DCState{};
    dc.state.pen = s.objects[BLACK_PEN];
    dc.state.brush = s.objects[WHITE_BRUSH];
    dc.state.font = s.objects[SYSTEM_FONT];
    dc.state.palette = s.objects[DEFAULT_PALETTE];
}

Surface SurfaceOf(DCObject& dc)
{
    Surface s;
    switch (dc.target)
    {
    case DCObject::Target::Window:
    {
        auto w = FindWindowObject(dc.window);
        if (!w)
            break;
        if (w->wrapped.getComponent())
        {
            // Drawing into a JUCE component's window goes to a scratch image.
            static juce::Image scratch;
            const int cw = std::max(1, w->Width()), ch = std::max(1, w->Height());
            if (!scratch.isValid() || scratch.getWidth() < cw || scratch.getHeight() < ch)
                scratch = juce::Image(juce::Image::RGB, cw, ch, true, juce::SoftwareImageType());
            s.image = scratch;
            s.origin = dc.origin;
            s.bounds = dc.bounds;
            break;
        }
        EnsureStoreSize(*w);
        s.image = w->store;
        s.origin = dc.origin;
        s.bounds = dc.bounds;
        break;
    }
    case DCObject::Target::Memory:
    {
        auto b = FindBitmap(dc.bitmap);
        if (!b)
            break;
        b->SyncIn();
        s.image = b->image;
        s.bitmap = b;
        s.mono = b->mono;
        s.origin = {0, 0};
        s.bounds = {0, 0, b->width, b->height};
        break;
    }
    case DCObject::Target::Screen:
        break;
    }
    return s;
}

juce::RectangleList<int> EffectiveClip(const DCObject& dc)
{
    juce::RectangleList<int> clip(dc.bounds);
    if (dc.target == DCObject::Target::Memory)
    {
        if (auto b = FindBitmap(dc.bitmap))
            clip = juce::RectangleList<int>(juce::Rectangle<int>(0, 0, b->width, b->height));
    }
    if (dc.hasSystemClip)
        clip.clipTo(dc.systemClip);
    if (dc.state.hasClip)
        clip.clipTo(dc.state.clip);
    return clip;
}

void SurfaceChanged(DCObject& dc, const Surface& surface, juce::Rectangle<int> deviceArea)
{
    if (deviceArea.isEmpty())
        return;
    if (dc.target == DCObject::Target::Window)
    {
        if (auto w = FindWindowObject(dc.window); w && w->component)
            w->component->repaint(deviceArea.translated(dc.origin.x, dc.origin.y));
    }
    else if (surface.bitmap)
        surface.bitmap->SyncOut();
}

DCGraphics::DCGraphics(DCObject& d) : dc(d), surface(SurfaceOf(d))
{
    if (!surface.image.isValid())
        return;
    graphics = std::make_unique<juce::Graphics>(surface.image);
    juce::RectangleList<int> clip = EffectiveClip(dc);
    clip.offsetAll(surface.origin.x, surface.origin.y);
    if (!graphics->reduceClipRegion(clip))
    {
        graphics.reset();
        return;
    }
    if (!IsScaled(dc.state))
    {
        graphics->setOrigin(surface.origin.x + dc.state.viewportOrg.x - dc.state.windowOrg.x,
                            surface.origin.y + dc.state.viewportOrg.y - dc.state.windowOrg.y);
        return;
    }
    graphics->setOrigin(surface.origin.x + dc.state.viewportOrg.x, surface.origin.y + dc.state.viewportOrg.y);
    graphics->addTransform(
        juce::AffineTransform::translation(static_cast<float>(-dc.state.windowOrg.x),
                                           static_cast<float>(-dc.state.windowOrg.y))
            .scaled(static_cast<float>(ScaleX(dc.state)), static_cast<float>(ScaleY(dc.state))));
}

DCGraphics::~DCGraphics()
{
    graphics.reset();
    if (!dirty.isEmpty())
        SurfaceChanged(dc, surface, dirty);
}

void DCGraphics::markDirty(juce::Rectangle<int> logical)
{
    const auto d = IsScaled(dc.state)
                       ? juce::Rectangle<int>(ToDevice(dc, logical.getX(), logical.getY()),
                                              ToDevice(dc, logical.getRight(), logical.getBottom()))
                             .expanded(1)
                       : logical.translated(dc.state.viewportOrg.x - dc.state.windowOrg.x,
                                            dc.state.viewportOrg.y - dc.state.windowOrg.y);
    dirty = dirty.isEmpty() ? d : dirty.getUnion(d);
}

juce::Font FontOfDC(const DCObject& dc)
{
    if (auto f = FindGdi<FontObject>(dc.state.font, GdiKind::Font))
        return f->font;
    return FindGdi<FontObject>(Stocks().objects[SYSTEM_FONT], GdiKind::Font)->font;
}

TEXTMETRICA MetricsOf(const juce::Font& font, const LOGFONTA* lf)
{
    TEXTMETRICA tm{};
    const float ascent = font.getAscent();
    const float descent = font.getDescent();
    tm.tmAscent = static_cast<LONG>(std::lround(ascent));
    tm.tmHeight = static_cast<LONG>(std::lround(ascent + descent));
    tm.tmDescent = tm.tmHeight - tm.tmAscent;
    const float unit = font.withPointHeight(1.0f).getHeight();
    const float em = unit > 0 ? font.getHeight() / unit : font.getHeight();
    tm.tmInternalLeading = std::max<LONG>(0, tm.tmHeight - static_cast<LONG>(std::lround(em)));
    tm.tmExternalLeading = 0;
    tm.tmAveCharWidth = std::max<LONG>(1, static_cast<LONG>(std::lround(font.getStringWidthFloat("x"))));
    tm.tmMaxCharWidth = std::max<LONG>(1, static_cast<LONG>(std::lround(font.getStringWidthFloat("W"))));
    tm.tmWeight = lf ? (lf->lfWeight ? lf->lfWeight : FW_NORMAL) : (font.isBold() ? FW_BOLD : FW_NORMAL);
    tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = 96;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = '?';
    tm.tmBreakChar = ' ';
    tm.tmItalic = font.isItalic() ? 1 : 0;
    tm.tmUnderlined = font.isUnderlined() ? 1 : 0;
    tm.tmStruckOut = lf ? lf->lfStrikeOut : 0;
    tm.tmPitchAndFamily = 0x06 | 0x01; // vector, TrueType, variable pitch
    tm.tmCharSet = ANSI_CHARSET;
    return tm;
}

COLORREF SolidColorOf(const BrushObject& brush, const DCObject* dc)
{
    if (brush.sysColor >= 0)
        return GetSysColor(brush.sysColor);
    if (brush.dcBrush)
        return dc ? dc->state.dcBrushColor : 0xFFFFFF;
    return brush.color;
}

COLORREF PenColorOf(const PenObject& pen, const DCObject& dc)
{
    return pen.dcPen ? dc.state.dcPenColor : pen.color;
}

// Decodes a DIB (header, colours, bits) into an image, checking every read
// against available bytes (0 bits: the header only). Returns false for a
// malformed DIB.
bool DecodeDib(const BITMAPINFO* info, const void* bits, size_t available, juce::Image& out, int* bitsPerPixel,
               std::vector<RGBQUAD>* paletteOut)
{
    if (info == nullptr || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER) || info->bmiHeader.biPlanes != 1)
        return false;
    DibView view;
    if (bits == nullptr ? !ReadDibHeader(info, 0, view) : !MakeDibView(info, 0, bits, available, view))
        return false;
    const int bpp = view.bpp;
    out = juce::Image(bpp == 32 ? juce::Image::ARGB : juce::Image::RGB, view.width, view.height, true,
                      juce::SoftwareImageType());
    if (bits != nullptr)
    {
        juce::Image::BitmapData d(out, juce::Image::BitmapData::writeOnly);
        const bool alpha = bpp == 32 && view.compression == BI_RGB;
        for (int y = 0; y < view.height; ++y)
            for (int x = 0; x < view.width; ++x)
            {
                std::uint32_t px = PixelFromColorRef(view.PixelAt(x, y));
                if (alpha)
                    px = (px & 0xFFFFFFu) | (static_cast<std::uint32_t>(view.AlphaAt(x, y)) << 24);
                SetImagePixel(d, x, y, px);
            }
    }
    if (bitsPerPixel)
        *bitsPerPixel = bpp;
    if (paletteOut)
        *paletteOut = view.colours;
    return true;
}

HBITMAP BitmapFromImage(const juce::Image& image, int reportedBits)
{
    auto b = std::make_shared<BitmapObject>();
    b->width = image.getWidth();
    b->height = image.getHeight();
    b->bitsPerPixel = reportedBits;
    b->image = image.createCopy();
    return static_cast<HBITMAP>(AddGdiObject(b));
}

HBITMAP CreateDibSectionInternal(const BITMAPINFO* info, void** bitsOut, const void* initialBits, size_t initialSize)
{
    if (bitsOut)
        *bitsOut = nullptr;
    juce::Image probe;
    int bpp = 0;
    std::vector<RGBQUAD> palette;
    if (!info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)
        || (info->bmiHeader.biCompression != BI_RGB && info->bmiHeader.biCompression != BI_BITFIELDS)
        || !DecodeDib(info, nullptr, 0, probe, &bpp, &palette))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const auto& h = info->bmiHeader;
    auto b = std::make_shared<BitmapObject>();
    b->dib = true;
    b->width = h.biWidth;
    b->height = std::abs(h.biHeight);
    b->topDown = h.biHeight < 0;
    b->bitsPerPixel = bpp;
    b->palette = palette;
    if (info->bmiHeader.biCompression == BI_BITFIELDS)
    {
        DibView masksView;
        if (ReadDibHeader(info, 0, masksView))
            std::memcpy(b->masks, masksView.masks, sizeof b->masks);
    }
    b->stride = static_cast<int>(DibStride(b->width, bpp));
    b->header = h;
    b->header.biSize = sizeof(BITMAPINFOHEADER);
    b->header.biSizeImage = static_cast<DWORD>(static_cast<size_t>(b->stride) * static_cast<size_t>(b->height));
    const size_t total = static_cast<size_t>(b->stride) * static_cast<size_t>(b->height);
    b->bits = static_cast<BYTE*>(std::calloc(total ? total : 1, 1));
    if (b->bits == nullptr)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (initialBits)
        std::memcpy(b->bits, initialBits, std::min(total, initialSize));
    if (b->SharesMemory())
    {
        const auto format = bpp == 32 ? juce::Image::ARGB : juce::Image::RGB;
        if (b->topDown)
            b->image = ImageOverMemory(format, b->width, b->height, b->bits, b->stride);
        else
            b->image = ImageOverMemory(format, b->width, b->height, b->bits + total - static_cast<size_t>(b->stride),
                                       -b->stride);
    }
    else
    {
        b->image = juce::Image(juce::Image::RGB, b->width, b->height, true, juce::SoftwareImageType());
        b->SyncIn();
    }
    if (bitsOut)
        *bitsOut = b->bits;
    return static_cast<HBITMAP>(AddGdiObject(b));
}
}

using namespace pv::win32;

HGDIOBJ GetStockObject(int index)
{
    if (index < 0 || index >= 20)
        return nullptr;
    return Stocks().objects[index];
}

HBRUSH GetSysColorBrush(int index)
{
    if (index < 0 || index > 30)
        return nullptr;
    return Stocks().sysBrushes[index];
}

HDC CreateCompatibleDC(HDC)
{
    auto dc = std::make_shared<DCObject>();
    dc->target = DCObject::Target::Memory;
    dc->bitmap = Stocks().defaultBitmap;
    dc->bounds = {0, 0, 1, 1};
    InitDCDefaults(*dc);
    return static_cast<HDC>(AddGdiObject(dc));
}

BOOL DeleteDC(HDC dc)
{
    auto d = FindDC(dc);
    if (!d)
        return FALSE;
    if (auto b = FindBitmap(d->bitmap); b && b->selectedInto == dc)
        b->selectedInto = nullptr;
    RemoveGdiObject(dc);
    return TRUE;
}

int SaveDC(HDC dc)
{
    auto d = FindDC(dc);
    if (!d)
        return 0;
    d->saved.push_back(d->state);
    return static_cast<int>(d->saved.size());
}

BOOL RestoreDC(HDC dc, int savedDC)
{
    auto d = FindDC(dc);
    if (!d || d->saved.empty() || savedDC == 0)
        return FALSE;
    const int depth = static_cast<int>(d->saved.size());
    const int level = savedDC > 0 ? savedDC : depth + 1 + savedDC;
    if (level < 1 || level > depth)
        return FALSE;
    d->state = d->saved[static_cast<size_t>(level - 1)];
    d->saved.resize(static_cast<size_t>(level - 1));
    return TRUE;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    auto d = FindDC(dc);
    auto o = FindGdiObject(object);
    if (!d || !o)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    HGDIOBJ old = nullptr;
    switch (o->kind)
    {
    case GdiKind::Pen:
        old = d->state.pen;
        d->state.pen = object;
        return old;
    case GdiKind::Brush:
        old = d->state.brush;
        d->state.brush = object;
        return old;
    case GdiKind::Font:
        old = d->state.font;
        d->state.font = object;
        return old;
    case GdiKind::Bitmap:
    {
        if (d->target != DCObject::Target::Memory)
            return nullptr;
        auto b = std::static_pointer_cast<BitmapObject>(o);
        if (b->selectedInto != nullptr && b->selectedInto != dc && !b->stock)
            return nullptr;
        old = d->bitmap;
        if (auto ob = FindBitmap(old); ob && ob->selectedInto == dc)
            ob->selectedInto = nullptr;
        d->bitmap = static_cast<HBITMAP>(object);
        if (!b->stock)
            b->selectedInto = dc;
        d->bounds = {0, 0, b->width, b->height};
        return old;
    }
    case GdiKind::Region:
        return reinterpret_cast<HGDIOBJ>(static_cast<std::intptr_t>(SelectClipRgn(dc, static_cast<HRGN>(object))));
    default: // palettes go through SelectPalette
        return nullptr;
    }
}

HGDIOBJ GetCurrentObject(HDC dc, UINT type)
{
    auto d = FindDC(dc);
    if (!d)
        return nullptr;
    switch (type)
    {
    case OBJ_PEN:
        return d->state.pen;
    case OBJ_BRUSH:
        return d->state.brush;
    case OBJ_FONT:
        return d->state.font;
    case OBJ_BITMAP:
        return d->bitmap;
    case OBJ_PAL:
        return d->state.palette;
    default:
        return nullptr;
    }
}

BOOL DeleteObject(HGDIOBJ object)
{
    auto o = FindGdiObject(object);
    if (!o || o->kind == GdiKind::DC)
        return FALSE;
    if (o->stock)
        return TRUE;
    if (o->kind == GdiKind::Bitmap && std::static_pointer_cast<BitmapObject>(o)->selectedInto != nullptr)
    {
        if (FindDC(std::static_pointer_cast<BitmapObject>(o)->selectedInto))
            return FALSE;
    }
    return RemoveGdiObject(object) ? TRUE : FALSE;
}

namespace
{
int GetObjectImpl(HGDIOBJ object, int size, LPVOID out, bool wide)
{
    auto o = FindGdiObject(object);
    if (!o)
        return 0;
    auto put = [&](const void* src, int n) {
        if (out == nullptr)
            return n;
        if (size < n)
            return 0;
        std::memcpy(out, src, static_cast<size_t>(n));
        return n;
    };
    switch (o->kind)
    {
    case GdiKind::Palette:
    {
        const WORD count = static_cast<WORD>(std::static_pointer_cast<PaletteObject>(o)->entries.size());
        return put(&count, sizeof count);
    }
    case GdiKind::Pen:
    {
        auto p = std::static_pointer_cast<PenObject>(o);
        LOGPEN lp{static_cast<UINT>(p->style), {p->width, 0}, p->color};
        return put(&lp, sizeof lp);
    }
    case GdiKind::Brush:
    {
        auto b = std::static_pointer_cast<BrushObject>(o);
        LOGBRUSH lb{b->style, SolidColorOf(*b, nullptr), static_cast<ULONG_PTR>(b->hatch)};
        return put(&lb, sizeof lb);
    }
    case GdiKind::Font:
    {
        auto f = std::static_pointer_cast<FontObject>(o);
        if (!wide)
            return put(&f->logFont, sizeof(LOGFONTA));
        LOGFONTW lw{};
        std::memcpy(&lw, &f->logFont, offsetof(LOGFONTA, lfFaceName));
        const std::u16string face = pv::Utf8ToUtf16(f->logFont.lfFaceName);
        for (size_t i = 0; i < face.size() && i + 1 < LF_FACESIZE; ++i)
            lw.lfFaceName[i] = face[i];
        return put(&lw, sizeof lw);
    }
    case GdiKind::Bitmap:
    {
        auto b = std::static_pointer_cast<BitmapObject>(o);
        DIBSECTION ds{};
        ds.dsBm.bmType = 0;
        ds.dsBm.bmWidth = b->width;
        ds.dsBm.bmHeight = b->height;
        ds.dsBm.bmWidthBytes = b->dib ? b->stride : static_cast<LONG>(((b->width * b->bitsPerPixel + 15) / 16) * 2);
        ds.dsBm.bmPlanes = 1;
        ds.dsBm.bmBitsPixel = static_cast<WORD>(b->bitsPerPixel);
        ds.dsBm.bmBits = b->dib ? b->bits : nullptr;
        if (b->dib && (size >= static_cast<int>(sizeof(DIBSECTION)) || out == nullptr))
        {
            ds.dsBmih = b->header;
            return put(&ds, sizeof ds);
        }
        return put(&ds.dsBm, sizeof(BITMAP));
    }
    default:
        return 0;
    }
}
}

int GetObjectA(HGDIOBJ object, int size, LPVOID out) { return GetObjectImpl(object, size, out, false); }
int GetObjectW(HGDIOBJ object, int size, LPVOID out) { return GetObjectImpl(object, size, out, true); }

DWORD GetObjectType(HGDIOBJ object)
{
    auto o = FindGdiObject(object);
    if (!o)
        return 0;
    switch (o->kind)
    {
    case GdiKind::Pen:
        return std::static_pointer_cast<PenObject>(o)->geometric ? OBJ_EXTPEN : OBJ_PEN;
    case GdiKind::Palette:
        return OBJ_PAL;
    case GdiKind::Brush:
        return OBJ_BRUSH;
    case GdiKind::Font:
        return OBJ_FONT;
    case GdiKind::Bitmap:
        return OBJ_BITMAP;
    case GdiKind::Region:
        return OBJ_REGION;
    case GdiKind::DC:
        return std::static_pointer_cast<DCObject>(o)->target == DCObject::Target::Memory ? OBJ_MEMDC : OBJ_DC;
    }
    return 0;
}

int GetDeviceCaps(HDC dc, int index)
{
    auto d = FindDC(dc);
    switch (index)
    {
    case LOGPIXELSX:
    case LOGPIXELSY:
        return 96;
    case BITSPIXEL:
        if (d && d->target == DCObject::Target::Memory)
            if (auto b = FindBitmap(d->bitmap))
                return b->bitsPerPixel;
        return 32;
    case PLANES:
        return 1;
    case HORZRES:
        return GetSystemMetrics(SM_CXSCREEN);
    case VERTRES:
        return GetSystemMetrics(SM_CYSCREEN);
    case HORZSIZE:
        return GetSystemMetrics(SM_CXSCREEN) * 254 / 960;
    case VERTSIZE:
        return GetSystemMetrics(SM_CYSCREEN) * 254 / 960;
    case NUMCOLORS:
        return -1;
    case RASTERCAPS:
        return 0x0001 | 0x0008 | 0x0200 | 0x0800; // BITBLT, BITMAP64, DI_BITMAP, STRETCHBLT
    default:
        return 0;
    }
}

#define PV_DC_ATTR(Setter, Getter, Type, field)                                                                        \
    Type Setter(HDC dc, Type value)                                                                                    \
    {                                                                                                                  \
        auto d = FindDC(dc);                                                                                           \
        if (!d)                                                                                                        \
            return Type{};                                                                                             \
        const Type old = d->state.field;                                                                               \
        d->state.field = value;                                                                                        \
        return old;                                                                                                    \
    }                                                                                                                  \
    Type Getter(HDC dc)                                                                                                \
    {                                                                                                                  \
        auto d = FindDC(dc);                                                                                           \
        return d ? d->state.field : Type{};                                                                            \
    }

PV_DC_ATTR(SetBkMode, GetBkMode, int, bkMode)
PV_DC_ATTR(SetROP2, GetROP2, int, rop2)
PV_DC_ATTR(SetStretchBltMode, GetStretchBltMode, int, stretchMode)
PV_DC_ATTR(SetTextAlign, GetTextAlign, UINT, textAlign)
PV_DC_ATTR(SetTextCharacterExtra, GetTextCharacterExtra, int, charExtra)
#undef PV_DC_ATTR

int SetPolyFillMode(HDC dc, int mode)
{
    auto d = FindDC(dc);
    if (!d || (mode != ALTERNATE && mode != WINDING))
        return 0;
    const int old = d->state.polyFillMode;
    d->state.polyFillMode = mode;
    return old;
}

int GetPolyFillMode(HDC dc)
{
    auto d = FindDC(dc);
    return d ? d->state.polyFillMode : 0;
}

BOOL SetTextJustification(HDC dc, int breakExtra, int breakCount)
{
    auto d = FindDC(dc);
    if (!d || breakCount < 0)
        return FALSE;
    d->state.breakExtra = breakCount > 0 ? breakExtra : 0;
    d->state.breakCount = breakCount;
    return TRUE;
}

// Mapping modes: the fixed metric and English modes at 96 pixels per inch,
// the isotropic and anisotropic modes from their extents.
namespace
{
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

bool HasExtents(const DCState& s)
{
    return s.mapMode == MM_ISOTROPIC || s.mapMode == MM_ANISOTROPIC;
}

// Isotropic mode keeps one unit the same size in both directions.
void AdjustIsotropic(DCState& s)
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

BOOL SetExtent(HDC dc, SIZE DCState::*field, int x, int y, LPSIZE old)
{
    auto d = FindDC(dc);
    if (!d)
        return FALSE;
    if (old)
        *old = d->state.*field;
    if (!HasExtents(d->state))
        return TRUE;
    if (x == 0 || y == 0)
        return FALSE;
    d->state.*field = {x, y};
    AdjustIsotropic(d->state);
    return TRUE;
}

BOOL GetExtent(HDC dc, SIZE DCState::*field, LPSIZE out)
{
    auto d = FindDC(dc);
    if (!d || !out)
        return FALSE;
    *out = d->state.*field;
    return TRUE;
}
}

double pv::win32::ScaleX(const DCState& s)
{
    const double upi = UnitsPerInch(s.mapMode);
    if (upi > 0)
        return 96.0 / upi;
    if (HasExtents(s))
        return s.windowExt.cx != 0 ? static_cast<double>(s.viewportExt.cx) / s.windowExt.cx : 1.0;
    return 1.0;
}

double pv::win32::ScaleY(const DCState& s)
{
    const double upi = UnitsPerInch(s.mapMode);
    if (upi > 0)
        return -96.0 / upi;
    if (HasExtents(s))
        return s.windowExt.cy != 0 ? static_cast<double>(s.viewportExt.cy) / s.windowExt.cy : 1.0;
    return 1.0;
}

int GetMapMode(HDC dc)
{
    auto d = FindDC(dc);
    return d ? d->state.mapMode : 0;
}

int SetMapMode(HDC dc, int mode)
{
    auto d = FindDC(dc);
    if (!d || mode < MM_TEXT || mode > MM_ANISOTROPIC)
        return 0;
    const int old = d->state.mapMode;
    d->state.mapMode = mode;
    if (!HasExtents(d->state))
    {
        d->state.windowExt = {1, 1};
        d->state.viewportExt = {1, 1};
    }
    return old;
}

BOOL SetWindowExtEx(HDC dc, int x, int y, LPSIZE old) { return SetExtent(dc, &DCState::windowExt, x, y, old); }
BOOL SetViewportExtEx(HDC dc, int x, int y, LPSIZE old) { return SetExtent(dc, &DCState::viewportExt, x, y, old); }
BOOL GetWindowExtEx(HDC dc, LPSIZE out) { return GetExtent(dc, &DCState::windowExt, out); }
BOOL GetViewportExtEx(HDC dc, LPSIZE out) { return GetExtent(dc, &DCState::viewportExt, out); }

BOOL ScaleWindowExtEx(HDC dc, int xNum, int xDenom, int yNum, int yDenom, LPSIZE old)
{
    auto d = FindDC(dc);
    if (!d)
        return FALSE;
    if (!HasExtents(d->state) || xDenom == 0 || yDenom == 0)
    {
        if (old)
            *old = d->state.windowExt;
        return HasExtents(d->state) ? FALSE : TRUE;
    }
    const LONG cx = static_cast<LONG>(static_cast<long long>(d->state.windowExt.cx) * xNum / xDenom);
    const LONG cy = static_cast<LONG>(static_cast<long long>(d->state.windowExt.cy) * yNum / yDenom);
    return SetExtent(dc, &DCState::windowExt, cx, cy, old);
}

// Palettes.
HPALETTE CreatePalette(const LOGPALETTE* palette)
{
    if (!palette || palette->palNumEntries == 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto p = std::make_shared<PaletteObject>();
    p->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
    return static_cast<HPALETTE>(AddGdiObject(p));
}

HPALETTE CreateHalftonePalette(HDC dc)
{
    if (dc && !FindDC(dc))
        return nullptr;
    auto p = std::make_shared<PaletteObject>();
    p->entries.assign(256, PALETTEENTRY{0, 0, 0, 0});
    for (int i = 0; i < 20; ++i)
        p->entries[static_cast<size_t>(i < 10 ? i : 236 + i)] = StaticPaletteEntry(i);
    // A 6 x 6 x 6 colour cube between the static colours, then greys.
    size_t index = 10;
    for (int r = 0; r < 6 && index < 246; ++r)
        for (int g = 0; g < 6 && index < 246; ++g)
            for (int b = 0; b < 6 && index < 246; ++b)
                p->entries[index++] = {static_cast<BYTE>(r * 51), static_cast<BYTE>(g * 51), static_cast<BYTE>(b * 51),
                                       0};
    for (int k = 1; index < 246; ++k)
    {
        const BYTE g = static_cast<BYTE>(k * 255 / 21);
        p->entries[index++] = {g, g, g, 0};
    }
    return static_cast<HPALETTE>(AddGdiObject(p));
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries)
{
    auto p = FindGdi<PaletteObject>(palette, GdiKind::Palette);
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
    if (!entries)
        return 256;
    UINT n = 0;
    for (UINT i = start; i < 256 && n < count; ++i, ++n)
        entries[n] = i < 10 || i >= 246 ? StaticPaletteEntry(static_cast<int>(i < 10 ? i : i - 236))
                                        : PALETTEENTRY{0, 0, 0, 0};
    return n;
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL)
{
    auto d = FindDC(dc);
    if (!d || !FindGdi<PaletteObject>(palette, GdiKind::Palette))
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    HGDIOBJ old = d->state.palette;
    d->state.palette = palette;
    return static_cast<HPALETTE>(old);
}

UINT RealizePalette(HDC dc)
{
    return FindDC(dc) ? 0 : static_cast<UINT>(-1);
}

COLORREF SetBkColor(HDC dc, COLORREF color)
{
    auto d = FindDC(dc);
    if (!d)
        return CLR_INVALID;
    const COLORREF old = d->state.bkColor;
    d->state.bkColor = color & 0xFFFFFF;
    return old;
}
COLORREF GetBkColor(HDC dc)
{
    auto d = FindDC(dc);
    return d ? d->state.bkColor : CLR_INVALID;
}
COLORREF SetTextColor(HDC dc, COLORREF color)
{
    auto d = FindDC(dc);
    if (!d)
        return CLR_INVALID;
    const COLORREF old = d->state.textColor;
    d->state.textColor = color & 0xFFFFFF;
    return old;
}
COLORREF GetTextColor(HDC dc)
{
    auto d = FindDC(dc);
    return d ? d->state.textColor : CLR_INVALID;
}
COLORREF SetDCBrushColor(HDC dc, COLORREF color)
{
    auto d = FindDC(dc);
    if (!d)
        return CLR_INVALID;
    const COLORREF old = d->state.dcBrushColor;
    d->state.dcBrushColor = color & 0xFFFFFF;
    return old;
}
COLORREF SetDCPenColor(HDC dc, COLORREF color)
{
    auto d = FindDC(dc);
    if (!d)
        return CLR_INVALID;
    const COLORREF old = d->state.dcPenColor;
    d->state.dcPenColor = color & 0xFFFFFF;
    return old;
}

namespace
{
BOOL SetPoint(HDC dc, POINT DCState::*field, int x, int y, LPPOINT old, bool offset)
{
    auto d = FindDC(dc);
    if (!d)
        return FALSE;
    POINT& p = d->state.*field;
    if (old)
        *old = p;
    if (offset)
    {
        p.x += x;
        p.y += y;
    }
    else
        p = {x, y};
    return TRUE;
}
}

BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT old) { return SetPoint(dc, &DCState::viewportOrg, x, y, old, false); }
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, LPPOINT old) { return SetPoint(dc, &DCState::viewportOrg, dx, dy, old, true); }
BOOL SetWindowOrgEx(HDC dc, int x, int y, LPPOINT old) { return SetPoint(dc, &DCState::windowOrg, x, y, old, false); }
BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, LPPOINT old) { return SetPoint(dc, &DCState::windowOrg, dx, dy, old, true); }
BOOL SetBrushOrgEx(HDC dc, int x, int y, LPPOINT old) { return SetPoint(dc, &DCState::brushOrg, x, y, old, false); }
BOOL GetViewportOrgEx(HDC dc, LPPOINT out)
{
    auto d = FindDC(dc);
    if (!d || !out)
        return FALSE;
    *out = d->state.viewportOrg;
    return TRUE;
}
BOOL GetWindowOrgEx(HDC dc, LPPOINT out)
{
    auto d = FindDC(dc);
    if (!d || !out)
        return FALSE;
    *out = d->state.windowOrg;
    return TRUE;
}
BOOL LPtoDP(HDC dc, LPPOINT points, int count)
{
    auto d = FindDC(dc);
    if (!d || !points)
        return FALSE;
    for (int i = 0; i < count; ++i)
    {
        const auto p = ToDevice(*d, points[i].x, points[i].y);
        points[i] = {p.x, p.y};
    }
    return TRUE;
}
BOOL DPtoLP(HDC dc, LPPOINT points, int count)
{
    auto d = FindDC(dc);
    if (!d || !points)
        return FALSE;
    const double sx = ScaleX(d->state), sy = ScaleY(d->state);
    for (int i = 0; i < count; ++i)
    {
        points[i].x = static_cast<LONG>(std::lround((points[i].x - d->state.viewportOrg.x) / sx + d->state.windowOrg.x));
        points[i].y = static_cast<LONG>(std::lround((points[i].y - d->state.viewportOrg.y) / sy + d->state.windowOrg.y));
    }
    return TRUE;
}

HWND WindowFromDC(HDC dc)
{
    auto d = FindDC(dc);
    return d && d->target == DCObject::Target::Window ? d->window : nullptr;
}

// Clipping.
int SelectClipRgn(HDC dc, HRGN region)
{
    return ExtSelectClipRgn(dc, region, RGN_COPY);
}

int ExtSelectClipRgn(HDC dc, HRGN region, int mode)
{
    auto d = FindDC(dc);
    if (!d)
        return RGN_ERROR;
    auto r = FindGdi<RegionObject>(region, GdiKind::Region);
    if (!r)
    {
        if (mode != RGN_COPY)
            return RGN_ERROR;
        d->state.hasClip = false;
        d->state.clip.clear();
        return RegionType(EffectiveClip(*d));
    }
    juce::RectangleList<int> current = d->state.hasClip ? d->state.clip : juce::RectangleList<int>(d->bounds);
    juce::RectangleList<int> result;
    switch (mode)
    {
    case RGN_COPY:
        result = r->rects;
        break;
    case RGN_AND:
        result = current;
        result.clipTo(r->rects);
        break;
    case RGN_OR:
        result = current;
        result.add(r->rects);
        break;
    case RGN_DIFF:
        result = current;
        result.subtract(r->rects);
        break;
    case RGN_XOR:
    {
        juce::RectangleList<int> both = current;
        both.clipTo(r->rects);
        result = current;
        result.add(r->rects);
        result.subtract(both);
        break;
    }
    default:
        return RGN_ERROR;
    }
    d->state.hasClip = true;
    d->state.clip = result;
    return RegionType(EffectiveClip(*d));
}

int OffsetClipRgn(HDC dc, int dx, int dy)
{
    auto d = FindDC(dc);
    if (!d)
        return RGN_ERROR;
    if (d->state.hasClip)
        d->state.clip.offsetAll(static_cast<int>(std::lround(dx * ScaleX(d->state))),
                                static_cast<int>(std::lround(dy * ScaleY(d->state))));
    return RegionType(EffectiveClip(*d));
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom)
{
    auto d = FindDC(dc);
    if (!d)
        return RGN_ERROR;
    const auto a = ToDevice(*d, left, top), b = ToDevice(*d, right, bottom);
    juce::RectangleList<int> current = d->state.hasClip ? d->state.clip : juce::RectangleList<int>(d->bounds);
    current.clipTo(juce::Rectangle<int>(a, b));
    d->state.clip = current;
    d->state.hasClip = true;
    return RegionType(EffectiveClip(*d));
}

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom)
{
    auto d = FindDC(dc);
    if (!d)
        return RGN_ERROR;
    const auto a = ToDevice(*d, left, top), b = ToDevice(*d, right, bottom);
    juce::RectangleList<int> current = d->state.hasClip ? d->state.clip : juce::RectangleList<int>(d->bounds);
    current.subtract(juce::Rectangle<int>(a, b));
    d->state.clip = current;
    d->state.hasClip = true;
    return RegionType(EffectiveClip(*d));
}

int GetClipBox(HDC dc, LPRECT out)
{
    auto d = FindDC(dc);
    if (!d || !out)
        return RGN_ERROR;
    const auto clip = EffectiveClip(*d);
    const auto b = clip.getBounds();
    const int dx = d->state.windowOrg.x - d->state.viewportOrg.x;
    const int dy = d->state.windowOrg.y - d->state.viewportOrg.y;
    *out = clip.isEmpty() ? RECT{0, 0, 0, 0} : RECT{b.getX() + dx, b.getY() + dy, b.getRight() + dx, b.getBottom() + dy};
    return RegionType(clip);
}

int GetClipRgn(HDC dc, HRGN out)
{
    auto d = FindDC(dc);
    auto r = FindGdi<RegionObject>(out, GdiKind::Region);
    if (!d || !r)
        return -1;
    if (!d->state.hasClip)
        return 0;
    r->rects = d->state.clip;
    return 1;
}

BOOL PtVisible(HDC dc, int x, int y)
{
    auto d = FindDC(dc);
    if (!d)
        return FALSE;
    const auto p = ToDevice(*d, x, y);
    return EffectiveClip(*d).containsPoint(p) ? TRUE : FALSE;
}

BOOL RectVisible(HDC dc, const RECT* rect)
{
    auto d = FindDC(dc);
    if (!d || !rect)
        return FALSE;
    const auto a = ToDevice(*d, rect->left, rect->top), b = ToDevice(*d, rect->right, rect->bottom);
    return EffectiveClip(*d).intersectsRectangle(juce::Rectangle<int>::leftTopRightBottom(a.x, a.y, b.x, b.y)) ? TRUE : FALSE;
}

// Brushes, pens and fonts.
HBRUSH CreateSolidBrush(COLORREF color)
{
    auto b = std::make_shared<BrushObject>();
    b->color = color & 0xFFFFFF;
    return static_cast<HBRUSH>(AddGdiObject(b));
}

HBRUSH CreatePatternBrush(HBITMAP bitmap)
{
    auto src = FindBitmap(bitmap);
    if (!src)
        return nullptr;
    src->SyncIn();
    auto b = std::make_shared<BrushObject>();
    b->style = BS_PATTERN;
    b->pattern = src->image.convertedToFormat(juce::Image::RGB);
    b->patternMono = src->mono;
    return static_cast<HBRUSH>(AddGdiObject(b));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color)
{
    auto b = std::make_shared<BrushObject>();
    b->style = BS_HATCHED;
    b->hatch = hatch;
    b->color = color & 0xFFFFFF;
    return static_cast<HBRUSH>(AddGdiObject(b));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush)
{
    if (!brush)
        return nullptr;
    switch (brush->lbStyle)
    {
    case BS_SOLID:
        return CreateSolidBrush(brush->lbColor);
    case BS_NULL:
        return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    case BS_HATCHED:
        return CreateHatchBrush(static_cast<int>(brush->lbHatch), brush->lbColor);
    case BS_PATTERN:
        return CreatePatternBrush(reinterpret_cast<HBITMAP>(brush->lbHatch));
    case BS_DIBPATTERNPT:
        return CreateDIBPatternBrushPt(reinterpret_cast<const void*>(brush->lbHatch), DIB_RGB_COLORS);
    default:
        return nullptr;
    }
}

HPEN CreatePen(int style, int width, COLORREF color)
{
    auto p = std::make_shared<PenObject>();
    p->style = style & PS_STYLE_MASK;
    p->width = std::max(0, width);
    p->color = color & 0xFFFFFF;
    return static_cast<HPEN>(AddGdiObject(p));
}

HPEN CreatePenIndirect(const LOGPEN* pen)
{
    return pen ? CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor) : nullptr;
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles)
{
    const bool geometric = (style & PS_TYPE_MASK) == static_cast<DWORD>(PS_GEOMETRIC);
    if (!brush || styleCount != 0 || styles != nullptr || (!geometric && width != 1)
        || (brush->lbStyle != BS_SOLID && brush->lbStyle != BS_NULL))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto p = std::make_shared<PenObject>();
    p->style = brush->lbStyle == BS_NULL ? PS_NULL : static_cast<int>(style & PS_STYLE_MASK);
    p->width = static_cast<int>(std::min<DWORD>(width, 0x7FFFFFFF));
    p->color = brush->lbColor & 0xFFFFFF;
    p->geometric = geometric;
    p->endCap = style & PS_ENDCAP_MASK;
    p->join = style & PS_JOIN_MASK;
    return static_cast<HPEN>(AddGdiObject(p));
}

HFONT CreateFontIndirectA(const LOGFONTA* font)
{
    if (!font)
        return nullptr;
    auto f = std::make_shared<FontObject>();
    f->logFont = *font;
    f->logFont.lfFaceName[LF_FACESIZE - 1] = 0;
    f->font = JuceFontFor(f->logFont);
    return static_cast<HFONT>(AddGdiObject(f));
}

HFONT CreateFontIndirectW(const LOGFONTW* font)
{
    if (!font)
        return nullptr;
    LOGFONTA a{};
    std::memcpy(&a, font, offsetof(LOGFONTW, lfFaceName));
    std::u16string face;
    for (int i = 0; i < LF_FACESIZE && font->lfFaceName[i]; ++i)
        face.push_back(font->lfFaceName[i]);
    pv::CopyBounded(a.lfFaceName, LF_FACESIZE, pv::Utf16ToUtf8(face));
    return CreateFontIndirectA(&a);
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCSTR face)
{
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = static_cast<BYTE>(italic);
    lf.lfUnderline = static_cast<BYTE>(underline);
    lf.lfStrikeOut = static_cast<BYTE>(strikeOut);
    lf.lfCharSet = static_cast<BYTE>(charSet);
    lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    pv::CopyBounded(lf.lfFaceName, LF_FACESIZE, face ? face : "");
    return CreateFontIndirectA(&lf);
}

// Bitmaps.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits)
{
    if (width <= 0 || height <= 0 || planes != 1 || static_cast<long long>(width) * height > (1LL << 28))
    {
        if (width == 0 || height == 0)
            return CreateBitmap(1, 1, 1, 1, nullptr);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto b = std::make_shared<BitmapObject>();
    b->width = width;
    b->height = height;
    b->bitsPerPixel = static_cast<int>(bitCount);
    b->mono = bitCount == 1;
    b->image = juce::Image(bitCount == 32 ? juce::Image::ARGB : juce::Image::RGB, width, height, true,
                           juce::SoftwareImageType());
    if (bits)
    {
        // Device-dependent rows are padded to 16 bits, top row first.
        const size_t stride = ((static_cast<size_t>(width) * bitCount + 15) / 16) * 2;
        std::vector<RGBQUAD> mono{{0, 0, 0, 0}, {255, 255, 255, 0}};
        juce::Image::BitmapData d(b->image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < height; ++y)
        {
            const BYTE* row = static_cast<const BYTE*>(bits) + stride * static_cast<size_t>(y);
            for (int x = 0; x < width; ++x)
                SetImagePixel(d, x, y, ReadDibPixel(row, x, static_cast<int>(bitCount), mono));
        }
    }
    return static_cast<HBITMAP>(AddGdiObject(b));
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height)
{
    auto d = FindDC(dc);
    if (width <= 0 || height <= 0)
        return CreateBitmap(1, 1, 1, 1, nullptr);
    if (d && d->target == DCObject::Target::Memory)
        if (auto b = FindBitmap(d->bitmap); b && b->mono)
            return CreateBitmap(width, height, 1, 1, nullptr);
    return CreateBitmap(width, height, 1, 24, nullptr);
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT, void** bits, HANDLE section, DWORD)
{
    if (section != nullptr)
    {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    return CreateDibSectionInternal(info, bits, nullptr, 0);
}

HBITMAP pv::win32::CreateBitmapOverMemory(const BITMAPINFOHEADER& header, void* bits, int stride)
{
    const int height = std::abs(header.biHeight);
    const int bpp = header.biBitCount;
    if (bits == nullptr || header.biWidth <= 0 || height == 0 || (bpp != 24 && bpp != 32) ||
        header.biCompression != BI_RGB || stride < header.biWidth * (bpp / 8))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto b = std::make_shared<BitmapObject>();
    b->dib = true;
    b->ownsBits = false;
    b->width = header.biWidth;
    b->height = height;
    b->topDown = header.biHeight < 0;
    b->bitsPerPixel = bpp;
    b->stride = stride;
    b->header = header;
    b->header.biSize = sizeof(BITMAPINFOHEADER);
    b->header.biSizeImage = static_cast<DWORD>(static_cast<size_t>(stride) * static_cast<size_t>(height));
    b->bits = static_cast<BYTE*>(bits);
    const auto format = bpp == 32 ? juce::Image::ARGB : juce::Image::RGB;
    if (b->topDown)
        b->image = ImageOverMemory(format, b->width, height, b->bits, stride);
    else
        b->image = ImageOverMemory(format, b->width, height,
                                   b->bits + static_cast<size_t>(stride) * static_cast<size_t>(height - 1), -stride);
    return static_cast<HBITMAP>(AddGdiObject(b));
}

HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT usage)
{
    if (header == nullptr)
        return nullptr;
    HBITMAP b = CreateCompatibleBitmap(dc, header->biWidth, std::abs(header->biHeight));
    if (b && (init & 4) && bits && info) // CBM_INIT
        SetDIBits(dc, b, 0, static_cast<UINT>(std::abs(header->biHeight)), bits, info, usage);
    return b;
}

int GetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, BITMAPINFO* info, UINT)
{
    auto b = FindBitmap(bitmap);
    if (!b || info == nullptr || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    BITMAPINFOHEADER& h = info->bmiHeader;
    if (bits == nullptr && h.biBitCount == 0)
    {
        h.biWidth = b->width;
        h.biHeight = b->height;
        h.biPlanes = 1;
        h.biBitCount = static_cast<WORD>(b->bitsPerPixel);
        h.biCompression = BI_RGB;
        h.biSizeImage = static_cast<DWORD>(DibStride(b->width, b->bitsPerPixel) * static_cast<size_t>(b->height));
        h.biClrUsed = 0;
        return b->height;
    }
    const int bpp = h.biBitCount;
    const bool sameIndexed = b->dib && bpp == b->bitsPerPixel && bpp <= 8;
    if (bpp != 24 && bpp != 32 && bpp != 16 && !sameIndexed && !(bpp == 1 && b->mono))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    h.biWidth = b->width;
    if (h.biHeight == 0)
        h.biHeight = b->height;
    h.biPlanes = 1;
    h.biCompression = BI_RGB;
    const size_t stride = DibStride(b->width, bpp);
    h.biSizeImage = static_cast<DWORD>(stride * static_cast<size_t>(b->height));
    std::vector<RGBQUAD> palette;
    if (sameIndexed)
        palette = b->palette;
    else if (bpp == 1)
        palette = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    if (bpp <= 8)
    {
        BYTE* colors = reinterpret_cast<BYTE*>(info) + h.biSize;
        for (size_t i = 0; i < palette.size(); ++i)
            std::memcpy(colors + i * sizeof(RGBQUAD), &palette[i], sizeof(RGBQUAD));
    }
    if (bits == nullptr)
        return b->height;
    if (start >= static_cast<UINT>(b->height))
        return 0;
    lines = std::min<UINT>(lines, static_cast<UINT>(b->height) - start);
    const bool topDown = h.biHeight < 0;
    b->SyncIn();
    juce::Image::BitmapData d(b->image, juce::Image::BitmapData::readOnly);
    for (UINT i = 0; i < lines; ++i)
    {
        // Scan line (start + i) counts from the bottom for bottom-up output.
        const int scan = static_cast<int>(start + i);
        const int y = topDown ? scan : b->height - 1 - scan;
        BYTE* row = static_cast<BYTE*>(bits) + stride * i;
        std::memset(row, 0, stride);
        if (sameIndexed)
        {
            const int srcRow = b->topDown ? y : b->height - 1 - y;
            std::memcpy(row, b->bits + static_cast<size_t>(srcRow) * static_cast<size_t>(b->stride),
                        std::min(stride, static_cast<size_t>(b->stride)));
            continue;
        }
        for (int x = 0; x < b->width; ++x)
        {
            std::uint32_t px = GetImagePixel(d, x, y);
            if (b->image.getFormat() != juce::Image::ARGB && bpp == 32)
                px &= 0x00FFFFFFu; // no alpha in device bitmaps
            WriteDibPixel(row, x, bpp, px, palette);
        }
    }
    return static_cast<int>(lines);
}

int SetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT)
{
    auto b = FindBitmap(bitmap);
    DibView whole;
    if (!b || bits == nullptr || info == nullptr || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)
        || !ReadDibHeader(info, 0, whole))
        return 0;
    const int height = whole.height;
    if (start >= static_cast<UINT>(height))
        return 0;
    lines = std::min<UINT>(lines, static_cast<UINT>(height) - start);
    const bool runLength = whole.compression == BI_RLE8 || whole.compression == BI_RLE4;
    if (runLength && (start != 0 || lines != static_cast<UINT>(height)))
        return 0;
    // The bits hold scan lines start .. start + lines - 1: a DIB of that many rows.
    const auto* raw = reinterpret_cast<const BYTE*>(info);
    std::vector<BYTE> chunk(raw, raw + PackedDibInfoSize(raw, 1u << 20));
    BITMAPINFOHEADER h{};
    std::memcpy(&h, chunk.data(), sizeof h);
    const bool topDown = h.biHeight < 0;
    h.biHeight = topDown ? -static_cast<LONG>(lines) : static_cast<LONG>(lines);
    std::memcpy(chunk.data(), &h, sizeof h);
    DibView view;
    if (!MakeDibView(chunk.data(), chunk.size(), bits, 0, view))
        return 0;
    const bool alpha = view.bpp == 32 && view.compression == BI_RGB;
    b->SyncIn();
    {
        juce::Image::BitmapData d(b->image, juce::Image::BitmapData::readWrite);
        for (UINT i = 0; i < lines; ++i)
        {
            const int scan = static_cast<int>(start + i);
            const int y = topDown ? scan : height - 1 - scan;
            if (y < 0 || y >= b->height)
                continue;
            const int rowFromTop = topDown ? static_cast<int>(i) : static_cast<int>(lines - 1 - i);
            for (int x = 0; x < std::min(view.width, b->width); ++x)
            {
                std::uint32_t px = PixelFromColorRef(view.PixelAt(x, rowFromTop));
                if (alpha)
                    px = (px & 0xFFFFFFu) | (static_cast<std::uint32_t>(view.AlphaAt(x, rowFromTop)) << 24);
                if (b->mono)
                    px = ((px & 0xFF) + ((px >> 8) & 0xFF) + ((px >> 16) & 0xFF)) >= 384 ? 0xFFFFFFFFu : 0xFF000000u;
                SetImagePixel(d, x, y, px);
            }
        }
    }
    b->SyncOut();
    return static_cast<int>(lines);
}

// Regions.
HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    auto r = std::make_shared<RegionObject>();
    const auto rect = juce::Rectangle<int>::leftTopRightBottom(std::min(left, right), std::min(top, bottom),
                                                               std::max(left, right), std::max(top, bottom));
    if (!rect.isEmpty())
        r->rects.add(rect);
    return static_cast<HRGN>(AddGdiObject(r));
}

HRGN CreateRectRgnIndirect(const RECT* rect)
{
    return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int widthEllipse, int heightEllipse)
{
    return static_cast<HRGN>(AddGdiObject(RoundRectRegion(left, top, right, bottom, widthEllipse, heightEllipse)));
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom)
{
    return static_cast<HRGN>(
        AddGdiObject(RoundRectRegion(left, top, right, bottom, std::abs(right - left), std::abs(bottom - top))));
}

HRGN CreateEllipticRgnIndirect(const RECT* rect)
{
    return rect ? CreateEllipticRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}

int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode)
{
    auto d = FindGdi<RegionObject>(dest, GdiKind::Region);
    auto a = FindGdi<RegionObject>(src1, GdiKind::Region);
    auto b = FindGdi<RegionObject>(src2, GdiKind::Region);
    if (!d || !a || (mode != RGN_COPY && !b))
        return RGN_ERROR;
    juce::RectangleList<int> result;
    switch (mode)
    {
    case RGN_COPY:
        result = a->rects;
        break;
    case RGN_AND:
        result = a->rects;
        result.clipTo(b->rects);
        break;
    case RGN_OR:
        result = a->rects;
        result.add(b->rects);
        break;
    case RGN_DIFF:
        result = a->rects;
        result.subtract(b->rects);
        break;
    case RGN_XOR:
    {
        juce::RectangleList<int> both = a->rects;
        both.clipTo(b->rects);
        result = a->rects;
        result.add(b->rects);
        result.subtract(both);
        break;
    }
    default:
        return RGN_ERROR;
    }
    result.consolidate();
    d->rects = result;
    return RegionType(d->rects);
}

BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom)
{
    auto r = FindGdi<RegionObject>(region, GdiKind::Region);
    if (!r)
        return FALSE;
    r->rects.clear();
    const auto rect = juce::Rectangle<int>::leftTopRightBottom(std::min(left, right), std::min(top, bottom),
                                                               std::max(left, right), std::max(top, bottom));
    if (!rect.isEmpty())
        r->rects.add(rect);
    return TRUE;
}

int OffsetRgn(HRGN region, int dx, int dy)
{
    auto r = FindGdi<RegionObject>(region, GdiKind::Region);
    if (!r)
        return RGN_ERROR;
    r->rects.offsetAll(dx, dy);
    return RegionType(r->rects);
}

BOOL PtInRegion(HRGN region, int x, int y)
{
    auto r = FindGdi<RegionObject>(region, GdiKind::Region);
    return r && r->rects.containsPoint(juce::Point<int>(x, y)) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN region, const RECT* rect)
{
    auto r = FindGdi<RegionObject>(region, GdiKind::Region);
    if (!r || !rect)
        return FALSE;
    return r->rects.intersectsRectangle(juce::Rectangle<int>::leftTopRightBottom(rect->left, rect->top, rect->right, rect->bottom))
               ? TRUE
               : FALSE;
}

int GetRgnBox(HRGN region, LPRECT out)
{
    auto r = FindGdi<RegionObject>(region, GdiKind::Region);
    if (!r || !out)
        return RGN_ERROR;
    const auto b = r->rects.getBounds();
    *out = r->rects.isEmpty() ? RECT{0, 0, 0, 0} : RECT{b.getX(), b.getY(), b.getRight(), b.getBottom()};
    return RegionType(r->rects);
}

BOOL EqualRgn(HRGN a, HRGN b)
{
    auto ra = FindGdi<RegionObject>(a, GdiKind::Region);
    auto rb = FindGdi<RegionObject>(b, GdiKind::Region);
    if (!ra || !rb)
        return FALSE;
    juce::RectangleList<int> x = ra->rects;
    x.subtract(rb->rects);
    juce::RectangleList<int> y = rb->rects;
    y.subtract(ra->rects);
    return x.isEmpty() && y.isEmpty() ? TRUE : FALSE;
}
