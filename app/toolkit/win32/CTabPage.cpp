#include "win32/CTabPage.h"

#include <algorithm>

namespace
{
TabPagePanelState& Panel()
{
    static TabPagePanelState state;
    return state;
}
}

void SetTabPagePanelState(TabPagePanelState state) { Panel() = std::move(state); }

INT_PTR CALLBACK CTabPage::SharedDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG)
        SetWindowLongPtrA(window, GWLP_USERDATA, lParam);
    auto* page = reinterpret_cast<CTabPage*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (page == nullptr)
        return 0;
    return static_cast<INT_PTR>(page->WindowProc(window, message, wParam, lParam));
}

bool CTabPage::Create(HWND parent, int templateId, int x, int y, int width, int height)
{
    m_hWnd = CreateDialogParamA(Panel().resources, MAKEINTRESOURCEA(templateId), parent, SharedDialogProc,
                                reinterpret_cast<LPARAM>(this));
    if (m_hWnd == nullptr)
        return false;
    RECT client{};
    GetClientRect(m_hWnd, &client);
    m_nWidth = client.right - client.left;
    if (m_nMinHeight < kTabPageMinHeight)
        m_nMinHeight = kTabPageMinHeight;
    MoveWindow(m_hWnd, x, y, width, height, TRUE);
    ShowWindow(m_hWnd, SW_HIDE);
    if (Panel().dialogFont != nullptr)
        SendMessageA(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(Panel().dialogFont), FALSE);
    return true;
}

void CTabPage::Resize(int width, int height)
{
    if (height == 0)
        return;
    height = std::max(height, GetMinHeight(false));
    const bool docked = Panel().dockedWithTabs ? Panel().dockedWithTabs() : false;
    if (docked && height > kTabBarHeight)
        m_nLastHeight = height;
    if (m_hWnd != nullptr)
        SetWindowPos(m_hWnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CTabPage::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

void CTabPage::InvalidateBehindItem(HWND window, int itemId)
{
    if (window == nullptr || !IsWindowVisible(window) || !Panel().invalidateBackground)
        return;
    RECT rect{};
    const HWND item = GetDlgItem(window, itemId);
    if (item == nullptr || !GetWindowRect(item, &rect))
        return;
    const POINT origin = Panel().mainWindowOrigin ? Panel().mainWindowOrigin() : POINT{0, 0};
    OffsetRect(&rect, -origin.x, -origin.y);
    Panel().invalidateBackground(rect);
}

bool CTabPage::SetItemText(HWND window, int itemId, const char* text)
{
    InvalidateBehindItem(window, itemId);
    return SetDlgItemTextA(window, itemId, text) != FALSE;
}

bool CTabPage::SetItemInt(HWND window, int itemId, UINT value, bool isSigned)
{
    InvalidateBehindItem(window, itemId);
    if (window != nullptr && IsWindowVisible(window))
        if (const HWND item = GetDlgItem(window, itemId))
        {
            RECT rect{};
            if (GetWindowRect(item, &rect))
            {
                POINT topLeft{rect.left, rect.top};
                POINT bottomRight{rect.right, rect.bottom};
                ScreenToClient(window, &topLeft);
                ScreenToClient(window, &bottomRight);
                const RECT local{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
                InvalidateRect(window, &local, TRUE);
            }
        }
    return SetDlgItemInt(window, itemId, value, isSigned ? TRUE : FALSE) != FALSE;
}
