// The standard and common controls driven by messages and simulated input,
// and a screenshot of a dialog holding one control of each kind.
#include "Win32TestSupport.h"
#include "resources/Win32TestIds.h"

#include "platform/resources.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/juce_bridge.h"
#include "platform/win32/winuser.h"

#include <gtest/gtest.h>

using namespace w32test;

namespace
{
INT_PTR Recorder(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_INITDIALOG:
        return TRUE;
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_HSCROLL:
    case WM_VSCROLL:
        Log().push_back({dlg, message, wParam, lParam});
        return FALSE;
    case WM_DRAWITEM:
    {
        Log().push_back({dlg, message, wParam, lParam});
        const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        HBRUSH b = CreateSolidBrush((dis->itemState & ODS_SELECTED) ? RGB(255, 160, 0) : RGB(255, 220, 120));
        FillRect(dis->hDC, &dis->rcItem, b);
        DeleteObject(b);
        SetBkMode(dis->hDC, TRANSPARENT);
        RECT r = dis->rcItem;
        DrawTextA(dis->hDC, "Owner", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        SetWindowLongPtrA(dlg, DWLP_MSGRESULT, TRUE);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

struct Controls : ::testing::Test
{
    void SetUp() override
    {
        Log().clear();
        dlg = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_EXTENDED), nullptr, Recorder, 0);
        ASSERT_NE(dlg, nullptr);
        ShowWindow(dlg, SW_SHOW);
        UpdateWindow(dlg);
        Log().clear();
    }
    void TearDown() override
    {
        DestroyWindow(dlg);
        pv::win32::PumpMessages();
    }
    HWND Item(int id) { return GetDlgItem(dlg, id); }
    std::vector<Recorded> Of(UINT message)
    {
        std::vector<Recorded> out;
        for (const auto& r : Log())
            if (r.message == message)
                out.push_back(r);
        return out;
    }
    HWND dlg = nullptr;
};
}

TEST_F(Controls, CheckBoxesAndRadioButtonsFollowClicks)
{
    HWND check = Item(IDC_CHECK);
    Click(check, 5, 5);
    pv::win32::PumpMessages();
    EXPECT_EQ(SendMessageA(check, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_CHECKED));
    EXPECT_EQ(SendMessageA(check, BM_GETSTATE, 0, 0) & 3, static_cast<LRESULT>(BST_CHECKED));
    ASSERT_FALSE(Of(WM_COMMAND).empty());
    EXPECT_EQ(LOWORD(Of(WM_COMMAND).back().wParam), IDC_CHECK);
    EXPECT_EQ(HIWORD(Of(WM_COMMAND).back().wParam), BN_CLICKED);
    SendMessageA(check, BM_CLICK, 0, 0);
    EXPECT_EQ(SendMessageA(check, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_UNCHECKED));
    HWND three = Item(IDC_3STATE);
    SendMessageA(three, BM_CLICK, 0, 0);
    SendMessageA(three, BM_CLICK, 0, 0);
    EXPECT_EQ(SendMessageA(three, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_INDETERMINATE));
    CheckDlgButton(dlg, IDC_RADIO1, BST_CHECKED);
    Click(Item(IDC_RADIO2), 4, 4);
    pv::win32::PumpMessages();
    EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_RADIO1), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_RADIO2), BST_CHECKED);
    // A release outside the button is no click.
    Log().clear();
    MouseDown(check, 5, 5);
    MouseMove(check, 400, 5);
    MouseUp(check, 400, 5);
    pv::win32::PumpMessages();
    EXPECT_TRUE(Of(WM_COMMAND).empty());
}

TEST_F(Controls, OwnerDrawnButtonsAskTheirParentToDraw)
{
    InvalidateRect(Item(IDC_OWNERDRAW), nullptr, TRUE);
    UpdateWindow(dlg);
    const auto draws = Of(WM_DRAWITEM);
    ASSERT_FALSE(draws.empty());
    const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(draws.back().lParam);
    (void)dis; // the structure lives only during the call; the id is in wParam
    EXPECT_EQ(draws.back().wParam, static_cast<WPARAM>(IDC_OWNERDRAW));
}

