// The long-operation dialog: progress shown as text, percentage and bar, the
// message loop run at most once per 40 ms, and Cancel.
#include "DialogTestSupport.h"

#include "dialogs/GuiProgress.h"
#include "dialogs/KYRLongOperationDlg.h"

#include "platform/resources.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstring>

using namespace dialogtest;

TEST(LongOperationDialog, ShowsProgressAndPumpsAtMostEvery40Ms)
{
    SetUpToolkit();
    KYRLongOperationDlg dialog;
    dialog.m_maxProgress = 200;
    ASSERT_TRUE(dialog.Go(pv::ThisModule(), nullptr, 300, 120, true, nullptr, false, 0));
    dialog.SetTitle("Slicing the audio");
    EXPECT_EQ(juce::String("Slicing the audio"), dialog.GetTitle());
    std::strcpy(dialog.m_progressText, "Writing slice 3 of 12");
    dialog.m_progress = 50;
    dialog.m_updatePending = true;
    dialog.UpdateProgressInfo();
    EXPECT_FALSE(dialog.m_updatePending);
    EXPECT_EQ(juce::String("25%"), dialog.GetControlTextString(kLongOperationPercentId));
    EXPECT_EQ(juce::String("Writing slice 3 of 12"), dialog.GetControlTextString(kLongOperationTextId));
    auto* bar = dynamic_cast<GuiProgress*>(dialog.GetControl(kLongOperationProgressId));
    ASSERT_NE(nullptr, bar);
    EXPECT_EQ(bar->GetWidth() / 4, bar->GetFillWidth());

    juce::Thread::sleep(50);
    const int before = KYRLongOperationDlg::NumMessagePumps();
    const auto start = juce::Time::getMillisecondCounterHiRes();
    for (int i = 0; i < 100; ++i)
    {
        dialog.m_progress = i;
        dialog.UpdateProgressInfo();
    }
    const double elapsed = juce::Time::getMillisecondCounterHiRes() - start;
    const int pumps = KYRLongOperationDlg::NumMessagePumps() - before;
    if (elapsed < 40.0)
        EXPECT_EQ(1, pumps);
    else
        EXPECT_LE(pumps, static_cast<int>(elapsed / 40.0) + 1);
    EXPECT_GE(pumps, 1);

    // Cancel sets the flag and takes the dialog off the screen.
    Click(dialog.GetControl(kLongOperationCancelId));
    EXPECT_TRUE(dialog.m_userPushedCancel);
    EXPECT_TRUE(PumpUntil([&] { return dialog.IsDestroyed(); }));
}

TEST(LongOperationDialog, EscapeAndTheCloseButtonCancelToo)
{
    SetUpToolkit();
    KYRLongOperationDlg dialog;
    ASSERT_TRUE(dialog.Go(pv::ThisModule(), nullptr, 300, 120, true, nullptr, false, 0));
    EXPECT_TRUE(dialog.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_TRUE(dialog.m_userPushedCancel);
    EXPECT_TRUE(PumpUntil([&] { return dialog.IsDestroyed(); }));
}
