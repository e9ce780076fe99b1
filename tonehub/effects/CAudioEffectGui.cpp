// The effect's editor as a top-level window (through the window layer).
#include "tonehub/effects/CAudioEffect.h"

#include "platform/win32/winuser.h"

void CAudioEffect::ForceGui(HWND parent)
{
    HWND window = ShowGUI(parent);
    if (window == nullptr)
        return;
    SetParent(window, nullptr);
    SetWindowLongA(window, GWL_EXSTYLE, 0x308);      // topmost, window edge, client edge
    SetWindowLongA(window, GWL_STYLE, 0x04CF0000);   // clip siblings, overlapped window
    ShowWindow(window, SW_SHOW);
}
