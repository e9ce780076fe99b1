// System colours, metrics and parameters, rectangles and monitors.
// Colours and metrics are a fixed table (the platform's default scheme);
// screen sizes and work areas come from JUCE's displays.
#include "WindowInternal.h"

#include "platform/lasterror.h"
#include "platform/text.h"
#include "platform/winsync.h"

#include <algorithm>
#include <cstring>

namespace
{
const COLORREF kSysColors[31] = {
    RGB(200, 200, 200), // scroll bar
    RGB(0, 0, 0),       // background
    RGB(153, 180, 209), // active caption
    RGB(191, 205, 219), // inactive caption
    RGB(240, 240, 240), // menu
    RGB(255, 255, 255), // window
    RGB(100, 100, 100), // window frame
    RGB(0, 0, 0),       // menu text
    RGB(0, 0, 0),       // window text
    RGB(0, 0, 0),       // caption text
    RGB(180, 180, 180), // active border
    RGB(244, 247, 252), // inactive border
    RGB(171, 171, 171), // app workspace
    RGB(0, 120, 215),   // highlight
    RGB(255, 255, 255), // highlight text
    RGB(240, 240, 240), // button face
    RGB(160, 160, 160), // button shadow
    RGB(109, 109, 109), // grey text
    RGB(0, 0, 0),       // button text
    RGB(0, 0, 0),       // inactive caption text
    RGB(255, 255, 255), // button highlight
    RGB(105, 105, 105), // 3D dark shadow
    RGB(227, 227, 227), // 3D light
    RGB(0, 0, 0),       // info text
    RGB(255, 255, 225), // info background
    RGB(181, 181, 181), // (unused 25)
    RGB(0, 102, 204),   // hot light
    RGB(185, 209, 234), // gradient active caption
    RGB(215, 228, 242), // gradient inactive caption
    RGB(51, 153, 255),  // menu highlight
    RGB(240, 240, 240), // menu bar
};

juce::Rectangle<int> PrimaryArea(bool work)
{
    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating(); mm != nullptr)
    {
        const auto& displays = juce::Desktop::getInstance().getDisplays();
        if (const auto* d = displays.getPrimaryDisplay())
            return work ? d->userArea : d->totalArea;
    }
    // No display: a common full-HD screen.
    return {0, 0, 1920, 1080};
}

const juce::Displays::Display* DisplayAt(juce::Point<int> p, DWORD flags)
{
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return nullptr;
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    for (const auto& d : displays.displays)
        if (d.totalArea.contains(p))
            return &d;
    if (flags == MONITOR_DEFAULTTONULL)
        return nullptr;
    if (flags == MONITOR_DEFAULTTOPRIMARY)
        return displays.getPrimaryDisplay();
    return displays.getDisplayForPoint(p);
}

HMONITOR MonitorHandle(const juce::Displays::Display* d)
{
    if (d == nullptr)
        return nullptr;
    const auto& list = juce::Desktop::getInstance().getDisplays().displays;
    for (int i = 0; i < list.size(); ++i)
        if (&list.getReference(i) == d)
            return reinterpret_cast<HMONITOR>(static_cast<std::uintptr_t>(0x10000 + i));
    return nullptr;
}
}

DWORD GetSysColor(int index)
{
    if (index < 0 || index > 30)
        return 0;
    return kSysColors[index];
}

int GetSystemMetrics(int index)
{
    switch (index)
    {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
        return PrimaryArea(false).getWidth();
    case SM_CYSCREEN:
        return PrimaryArea(false).getHeight();
    case SM_CYFULLSCREEN:
        return PrimaryArea(true).getHeight() - 23;
    case SM_CXVIRTUALSCREEN:
    case SM_CYVIRTUALSCREEN:
    case SM_XVIRTUALSCREEN:
    case SM_YVIRTUALSCREEN:
    {
        juce::Rectangle<int> all;
        if (juce::MessageManager::getInstanceWithoutCreating())
            for (const auto& d : juce::Desktop::getInstance().getDisplays().displays)
                all = all.isEmpty() ? d.totalArea : all.getUnion(d.totalArea);
        if (all.isEmpty())
            all = PrimaryArea(false);
        return index == SM_CXVIRTUALSCREEN ? all.getWidth()
               : index == SM_CYVIRTUALSCREEN ? all.getHeight()
               : index == SM_XVIRTUALSCREEN ? all.getX()
                                            : all.getY();
    }
    case SM_CMONITORS:
        return juce::MessageManager::getInstanceWithoutCreating()
                   ? juce::Desktop::getInstance().getDisplays().displays.size()
                   : 1;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
        return 17;
    case SM_CYCAPTION:
        return 23;
    case SM_CYSMCAPTION:
        return 17;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return 4;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case SM_CYMENU:
        return 20;
    case SM_CXSIZE:
    case SM_CYSIZE:
        return 23;
    case SM_CXMIN:
        return 136;
    case SM_CYMIN:
        return 39;
    case SM_CXMINTRACK:
        return 136;
    case SM_CYMINTRACK:
        return 39;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG:
        return 4;
    case SM_CXMAXIMIZED:
        return PrimaryArea(true).getWidth() + 16;
    case SM_CYMAXIMIZED:
        return PrimaryArea(true).getHeight() + 16;
    case SM_CXPADDEDBORDER:
        return 0;
    default:
        return 0;
    }
}

