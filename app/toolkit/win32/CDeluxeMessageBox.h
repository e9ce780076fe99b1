// The program's own message box: a dialog from the resource library with
// skinned picture buttons, texts from the language file, an optional check
// box by which the user asks not to be asked again, a system sound, and an
// optional promotion panel.
#pragma once

#include "CBaseDialog.h"
#include "ToolkitServices.h"

#include <cstdint>

class CSkinnedButton;

// The box's own flag bits beside the message-box style bits.
constexpr std::uint32_t kMsgBoxDontAskCheckBox = 0x10000;
constexpr std::uint32_t kMsgBoxSoundDefault = 0x20000;
constexpr std::uint32_t kMsgBoxSoundAsterisk = 0x40000;
constexpr std::uint32_t kMsgBoxSoundQuestion = 0x80000;
constexpr std::uint32_t kMsgBoxSoundExclamation = 0x100000;
constexpr std::uint32_t kMsgBoxSoundHand = 0x200000;

class CDeluxeMessageBox : public CBaseDialog
{
public:
    CDeluxeMessageBox();
    ~CDeluxeMessageBox() override;

    // IDOK, IDCANCEL, IDYES or IDNO.
    int Show(HWND parent, const char* text, std::uint32_t flags, const char* caption, bool dontAsk);
    bool GetDontAsk() const { return m_dontAsk; }
    INT_PTR DlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    // Optional settings, made before Show.
    void SetCheckBoxText(const char* text);
    // For IDOK, IDCANCEL, IDYES or IDNO: a caption and a picture (bitmap id in module).
    void SetButtonCaption(int buttonId, const char* caption);
    void SetButtonPicture(int buttonId, int resourceId, HINSTANCE module);
    void SetInterpretEscapes(bool on) { m_interpretEscapes = on; }
    void SetPromotion(bool on, const char* sourceFile, const char* startScript);

    // The skinned button of IDOK, IDCANCEL, IDYES or IDNO (null before the box was shown).
    CSkinnedButton* Button(int buttonId) const;
    int GetResult() const { return m_result; }

private:
    void OnInitDialogBox(HWND window);
    void EnableDisabledWindows();
    int ButtonIndex(int buttonId) const;

    HICON m_icon = nullptr;
    bool m_dontAsk = false;
    std::uint32_t m_flags = 0;
    char m_text[1024] = {};
    char m_caption[260] = {};
    char m_checkBoxText[260] = {};
    bool m_promotion = false;
    char m_promotionSource[260] = {};
    char m_promotionScript[260] = {};
    pvtk::PromoPlayer* m_player = nullptr;
    std::int32_t m_result = -1;
    CSkinnedButton* m_buttons[4] = {}; // OK, Cancel, Yes, No
    bool m_interpretEscapes = true;
    std::int32_t m_customPicture[4] = {};
    HINSTANCE m_customModule[4] = {};
    char m_customCaption[4][256] = {};
    CDynArray<HWND> m_disabledWindows{8};
    bool m_closed = false;
    std::int32_t m_type = 0;
};

// Copies the element into the program-wide message-box background element.
void SetMessageBoxTexture(const pvtk::SkinElement& element);
