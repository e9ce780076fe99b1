#include "ControlsTestSupport.h"

#include "controls/GuiButton.h"
#include "controls/GuiTextPanel.h"
#include "controls/KYRGuiCheckbox.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
std::unique_ptr<KYRGuiRadioButton> Radio(int id)
{
    return std::make_unique<KYRGuiRadioButton>(id, "mdgeneric-radio", "mdgeneric-radio-on", 120, 16, "Choice", 0x24);
}
}

TEST(KYRGuiCheckbox, LabelClickTogglesOnceAndNotifies)
{
    ASSERT_TRUE(ctltest::UseDefaultSkin());
    KYRGuiCheckbox box(31, "mdgeneric-checkbox-off", "mdgeneric-checkbox-on", 200, 16, "Loop", 0x24);
    RecordingObserver observer({kNotifyCheckboxToggled});
    box.AddObserver(&observer);
    GuiTextPanel* label = box.GetLabel();
    label->OnMouse(kGuiMouseLeftDown, POINT{2, 8}, 0, ctltest::MouseAt(*label, 2, 8));
    label->OnMouse(kGuiMouseLeftUp, POINT{2, 8}, 0, ctltest::MouseAt(*label, 2, 8));
    EXPECT_TRUE(box.IsChecked());
    EXPECT_EQ(observer.messages, std::vector<int>{kNotifyCheckboxToggled});
    EXPECT_EQ(observer.datas, std::vector<int>{31});
    EXPECT_STREQ(box.GetBox()->GetLoadedSkinName(), "mdgeneric-checkbox-on");

    // Right of the end of the label text: no toggle.
    box.OnMouse(kGuiMouseLeftUp, POINT{195, 8}, 0, ctltest::MouseAt(box, 195, 8));
    EXPECT_TRUE(box.IsChecked());
    // Silent from code.
    box.SetChecked(false);
    EXPECT_EQ(observer.messages.size(), 1u);
    // Disabled: clicks, activation and the box's own notification do nothing.
    box.Disable();
    box.Activate();
    box.GetBox()->SendClick();
    EXPECT_FALSE(box.IsChecked());
    EXPECT_EQ(observer.messages.size(), 1u);
    box.RemoveObserver(&observer);
}

TEST(KYRGuiCheckbox, BoxOnTheRight)
{
    ASSERT_TRUE(ctltest::UseDefaultSkin());
    KYRGuiCheckbox box(1, "mdgeneric-checkbox-off", "mdgeneric-checkbox-on", 200, 16, "Right", 0x24);
    const int boxWidth = box.GetBox()->GetWidth();
    ASSERT_EQ(boxWidth, 14);
    box.SetBoxOnRight(true);
    EXPECT_EQ(box.GetBox()->GetX(), 200 - boxWidth);
    EXPECT_EQ(box.GetLabel()->GetX(), 0);
    EXPECT_EQ(box.GetLabel()->GetWidth(), 200 - boxWidth - 8);
    EXPECT_TRUE(box.GetLabel()->GetJustification() & juce::Justification::right);
}

TEST(KYRGuiRadioButton, GroupIsExclusive)
{
    ASSERT_TRUE(ctltest::UseDefaultSkin());
    auto a = Radio(1), b = Radio(2), c = Radio(3);
    a->AddToGroup(b.get());
    a->AddToGroup(c.get());
    a->AddToGroup(c.get()); // already a member
    EXPECT_EQ(a->GetGroupSize(), 3);

    RecordingObserver observer({kNotifyRadioChecked});
    b->AddObserver(&observer);
    b->GetBox()->SendClick();
    EXPECT_TRUE(b->IsChecked());
    EXPECT_FALSE(a->IsChecked());
    EXPECT_FALSE(c->IsChecked());
    EXPECT_EQ(observer.datas, std::vector<int>{2});
    b->GetBox()->SendClick(); // a checked radio button ignores clicks
    EXPECT_EQ(observer.messages.size(), 1u);
    EXPECT_TRUE(b->IsChecked());

    a->SetChecked(false, true); // unchecking exclusively checks both others
    EXPECT_TRUE(b->IsChecked());
    EXPECT_TRUE(c->IsChecked());
    a->SetChecked(true, false); // not exclusive: the others stay
    EXPECT_TRUE(b->IsChecked());
    b->RemoveObserver(&observer);
}

TEST(KYRGuiRadioButton, MemberDestroyedBeforeTheOthers)
{
    ASSERT_TRUE(ctltest::UseDefaultSkin());
    auto a = Radio(1), b = Radio(2), c = Radio(3);
    a->AddToGroup(b.get());
    a->AddToGroup(c.get());
    a.reset(); // the member that made the list goes first
    EXPECT_EQ(b->GetGroupSize(), 2);
    b->SetChecked(true, true);
    EXPECT_FALSE(c->IsChecked());
    c->SetChecked(true, true);
    EXPECT_FALSE(b->IsChecked());
    c.reset();
    EXPECT_EQ(b->GetGroupSize(), 1);
    b->SetChecked(false, true);
}
