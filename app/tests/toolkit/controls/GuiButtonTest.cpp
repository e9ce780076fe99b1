#include "ControlsTestSupport.h"

#include "controls/GuiButton.h"

#include <gtest/gtest.h>

#include <climits>

namespace
{
constexpr int kClick = 900;
constexpr int kPress = 901;
constexpr int kRelease = 902;
constexpr int kRight = 903;

struct ButtonFixture
{
    ButtonFixture(int pressMessage, int releaseMessage)
        : button(42, "mdgeneric-radio", nullptr, nullptr, kClick, kRight, -1, true),
          observer({kClick, kPress, kRelease, kRight})
    {
        button.SetMessages(pressMessage, releaseMessage, -1);
        button.AddObserver(&observer);
    }
    ~ButtonFixture() { button.RemoveObserver(&observer); }
    void Mouse(int code, int x, int y) { button.OnMouse(code, POINT{x, y}, 0, ctltest::MouseAt(button, x, y)); }
    GuiButton button;
    RecordingObserver observer;
};
}

TEST(GuiButton, SkinSizesTheButtonFromTheFirstImage)
{
    ASSERT_TRUE(ctltest::UseDefaultSkin());
    GuiButton button(1, "mdgeneric-radio", nullptr, nullptr, kClick, 0, -1, true);
    EXPECT_EQ(button.GetWidth(), 14);
    EXPECT_EQ(button.GetHeight(), 14);
    for (int s = 0; s < 4; ++s)
        EXPECT_NE(button.GetStateDrawable(s), nullptr) << s;
    EXPECT_STREQ(button.GetLoadedSkinName(), "mdgeneric-radio");
    // A skin without images leaves the size and records no name, so a later load tries again.
    GuiButton bare(2, "no-such-skin", nullptr, nullptr, kClick, 0, -1, true);
    EXPECT_EQ(bare.GetWidth(), 1);
    EXPECT_STREQ(bare.GetLoadedSkinName(), "");
}

TEST(GuiButton, NotificationTable)
{
    ASSERT_TRUE(ctltest::UseDefaultSkin());
    struct Case
    {
        const char* name;
        int press, release;
        int upX;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"click inside", -1, -1, 5, {kClick}},
        {"release outside", -1, -1, 200, {}},
        {"press message, inside", kPress, -1, 5, {kPress, kClick}},
        {"press message, outside", kPress, -1, 200, {kPress, kClick}},
        {"release message, inside", -1, kRelease, 5, {kClick, kRelease}},
        {"release message, outside", -1, kRelease, 200, {kRelease}},
    };
    for (const auto& c : cases)
    {
        ButtonFixture f(c.press, c.release);
        f.Mouse(kGuiMouseLeftDown, 5, 5);
        EXPECT_EQ(f.button.GetState(), kButtonPushed) << c.name;
        f.Mouse(kGuiMouseLeftUp, c.upX, 5);
        EXPECT_EQ(f.observer.messages, c.expected) << c.name;
        for (int d : f.observer.datas)
            EXPECT_EQ(d, 42) << c.name;
        EXPECT_EQ(f.button.GetState(), c.upX < 14 ? kButtonHover : kButtonNormal) << c.name;
    }
}

TEST(GuiButton, RightClickAndDisabledButtons)
{
    ASSERT_TRUE(ctltest::UseDefaultSkin());
    ButtonFixture f(-1, -1);
    f.Mouse(kGuiMouseRightDown, 5, 5);
    f.Mouse(kGuiMouseRightUp, 5, 5);
    EXPECT_EQ(f.observer.messages, std::vector<int>{kRight});
    f.observer.messages.clear();
    f.button.Disable();
    EXPECT_EQ(f.button.GetState(), kButtonDisabled);
    f.Mouse(kGuiMouseLeftDown, 5, 5);
    f.Mouse(kGuiMouseLeftUp, 5, 5);
    f.button.Activate();
    EXPECT_TRUE(f.observer.messages.empty());
    f.button.Enable();
    EXPECT_EQ(f.button.GetState(), kButtonNormal);
    f.button.Activate();
    EXPECT_EQ(f.observer.messages, std::vector<int>{kClick});
    EXPECT_EQ(f.button.GetState(), kButtonNormal); // keyboard activation changes no look
}

