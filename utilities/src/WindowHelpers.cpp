#include "utilities/WindowHelpers.h"

#include "utilities/SystemInfo.h"

#include "platform/win32/commdlg.h"

#include <algorithm>
#include <cstring>

namespace
{
RECT DesktopRect()
{
    RECT r{0, 0, 0, 0};
    GetWindowRect(GetDesktopWindow(), &r);
    return r;
}

bool WorkAreaOf(HMONITOR monitor, RECT& out)
{
    if (monitor == nullptr)
        return false;
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoA(monitor, &info))
        return false;
    out = info.rcWork;
    return true;
}

// The file dialog's hook: centres the dialog frame over its owner.
UINT_PTR StandardFileDialogHook(HWND window, UINT message, WPARAM, LPARAM lParam)
{
    if (message == WM_INITDIALOG && lParam != 0)
    {
        const auto* ofn = reinterpret_cast<const OPENFILENAMEA*>(lParam);
        CenterWindow(GetParent(window), reinterpret_cast<HWND>(ofn->lCustData), true, true, false, false);
    }
    return 0;
}
}

RECT GetMonitorRectFromPt(POINT point)
{
    RECT r{};
    if (WorkAreaOf(MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST), r))
        return r;
    return DesktopRect();
}

RECT GetMonitorRectFromWindow(HWND window)
{
    RECT r{0, 0, 0, 0};
    if (!IsWindow(window))
        return r;
    if (WorkAreaOf(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), r))
        return r;
    RECT w{};
    if (!GetWindowRect(window, &w))
        return RECT{0, 0, 0, 0};
    return GetMonitorRectFromPt({w.left, w.top});
}

POINT GetCenteredCoordinates(HWND window, HWND reference, bool horizontally, bool vertically, bool, bool onMonitor)
{
    if (reference == nullptr)
        reference = GetParent(window);
    RECT own{};
    GetWindowRect(window, &own);
    const int w = own.right - own.left, h = own.bottom - own.top;
    RECT r{0, 0, 0, 0};
    if (reference != nullptr)
        GetWindowRect(reference, &r);
    const RECT m = GetMonitorRectFromPt({r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2});
    if (reference == nullptr || onMonitor)
        r = m;

    POINT corner{own.left, own.top};
    if (!(horizontally && vertically))
        ScreenToClient(reference != nullptr ? reference : GetDesktopWindow(), &corner);
    int x = corner.x, y = corner.y;
    if (horizontally)
    {
        x = r.left + ((r.right - r.left) - w) / 2;
        if (x < m.left)
            x = m.left;
        else if (x + w > m.right)
            x = m.right - w;
    }
    if (vertically)
    {
        y = r.top + ((r.bottom - r.top) - h) / 2;
        if (y < m.top)
            y = m.top;
        else if (y + h > m.bottom)
            y = m.bottom - h;
    }
    return {x, y};
}

void CenterWindow(HWND window, HWND reference, bool horizontally, bool vertically, bool redraw, bool onMonitor)
{
    const POINT p = GetCenteredCoordinates(window, reference, horizontally, vertically, redraw, onMonitor);
    UINT flags = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
    if (!redraw)
        flags |= SWP_NOREDRAW;
    SetWindowPos(window, nullptr, p.x, p.y, 0, 0, flags);
}

void AdjustRectToFitOnScreen(RECT& rect, int horizontalMargin, int verticalMargin)
{
    const RECT m = GetMonitorRectFromPt({rect.left, rect.top});
    // The same rule on both axes: move back inside, cut to the area when larger.
    auto fit = [](LONG& low, LONG& high, int lowLimit, int highLimit) {
        const int size = high - low;
        if (low < lowLimit)
        {
            low = lowLimit;
            high = std::min(highLimit, lowLimit + size);
        }
        if (high > highLimit)
        {
            low = std::max(lowLimit, highLimit - size);
            high = std::min(highLimit, static_cast<int>(low) + size);
        }
    };
    fit(rect.top, rect.bottom, m.top + verticalMargin, m.bottom - verticalMargin);
    fit(rect.left, rect.right, m.left + horizontalMargin, m.right - horizontalMargin);
}

int IsRectOnTheScreen(RECT* rect)
{
    if (rect == nullptr)
        return 0;
    const RECT m = GetMonitorRectFromPt({rect->left, rect->top});
    auto inside = [](LONG v, LONG low, LONG high) { return v >= low && v <= high; };
    return inside(rect->left, m.left, m.right) && inside(rect->right, m.left, m.right) &&
                   inside(rect->top, m.top, m.bottom) && inside(rect->bottom, m.top, m.bottom)
               ? 1
               : 0;
}

bool WindowVisibleOnDesktop(HWND window)
{
    RECT w{};
    if (!GetWindowRect(window, &w))
        return false;
    const RECT m = GetMonitorRectFromPt({w.left, w.top});
    RECT common{};
    return IntersectRect(&common, &w, &m) != FALSE;
}

