// Dialogs from templates: the controls the loader makes and where, the modal
// loop and its record (one modal dialog per template, 5000/5001 once), ending
// by a click, Escape, two-phase destruction, and a screenshot in the default skin.
#include "DialogTestSupport.h"

#include "dialogs/DialogTemplateLoader.h"
#include "dialogs/GuiProgress.h"
#include "dialogs/KYRGuiDialog.h"
#include "resources/DialogTestIds.h"

#include "platform/resources.h"
#include "utilities/Observer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

using namespace dialogtest;

namespace
{
// A form that ends with OK (true) or Cancel (false).
class FormDialog : public KYRGuiDialog
{
public:
    explicit FormDialog(bool modal, int templateId = IDD_TEST_FORM, const char* skinPrefix = nullptr)
        : KYRGuiDialog(modal, false, skinPrefix, templateId, "FormDialog")
    {
    }
    void HandleNotification(int message, void* data, Observable* from) override
    {
        KYRGuiDialog::HandleNotification(message, data, from);
        if (message != kGuiButtonPressed)
            return;
        const auto id = reinterpret_cast<std::intptr_t>(data);
        if (id == IDOK)
            EndDialog(true);
        else if (id == IDCANCEL)
            EndDialog(false);
    }
    bool OnClose() override { return allowClose; }
    void OnDestroyZeWindow() override { ++windowDestroyed; }

    bool allowClose = true;
    int windowDestroyed = 0;
};

class ModalCounter : public Observer
{
public:
    void Notify(int message, void*, Observable*) override
    {
        if (message == kFirstModalDialogOpened)
            ++opened;
        if (message == kLastModalDialogClosed)
            ++closed;
    }
    void NotificationsWanted(Observable* from) override
    {
        from->RegisterObservations(this, kFirstModalDialogOpened, kLastModalDialogClosed, -1);
    }
    int opened = 0;
    int closed = 0;
};

class Dialogs : public ::testing::Test
{
protected:
    void SetUp() override { SetUpToolkit(); }
    HINSTANCE Module() { return pv::ThisModule(); }
};
}

TEST_F(Dialogs, AnEmptySkinPrefixTakesTheBaseElements)
{
    FormDialog unnamed(false, IDD_TEST_SMALL);
    EXPECT_STREQ("KYRGUIDialog_Base", unnamed.GetSkinPrefix());
    FormDialog empty(false, IDD_TEST_SMALL, "");
    EXPECT_STREQ("KYRGUIDialog_Base", empty.GetSkinPrefix());
    ASSERT_TRUE(empty.Go(Module(), nullptr, 0, 0, true, nullptr, false, 0));
    EXPECT_STREQ("KYRGUIDialog_Base-titleBar", empty.GetTitleBar()->GetElementName());
    EXPECT_STREQ("KYRGUIDialog_Base-bg", empty.GetClientArea()->GetElementName());
    empty.DestroyWindow();
    PumpUntil([&] { return empty.IsDestroyed(); });
}

