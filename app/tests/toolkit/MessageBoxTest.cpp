#include "ToolkitTestSupport.h"

#include "win32/CDeluxeMessageBox.h"
#include "win32/CSkinnedButton.h"

#include "uiassets/UiAssetsIds.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
using Action = std::function<void(HWND)>;

// Runs action on the box once its modal loop runs (found by its caption).
void WhenUp(const std::string& caption, Action action, int tries = 50)
{
    juce::MessageManager::callAsync([caption, action, tries] {
        HWND box = FindWindowA(nullptr, caption.c_str());
        if (box == nullptr && tries > 0)
        {
            WhenUp(caption, action, tries - 1);
            return;
        }
        ASSERT_NE(box, nullptr) << "no box named " << caption;
        action(box);
    });
}

void ClickButton(HWND box, int id)
{
    HWND button = GetDlgItem(box, id);
    ASSERT_TRUE(IsWindowVisible(button)) << "button " << id;
    RECT r{};
    GetClientRect(button, &r);
    w32test::Click(button, r.right / 2, r.bottom / 2);
}

int Height(HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    return r.bottom - r.top;
}

struct Layout
{
    int boxHeight = 0;
    int checkBoxHeight = 0;
    bool checkBoxVisible = false;
    int textHeight = 0;
    int iconHeight = 0;
    bool visible[4] = {}; // OK, Cancel, Yes, No
};

Layout Measure(HWND box)
{
    Layout l;
    l.boxHeight = Height(box);
    HWND check = GetDlgItem(box, IDC_MSGBOX_DONT_ASK);
    l.checkBoxHeight = Height(check);
    l.checkBoxVisible = IsWindowVisible(check) != FALSE;
    l.textHeight = Height(GetDlgItem(box, IDC_MSGBOX_TEXT));
    l.iconHeight = Height(GetDlgItem(box, IDC_MSGBOX_ICON));
    const int ids[4] = {IDOK, IDCANCEL, IDYES, IDNO};
    for (int i = 0; i < 4; ++i)
        l.visible[i] = IsWindowVisible(GetDlgItem(box, ids[i])) != FALSE;
    return l;
}

class FakePlayer : public pvtk::PromoPlayer
{
public:
    static HWND window;
    static std::string source, script;
    static int started;
    void SetWindow(HWND w) override { window = w; }
    void SetSourceFile(const char* p) override { source = p; }
    void SetStartScriptName(const char* n) override { script = n; }
    void Go() override { ++started; }
};
HWND FakePlayer::window = nullptr;
std::string FakePlayer::source, FakePlayer::script;
int FakePlayer::started = 0;
}

TEST(MessageBox, EachTypeShowsItsButtonsAndReturnsTheClickedOne)
{
    tktest::UseLanguageFile({});
    struct Case
    {
        std::uint32_t flags;
        int click;
        bool visible[4];
    } cases[] = {
        {0, IDOK, {true, false, false, false}},
        {1, IDCANCEL, {true, true, false, false}},
        {3, IDNO, {false, true, true, true}},
        {4, IDYES, {false, false, true, true}},
    };
    for (const Case& c : cases)
    {
        const std::string caption = "Type " + std::to_string(c.flags);
        Layout seen;
        WhenUp(caption, [&](HWND box) {
            seen = Measure(box);
            ClickButton(box, c.click);
        });
        CDeluxeMessageBox box;
        EXPECT_EQ(box.Show(nullptr, "Proceed?", c.flags, caption.c_str(), false), c.click) << caption;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(seen.visible[i], c.visible[i]) << caption << " button " << i;
    }
}

TEST(MessageBox, ClosingTheWindowAnswersByTypeAndForgetsTheCheckBox)
{
    struct Case
    {
        std::uint32_t type;
        int expected;
    } cases[] = {{4, IDNO}, {0, IDOK}, {1, IDCANCEL}, {3, IDCANCEL}};
    for (const Case& c : cases)
    {
        const std::string caption = "Close " + std::to_string(c.type);
        WhenUp(caption, [](HWND box) {
            SendDlgItemMessageA(box, IDC_MSGBOX_DONT_ASK, BM_SETCHECK, BST_CHECKED, 0);
            SendMessageA(box, WM_SYSCOMMAND, SC_CLOSE, 0);
        });
        CDeluxeMessageBox box;
        EXPECT_EQ(box.Show(nullptr, "Close me", c.type | kMsgBoxDontAskCheckBox, caption.c_str(), true), c.expected);
        EXPECT_FALSE(box.GetDontAsk()) << "whatever the check box shows";
    }
}

