// The top-level window: sizes, staying on the monitor, command keys and the
// mouse state released on deactivation.
#include "ObjectTestSupport.h"

#include "skin/ToolkitSettings.h"
#include "windows/KYRGuiWindow.h"

#include <gtest/gtest.h>

namespace
{
class ExitCounter : public KYRGuiObject
{
public:
    ExitCounter() : KYRGuiObject(20, 20) {}
    bool OnMouse(int code, POINT, int, const juce::MouseEvent&) override
    {
        if (code == kGuiMouseExit)
            ++exits;
        return false;
    }
    int exits = 0;
};

class Target : public juce::ApplicationCommandTarget
{
public:
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands(juce::Array<juce::CommandID>& commands) override { commands.addArray({100, 101}); }
    void getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        info.setInfo("command", "", "", 0);
        info.setActive(id != 101);
    }
    bool perform(const InvocationInfo& info) override
    {
        performed.add(info.commandID);
        return true;
    }
    juce::Array<int> performed;
};
}

TEST(KYRGuiWindowTest, ResizeKeepsItsOwnRecord)
{
    KYRGuiWindow window("resize window");
    window.Resize(300, 200);
    EXPECT_EQ(window.GetStoredWidth(), 300);
    EXPECT_EQ(window.getWidth(), 300);
    window.setSize(50, 50); // resized() keeps the record current
    EXPECT_EQ(window.GetStoredWidth(), 50);
    window.Resize(300, 200);
    EXPECT_EQ(window.getWidth(), 300);
    EXPECT_EQ(window.GetContentComponent()->getWidth(), 300);
    window.Resize(0, 0);
    EXPECT_EQ(window.GetStoredWidth(), 0);
    EXPECT_EQ(window.getWidth(), 1);
    EXPECT_EQ(window.getHeight(), 1);
    EXPECT_EQ(window.GetContentComponent()->GetID(), 4);
    EXPECT_EQ(window.GetContentComponent()->GetWindow(), &window);
}

TEST(KYRGuiWindowTest, DeactivationReleasesHoverAndCapture)
{
    KYRGuiWindow window("active window");
    KYRGuiWindow other("other window");
    ExitCounter a, b;
    window.AddChild(&a, 0, 0);
    other.AddChild(&b, 0, 0);
    window.SetHoverObject(&a);
    window.SetCapture(&a, false);
    window.OnActivationChange(0);
    EXPECT_EQ(a.exits, 1);
    EXPECT_EQ(window.GetHoverObject(), nullptr);
    EXPECT_EQ(window.GetCapture(), nullptr);
    other.SetHoverObject(&b);
    window.OnActivationChange(0);
    EXPECT_EQ(b.exits, 0);
    EXPECT_EQ(other.GetHoverObject(), &b);
    other.SetHoverObject(nullptr);
}

TEST(KYRGuiWindowTest, CommandKeys)
{
    juce::ApplicationCommandManager manager;
    Target target;
    manager.registerAllCommandsForTarget(&target);
    manager.getKeyMappings()->addKeyPress(100, juce::KeyPress('k', juce::ModifierKeys::ctrlModifier, 0));
    manager.getKeyMappings()->addKeyPress(101, juce::KeyPress('d', juce::ModifierKeys::ctrlModifier, 0));
    manager.registerCommand(juce::ApplicationCommandInfo(102));
    manager.getKeyMappings()->addKeyPress(102, juce::KeyPress('n', juce::ModifierKeys::ctrlModifier, 0));
    auto* saved = gGuiToolkit.commandManager;
    gGuiToolkit.commandManager = &manager;
    manager.setFirstCommandTarget(&target);

    KYRGuiWindow window("command window");
    EXPECT_TRUE(window.HandleCommandKey(0, 'k', kGuiKeyCtrl, 0, juce::KeyPress('k', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_EQ(target.performed, juce::Array<int>({100}));
    // A disabled command is consumed without running.
    EXPECT_TRUE(window.HandleCommandKey(0, 'd', kGuiKeyCtrl, 0, juce::KeyPress('d', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_EQ(target.performed.size(), 1);
    // No target for the command: consumed too.
    manager.setFirstCommandTarget(nullptr);
    EXPECT_TRUE(window.HandleCommandKey(0, 'n', kGuiKeyCtrl, 0, juce::KeyPress('n', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_EQ(target.performed.size(), 1);
    // A key no command has goes nowhere.
    EXPECT_FALSE(window.HandleCommandKey(0, 'z', 0, 0, juce::KeyPress('z')));
    gGuiToolkit.commandManager = saved;
}

TEST(KYRGuiWindowTest, ValidateSizeAndPositionKeepsTheWindowOnItsMonitor)
{
    if (!objtest::HaveDisplay())
        GTEST_SKIP() << "no display";
    KYRGuiWindow window("monitor window");
    ASSERT_TRUE(window.Initialize(nullptr, nullptr, 200, 100, 0x80000000, false, false));
    const auto area = window.getParentMonitorArea();
    window.setTopLeftPosition(area.getRight() - 170, area.getY() + 100); // 30 px off the right edge
    window.ValidateSizeAndPosition(0, 0, false, 10, 10, false);
    EXPECT_EQ(window.getX(), area.getRight() - 170 - 40);
    EXPECT_EQ(window.getY(), area.getY() + 100);
    const auto before = window.getBounds();
    window.ValidateSizeAndPosition(0, 0, false, 10, 10, false);
    EXPECT_EQ(window.getBounds(), before);
    EXPECT_TRUE(window.IsOnMonitor());
    window.DestroyWindow();
}
