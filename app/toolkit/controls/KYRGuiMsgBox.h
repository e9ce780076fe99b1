// The skinned message box: a modal dialog with an optional icon, a wrapped
// message, one to three of Yes, OK, No and Cancel and an optional
// do-not-ask-again check box. It takes the Win32 message-box style bits and
// answers IDYES, IDOK, IDNO or IDCANCEL, and sizes itself to its text.
#pragma once

#include "dialogs/KYRGuiDialog.h"

class GuiTextPanel;
class GuiVarWidthButton;
class KYRGuiCheckbox;

constexpr int kMsgBoxYesId = 0x50000000;
constexpr int kMsgBoxOkId = 0x50000001;
constexpr int kMsgBoxNoId = 0x50000002;
constexpr int kMsgBoxCancelId = 0x50000003;
constexpr int kMsgBoxCheckId = 0x50000004;
constexpr unsigned kMsgBoxDontAskStyle = 0x10000;

class KYRGuiMsgBox : public KYRGuiDialog
{
public:
    explicit KYRGuiMsgBox(bool initialCheckState);
    ~KYRGuiMsgBox() override;

    void SetButtonKeys(const char* yesKey, const char* okKey, const char* noKey, const char* cancelKey);
    int ShowModal(HINSTANCE module, HWND owner, const char* title, const char* message, unsigned style);
    bool IsDontAskChecked() const;

    void CreateFrame(int width, int height) override;
    void HandleNotification(int message, void* data, Observable* from) override;

    // The buttons of the set, 0 Yes, 1 OK, 2 No, 3 Cancel (null when absent).
    GuiVarWidthButton* GetAnswerButton(int k) const { return k >= 0 && k < 4 ? m_buttons[k] : nullptr; }
    KYRGuiObject* GetIcon() const { return m_icon; }
    GuiTextPanel* GetBodyText() const { return m_body; }
    KYRGuiCheckbox* GetCheckBox() const { return m_check; }
    int GetResultCode() const { return m_resultCode; }
    // The layout as built: usable width and height, the button row before fitting and the fitting shift.
    int GetUsableWidth() const { return m_usableWidth; }
    int GetUsableHeight() const { return m_usableHeight; }
    int GetRowY() const { return m_rowY; }
    int GetFitShift() const { return m_fitShift; }
    // Answer of a closed box (IDYES ... IDCANCEL) for a result code and button set.
    static int AnswerFor(int resultCode, unsigned style);
    // The buttons (bit k for Yes, OK, No, Cancel) of a set; unknown sets fall back to OK.
    static int ButtonsOfSet(unsigned style);

private:
    GuiVarWidthButton* m_buttons[4] = {};
    KYRGuiObject* m_icon = nullptr;
    GuiTextPanel* m_body = nullptr;
    KYRGuiCheckbox* m_check = nullptr;
    bool m_initialCheck;
    unsigned m_style = 0;
    char m_boxTitle[1024] = {};
    char m_message[4096] = {};
    char m_buttonKeys[4][64] = {};
    int m_resultCode = kMsgBoxCancelId;
    int m_baseWidth = 300;
    int m_baseHeight = 140;
    int m_usableWidth = 0;
    int m_usableHeight = 0;
    int m_rowY = 0;
    int m_fitShift = 0;
};
