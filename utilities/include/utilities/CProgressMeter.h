// A small modeless progress window (bar and Cancel button) for callers that
// work in a loop on the message thread; SetProgress keeps the window alive by
// dispatching a few waiting messages. The aborted flag is shared by all
// meters: Show clears it, the Cancel button of any meter sets it.
#pragma once

#include "platform/win32/winuser.h"

class CProgressMeter
{
public:
    CProgressMeter();
    ~CProgressMeter();
    CProgressMeter(const CProgressMeter&) = delete;
    CProgressMeter& operator=(const CProgressMeter&) = delete;

    // 1 when the window exists. A meter already shown is hidden first.
    int Show(HWND parent, int range, char* title);
    void SetProgress(int position);
    void Hide();
    int IsVisible();
    int UserAborted();

private:
    HWND m_hWnd = nullptr;
    HWND m_parent = nullptr;
};