TEST_F(Dialogs, TemplateBuildsControlsAtTheirPlaces)
{
    Factory().plans.clear();
    FormDialog dialog(false);
    ASSERT_TRUE(dialog.Go(Module(), nullptr, 300, 180, true, nullptr, false, 0x86000000));
    // 200 x 100 dialog units: 350 x 190 pixels and the 30-pixel title bar.
    int width = 0, height = 0;
    dialog.GetTemplateSize(width, height);
    EXPECT_EQ(350, width);
    EXPECT_EQ(220, height);
    EXPECT_EQ(juce::String("Export Settings"), dialog.GetTitle());
    EXPECT_EQ(juce::String("Export Settings"), dialog.getName());

    // (7, 7) 50 x 14 becomes (12, 13) 87 x 26.
    KYRGuiObject* label = dialog.GetControl(IDC_FORM_LABEL);
    ASSERT_NE(nullptr, label);
    EXPECT_EQ(12, label->GetX());
    EXPECT_EQ(13, label->GetY());
    EXPECT_EQ(87, label->GetWidth());
    EXPECT_EQ(26, label->GetHeight());
    EXPECT_EQ(dialog.GetClientArea(), label->GetParent());
    // A push button is 23 high whatever its template says; so is a single-line edit.
    EXPECT_EQ(23, dialog.GetControl(IDOK)->GetHeight());
    EXPECT_EQ(23, dialog.GetControl(IDC_FORM_NAME)->GetHeight());
    EXPECT_EQ(static_cast<int>(24 * 1.9), dialog.GetControl(IDC_FORM_NOTES)->GetHeight());
    // The owner-drawn button leaves nothing; the unknown class a hidden placeholder.
    EXPECT_EQ(nullptr, dialog.GetControl(IDC_FORM_OWNERDRAWN));
    ASSERT_NE(nullptr, dialog.GetControl(IDC_FORM_UNKNOWN));
    EXPECT_FALSE(dialog.GetControl(IDC_FORM_UNKNOWN)->IsShown());
    EXPECT_NE(nullptr, dynamic_cast<GuiProgress*>(dialog.GetControl(IDC_FORM_PROGRESS)));
    // The default push button holds the focus mark.
    EXPECT_EQ(dialog.GetControl(IDOK), dialog.GetDefaultControl());
    EXPECT_EQ(1, dialog.GetControl(IDOK)->GetFocusMark());

    // Controls by id.
    dialog.SetControlText(IDC_FORM_NAME, "12abc");
    EXPECT_EQ(12, dialog.GetControlInt(IDC_FORM_NAME));
    dialog.SetControlText(IDC_FORM_NAME, std::string(100, 'x').c_str());
    char buffer[64];
    EXPECT_EQ(63, dialog.GetControlText(IDC_FORM_NAME, buffer, sizeof buffer));
    EXPECT_EQ(63u, std::strlen(buffer));
    dialog.SetControlText(IDC_FORM_NAME, "");
    EXPECT_EQ(0, dialog.GetControlInt(IDC_FORM_NAME));
    dialog.SetControlInt(IDC_FORM_LABEL, -42);
    EXPECT_EQ(juce::String("-42"), dialog.GetControlTextString(IDC_FORM_LABEL));
    dialog.SetControlDouble(IDC_FORM_LABEL, 2.5, 2);
    EXPECT_EQ(juce::String("2.50"), dialog.GetControlTextString(IDC_FORM_LABEL));
    EXPECT_FALSE(dialog.IsButtonChecked(IDC_FORM_LOOP));
    dialog.SetButtonChecked(IDC_FORM_LOOP, true);
    EXPECT_TRUE(dialog.IsButtonChecked(IDC_FORM_LOOP));
    EXPECT_FALSE(dialog.IsButtonChecked(IDC_FORM_LABEL));
    EXPECT_EQ(nullptr, dialog.SetControlText(4242, "none"));
    EXPECT_EQ(0, dialog.GetControlText(4242, buffer, sizeof buffer));
    EXPECT_STREQ("", buffer);

    // Client offset and area with the default border 2 and title bar 30.
    EXPECT_EQ(4, dialog.GetClientOffset().x);
    EXPECT_EQ(34, dialog.GetClientOffset().y);
    dialog.Resize(400, 300);
    const RECT client = dialog.GetClientRect();
    EXPECT_EQ(400, client.right - client.left);
    EXPECT_EQ(268, client.bottom - client.top);
    EXPECT_EQ(32, dialog.GetClientArea()->GetY());
    dialog.DestroyWindow();
    PumpUntil([&] { return dialog.IsDestroyed(); });
}

TEST_F(Dialogs, ReplacingAControlKeepsItsPlace)
{
    FormDialog dialog(false);
    ASSERT_TRUE(dialog.Go(Module(), nullptr, 300, 180, true, nullptr, false, 0));
    KYRGuiObject* old = dialog.GetControl(IDC_FORM_NAME);
    ASSERT_NE(nullptr, old);
    const int x = old->GetX(), y = old->GetY(), width = old->GetWidth(), height = old->GetHeight();
    const int position = dialog.GetContentComponent()->GetTabPosition(old);
    auto* replacement = new TestControl(TemplateControlKind::EditBox, IDC_FORM_NAME, 10, 10, "new");
    EXPECT_GE(dialog.ReplaceControl(IDC_FORM_NAME, replacement, true, true), 0);
    EXPECT_EQ(replacement, dialog.GetControl(IDC_FORM_NAME));
    EXPECT_EQ(x, replacement->GetX());
    EXPECT_EQ(y, replacement->GetY());
    EXPECT_EQ(width, replacement->GetWidth());
    EXPECT_EQ(height, replacement->GetHeight());
    EXPECT_EQ(dialog.GetClientArea(), replacement->GetParent());
    EXPECT_EQ(position, dialog.GetContentComponent()->GetTabPosition(replacement));
    EXPECT_EQ(-1, dialog.ReplaceControl(4242, nullptr, true, true));
    dialog.DestroyWindow();
    PumpUntil([&] { return dialog.IsDestroyed(); });
}

