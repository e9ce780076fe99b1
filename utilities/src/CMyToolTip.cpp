#include "utilities/CMyToolTip.h"

#include "utilities/LanguageStrings.h"
#include "utilities/WindowHelpers.h"

#include <cstring>

namespace
{
constexpr const char* kClassName = "KYRTTClass";
constexpr COLORREF kTipColour = 0xDDFFFF;

bool IsMouseMessage(UINT message)
{
    return message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_LBUTTONUP ||
           message == WM_RBUTTONDOWN || message == WM_RBUTTONUP;
}
}

CMyToolTip::CMyToolTip()
{
    m_text[0] = 0;
}

CMyToolTip::~CMyToolTip()
{
    if (m_hWnd != nullptr)
    {
        SetWindowLongPtrA(m_hWnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hWnd);
    }
    if (m_font)
        DeleteObject(m_font);
    if (m_brush)
        DeleteObject(m_brush);
}

int CMyToolTip::Init(HINSTANCE instance, HWND owner, TToolTipTextCallback callback, void* userData,
                     unsigned long showDelay, unsigned long displayTime)
{
    WNDCLASSEXA existing{};
    existing.cbSize = sizeof existing;
    if (!GetClassInfoExA(instance, kClassName, &existing))
    {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &CMyToolTip::StaticWndProc;
        wc.hInstance = instance;
        wc.lpszClassName = kClassName;
        if (!RegisterClassExA(&wc))
            return 0;
    }
    m_hWnd = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_NOPARENTNOTIFY, kClassName, "KYR_Tooltip", WS_POPUP, 0, 0, 1, 1,
                             nullptr, nullptr, instance, nullptr);
    if (m_hWnd == nullptr)
        return 0;
    m_userData = userData;
    m_showDelay = showDelay;
    m_displayTime = displayTime;
    m_callback = callback;
    m_owner = owner;
    char face[256];
    MyLoadString("DefaultToolTipFont", face, sizeof face, GetUtilitiesStringFile());
    m_font = CreateFontA(14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                         CLIP_DEFAULT_PRECIS, CLEARTYPE_NATURAL_QUALITY, FF_SWISS, face);
    m_brush = CreateSolidBrush(kTipColour);
    SetWindowLongPtrA(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    return 1;
}

void CMyToolTip::StopTimer(UINT_PTR& timer)
{
    if (timer != 0 && m_hWnd != nullptr)
        KillTimer(m_hWnd, timer);
    timer = 0;
}

void CMyToolTip::ForwardMouseMessage(HWND, UINT message, WPARAM, LPARAM lParam)
{
    if (m_hWnd == nullptr)
        return;
    if (m_watchAll && !IsMouseMessage(message))
    {
        POINT cursor{};
        RECT owner{};
        if (!GetCursorPos(&cursor) || !GetWindowRect(m_owner, &owner) || !PtInRect(&owner, cursor))
            return;
        ScreenToClient(m_owner, &cursor);
        if (cursor.x == m_lastX && cursor.y == m_lastY)
            return;
        message = WM_MOUSEMOVE;
        lParam = MAKELPARAM(cursor.x, cursor.y);
    }
    else if (!IsMouseMessage(message))
        return;
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    if (message == WM_MOUSEMOVE && x == m_lastX && y == m_lastY)
        return;
    m_lastX = x;
    m_lastY = y;
    if (m_showDelay > 1)
        HideToolTip();
    StopTimer(m_hideTimer);
    StopTimer(m_showTimer);
    if (message == WM_MOUSEMOVE)
        m_showTimer = SetTimer(m_hWnd, kShowTimer, static_cast<UINT>(m_showDelay), nullptr);
}

void CMyToolTip::ShowToolTip()
{
    if (m_hWnd != nullptr)
        OnShowTimer();
}

void CMyToolTip::HideToolTip()
{
    if (m_hWnd != nullptr)
        ShowWindow(m_hWnd, SW_HIDE);
}

