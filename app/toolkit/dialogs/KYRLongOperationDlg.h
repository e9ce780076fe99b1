// The modeless dialog that work running on the message thread shows while it
// lasts: a title, a line of progress text, a percentage, a progress bar and a
// Cancel button (template 28444 of the program's resources). The work writes
// the progress fields, calls UpdateProgressInfo and polls m_userPushedCancel;
// each update runs the message loop for a few milliseconds (at most once per
// 40 ms, never nested) so that the interface stays alive.
#pragma once

#include "dialogs/KYRGuiDialog.h"

constexpr int kLongOperationTemplate = 28444;
constexpr int kLongOperationCancelId = 2;
constexpr int kLongOperationProgressId = 1256;
constexpr int kLongOperationTextId = 1824;
constexpr int kLongOperationPercentId = 1825;
constexpr int kLongOperationTimerId = 0x497CFEEB;

class KYRLongOperationDlg : public KYRGuiDialog
{
public:
    KYRLongOperationDlg();

    void SetTitle(const char* text);
    void UpdateProgressInfo();
    bool InitRezGuiControls(int width, int height) override;
    void OnTimer(int timerId) override;
    bool OnClose() override;
    void HandleNotification(int message, void* data, Observable* from) override;

    // How often the message loop has been run by updates (process-wide).
    static int NumMessagePumps();

    // Written by the owner.
    bool m_userPushedCancel = false;
    int m_maxProgress = 100;
    int m_progress = 0;
    char m_progressText[512] = {};
    bool m_updatePending = true;
    bool m_useTimerToUpdate = false;

private:
    char m_titleText[512] = {};
};
