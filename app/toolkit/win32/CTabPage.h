// The base of every page of the details panel: the interface through which
// the panel, the main window and the edit commands talk to a page, and a
// small layer for pages that are modeless dialogs made from a template.
#pragma once

#include "platform/win32/winuser.h"

#include <functional>

// What a page needs of the details panel.
struct TabPagePanelState
{
    // The panel is docked and shows at least one tab.
    std::function<bool()> dockedWithTabs;
    // Repaints an area of the panel's background, in coordinates relative to
    // the main window's screen position.
    std::function<void(const RECT&)> invalidateBackground;
    // The main window's screen position.
    std::function<POINT()> mainWindowOrigin;
    // The program's resources and the dialog font.
    HINSTANCE resources = nullptr;
    HFONT dialogFont = nullptr;
};
void SetTabPagePanelState(TabPagePanelState state);

constexpr int kTabPageMinHeight = 70;
constexpr int kTabBarHeight = 20;

class CTabPage
{
public:
    CTabPage() = default;
    // The base leaves the window to its owner.
    virtual ~CTabPage() = default;
    CTabPage(const CTabPage&) = delete;
    CTabPage& operator=(const CTabPage&) = delete;

    // A modeless dialog from the template templateId, hidden, at x, y.
    virtual bool Create(HWND parent, int templateId, int x, int y, int width, int height);
    virtual void Resize(int width, int height);
    virtual int GetWidth() { return m_nWidth; }
    virtual int GetMinHeight(bool) { return m_nMinHeight; }
    virtual int GetTabBarHeight() { return kTabBarHeight; }
    virtual void Update(bool force) {}
    virtual void ResetPage() {}
    virtual void Unused() {}
    virtual bool ContainsWheelPoint(POINT screenPoint) { return false; }
    virtual bool HandleMouseWheel(POINT screenPoint, int delta, int modifierFlags) { return false; }
    virtual void SetPageFocus(bool focused) {}
    virtual HWND GetPageWindow() { return nullptr; }
    virtual LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    virtual bool SetItemText(HWND window, int itemId, const char* text);
    virtual bool SetItemInt(HWND window, int itemId, UINT value, bool isSigned);
    virtual bool CanPrint() { return false; }
    virtual bool Print() { return false; }
    virtual bool CanCopy() { return false; }
    virtual bool CanPaste() { return false; }
    virtual bool Copy() { return false; }
    virtual bool Paste() { return false; }
    virtual bool Delete() { return false; }
    virtual bool Cut() { return false; }
    virtual void SelectAll() {}

    HWND GetHwnd() const { return m_hWnd; }
    int GetLastHeight() const { return m_nLastHeight; }
    void SetMinHeight(int height) { m_nMinHeight = height; }
    const char* GetCaption() const { return m_szCaption; }

    // The dialog procedure every template page shares.
    static INT_PTR CALLBACK SharedDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    // The page's sizes and window, which the details panel reads.
    HWND m_hWnd = nullptr;
    char m_szCaption[128] = {};
    int m_nWidth = 0;
    int m_nMinHeight = 0;
    int m_nLastHeight = 0;

protected:
    // Invalidates the panel background behind a control before it changes.
    void InvalidateBehindItem(HWND window, int itemId);
};