TEST_F(Dialogs, TabStopsOfLaterTemplatesFollowEarlierOnes)
{
    FormDialog first(false);
    ASSERT_TRUE(first.Go(Module(), nullptr, 0, 0, true, nullptr, false, 0));
    FormDialog second(false, IDD_TEST_SMALL);
    ASSERT_TRUE(second.Go(Module(), nullptr, 0, 0, true, nullptr, false, 0));
    KYRGuiObject* lastOfFirst = first.GetControl(IDCANCEL);
    KYRGuiObject* onlyOfSecond = second.GetControl(IDC_SMALL_TEXT);
    ASSERT_NE(nullptr, lastOfFirst);
    ASSERT_NE(nullptr, onlyOfSecond);
    EXPECT_GT(second.GetContentComponent()->GetTabPosition(onlyOfSecond),
              first.GetContentComponent()->GetTabPosition(lastOfFirst));
    first.DestroyWindow();
    second.DestroyWindow();
    PumpUntil([&] { return first.IsDestroyed() && second.IsDestroyed(); });
}

TEST_F(Dialogs, ModalDialogClosedByAClickReturnsItsValue)
{
    struct Case
    {
        int button;
        bool result;
    };
    for (const Case c : {Case{IDOK, true}, Case{IDCANCEL, false}, Case{kDialogCloseButtonId, false}})
    {
        FormDialog dialog(true);
        juce::MessageManager::callAsync([&dialog, c] {
            KYRGuiObject* button =
                c.button == kDialogCloseButtonId ? dialog.GetCloseButton() : dialog.GetControl(c.button);
            Click(button);
        });
        EXPECT_EQ(c.result, dialog.Go(Module(), nullptr, 300, 180, true, nullptr, false, 0x86000000)) << c.button;
        EXPECT_FALSE(IsModalDialogShowing());
        EXPECT_EQ(c.button == kDialogCloseButtonId, dialog.WasClosedByCloseButton());
    }
}

TEST_F(Dialogs, OneModalDialogPerTemplateAndTheModalNotices)
{
    ModalCounter counter;
    GetModalDialogNotifier().AddObserver(&counter);
    FormDialog outer(true);
    bool secondShown = true;
    bool modelessShown = false;
    int depthInside = 0;
    bool innerResult = false;
    juce::MessageManager::callAsync([&] {
        FormDialog second(true);
        secondShown = second.Go(Module(), nullptr, 300, 180, true, nullptr, false, 0);  // refused at once
        FormDialog modeless(false);
        modelessShown = modeless.Go(Module(), nullptr, 300, 180, true, nullptr, false, 0);
        modeless.DestroyWindow();
        // A nested modal dialog of another template runs; only it reacts meanwhile.
        FormDialog inner(true, IDD_TEST_SMALL);
        juce::MessageManager::callAsync([&] {
            depthInside = ModalDialogDepth();
            Click(outer.GetControl(IDOK));  // ignored: the inner dialog is on top
            inner.EndDialog(true);
        });
        innerResult = inner.Go(Module(), nullptr, 200, 100, true, nullptr, false, 0);
        Click(outer.GetControl(IDCANCEL));
    });
    EXPECT_FALSE(outer.Go(Module(), nullptr, 300, 180, true, nullptr, false, 0));
    EXPECT_FALSE(secondShown);
    EXPECT_TRUE(modelessShown);
    EXPECT_TRUE(innerResult);
    EXPECT_EQ(2, depthInside);
    EXPECT_EQ(1, counter.opened);
    EXPECT_EQ(1, counter.closed);
    EXPECT_EQ(0, ModalDialogDepth());
    GetModalDialogNotifier().RemoveObserver(&counter);
}

