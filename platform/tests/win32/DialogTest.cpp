// Dialogs from templates: the modal loop ends with the EndDialog value when a
// button is clicked; controls sit at their template places in dialog units;
// the dialog manager's keys; message boxes of each kind; templates parsed
// with bounds checks.
#include "Win32TestSupport.h"
#include "resources/Win32TestIds.h"

#include "platform/resources.h"
#include "platform/win32/dlgtemplate.h"
#include "platform/win32/juce_bridge.h"
#include "platform/win32/winuser.h"

#include <gtest/gtest.h>

using namespace w32test;

namespace
{
HINSTANCE Module()
{
    return GetModuleHandleA(nullptr);
}

INT_PTR RecordingDialog(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_INITDIALOG:
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_DRAWITEM:
        Log().push_back({dlg, message, wParam, lParam});
        return message == WM_INITDIALOG ? TRUE : FALSE;
    default:
        return FALSE;
    }
}

std::vector<Recorded> Commands(WORD id)
{
    std::vector<Recorded> out;
    for (const auto& r : Log())
        if (r.message == WM_COMMAND && LOWORD(r.wParam) == id)
            out.push_back(r);
    return out;
}

POINT Centre(HWND control)
{
    RECT r;
    GetClientRect(control, &r);
    return {r.right / 2, r.bottom / 2};
}
}

TEST(Dialog, ModalDialogReturnsTheEndDialogValueOfAClickedButton)
{
    Log().clear();
    static HWND seenButton = nullptr;
    const INT_PTR result = DialogBoxParamA(
        Module(), MAKEINTRESOURCEA(IDD_CLASSIC), nullptr,
        [](HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
            if (message == WM_INITDIALOG)
            {
                EXPECT_EQ(lParam, 99);
                PostMessageA(dlg, WM_APP, 0, 0); // click once the modal loop runs
                return TRUE;
            }
            if (message == WM_APP)
            {
                HWND cancel = GetDlgItem(dlg, IDCANCEL);
                const POINT c = Centre(cancel);
                Click(cancel, c.x, c.y);
                return TRUE;
            }
            if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL)
            {
                EXPECT_EQ(HIWORD(wParam), BN_CLICKED);
                seenButton = reinterpret_cast<HWND>(lParam);
                EndDialog(dlg, 4242);
                return TRUE;
            }
            return FALSE;
        },
        99);
    EXPECT_EQ(result, 4242);
    EXPECT_NE(seenButton, nullptr);
    EXPECT_FALSE(IsWindow(seenButton)) << "the dialog is gone after the loop";
}

TEST(Dialog, MessagesQueuedAfterEndDialogNoLongerReachTheDialog)
{
    // The close box: the procedure ends the dialog on WM_CLOSE but lets the
    // default procedure see it too, which posts an IDCANCEL command. The loop
    // has ended by then, so that command must not change the result.
    static int cancelCommands = 0;
    cancelCommands = 0;
    const INT_PTR result = DialogBoxParamA(
        Module(), MAKEINTRESOURCEA(IDD_CLASSIC), nullptr,
        [](HWND dlg, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
            if (message == WM_INITDIALOG)
            {
                PostMessageA(dlg, WM_APP, 0, 0);
                return TRUE;
            }
            if (message == WM_APP)
            {
                SendMessageA(dlg, WM_SYSCOMMAND, SC_CLOSE, 0);
                return TRUE;
            }
            if (message == WM_CLOSE)
            {
                EndDialog(dlg, 55);
                return FALSE;
            }
            if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL)
            {
                ++cancelCommands;
                EndDialog(dlg, IDCANCEL);
                return TRUE;
            }
            return FALSE;
        },
        0);
    EXPECT_EQ(result, 55);
    EXPECT_EQ(cancelCommands, 0);
}

TEST(Dialog, MissingTemplateFailsWithMinusOne)
{
    EXPECT_EQ(DialogBoxParamA(Module(), MAKEINTRESOURCEA(4711), nullptr, RecordingDialog, 0), -1);
    EXPECT_EQ(CreateDialogParamA(Module(), MAKEINTRESOURCEA(4711), nullptr, RecordingDialog, 0), nullptr);
}

