#include "display/DisplayHelpers.h"

#include "imagetools/CImage.h"
#include "imagetools/CImageManager.h"
#include "utilities/CDynArray.h"
#include "win32/ToolkitServices.h"

#include "platform/win32/juce_bridge.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <memory>
#include <optional>

namespace
{
std::optional<DisplayLayout>& LayoutOverride()
{
    static std::optional<DisplayLayout> layout;
    return layout;
}

RECT ToRECT(const juce::Rectangle<int>& r) { return {r.getX(), r.getY(), r.getRight(), r.getBottom()}; }

juce::Rectangle<int> FromRECT(const RECT& r) { return {r.left, r.top, r.right - r.left, r.bottom - r.top}; }

// Monitor handles of the window layer: one per display, in the display order.
HMONITOR MonitorOfIndex(int index) { return reinterpret_cast<HMONITOR>(static_cast<std::uintptr_t>(0x10000 + index)); }

bool ContainsHalfOpen(const juce::Rectangle<int>& area, juce::Point<int> p)
{
    return p.x >= area.getX() && p.y >= area.getY() && p.x < area.getRight() && p.y < area.getBottom();
}

const DisplayRecord* DisplayForPoint(const DisplayLayout& layout, juce::Point<int> point)
{
    // Like juce::Displays::getDisplayForPoint: the one containing the point,
    // else the nearest by centre.
    const DisplayRecord* best = nullptr;
    double bestDistance = 0;
    for (const auto& d : layout.displays)
    {
        const auto total = FromRECT(d.totalArea);
        if (total.contains(point))
            return &d;
        const double distance = total.getCentre().getDistanceFrom(point);
        if (best == nullptr || distance < bestDistance)
        {
            best = &d;
            bestDistance = distance;
        }
    }
    return best;
}

std::int64_t OverlapArea(const RECT& a, const RECT& b)
{
    const LONG w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const LONG h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return (w > 0 && h > 0) ? static_cast<std::int64_t>(w) * h : 0;
}
}

DisplayLayout GetDisplayLayout()
{
    if (LayoutOverride())
        return *LayoutOverride();
    DisplayLayout layout;
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return layout;
    auto& desktop = juce::Desktop::getInstance();
    layout.globalScale = desktop.getGlobalScaleFactor();
    for (const auto& d : desktop.getDisplays().displays)
    {
        DisplayRecord record;
        record.totalArea = ToRECT(d.totalArea);
        record.userArea = ToRECT(d.userArea);
        record.physicalTopLeft = {d.topLeftPhysical.x, d.topLeftPhysical.y};
        record.scale = d.scale;
        record.dpi = d.dpi > 0 ? d.dpi : 96.0;
        layout.displays.push_back(record);
    }
    return layout;
}

void SetDisplayLayoutOverride(const DisplayLayout* layout)
{
    if (layout != nullptr)
        LayoutOverride() = *layout;
    else
        LayoutOverride().reset();
}

bool HasPerMonitorDpiSupport()
{
    // Every display of the list carries its own DPI and scale.
    return true;
}

void GetMonitorHandles(std::vector<HMONITOR>& out)
{
    out.clear();
    const DisplayLayout layout = GetDisplayLayout();
    for (size_t i = 0; i < layout.displays.size(); ++i)
        out.push_back(MonitorOfIndex(static_cast<int>(i)));
}

void GetMonitorsWithDpi(std::vector<MonitorDpiRecord>& out)
{
    out.clear();
    const DisplayLayout layout = GetDisplayLayout();
    for (size_t i = 0; i < layout.displays.size(); ++i)
    {
        const auto& d = layout.displays[i];
        MonitorDpiRecord record;
        record.monitor = MonitorOfIndex(static_cast<int>(i));
        record.info.cbSize = sizeof(MONITORINFO);
        record.info.rcMonitor = d.totalArea;
        record.info.rcWork = d.userArea;
        record.info.dwFlags = i == 0 ? MONITORINFOF_PRIMARY : 0;
        record.dpiX = record.dpiY = static_cast<UINT>(std::lround(d.dpi > 0 ? d.dpi : 96.0));
        out.push_back(record);
    }
}

