#include "ControlsTestSupport.h"

#include "controls/CColorDialog.h"
#include "controls/ColorSelectorComponent.h"
#include "controls/GuiColorPanel.h"
#include "controls/ToolkitControlFactory.h"
#include "dialogs/DialogTemplateReader.h"
#include "text/GuiTextHelpers.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// The panel painted over a green ground.
juce::Colour PixelOf(juce::Component& c, int x, int y)
{
    juce::Image image(juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g(image);
    g.fillAll(juce::Colour(0xFF00FF00));
    c.paint(g);
    return image.getPixelAt(x, y);
}

void PressRelease(GuiColorPanel& panel, POINT down, POINT up)
{
    panel.OnMouse(kGuiMouseLeftDown, down, 0, ctltest::MouseAt(panel, down.x, down.y));
    panel.OnMouse(kGuiMouseLeftUp, up, 0, ctltest::MouseAt(panel, up.x, up.y));
}

struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback(juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};
}

TEST(GuiColorPanel, PaintsOnlyWhenFilledAndOpaqueByComponentOpacity)
{
    GuiColorPanel panel(20, 10);
    panel.SetColour(juce::Colour(0x80FF0000));
    EXPECT_EQ(PixelOf(panel, 5, 5), juce::Colour(0xFF00FF00)) << "nothing until filled";
    panel.m_filled = true;
    EXPECT_EQ(PixelOf(panel, 5, 5), juce::Colour(0xFFFF0000)) << "the component's opacity replaces the colour's";
    panel.SetColorRef(RGB(0, 128, 255));
    EXPECT_EQ(PixelOf(panel, 5, 5), juce::Colour(0xFF0080FF));
}

TEST(GuiColorPanel, ClickWithinFivePixels)
{
    GuiColorPanel panel(40, 40);
    RecordingObserver observer({0x60000001});
    panel.AddObserver(&observer);
    PressRelease(panel, {10, 10}, {14, 6});
    EXPECT_EQ(observer.Count(0x60000001), 0) << "no click identifier, no click";
    panel.m_clickId = 538;
    PressRelease(panel, {10, 10}, {14, 6});
    ASSERT_EQ(observer.Count(0x60000001), 1);
    EXPECT_EQ(observer.datas.back(), 538);
    PressRelease(panel, {10, 10}, {15, 10});
    EXPECT_EQ(observer.Count(0x60000001), 1) << "5 pixels away is a drag, not a click";
    panel.RemoveObserver(&observer);
}

TEST(GuiColorPanel, TemplateRectanglesAndFrames)
{
    RegisterToolkitControls();
    struct Case
    {
        int staticType;
        bool filled;
        juce::Colour colour;
        bool border;
    };
    const Case cases[] = {
        {4, true, juce::Colour(0xFF000000), false}, {5, true, juce::Colour(0xFF808080), false},
        {6, true, juce::Colour(0xFFFFFFFF), false}, {7, false, juce::Colour(0xFF000000), true},
        {8, false, juce::Colour(0xFF808080), true}, {9, false, juce::Colour(0xFFFFFFFF), true},
        {3, false, juce::Colour(), false},
    };
    for (const Case& c : cases)
    {
        TemplateControlPlan plan;
        plan.kind = TemplateControlKind::ColourPanel;
        plan.staticType = c.staticType;
        plan.width = 30;
        plan.height = 12;
        std::unique_ptr<KYRGuiObject> object(GetGuiControlFactory()->CreateTemplateControl(plan, "mdgeneric"));
        auto* panel = dynamic_cast<GuiColorPanel*>(object.get());
        ASSERT_NE(panel, nullptr) << c.staticType;
        EXPECT_EQ(panel->m_filled, c.filled) << c.staticType;
        if (c.filled)
        {
            EXPECT_EQ(panel->m_fillColour, c.colour) << c.staticType;
        }
        EXPECT_EQ(panel->HasBorder(), c.border) << c.staticType;
        if (c.border)
        {
            EXPECT_EQ(panel->GetBorderColour(), c.colour) << c.staticType;
        }
    }
}