RECT GetWindowCoordsRelativeToParent(HWND window)
{
    RECT r{0, 0, 0, 0};
    if (!IsWindow(window))
        return r;
    HWND parent = GetParent(window);
    if (parent == nullptr || !IsWindow(parent))
        return r;
    GetWindowRect(window, &r);
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    ScreenToClient(parent, &corners[0]);
    ScreenToClient(parent, &corners[1]);
    return {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

bool WindowContainsPoint(HWND window, int x, int y)
{
    RECT r{};
    if (!IsWindow(window) || !GetWindowRect(window, &r))
        return false;
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

bool IsCursorOverWindow(HWND window)
{
    POINT p{};
    if (!GetCursorPos(&p))
        return false;
    return WindowContainsPoint(window, p.x, p.y);
}

HWND GetCursorWindow()
{
    POINT p{};
    if (!GetCursorPos(&p))
        return nullptr;
    return WindowFromPoint(p);
}

bool IsDescendant(HWND ancestor, HWND window)
{
    HWND current = GetParent(window);
    while (current != nullptr)
    {
        if (current == ancestor)
            return true;
        HWND next = GetParent(current);
        if (next == current)
            break;
        current = next;
    }
    return false;
}

int MouseOverDialogControl(HWND dialog, unsigned controlId, POINT point)
{
    HWND control = GetDlgItem(dialog, static_cast<int>(controlId));
    if (control == nullptr)
        return 0;
    RECT c{}, d{}, client{};
    GetWindowRect(control, &c);
    GetWindowRect(dialog, &d);
    GetClientRect(dialog, &client);
    RECT r{};
    r.left = c.left - d.left;
    r.top = c.top - (d.bottom - client.bottom);
    r.right = r.left + (c.right - c.left);
    r.bottom = r.top + (c.bottom - c.top);
    return PtInRect(&r, point) ? 1 : 0;
}

void EnableZeControls(HWND dialog, int ids[], int count, int enable)
{
    for (int i = 0; ids != nullptr && i < count; ++i)
        EnableWindow(GetDlgItem(dialog, ids[i]), enable != 0);
}

void ShowZeControls(HWND dialog, int ids[], int count, int show)
{
    for (int i = 0; ids != nullptr && i < count; ++i)
        ShowWindow(GetDlgItem(dialog, ids[i]), show ? SW_SHOW : SW_HIDE);
}

void SetListBoxHorzScroll(HWND listBox)
{
    HDC dc = GetDC(listBox);
    if (dc == nullptr)
        return;
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(listBox, WM_GETFONT, 0, 0));
    if (font == nullptr)
        font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    HGDIOBJ old = SelectObject(dc, font);
    int widest = 0;
    const int count = static_cast<int>(SendMessageA(listBox, LB_GETCOUNT, 0, 0));
    char text[1024];
    for (int i = 0; i < count; ++i)
    {
        const int length = static_cast<int>(SendMessageA(listBox, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0));
        if (length < 1 || length > 1023)
            continue;
        SendMessageA(listBox, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        SIZE size{};
        if (GetTextExtentPoint32A(dc, text, length, &size))
            widest = std::max<int>(widest, size.cx);
    }
    SelectObject(dc, old);
    ReleaseDC(listBox, dc);
    const int extent = widest + 4 * GetSystemMetrics(SM_CXEDGE);
    RECT client{};
    GetClientRect(listBox, &client);
    if (client.right - client.left < extent)
        SendMessageA(listBox, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(extent), 0);
}

void SetWindowTransparency(HWND window, unsigned char alpha)
{
    SetWindowLongPtrA(window, GWL_EXSTYLE, GetWindowLongPtrA(window, GWL_EXSTYLE) | WS_EX_LAYERED);
    SetLayeredWindowAttributes(window, 0, alpha, LWA_ALPHA);
}

bool EnableFileDropping(HWND window)
{
    // There is no message filter between processes here: the window only has
    // to accept dropped files, and the answer follows the rule for systems
    // without the filter function.
    SetWindowLongPtrA(window, GWL_EXSTYLE, GetWindowLongPtrA(window, GWL_EXSTYLE) | WS_EX_ACCEPTFILES);
    return GetWindowsSystemVersion(nullptr) < 10;
}

int DoStandardFileDialog(HINSTANCE instance, HWND owner, char* file, char* fileTitle, unsigned long size, int open,
                         char* filter, char* defaultExtension, char* title, char* initialFolder,
                         unsigned* filterIndex, unsigned long extraFlags)
{
    OPENFILENAMEA ofn;
    std::memset(&ofn, 0, sizeof ofn);
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.hInstance = instance;
    ofn.lpstrFilter = filter;
    ofn.nFilterIndex = filterIndex ? *filterIndex : 0;
    ofn.lpstrFile = file;
    ofn.nMaxFile = static_cast<DWORD>(size);
    ofn.lpstrFileTitle = fileTitle;
    ofn.nMaxFileTitle = static_cast<DWORD>(size);
    ofn.lpstrInitialDir = initialFolder;
    ofn.lpstrTitle = title;
    ofn.lpstrDefExt = defaultExtension;
    ofn.lCustData = reinterpret_cast<LPARAM>(owner);
    ofn.lpfnHook = StandardFileDialogHook;
    ofn.Flags = static_cast<DWORD>(extraFlags) | OFN_EXPLORER | OFN_ENABLEHOOK | OFN_HIDEREADONLY |
                (open ? OFN_FILEMUSTEXIST : OFN_OVERWRITEPROMPT);
    const BOOL chosen = open ? GetOpenFileNameA(&ofn) : GetSaveFileNameA(&ofn);
    if (filterIndex)
        *filterIndex = ofn.nFilterIndex;
    return chosen;
}