namespace
{
struct ScreenSaverSwitches
{
    bool screenSaver = true;
    bool lowPower = true;
    bool powerOff = true;
};

ScreenSaverSwitches& SaverSwitches()
{
    static ScreenSaverSwitches switches;
    return switches;
}

BOOL SetSaverSwitch(bool ScreenSaverSwitches::*which, bool on)
{
    pv::win32::RunOnMessageThread([&] {
        auto& s = SaverSwitches();
        s.*which = on;
        juce::Desktop::setScreenSaverEnabled(s.screenSaver && s.lowPower && s.powerOff);
    });
    return TRUE;
}
}

BOOL SystemParametersInfoA(UINT action, UINT param, LPVOID out, UINT)
{
    switch (action)
    {
    case SPI_SETSCREENSAVEACTIVE:
        return SetSaverSwitch(&ScreenSaverSwitches::screenSaver, param != 0);
    case SPI_SETLOWPOWERACTIVE:
        return SetSaverSwitch(&ScreenSaverSwitches::lowPower, param != 0);
    case SPI_SETPOWEROFFACTIVE:
        return SetSaverSwitch(&ScreenSaverSwitches::powerOff, param != 0);
    default:
        break;
    }
    if (out == nullptr)
        return FALSE;
    switch (action)
    {
    case SPI_GETSCREENSAVEACTIVE:
        *static_cast<BOOL*>(out) = SaverSwitches().screenSaver ? TRUE : FALSE;
        return TRUE;
    case SPI_GETLOWPOWERACTIVE:
        *static_cast<BOOL*>(out) = SaverSwitches().lowPower ? TRUE : FALSE;
        return TRUE;
    case SPI_GETPOWEROFFACTIVE:
        *static_cast<BOOL*>(out) = SaverSwitches().powerOff ? TRUE : FALSE;
        return TRUE;
    case SPI_GETWORKAREA:
    {
        const auto r = PrimaryArea(true);
        *static_cast<RECT*>(out) = {r.getX(), r.getY(), r.getRight(), r.getBottom()};
        return TRUE;
    }
    case SPI_GETWHEELSCROLLLINES:
        *static_cast<UINT*>(out) = 3;
        return TRUE;
    case SPI_GETMENUSHOWDELAY:
        *static_cast<UINT*>(out) = 400;
        return TRUE;
    case SPI_GETNONCLIENTMETRICS:
    {
        auto* m = static_cast<NONCLIENTMETRICSA*>(out);
        if (m->cbSize != sizeof(NONCLIENTMETRICSA))
            return FALSE;
        auto font = [](LOGFONTA& lf, LONG weight) {
            lf = LOGFONTA{};
            lf.lfHeight = -12;
            lf.lfWeight = weight;
            pv::CopyBounded(lf.lfFaceName, LF_FACESIZE, "Segoe UI");
        };
        m->iBorderWidth = 1;
        m->iScrollWidth = m->iScrollHeight = 17;
        m->iCaptionWidth = m->iCaptionHeight = 22;
        font(m->lfCaptionFont, FW_NORMAL);
        m->iSmCaptionWidth = m->iSmCaptionHeight = 22;
        font(m->lfSmCaptionFont, FW_NORMAL);
        m->iMenuWidth = m->iMenuHeight = 19;
        font(m->lfMenuFont, FW_NORMAL);
        font(m->lfStatusFont, FW_NORMAL);
        font(m->lfMessageFont, FW_NORMAL);
        m->iPaddedBorderWidth = 0;
        return TRUE;
    }
    case SPI_GETICONTITLELOGFONT:
    {
        auto* lf = static_cast<LOGFONTA*>(out);
        *lf = LOGFONTA{};
        lf->lfHeight = -12;
        lf->lfWeight = FW_NORMAL;
        pv::CopyBounded(lf->lfFaceName, LF_FACESIZE, "Segoe UI");
        return TRUE;
    }
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
}

UINT GetDoubleClickTime()
{
    return 500;
}

BOOL IsCharAlphaNumericA(CHAR c)
{
    const auto u = static_cast<unsigned char>(c);
    return (std::isalnum(u) || u >= 0x80) ? TRUE : FALSE;
}

BOOL IsCharAlphaA(CHAR c)
{
    const auto u = static_cast<unsigned char>(c);
    return (std::isalpha(u) || u >= 0x80) ? TRUE : FALSE;
}

BOOL MessageBeep(UINT)
{
    // No system sounds here; the request is reported as not carried out.
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
}

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom)
{
    if (!rect)
        return FALSE;
    *rect = {left, top, right, bottom};
    return TRUE;
}

