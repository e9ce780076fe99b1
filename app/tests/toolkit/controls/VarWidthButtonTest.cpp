#include "ControlsTestSupport.h"

#include "controls/GuiVarWidthButton.h"

#include <gtest/gtest.h>

TEST(GuiVarWidthButton, ThreeSliceSkinTilesTheStateImageBetweenTheCaps)
{
    ASSERT_TRUE(ctltest::UseDefaultSkin());
    GuiVarWidthButton button(3, "mdgeneric-button-generic", nullptr, nullptr, 200, 23);
    EXPECT_TRUE(button.IsThreeSlice());
    EXPECT_EQ(button.GetWidth(), 200);
    EXPECT_EQ(button.GetLeftCapWidth(), 5);
    EXPECT_EQ(button.GetRightCapWidth(), 5);
    EXPECT_EQ(button.GetMiddleArea(), juce::Rectangle<int>(5, 0, 190, 23));
    // The middle images come with the caps, so the button paints its body.
    EXPECT_NE(button.GetStateDrawable(0), nullptr);
    const juce::Image shot = button.createComponentSnapshot(button.getLocalBounds(), true, 1.0f);
    EXPECT_EQ(shot.getPixelAt(100, 12).getARGB(), 0xFF3A3D44u);
    EXPECT_EQ(shot.getPixelAt(197, 12).getARGB(), 0xFF3A3D44u);
    EXPECT_NE(shot.getPixelAt(199, 12).getARGB(), 0xFF3A3D44u) << "the right cap draws its border";

    button.SetSize(200, 30);
    EXPECT_EQ(button.GetLeftCapWidth(), 5) << "caps keep their width when the height changes";
}

TEST(GuiVarWidthButton, ClicksAsTemplateButtonsAndRotationDoesNothing)
{
    ASSERT_TRUE(ctltest::UseDefaultSkin());
    GuiVarWidthButton button(8, "mdgeneric-button-generic", nullptr, nullptr, 120, 23);
    RecordingObserver observer({kNotifyClick, kNotifyRightClick});
    button.AddObserver(&observer);
    const juce::Drawable* before = button.GetStateDrawable(0);
    button.RotateImages(90.0f);
    EXPECT_EQ(button.GetStateDrawable(0), before);
    button.OnMouse(kGuiMouseLeftDown, POINT{60, 10}, 0, ctltest::MouseAt(button, 60, 10));
    button.OnMouse(kGuiMouseLeftUp, POINT{60, 10}, 0, ctltest::MouseAt(button, 60, 10));
    button.OnMouse(kGuiMouseRightDown, POINT{60, 10}, 0, ctltest::MouseAt(button, 60, 10));
    button.OnMouse(kGuiMouseRightUp, POINT{60, 10}, 0, ctltest::MouseAt(button, 60, 10));
    EXPECT_EQ(observer.messages, (std::vector<int>{kNotifyClick, kNotifyRightClick}));
    EXPECT_EQ(observer.datas, (std::vector<int>{8, 8}));
    button.RemoveObserver(&observer);
}