TEST(GuiButton, AutoRepeatWithInjectedClock)
{
    ASSERT_TRUE(ctltest::UseDefaultSkin());
    // Start just below the 32-bit wrap: the repeat must keep going across it.
    ctltest::ManualClock clock(0xFFFFFF00ull);
    ButtonFixture f(-1, -1);
    f.button.SetAutoRepeat(50, 250);
    f.Mouse(kGuiMouseLeftDown, 5, 5);
    for (int t = 50; t <= 250; t += 50)
    {
        clock.now = 0xFFFFFF00ull + t;
        f.button.OnTimer(42);
    }
    EXPECT_EQ(f.observer.Count(kClick), 0) << "no repeat before the delay";
    clock.now = 0xFFFFFF00ull + 300;
    f.button.OnTimer(42);
    clock.now = 0xFFFFFF00ull + 350;
    f.button.OnTimer(42);
    f.button.OnTimer(7); // another timer id does nothing
    EXPECT_EQ(f.observer.Count(kClick), 2);
    f.Mouse(kGuiMouseLeftUp, 5, 5);
    EXPECT_EQ(f.observer.Count(kClick), 3) << "the release sends the final click";
    clock.now += 50;
    f.button.OnTimer(42);
    EXPECT_EQ(f.observer.Count(kClick), 3) << "released: no more repeats";
}

TEST(GuiButton, HeldRightButtonRepeatsTheRightClick)
{
    ASSERT_TRUE(ctltest::UseDefaultSkin());
    ctltest::ManualClock clock(1000);
    ButtonFixture f(-1, -1);
    f.button.SetAutoRepeat(50, 250);
    f.Mouse(kGuiMouseRightDown, 5, 5);
    clock.now += 300;
    f.button.OnTimer(42);
    f.Mouse(kGuiMouseRightUp, 5, 5);
    EXPECT_EQ(f.observer.messages, (std::vector<int>{kRight, kRight}));
}

TEST(GuiButton, ToggleFlipsBeforeTheClickIsSent)
{
    ASSERT_TRUE(ctltest::UseDefaultSkin());
    GuiButton button(7, "mdgeneric-checkbox-off", nullptr, nullptr, "mdgeneric-checkbox-on", nullptr, nullptr, kClick, 0,
                     -1, true);
    RecordingObserver observer({kClick});
    std::vector<bool> seen;
    observer.onNotify = [&](int, void*) { seen.push_back(button.GetToggleState()); };
    button.AddObserver(&observer);
    for (int i = 0; i < 2; ++i)
    {
        button.OnMouse(kGuiMouseLeftDown, POINT{3, 3}, 0, ctltest::MouseAt(button, 3, 3));
        button.OnMouse(kGuiMouseLeftUp, POINT{3, 3}, 0, ctltest::MouseAt(button, 3, 3));
    }
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    EXPECT_STREQ(button.GetLoadedSkinName(), "mdgeneric-checkbox-off");
    button.RemoveObserver(&observer);
}

TEST(GuiButton, MnemonicTable)
{
    struct Case
    {
        const char* caption;
        char mnemonic;
        std::vector<std::pair<std::string, bool>> runs;
    };
    const Case cases[] = {
        {"Sa&ve", 'v', {{"Sa", false}, {"v", true}, {"e", false}}},
        {"Sav&e", 'e', {{"Sav", false}, {"e", true}}}, // "&" before the last character counts too
        {"A&&B", 0, {{"A&", false}, {"B", false}}},
        {"&Open", 'O', {{"O", true}, {"pen", false}}},
        {"Trailing&", 0, {{"Trailing&", false}}},
        {"Plain", 0, {{"Plain", false}}},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(GuiButton::FindMnemonic(c.caption), c.mnemonic) << c.caption;
        const auto runs = GuiButton::SplitCaptionRuns(c.caption);
        std::vector<std::pair<std::string, bool>> got;
        for (const auto& r : runs)
            got.emplace_back(r.text.toStdString(), r.underlined);
        EXPECT_EQ(got, c.runs) << c.caption;
    }
    ASSERT_TRUE(ctltest::UseDefaultSkin());
    GuiButton button(1, "mdgeneric-radio", nullptr, nullptr, kClick, 0, -1, true);
    button.SetCaption("Sav&e");
    EXPECT_TRUE(button.GetMnemonic('E'));
    EXPECT_TRUE(button.GetMnemonic('e'));
    EXPECT_FALSE(button.GetMnemonic('s'));
}