TEST(MessageBox, CheckBoxAnswerAndItsRoom)
{
    Layout with, without;
    WhenUp("With box", [&](HWND box) {
        with = Measure(box);
        SendDlgItemMessageA(box, IDC_MSGBOX_DONT_ASK, BM_SETCHECK, BST_CHECKED, 0);
        ClickButton(box, IDOK);
    });
    CDeluxeMessageBox first;
    EXPECT_EQ(first.Show(nullptr, "Same text", kMsgBoxDontAskCheckBox, "With box", false), IDOK);
    EXPECT_TRUE(first.GetDontAsk());
    EXPECT_TRUE(with.checkBoxVisible);

    WhenUp("Without box", [&](HWND box) {
        without = Measure(box);
        ClickButton(box, IDOK);
    });
    CDeluxeMessageBox second;
    EXPECT_EQ(second.Show(nullptr, "Same text", 0, "Without box", true), IDOK);
    EXPECT_FALSE(without.checkBoxVisible);
    EXPECT_EQ(without.boxHeight, with.boxHeight - with.checkBoxHeight) << "shorter by the check box's height";
}

TEST(MessageBox, TextAreaIsAtLeastTwiceTheIconAndGrowsWithTheText)
{
    Layout shortText, longText;
    WhenUp("Short", [&](HWND box) {
        shortText = Measure(box);
        ClickButton(box, IDOK);
    });
    CDeluxeMessageBox a;
    a.Show(nullptr, "Hi", 0x40, "Short", false);
    EXPECT_GE(shortText.textHeight, 2 * shortText.iconHeight);

    std::string text;
    for (int i = 0; i < 12; ++i)
        text += "Line " + std::to_string(i) + "\\n";
    WhenUp("Long", [&](HWND box) {
        longText = Measure(box);
        ClickButton(box, IDOK);
    });
    CDeluxeMessageBox b;
    b.Show(nullptr, text.c_str(), 0x40, "Long", false);
    EXPECT_GT(longText.textHeight, shortText.textHeight) << "escaped line breaks make lines";
    EXPECT_EQ(longText.boxHeight - shortText.boxHeight, longText.textHeight - shortText.textHeight);
}

TEST(MessageBox, CaptionsComeFromTheLanguageFileAndOkFallsBack)
{
    tktest::UseLanguageFile({"guitools: msgbox yes = Sure", "guitools: msgbox dont ask = Stop asking"});
    std::string yes, no, ok, check;
    WhenUp("Texts", [&](HWND box) {
        char text[64];
        GetDlgItemTextA(box, IDYES, text, sizeof text);
        yes = text;
        GetDlgItemTextA(box, IDNO, text, sizeof text);
        no = text;
        GetDlgItemTextA(box, IDOK, text, sizeof text);
        ok = text;
        GetDlgItemTextA(box, IDC_MSGBOX_DONT_ASK, text, sizeof text);
        check = text;
        ClickButton(box, IDNO);
    });
    CDeluxeMessageBox box;
    box.SetButtonCaption(IDNO, "Never");
    EXPECT_EQ(box.Show(nullptr, "Texts?", 4 | kMsgBoxDontAskCheckBox, "Texts", false), IDNO);
    EXPECT_EQ(yes, "Sure");
    EXPECT_EQ(no, "Never");
    EXPECT_EQ(ok, "OK") << "no text for the OK key: \"OK\"";
    EXPECT_EQ(check, "Stop asking");
    tktest::UseLanguageFile({});
}

