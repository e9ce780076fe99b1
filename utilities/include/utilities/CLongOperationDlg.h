// The modeless progress dialog shown during long operations: a title, a line
// of text, a bar with a percentage and a Cancel button, updated at once or
// from a 100-millisecond timer.
//
// The window lives on the message thread. Callers on other threads (the sound
// engine's workers) may use every operation: Go and End are carried over to
// the message thread and wait for it, the setters record the state and post
// the update, and UserPushedCancel reads a flag.
#pragma once

#include "platform/win32/winuser.h"

#include <atomic>
#include <mutex>

class CLongOperationDlg
{
public:
    CLongOperationDlg();
    virtual ~CLongOperationDlg();
    CLongOperationDlg(const CLongOperationDlg&) = delete;
    CLongOperationDlg& operator=(const CLongOperationDlg&) = delete;

    // Shows dialog 258 of this library over parent (the instance is not used).
    bool Go(HINSTANCE instance, HWND parent);
    // The title is applied when the dialog is made: set it before Go.
    void SetTitle(char* title);
    void SetProgressText(char* text);
    // At least 1.
    void SetMaxProgress(int maximum);
    // Kept at or below the maximum.
    void SetProgress(int progress);
    int CurProgress();
    // Takes effect at the next Go.
    void UseTimerToUpdate(bool useTimer);
    // Writes text, percentage and bar into the dialog.
    void UpdateProgressInfo(HWND dialog);
    bool Showing();
    bool UserPushedCancel();
    void ClearCancelButton();
    void End();
    virtual unsigned long DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

    // progress x 100 / maximum, computed in 64 bits; 0 for a maximum below 1.
    static int PercentOf(long long progress, long long maximum);

private:
    static INT_PTR StaticDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    // Shows the new state now (message thread) or posts it to the dialog.
    void Refresh();
    bool GoOnMessageThread(HWND parent);
    void EndOnMessageThread();

    std::atomic<bool> m_pushedCancel{false};
    std::atomic<int> m_maximum{100};
    std::atomic<int> m_progress{0};
    char m_title[512];
    char m_progressText[512];
    std::atomic<bool> m_updatePending{true};
    std::atomic<bool> m_useTimer{false};
    std::atomic<bool> m_timerRunning{false};
    std::atomic<bool> m_updatePosted{false};
    std::atomic<HWND> m_hDlg{nullptr};
    std::mutex m_textLock; // guards the two texts
};
