// The progress meter and the long-operation dialog: percentages with large
// counts, Cancel and the close box, updates before and after Go, and the
// dialog driven from a worker thread as the sound engine does.
#include "Win32TestSupport.h"
#include "WindowShots.h"

#include "utilities/CLongOperationDlg.h"
#include "utilities/CProgressMeter.h"

#include "UtilitiesResources.h"

#include "platform/win32/commctrl.h"
#include "platform/win32/juce_bridge.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <string>
#include <thread>

namespace
{
std::string ItemText(HWND dialog, int id)
{
    char text[512] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

using utiltest::SaveShot;

HWND FindDialog(const char* title)
{
    return FindWindowA(nullptr, title);
}

void ClickButton(HWND dialog, int id)
{
    HWND button = GetDlgItem(dialog, id);
    RECT r{};
    GetClientRect(button, &r);
    w32test::Click(button, r.right / 2, r.bottom / 2);
    pv::win32::PumpMessages();
}

// Runs the message loop until done holds or about ten seconds have passed.
bool LoopUntil(const std::function<bool()>& done)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 10000;
    pv::win32::RunModalLoopUntil([&] { return done() || juce::Time::getMillisecondCounter() > deadline; });
    return done();
}
}

TEST(LongOperationDlg, PercentagesHoldForCountsBeyondThirtyTwoBits)
{
    struct Case
    {
        long long progress, maximum;
        int percent;
    } cases[] = {
        {0, 100, 0},
        {50, 100, 50},
        {1, 3, 33},
        {100, 100, 100},
        {INT_MAX / 2, INT_MAX, 49},
        {1500000000, 2000000000, 75},
        {3000000000LL, 4000000000LL, 75},
        {5, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CLongOperationDlg::PercentOf(c.progress, c.maximum), c.percent)
            << c.progress << " of " << c.maximum;
}

TEST(LongOperationDlg, ShowsTextPercentageAndBarAndCapsAtTheMaximum)
{
    CLongOperationDlg dlg;
    char title[] = "Scanning plug-ins";
    dlg.SetTitle(title);
    dlg.SetMaxProgress(2000000000);
    ASSERT_TRUE(dlg.Go(nullptr, nullptr));
    HWND dialog = FindDialog("Scanning plug-ins");
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dlg.Showing());
    char text[] = "Looking at the third folder";
    dlg.SetProgressText(text);
    dlg.SetProgress(1500000000);
    EXPECT_EQ(ItemText(dialog, IDC_UT_LONGOP_TEXT), "Looking at the third folder");
    EXPECT_EQ(ItemText(dialog, IDC_UT_LONGOP_PERCENT), "75%");
    EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_UT_LONGOP_BAR, PBM_GETPOS, 0, 0), 1500000000);
    EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_UT_LONGOP_BAR, PBM_GETRANGE, FALSE, 0), 2000000000);
    SaveShot(dialog, "long_operation.png");

    dlg.SetMaxProgress(100);
    dlg.SetProgress(250);
    EXPECT_EQ(dlg.CurProgress(), 100);
    EXPECT_EQ(ItemText(dialog, IDC_UT_LONGOP_PERCENT), "100%");
    EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_UT_LONGOP_BAR, PBM_GETPOS, 0, 0), 100);
    dlg.End();
    EXPECT_FALSE(dlg.Showing());
    EXPECT_FALSE(IsWindow(dialog));
}

TEST(LongOperationDlg, CancelSetsTheFlagAndTheCloseBoxDoesNot)
{
    CLongOperationDlg dlg;
    char title[] = "Cleaning up";
    dlg.SetTitle(title);
    ASSERT_TRUE(dlg.Go(nullptr, nullptr));
    HWND dialog = FindDialog("Cleaning up");
    ASSERT_NE(dialog, nullptr);
    ClickButton(dialog, IDCANCEL);
    EXPECT_TRUE(dlg.UserPushedCancel());
    EXPECT_FALSE(dlg.Showing());
    dlg.ClearCancelButton();
    EXPECT_FALSE(dlg.UserPushedCancel());

    ASSERT_TRUE(dlg.Go(nullptr, nullptr));
    dialog = FindDialog("Cleaning up");
    SendMessageA(dialog, WM_CLOSE, 0, 0);
    EXPECT_FALSE(dlg.Showing());
    EXPECT_FALSE(dlg.UserPushedCancel());
}

