#include "ControlsTestSupport.h"

#include "controls/GuiButton.h"
#include "controls/GuiTextPanel.h"
#include "controls/KYRGuiTabControl.h"
#include "skin/GuiTexturePanel.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
KYRGuiObject* PageField(KYRGuiTabControl& tabs, int page, int id, int position)
{
    auto* field = new GuiTextPanel(80, 20, juce::Font(13.0f), juce::Colours::white, 0);
    tabs.AddPageControl(page, field, id, 10, 10 + 25 * position);
    tabs.GetPageBody(page)->AddToTabOrder(field, position);
    return field;
}
}

TEST(KYRGuiTabControl, PagesButtonsAndTheTabOrder)
{
    ASSERT_TRUE(ctltest::UseDefaultSkin());
    KYRGuiObject owner(400, 300);
    RecordingObserver dialog({kNotifyTabChosen});
    auto tabs = std::make_unique<KYRGuiTabControl>(380, 250, "mdgeneric-tab", nullptr, &owner);
    owner.AddChild(tabs.get(), 10, 10);
    EXPECT_EQ(tabs->AddPage("General", "General", 0), 0);
    EXPECT_EQ(tabs->AddPage("Audio", "Audio tip", 0), 1);
    EXPECT_EQ(tabs->GetTabButton(0)->GetControlId(), 1);
    EXPECT_EQ(tabs->GetTabButton(0)->GetX(), 0);
    EXPECT_EQ(tabs->GetTabButton(1)->GetX(), tabs->GetTabButton(1)->GetWidth());
    EXPECT_STREQ(tabs->GetTabButton(0)->GetTooltip(), "") << "same caption and tooltip key: no tooltip";
    EXPECT_STREQ(tabs->GetTabButton(1)->GetTooltip(), "Audio tip");
    EXPECT_EQ(tabs->GetPageControl(5, 1), nullptr);

    KYRGuiObject* a0 = PageField(*tabs, 0, 100, 0);
    KYRGuiObject* a1 = PageField(*tabs, 0, 101, 1);
    KYRGuiObject* b0 = PageField(*tabs, 1, 200, 0);
    EXPECT_EQ(tabs->GetPageControl(0, 101), a1);

    tabs->AddObserver(&dialog);
    tabs->SelectPage(0);
    EXPECT_TRUE(dialog.messages.empty()) << "selecting from code sends nothing";
    EXPECT_EQ(owner.GetTabPosition(a0), 10000);
    EXPECT_EQ(owner.GetTabPosition(a1), 10001);
    EXPECT_FALSE(tabs->GetTabButton(0)->IsEnabled());
    EXPECT_TRUE(tabs->GetTabButton(0)->GetToggleState());

    // A click on the second tab: the page shows, then the dialog hears page index + 1.
    tabs->GetTabButton(1)->SendClick();
    EXPECT_EQ(tabs->GetCurrentPage(), 1);
    EXPECT_EQ(dialog.datas, std::vector<int>{2});
    EXPECT_EQ(owner.GetTabPosition(b0), 10000);
    EXPECT_EQ(owner.GetTabPosition(a0), -1);
    EXPECT_EQ(tabs->GetPageBody(0)->GetTabPosition(a0), 10000);
    EXPECT_EQ(tabs->GetPageBody(0)->GetTabPosition(a1), 10001);
    EXPECT_TRUE(tabs->GetTabButton(0)->IsEnabled());
    tabs->SelectPage(1);
    EXPECT_EQ(dialog.messages.size(), 1u);

    tabs->SetPageControlText(0, 100, "renamed");
    EXPECT_STREQ(static_cast<GuiTextPanel*>(a0)->GetText(), "renamed");
    tabs->RemoveObserver(&dialog);
    owner.RemoveChild(tabs.get(), true);
}

TEST(GuiGroupBox, InnerRectAndFrame)
{
    ASSERT_TRUE(ctltest::UseDefaultSkin());
    GuiGroupBox box(200, 100, "Group", RGB(255, 0, 0), 20);
    const RECT inner = box.GetInnerRect(4, false);
    EXPECT_EQ(inner.left, 4);
    EXPECT_EQ(inner.top, 15);
    EXPECT_EQ(inner.right, 196);
    EXPECT_EQ(inner.bottom, 96);
    box.SetPosition(30, 40);
    EXPECT_EQ(box.GetInnerRect(4, true).left, 34);

    const juce::Image shot = box.createComponentSnapshot(box.getLocalBounds(), true, 1.0f);
    const int textEnd = 20 + box.GetLabel()->GetTextWidth();
    EXPECT_EQ(shot.getPixelAt(5, 11).getRed(), 255) << "top line left of the caption";
    EXPECT_EQ(shot.getPixelAt(17, 11).getRed(), 0) << "gap before the caption";
    EXPECT_EQ(shot.getPixelAt(textEnd + 2, 11).getAlpha(), 0) << "gap after the caption";
    EXPECT_EQ(shot.getPixelAt(textEnd + 6, 11).getRed(), 255);
    EXPECT_EQ(shot.getPixelAt(0, 50).getRed(), 255);
    EXPECT_EQ(shot.getPixelAt(100, 99).getRed(), 255);
    EXPECT_EQ(shot.getPixelAt(100, 0).getAlpha(), 0) << "nothing above the top line";

    GuiGroupBox empty(50, 30, "", RGB(0, 255, 0), 20);
    const juce::Image closed = empty.createComponentSnapshot(empty.getLocalBounds(), true, 1.0f);
    EXPECT_EQ(closed.getPixelAt(25, 0).getGreen(), 255) << "an empty caption closes the rectangle";
}
