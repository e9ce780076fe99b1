// The plain Win32 window object: a window whose messages arrive as calls of
// virtual operations, one per message, each with a neutral default. The object
// does not own its window; a window finds its object through the live-window
// registry id kept in its user data.
#pragma once

#include "platform/win32/commctrl.h"
#include "platform/win32/winuser.h"

#include <cstdint>

class CWindowBase
{
public:
    CWindowBase();
    virtual ~CWindowBase();
    CWindowBase(const CWindowBase&) = delete;
    CWindowBase& operator=(const CWindowBase&) = delete;

    // Window classes served by the class procedures (style CS_HREDRAW |
    // CS_VREDRAW | CS_DBLCLKS, background colour index + 1). 0 on failure.
    static ATOM RegisterWindowClass(HINSTANCE instance, const char* className, HICON icon, int colourIndex,
                                    int menuId, HCURSOR cursor, HICON smallIcon);
    static ATOM RegisterWindowClassW(HINSTANCE instance, const wchar_t* className, HICON icon, int colourIndex,
                                     int menuId, HCURSOR cursor, HICON smallIcon);
    static LRESULT StaticWndProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT StaticWndProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    // Creates the window with this object as creation parameter; the handle or null.
    HWND Create(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y, int width,
                int height, HWND parent, HMENU menu, HINSTANCE instance);
    HWND CreateW(DWORD exStyle, const wchar_t* className, const wchar_t* title, DWORD style, int x, int y,
                 int width, int height, HWND parent, HMENU menu, HINSTANCE instance);

    // Slots 1 to 57. Handled-style operations: non-zero means handled (the
    // message result is then 0). Result-style ones give the message result.
    virtual bool Hook1() { return false; }
    virtual bool Hook2() { return false; }
    virtual LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL Show();
    virtual int OnActivate(int state, int minimized, LPARAM other) { return 0; }
    virtual int OnChar(WPARAM wParam, LPARAM lParam) { return 0; }
    virtual int OnClose() { return 0; }
    virtual int OnCommand(WPARAM wParam, LPARAM lParam) { return 0; }
    virtual HBRUSH OnCtlColorStatic(HDC dc, HWND control) { return nullptr; }
    virtual HBRUSH OnCtlColorEdit(HDC dc, HWND control) { return nullptr; }
    virtual int OnDestroy() { return 0; }
    virtual int OnDeviceChange(WPARAM wParam, LPARAM lParam) { return 1; }
    virtual int OnDrawItem(std::int32_t controlId, DRAWITEMSTRUCT* item) { return 0; }
    virtual int OnDropFiles(HDROP drop) { return 0; }
    virtual void OnEnterSizeMove() {}
    virtual int OnEraseBkgnd(HDC dc) { return m_eraseFlag; }
    virtual void OnExitSizeMove() {}
    virtual int OnGetDlgCode(MSG* message) { return 0; }
    virtual int OnHScroll(int code, int position, HWND scrollBar) { return 0; }
    virtual int OnInitMenu(HMENU menu) { return 0; }
    virtual int OnKeyDown(WPARAM wParam, LPARAM lParam) { return 0; }
    virtual int OnKeyUp(WPARAM wParam, LPARAM lParam) { return 0; }
    virtual int OnLButtonDblClk(UINT keys, int x, int y) { return 0; }
    virtual int OnLButtonDown(UINT keys, int x, int y) { return 0; }
    virtual int OnLButtonUp(UINT keys, int x, int y) { return 0; }
    virtual int OnKillFocus(HWND gaining) { return 0; }
    virtual int OnMeasureItem(WPARAM wParam, MEASUREITEMSTRUCT* item) { return 0; }
    virtual int OnMouseLeave() { return 0; }
    virtual int OnMouseMove(UINT keys, int x, int y) { return 0; }
    virtual int OnMove(int x, int y) { return 0; }
    virtual int OnNcCreate(HWND window, CREATESTRUCTA* create);
    virtual int OnNcDestroy() { return 0; }
    virtual int OnNcLButtonDown(int hitTest, int x, int y) { return 0; }
    virtual int OnNcLButtonUp(int hitTest, int x, int y) { return 0; }
    virtual int OnNcMouseLeave() { return 0; }
    virtual int OnNcMouseMove(int hitTest, int x, int y) { return 0; }
    virtual int OnNotify(WPARAM wParam, NMHDR* header) { return 0; }
    virtual int OnPaint(HDC dc, RECT* paintRect) { return 0; }
    virtual void OnPaletteChanged(HWND changer) {}
    virtual void Hook40(int, int, int) {}
    virtual void FillParent();
    virtual std::uint32_t OnPowerBroadcast(WPARAM wParam, LPARAM lParam) { return 1; }
    virtual int OnQueryEndSession(LPARAM lParam) { return 1; }
    virtual int OnQueryNewPalette() { return 0; }
    virtual int OnSetFocus(HWND losing) { return 0; }
    virtual int OnRButtonDown(UINT keys, int x, int y) { return 0; }
    virtual int OnRButtonUp(UINT keys, int x, int y) { return 0; }
    virtual void OnSetRedraw(std::int32_t state);
    virtual int OnSize(int type, int width, int height) { return 0; }
    virtual int OnSizing(int edge, RECT* rect) { return 0; }
    virtual void OnSysColorChange() {}
    virtual int OnTimer(UINT_PTR id, LPARAM lParam) { return 0; }
    virtual int OnVScroll(int code, int position, HWND scrollBar) { return 0; }
    virtual void OnAfterPaint(HWND window) {}
    virtual void OnBeforePaint(HWND window) {}
    virtual HWND GetHwnd() { return m_hWnd; }
    virtual void SetHwnd(HWND window) { m_hWnd = window; }

    HINSTANCE GetInstance() const { return m_hInstance; }
    HWND GetParentHandle() const { return m_hParent; }
    std::int32_t GetRegistryId() const { return m_registryId; }
    bool IsWide() const { return m_wide; }
    std::int32_t GetEraseFlag() const { return m_eraseFlag; }
    std::int32_t GetRedrawFlag() const { return m_redraw; }

protected:
    LRESULT DefaultProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) const;

    HINSTANCE m_hInstance = nullptr;
    HWND m_hWnd = nullptr;
    HWND m_hParent = nullptr;
    std::int32_t m_eraseFlag = 1;
    std::int32_t m_redraw = 1;
    std::int32_t m_registryId = 0;
    bool m_wide = false;
};
