#include "utilities/CLongOperationDlg.h"

#include "utilities/LanguageStrings.h"
#include "utilities/WindowHelpers.h"

#include "UtilitiesModule.h"
#include "UtilitiesResources.h"

#include "platform/win32/commctrl.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <functional>

namespace
{
constexpr UINT_PTR kUpdateTimer = 12392;
// Posted by setters called on other threads.
constexpr UINT kPostedUpdate = WM_APP + 0x1392;

bool OnMessageThread()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm == nullptr || mm->isThisTheMessageThread();
}

void CallOnMessageThread(const std::function<void()>& fn)
{
    if (OnMessageThread())
    {
        fn();
        return;
    }
    juce::MessageManager::getInstance()->callFunctionOnMessageThread(
        [](void* p) -> void* {
            (*static_cast<const std::function<void()>*>(p))();
            return nullptr;
        },
        const_cast<std::function<void()>*>(&fn));
}

void CopyLimited(char (&target)[512], const char* source)
{
    std::snprintf(target, sizeof target, "%s", source ? source : "");
}
}

CLongOperationDlg::CLongOperationDlg()
{
    m_title[0] = 0;
    m_progressText[0] = 0;
}

CLongOperationDlg::~CLongOperationDlg()
{
    End();
}

int CLongOperationDlg::PercentOf(long long progress, long long maximum)
{
    if (maximum < 1)
        return 0;
    return static_cast<int>(progress * 100 / maximum);
}

bool CLongOperationDlg::Go(HINSTANCE, HWND parent)
{
    bool shown = false;
    CallOnMessageThread([&] { shown = GoOnMessageThread(parent); });
    return shown;
}

bool CLongOperationDlg::GoOnMessageThread(HWND parent)
{
    EndOnMessageThread();
    m_pushedCancel = false;
    m_progress = 0;
    HWND dialog = CreateDialogParamA(ut::detail::UtilitiesModule(), MAKEINTRESOURCEA(IDD_UT_LONGOPERATION), parent,
                                     StaticDlgProc, reinterpret_cast<LPARAM>(this));
    if (dialog == nullptr)
        return false;
    m_hDlg = dialog;
    ShowWindow(dialog, SW_SHOW);
    return true;
}

void CLongOperationDlg::SetTitle(char* title)
{
    {
        std::lock_guard<std::mutex> lock(m_textLock);
        CopyLimited(m_title, title);
    }
    m_updatePending = true;
    Refresh();
}

void CLongOperationDlg::SetProgressText(char* text)
{
    {
        std::lock_guard<std::mutex> lock(m_textLock);
        CopyLimited(m_progressText, text);
    }
    m_updatePending = true;
    Refresh();
}

void CLongOperationDlg::SetMaxProgress(int maximum)
{
    m_maximum = maximum;
    m_updatePending = true;
    Refresh();
}

void CLongOperationDlg::SetProgress(int progress)
{
    m_progress = progress < m_maximum.load() ? progress : m_maximum.load();
    m_updatePending = true;
    Refresh();
}

int CLongOperationDlg::CurProgress()
{
    return m_progress;
}

void CLongOperationDlg::UseTimerToUpdate(bool useTimer)
{
    m_useTimer = useTimer;
}

void CLongOperationDlg::Refresh()
{
    // With the timer the window catches up by itself.
    if (m_useTimer && m_timerRunning)
        return;
    HWND dialog = m_hDlg;
    if (dialog == nullptr)
        return;
    if (OnMessageThread())
        UpdateProgressInfo(dialog);
    else if (!m_updatePosted.exchange(true))
        PostMessageA(dialog, kPostedUpdate, 0, 0);
}

