// Mouse codes, wheel amounts, auto-scroll speed, animation and fading, help
// addresses, command key texts and the timestamp reader.
#include "ObjectTestSupport.h"

#include "skin/ToolkitSettings.h"
#include "skin/ToolkitUtilities.h"

#include <gtest/gtest.h>

namespace
{
class InputObject : public KYRGuiObject
{
public:
    InputObject() : KYRGuiObject(400, 300) {}
    bool OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent&) override
    {
        codes.push_back(code);
        flags.push_back(keyFlags);
        return false;
    }
    bool DispatchVerticalWheel(POINT, int amount, int) override
    {
        vertical.push_back(amount);
        return false;
    }
    bool DispatchHorizontalWheel(POINT, int amount, int) override
    {
        horizontal.push_back(amount);
        return false;
    }
    int GetAutoScrollX() override { return scrollX; }
    void AutoScrollToX(int x) override { scrollX = x; }
    int GetAutoScrollY() override { return scrollY; }
    void AutoScrollToY(int y) override { scrollY = y; }

    std::vector<int> codes;
    std::vector<int> flags;
    std::vector<int> vertical;
    std::vector<int> horizontal;
    int scrollX = 1000;
    int scrollY = 1000;
};

class Messages : public juce::ActionListener
{
public:
    void actionListenerCallback(const juce::String& message) override { received.add(message); }
    juce::StringArray received;
};

juce::MouseEvent Event(juce::Component* c, juce::ModifierKeys mods, juce::Component* origin = nullptr)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {5.0f, 6.0f}, mods, 0, 0, 0, 0, 0, c,
                            origin ? origin : c, juce::Time(), {5.0f, 6.0f}, juce::Time(), 1, false);
}
}

TEST(ObjectInput, ButtonCodesAndHelpWithoutPage)
{
    InputObject object;
    object.m_helpEnabled = true;
    object.m_helpMenuText = "Help";
    const juce::ModifierKeys right(juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::shiftModifier);
    object.mouseDown(Event(&object, right));
    object.mouseUp(Event(&object, right));
    EXPECT_EQ(object.codes, (std::vector<int>{kGuiMouseRightDown, kGuiMouseRightUp}));
    EXPECT_EQ(object.flags[0], kGuiKeyShift);

    const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    object.codes.clear();
    object.mouseUp(Event(&object, left)); // not pressed here: no up code
    object.mouseDown(Event(&object, left));
    object.mouseUp(Event(&object, left));
    object.mouseDoubleClick(Event(&object, left));
    EXPECT_EQ(object.codes, (std::vector<int>{kGuiMouseLeftDown, kGuiMouseLeftUp, kGuiMouseLeftDoubleClick}));
    EXPECT_EQ(object.flags.back(), kGuiKeyCtrl);

    // Events that arose on a child and were passed on are not handled twice.
    TestObject child("child");
    object.codes.clear();
    object.mouseDown(Event(&object, left, &child));
    EXPECT_TRUE(object.codes.empty());
    object.Disable();
    object.mouseDown(Event(&object, left));
    EXPECT_TRUE(object.codes.empty());
}

TEST(ObjectInput, WheelAmountsInHundredTwentieths)
{
    InputObject object;
    juce::MouseWheelDetails wheel{};
    wheel.deltaY = 0.25f;
    object.mouseWheelMove(Event(&object, {}), wheel);
    EXPECT_EQ(object.vertical, (std::vector<int>{30}));
    EXPECT_TRUE(object.horizontal.empty());
    wheel.deltaY = 0.0f;
    wheel.deltaX = -1.0f;
    object.mouseWheelMove(Event(&object, {}), wheel);
    EXPECT_EQ(object.horizontal, (std::vector<int>{-120}));
}

TEST(ObjectInput, AutoScrollSpeedGrowsWithTheDistance)
{
    InputObject object;
    object.SetAutoScrollHorizontal(true, 60, 340, 0);
    object.SetAutoScrollVertical(true, 60, 240, 0);
    object.AutoScrollTick(true, 10); // 50 px before the near edge: -125000 / 20000 - 1
    EXPECT_EQ(object.scrollX, 1000 - 7);
    object.AutoScrollTick(true, 60); // at the edge
    EXPECT_EQ(object.scrollX, 1000 - 7 - 1);
    object.AutoScrollTick(true, 200); // between the edges: nothing
    EXPECT_EQ(object.scrollX, 992);
    object.AutoScrollTick(true, 340 + 200); // 100 px limit: 51
    EXPECT_EQ(object.scrollX, 992 + 51);
    object.SetAutoScrollLimitsY(0, 250);
    object.AutoScrollTick(false, 260); // beyond the maximum: nothing
    EXPECT_EQ(object.scrollY, 1000);
    object.SetAutoScrollHorizontal(false, 0, 0, 0);
    EXPECT_FALSE(object.IsTimerRunning(kGuiTimerAutoScrollX));
    EXPECT_TRUE(object.IsTimerRunning(kGuiTimerAutoScrollY));
}