TEST(GuiButton, CaptionsAndTooltipsCutOnCharacterBoundaries)
{
    ASSERT_TRUE(ctltest::UseDefaultSkin());
    GuiButton button(1, "mdgeneric-radio", nullptr, nullptr, kClick, 0, -1, true);
    std::string longText;
    for (int i = 0; i < 200; ++i)
        longText += "\xC3\xA9"; // 400 bytes of two-byte characters
    button.SetCaption(longText.c_str());
    EXPECT_EQ(std::strlen(button.GetCaption()), 254u);
    EXPECT_TRUE(juce::CharPointer_UTF8::isValidString(button.GetCaption(), 300));
    button.SetTooltip(longText.c_str());
    char tip[256];
    EXPECT_TRUE(button.GetTooltipText(POINT{0, 0}, tip));
    EXPECT_EQ(std::strlen(tip), 254u);
}

TEST(GuiButton, FlashEndsAfterItsHalfCycles)
{
    ASSERT_TRUE(ctltest::UseDefaultSkin());
    ctltest::ManualClock clock(5000);
    GuiButton button(1, "mdgeneric-radio", nullptr, nullptr, kClick, 0, -1, true);
    button.SetFlashing(true, kButtonHover, 200, 6);
    clock.now = 5000 + 589;
    button.UpdateAnimation();
    EXPECT_TRUE(button.IsFlashing());
    clock.now = 5000 + 590; // 590 / 200 * 2 + 0.1 = 6
    button.UpdateAnimation();
    EXPECT_FALSE(button.IsFlashing());

    button.SetFlashing(true, kButtonHover, 200, INT_MAX);
    clock.now += 10000000;
    button.UpdateAnimation();
    EXPECT_TRUE(button.IsFlashing()) << "endless flashing stops only when asked";
    button.SetFlashing(false, kButtonHover, 200, 0);
    EXPECT_FALSE(button.IsFlashing());
}

TEST(GuiButton, LeavingHoverFadesForAnEighthOfASecond)
{
    ASSERT_TRUE(ctltest::UseDefaultSkin());
    ctltest::ManualClock clock(100);
    GuiButton button(1, "mdgeneric-radio", nullptr, nullptr, kClick, 0, -1, true);
    button.SetState(kButtonHover);
    button.SetState(kButtonNormal);
    EXPECT_TRUE(button.IsFading());
    clock.now = 100 + 124;
    button.UpdateAnimation();
    EXPECT_TRUE(button.IsFading());
    clock.now = 100 + 125;
    button.UpdateAnimation();
    EXPECT_FALSE(button.IsFading());
}

TEST(GuiButton, MouseTransparentButtonForwardsToItsParent)
{
    ASSERT_TRUE(ctltest::UseDefaultSkin());
    struct Parent : juce::Component
    {
        void mouseDown(const juce::MouseEvent& e) override { where = e.getPosition(); }
        juce::Point<int> where{-1, -1};
    } parent;
    parent.setSize(200, 100);
    GuiButton button(1, "mdgeneric-radio", nullptr, nullptr, kClick, 0, -1, true);
    parent.addAndMakeVisible(button);
    button.setTopLeftPosition(20, 30);
    button.SetMouseTransparent(true, true);
    RecordingObserver observer({kClick});
    button.AddObserver(&observer);
    button.mouseDown(ctltest::MouseAt(button, 3, 4));
    EXPECT_EQ(parent.where, juce::Point<int>(23, 34));
    EXPECT_TRUE(observer.messages.empty());
    button.RemoveObserver(&observer);
}
