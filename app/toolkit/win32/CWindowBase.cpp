#include "CWindowBase.h"

#include "CWindowRegistry.h"

#include "fileutil/Log.h"

#include <cstdint>

namespace
{
std::uint32_t UserDataId(HWND window, bool wide)
{
    const LONG_PTR value = wide ? GetWindowLongPtrW(window, GWLP_USERDATA) : GetWindowLongPtrA(window, GWLP_USERDATA);
    return static_cast<std::uint32_t>(static_cast<std::uintptr_t>(value));
}

LRESULT Route(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool wide)
{
    if (message == WM_NCCREATE)
    {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        auto* object = create ? static_cast<CWindowBase*>(create->lpCreateParams) : nullptr;
        if (object != nullptr)
        {
            const auto id = static_cast<LONG_PTR>(static_cast<std::uint32_t>(object->GetRegistryId()));
            if (wide)
                SetWindowLongPtrW(window, GWLP_USERDATA, id);
            else
                SetWindowLongPtrA(window, GWLP_USERDATA, id);
            return object->WindowProc(window, message, wParam, lParam);
        }
    }
    else if (CWindowRegistry* registry = CWindowRegistry::Instance())
    {
        // User data 0 (before WM_NCCREATE) and removed ids find no object.
        if (CWindowBase* object = registry->Find(static_cast<std::int32_t>(UserDataId(window, wide))))
            return object->WindowProc(window, message, wParam, lParam);
    }
    return wide ? DefWindowProcW(window, message, wParam, lParam) : DefWindowProcA(window, message, wParam, lParam);
}

void FillClass(WNDCLASSEXA& wc, HINSTANCE instance, HICON icon, int colourIndex, HCURSOR cursor, HICON smallIcon)
{
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = CWindowBase::StaticWndProcA;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = instance;
    wc.hIcon = icon;
    wc.hCursor = cursor;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(colourIndex + 1));
    wc.hIconSm = smallIcon;
}
}

CWindowBase::CWindowBase() = default;

CWindowBase::~CWindowBase()
{
    LogFmtA("~CWindowBase 0x%016llX", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(this)));
    if (CWindowRegistry* registry = CWindowRegistry::Instance())
        registry->Remove(this);
    if (IsWindow(m_hWnd))
    {
        if (UserDataId(m_hWnd, m_wide) == static_cast<std::uint32_t>(m_registryId))
        {
            if (m_wide)
                SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
            else
                SetWindowLongPtrA(m_hWnd, GWLP_USERDATA, 0);
            Log("~CWindowBase, setting userData NULL");
        }
        else
            Log("~CWindowBase, userData != this");
    }
    else
        Log("~CWindowBase, IsWindow false");
    m_hWnd = nullptr;
    m_hParent = nullptr;
    m_hInstance = nullptr;
}

ATOM CWindowBase::RegisterWindowClass(HINSTANCE instance, const char* className, HICON icon, int colourIndex,
                                      int menuId, HCURSOR cursor, HICON smallIcon)
{
    WNDCLASSEXA wc{};
    FillClass(wc, instance, icon, colourIndex, cursor, smallIcon);
    wc.lpszMenuName = menuId ? MAKEINTRESOURCEA(static_cast<WORD>(menuId)) : nullptr;
    wc.lpszClassName = className;
    return RegisterClassExA(&wc);
}

ATOM CWindowBase::RegisterWindowClassW(HINSTANCE instance, const wchar_t* className, HICON icon, int colourIndex,
                                       int menuId, HCURSOR cursor, HICON smallIcon)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = CWindowBase::StaticWndProcW;
    wc.hInstance = instance;
    wc.hIcon = icon;
    wc.hCursor = cursor;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(colourIndex + 1));
    wc.lpszMenuName = menuId ? MAKEINTRESOURCEW(static_cast<WORD>(menuId)) : nullptr;
    wc.lpszClassName = className;
    wc.hIconSm = smallIcon;
    return RegisterClassExW(&wc);
}

LRESULT CWindowBase::StaticWndProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Route(window, message, wParam, lParam, false);
}

LRESULT CWindowBase::StaticWndProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Route(window, message, wParam, lParam, true);
}

