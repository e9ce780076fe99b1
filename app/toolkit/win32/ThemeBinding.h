// Run-time binding of the visual-style library "UxTheme.dll": each call goes
// to the library's entry point when it loads and has it, else to a fallback,
// so the program runs where visual styles are missing (as here, always).
#pragma once

#include "platform/win32/winuser.h"

using HTHEME = void*;

// Holds one theme handle (null when closed).
struct TThemeHandle
{
    HTHEME theme = nullptr;
};

// Closes the holder's handle first; true when it then holds a new one.
bool OpenThemeData(TThemeHandle* holder, HWND window, const wchar_t* classList);
void CloseThemeData(TThemeHandle* holder);
// E_FAIL without the library.
HRESULT DrawThemeBackground(TThemeHandle* holder, HDC dc, int part, int state, const RECT* rect, const RECT* clip);
// GetSysColor(index) without the library.
COLORREF GetThemeSysColor(TThemeHandle* holder, int index);
// False without the library.
bool IsAppThemed();

// The binding's process-wide state, for diagnostics.
struct TThemeBindingState
{
    HMODULE module = nullptr;
    bool loadTried = false;
    int loadAttempts = 0;
};
const TThemeBindingState& ThemeBindingState();

// Push-button theme part and states.
constexpr int BP_PUSHBUTTON = 1;
constexpr int PBS_NORMAL = 1;
constexpr int PBS_HOT = 2;
constexpr int PBS_PRESSED = 3;
constexpr int PBS_DISABLED = 4;
constexpr int PBS_DEFAULTED = 5;