std::vector<RECT> GetMonitorWorkAreas()
{
    std::vector<RECT> areas;
    for (const auto& d : GetDisplayLayout().displays)
        areas.push_back(d.userArea);
    return areas;
}

juce::Rectangle<int> GetDisplayAreaAt(juce::Point<int> point)
{
    const DisplayLayout layout = GetDisplayLayout();
    for (const auto& d : layout.displays)
        if (ContainsHalfOpen(FromRECT(d.userArea), point))
            return FromRECT(d.userArea);
    if (layout.displays.empty())
        return {};
    return FromRECT(layout.displays.front().userArea);
}

namespace
{
juce::Point<int> LogicalToPhysical(const DisplayLayout& layout, juce::Point<int> point)
{
    const DisplayRecord* d = DisplayForPoint(layout, point);
    if (d == nullptr)
        return point;
    const double g = layout.globalScale;
    const double s = d->scale / g;
    const int x = static_cast<int>(std::trunc((point.x - std::trunc(d->totalArea.left * g)) * s)) + d->physicalTopLeft.x;
    const int y = static_cast<int>(std::trunc((point.y - std::trunc(d->totalArea.top * g)) * s)) + d->physicalTopLeft.y;
    return {x, y};
}
}

juce::Point<int> LogicalToPhysicalPoint(juce::Point<int> point) { return LogicalToPhysical(GetDisplayLayout(), point); }

juce::Rectangle<int> GetPhysicalDisplayAreaAt(juce::Point<int> point)
{
    const DisplayLayout layout = GetDisplayLayout();
    for (const auto& d : layout.displays)
    {
        const auto user = FromRECT(d.userArea);
        const auto a = LogicalToPhysical(layout, user.getTopLeft());
        const auto b = LogicalToPhysical(layout, user.getBottomRight());
        const juce::Rectangle<int> physical(a, b);
        if (ContainsHalfOpen(physical, point))
            return physical;
    }
    if (layout.displays.empty())
        return {};
    return FromRECT(layout.displays.front().userArea);
}

void ConstrainRectToDisplay(juce::Rectangle<int>& rect, int horizontalMargin, int verticalMargin)
{
    const auto area = GetDisplayAreaAt(rect.getTopLeft());
    const int right = area.getWidth() - horizontalMargin > 0 ? area.getX() + area.getWidth() - horizontalMargin : area.getX();
    const int left = std::min(right, area.getX() + horizontalMargin);
    const int bottom = area.getHeight() - verticalMargin > 0 ? area.getY() + area.getHeight() - verticalMargin : area.getY();
    const int top = std::min(bottom, area.getY() + verticalMargin);

    const int w = rect.getWidth();
    const int h = rect.getHeight();
    int x = rect.getX();
    int y = rect.getY();
    int r = x + w;
    if (x < left)
    {
        x = left;
        // clipped, not moved
    }
    int width = std::max(0, r - x);
    if (x + width > right)
    {
        x = std::max(left, right - w);
        r = std::min(right, x + w);
        width = std::max(0, r - x);
    }
    int height = h;
    if (y < top)
    {
        y = top;
        height = std::min(bottom, top + h) - y;
    }
    if (y + height > bottom)
    {
        y = std::max(top, bottom - h);
        height = std::min(bottom, y + h) - y;
    }
    rect.setBounds(x, y, width, std::max(0, height));
}

bool IsRectOnDisplay(juce::Rectangle<int>& rect, int left, int top, int right, int bottom)
{
    const int newRight = rect.getX() + std::max(rect.getWidth(), left) - right;
    const int newLeft = std::min(newRight, rect.getX() + left);
    const int newBottom = rect.getY() + std::max(rect.getHeight(), top) - bottom;
    const int newTop = std::min(newBottom, rect.getY() + top);
    rect.setBounds(newLeft, newTop, newRight - newLeft, newBottom - newTop);
    const auto area = GetDisplayAreaAt(rect.getTopLeft());
    return rect.getX() >= area.getX() && rect.getY() >= area.getY() && rect.getRight() <= area.getRight() &&
           rect.getBottom() <= area.getBottom();
}