HWND CWindowBase::Create(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y,
                         int width, int height, HWND parent, HMENU menu, HINSTANCE instance)
{
    m_hParent = parent;
    if (CWindowRegistry* registry = CWindowRegistry::Instance())
        m_registryId = registry->Add(this);
    HWND window = CreateWindowExA(exStyle, className, title, style, x, y, width, height, parent, menu, instance, this);
    if (window == nullptr)
        m_hWnd = nullptr;
    m_hInstance = instance;
    return window;
}

HWND CWindowBase::CreateW(DWORD exStyle, const wchar_t* className, const wchar_t* title, DWORD style, int x, int y,
                          int width, int height, HWND parent, HMENU menu, HINSTANCE instance)
{
    m_hParent = parent;
    if (CWindowRegistry* registry = CWindowRegistry::Instance())
        m_registryId = registry->Add(this);
    // Wide before creation, so that messages of the creation already take the wide default procedure.
    m_wide = true;
    HWND window = CreateWindowExW(exStyle, className, title, style, x, y, width, height, parent, menu, instance, this);
    if (window == nullptr)
        m_hWnd = nullptr;
    m_hInstance = instance;
    return window;
}

LRESULT CWindowBase::DefaultProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) const
{
    return m_wide ? DefWindowProcW(window, message, wParam, lParam) : DefWindowProcA(window, message, wParam, lParam);
}

BOOL CWindowBase::Show()
{
    return IsWindow(m_hWnd) ? ShowWindow(m_hWnd, SW_SHOW) : 0;
}

int CWindowBase::OnNcCreate(HWND window, CREATESTRUCTA*)
{
    m_hWnd = window;
    return 0;
}

void CWindowBase::FillParent()
{
    if (m_hParent == nullptr || m_hWnd == nullptr)
        return;
    RECT client{};
    GetClientRect(m_hParent, &client);
    MoveWindow(m_hWnd, 0, 0, client.right - client.left, client.bottom - client.top, TRUE);
}

void CWindowBase::OnSetRedraw(std::int32_t state)
{
    m_redraw = state;
    if (state)
        InvalidateRect(m_hWnd, nullptr, m_eraseFlag);
}

