#include "CDeluxeMessageBox.h"

#include "CSkinnedButton.h"

#include "imagetools/CImage.h"
#include "platform/win32/mmsystem.h"
#include "uiassets/UiAssetsIds.h"
#include "uiassets/uiassets.h"
#include "utilities/SystemInfo.h"
#include "utilities/TextHelpers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
constexpr int kButtonIds[4] = {IDOK, IDCANCEL, IDYES, IDNO};
constexpr const char* kCaptionKeys[4] = {"guitools: msgbox OK", "guitools: msgbox cancel", "guitools: msgbox yes",
                                         "guitools: msgbox no"};

void CopyText(char* out, size_t size, const char* text)
{
    std::snprintf(out, size, "%s", text ? text : "");
}

RECT RectIn(HWND window)
{
    return pvtk::GetWindowCoordsRelativeToParent(window);
}

int WidthOf(HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    return r.right - r.left;
}

int HeightOf(HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    return r.bottom - r.top;
}

void MoveTo(HWND window, int x, int y)
{
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL DisableOne(HWND window, LPARAM param)
{
    auto* list = reinterpret_cast<std::pair<HWND, CDynArray<HWND>*>*>(param);
    if (window != list->first && IsWindowEnabled(window))
    {
        EnableWindow(window, FALSE);
        list->second->Add(window);
    }
    return TRUE;
}
}

void SetMessageBoxTexture(const pvtk::SkinElement& element)
{
    pvtk::MessageBoxElement() = element;
}

CDeluxeMessageBox::CDeluxeMessageBox() = default;

CDeluxeMessageBox::~CDeluxeMessageBox()
{
    EnableDisabledWindows();
    delete m_player;
    m_player = nullptr;
    for (auto*& button : m_buttons)
    {
        delete button;
        button = nullptr;
    }
}

int CDeluxeMessageBox::ButtonIndex(int buttonId) const
{
    for (int i = 0; i < 4; ++i)
        if (kButtonIds[i] == buttonId)
            return i;
    return -1;
}

CSkinnedButton* CDeluxeMessageBox::Button(int buttonId) const
{
    const int i = ButtonIndex(buttonId);
    return i < 0 ? nullptr : m_buttons[i];
}

void CDeluxeMessageBox::SetCheckBoxText(const char* text)
{
    CopyText(m_checkBoxText, sizeof m_checkBoxText, text);
}

void CDeluxeMessageBox::SetButtonCaption(int buttonId, const char* caption)
{
    const int i = ButtonIndex(buttonId);
    if (i >= 0)
        CopyText(m_customCaption[i], sizeof m_customCaption[i], caption);
}

void CDeluxeMessageBox::SetButtonPicture(int buttonId, int resourceId, HINSTANCE module)
{
    const int i = ButtonIndex(buttonId);
    if (i < 0)
        return;
    m_customPicture[i] = resourceId;
    m_customModule[i] = module;
}

void CDeluxeMessageBox::SetPromotion(bool on, const char* sourceFile, const char* startScript)
{
    m_promotion = on;
    CopyText(m_promotionSource, sizeof m_promotionSource, sourceFile);
    CopyText(m_promotionScript, sizeof m_promotionScript, startScript);
}

void CDeluxeMessageBox::EnableDisabledWindows()
{
    for (std::uint32_t i = 0; i < m_disabledWindows.GetCount(); ++i)
        if (IsWindow(m_disabledWindows[i]))
            EnableWindow(m_disabledWindows[i], TRUE);
    m_disabledWindows.Reset();
}