TEST(Dialog, ControlsSitAtTheirTemplatePlacesInDialogUnits)
{
    struct Place
    {
        int id;
        const char* cls;
        RECT units;
    } places[] = {
        {IDC_NAME_LABEL, "Static", {7, 9, 47, 17}},
        {IDC_NAME, "Edit", {50, 7, 150, 21}},
        {IDC_CHECK, "Button", {7, 30, 87, 40}},
        {IDC_RADIO2, "Button", {7, 56, 67, 66}},
        {IDOK, "Button", {86, 100, 136, 114}},
    };
    HWND dlg = CreateDialogParamA(Module(), MAKEINTRESOURCEA(IDD_CLASSIC), nullptr, RecordingDialog, 0);
    ASSERT_NE(dlg, nullptr);
    // Dialog units follow the dialog font: 4 horizontal and 8 vertical units are
    // its average character width and height.
    HDC dc = GetDC(dlg);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(dlg, WM_GETFONT, 0, 0)));
    SIZE letters{};
    GetTextExtentPoint32A(dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &letters);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(dlg, dc);
    RECT unit{0, 0, 4, 8};
    MapDialogRect(dlg, &unit);
    EXPECT_EQ(unit.right, (letters.cx / 26 + 1) / 2);
    EXPECT_EQ(unit.bottom, tm.tmHeight);
    for (const auto& p : places)
    {
        HWND c = GetDlgItem(dlg, p.id);
        ASSERT_NE(c, nullptr) << p.id;
        char cls[32];
        GetClassNameA(c, cls, sizeof cls);
        EXPECT_TRUE(juce::String(cls).equalsIgnoreCase(p.cls)) << cls;
        // Position and size map apart, as the dialog manager creates them.
        RECT expected{p.units.left, p.units.top, p.units.right - p.units.left, p.units.bottom - p.units.top};
        MapDialogRect(dlg, &expected);
        expected.right += expected.left;
        expected.bottom += expected.top;
        RECT actual;
        GetWindowRect(c, &actual);
        POINT tl{actual.left, actual.top}, br{actual.right, actual.bottom};
        ScreenToClient(dlg, &tl);
        ScreenToClient(dlg, &br);
        EXPECT_EQ(tl.x, expected.left) << p.id;
        EXPECT_EQ(tl.y, expected.top) << p.id;
        EXPECT_EQ(br.x, expected.right) << p.id;
        EXPECT_EQ(br.y, expected.bottom) << p.id;
    }
    RECT client;
    GetClientRect(dlg, &client);
    RECT size{0, 0, 200, 120};
    MapDialogRect(dlg, &size);
    EXPECT_EQ(client.right, size.right);
    EXPECT_EQ(client.bottom, size.bottom);
    char caption[32];
    GetWindowTextA(dlg, caption, sizeof caption);
    EXPECT_STREQ(caption, "Classic");
    DestroyWindow(dlg);
}

TEST(Dialog, DialogManagerKeysPressDefaultAndCancelAndMoveTheFocus)
{
    Log().clear();
    HWND dlg = CreateDialogParamA(Module(), MAKEINTRESOURCEA(IDD_CLASSIC), nullptr, RecordingDialog, 0);
    ASSERT_NE(dlg, nullptr);
    ShowWindow(dlg, SW_SHOW);
    HWND edit = GetDlgItem(dlg, IDC_NAME);
    EXPECT_EQ(GetFocus(), edit) << "WM_INITDIALOG returning TRUE focuses the first tab stop";
    TypeKey(edit, juce::KeyPress(juce::KeyPress::returnKey));
    pv::win32::PumpMessages();
    EXPECT_EQ(Commands(IDOK).size(), 1u) << "Enter presses the default button";
    TypeKey(edit, juce::KeyPress(juce::KeyPress::escapeKey));
    pv::win32::PumpMessages();
    EXPECT_EQ(Commands(IDCANCEL).size(), 1u);
    TypeKey(edit, juce::KeyPress(juce::KeyPress::tabKey));
    pv::win32::PumpMessages();
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, IDC_CHECK));
    // Arrow keys move within a group of radio buttons and check them.
    SetFocus(GetDlgItem(dlg, IDC_RADIO1));
    TypeKey(dlg, juce::KeyPress(juce::KeyPress::downKey));
    pv::win32::PumpMessages();
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, IDC_RADIO2));
    EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_RADIO2), BST_CHECKED);
    // Alt+N (the label's mnemonic) focuses the edit after the label.
    SetFocus(GetDlgItem(dlg, IDOK));
    PostMessageA(GetDlgItem(dlg, IDOK), WM_SYSCHAR, 'n', 0);
    pv::win32::PumpMessages();
    EXPECT_EQ(GetFocus(), edit);
    // Closing the window means Cancel.
    Log().clear();
    SendMessageA(dlg, WM_CLOSE, 0, 0);
    pv::win32::PumpMessages();
    EXPECT_EQ(Commands(IDCANCEL).size(), 1u);
    DestroyWindow(dlg);
}

