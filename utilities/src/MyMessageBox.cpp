#include "utilities/MyMessageBox.h"

#include "utilities/LanguageStrings.h"
#include "utilities/TextHelpers.h"
#include "utilities/WindowHelpers.h"

#include "UtilitiesModule.h"
#include "UtilitiesResources.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
char gMessage[2048];
char gTitle[260];
unsigned gIconNumber = 0;
HICON gIcon = nullptr;
int gDoNotAsk = 1;

// Labels a control with the text of key from the library's string file; a
// key that no file holds keeps the template's text.
void LabelFromKey(HWND dialog, int id, const char* key)
{
    char text[256];
    MyLoadString(key, text, sizeof text, GetUtilitiesStringFile());
    if (std::strcmp(text, key) != 0 || id != IDC_UT_MSG_DONOTASK)
        SetDlgItemTextA(dialog, id, text);
}

int ClientHeight(HWND window)
{
    RECT r{};
    GetClientRect(window, &r);
    return r.bottom - r.top;
}

// Moves a control down by dy, keeping its place in the dialog's client area.
void MoveControlDown(HWND dialog, int id, int dy)
{
    HWND control = GetDlgItem(dialog, id);
    if (control == nullptr)
        return;
    RECT r{};
    GetWindowRect(control, &r);
    POINT p{r.left, r.top};
    ScreenToClient(dialog, &p);
    SetWindowPos(control, nullptr, p.x, p.y + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void LayOut(HWND dialog, unsigned style)
{
    gDoNotAsk = 1;
    CenterWindow(dialog, nullptr, true, true, false, false);
    SetWindowTextA(dialog, gTitle);
    SetDlgItemTextA(dialog, IDC_UT_MSG_TEXT, gMessage);

    LabelFromKey(dialog, IDCANCEL, "Cancel");
    LabelFromKey(dialog, IDYES, "Yes");
    LabelFromKey(dialog, IDNO, "No");

    // The text control takes the height of the wrapped message, at least
    // twice the icon's; the rest of the box moves by the difference.
    HWND textControl = GetDlgItem(dialog, IDC_UT_MSG_TEXT);
    RECT textClient{};
    GetClientRect(textControl, &textClient);
    RECT measured = textClient;
    HDC dc = GetDC(textControl);
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
    DrawTextA(dc, gMessage, -1, &measured, DT_CALCRECT | DT_WORDBREAK | DT_LEFT | DT_NOPREFIX);
    SelectObject(dc, oldFont);
    ReleaseDC(textControl, dc);
    const int height = std::max<int>(measured.bottom - measured.top, 2 * ClientHeight(GetDlgItem(dialog, IDC_UT_MSG_ICON)));
    SetWindowPos(textControl, nullptr, 0, 0, measured.right - measured.left, height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    const int growth = height - (textClient.bottom - textClient.top);

    LabelFromKey(dialog, IDC_UT_MSG_DONOTASK, "DoNotAsk");
    RECT box{};
    GetWindowRect(dialog, &box);
    HWND check = GetDlgItem(dialog, IDC_UT_MSG_DONOTASK);
    int boxGrowth = growth;
    if (style & UT_MB_DONOTASK)
        MoveControlDown(dialog, IDC_UT_MSG_DONOTASK, growth);
    else
    {
        RECT c{};
        GetWindowRect(check, &c);
        ShowWindow(check, SW_HIDE);
        boxGrowth = growth - (c.bottom - c.top);
    }
    SetWindowPos(dialog, nullptr, 0, 0, box.right - box.left, (box.bottom - box.top) + boxGrowth,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

    HICON icon = nullptr;
    if (gIconNumber != 0)
        icon = LoadIconA(ut::detail::UtilitiesModule(), MAKEINTRESOURCEA(static_cast<WORD>(gIconNumber)));
    else
        switch (style & 0xF0)
        {
        case 0x10:
        case 0x30: icon = LoadIconA(nullptr, IDI_EXCLAMATION); break;
        case 0x20: icon = LoadIconA(nullptr, IDI_QUESTION); break;
        case 0x40: icon = LoadIconA(nullptr, IDI_INFORMATION); break;
        default: break;
        }
    if (icon != nullptr)
    {
        gIcon = icon;
        SendDlgItemMessageA(dialog, IDC_UT_MSG_ICON, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    }

    auto hide = [dialog](int id) { ShowWindow(GetDlgItem(dialog, id), SW_HIDE); };
    int focus = IDOK;
    switch (style & 0x0F)
    {
    case 1: hide(IDYES); hide(IDNO); break;
    case 4: hide(IDCANCEL); hide(IDOK); focus = IDYES; break;
    case 3: hide(IDOK); focus = IDYES; break;
    default: hide(IDYES); hide(IDNO); hide(IDCANCEL); break;
    }
    SetFocus(GetDlgItem(dialog, focus));

    for (int id : {IDOK, IDCANCEL, IDYES, IDNO})
        MoveControlDown(dialog, id, growth);

    SetForegroundWindow(dialog);
    SetWindowPos(dialog, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

INT_PTR MessageBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_INITDIALOG:
        LayOut(dialog, static_cast<unsigned>(lParam));
        break;
    case WM_COMMAND:
    {
        const int id = LOWORD(wParam);
        if (id == IDOK || id == IDCANCEL || id == IDYES || id == IDNO)
        {
            gDoNotAsk = IsDlgButtonChecked(dialog, IDC_UT_MSG_DONOTASK) == BST_CHECKED ? 1 : 0;
            EndDialog(dialog, id);
        }
        break;
    }
    case WM_CLOSE:
        EndDialog(dialog, IDCANCEL);
        break;
    case WM_DESTROY:
        gIcon = nullptr;
        break;
    default:
        break;
    }
    return 0;
}

int RunBox(HWND owner, const char* text, unsigned style, const char* title, unsigned iconNumber)
{
    std::snprintf(gTitle, sizeof gTitle, "%s", title ? title : "");
    gIconNumber = iconNumber;
    ParseCarriageReturns(text ? text : "", gMessage, sizeof gMessage);
    const INT_PTR result = DialogBoxParamA(ut::detail::UtilitiesModule(), MAKEINTRESOURCEA(IDD_UT_MESSAGEBOX), owner,
                                           MessageBoxProc, static_cast<LPARAM>(style));
    return static_cast<int>(result);
}
}

int UT_MyMessageBox(HWND owner, char* messageKey, unsigned style, char* title, unsigned iconNumber, char* stringFile)
{
    char text[2048];
    MyLoadString(messageKey ? messageKey : "", text, sizeof text, stringFile);
    return RunBox(owner, text, style, title, iconNumber);
}

int UT_MyMessageStr(HWND owner, char* text, unsigned style, char* title, unsigned iconNumber)
{
    return RunBox(owner, text, style, title, iconNumber);
}

int UT_MyDialog(HWND owner, char* messageKey, char* titleKey, unsigned style, char* stringFile)
{
    char title[512];
    MyLoadString(titleKey ? titleKey : "", title, sizeof title, stringFile);
    return UT_MyMessageBox(owner, messageKey, style, title, 0, stringFile);
}

int UT_DoNotAskLastMessageAgain()
{
    return gDoNotAsk;
}
