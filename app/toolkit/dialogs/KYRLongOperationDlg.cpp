#include "dialogs/KYRLongOperationDlg.h"

#include "dialogs/GuiProgress.h"

#include "platform/win32/winuser.h"
#include "platform/winsync.h"

#include <cstdio>
#include <cstring>

namespace
{
std::uint64_t gLastPump = 0;
bool gPumpStarted = false;
bool gPumping = false;
int gPumpCount = 0;
}

KYRLongOperationDlg::KYRLongOperationDlg() : KYRGuiDialog(false, false, "mdgeneric", kLongOperationTemplate, "LongOpDialog") {}

int KYRLongOperationDlg::NumMessagePumps() { return gPumpCount; }

void KYRLongOperationDlg::SetTitle(const char* text)
{
    std::strncpy(m_titleText, text != nullptr ? text : "", sizeof m_titleText - 1);
    KYRGuiDialog::SetTitle(m_titleText);
    m_updatePending = true;
    if (!m_useTimerToUpdate)
        UpdateProgressInfo();
}

void KYRLongOperationDlg::UpdateProgressInfo()
{
    SetControlText(kLongOperationTextId, m_progressText);
    char percent[32];
    std::snprintf(percent, sizeof percent, "%d%%",
                  m_maxProgress > 0 ? static_cast<int>(static_cast<long long>(m_progress) * 100 / m_maxProgress) : 0);
    SetControlText(kLongOperationPercentId, percent);
    if (auto* bar = dynamic_cast<GuiProgress*>(GetControl(kLongOperationProgressId)))
    {
        bar->SetRange(0, m_maxProgress);
        bar->SetPercent(m_progress);
    }
    m_updatePending = false;
    if (m_useTimerToUpdate || gPumping)
        return;
    const std::uint64_t now = GetTickCount64();
    if (gPumpStarted && now - gLastPump < 40)
        return;
    gPumpStarted = true;
    gLastPump = now;
    gPumping = true;
    ++gPumpCount;
    juce::MessageManager::getInstance()->runDispatchLoopUntil(3);
    gPumping = false;
}

bool KYRLongOperationDlg::InitRezGuiControls(int, int)
{
    SetTitle(m_titleText);
    SetControlTextByKey(kLongOperationCancelId, "Cancel", 256);
    if (auto* bar = dynamic_cast<GuiProgress*>(GetControl(kLongOperationProgressId)))
        bar->SetRange(0, m_maxProgress);
    if (m_useTimerToUpdate)
        StartTimer(kLongOperationTimerId, 100);
    return true;
}

void KYRLongOperationDlg::OnTimer(int timerId)
{
    if (timerId == kLongOperationTimerId)
        UpdateProgressInfo();
}

bool KYRLongOperationDlg::OnClose()
{
    m_userPushedCancel = true;
    return true;
}

void KYRLongOperationDlg::HandleNotification(int message, void* data, Observable* from)
{
    KYRGuiDialog::HandleNotification(message, data, from);
    if (message == kGuiButtonPressed &&
        static_cast<int>(reinterpret_cast<std::intptr_t>(data)) == kLongOperationCancelId)
    {
        m_userPushedCancel = true;
        DestroyWindow();
    }
}
