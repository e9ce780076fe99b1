// A tooltip window of its own: the owner forwards its mouse messages; once
// the mouse rests for the show delay the owner's callback is asked for the
// text at the cursor, which shows in a small yellow box below the cursor for
// the display time.
#pragma once

#include "platform/win32/winuser.h"

// Asked for the text at a position (owner client coordinates); the text
// buffer holds 2048 bytes. Non-zero shows the tip.
using TToolTipTextCallback = int (*)(void* userData, POINT position, char* text);

class CMyToolTip
{
public:
    CMyToolTip();
    ~CMyToolTip();
    CMyToolTip(const CMyToolTip&) = delete;
    CMyToolTip& operator=(const CMyToolTip&) = delete;

    // 1 on success; 0 when the class or the window cannot be made.
    int Init(HINSTANCE instance, HWND owner, TToolTipTextCallback callback, void* userData, unsigned long showDelay,
             unsigned long displayTime);
    void ForwardMouseMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void ShowToolTip();
    void HideToolTip();
    bool ShowingTipNow();
    void UpdateTipDelayTime(unsigned long showDelay);
    void SetWatchAllMouseMovementsMode(bool watchAll);
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    static constexpr UINT_PTR kShowTimer = 222;
    static constexpr UINT_PTR kHideTimer = 333;

private:
    static LRESULT StaticWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void OnShowTimer();
    void StopTimer(UINT_PTR& timer);

    char m_text[2048];
    HWND m_hWnd = nullptr;
    TToolTipTextCallback m_callback = nullptr;
    void* m_userData = nullptr;
    int m_lastX = 0;
    int m_lastY = 0;
    UINT_PTR m_showTimer = 0;
    unsigned long m_showDelay = 0;
    UINT_PTR m_hideTimer = 0;
    unsigned long m_displayTime = 0;
    HFONT m_font = nullptr;
    HBRUSH m_brush = nullptr;
    HWND m_owner = nullptr;
    bool m_watchAll = true;
};