void CLongOperationDlg::UpdateProgressInfo(HWND dialog)
{
    if (dialog == nullptr)
        return;
    if (!OnMessageThread())
    {
        CallOnMessageThread([&] { UpdateProgressInfo(dialog); });
        return;
    }
    char text[512];
    {
        std::lock_guard<std::mutex> lock(m_textLock);
        CopyLimited(text, m_progressText);
    }
    const int maximum = m_maximum, progress = m_progress;
    SetDlgItemTextA(dialog, IDC_UT_LONGOP_TEXT, text);
    char percent[32];
    std::snprintf(percent, sizeof percent, "%d%%", PercentOf(progress, maximum));
    SetDlgItemTextA(dialog, IDC_UT_LONGOP_PERCENT, percent);
    SendDlgItemMessageA(dialog, IDC_UT_LONGOP_BAR, PBM_SETPOS, static_cast<WPARAM>(progress), 0);
    // The full 32-bit range: a 16-bit one would wrap above 65535.
    SendDlgItemMessageA(dialog, IDC_UT_LONGOP_BAR, PBM_SETRANGE32, 0, maximum);
    SendDlgItemMessageA(dialog, IDC_UT_LONGOP_BAR, PBM_SETPOS, static_cast<WPARAM>(progress), 0);
    m_updatePending = false;
    if (!m_useTimer)
    {
        // Keeps the dialog painted while the caller keeps this thread busy.
        MSG msg;
        while (IsWindow(dialog) && PeekMessageA(&msg, dialog, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
}

bool CLongOperationDlg::Showing()
{
    HWND dialog = m_hDlg;
    return dialog != nullptr && IsWindow(dialog);
}

bool CLongOperationDlg::UserPushedCancel()
{
    return m_pushedCancel;
}

void CLongOperationDlg::ClearCancelButton()
{
    m_pushedCancel = false;
}

void CLongOperationDlg::End()
{
    if (m_hDlg.load() == nullptr)
        return;
    CallOnMessageThread([this] { EndOnMessageThread(); });
}

void CLongOperationDlg::EndOnMessageThread()
{
    HWND dialog = m_hDlg.exchange(nullptr);
    if (dialog == nullptr)
        return;
    if (m_timerRunning.exchange(false))
        KillTimer(dialog, kUpdateTimer);
    SetWindowLongPtrA(dialog, GWLP_USERDATA, 0);
    DestroyWindow(dialog);
}

INT_PTR CLongOperationDlg::StaticDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG)
        SetWindowLongPtrA(dialog, GWLP_USERDATA, lParam);
    auto* self = reinterpret_cast<CLongOperationDlg*>(GetWindowLongPtrA(dialog, GWLP_USERDATA));
    if (self == nullptr)
        return 0;
    return static_cast<INT_PTR>(self->DlgProc(dialog, message, wParam, lParam));
}

unsigned long CLongOperationDlg::DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message)
    {
    case WM_INITDIALOG:
    {
        m_hDlg = dialog;
        {
            std::lock_guard<std::mutex> lock(m_textLock);
            SetWindowTextA(dialog, m_title);
        }
        char cancel[256];
        MyLoadString("Cancel", cancel, sizeof cancel, GetUtilitiesStringFile());
        SetDlgItemTextA(dialog, IDCANCEL, cancel);
        SendDlgItemMessageA(dialog, IDC_UT_LONGOP_BAR, PBM_SETRANGE32, 0, m_maximum.load());
        SetForegroundWindow(dialog);
        if (m_useTimer)
            m_timerRunning = SetTimer(dialog, kUpdateTimer, 100, nullptr) != 0;
        CenterWindow(dialog, nullptr, true, true, false, false);
        UpdateProgressInfo(dialog);
        break;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDCANCEL)
        {
            m_pushedCancel = true;
            End();
        }
        break;
    case WM_CLOSE:
        End();
        break;
    case WM_TIMER:
        if (wParam == kUpdateTimer && m_updatePending)
            UpdateProgressInfo(dialog);
        break;
    case kPostedUpdate:
        m_updatePosted = false;
        UpdateProgressInfo(dialog);
        break;
    default:
        break;
    }
    return 0;
}
