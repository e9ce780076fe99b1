#include "ToolkitServices.h"

#include "ImageDrawingDC.h"

#include "imagetools/CImage.h"
#include "imagetools/Gradients.h"
#include "platform/folders.h"
#include "utilities/CPromoScript.h"
#include "utilities/LanguageStrings.h"
#include "utilities/WindowHelpers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace pvtk
{
namespace
{
HFONT gDialogFont = nullptr;
HFONT gGuiFont = nullptr;
PromoPlayerFactory gPromoFactory = nullptr;

bool FileExists(const char* path)
{
    struct stat st{};
    return path && *path && stat(path, &st) == 0 && S_ISREG(st.st_mode);
}
}

void CenterWindow(HWND window, HWND reference, bool horizontally, bool vertically, bool redraw, bool onMonitor)
{
    if (!IsWindow(window))
        return;
    if (reference != nullptr && !IsWindow(reference))
        reference = nullptr;
    ::CenterWindow(window, reference, horizontally, vertically, redraw, onMonitor);
}

RECT GetWindowCoordsRelativeToParent(HWND window)
{
    return ::GetWindowCoordsRelativeToParent(window);
}

SIZE GetWindowFrameSize(HWND window)
{
    SIZE s{0, 0};
    if (!IsWindow(window))
        return s;
    RECT w{}, c{};
    if (GetWindowRect(window, &w) && GetClientRect(window, &c))
    {
        s.cx = (w.right - w.left) - (c.right - c.left);
        s.cy = (w.bottom - w.top) - (c.bottom - c.top);
        return s;
    }
    RECT r{0, 0, 0, 0};
    AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrA(window, GWL_EXSTYLE)));
    s.cx = r.right - r.left;
    s.cy = r.bottom - r.top;
    return s;
}

int LoadGuiString(const char* key, char* buffer, int size)
{
    if (buffer == nullptr || size <= 0)
        return 0;
    buffer[0] = 0;
    if (key == nullptr)
        return 0;
    LoadLanguageStringFormatted(key, buffer, static_cast<unsigned long>(size));
    return static_cast<int>(std::strlen(buffer));
}

bool HasGuiString(const char* key)
{
    if (key == nullptr)
        return false;
    // The lookup answers the key itself when the file has no text for it.
    char text[1024];
    LoadLanguageString(key, text, sizeof text);
    return std::strcmp(text, key) != 0;
}

void FormatNumberWithSeparators(std::uint64_t value, char* buffer, char separator)
{
    if (buffer == nullptr)
        return;
    char digits[32];
    std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(value));
    const int n = static_cast<int>(std::strlen(digits));
    int out = 0;
    for (int i = 0; i < n; ++i)
    {
        if (i > 0 && (n - i) % 3 == 0 && separator != 0)
            buffer[out++] = separator;
        buffer[out++] = digits[i];
    }
    buffer[out] = 0;
}

void ConvertNewlineEscapes(char* text)
{
    if (text == nullptr)
        return;
    for (char* p = text; *p; ++p)
        if (p[0] == '\\' && p[1] == 'n')
        {
            p[0] = '\r';
            p[1] = '\n';
            ++p;
        }
}

HFONT GetDialogFont() { return gDialogFont; }
void SetDialogFont(HFONT font) { gDialogFont = font; }
HFONT GetGuiFont() { return gGuiFont; }
void SetGuiFont(HFONT font) { gGuiFont = font; }