TEST(ColorSelectorComponent, SlidersShowHexBytes)
{
    ColorSelectorComponent selector(26, 8, 7);
    ColourComponentSlider* red = selector.GetSlider(0);
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->getTextFromValue(10.0), "0A");
    EXPECT_EQ(red->getTextFromValue(255.0), "FF");
    EXPECT_EQ(red->getValueFromText("ff"), 255.0);
    EXPECT_TRUE(red->isVisible());
    EXPECT_FALSE(selector.GetSlider(3)->isVisible()) << "no opacity slider without flag 1";

    red->setValue(16.0, juce::sendNotificationSync);
    EXPECT_EQ(selector.GetCurrentColour(), juce::Colour(0xFF10FFFF));
}

TEST(ColorSelectorComponent, ColourSpaceCornersAndHue)
{
    ColorSelectorComponent selector(26, 8, 7);
    selector.setSize(400, 408);
    auto* space = selector.GetColourSpace();
    ASSERT_NE(space, nullptr);
    const float w = float(space->getWidth()), h = float(space->getHeight());
    EXPECT_EQ(space->PickAt({7.0f, 7.0f}), juce::Point<float>(0.0f, 1.0f)) << "top-left: saturation 0, brightness 1";
    EXPECT_EQ(space->PickAt({w - 7.0f, h - 7.0f}), juce::Point<float>(1.0f, 0.0f));
    EXPECT_EQ(space->PickAt({-20.0f, h + 20.0f}), juce::Point<float>(0.0f, 0.0f)) << "limited to 0..1";

    ChangeCounter changes;
    selector.addChangeListener(&changes);
    selector.SetHue(0.0f);
    selector.SetSaturationBrightness(1.0f, 1.0f);
    EXPECT_EQ(selector.GetCurrentColour(), juce::Colour(0xFFFF0000));
    selector.SetHue(1.0f / 3.0f);
    EXPECT_EQ(selector.GetCurrentColour(), juce::Colour(0xFF00FF00));
    selector.dispatchPendingMessages();
    EXPECT_GE(changes.count, 1);
    selector.removeChangeListener(&changes);

    // Layout: preview at the top, hue strip right of the colour space, three sliders below.
    EXPECT_EQ(selector.GetPreview()->getBounds(), juce::Rectangle<int>(8, 8, 384, 30));
    EXPECT_EQ(selector.GetHueStrip()->getX(), space->getRight() + 4);
    // Slider space min(22 x 3 + 8, 30 % of 408) = 74, each slider 24 high from y = 408 - 74 - 8.
    EXPECT_EQ(selector.GetSlider(0)->getBounds(), juce::Rectangle<int>(80, 326, 288, 22));
    EXPECT_EQ(selector.GetSlider(2)->getBounds(), juce::Rectangle<int>(80, 374, 288, 22));
}

TEST(ColorSelectorComponent, PreviewShowsTheDisplayString)
{
    ColorSelectorComponent selector(26, 8, 7);
    selector.SetCurrentColour(juce::Colour(0xFF336699), juce::dontSendNotification);
    EXPECT_EQ(selector.GetPreviewText(), juce::Colour(0xFF336699).toDisplayString(false));
    EXPECT_EQ(selector.GetPreviewText(), "336699");
    selector.SetCurrentColour(juce::Colour(0x80336699), juce::dontSendNotification);
    EXPECT_EQ(selector.GetCurrentColour(), juce::Colour(0xFF336699)) << "opacity is forced without flag 1";
}

TEST(CColorDialog, ClosedWithoutChangesAnswersTheOpaqueInitialColour)
{
    if (!ctltest::HaveDisplay())
        GTEST_SKIP() << "needs a display";
    ASSERT_TRUE(ctltest::UseDefaultSkin());
    RegisterToolkitControls();
    CColorDialog dialog(juce::Colour(0x80336699), 26, 8, 7);
    EXPECT_EQ(dialog.GetColour(), juce::Colour(0x00000000)) << "nothing before the dialog is built";
    juce::Rectangle<int> selectorBounds;
    juce::String title;
    juce::MessageManager::callAsync([&] {
        if (auto* selector = dialog.GetSelector())
            selectorBounds = selector->getBounds();
        title = dialog.GetTitle();
        dialog.Close();
    });
    dialog.Go(nullptr, nullptr, 300, 180, true, nullptr, false, static_cast<int>(0x86000000u));
    EXPECT_EQ(dialog.GetColour(), juce::Colour(0xFF336699));
    EXPECT_EQ(selectorBounds, juce::Rectangle<int>(0, 0, 400, 408));
    EXPECT_EQ(title, LoadLocalString("clrDlg.Title"));
}
