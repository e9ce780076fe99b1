#include "ControlsTestSupport.h"

#include "controls/GuiTextPanel.h"
#include "controls/GuiVarWidthButton.h"
#include "controls/KYRGuiCheckbox.h"
#include "controls/KYRGuiMsgBox.h"
#include "controls/ToolkitControlFactory.h"

#include <gtest/gtest.h>

namespace
{
struct Layout
{
    int wc = 0, hc = 0;
    int x[4] = {-1, -1, -1, -1};
    int rowY = -1;
    int bodyX = -1;
    bool hasIcon = false;
    POINT icon{-1, -1};
    KYRGuiObject* focus = nullptr;
    bool checked = false;
};

void Press(KYRGuiObject* control)
{
    ASSERT_NE(control, nullptr);
    const int x = control->GetWidth() / 2, y = control->GetHeight() / 2;
    control->OnMouse(kGuiMouseLeftDown, POINT{x, y}, 0, ctltest::MouseAt(*control, x, y));
    control->OnMouse(kGuiMouseLeftUp, POINT{x, y}, 0, ctltest::MouseAt(*control, x, y));
}

// Shows the box, reads its layout once it is up, then presses button k (-1: the frame's close button).
int ShowAndPress(KYRGuiMsgBox& box, unsigned style, int k, Layout& layout, const char* message = "One line.")
{
    juce::MessageManager::callAsync([&box, k, &layout] {
        KYRGuiObject* content = box.GetClientArea();
        layout.wc = box.GetUsableWidth();
        layout.hc = box.GetUsableHeight();
        (void)content;
        for (int i = 0; i < 4; ++i)
            if (auto* b = box.GetAnswerButton(i))
            {
                layout.x[i] = b->GetX();
                layout.rowY = b->GetY() - box.GetFitShift();
            }
        layout.bodyX = box.GetBodyText()->GetX();
        if (box.GetIcon())
        {
            layout.hasIcon = true;
            layout.icon = POINT{box.GetIcon()->GetX(), box.GetIcon()->GetY()};
        }
        layout.focus = box.GetFocusControl();
        if (box.GetCheckBox())
            layout.checked = box.GetCheckBox()->IsChecked();
        Press(k < 0 ? box.GetCloseButton() : box.GetAnswerButton(k));
    });
    return box.ShowModal(nullptr, nullptr, "Title", message, style);
}
}

TEST(KYRGuiMsgBox, AnswersOfEveryButtonSet)
{
    struct Case
    {
        int code;
        unsigned style;
        int answer;
    };
    const Case cases[] = {
        {kMsgBoxYesId, 4, 6},   {kMsgBoxNoId, 4, 7},       {kMsgBoxOkId, 0, 1},    {kMsgBoxOkId, 1, 1},
        {kMsgBoxCancelId, 1, 2}, {kMsgBoxCancelId, 3, 2}, {kMsgBoxCancelId, 4, 7}, // Yes/No closed by the frame
        {kMsgBoxCancelId, 0, 1}, // an OK-only box closed by its frame answers OK
        {kMsgBoxCancelId, 2, 1}, {kMsgBoxCancelId, 5, 1}, {kMsgBoxCancelId, 6, 1}, // unsupported sets act as OK
    };
    for (const auto& c : cases)
        EXPECT_EQ(KYRGuiMsgBox::AnswerFor(c.code, c.style), c.answer) << std::hex << c.code << " set " << c.style;
    EXPECT_EQ(KYRGuiMsgBox::ButtonsOfSet(2), KYRGuiMsgBox::ButtonsOfSet(0));
}

class MsgBoxes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!ctltest::HaveDisplay())
            GTEST_SKIP() << "needs a display";
        ASSERT_TRUE(ctltest::UseDefaultSkin());
        RegisterToolkitControls();
    }
};

TEST_F(MsgBoxes, YesNoQuestion)
{
    KYRGuiMsgBox box(false);
    Layout l;
    EXPECT_EQ(ShowAndPress(box, 0x24, 2, l), 7);
    EXPECT_EQ(l.x[0], l.wc / 2 - 87);
    EXPECT_EQ(l.x[2], l.x[0] + 90);
    EXPECT_EQ(l.x[1], -1);
    EXPECT_TRUE(l.hasIcon);
    EXPECT_EQ(l.icon.x, 14);
    EXPECT_EQ(l.icon.y, 15);
    EXPECT_EQ(l.bodyX, 46 + 26);
    EXPECT_EQ(l.focus, box.GetAnswerButton(0));
}

TEST_F(MsgBoxes, OkOnlyClosedByItsFrameAnswersOk)
{
    KYRGuiMsgBox pressed(false);
    Layout l;
    EXPECT_EQ(ShowAndPress(pressed, 0, 1, l), 1);
    EXPECT_EQ(l.x[1], l.wc / 2 - 42);
    EXPECT_EQ(l.bodyX, 14);
    EXPECT_FALSE(l.hasIcon);

    KYRGuiMsgBox closed(false);
    Layout c;
    EXPECT_EQ(ShowAndPress(closed, 0, -1, c), 1);
}

TEST_F(MsgBoxes, YesNoCancelClosedByTheFrame)
{
    KYRGuiMsgBox box(false);
    Layout l;
    EXPECT_EQ(ShowAndPress(box, 0x33, -1, l), 2);
    EXPECT_EQ(l.x[0], l.wc / 2 - 132);
    EXPECT_EQ(l.x[2], l.x[0] + 90);
    EXPECT_EQ(l.x[3], l.x[0] + 180);
}

TEST_F(MsgBoxes, DontAskCheckBoxRaisesTheButtonRow)
{
    KYRGuiMsgBox plain(false);
    Layout without;
    ShowAndPress(plain, 0x30, 1, without);
    KYRGuiMsgBox box(true);
    Layout with;
    EXPECT_EQ(ShowAndPress(box, 0x30 | kMsgBoxDontAskStyle, 1, with), 1);
    EXPECT_TRUE(with.checked);
    EXPECT_EQ(without.rowY - with.rowY, 5 + 15);
    EXPECT_TRUE(box.IsDontAskChecked());
    EXPECT_TRUE(plain.IsDontAskChecked()) << "no check box reads as checked";
}

TEST_F(MsgBoxes, LongMessageGrowsTheBox)
{
    juce::String text;
    for (int i = 0; i < 30; ++i)
        text << "A long message line that needs wrapping. ";
    KYRGuiMsgBox small(false);
    Layout one;
    ShowAndPress(small, 0, 1, one);
    KYRGuiMsgBox big(false);
    Layout many;
    ShowAndPress(big, 0, 1, many, text.toRawUTF8());
    EXPECT_EQ(small.GetFitShift(), 0) << "one line keeps the height";
    EXPECT_GT(big.GetFitShift(), 0) << "the buttons move down under a taller text";
    EXPECT_EQ(big.GetAnswerButton(1)->GetY(), many.rowY + big.GetFitShift());
    EXPECT_GT(big.GetBodyText()->GetHeight(), small.GetBodyText()->GetHeight());
}

TEST_F(MsgBoxes, UnsupportedSetShowsOk)
{
    KYRGuiMsgBox box(false);
    Layout l;
    EXPECT_EQ(ShowAndPress(box, 2, 1, l), 1);
    EXPECT_NE(box.GetAnswerButton(1), nullptr);
}