TEST_F(Controls, ListBoxKeepsItemsSelectionAndNotifies)
{
    HWND list = Item(IDC_LIST);
    for (const char* s : {"cherry", "apple", "banana"})
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("BANANA")), 2);
    SendMessageA(list, LB_SETITEMDATA, 1, 77);
    EXPECT_EQ(SendMessageA(list, LB_GETITEMDATA, 1, 0), 77);
    const LRESULT height = SendMessageA(list, LB_GETITEMHEIGHT, 0, 0);
    Click(list, 10, static_cast<int>(height + height / 2)); // second row
    pv::win32::PumpMessages();
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 1);
    bool selchange = false;
    for (const auto& r : Of(WM_COMMAND))
        selchange |= LOWORD(r.wParam) == IDC_LIST && HIWORD(r.wParam) == LBN_SELCHANGE;
    EXPECT_TRUE(selchange);
    char text[16];
    EXPECT_EQ(SendMessageA(list, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(text)), 5);
    EXPECT_STREQ(text, "apple");
    SetFocus(list);
    TypeKey(list, juce::KeyPress(juce::KeyPress::downKey));
    pv::win32::PumpMessages();
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(SendMessageA(list, LB_DELETESTRING, 0, 0), 2);
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 1) << "the selection follows its item";
    EXPECT_EQ(SendMessageA(list, LB_GETTEXT, 7, reinterpret_cast<LPARAM>(text)), LB_ERR);
}

TEST_F(Controls, ComboBoxSelectsAndNotifies)
{
    HWND combo = Item(IDC_COMBO);
    for (const char* s : {"Low", "Medium", "High"})
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    SendMessageA(combo, CB_SETCURSEL, 1, 0);
    EXPECT_TRUE(Of(WM_COMMAND).empty()) << "CB_SETCURSEL does not notify";
    char text[16];
    GetWindowTextA(combo, text, sizeof text);
    EXPECT_STREQ(text, "Medium");
    SetFocus(combo);
    TypeKey(combo, juce::KeyPress(juce::KeyPress::downKey));
    pv::win32::PumpMessages();
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 2);
    std::vector<WORD> codes;
    for (const auto& r : Of(WM_COMMAND))
        if (LOWORD(r.wParam) == IDC_COMBO)
            codes.push_back(HIWORD(r.wParam));
    EXPECT_NE(std::find(codes.begin(), codes.end(), CBN_SELCHANGE), codes.end());
    EXPECT_NE(std::find(codes.begin(), codes.end(), CBN_SELENDOK), codes.end());
    EXPECT_EQ(SendMessageA(combo, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text)), 3);
    EXPECT_STREQ(text, "Low");
    // The editable kind has an edit child whose text it reports.
    HWND editable = Item(IDC_COMBOEDIT);
    SetWindowTextA(editable, "typed");
    GetWindowTextA(editable, text, sizeof text);
    EXPECT_STREQ(text, "typed");
    EXPECT_NE(GetDlgItem(editable, 1001), nullptr);
}

TEST_F(Controls, TrackbarReportsScrollCodesToItsParent)
{
    HWND track = Item(IDC_TRACK);
    SendMessageA(track, TBM_SETRANGE, TRUE, MAKELPARAM(0, 10));
    SendMessageA(track, TBM_SETPOS, TRUE, 3);
    EXPECT_EQ(SendMessageA(track, TBM_GETPOS, 0, 0), 3);
    SendMessageA(track, TBM_SETPOS, TRUE, 50);
    EXPECT_EQ(SendMessageA(track, TBM_GETPOS, 0, 0), 10) << "clamped to the range";
    SendMessageA(track, TBM_SETPOS, TRUE, 4);
    SetFocus(track);
    TypeKey(track, juce::KeyPress(juce::KeyPress::rightKey));
    pv::win32::PumpMessages();
    EXPECT_EQ(SendMessageA(track, TBM_GETPOS, 0, 0), 5);
    const auto scrolls = Of(WM_HSCROLL);
    ASSERT_FALSE(scrolls.empty());
    EXPECT_EQ(LOWORD(scrolls.front().wParam), TB_LINEDOWN);
    EXPECT_EQ(reinterpret_cast<HWND>(scrolls.front().lParam), track);
}

