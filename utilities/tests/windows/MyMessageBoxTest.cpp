// The library's message box: buttons and focus by style, icons, the
// "Do not ask this again." box and the results, driven as a user would.
#include "Win32TestSupport.h"
#include "WindowShots.h"

#include "utilities/MyMessageBox.h"

#include "UtilitiesResources.h"

#include "platform/win32/juce_bridge.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
HWND FindBox(const char* title)
{
    return FindWindowA(nullptr, title);
}

// Runs check on the box once it is up (from inside its modal loop).
void WhenUp(const char* title, std::function<void(HWND)> check)
{
    std::string name = title;
    juce::MessageManager::callAsync([name, check] {
        HWND box = FindBox(name.c_str());
        ASSERT_NE(box, nullptr) << "no box " << name;
        check(box);
    });
}

bool Visible(HWND box, int id)
{
    return IsWindowVisible(GetDlgItem(box, id)) != FALSE;
}

void ClickButton(HWND box, int id)
{
    HWND button = GetDlgItem(box, id);
    RECT r{};
    GetClientRect(button, &r);
    w32test::Click(button, r.right / 2, r.bottom / 2);
}

using utiltest::SaveShot;
}

TEST(MyMessageBox, StylesShowTheirButtonsAndFocusAndReturnTheClickedId)
{
    struct Case
    {
        unsigned style;
        bool ok, cancel, yes, no;
        int focus;
        int click;
    } cases[] = {
        {0, true, false, false, false, IDOK, IDOK},
        {1, true, true, false, false, IDOK, IDCANCEL},
        {3, false, true, true, true, IDYES, IDNO},
        {4, false, false, true, true, IDYES, IDYES},
        {2, true, false, false, false, IDOK, IDOK},
    };
    for (const auto& c : cases)
    {
        bool seen = false;
        WhenUp("Styles", [&](HWND box) {
            seen = true;
            EXPECT_EQ(Visible(box, IDOK), c.ok) << c.style;
            EXPECT_EQ(Visible(box, IDCANCEL), c.cancel) << c.style;
            EXPECT_EQ(Visible(box, IDYES), c.yes) << c.style;
            EXPECT_EQ(Visible(box, IDNO), c.no) << c.style;
            EXPECT_EQ(GetFocus(), GetDlgItem(box, c.focus)) << c.style;
            ClickButton(box, c.click);
        });
        char text[] = "Pick one.";
        char title[] = "Styles";
        EXPECT_EQ(UT_MyMessageStr(nullptr, text, c.style, title, 0), c.click) << c.style;
        EXPECT_TRUE(seen);
    }
}

TEST(MyMessageBox, EscapeAndTheCloseBoxGiveCancel)
{
    char text[] = "Yes or no?";
    char title[] = "Keys";
    WhenUp("Keys", [](HWND box) { w32test::TypeKey(box, juce::KeyPress(juce::KeyPress::escapeKey)); });
    EXPECT_EQ(UT_MyMessageStr(nullptr, text, 4, title, 0), IDCANCEL);
    EXPECT_EQ(UT_DoNotAskLastMessageAgain(), 0) << "ended by a command: the unticked box";
    WhenUp("Keys", [](HWND box) { SendMessageA(box, WM_CLOSE, 0, 0); });
    EXPECT_EQ(UT_MyMessageStr(nullptr, text, 1, title, 0), IDCANCEL);
    EXPECT_EQ(UT_DoNotAskLastMessageAgain(), 1) << "the close box leaves the result as set up";
}

