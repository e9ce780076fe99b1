// Repaint areas, border lines, the cursor a window applies, and Tab through a
// tab order.
#include "ObjectTestSupport.h"

#include "skin/CursorManager.h"
#include "windows/KYRGuiWindow.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
class FocusObject : public KYRGuiObject
{
public:
    FocusObject() : KYRGuiObject(10, 10) {}
    bool SetTabFocus(bool focus) override
    {
        focused = focus;
        return true;
    }
    bool focused = false;
};
}

TEST(ObjectPaint, RepaintRectIsOnePixelWiderAndTaller)
{
    TestObject parent("parent", 100, 100);
    TestObject child("child", 30, 30);
    parent.AddChild(&child, 50, 50);
    const RECT r{10, 10, 20, 20};
    std::thread worker([&] {
        parent.RepaintRect(&r);
        const RECT overChild{45, 45, 60, 60};
        parent.RepaintRect(&overChild);
    });
    worker.join();
    const auto areas = parent.GetQueuedRepaints();
    ASSERT_EQ(areas.size(), 2);
    EXPECT_EQ(areas[0], juce::Rectangle<int>(10, 10, 11, 11));
    // The child gets its part, in its own coordinates.
    const auto childAreas = child.GetQueuedRepaints();
    ASSERT_EQ(childAreas.size(), 1);
    EXPECT_EQ(childAreas[0], juce::Rectangle<int>(-5, -5, 16, 16));
    parent.handleUpdateNowIfNeeded();
    child.handleUpdateNowIfNeeded();
}

TEST(ObjectPaint, BorderLinesSitInsideTheEdges)
{
    juce::Image image(juce::Image::RGB, 20, 20, true);
    {
        juce::Graphics g(image);
        g.fillAll(juce::Colours::white);
        DrawBorderLines(juce::Colours::black, g, {0, 0, 20, 20}, {0, 0, 20, 20}, 15, 3.0f);
    }
    auto dark = [&image](int x, int y) { return image.getPixelAt(x, y).getBrightness() < 0.05f; };
    for (int i : {0, 1, 2})
    {
        EXPECT_TRUE(dark(i, 10)) << i;
        EXPECT_TRUE(dark(19 - i, 10)) << i;
        EXPECT_TRUE(dark(10, i)) << i;
        EXPECT_TRUE(dark(10, 19 - i)) << i;
    }
    EXPECT_EQ(image.getPixelAt(3, 10), juce::Colour(juce::Colours::white));
    EXPECT_EQ(image.getPixelAt(10, 10), juce::Colour(juce::Colours::white));

    juce::Image thin(juce::Image::RGB, 20, 20, true);
    {
        juce::Graphics g(thin);
        g.fillAll(juce::Colours::white);
        DrawBorderLines(juce::Colours::black, g, {0, 0, 20, 20}, {0, 0, 20, 20}, 1 | 8, 1.0f);
    }
    EXPECT_EQ(thin.getPixelAt(0, 5), juce::Colour(juce::Colours::black));
    EXPECT_EQ(thin.getPixelAt(10, 19), juce::Colour(juce::Colours::black));
    EXPECT_EQ(thin.getPixelAt(1, 5), juce::Colour(juce::Colours::white));
    EXPECT_EQ(thin.getPixelAt(19, 5), juce::Colour(juce::Colours::white)); // no right side
    EXPECT_EQ(thin.getPixelAt(10, 0), juce::Colour(juce::Colours::white)); // no top side
}

TEST(ObjectCursor, AppliedToTheHoverObjectOverrideWins)
{
    KYRGuiWindow window("cursor window");
    TestObject object("object", 50, 50);
    window.AddChild(&object, 0, 0);
    window.SetHoverObject(&object);
    CursorManager cursors;
    cursors.SetScaleSource([] { return 1.0f; });
    ASSERT_EQ(cursors.LoadCursorsFrom(objtest::DataFolder()), CursorManager::kNumCursors);
    const HCURSOR hand = cursors.GetCursor(7);
    EXPECT_EQ(object.ApplyCursor(hand), hand);
    EXPECT_TRUE(window.WasCursorApplied());
    EXPECT_EQ(object.getMouseCursor(), MouseCursorFromHandle(hand));
    const HCURSOR ibeam = LoadCursorA(nullptr, IDC_IBEAM);
    window.SetOverrideCursor(ibeam);
    object.ApplyCursor(hand);
    EXPECT_EQ(object.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::IBeamCursor));
    window.SetOverrideCursor(nullptr);
    // The default cursor goes back on when the mouse leaves.
    EXPECT_EQ(object.UpdateCursor(hand), LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_EQ(object.GetWindowCursor(), hand);
    window.SetHoverObject(nullptr);

    TestObject alone("alone");
    EXPECT_EQ(alone.ApplyCursor(hand), LoadCursorA(nullptr, IDC_ARROW));
}

TEST(ObjectKeys, TabGoesToTheFirstTabEntry)
{
    TestObject panel("panel", 100, 100);
    FocusObject a, b;
    panel.AddChild(&a, 0, 0);
    panel.AddChild(&b, 20, 0);
    panel.AddToTabOrder(&b, 1);
    panel.AddToTabOrder(&a, 2);
    panel.SetAcceptsKeys(true);
    const juce::KeyPress tab(juce::KeyPress::tabKey);
    EXPECT_FALSE(panel.HandleKey(true, tab.getKeyCode(), 0, 0, tab)); // a key coming up: not Tab's business
    EXPECT_TRUE(panel.HandleKey(false, tab.getKeyCode(), 0, 0, tab));
    EXPECT_TRUE(b.focused);
    EXPECT_FALSE(a.focused);
}