int CDeluxeMessageBox::Show(HWND parent, const char* text, std::uint32_t flags, const char* caption, bool dontAsk)
{
    m_dontAsk = dontAsk;
    m_flags = flags;
    m_type = static_cast<std::int32_t>(flags & 0xF);
    m_result = -1;
    m_closed = false;
    if (m_interpretEscapes)
        ParseCarriageReturns(text ? text : "", m_text, sizeof m_text);
    else
        CopyText(m_text, sizeof m_text, text);
    CopyText(m_caption, sizeof m_caption, caption);

    DWORD sound = 0;
    if (flags & kMsgBoxSoundDefault)
        sound = SND_ALIAS_SYSTEMDEFAULT;
    else if (flags & kMsgBoxSoundAsterisk)
        sound = SND_ALIAS_SYSTEMASTERISK;
    else if (flags & kMsgBoxSoundQuestion)
        sound = SND_ALIAS_SYSTEMQUESTION;
    else if (flags & kMsgBoxSoundExclamation)
        sound = SND_ALIAS_SYSTEMEXCLAMATION;
    else if (flags & kMsgBoxSoundHand)
        sound = SND_ALIAS_SYSTEMHAND;
    if (sound)
        PlaySoundA(reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(sound)), nullptr, SND_ALIAS_ID | SND_ASYNC);

    DoModal(GUIResourceInstance(), parent, IDD_MESSAGE_BOX, nullptr, 1, false);
    return m_result;
}

INT_PTR CDeluxeMessageBox::DlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_INITDIALOG:
        OnInitDialogBox(window);
        return CBaseDialog::DlgProc(window, message, wParam, lParam);
    case WM_COMMAND:
    {
        const int id = LOWORD(wParam);
        if (ButtonIndex(id) < 0)
            break;
        m_dontAsk = (SendDlgItemMessageA(window, IDC_MSGBOX_DONT_ASK, BM_GETSTATE, 0, 0) & 1) != 0;
        m_result = id;
        EnableDisabledWindows();
        m_closed = true;
        EndDialog(window, id);
        return 0;
    }
    case WM_CLOSE:
        if (m_closed)
            break;
        m_result = m_type == 4 ? IDNO : m_type == 0 ? IDOK : IDCANCEL;
        m_dontAsk = false;
        EnableDisabledWindows();
        EndDialog(window, IDCANCEL);
        m_closed = true;
        return 0;
    case WM_DRAWITEM:
        if (ButtonIndex(static_cast<int>(wParam)) >= 0)
        {
            CSkinnedButton* button = Button(static_cast<int>(wParam));
            return button ? button->DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam)) : 0;
        }
        break;
    case WM_DESTROY:
        m_icon = nullptr;
        break;
    case WM_NOTIFYFORMAT:
        return NFR_ANSI;
    default:
        break;
    }
    return CBaseDialog::DlgProc(window, message, wParam, lParam);
}