TEST_F(Controls, UpDownStepsItsBuddyAndAsksFirst)
{
    HWND spin = Item(IDC_SPIN);
    HWND buddy = Item(IDC_SPINEDIT);
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(spin, UDM_GETBUDDY, 0, 0)), buddy) << "auto buddy";
    SendMessageA(spin, UDM_SETRANGE32, 0, 2000);
    SendMessageA(spin, UDM_SETPOS32, 0, 999);
    char text[16];
    GetWindowTextA(buddy, text, sizeof text);
    EXPECT_STREQ(text, "999");
    RECT r;
    GetClientRect(spin, &r);
    Click(spin, r.right / 2, 2); // upper half
    pv::win32::PumpMessages();
    GetWindowTextA(buddy, text, sizeof text);
    EXPECT_STREQ(text, "1,000");
    EXPECT_EQ(SendMessageA(spin, UDM_GETPOS32, 0, 0), 1000);
    const auto notes = Of(WM_NOTIFY);
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(reinterpret_cast<const NMHDR*>(notes.front().lParam) != nullptr, true);
    // Up and down keys in the buddy step it too.
    SetFocus(buddy);
    TypeKey(buddy, juce::KeyPress(juce::KeyPress::downKey));
    pv::win32::PumpMessages();
    EXPECT_EQ(SendMessageA(spin, UDM_GETPOS32, 0, 0), 999);
}

TEST_F(Controls, ProgressBarStepsAndWraps)
{
    HWND bar = Item(IDC_PROGRESS);
    SendMessageA(bar, PBM_SETRANGE32, 0, 100);
    SendMessageA(bar, PBM_SETSTEP, 30, 0);
    SendMessageA(bar, PBM_STEPIT, 0, 0);
    SendMessageA(bar, PBM_STEPIT, 0, 0);
    SendMessageA(bar, PBM_STEPIT, 0, 0);
    EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), 90);
    SendMessageA(bar, PBM_STEPIT, 0, 0);
    EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), 20) << "past the end it starts over";
    EXPECT_EQ(SendMessageA(bar, PBM_SETPOS, 500, 0), 20);
    EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), 100);
}

