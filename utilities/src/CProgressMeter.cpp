#include "utilities/CProgressMeter.h"

#include "utilities/WindowHelpers.h"

#include "UtilitiesModule.h"
#include "UtilitiesResources.h"

#include "platform/win32/commctrl.h"

#include <atomic>

namespace
{
std::atomic<int> gAborted{0};

INT_PTR ProgressMeterProc(HWND, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL)
        gAborted = 1;
    return 0;
}
}

CProgressMeter::CProgressMeter() = default;

CProgressMeter::~CProgressMeter()
{
    Hide();
}

int CProgressMeter::Show(HWND parent, int range, char* title)
{
    // A second Show would otherwise leave the first window up and unreachable.
    Hide();
    gAborted = 0;
    m_hWnd = CreateDialogParamA(ut::detail::UtilitiesModule(), MAKEINTRESOURCEA(IDD_UT_PROGRESSMETER), parent,
                                ProgressMeterProc, 0);
    if (m_hWnd == nullptr)
        return 0;
    // The full 32-bit range: a 16-bit one would wrap above 65535.
    SendDlgItemMessageA(m_hWnd, IDC_UT_METER_BAR, PBM_SETRANGE32, 0, range);
    SendDlgItemMessageA(m_hWnd, IDC_UT_METER_BAR, PBM_SETPOS, 0, 0);
    SetWindowTextA(m_hWnd, title ? title : "");
    CenterWindow(m_hWnd, parent, true, true, false, false);
    ShowWindow(m_hWnd, SW_SHOW);
    m_parent = parent;
    return 1;
}

void CProgressMeter::SetProgress(int position)
{
    if (m_hWnd == nullptr)
        return;
    SendDlgItemMessageA(m_hWnd, IDC_UT_METER_BAR, PBM_SETPOS, static_cast<WPARAM>(position), 0);
    MSG msg;
    for (int i = 0; i < 2 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i)
    {
        if (m_hWnd != nullptr && IsDialogMessageA(m_hWnd, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

void CProgressMeter::Hide()
{
    if (m_hWnd == nullptr)
        return;
    HWND window = m_hWnd;
    m_hWnd = nullptr;
    ShowWindow(window, SW_HIDE);
    DestroyWindow(window);
}

int CProgressMeter::IsVisible()
{
    return m_hWnd != nullptr ? 1 : 0;
}

int CProgressMeter::UserAborted()
{
    return gAborted.load();
}