TEST(Dialog, TypedTextReachesTheEditAndNotifiesItsParent)
{
    Log().clear();
    HWND dlg = CreateDialogParamA(Module(), MAKEINTRESOURCEA(IDD_CLASSIC), nullptr, RecordingDialog, 0);
    ShowWindow(dlg, SW_SHOW);
    HWND edit = GetDlgItem(dlg, IDC_NAME);
    SetFocus(edit);
    TypeKey(edit, juce::KeyPress('h', juce::ModifierKeys(), 'h'));
    TypeKey(edit, juce::KeyPress('i', juce::ModifierKeys(), 'i'));
    pv::win32::PumpMessages();
    char text[16];
    GetWindowTextA(edit, text, sizeof text);
    EXPECT_STREQ(text, "hi");
    bool changed = false;
    for (const auto& r : Commands(IDC_NAME))
        changed |= HIWORD(r.wParam) == EN_CHANGE;
    EXPECT_TRUE(changed);
    SetDlgItemTextA(dlg, IDC_NAME, "1234");
    BOOL ok = FALSE;
    EXPECT_EQ(GetDlgItemInt(dlg, IDC_NAME, &ok, FALSE), 1234u);
    EXPECT_TRUE(ok);
    SendMessageA(edit, EM_SETSEL, 1, 3);
    DWORD start = 0, end = 0;
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 1u);
    EXPECT_EQ(end, 3u);
    DestroyWindow(dlg);
}

namespace
{
// Clicks the message box's button with the given label once it is up.
void ClickAlertButton(const juce::String& label)
{
    juce::MessageManager::callAsync([label] {
        auto* modal = juce::ModalComponentManager::getInstance()->getModalComponent(0);
        ASSERT_NE(modal, nullptr);
        for (auto* child : modal->getChildren())
            if (auto* b = dynamic_cast<juce::Button*>(child); b && b->getButtonText() == label)
            {
                b->triggerClick();
                return;
            }
        ADD_FAILURE() << "no button " << label;
    });
}

void PressAlertKey(const juce::KeyPress& key)
{
    juce::MessageManager::callAsync([key] {
        auto* modal = juce::ModalComponentManager::getInstance()->getModalComponent(0);
        ASSERT_NE(modal, nullptr);
        modal->keyPressed(key);
    });
}
}