BOOL SetRectEmpty(LPRECT rect)
{
    return SetRect(rect, 0, 0, 0, 0);
}

BOOL CopyRect(LPRECT dest, const RECT* src)
{
    if (!dest || !src)
        return FALSE;
    *dest = *src;
    return TRUE;
}

BOOL InflateRect(LPRECT rect, int dx, int dy)
{
    if (!rect)
        return FALSE;
    rect->left -= dx;
    rect->right += dx;
    rect->top -= dy;
    rect->bottom += dy;
    return TRUE;
}

BOOL OffsetRect(LPRECT rect, int dx, int dy)
{
    if (!rect)
        return FALSE;
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return TRUE;
}

BOOL IsRectEmpty(const RECT* rect)
{
    return !rect || rect->right <= rect->left || rect->bottom <= rect->top ? TRUE : FALSE;
}

BOOL IntersectRect(LPRECT dest, const RECT* a, const RECT* b)
{
    if (!dest || !a || !b)
        return FALSE;
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r))
    {
        *dest = {0, 0, 0, 0};
        return FALSE;
    }
    *dest = r;
    return TRUE;
}

BOOL UnionRect(LPRECT dest, const RECT* a, const RECT* b)
{
    if (!dest || !a || !b)
        return FALSE;
    if (IsRectEmpty(a))
        *dest = IsRectEmpty(b) ? RECT{0, 0, 0, 0} : *b;
    else if (IsRectEmpty(b))
        *dest = *a;
    else
        *dest = {std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                 std::max(a->bottom, b->bottom)};
    return IsRectEmpty(dest) ? FALSE : TRUE;
}

BOOL SubtractRect(LPRECT dest, const RECT* a, const RECT* b)
{
    if (!dest || !a || !b)
        return FALSE;
    RECT r = *a;
    RECT i;
    if (IntersectRect(&i, a, b))
    {
        if (i.top == r.top && i.bottom == r.bottom)
        {
            if (i.left == r.left)
                r.left = i.right;
            else if (i.right == r.right)
                r.right = i.left;
        }
        else if (i.left == r.left && i.right == r.right)
        {
            if (i.top == r.top)
                r.top = i.bottom;
            else if (i.bottom == r.bottom)
                r.bottom = i.top;
        }
    }
    *dest = r;
    return IsRectEmpty(dest) ? FALSE : TRUE;
}

BOOL PtInRect(const RECT* rect, POINT p)
{
    return rect && p.x >= rect->left && p.x < rect->right && p.y >= rect->top && p.y < rect->bottom ? TRUE : FALSE;
}

BOOL EqualRect(const RECT* a, const RECT* b)
{
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom ? TRUE
                                                                                                          : FALSE;
}

HMONITOR MonitorFromPoint(POINT point, DWORD flags)
{
    return MonitorHandle(DisplayAt({point.x, point.y}, flags));
}

HMONITOR MonitorFromRect(const RECT* rect, DWORD flags)
{
    if (!rect)
        return nullptr;
    return MonitorFromPoint({(rect->left + rect->right) / 2, (rect->top + rect->bottom) / 2}, flags);
}

HMONITOR MonitorFromWindow(HWND window, DWORD flags)
{
    RECT r{};
    if (!GetWindowRect(window, &r))
        return flags == MONITOR_DEFAULTTONULL ? nullptr : MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY);
    return MonitorFromRect(&r, flags);
}

BOOL GetMonitorInfoA(HMONITOR monitor, MONITORINFO* info)
{
    if (!info || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return FALSE;
    const auto index = static_cast<int>(reinterpret_cast<std::uintptr_t>(monitor)) - 0x10000;
    const auto& list = juce::Desktop::getInstance().getDisplays().displays;
    if (index < 0 || index >= list.size())
        return FALSE;
    const auto& d = list.getReference(index);
    info->rcMonitor = {d.totalArea.getX(), d.totalArea.getY(), d.totalArea.getRight(), d.totalArea.getBottom()};
    info->rcWork = {d.userArea.getX(), d.userArea.getY(), d.userArea.getRight(), d.userArea.getBottom()};
    info->dwFlags = d.isMain ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
}