TEST(ObjectInput, FadeEndsExactlyAtTheTarget)
{
    InputObject object;
    Messages messages;
    object.addActionListener(&messages);
    object.FadeTo(0.0f, 200);
    int ticks = 0;
    while (object.IsTimerRunning(kGuiTimerFade) && ticks < 100)
    {
        object.FadeTick();
        ++ticks;
        EXPECT_GE(object.getAlpha(), 0.0f);
    }
    EXPECT_EQ(ticks, 10);
    EXPECT_EQ(object.getAlpha(), 0.0f);
    EXPECT_EQ(object.GetFadeOpacity(), 0.0f);
    objtest::RunMessageLoop(50, [&] { return messages.received.contains("FadeGuiObjDone"); });
    EXPECT_EQ(messages.received[messages.received.size() - 1], "FadeGuiObjDone");
    EXPECT_EQ(messages.received.size(), 10);
    object.FadeTo(0.5f, 0);
    EXPECT_NEAR(object.getAlpha(), 0.5f, 0.01f);
    object.removeActionListener(&messages);
}

TEST(ObjectInput, AnimationWithoutDurationJumps)
{
    TestObject parent("parent", 500, 500);
    InputObject object;
    parent.AddChild(&object, 0, 0);
    object.AnimateBounds({40, 50, 60, 70}, 0);
    object.AnimateBoundsTick();
    EXPECT_FALSE(object.IsAnimatingBounds());
    EXPECT_EQ(object.GetX(), 40);
    EXPECT_EQ(object.GetY(), 50);
    EXPECT_EQ(object.GetWidth(), 60);
    EXPECT_EQ(object.GetHeight(), 70);
    object.AnimateBounds({0, 0, 100, 100}, 40); // two ticks
    object.AnimateBoundsTick();
    EXPECT_EQ(object.GetX(), 20);
    EXPECT_EQ(object.GetWidth(), 80);
    object.AnimateBoundsTick();
    EXPECT_EQ(object.GetX(), 0);
    EXPECT_EQ(object.GetWidth(), 100);
}

TEST(ObjectInput, HelpAddresses)
{
    InputObject object;
    object.m_helpPage = "perf-panel-controls";
    EXPECT_FALSE(SetOnlineManualAddress("file:///etc/passwd"));
    EXPECT_TRUE(SetOnlineManualAddress("https://manual.example.org/10"));
    EXPECT_EQ(object.GetHelpAddress(), "https://manual.example.org/10/perf-panel-controls");
    object.m_helpAnchor = "knobs";
    EXPECT_EQ(object.GetHelpAddress(), "https://manual.example.org/10/perf-panel-controls#knobs");
    SetOnlineManualAddress("");
    EXPECT_EQ(object.GetHelpAddress(), "");
}

TEST(ToolkitUtilities, CommandKeyTexts)
{
    juce::ApplicationCommandManager manager;
    manager.registerCommand(juce::ApplicationCommandInfo(13000));
    manager.getKeyMappings()->addKeyPress(13000, juce::KeyPress(juce::KeyPress::spaceKey));
    manager.getKeyMappings()->addKeyPress(13000, juce::KeyPress('p', juce::ModifierKeys::ctrlModifier, 0));
    manager.getKeyMappings()->addKeyPress(13000, juce::KeyPress('q', juce::ModifierKeys(), 0));
    auto* saved = gGuiToolkit.commandManager;
    gGuiToolkit.commandManager = &manager;
    const auto keys = GetCommandKeyPresses(13000);
    ASSERT_EQ(keys.size(), 3);
    EXPECT_EQ(GetCommandKeyText(13000, -1), keys[0].getTextDescription() + ", " + keys[1].getTextDescription() +
                                                 ", " + keys[2].getTextDescription());
    EXPECT_EQ(GetCommandKeyText(13000, 1), keys[1].getTextDescription());
    EXPECT_TRUE(GetCommandKeyPresses(0).isEmpty());
    // A later single-character key adds to the text instead of replacing it.
    const juce::String menuText = GetCommandHotKeyMenuText(13000);
    EXPECT_TRUE(menuText.startsWith(keys[0].getTextDescriptionWithIcons())) << menuText;
    EXPECT_TRUE(menuText.endsWith(": 'Q'") || menuText.endsWith(": 'q'")) << menuText;
    gGuiToolkit.commandManager = saved;
    EXPECT_TRUE(GetCommandKeyText(13000, -1).isEmpty() || saved);
}

TEST(ToolkitUtilities, TimestampFields)
{
    SYSTEMTIME time{};
    time.wDayOfWeek = 3;
    ASSERT_TRUE(ParseTimestamp(&time, " 2026-12-17 04:05:06.789"));
    EXPECT_EQ(time.wYear, 2026);
    EXPECT_EQ(time.wMonth, 12);
    EXPECT_EQ(time.wDay, 17);
    EXPECT_EQ(time.wHour, 4);
    EXPECT_EQ(time.wMinute, 5);
    EXPECT_EQ(time.wSecond, 6);
    EXPECT_EQ(time.wMilliseconds, 789);
    EXPECT_EQ(time.wDayOfWeek, 3);
    const SYSTEMTIME before = time;
    EXPECT_FALSE(ParseTimestamp(&time, " 2026-12-17 04:05:06.78"));
    EXPECT_FALSE(ParseTimestamp(&time, " 2026-1x-17 04:05:06.789"));
    EXPECT_FALSE(ParseTimestamp(&time, nullptr));
    EXPECT_EQ(std::memcmp(&before, &time, sizeof(time)), 0);
}

TEST(ToolkitUtilities, ImageSlotsFallBackToSlotZero)
{
    GuiImageSlots slots;
    EXPECT_EQ(&slots.Get(2), &slots.Get(0));
    EXPECT_FALSE(slots.Load("/no/such/file.png", 1, true)); // no image manager or no file
}
