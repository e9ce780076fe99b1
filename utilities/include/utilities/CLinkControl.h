// Turns a static text control of a dialog into a hyperlink: the control is
// subclassed and paints its text underlined in a colour; the dialog asks
// MouseOver on a click and opens the link with OpenLink.
#pragma once

#include "platform/win32/winuser.h"

class CLinkControl
{
public:
    CLinkControl();
    ~CLinkControl();
    CLinkControl(const CLinkControl&) = delete;
    CLinkControl& operator=(const CLinkControl&) = delete;

    // Always 1. Text up to 511 characters, link up to 2047.
    int SubClass(HWND control, char* text, char* link, unsigned long colour);
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Non-zero when the point (dialog client coordinates) lies over the link.
    int MouseOver(HWND dialog, POINT point);
    char* GetLink();
    RECT GetLastHitRect();
    // Opens the link in the desktop's handler (xdg-open with an argument
    // vector); only http, https and mailto addresses are opened.
    bool OpenLink(HWND owner);
    void Restore();

private:
    static LRESULT StaticWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Steps shared by painting and SubClass: font, colours, measuring and placing.
    void Layout(HDC dc, SIZE& textSize);

    char m_text[512];
    char m_link[2048];
    WNDPROC m_savedProc = nullptr;
    HWND m_hWnd = nullptr;
    RECT m_hitRect{0, 0, 0, 0};
    COLORREF m_colour = 0;
};
