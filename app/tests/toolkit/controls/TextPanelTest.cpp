#include "ControlsTestSupport.h"

#include "controls/GuiButton.h"
#include "controls/GuiTextPanel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace
{
GuiTextPanel MakePanel(int width = 100, int height = 20, int flags = 0x24)
{
    return GuiTextPanel(width, height, juce::Font(14.0f), juce::Colours::white, flags);
}
}

TEST(TextCuts, KeepUtf8CharactersWhole)
{
    struct Case
    {
        const char* text;
        int size;
        const char* expected;
    };
    const Case cases[] = {
        {"abcdef", 4, "abc"},
        {"ab\xC3\xA9", 4, "ab"},             // "é" would need bytes 3 and 4
        {"ab\xC3\xA9", 5, "ab\xC3\xA9"},
        {"\xE2\x82\xAC\xE2\x82\xAC", 5, "\xE2\x82\xAC"}, // "€€": the second euro is cut whole
        {"\xF0\x9F\x8E\xB5x", 4, ""},        // a four-byte character that does not fit
        {"", 4, ""},
    };
    for (const auto& c : cases)
    {
        char buffer[16];
        CopyTextCut(buffer, c.size, c.text);
        EXPECT_STREQ(buffer, c.expected) << c.text << " / " << c.size;
    }
}

TEST(GuiTextPanel, WorkerTextsLastOneWins)
{
    GuiTextPanel panel = MakePanel();
    panel.SetText("start");
    std::thread worker([&] {
        panel.SetText("first");
        panel.SetText("second");
    });
    worker.join();
    EXPECT_STREQ(panel.GetText(), "start") << "nothing changes on the worker";
    ctltest::RunMessageLoop(500, [&] { return std::strcmp(panel.GetText(), "second") == 0; });
    EXPECT_STREQ(panel.GetText(), "second");
    EXPECT_EQ(panel.getName(), "second");
}

TEST(GuiTextPanel, DashAndPlaceholder)
{
    GuiTextPanel panel = MakePanel();
    panel.SetText("12");
    panel.ClearText(true);
    EXPECT_TRUE(panel.IsDashShown());
    EXPECT_EQ(panel.GetDisplayString(), "-");
    EXPECT_EQ(panel.GetDisplayedTextWidth(), juce::Font(14.0f).getStringWidth("-"));
    panel.SetText("");
    EXPECT_FALSE(panel.IsDashShown());
    panel.SetPlaceholderText("Search");
    bool placeholder = false;
    EXPECT_EQ(panel.GetDisplayString(&placeholder), "Search");
    EXPECT_TRUE(placeholder);
}

TEST(GuiTextPanel, PasswordNeverShowsTheText)
{
    GuiTextPanel panel = MakePanel(20, 20);
    panel.SetPasswordMode(true);
    panel.SetPlaceholderText("Password");
    EXPECT_EQ(panel.GetDisplayString(), "") << "an empty password shows no placeholder";
    panel.SetText("s\xC3\xA9" "cr3t"); // 6 characters, 7 bytes
    EXPECT_EQ(panel.GetDisplayString(), "******");
    EXPECT_TRUE(panel.getName().isEmpty());
    EXPECT_TRUE(panel.getTitle().isEmpty());
    panel.m_tooltipOnlyOverText = false;
    char tip[256] = {};
    EXPECT_FALSE(panel.GetTooltipText(POINT{1, 1}, tip)) << "a cut-off password gives no tooltip";
    EXPECT_EQ(std::strstr(tip, "cr3t"), nullptr);
}

TEST(GuiTextPanel, EllipsisCutsByCharacters)
{
    GuiTextPanel panel = MakePanel(100, 20, 0x8000);
    const juce::Font font(14.0f);
    juce::String forty;
    for (int i = 0; i < 40; ++i)
        forty << juce::String::fromUTF8("\xC3\xA9");
    const int width = font.getStringWidth(forty);
    // A rectangle whose width minus "..." is half the text width keeps 20 characters.
    const int rect = (width + 1) / 2 + font.getStringWidth("...");
    const juce::String cut = panel.CutWithEllipsis(forty, rect);
    EXPECT_EQ(cut.length(), 23);
    EXPECT_TRUE(cut.endsWith("..."));
    EXPECT_EQ(panel.CutWithEllipsis("ab", 100), "ab");
}

TEST(GuiTextPanel, TooltipOfACutOffText)
{
    GuiTextPanel panel = MakePanel(30, 20);
    panel.m_tooltipOnlyOverText = false;
    std::string text;
    for (int i = 0; i < 30; ++i)
        text += "line\nten \xC3\xA9"; // 11 bytes a piece, 330 bytes
    panel.SetText(text.c_str());
    char tip[256] = {};
    ASSERT_TRUE(panel.GetTooltipText(POINT{1, 1}, tip));
    EXPECT_LE(std::strlen(tip), 255u);
    EXPECT_EQ(std::strchr(tip, '\n'), nullptr);
    EXPECT_TRUE(juce::CharPointer_UTF8::isValidString(tip, 256));
    GuiTextPanel fits = MakePanel(300, 20);
    fits.m_tooltipOnlyOverText = false;
    fits.SetText("ok");
    EXPECT_FALSE(fits.GetTooltipText(POINT{1, 1}, tip));
}

TEST(GuiTextPanel, HitTestOfACentredLine)
{
    GuiTextPanel panel(200, 20, juce::Font(14.0f), juce::Colours::white, 0x1 | 0x4); // centred both ways
    panel.SetText("Hello");
    const int h = static_cast<int>(juce::Font(14.0f).getHeight());
    const int top = (20 - h) / 2;
    EXPECT_TRUE(panel.HitTestText(100, top));
    EXPECT_TRUE(panel.HitTestText(100, top + h));
    EXPECT_FALSE(panel.HitTestText(100, top - 1));
    EXPECT_FALSE(panel.HitTestText(100, top + h + 1));
    EXPECT_FALSE(panel.HitTestText(2, 10)) << "left of a centred text";
}

TEST(GuiTextPanel, ClickTargetGetsClicksThatStartAndEndOnTheText)
{
    ASSERT_TRUE(ctltest::UseDefaultSkin());
    GuiButton target(9, "mdgeneric-checkbox-off", nullptr, nullptr, 500, 0, -1, true);
    RecordingObserver observer({500});
    target.AddObserver(&observer);
    GuiTextPanel panel(200, 20, juce::Font(14.0f), juce::Colours::white, 0x4); // left, vertically centred
    panel.SetText("Label");
    panel.SetClickTarget(&target);
    auto click = [&](int downX, int upX) {
        panel.OnMouse(kGuiMouseLeftDown, POINT{downX, 10}, 0, ctltest::MouseAt(panel, downX, 10));
        panel.OnMouse(kGuiMouseLeftUp, POINT{upX, 10}, 0, ctltest::MouseAt(panel, upX, 10));
    };
    click(5, 6);
    EXPECT_EQ(observer.Count(500), 1);
    click(190, 6);
    EXPECT_EQ(observer.Count(500), 1) << "started beside the text";
    target.RemoveObserver(&observer);
}

TEST(GuiTextPanel, DisabledBackgroundColour)
{
    GuiTextPanel panel = MakePanel();
    panel.SetBackgroundColour(true, juce::Colours::red);
    EXPECT_EQ(panel.GetBackgroundColour(), juce::Colours::red);
    panel.Disable();
    EXPECT_NE(panel.GetBackgroundColour(), juce::Colours::red);
    panel.Enable();
    EXPECT_EQ(panel.GetBackgroundColour(), juce::Colours::red);
}