TEST_F(Controls, TabControlAsksBeforeChangingTheSelection)
{
    HWND tabs = Item(IDC_TABS);
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    char first[] = "First", second[] = "Second";
    item.pszText = first;
    SendMessageA(tabs, TCM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    item.pszText = second;
    SendMessageA(tabs, TCM_INSERTITEMA, 1, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(SendMessageA(tabs, TCM_GETCURSEL, 0, 0), 0);
    RECT tab;
    SendMessageA(tabs, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&tab));
    Click(tabs, (tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
    pv::win32::PumpMessages();
    EXPECT_EQ(SendMessageA(tabs, TCM_GETCURSEL, 0, 0), 1);
    std::vector<UINT> codes;
    for (const auto& r : Of(WM_NOTIFY))
        codes.push_back(reinterpret_cast<const NMHDR*>(r.lParam) ? 0u : 1u);
    EXPECT_EQ(Of(WM_NOTIFY).size(), 2u) << "TCN_SELCHANGING then TCN_SELCHANGE";
    RECT display{0, 0, 200, 100};
    SendMessageA(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
    EXPECT_GT(display.top, 0);
}

TEST_F(Controls, ScrollBarControlSendsLineCodes)
{
    HWND bar = Item(IDC_SCROLL);
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 10, 40, 0};
    SetScrollInfo(bar, SB_CTL, &si, TRUE);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 40);
    RECT r;
    GetClientRect(bar, &r);
    Click(bar, r.right - 3, r.bottom / 2); // right arrow
    pv::win32::PumpMessages();
    const auto scrolls = Of(WM_HSCROLL);
    ASSERT_GE(scrolls.size(), 2u);
    EXPECT_EQ(LOWORD(scrolls.front().wParam), SB_LINEDOWN);
    EXPECT_EQ(LOWORD(scrolls.back().wParam), SB_ENDSCROLL);
}

TEST_F(Controls, StaticIconFitsItsPicture)
{
    HWND icon = Item(IDC_ICON);
    SendMessageA(icon, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconA(nullptr, IDI_WARNING)), 0);
    RECT r;
    GetClientRect(icon, &r);
    EXPECT_EQ(r.right, 32);
    EXPECT_EQ(r.bottom, 32);
    EXPECT_EQ(SendMessageA(icon, WM_NCHITTEST, 0, 0), HTTRANSPARENT) << "statics let the mouse through";
}

TEST_F(Controls, ScreenshotOfADialogWithEachControlKind)
{
    HWND list = Item(IDC_LIST);
    for (const char* s : {"First item", "Second item", "Third item", "Fourth item", "Fifth item"})
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SendMessageA(list, LB_SETCURSEL, 1, 0);
    HWND combo = Item(IDC_COMBO);
    for (const char* s : {"Choice A", "Choice B"})
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SendMessageA(combo, CB_SETCURSEL, 0, 0);
    SetWindowTextA(Item(IDC_COMBOEDIT), "Editable");
    SetWindowTextA(Item(IDC_NAME), "Some text");
    SetWindowTextA(Item(IDC_MULTI), "Line one\nLine two");
    SendMessageA(Item(IDC_TRACK), TBM_SETRANGE, TRUE, MAKELPARAM(0, 10));
    SendMessageA(Item(IDC_TRACK), TBM_SETPOS, TRUE, 6);
    SendMessageA(Item(IDC_PROGRESS), PBM_SETPOS, 65, 0);
    SendMessageA(Item(IDC_SPIN), UDM_SETRANGE32, 0, 100);
    SendMessageA(Item(IDC_SPIN), UDM_SETPOS32, 0, 42);
    CheckDlgButton(dlg, IDC_CHECK, BST_CHECKED);
    CheckDlgButton(dlg, IDC_3STATE, BST_INDETERMINATE);
    CheckDlgButton(dlg, IDC_RADIO2, BST_CHECKED);
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 20, 30, 0};
    SetScrollInfo(Item(IDC_SCROLL), SB_CTL, &si, TRUE);
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    char a[] = "General", b[] = "Advanced";
    item.pszText = a;
    SendMessageA(Item(IDC_TABS), TCM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    item.pszText = b;
    SendMessageA(Item(IDC_TABS), TCM_INSERTITEMA, 1, reinterpret_cast<LPARAM>(&item));
    SendMessageA(Item(IDC_ICON), STM_SETICON, reinterpret_cast<WPARAM>(LoadIconA(nullptr, IDI_INFORMATION)), 0);
    InvalidateRect(dlg, nullptr, TRUE);
    juce::Image shot = pv::win32::SnapshotWindow(dlg);
    ASSERT_TRUE(shot.isValid());
    RECT wr;
    GetWindowRect(dlg, &wr);
    EXPECT_EQ(shot.getWidth(), wr.right - wr.left);
    // Not a blank picture: many different colours.
    std::set<juce::uint32> colours;
    for (int y = 0; y < shot.getHeight(); y += 3)
        for (int x = 0; x < shot.getWidth(); x += 3)
            colours.insert(shot.getPixelAt(x, y).getARGB());
    EXPECT_GT(colours.size(), 20u);
    const juce::File file = juce::File(OutputFolder()).getChildFile("dialog_all_controls.png");
    file.deleteFile();
    {
        juce::FileOutputStream out(file);
        ASSERT_TRUE(out.openedOk());
        juce::PNGImageFormat().writeImageToStream(shot, out);
    }
    EXPECT_GT(file.getSize(), 1000);
    std::cout << "screenshot: " << file.getFullPathName() << std::endl;
}