void CDeluxeMessageBox::OnInitDialogBox(HWND window)
{
    m_dialog = window;
    RECT client{};
    GetClientRect(window, &client);
    const SIZE clientSize{client.right - client.left, client.bottom - client.top};

    // Background from the program-wide element (a plain colour on old systems).
    pvtk::SkinElement element = pvtk::MessageBoxElement();
    if (GetWindowsSystemVersion(nullptr) < 5)
    {
        COLORREF colour = element.colour;
        if (element.kind == pvtk::SkinElement::kGradient && element.layers.GetCount() > 0 && element.layers[0])
        {
            const TColorGradientProperties& g = element.layers[0]->gradient;
            auto mean = [&](int shift) {
                return ((((g.startColour >> shift) & 0xFF) + ((g.endColour >> shift) & 0xFF)) / 2) << shift;
            };
            colour = static_cast<COLORREF>(mean(0) | mean(8) | mean(16));
        }
        element = pvtk::SkinElement();
        element.kind = pvtk::SkinElement::kSolidColour;
        element.colour = colour;
    }
    auto* background = new CImage();
    if (!element.RenderToImage(*background, &clientSize, GUIResourceInstance()))
    {
        delete background;
        background = nullptr;
    }
    delete m_picture;
    m_picture = background;

    HWND parent = GetParent(window);
    pvtk::CenterWindow(window, parent, true, true, false, false);
    SetWindowTextA(window, m_caption);

    // Texts.
    char text[260];
    if (m_checkBoxText[0])
        CopyText(text, sizeof text, m_checkBoxText);
    else
        pvtk::LoadGuiString("guitools: msgbox dont ask", text, sizeof text);
    SetDlgItemTextA(window, IDC_MSGBOX_DONT_ASK, text);
    if (!m_promotion)
        SetDlgItemTextA(window, IDC_MSGBOX_TEXT, m_text);

    // Skinned picture buttons.
    for (int i = 0; i < 4; ++i)
    {
        TSkinnedButtonDesc d;
        if (m_customCaption[i][0])
            CopyText(d.caption, sizeof d.caption, m_customCaption[i]);
        else if (i == 0 && !pvtk::HasGuiString(kCaptionKeys[0]))
            CopyText(d.caption, sizeof d.caption, "OK");
        else
            pvtk::LoadGuiString(kCaptionKeys[i], d.caption, sizeof d.caption);
        if (m_customPicture[i] && m_customModule[i])
        {
            d.pictureModule = m_customModule[i];
            d.pictureId = m_customPicture[i];
        }
        else
        {
            d.pictureModule = GUIResourceInstance();
            if (i == 0 || i == 2)
                d.pictureId = IDB_OK;
            else if (i == 3)
                d.pictureId = IDB_CANCEL;
            else
                d.pictureId = (m_type & 3) != 0 ? IDB_CANCEL_ALT : IDB_CANCEL;
        }
        d.layout = 0;
        d.alignment = 1;
        d.window = GetDlgItem(window, kButtonIds[i]);
        d.pictureDepth = 24;
        d.useTheme = true;
        d.look = 0;
        if (m_buttons[i] == nullptr)
            m_buttons[i] = new CSkinnedButton();
        m_buttons[i]->Attach(d);
        m_buttons[i]->FitToContent(m_customCaption[i][0] != 0, true);
    }

    // The text's size.
    HWND textControl = GetDlgItem(window, IDC_MSGBOX_TEXT);
    HWND iconControl = GetDlgItem(window, IDC_MSGBOX_ICON);
    HWND checkBox = GetDlgItem(window, IDC_MSGBOX_DONT_ASK);
    int growth = 0, widthGrowth = 0;
    if (!m_promotion && textControl)
    {
        RECT initial{};
        GetClientRect(textControl, &initial);
        NONCLIENTMETRICSA metrics{};
        metrics.cbSize = sizeof metrics;
        SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
        HFONT font = CreateFontIndirectA(&metrics.lfMessageFont);
        HDC dc = GetDC(textControl);
        HGDIOBJ old = SelectObject(dc, font);
        RECT measured = initial;
        DrawTextA(dc, m_text, -1, &measured, DT_CALCRECT | DT_WORDBREAK);
        SelectObject(dc, old);
        ReleaseDC(textControl, dc);
        DeleteObject(font);
        const int height = std::max<int>(measured.bottom - measured.top, 2 * HeightOf(iconControl));
        growth = height - (initial.bottom - initial.top);
        widthGrowth = (measured.right - measured.left) - (initial.right - initial.left);
        SetWindowPos(textControl, nullptr, 0, 0, measured.right - measured.left, height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    // Check box, and the dialog's size.
    GetClientRect(window, &client);
    const int C = client.right - client.left;
    int lost = 0;
    if (m_flags & kMsgBoxDontAskCheckBox)
    {
        const RECT r = RectIn(checkBox);
        MoveTo(checkBox, r.left, r.top + growth);
    }
    else
    {
        ShowWindow(checkBox, SW_HIDE);
        lost = HeightOf(checkBox);
    }
    RECT outer{};
    GetWindowRect(window, &outer);
    SetWindowPos(window, nullptr, 0, 0, (outer.right - outer.left) + std::max(0, widthGrowth),
                 (outer.bottom - outer.top) + growth - lost, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

    // Icon.
    LPCSTR iconName = nullptr;
    if ((m_flags & 0x30) == 0x30)
        iconName = IDI_WARNING;
    else if (m_flags & 0x40)
        iconName = IDI_INFORMATION;
    else if (m_flags & 0x20)
        iconName = IDI_QUESTION;
    else if (m_flags & 0x10)
        iconName = IDI_WARNING;
    if (iconName)
    {
        m_icon = LoadIconA(nullptr, iconName);
        SendMessageA(iconControl, STM_SETICON, reinterpret_cast<WPARAM>(m_icon), 0);
    }

    // Buttons by type.
    HWND ok = GetDlgItem(window, IDOK), cancel = GetDlgItem(window, IDCANCEL);
    HWND yes = GetDlgItem(window, IDYES), no = GetDlgItem(window, IDNO);
    auto gapFor = [&](int total, int n, HWND first) {
        return std::min(std::max(0, (C - total) / n), (WidthOf(first) + 1) / 6);
    };
    switch (m_type)
    {
    case 1:
    {
        ShowWindow(yes, SW_HIDE);
        ShowWindow(no, SW_HIDE);
        SetFocus(ok);
        const int total = 2 * WidthOf(ok) + 2;
        const int gap = gapFor(total, 3, ok);
        const int x = std::max(0, (C - gap - total) / 2);
        MoveTo(ok, x, RectIn(ok).top);
        MoveTo(cancel, x + WidthOf(ok) + gap + 1, RectIn(cancel).top);
        break;
    }
    case 4:
    {
        ShowWindow(cancel, SW_HIDE);
        ShowWindow(ok, SW_HIDE); // a Yes/No box offers no OK
        const int total = WidthOf(yes) + WidthOf(no) + 2;
        const int gap = gapFor(total, 3, yes);
        const int x = std::max(0, (C - gap - total) / 2);
        MoveTo(yes, x, RectIn(yes).top);
        MoveTo(no, x + WidthOf(yes) + gap + 1, RectIn(no).top);
        SetFocus(yes);
        break;
    }
    case 3:
    {
        ShowWindow(ok, SW_HIDE); // nor does a Yes/No/Cancel box
        const int total = WidthOf(yes) + WidthOf(no) + WidthOf(cancel) + 3;
        const int gap = gapFor(total, 4, yes);
        const int x = std::max(0, (C - 2 * gap - total) / 2);
        MoveTo(yes, x, RectIn(yes).top);
        const int noX = RectIn(yes).right + gap + 1;
        MoveTo(no, noX, RectIn(no).top);
        MoveTo(cancel, RectIn(no).right + gap + 1, RectIn(cancel).top);
        SetFocus(yes);
        break;
    }
    default:
        ShowWindow(yes, SW_HIDE);
        ShowWindow(no, SW_HIDE);
        ShowWindow(cancel, SW_HIDE);
        SetFocus(ok);
        MoveTo(ok, std::max(0, (C - WidthOf(ok) - 1) / 2), RectIn(ok).top);
        break;
    }
    for (HWND button : {ok, cancel, yes, no})
    {
        const RECT r = RectIn(button);
        MoveTo(button, r.left, r.top + growth);
    }

    // Promotion panel.
    if (m_promotion)
    {
        if (m_player == nullptr)
            m_player = pvtk::CreatePromoPlayer();
        if (m_player == nullptr)
            return;
        if (!(m_flags & kMsgBoxDontAskCheckBox))
            ShowWindow(checkBox, SW_HIDE);
        SetWindowLongPtrA(textControl, GWL_EXSTYLE, GetWindowLongPtrA(textControl, GWL_EXSTYLE) | WS_EX_CLIENTEDGE);
        SetWindowPos(textControl, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        m_player->SetWindow(textControl);
        m_player->SetSourceFile(m_promotionSource);
        m_player->SetStartScriptName(m_promotionScript);
        m_player->Go();
    }

    FreeControlBrushes();
    SetForegroundWindow(window);
    SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (parent == nullptr)
    {
        std::pair<HWND, CDynArray<HWND>*> list{window, &m_disabledWindows};
        EnumThreadWindows(GetCurrentThreadId(), &DisableOne, reinterpret_cast<LPARAM>(&list));
    }
}
