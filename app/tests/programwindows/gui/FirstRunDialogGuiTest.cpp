// The first start's plug-in question on a display: the box starts ticked with
// the warning shown; clearing it hides the warning and answers no, ticking it
// again answers yes; OK closes the modal dialog with the box's state.
// Screenshot under test-output/programwindows/.
#include "../../toolkit/controls/ControlsTestSupport.h"
#include "../../toolkit/object/ObjectTestSupport.h"

#include "ProgramPluginSafety.h"

#include "utilities/LanguageStrings.h"

#include <gtest/gtest.h>

namespace
{
class FirstRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!objtest::HaveDisplay())
            GTEST_SKIP() << "no display";
        SetLanguageFile(PV_ENGLISH_TEXTS);
        ASSERT_TRUE(ctltest::UseDefaultSkin());
    }
};

// Clicks the check box as the user does (its state changes first).
void ClickBox(CFirstRunDialog& d)
{
    juce::ToggleButton& box = d.CheckBox();
    box.setToggleState(!box.getToggleState(), juce::dontSendNotification);
    box.onClick();
}

TEST_F(FirstRun, TheBoxDecidesAndTheWarningFollowsIt)
{
    struct Case
    {
        const char* what;
        int clicks;
        bool answer;
    };
    const Case cases[] = {{"OK at once", 0, true}, {"box cleared", 1, false}, {"cleared and ticked again", 2, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CFirstRunDialog dialog;
        bool acted = false;
        juce::MessageManager::callAsync([&] {
            acted = true;
            EXPECT_TRUE(dialog.CheckBox().getToggleState());
            EXPECT_TRUE(dialog.WarningShown());
            if (c.clicks == 0)
                EXPECT_TRUE(objtest::SaveComponentPng(dialog, "first-run-dialog.png"));
            for (int i = 0; i < c.clicks; ++i)
            {
                ClickBox(dialog);
                EXPECT_EQ(dialog.WarningShown(), i % 2 == 1);
                EXPECT_EQ(dialog.GetLoadPlugins(), i % 2 == 1);
            }
            dialog.OkButton().onClick();
        });
        dialog.Go(nullptr, nullptr, 420, 190, true, nullptr, false, 0);
        EXPECT_TRUE(acted);
        EXPECT_EQ(dialog.GetLoadPlugins(), c.answer);
    }
}
} // namespace