TEST(MessageBox, WithoutParentOtherWindowsAreDisabledWhileItIsUp)
{
    tktest::HostWindow host(200, 120, "Other window");
    ASSERT_TRUE(IsWindowEnabled(host.Get()));
    bool enabledWhileUp = true;
    WhenUp("Lonely", [&](HWND box) {
        enabledWhileUp = IsWindowEnabled(host.Get()) != FALSE;
        ClickButton(box, IDOK);
    });
    CDeluxeMessageBox box;
    box.Show(nullptr, "Nobody's child", 0, "Lonely", false);
    EXPECT_FALSE(enabledWhileUp);
    EXPECT_TRUE(IsWindowEnabled(host.Get()));
}

TEST(MessageBox, PromotionPanelIsHandedToThePlayer)
{
    pvtk::SetPromoPlayerFactory([]() -> pvtk::PromoPlayer* { return new FakePlayer(); });
    HWND textWindow = nullptr;
    bool edged = false;
    WhenUp("Promo", [&](HWND box) {
        textWindow = GetDlgItem(box, IDC_MSGBOX_TEXT);
        edged = (GetWindowLongPtrA(textWindow, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) != 0;
        ClickButton(box, IDOK);
    });
    CDeluxeMessageBox box;
    box.SetPromotion(true, "promo.xml", "start");
    const int started = FakePlayer::started;
    EXPECT_EQ(box.Show(nullptr, "unused", 0, "Promo", false), IDOK);
    pvtk::SetPromoPlayerFactory(nullptr);
    EXPECT_EQ(FakePlayer::started, started + 1);
    EXPECT_EQ(FakePlayer::window, textWindow);
    EXPECT_EQ(FakePlayer::source, "promo.xml");
    EXPECT_EQ(FakePlayer::script, "start");
    EXPECT_TRUE(edged);
}

TEST(MessageBox, ScreenshotOfABoxWithIconCheckBoxAndThreeButtons)
{
    tktest::UseLanguageFile({"guitools: msgbox OK = OK", "guitools: msgbox cancel = Cancel",
                             "guitools: msgbox yes = Yes", "guitools: msgbox no = No",
                             "guitools: msgbox dont ask = Do not ask me again"});
    pvtk::SkinElement element;
    element.kind = pvtk::SkinElement::kSolidColour;
    element.colour = RGB(236, 240, 246);
    SetMessageBoxTexture(element);
    std::string path;
    WhenUp("Save changes", [&](HWND box) {
        pv::win32::PumpMessages();
        path = tktest::SavePng(pv::win32::SnapshotWindow(box), "message_box.png");
        ClickButton(box, IDCANCEL);
    });
    CDeluxeMessageBox box;
    EXPECT_EQ(box.Show(nullptr, "The project has changed.\\nSave the changes before closing?",
                       3 | 0x30 | kMsgBoxDontAskCheckBox | kMsgBoxSoundExclamation, "Save changes", false),
              IDCANCEL);
    SetMessageBoxTexture(pvtk::SkinElement());
    tktest::UseLanguageFile({});
    ASSERT_FALSE(path.empty());
    EXPECT_GT(juce::File(path).getSize(), 1000);
    std::cout << "screenshot: " << path << std::endl;
}

TEST(MessageBox, IconFollowsTheIconBits)
{
    struct Case
    {
        std::uint32_t bits;
        LPCSTR icon;
    } cases[] = {{0x30, IDI_WARNING}, {0x10, IDI_WARNING}, {0x40, IDI_INFORMATION}, {0x20, IDI_QUESTION},
                 {0x60, IDI_INFORMATION}, {0, nullptr}};
    for (const Case& c : cases)
    {
        const std::string caption = "Icon " + std::to_string(c.bits);
        HICON shown = reinterpret_cast<HICON>(1);
        WhenUp(caption, [&](HWND box) {
            shown = reinterpret_cast<HICON>(SendDlgItemMessageA(box, IDC_MSGBOX_ICON, STM_GETICON, 0, 0));
            ClickButton(box, IDOK);
        });
        CDeluxeMessageBox box;
        box.Show(nullptr, "Icon", c.bits, caption.c_str(), false);
        EXPECT_EQ(shown, c.icon ? LoadIconA(nullptr, c.icon) : nullptr) << caption;
    }
}