TEST(MyMessageBox, DoNotAskBoxIsShownOnlyWithItsBitAndReportsTheTick)
{
    char text[] = "Delete the take?";
    char title[] = "Ask";
    int withHeight = 0, withoutHeight = 0;
    WhenUp("Ask", [&](HWND box) {
        EXPECT_TRUE(Visible(box, IDC_UT_MSG_DONOTASK));
        RECT r{};
        GetWindowRect(box, &r);
        withHeight = r.bottom - r.top;
        ClickButton(box, IDC_UT_MSG_DONOTASK);
        pv::win32::PumpMessages();
        EXPECT_EQ(IsDlgButtonChecked(box, IDC_UT_MSG_DONOTASK), BST_CHECKED);
        SaveShot(box, "message_box_do_not_ask.png");
        ClickButton(box, IDYES);
    });
    EXPECT_EQ(UT_MyMessageStr(nullptr, text, 4 | 0x20 | UT_MB_DONOTASK, title, 0), IDYES);
    EXPECT_EQ(UT_DoNotAskLastMessageAgain(), 1);

    HWND checkBox = nullptr;
    WhenUp("Ask", [&](HWND box) {
        EXPECT_FALSE(Visible(box, IDC_UT_MSG_DONOTASK));
        checkBox = GetDlgItem(box, IDC_UT_MSG_DONOTASK);
        RECT r{};
        GetWindowRect(box, &r);
        withoutHeight = r.bottom - r.top;
        RECT c{};
        GetWindowRect(checkBox, &c);
        EXPECT_EQ(withHeight - withoutHeight, c.bottom - c.top);
        ClickButton(box, IDNO);
    });
    EXPECT_EQ(UT_MyMessageStr(nullptr, text, 4, title, 0), IDNO);
    EXPECT_EQ(UT_DoNotAskLastMessageAgain(), 0);
}

TEST(MyMessageBox, IconValuesPickTheSystemIcons)
{
    struct Case
    {
        unsigned style;
        LPCSTR icon;
    } cases[] = {
        {0x10, IDI_EXCLAMATION}, {0x20, IDI_QUESTION}, {0x30, IDI_EXCLAMATION}, {0x40, IDI_INFORMATION}, {0, nullptr},
    };
    for (const auto& c : cases)
    {
        WhenUp("Icons", [&](HWND box) {
            const HICON shown = reinterpret_cast<HICON>(SendDlgItemMessageA(box, IDC_UT_MSG_ICON, STM_GETICON, 0, 0));
            if (c.icon)
                EXPECT_EQ(shown, LoadIconA(nullptr, c.icon)) << c.style;
            else
                EXPECT_EQ(shown, nullptr) << "the template's empty icon";
            if (c.style == 0x20)
                SaveShot(box, "message_box_question.png");
            ClickButton(box, IDOK);
        });
        char text[] = "Line one\\nLine two of a message that is long enough to wrap onto a further line of the box.";
        char title[] = "Icons";
        EXPECT_EQ(UT_MyMessageStr(nullptr, text, c.style, title, 0), IDOK);
    }
}

TEST(MyMessageBox, LongMessagesGrowTheBoxAndTheButtonsMoveDown)
{
    std::string lines;
    for (int i = 0; i < 12; ++i)
        lines += "A line of the message\\n";
    int shortBottom = 0, longBottom = 0, shortHeight = 0, longHeight = 0;
    auto measure = [](int& buttonBottom, int& height) {
        WhenUp("Grow", [&buttonBottom, &height](HWND box) {
            RECT b{}, r{};
            GetWindowRect(GetDlgItem(box, IDOK), &b);
            GetWindowRect(box, &r);
            EXPECT_LE(b.bottom, r.bottom) << "the button stays inside the box";
            buttonBottom = b.bottom - r.top;
            height = r.bottom - r.top;
            ClickButton(box, IDOK);
        });
    };
    char title[] = "Grow";
    char shortText[] = "Short.";
    measure(shortBottom, shortHeight);
    UT_MyMessageStr(nullptr, shortText, 0, title, 0);
    std::vector<char> longText(lines.begin(), lines.end());
    longText.push_back(0);
    measure(longBottom, longHeight);
    UT_MyMessageStr(nullptr, longText.data(), 0, title, 0);
    EXPECT_GT(longHeight, shortHeight);
    EXPECT_EQ(longBottom - shortBottom, longHeight - shortHeight);
}

TEST(MyMessageBox, KeysAreLookedUpInTheStringFile)
{
    const juce::File file = juce::File::createTempFile(".ini");
    file.replaceWithText("MSG_Hello = First line\\nSecond line\nTITLE_Hello = Greeting\n");
    std::string path = file.getFullPathName().toStdString();
    std::vector<char> stringFile(path.begin(), path.end());
    stringFile.push_back(0);
    WhenUp("Greeting", [](HWND box) {
        char text[256];
        GetDlgItemTextA(box, IDC_UT_MSG_TEXT, text, sizeof text);
        EXPECT_STREQ(text, "First line\rSecond line");
        ClickButton(box, IDOK);
    });
    char key[] = "MSG_Hello", titleKey[] = "TITLE_Hello";
    EXPECT_EQ(UT_MyDialog(nullptr, key, titleKey, 0, stringFile.data()), IDOK);
    file.deleteFile();
}