TEST_F(Dialogs, EscapeIsConsumedEvenWhenTheDialogStaysOpen)
{
    FormDialog dialog(false);
    ASSERT_TRUE(dialog.Go(Module(), nullptr, 300, 180, true, nullptr, false, 0));
    dialog.allowClose = false;
    EXPECT_TRUE(dialog.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    PumpUntil([] { return false; }, 100);
    EXPECT_TRUE(dialog.IsShown());
    EXPECT_FALSE(dialog.IsDestroyed());
    dialog.allowClose = true;
    EXPECT_TRUE(dialog.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_TRUE(PumpUntil([&] { return dialog.IsDestroyed(); }));
    EXPECT_TRUE(dialog.WasCancelled());
}

TEST_F(Dialogs, DestroyingTwiceDestroysOnce)
{
    FormDialog dialog(false);
    ASSERT_TRUE(dialog.Go(Module(), nullptr, 300, 180, true, nullptr, false, 0));
    dialog.DestroyWindow();  // first phase: asked for
    EXPECT_TRUE(dialog.isOnDesktop());
    dialog.DestroyWindow();  // second phase at once
    EXPECT_TRUE(dialog.IsDestroyed());
    EXPECT_FALSE(dialog.isOnDesktop());
    PumpUntil([] { return false; }, 100);  // the asynchronous second phase finds it done
    EXPECT_EQ(1, dialog.windowDestroyed);
    EXPECT_EQ(nullptr, dialog.GetControl(IDOK));

    // A second Go builds everything again.
    ASSERT_TRUE(dialog.Go(Module(), nullptr, 300, 180, true, nullptr, false, 0));
    EXPECT_NE(nullptr, dialog.GetControl(IDOK));
    dialog.EndDialog(true);
    EXPECT_TRUE(PumpUntil([&] { return dialog.IsDestroyed(); }));
    EXPECT_EQ(2, dialog.windowDestroyed);
}

TEST_F(Dialogs, MaximizeAndRestoreKeepTheSize)
{
    FormDialog dialog(false);
    ASSERT_TRUE(dialog.Go(Module(), nullptr, 300, 180, true, nullptr, false, 0));
    const int width = dialog.GetStoredWidth();
    const int height = dialog.GetStoredHeight();
    for (int i = 0; i < 3; ++i)
    {
        dialog.Maximize();
        EXPECT_EQ(2, dialog.GetMaximizeState());
        EXPECT_EQ(dialog.getParentMonitorArea().getWidth(), dialog.GetStoredWidth());
        dialog.Restore(true);
        EXPECT_EQ(width, dialog.GetStoredWidth());
        EXPECT_EQ(height, dialog.GetStoredHeight());
    }
    dialog.DestroyWindow();
    PumpUntil([&] { return dialog.IsDestroyed(); });
}

TEST_F(Dialogs, ResizeEdgesKeepTheMinimumAndTheMaximum)
{
    struct ResizableForm : FormDialog
    {
        ResizableForm() : FormDialog(false) {}
    } dialog;
    ASSERT_TRUE(dialog.Go(Module(), nullptr, 300, 180, true, nullptr, false, 0));
    dialog.Move(100, 100);
    dialog.Resize(400, 300);
    const int right = 500;
    auto drag = [&](CResizableGuiTexture* texture, int zone, int dx, int dy, int phase) {
        TTextureDragRecord record{};
        record.texture = texture;
        record.zone = zone;
        record.offsetX = dx;
        record.offsetY = dy;
        record.phase = phase;
        dialog.HandleFrameDrag(record);
    };
    // The left edge of the client area dragged far right: the right edge stays, the width is the minimum.
    drag(dialog.GetClientArea(), 0, 0, 0, 0);
    drag(dialog.GetClientArea(), 1, 1000, 0, 1);
    drag(dialog.GetClientArea(), 1, 1000, 0, 2);
    EXPECT_EQ(80, dialog.GetStoredWidth());
    EXPECT_EQ(right, dialog.GetStoredX() + dialog.GetStoredWidth());
    // The title bar's left edge dragged outwards stops at the maximum width.
    dialog.Move(100, 100);
    dialog.Resize(400, 300);
    dialog.SetMaximumSize(500, -1);
    drag(dialog.GetTitleBar(), 0, 0, 0, 0);
    drag(dialog.GetTitleBar(), 1, -300, 0, 1);
    EXPECT_EQ(500, dialog.GetStoredWidth());
    EXPECT_EQ(right, dialog.GetStoredX() + dialog.GetStoredWidth());
    drag(dialog.GetTitleBar(), 1, -300, 0, 2);
    // A maximized dialog's edges do nothing; a move under 12 pixels either.
    dialog.Maximize();
    const int maxWidth = dialog.GetStoredWidth();
    drag(dialog.GetClientArea(), 0, 0, 0, 0);
    drag(dialog.GetClientArea(), 2, -200, 0, 1);
    EXPECT_EQ(maxWidth, dialog.GetStoredWidth());
    drag(dialog.GetTitleBar(), 0, 0, 0, 0);
    drag(dialog.GetTitleBar(), 0, 11, 0, 1);
    EXPECT_EQ(2, dialog.GetMaximizeState());
    drag(dialog.GetTitleBar(), 0, 12, 0, 1);
    EXPECT_EQ(0, dialog.GetMaximizeState());
    EXPECT_EQ(500, dialog.GetStoredWidth());  // the size it had before maximizing
    drag(dialog.GetTitleBar(), 0, 12, 0, 2);

    // Kept on the monitors: dragged far right, 50 pixels stay on the work area.
    const std::vector<RECT> areas = GetMonitorWorkAreas();
    ASSERT_FALSE(areas.empty());
    dialog.m_keepOnMonitors = true;
    dialog.Move(areas[0].left + 100, areas[0].top + 100);
    drag(dialog.GetTitleBar(), 0, 0, 0, 0);
    drag(dialog.GetTitleBar(), 0, 100000, 0, 1);
    drag(dialog.GetTitleBar(), 0, 100000, 0, 2);
    EXPECT_EQ(areas[0].right - 50, dialog.GetStoredX());
    EXPECT_EQ(areas[0].top + 100, dialog.GetStoredY());
    // One monitor: nothing to rescale for.
    HMONITOR monitor = MonitorFromWindow(dialog.GetHwnd(), MONITOR_DEFAULTTONEAREST);
    EXPECT_FALSE(dialog.RescaleForMonitor(monitor, monitor));
    dialog.DestroyWindow();
    PumpUntil([&] { return dialog.IsDestroyed(); });
}

TEST_F(Dialogs, ProgressBarFillsItsRange)
{
    GuiProgress bar("mdgeneric-progress", 200, 10);
    bar.SetRange(0, 200);
    bar.SetPercent(50);
    EXPECT_EQ(50, bar.GetFillWidth());
    EXPECT_STREQ("50%", bar.GetText());
    const int requests = bar.NumRepaintRequests();
    bar.SetPercent(50);
    EXPECT_EQ(requests, bar.NumRepaintRequests());
    bar.SetRange(100, 200);  // the range's start counts
    bar.SetPercent(150);
    EXPECT_EQ(100, bar.GetFillWidth());
    bar.SetPercent(400);
    EXPECT_EQ(200, bar.GetFillWidth());
    bar.SetPercent(-5);
    EXPECT_EQ(0, bar.GetFillWidth());
}

TEST_F(Dialogs, ScreenshotOfATemplateDialogInTheDefaultSkin)
{
    FormDialog dialog(false, IDD_TEST_FORM, "mdgeneric");
    ASSERT_TRUE(dialog.Go(Module(), nullptr, 300, 180, true, nullptr, false, 0));
    dialog.SetControlText(IDC_FORM_NAME, "Mixdown 3");
    dialog.SetButtonChecked(IDC_FORM_LOOP, true);
    if (auto* progress = dynamic_cast<GuiProgress*>(dialog.GetControl(IDC_FORM_PROGRESS)))
    {
        progress->SetRange(0, 100);
        progress->SetPercent(60);
    }
    PumpUntil([] { return false; }, 300);
    const juce::Image shot = dialog.createComponentSnapshot(dialog.getLocalBounds());
    ASSERT_TRUE(shot.isValid());
    EXPECT_EQ(350, shot.getWidth());
    EXPECT_EQ(220, shot.getHeight());
    const std::string path = SaveScreenshot(shot, "dialog-from-template.png");
    EXPECT_TRUE(juce::File(path).existsAsFile());
    dialog.DestroyWindow();
    PumpUntil([&] { return dialog.IsDestroyed(); });
}