TEST(Dialog, MessageBoxesOfEachKindReturnTheIdOfTheButton)
{
    struct Case
    {
        UINT type;
        const char* label;
        int expected;
    } cases[] = {
        {MB_OK, "OK", IDOK},
        {MB_OKCANCEL, "Cancel", IDCANCEL},
        {MB_ABORTRETRYIGNORE, "Abort", IDABORT},
        {MB_ABORTRETRYIGNORE | MB_ICONHAND, "Ignore", IDIGNORE},
        {MB_YESNOCANCEL | MB_ICONQUESTION, "No", IDNO},
        {MB_YESNO, "Yes", IDYES},
        {MB_RETRYCANCEL | MB_ICONEXCLAMATION, "Retry", IDRETRY},
        {MB_CANCELTRYCONTINUE, "Continue", IDCONTINUE},
        {MB_CANCELTRYCONTINUE | MB_ICONASTERISK, "Try Again", IDTRYAGAIN},
    };
    for (const auto& c : cases)
    {
        ClickAlertButton(c.label);
        EXPECT_EQ(MessageBoxA(nullptr, "Body", "Title", c.type), c.expected) << c.label;
    }
    // Escape gives Cancel where there is one; Enter the default button.
    PressAlertKey(juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_EQ(MessageBoxA(nullptr, "Body", "Title", MB_YESNOCANCEL), IDCANCEL);
    PressAlertKey(juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_EQ(MessageBoxA(nullptr, "Body", "Title", MB_OK), IDOK);
    PressAlertKey(juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_EQ(MessageBoxA(nullptr, "Body", "Title", MB_YESNO | MB_DEFBUTTON2), IDNO);
}

TEST(Dialog, MessageBoxDisablesItsOwnerWhileUp)
{
    HWND owner = CreateWindowExA(0, RecordingClass(), "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100,
                                 nullptr, nullptr, nullptr, nullptr);
    static bool disabledWhileUp = false;
    static HWND ownerHandle = nullptr;
    ownerHandle = owner;
    juce::MessageManager::callAsync([] { disabledWhileUp = !IsWindowEnabled(ownerHandle); });
    ClickAlertButton("OK");
    EXPECT_EQ(MessageBoxA(owner, "x", "y", MB_OK), IDOK);
    EXPECT_TRUE(disabledWhileUp);
    EXPECT_TRUE(IsWindowEnabled(owner));
    DestroyWindow(owner);
}

TEST(DialogTemplate, ParsesClassicAndExtendedTemplates)
{
    const auto classic = pv::LoadResourceBytes(Module(), MAKEINTRESOURCEA(IDD_CLASSIC), RT_DIALOG);
    const auto extended = pv::LoadResourceBytes(Module(), MAKEINTRESOURCEA(IDD_EXTENDED), RT_DIALOG);
    ASSERT_NE(classic.data, nullptr);
    ASSERT_NE(extended.data, nullptr);
    pv::win32::DialogTemplate t;
    ASSERT_TRUE(pv::win32::ParseDialogTemplate(classic.data, classic.size, t));
    EXPECT_FALSE(t.extended);
    EXPECT_EQ(t.cx, 200);
    EXPECT_EQ(t.cy, 120);
    EXPECT_EQ(t.pointSize, 8);
    EXPECT_EQ(t.typeface, u"MS Sans Serif");
    ASSERT_EQ(t.items.size(), 7u);
    EXPECT_EQ(t.items[1].id, static_cast<DWORD>(IDC_NAME));
    EXPECT_TRUE(juce::String(t.items[1].ClassName()).equalsIgnoreCase("Edit"));
    ASSERT_TRUE(pv::win32::ParseDialogTemplate(extended.data, extended.size, t));
    EXPECT_TRUE(t.extended);
    EXPECT_EQ(t.exStyle & WS_EX_CONTROLPARENT, static_cast<DWORD>(WS_EX_CONTROLPARENT));
    EXPECT_EQ(t.weight, 400);
    EXPECT_EQ(t.typeface, u"MS Shell Dlg");
    bool sawTrackbar = false;
    for (const auto& item : t.items)
        sawTrackbar |= item.id == IDC_TRACK && juce::String(item.ClassName()).equalsIgnoreCase("msctls_trackbar32");
    EXPECT_TRUE(sawTrackbar);
}

TEST(DialogTemplate, TruncatedOrCorruptTemplatesFailCleanly)
{
    const auto res = pv::LoadResourceBytes(Module(), MAKEINTRESOURCEA(IDD_EXTENDED), RT_DIALOG);
    ASSERT_NE(res.data, nullptr);
    std::vector<BYTE> bytes(res.data, res.data + res.size);
    pv::win32::DialogTemplate t;
    // Every cut short of the last item's end fails; the parser reads nothing past the size.
    size_t shortestWhole = bytes.size();
    while (shortestWhole > 0 && pv::win32::ParseDialogTemplate(bytes.data(), shortestWhole - 1, t))
        --shortestWhole;
    for (size_t n = 0; n < shortestWhole; ++n)
    {
        std::vector<BYTE> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_FALSE(pv::win32::ParseDialogTemplate(cut.data(), cut.size(), t)) << n;
        EXPECT_TRUE(t.items.empty());
    }
    EXPECT_GE(shortestWhole, bytes.size() - 3) << "only padding may be missing";
    // An item count far beyond the data.
    std::vector<BYTE> corrupt = bytes;
    corrupt[16] = 0xFF;
    corrupt[17] = 0x7F;
    EXPECT_FALSE(pv::win32::ParseDialogTemplate(corrupt.data(), corrupt.size(), t));
    // An unterminated title.
    std::vector<BYTE> open(bytes.begin(), bytes.begin() + 30);
    std::fill(open.begin() + 26, open.end(), 0x41);
    EXPECT_FALSE(pv::win32::ParseDialogTemplate(open.data(), open.size(), t));
}