bool KeepRectOnMonitors(RECT& r, const std::vector<RECT>& workAreas, int titleBarHeight,
                        const std::function<bool(const RECT&, RECT&)>& nearest)
{
    if (workAreas.empty())
        return false;
    RECT a = workAreas.front();
    if (workAreas.size() > 1)
    {
        std::int64_t best = 0;
        bool found = false;
        for (const auto& area : workAreas)
        {
            const std::int64_t overlap = OverlapArea(r, area);
            if (overlap > best)
            {
                best = overlap;
                a = area;
                found = true;
            }
        }
        if (!found)
        {
            RECT near{};
            a = workAreas.front();
            if (nearest && nearest(r, near))
            {
                a = near;
                for (const auto& area : workAreas)
                    if (area.left == near.left && area.top == near.top)
                        a = area;
            }
        }
    }
    const LONG w = r.right - r.left;
    const LONG h = r.bottom - r.top;
    const LONG h1 = std::min<LONG>(w, 50);
    const LONG h2 = std::min<LONG>(w, 75);
    if (r.left + h1 > a.right)
        r.left = a.right - h1;
    else if (r.right - h2 < a.left)
        r.left = a.left + h2 - w;
    if (r.top < a.top)
        r.top = a.top;
    if (r.top + titleBarHeight > a.bottom)
        r.top = a.bottom - titleBarHeight;
    r.right = r.left + w;
    r.bottom = r.top + h;
    return true;
}

RECT RectangleToRECT(const juce::Rectangle<int>& rect) { return ToRECT(rect); }

RECT RectangleToInclusiveRECT(const juce::Rectangle<int>& rect)
{
    return {rect.getX(), rect.getY(), rect.getRight() - 1, rect.getBottom() - 1};
}

juce::Rectangle<int> RECTToRectangle(const RECT& rect) { return FromRECT(rect); }

juce::Rectangle<float> RECTToRectangleFloat(const RECT& rect)
{
    return {static_cast<float>(rect.left), static_cast<float>(rect.top), static_cast<float>(rect.right - rect.left),
            static_cast<float>(rect.bottom - rect.top)};
}

juce::Rectangle<int> InclusiveRECTToRectangle(const RECT& rect)
{
    return {rect.left, rect.top, rect.right - rect.left + 1, rect.bottom - rect.top + 1};
}

RECT IntersectRECTs(const RECT& a, const RECT& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

void GetNonClientSize(HWND window, int& width, int& height)
{
    width = height = 0;
    if (!IsWindow(window))
        return;
    RECT outer{}, client{};
    if (GetWindowRect(window, &outer) && GetClientRect(window, &client))
    {
        width = (outer.right - outer.left) - client.right;
        height = (outer.bottom - outer.top) - client.bottom;
        return;
    }
    RECT r{};
    if (AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), FALSE,
                           static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE))))
    {
        width = r.right - r.left;
        height = r.bottom - r.top;
    }
}

bool IsDescendantWindow(HWND ancestor, HWND window, bool ownersCount)
{
    if (ancestor == nullptr || window == nullptr)
        return false;
    for (HWND w = GetParent(window); w != nullptr; w = GetParent(w))
        if (w == ancestor)
            return true;
    if (ownersCount)
        for (HWND w = GetWindow(window, GW_OWNER); w != nullptr; w = GetWindow(w, GW_OWNER))
            if (w == ancestor)
                return true;
    return false;
}

namespace
{
BOOL CALLBACK CollectChildWindow(HWND window, LPARAM param)
{
    reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
    return TRUE;
}

juce::Component* FindComponentIn(juce::Component* component, HWND window)
{
    if (component == nullptr)
        return nullptr;
    if (component->getWindowHandle() == window)
        return component;
    for (int i = 0; i < component->getNumChildComponents(); ++i)
        if (auto* found = FindComponentIn(component->getChildComponent(i), window))
            return found;
    return nullptr;
}
}

std::vector<HWND> GetChildWindows(HWND window)
{
    std::vector<HWND> children;
    EnumChildWindows(window, CollectChildWindow, reinterpret_cast<LPARAM>(&children));
    return children;
}