bool CMyToolTip::ShowingTipNow()
{
    return m_hWnd != nullptr && IsWindow(m_hWnd) && IsWindowVisible(m_hWnd);
}

void CMyToolTip::UpdateTipDelayTime(unsigned long showDelay)
{
    m_showDelay = showDelay;
}

void CMyToolTip::SetWatchAllMouseMovementsMode(bool watchAll)
{
    m_watchAll = watchAll;
}

void CMyToolTip::OnShowTimer()
{
    POINT position{m_lastX, m_lastY};
    POINT cursor{};
    if (GetCursorPos(&cursor))
    {
        ScreenToClient(m_owner, &cursor);
        position = cursor;
    }
    StopTimer(m_showTimer);
    if (m_watchAll)
    {
        HWND foreground = GetForegroundWindow();
        if (m_owner != foreground && !IsChild(foreground, m_owner))
        {
            HideToolTip();
            return;
        }
    }
    if (m_callback == nullptr || !m_callback(m_userData, position, m_text))
    {
        HideToolTip();
        return;
    }
    m_text[sizeof m_text - 1] = 0;
    SetWindowTextA(m_hWnd, m_text);
    StopTimer(m_hideTimer);
    m_hideTimer = SetTimer(m_hWnd, kHideTimer, static_cast<UINT>(m_displayTime), nullptr);

    int width = 200, height = 15;
    if (HDC dc = GetDC(m_hWnd))
    {
        HGDIOBJ old = SelectObject(dc, m_font);
        RECT measured{0, 0, 0, 0};
        const int length = static_cast<int>(std::strlen(m_text));
        if (DrawTextA(dc, m_text, length, &measured, DT_CALCRECT | DT_NOPREFIX | DT_LEFT) > 0)
        {
            width = measured.right - measured.left;
            height = measured.bottom - measured.top;
        }
        else
        {
            TEXTMETRICA tm{};
            if (GetTextMetricsA(dc, &tm))
            {
                width = (length + 2) * tm.tmAveCharWidth;
                height = tm.tmHeight;
            }
        }
        SelectObject(dc, old);
        ReleaseDC(m_hWnd, dc);
    }

    RECT owner{};
    GetWindowRect(m_owner, &owner);
    int x = owner.left + position.x, y = owner.top + position.y + 32;
    const int w = width + 6, h = height + 2;
    const RECT area = GetMonitorRectFromPt({x, y});
    if (x < area.left)
        x = area.left;
    else if (x + w > area.right)
        x = area.right - w;
    if (y < area.top)
        y = area.top;
    else if (y + h > area.bottom)
        y = area.bottom - h;
    InvalidateRect(m_hWnd, nullptr, TRUE);
    SetWindowPos(m_hWnd, HWND_TOPMOST, x, y, w, h, SWP_SHOWWINDOW | SWP_NOACTIVATE);
}

LRESULT CMyToolTip::StaticWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<CMyToolTip*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self == nullptr)
        return DefWindowProcA(window, message, wParam, lParam);
    return self->WindowProc(window, message, wParam, lParam);
}

LRESULT CMyToolTip::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_PAINT:
    {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(window, &ps);
        RECT client{};
        GetClientRect(window, &client);
        FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        RECT inner = client;
        InflateRect(&inner, -1, -1);
        FillRect(dc, &inner, m_brush);
        HGDIOBJ old = SelectObject(dc, m_font);
        SetBkMode(dc, TRANSPARENT);
        RECT text = client;
        text.left += 3;
        text.top += 1;
        DrawTextA(dc, m_text, -1, &text, DT_NOPREFIX | DT_LEFT);
        SelectObject(dc, old);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_TIMER:
        if (wParam == kShowTimer && m_showTimer != 0)
        {
            OnShowTimer();
            return 0;
        }
        if (wParam == kHideTimer && m_hideTimer != 0)
        {
            HideToolTip();
            StopTimer(m_hideTimer);
            return 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
