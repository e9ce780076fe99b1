// Display, DPI and geometry helpers of the GUI toolkit: the user area of the
// display under a point (logical and physical pixels), the monitors with
// their DPI, keeping rectangles on a display or on the monitors' work areas,
// conversions between juce::Rectangle and RECT, queries on native windows,
// the menu tree, the background brush of controls over a skin picture, and
// small drawing conversions. They keep no state, except the display list
// that tests may put in place of the desktop's.
#pragma once

#include "platform/win32/wingdi.h"
#include "platform/win32/winuser.h"

#include <functional>
#include <vector>

class CImage;
template <typename T>
class CDynArray;

namespace juce
{
class Component;
class Drawable;
class File;
class Graphics;
class Image;
class MouseEvent;
class Colour;
template <typename T>
class Rectangle;
template <typename T>
class Point;
}

// One display as the toolkit sees it (logical pixels but the physical corner).
struct DisplayRecord
{
    RECT totalArea{};
    RECT userArea{};
    POINT physicalTopLeft{};
    double scale = 1.0;
    double dpi = 96.0;
};

// The displays in the desktop's order, and the desktop's global scale.
struct DisplayLayout
{
    std::vector<DisplayRecord> displays;
    double globalScale = 1.0;
};

// The layout in use: the desktop's, or the one put in place with
// SetDisplayLayoutOverride (null goes back to the desktop's).
DisplayLayout GetDisplayLayout();
void SetDisplayLayoutOverride(const DisplayLayout* layout);

// A monitor with its information and DPI. Monitor handles are those of the
// window layer (one per display, in the display order).
struct MonitorDpiRecord
{
    HMONITOR monitor = nullptr;
    MONITORINFO info{};
    UINT dpiX = 96;
    UINT dpiY = 96;
};

// --- Displays and monitors ----------------------------------------------------

bool HasPerMonitorDpiSupport();
void GetMonitorHandles(std::vector<HMONITOR>& out);
void GetMonitorsWithDpi(std::vector<MonitorDpiRecord>& out);
// The work areas of the monitors, in the monitor order.
std::vector<RECT> GetMonitorWorkAreas();
juce::Rectangle<int> GetDisplayAreaAt(juce::Point<int> point);
juce::Rectangle<int> GetPhysicalDisplayAreaAt(juce::Point<int> point);
juce::Point<int> LogicalToPhysicalPoint(juce::Point<int> point);
// Keeps the rectangle inside the display of its top-left corner less the
// margins: sticking out at the left it is shortened, elsewhere it is moved.
void ConstrainRectToDisplay(juce::Rectangle<int>& rect, int horizontalMargin, int verticalMargin);
// Shrinks the rectangle by the insets and says whether it then lies wholly
// on the display of its new top-left corner.
bool IsRectOnDisplay(juce::Rectangle<int>& rect, int left, int top, int right, int bottom);
// Keeps the rectangle R on one of the work areas: at least min(width, 50)
// pixels on the screen at the right edge, min(width, 75) at the left, its top
// inside and its title bar above the bottom. The area is the only one, or
// the one R overlaps most, or nearest(R) when R overlaps none (the first
// area when nearest gives nothing). Returns false when nothing was done.
bool KeepRectOnMonitors(RECT& rect, const std::vector<RECT>& workAreas, int titleBarHeight,
                        const std::function<bool(const RECT&, RECT&)>& nearest = {});

// --- Rectangles -------------------------------------------------------------------

RECT RectangleToRECT(const juce::Rectangle<int>& rect);
RECT RectangleToInclusiveRECT(const juce::Rectangle<int>& rect);
juce::Rectangle<int> RECTToRectangle(const RECT& rect);
juce::Rectangle<float> RECTToRectangleFloat(const RECT& rect);
juce::Rectangle<int> InclusiveRECTToRectangle(const RECT& rect);
RECT IntersectRECTs(const RECT& a, const RECT& b);

// --- Native windows and menus ---------------------------------------------------------

void GetNonClientSize(HWND window, int& width, int& height);
bool IsDescendantWindow(HWND ancestor, HWND window, bool ownersCount);
std::vector<HWND> GetChildWindows(HWND window);
juce::Component* FindComponentForWindow(HWND window);
void DestroyMenuTree(HMENU menu);
HBRUSH GetTransparentControlBrush(HWND parent, HDC dc, HWND control, CImage* background,
                                  CDynArray<HWND>& controls, CDynArray<HBRUSH>& brushes);

// --- Drawing and events ------------------------------------------------------------------

DWORD SwapRedBlue(DWORD colour);
// The opaque colour of a COLORREF.
juce::Colour ColourFromCOLORREF(COLORREF colour);
void DrawColouredLine(juce::Graphics& g, float x1, float y1, float x2, float y2, float thickness, juce::Colour colour);
juce::Image ImageFromCImage(CImage& image);
juce::Drawable* LoadDrawableFromFile(const juce::File& file);
void FitDrawableToSize(juce::Drawable& drawable, int width, int height);
juce::MouseEvent MakeMouseEvent(juce::Component& component, int x, int y, int modifierFlags);