LRESULT CWindowBase::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    const auto keys = static_cast<UINT>(wParam);
    int handled = 0;
    switch (message)
    {
    // Handled-style messages.
    case WM_ACTIVATE:
        handled = OnActivate(LOWORD(wParam), static_cast<int>(wParam >> 16), lParam);
        break;
    case WM_CHAR:
        handled = OnChar(wParam, lParam);
        break;
    case WM_CLOSE:
        handled = OnClose();
        break;
    case WM_COMMAND:
        handled = OnCommand(wParam, lParam);
        break;
    case WM_DESTROY:
        handled = OnDestroy();
        break;
    case WM_DROPFILES:
        handled = OnDropFiles(reinterpret_cast<HDROP>(wParam));
        break;
    case WM_HSCROLL:
        handled = OnHScroll(LOWORD(wParam), static_cast<int>(wParam >> 16), reinterpret_cast<HWND>(lParam));
        break;
    case WM_VSCROLL:
        handled = OnVScroll(LOWORD(wParam), static_cast<int>(wParam >> 16), reinterpret_cast<HWND>(lParam));
        break;
    case WM_MOUSEWHEEL:
        handled = OnVScroll(GET_WHEEL_DELTA_WPARAM(wParam) <= 0 ? SB_LINEDOWN : SB_LINEUP, 0, nullptr);
        break;
    case WM_INITMENU:
        handled = OnInitMenu(reinterpret_cast<HMENU>(wParam));
        break;
    case WM_KEYDOWN:
        handled = OnKeyDown(wParam, lParam);
        break;
    case WM_KEYUP:
        handled = OnKeyUp(wParam, lParam);
        break;
    case WM_KILLFOCUS:
        handled = OnKillFocus(reinterpret_cast<HWND>(wParam));
        break;
    case WM_SETFOCUS:
        handled = OnSetFocus(reinterpret_cast<HWND>(wParam));
        break;
    case WM_LBUTTONDBLCLK:
        handled = OnLButtonDblClk(keys, x, y);
        break;
    case WM_LBUTTONDOWN:
        handled = OnLButtonDown(keys, x, y);
        break;
    case WM_LBUTTONUP:
        handled = OnLButtonUp(keys, x, y);
        break;
    case WM_RBUTTONDOWN:
        handled = OnRButtonDown(keys, x, y);
        break;
    case WM_RBUTTONUP:
        handled = OnRButtonUp(keys, x, y);
        break;
    case WM_MOUSEMOVE:
        handled = OnMouseMove(keys, x, y);
        break;
    case WM_MOUSELEAVE:
        handled = OnMouseLeave();
        break;
    case WM_NCLBUTTONDOWN:
        handled = OnNcLButtonDown(static_cast<int>(wParam), x, y);
        break;
    case WM_NCLBUTTONUP:
        handled = OnNcLButtonUp(static_cast<int>(wParam), x, y);
        break;
    case WM_NCMOUSEMOVE:
        handled = OnNcMouseMove(static_cast<int>(wParam), x, y);
        break;
    case WM_NCMOUSELEAVE:
        handled = OnNcMouseLeave();
        break;
    case WM_MOVE:
        handled = OnMove(x, y);
        break;
    case WM_NCDESTROY:
        // A self-deleting object is gone after this call: nothing of it is touched below.
        if (OnNcDestroy())
            return 0;
        return DefaultProc(window, message, wParam, lParam);
    case WM_SIZE:
        handled = OnSize(static_cast<int>(wParam), LOWORD(lParam), HIWORD(lParam));
        break;
    case WM_TIMER:
        handled = OnTimer(wParam, lParam);
        break;

    // Result-style messages.
    case WM_CTLCOLOREDIT:
        return reinterpret_cast<LRESULT>(OnCtlColorEdit(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)));
    case WM_CTLCOLORSTATIC:
        return reinterpret_cast<LRESULT>(
            OnCtlColorStatic(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)));
    case WM_DEVICECHANGE:
        return static_cast<LRESULT>(OnDeviceChange(wParam, lParam));
    case WM_DRAWITEM:
        return static_cast<LRESULT>(
            OnDrawItem(static_cast<std::int32_t>(wParam), reinterpret_cast<DRAWITEMSTRUCT*>(lParam)));
    case WM_GETDLGCODE:
        return static_cast<LRESULT>(OnGetDlgCode(reinterpret_cast<MSG*>(lParam)));
    case WM_MEASUREITEM:
        return static_cast<LRESULT>(OnMeasureItem(wParam, reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)));
    case WM_NOTIFY:
        return static_cast<LRESULT>(OnNotify(wParam, reinterpret_cast<NMHDR*>(lParam)));
    case WM_POWERBROADCAST:
        return static_cast<LRESULT>(OnPowerBroadcast(wParam, lParam));
    case WM_QUERYENDSESSION:
        return static_cast<LRESULT>(OnQueryEndSession(lParam));
    case WM_SIZING:
        return static_cast<LRESULT>(OnSizing(static_cast<int>(wParam), reinterpret_cast<RECT*>(lParam)));

    case WM_ERASEBKGND:
        if (OnEraseBkgnd(reinterpret_cast<HDC>(wParam)))
            return 1;
        break;
    case WM_QUERYNEWPALETTE:
        if (OnQueryNewPalette())
            return 1;
        break;

    case WM_NCCREATE:
        OnNcCreate(window, reinterpret_cast<CREATESTRUCTA*>(lParam));
        break;
    case WM_SYSCOLORCHANGE:
        OnSysColorChange();
        break;
    case WM_PALETTECHANGED:
        OnPaletteChanged(reinterpret_cast<HWND>(wParam));
        break;

    case WM_SETREDRAW:
        OnSetRedraw(static_cast<std::int32_t>(wParam));
        return 0;
    case WM_ENTERSIZEMOVE:
        OnEnterSizeMove();
        return 0;
    case WM_EXITSIZEMOVE:
        OnExitSizeMove();
        return 0;
    case WM_NOTIFYFORMAT:
        return m_wide ? NFR_UNICODE : NFR_ANSI;

    case WM_PAINT:
    {
        OnBeforePaint(window);
        PAINTSTRUCT paint{};
        HDC dc = BeginPaint(window, &paint);
        handled = m_redraw ? OnPaint(dc, &paint.rcPaint) : 1;
        EndPaint(window, &paint);
        OnAfterPaint(window);
        break;
    }
    default:
        break;
    }
    if (handled)
        return 0;
    return DefaultProc(window, message, wParam, lParam);
}