HBRUSH GetControlBackgroundBrush(HWND dialog, HDC dc, HWND control, CImage* picture, CDynArray<HWND>& windows,
                                 CDynArray<HBRUSH>& brushes)
{
    char className[64] = {};
    if (GetClassNameA(control, className, sizeof className) <= 0)
        return nullptr;
    SetBkMode(dc, TRANSPARENT);
    const bool wanted = strcasecmp(className, "msctls_trackbar32") == 0 || strcasecmp(className, "Button") == 0 ||
                        strcasecmp(className, "Static") == 0 ||
                        (strcasecmp(className, "Edit") == 0 && !IsWindowEnabled(control));
    if (!wanted)
        return nullptr;
    for (std::uint32_t i = 0; i < windows.GetCount() && i < brushes.GetCount(); ++i)
        if (windows[i] == control)
            return brushes[i];
    if (picture == nullptr || !picture->IsValid())
        return nullptr;

    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0)
        return nullptr;
    ImageDrawingDC source(*picture);
    if (!source)
        return nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP tile = CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(nullptr, screen);
    if (tile == nullptr)
        return nullptr;
    HDC tileDC = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(tileDC, tile);
    PatBlt(tileDC, 0, 0, w, h, WHITENESS);
    BitBlt(tileDC, 0, 0, w, h, source.Get(), r.left, r.top, SRCCOPY);
    SelectObject(tileDC, old);
    DeleteDC(tileDC);
    HBRUSH brush = CreatePatternBrush(tile);
    DeleteObject(tile);
    if (brush == nullptr)
        return nullptr;
    if (!windows.Add(control) || !brushes.Add(brush))
    {
        if (windows.GetCount() > brushes.GetCount())
            windows.RemoveAt(windows.GetCount() - 1);
        DeleteObject(brush);
        return nullptr;
    }
    return brush;
}

SkinElement::SkinElement(const SkinElement& other)
{
    *this = other;
}

SkinElement& SkinElement::operator=(const SkinElement& other)
{
    if (this == &other)
        return *this;
    ClearLayers();
    kind = other.kind;
    colour = other.colour;
    std::memcpy(path, other.path, sizeof path);
    resourceId = other.resourceId;
    for (std::uint32_t i = 0; i < other.layers.GetCount(); ++i)
        if (other.layers[i])
            AddLayer(*other.layers[i]);
    return *this;
}

SkinElement::~SkinElement()
{
    ClearLayers();
}

bool SkinElement::AddLayer(const TGradientLayer& layer)
{
    auto* copy = new TGradientLayer(layer);
    if (!layers.Add(copy))
    {
        delete copy;
        return false;
    }
    return true;
}

void SkinElement::ClearLayers()
{
    for (std::uint32_t i = 0; i < layers.GetCount(); ++i)
        delete layers[i];
    layers.Reset();
}

bool SkinElement::RenderToImage(CImage& picture, const SIZE* size, HINSTANCE module) const
{
    switch (kind)
    {
    case kGradient:
        if (size == nullptr || layers.GetCount() == 0 || !picture.SetSize(size->cx, size->cy, 24, false))
            return false;
        picture.MakeMultiLayerColorGradient(&layers, static_cast<int>(layers.GetCount()));
        return true;
    case kSolidColour:
        if (size == nullptr || !picture.SetSize(size->cx, size->cy, 24, false))
            return false;
        picture.ClearToColor(colour, true);
        return true;
    case kPictureFile:
    case kPictureFileOther:
    {
        std::string file = path;
        if (!FileExists(file.c_str()))
        {
            const char* name = std::strrchr(path, '/');
            const char* back = std::strrchr(path, '\\');
            if (back && (!name || back > name))
                name = back;
            file = pv::ExecutableFolder() + "/" + (name ? name + 1 : path);
        }
        if (!picture.Open(file.c_str(), nullptr, false))
            return false;
        break;
    }
    case kPictureResource:
        if (!picture.LoadFromResource(static_cast<unsigned>(resourceId), module))
            return false;
        break;
    default:
        return false;
    }
    if (size && picture.IsValid() && (picture.Width() != size->cx || picture.Height() != size->cy) && size->cx > 0 &&
        size->cy > 0)
        picture.Scale(static_cast<unsigned short>(size->cx), static_cast<unsigned short>(size->cy), kScaleAutomatic);
    return picture.IsValid();
}

SkinElement& MessageBoxElement()
{
    static SkinElement element;
    return element;
}

void SetPromoPlayerFactory(PromoPlayerFactory factory)
{
    gPromoFactory = factory;
}

namespace
{
// The utility library's promotion-script player.
class PromoScriptPlayer : public PromoPlayer
{
public:
    void SetWindow(HWND window) override { m_script.SetOutputWindow(window); }
    void SetSourceFile(const char* path) override { m_script.SetSourceFile(path); }
    void SetStartScriptName(const char* name) override { m_script.SetStartScriptName(name); }
    void Go() override
    {
        if (m_script.Load())
            m_script.Go();
    }

private:
    CPromoScript m_script;
};
}

PromoPlayer* CreatePromoPlayer()
{
    return gPromoFactory ? gPromoFactory() : new PromoScriptPlayer();
}
}