juce::Component* FindComponentForWindow(HWND window)
{
    if (window == nullptr)
        return nullptr;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* found = FindComponentIn(desktop.getComponent(i), window))
            return found;
    // Windows of the window layer are shown by components of their own.
    return pv::win32::ComponentOfWindow(window);
}

void DestroyMenuTree(HMENU menu)
{
    if (menu == nullptr)
        return;
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i)
        if (HMENU sub = GetSubMenu(menu, i))
            DestroyMenuTree(sub);
    DestroyMenu(menu);
}

HBRUSH GetTransparentControlBrush(HWND parent, HDC dc, HWND control, CImage* background,
                                  CDynArray<HWND>& controls, CDynArray<HBRUSH>& brushes)
{
    char className[256] = {};
    if (GetClassNameA(control, className, sizeof className) <= 0)
        return nullptr;
    HBRUSH brush = pvtk::GetControlBackgroundBrush(parent, dc, control, background, controls, brushes);
    return brush != nullptr ? brush : static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
}

DWORD SwapRedBlue(DWORD colour)
{
    return (colour & 0x0000FF00u) | ((colour >> 16) & 0xFFu) | ((colour & 0xFFu) << 16);
}

juce::Colour ColourFromCOLORREF(COLORREF colour)
{
    return juce::Colour(static_cast<juce::uint8>(colour & 0xFF), static_cast<juce::uint8>((colour >> 8) & 0xFF),
                        static_cast<juce::uint8>((colour >> 16) & 0xFF));
}

void DrawColouredLine(juce::Graphics& g, float x1, float y1, float x2, float y2, float thickness, juce::Colour colour)
{
    g.setColour(colour);
    if (x1 == x2 && thickness <= 1.0f)
        g.drawVerticalLine(static_cast<int>(x1), std::min(y1, y2), std::max(y1, y2));
    else if (y1 == y2 && thickness <= 1.0f)
        g.drawHorizontalLine(static_cast<int>(y1), std::min(x1, x2), std::max(x1, x2));
    else
        g.drawLine(x1, y1, x2, y2, thickness);
}

juce::Image ImageFromCImage(CImage& image)
{
    if (!image.IsValid() || image.Buffer() == nullptr)
        return {};
    const int width = image.Width();
    const int height = image.Height();
    const int bytes = image.BytesPerPixel();
    const bool alpha = bytes == 4;
    juce::Image out(alpha ? juce::Image::ARGB : juce::Image::RGB, width, height, false);
    const unsigned char* bits = image.Buffer();
    const unsigned rowBytes = image.WidthBytes();
    for (int row = 0; row < height; ++row)
    {
        const unsigned char* src = bits + static_cast<size_t>(row) * rowBytes;
        const int y = height - 1 - row;
        for (int x = 0; x < width; ++x)
        {
            const unsigned char* p = src + x * bytes;
            out.setPixelAt(x, y, juce::Colour(p[2], p[1], p[0], alpha ? p[3] : static_cast<juce::uint8>(255)));
        }
    }
    return out;
}

juce::Drawable* LoadDrawableFromFile(const juce::File& file)
{
    return CImageManager::LoadDrawableFile(file);
}

void FitDrawableToSize(juce::Drawable& drawable, int width, int height)
{
    const auto bounds = drawable.getDrawableBounds();
    if (bounds.getWidth() > 0 && bounds.getHeight() > 0)
        drawable.setTransform(juce::AffineTransform::scale(static_cast<float>(width) / bounds.getWidth(),
                                                           static_cast<float>(height) / bounds.getHeight()));
    drawable.setSize(width, height);
}

juce::MouseEvent MakeMouseEvent(juce::Component& component, int x, int y, int modifierFlags)
{
    auto& desktop = juce::Desktop::getInstance();
    auto source = desktop.getMainMouseSource();
    const juce::ModifierKeys modifiers =
        modifierFlags != 0 ? juce::ModifierKeys(modifierFlags) : source.getCurrentModifiers();
    const juce::Point<float> at(static_cast<float>(x), static_cast<float>(y));
    const juce::Time now = juce::Time::getCurrentTime();
    return juce::MouseEvent(source, at, modifiers, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now, at, now,
                            0, false);
}
