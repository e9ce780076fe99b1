#include "utilities/CLinkControl.h"

#include "utilities/FileSystemHelpers.h"

#include <cstdio>
#include <cstring>

CLinkControl::CLinkControl()
{
    m_text[0] = 0;
    m_link[0] = 0;
}

CLinkControl::~CLinkControl()
{
    Restore();
}

int CLinkControl::SubClass(HWND control, char* text, char* link, unsigned long colour)
{
    m_hWnd = control;
    std::snprintf(m_text, sizeof m_text, "%s", text ? text : "");
    std::snprintf(m_link, sizeof m_link, "%s", link ? link : "");
    m_colour = static_cast<COLORREF>(colour);
    if (m_savedProc == nullptr)
        m_savedProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(control, GWLP_WNDPROC));
    SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CLinkControl::StaticWndProc));
    SetWindowLongPtrA(control, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    HDC dc = GetDC(control);
    if (dc != nullptr)
    {
        const int saved = SaveDC(dc);
        SIZE size{};
        Layout(dc, size);
        RestoreDC(dc, saved);
        ReleaseDC(control, dc);
    }
    return 1;
}

void CLinkControl::Layout(HDC dc, SIZE& textSize)
{
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, m_colour);
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(GetParent(m_hWnd), WM_GETFONT, 0, 0));
    if (font != nullptr)
        SelectObject(dc, font);
    const int length = static_cast<int>(std::strlen(m_text));
    if (!GetTextExtentPoint32A(dc, m_text, length, &textSize))
    {
        TEXTMETRICA tm{};
        GetTextMetricsA(dc, &tm);
        textSize.cx = (length + 2) * tm.tmAveCharWidth;
        textSize.cy = tm.tmHeight;
    }
    RECT client{};
    GetClientRect(m_hWnd, &client);
    const DWORD align = static_cast<DWORD>(GetWindowLongPtrA(m_hWnd, GWL_STYLE)) & SS_TYPEMASK;
    int left = client.left;
    if (align == SS_RIGHT)
        left = client.right - textSize.cx;
    else if (align == SS_CENTER)
        left = ((client.right - client.left) - textSize.cx) / 2;
    m_hitRect = {left, client.top, left + textSize.cx, client.top + textSize.cy + 7};
}

LRESULT CLinkControl::StaticWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<CLinkControl*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self == nullptr)
        return DefWindowProcA(window, message, wParam, lParam);
    return self->WindowProc(window, message, wParam, lParam);
}

LRESULT CLinkControl::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT)
        return m_savedProc ? CallWindowProcA(m_savedProc, window, message, wParam, lParam)
                           : DefWindowProcA(window, message, wParam, lParam);
    RECT update{};
    PAINTSTRUCT ps{};
    const bool cycle = GetUpdateRect(window, &update, FALSE) != FALSE;
    HDC dc = cycle ? BeginPaint(window, &ps) : GetDC(window);
    if (dc == nullptr)
        return 0;
    HPEN pen = CreatePen(PS_SOLID, 1, m_colour);
    const int oldMode = GetBkMode(dc);
    const COLORREF oldColour = GetTextColor(dc);
    HGDIOBJ oldFont = GetCurrentObject(dc, OBJ_FONT);
    SIZE size{};
    Layout(dc, size);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    TextOutA(dc, m_hitRect.left, m_hitRect.top, m_text, static_cast<int>(std::strlen(m_text)));
    MoveToEx(dc, m_hitRect.left, m_hitRect.top + size.cy, nullptr);
    LineTo(dc, m_hitRect.left + size.cx, m_hitRect.top + size.cy);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldFont);
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
    if (cycle)
        EndPaint(window, &ps);
    else
        ReleaseDC(window, dc);
    DeleteObject(pen);
    return 0;
}

int CLinkControl::MouseOver(HWND dialog, POINT point)
{
    RECT d{}, client{}, c{};
    if (!GetWindowRect(dialog, &d) || !GetWindowRect(m_hWnd, &c))
        return 0;
    GetClientRect(dialog, &client);
    RECT link{};
    link.left = c.left - d.left;
    link.top = c.top - (d.bottom - client.bottom);
    link.right = link.left + m_hitRect.right;
    link.bottom = link.top + m_hitRect.bottom;
    return PtInRect(&link, point) ? 1 : 0;
}

char* CLinkControl::GetLink()
{
    return m_link;
}

RECT CLinkControl::GetLastHitRect()
{
    return m_hitRect;
}

bool CLinkControl::OpenLink(HWND owner)
{
    return LaunchBrowser(m_link, owner, SW_SHOW);
}

void CLinkControl::Restore()
{
    if (m_savedProc == nullptr)
        return;
    if (IsWindow(m_hWnd))
    {
        SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_savedProc));
        SetWindowLongPtrA(m_hWnd, GWLP_USERDATA, 0);
    }
    m_savedProc = nullptr;
}
