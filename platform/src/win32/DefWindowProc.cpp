// The default window procedure.
#include "WindowComponent.h"

#include "platform/lasterror.h"
#include "platform/text.h"

#include <algorithm>
#include <cstring>

namespace pv::win32
{
bool IsNonClientTracking();

namespace
{
HBRUSH BackgroundBrush(const Window& w)
{
    if (!w.cls || !w.cls->background)
        return nullptr;
    const auto v = reinterpret_cast<std::uintptr_t>(w.cls->background);
    if (v > 0 && v <= 31)
        return GetSysColorBrush(static_cast<int>(v) - 1); // colour index + 1
    return w.cls->background;
}

LRESULT GetText(const Window& w, WPARAM size, LPARAM buffer, bool wide)
{
    if (size == 0 || buffer == 0)
        return 0;
    if (wide)
    {
        const std::wstring text = ToWide(w.text);
        const size_t n = std::min(text.size(), static_cast<size_t>(size) - 1);
        std::copy_n(text.begin(), n, reinterpret_cast<wchar_t*>(buffer));
        reinterpret_cast<wchar_t*>(buffer)[n] = 0;
        return static_cast<LRESULT>(n);
    }
    char* out = reinterpret_cast<char*>(buffer);
    pv::CopyBounded(out, static_cast<size_t>(size), w.text);
    // Do not cut a UTF-8 sequence in half.
    size_t n = std::strlen(out);
    while (n > 0 && n < w.text.size() && (static_cast<unsigned char>(w.text[n]) & 0xC0) == 0x80)
        --n;
    out[n] = 0;
    return static_cast<LRESULT>(n);
}

WPARAM SizeType(const Window& w)
{
    return w.minimized ? SIZE_MINIMIZED : w.maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
}
}

LRESULT DefWindowProcInternal(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool wide)
{
    auto w = FindWindowObject(window);
    if (!w)
        return 0;
    switch (message)
    {
    case WM_NCCREATE:
    {
        if (lParam)
        {
            if (wide)
            {
                auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
                if (cs->lpszName && !IS_INTRESOURCE(cs->lpszName))
                    w->text = ToUtf8(cs->lpszName);
            }
            else
            {
                auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
                if (cs->lpszName && !IS_INTRESOURCE(cs->lpszName))
                    w->text = cs->lpszName;
            }
        }
        if (w->style & WS_VSCROLL)
            w->vscroll.shown = true;
        if (w->style & WS_HSCROLL)
            w->hscroll.shown = true;
        return TRUE;
    }
    case WM_NCCALCSIZE:
    {
        if (lParam == 0)
            return 0;
        RECT* r = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
        if (w->wrapped.getComponent())
            return 0;
        const NonClientLayout nc = ComputeNonClient(w->style, w->exStyle, r->right - r->left, r->bottom - r->top,
                                                    (w->style & WS_VSCROLL) != 0, (w->style & WS_HSCROLL) != 0);
        r->left += nc.left;
        r->top += nc.top;
        r->right -= nc.right;
        r->bottom -= nc.bottom;
        if (r->right < r->left)
            r->right = r->left;
        if (r->bottom < r->top)
            r->bottom = r->top;
        return 0;
    }
    case WM_NCHITTEST:
        return NonClientHitTest(window, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_NCPAINT:
        PaintNonClient(window);
        return 0;
    case WM_NCACTIVATE:
        w->ncPaintNeeded = true;
        SchedulePaint();
        return TRUE;
    case WM_NCLBUTTONDOWN:
        StartNonClientTracking(window, static_cast<LRESULT>(wParam), {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_NCLBUTTONDBLCLK:
        if (wParam == HTCAPTION && (w->style & WS_MAXIMIZEBOX))
            Send(window, WM_SYSCOMMAND, w->maximized ? SC_RESTORE : SC_MAXIMIZE, lParam);
        return 0;
    case WM_ERASEBKGND:
    {
        HBRUSH b = BackgroundBrush(*w);
        if (!b)
            return 0;
        RECT r{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
        FillRect(reinterpret_cast<HDC>(wParam), &r, b);
        return 1;
    }
    case WM_PAINT:
    {
        PAINTSTRUCT ps;
        BeginPaint(window, &ps);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_PRINTCLIENT:
        return 0;
    case WM_SETTEXT:
        if (wide)
            w->text = lParam ? ToUtf8(reinterpret_cast<LPCWSTR>(lParam)) : std::string();
        else
            w->text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
        if ((w->style & WS_CAPTION) == WS_CAPTION)
        {
            w->ncPaintNeeded = true;
            SchedulePaint();
        }
        return TRUE;
    case WM_GETTEXT:
        return GetText(*w, wParam, lParam, wide);
    case WM_GETTEXTLENGTH:
        return wide ? static_cast<LRESULT>(ToWide(w->text).size()) : static_cast<LRESULT>(w->text.size());
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0)
        {
        case SC_CLOSE:
            Send(window, WM_CLOSE, 0, 0);
            break;
        case SC_MINIMIZE:
            ShowWindow(window, SW_MINIMIZE);
            break;
        case SC_MAXIMIZE:
            ShowWindow(window, SW_MAXIMIZE);
            break;
        case SC_RESTORE:
            ShowWindow(window, SW_RESTORE);
            break;
        default:
            break;
        }
        return 0;
    case WM_SETCURSOR:
    {
        if (w->IsChild() && w->parent && Send(w->parent, WM_SETCURSOR, wParam, lParam))
            return TRUE;
        const LRESULT hit = static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lParam)));
        if (hit == HTCLIENT)
        {
            if (w->cls && w->cls->cursor)
            {
                SetCursor(w->cls->cursor);
                return TRUE;
            }
            return FALSE;
        }
        LPCSTR id = IDC_ARROW;
        if (hit == HTLEFT || hit == HTRIGHT)
            id = IDC_SIZEWE;
        else if (hit == HTTOP || hit == HTBOTTOM)
            id = IDC_SIZENS;
        else if (hit == HTTOPLEFT || hit == HTBOTTOMRIGHT)
            id = IDC_SIZENWSE;
        else if (hit == HTTOPRIGHT || hit == HTBOTTOMLEFT)
            id = IDC_SIZENESW;
        SetCursor(LoadCursorA(nullptr, id));
        return TRUE;
    }
    case WM_MOUSEACTIVATE:
        if (w->IsChild() && w->parent)
        {
            const LRESULT r = Send(w->parent, WM_MOUSEACTIVATE, wParam, lParam);
            if (r)
                return r;
        }
        return MA_ACTIVATE;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE && !w->minimized)
            SetFocus(window);
        return 0;
    case WM_WINDOWPOSCHANGING:
        return 0;
    case WM_WINDOWPOSCHANGED:
    {
        const auto* wp = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (!wp)
            return 0;
        if (!(wp->flags & 0x1000)) // client moved
            Send(window, WM_MOVE, 0, MAKELPARAM(w->rect.left + w->client.left, w->rect.top + w->client.top));
        if (!(wp->flags & 0x0800)) // client sized
            Send(window, WM_SIZE, SizeType(*w),
                 MAKELPARAM(w->client.right - w->client.left, w->client.bottom - w->client.top));
        return 0;
    }
    case WM_GETMINMAXINFO:
        return 0;
    case WM_SETREDRAW:
        w->redraw = wParam != 0;
        if (w->redraw)
            SchedulePaint();
        return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    {
        HDC dc = reinterpret_cast<HDC>(wParam);
        const bool window_ = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
        SetTextColor(dc, GetSysColor(window_ ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
        SetBkColor(dc, GetSysColor(window_ ? COLOR_WINDOW : COLOR_BTNFACE));
        if (message == WM_CTLCOLORSCROLLBAR)
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_SCROLLBAR));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(window_ ? COLOR_WINDOW : COLOR_BTNFACE));
    }
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case WM_CONTEXTMENU:
    case WM_HELP:
        if (w->IsChild() && w->parent)
            return Send(w->parent, message, wParam, lParam);
        return 0;
    case WM_CANCELMODE:
        if (GetCapture() == window)
            ReleaseCapture();
        return 0;
    case WM_NOTIFYFORMAT:
        return lParam == NF_QUERY ? (w->unicode ? NFR_UNICODE : NFR_ANSI) : 0;
    case WM_QUERYENDSESSION:
    case WM_DEVICECHANGE:
    case WM_POWERBROADCAST:
        return TRUE;
    case WM_SHOWWINDOW:
    case WM_GETDLGCODE:
    case WM_GETFONT:
    case WM_SETFONT:
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (message == WM_SYSKEYDOWN && wParam == VK_F4 && !w->IsChild())
            Send(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    default:
        return 0;
    }
}
}

using namespace pv::win32;

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcInternal(window, message, wParam, lParam, false);
}

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcInternal(window, message, wParam, lParam, true);
}

LRESULT CallWindowProcA(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return CallProc(proc, window, message, wParam, lParam);
}

LRESULT CallWindowProcW(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return CallProc(proc, window, message, wParam, lParam);
}