TEST(LongOperationDlg, TimerModeShowsTheStateWithinAFewTicks)
{
    CLongOperationDlg dlg;
    char title[] = "Timed";
    dlg.SetTitle(title);
    dlg.UseTimerToUpdate(true);
    ASSERT_TRUE(dlg.Go(nullptr, nullptr));
    HWND dialog = FindDialog("Timed");
    dlg.SetProgress(42);
    EXPECT_EQ(ItemText(dialog, IDC_UT_LONGOP_PERCENT), "0%") << "the setter only records";
    EXPECT_TRUE(LoopUntil([&] { return ItemText(dialog, IDC_UT_LONGOP_PERCENT) == "42%"; }));
    dlg.End();
}

TEST(LongOperationDlg, DrivenFromAWorkerThread)
{
    CLongOperationDlg dlg;
    std::atomic<int> stage{0};
    std::atomic<bool> shown{false}, sawCancel{false};
    std::thread worker([&] {
        char title[] = "Worker";
        dlg.SetTitle(title);
        dlg.SetMaxProgress(INT_MAX);
        shown = dlg.Go(nullptr, nullptr);
        for (int i = 1; i <= 3; ++i)
        {
            char text[64];
            std::snprintf(text, sizeof text, "Block %d of 4", i);
            dlg.SetProgressText(text);
            dlg.SetProgress(INT_MAX / 4 * i);
        }
        stage = 1;
        while (stage.load() == 1 && !dlg.UserPushedCancel())
            std::this_thread::yield();
        sawCancel = dlg.UserPushedCancel();
        dlg.End();
        stage = 3;
    });
    HWND dialog = nullptr;
    EXPECT_TRUE(LoopUntil([&] {
        dialog = FindDialog("Worker");
        return stage.load() == 1 && dialog != nullptr && ItemText(dialog, IDC_UT_LONGOP_PERCENT) == "74%" &&
               ItemText(dialog, IDC_UT_LONGOP_TEXT) == "Block 3 of 4";
    }));
    EXPECT_TRUE(shown);
    if (dialog != nullptr)
    {
        SaveShot(dialog, "long_operation_worker.png");
        ClickButton(dialog, IDCANCEL);
    }
    else
        stage = 2;
    EXPECT_TRUE(LoopUntil([&] { return stage.load() == 3; }));
    worker.join();
    EXPECT_TRUE(sawCancel);
    EXPECT_FALSE(dlg.Showing());
}

TEST(ProgressMeter, ShowSetAndCancelWithTheSharedFlag)
{
    CProgressMeter meter;
    EXPECT_EQ(meter.IsVisible(), 0);
    char title[] = "Rendering";
    ASSERT_EQ(meter.Show(nullptr, 200, title), 1);
    HWND dialog = FindDialog("Rendering");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_UT_METER_BAR, PBM_GETRANGE, FALSE, 0), 200);
    meter.SetProgress(150);
    EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_UT_METER_BAR, PBM_GETPOS, 0, 0), 150);
    SaveShot(dialog, "progress_meter.png");
    EXPECT_EQ(meter.UserAborted(), 0);
    ClickButton(dialog, IDCANCEL);
    EXPECT_EQ(meter.UserAborted(), 1);
    EXPECT_EQ(meter.IsVisible(), 1) << "Cancel does not close the window";

    // A second meter shares the flag; Show clears it.
    CProgressMeter other;
    char otherTitle[] = "Other";
    EXPECT_EQ(other.UserAborted(), 1);
    ASSERT_EQ(other.Show(nullptr, 10, otherTitle), 1);
    EXPECT_EQ(meter.UserAborted(), 0);
    other.Hide();
    EXPECT_EQ(other.IsVisible(), 0);

    // Showing again replaces the window instead of leaving the first one up.
    ASSERT_EQ(meter.Show(nullptr, 10, title), 1);
    EXPECT_FALSE(IsWindow(dialog));
    meter.Hide();
    EXPECT_EQ(FindDialog("Rendering"), nullptr);
}

TEST(ProgressMeter, SetProgressDispatchesTwoWaitingMessagesPerCall)
{
    HWND target = CreateWindowExA(0, w32test::RecordingClass(), "target", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  nullptr, nullptr);
    CProgressMeter meter;
    char title[] = "Busy";
    ASSERT_EQ(meter.Show(nullptr, 100, title), 1);
    pv::win32::PumpMessages();
    w32test::Log().clear();
    constexpr UINT kMessage = WM_APP + 7;
    for (int i = 0; i < 5; ++i)
        PostMessageA(target, kMessage, static_cast<WPARAM>(i), 0);
    auto delivered = [&] {
        int n = 0;
        for (const auto& r : w32test::Log())
            n += r.message == kMessage ? 1 : 0;
        return n;
    };
    meter.SetProgress(1);
    EXPECT_EQ(delivered(), 2);
    meter.SetProgress(2);
    EXPECT_EQ(delivered(), 4);
    meter.Hide();
    DestroyWindow(target);
}
