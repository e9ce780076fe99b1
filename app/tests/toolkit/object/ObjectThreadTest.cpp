// Repaints and timer requests made on other threads reach the message thread
// in the order they were made; window repaint queues merge their rectangles.
#include "ObjectTestSupport.h"

#include "windows/KYRGuiWindow.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
class PaintRecorder : public KYRGuiObject
{
public:
    PaintRecorder() : KYRGuiObject(200, 100) {}
    void paint(juce::Graphics& g) override
    {
        g.fillAll(juce::Colours::darkgrey);
        painted.add(g.getClipBounds());
    }
    juce::RectangleList<int> painted;
};

class TimerObject : public KYRGuiObject
{
public:
    TimerObject() : KYRGuiObject(10, 10) {}
};

void OnWorker(const std::function<void()>& work)
{
    std::thread worker(work);
    worker.join();
}
}

TEST(ObjectThreads, WorkerRepaintsWaitForTheMessageThreadAndKeepTheirOrder)
{
    PaintRecorder object;
    OnWorker([&] {
        object.RepaintArea(10, 10, 11, 11);
        object.RepaintArea(100, 50, 20, 20);
    });
    const auto queued = object.GetQueuedRepaints();
    ASSERT_EQ(queued.size(), 2);
    EXPECT_EQ(queued[0], juce::Rectangle<int>(10, 10, 11, 11));
    EXPECT_EQ(queued[1], juce::Rectangle<int>(100, 50, 20, 20));
    object.handleUpdateNowIfNeeded();
    EXPECT_TRUE(object.GetQueuedRepaints().isEmpty());
}

TEST(ObjectThreads, SuspendedParentDropsChildRepaints)
{
    PaintRecorder parent;
    TimerObject child;
    parent.AddChild(&child, 0, 0);
    parent.SetPaintSuspended(true);
    EXPECT_TRUE(child.IsPaintSuspended());
    OnWorker([&] { child.RepaintAll(); });
    EXPECT_TRUE(child.GetQueuedRepaints().isEmpty());
}

TEST(ObjectThreads, TimerStartThenStopFromWorkerEndsStopped)
{
    TimerObject object; // in no window: requests apply all the same
    OnWorker([&] {
        object.StartTimerSafe(77, 1000);
        object.StopTimerSafe(77);
    });
    EXPECT_FALSE(object.IsTimerRunning(77));
    EXPECT_EQ(object.GetQueuedTimerRequestCount(), 2);
    object.handleUpdateNowIfNeeded();
    EXPECT_FALSE(object.IsTimerRunning(77));
    EXPECT_EQ(object.GetQueuedTimerRequestCount(), 0);

    OnWorker([&] {
        object.StopTimerSafe(78);
        object.StartTimerSafe(78, 1000);
        object.StartTimerSafe(79, 1000);
    });
    object.handleUpdateNowIfNeeded();
    EXPECT_TRUE(object.IsTimerRunning(78));
    EXPECT_TRUE(object.IsTimerRunning(79));

    // A message-thread call comes after the worker's pending requests.
    OnWorker([&] { object.StopTimerSafe(78); });
    object.StartTimerSafe(78, 500);
    EXPECT_TRUE(object.IsTimerRunning(78));
    object.handleUpdateNowIfNeeded();
    EXPECT_TRUE(object.IsTimerRunning(78));
}

TEST(ObjectThreads, WindowRepaintFromWorkerMergesAreas)
{
    KYRGuiWindow window("repaint window");
    OnWorker([&] {
        window.RepaintArea(0, 0, 10, 10);
        window.RepaintArea(50, 40, 10, 10);
    });
    EXPECT_EQ(window.GetPendingRepaintArea(), juce::Rectangle<int>(0, 0, 60, 50));
    window.handleUpdateNowIfNeeded();
    EXPECT_TRUE(window.GetPendingRepaintArea().isEmpty());
}

TEST(WindowRepaintQueue, OneEntryPerObjectWithTheUnion)
{
    KYRGuiWindow window("queue window");
    TimerObject a;
    window.AddChild(&a, 0, 0);
    const RECT r1{0, 0, 10, 10};
    const RECT r2{20, 5, 30, 25};
    const RECT empty{5, 5, 5, 5};
    window.InvalidateObject(&a, &r1);
    window.InvalidateObject(&a, &r2);
    window.InvalidateObject(&a, &empty);
    EXPECT_EQ(window.NumQueuedRepaints(), 1);
    RECT merged{};
    ASSERT_TRUE(window.GetQueuedRepaint(a.GetSerial(), merged));
    EXPECT_EQ(merged.left, 0);
    EXPECT_EQ(merged.top, 0);
    EXPECT_EQ(merged.right, 30);
    EXPECT_EQ(merged.bottom, 25);

    // An object deleted with a queued entry leaves none behind.
    auto* b = new TimerObject();
    window.AddChild(b, 0, 0);
    window.InvalidateObject(b, nullptr);
    EXPECT_EQ(window.NumQueuedRepaints(), 2);
    delete b;
    EXPECT_EQ(window.NumQueuedRepaints(), 1);
    window.RepaintTick();
    EXPECT_EQ(window.NumQueuedRepaints(), 0);
}

TEST(WindowRepaintQueue, HoldCountSkipsTicks)
{
    KYRGuiWindow window("hold window");
    TimerObject a;
    window.AddChild(&a, 0, 0);
    window.m_repaintHoldCount = 3;
    window.InvalidateObject(&a, nullptr);
    for (int i = 0; i < 3; ++i)
    {
        window.RepaintTick();
        EXPECT_EQ(window.NumQueuedRepaints(), 1);
    }
    window.RepaintTick();
    EXPECT_EQ(window.NumQueuedRepaints(), 0);
}

TEST(WindowObjects, DeferredDeletionAndHover)
{
    KYRGuiWindow window("garbage window");
    auto* panel = new TimerObject();
    auto* inner = new TimerObject();
    window.AddChild(panel, 0, 0);
    panel->AddChild(inner, 0, 0);
    window.SetHoverObject(inner);
    window.SetCapture(inner, false);
    EXPECT_EQ(window.DeleteObjectLater(panel), panel);
    EXPECT_EQ(window.GetHoverObject(), nullptr);
    EXPECT_EQ(window.GetCapture(), nullptr);
    EXPECT_EQ(panel->GetParent(), nullptr);
    EXPECT_EQ(window.NumGarbageObjects(), 1);
    window.CollectGarbage(); // deletes the panel; the inner object is its creator's
    EXPECT_EQ(window.NumGarbageObjects(), 0);
    EXPECT_EQ(inner->GetParent(), nullptr);
    delete inner;
}

TEST(WindowObjects, CaptureReleasedWhenDetachedWithRelease)
{
    KYRGuiWindow window("capture window");
    KYRGuiObject* content = window.GetContentComponent();
    TimerObject outer, inner;
    window.AddChild(&outer, 0, 0);
    outer.AddChild(&inner, 0, 0);
    inner.SetCapture();
    EXPECT_TRUE(inner.HasCapture());
    content->RemoveChild(&outer, false);
    EXPECT_TRUE(window.GetCapture() == &inner);
    window.AddChild(&outer, 0, 0);
    content->RemoveChild(&outer, true);
    EXPECT_EQ(window.GetCapture(), nullptr);
}

TEST(WindowObjects, StylesGiveDesktopFlags)
{
    using P = juce::ComponentPeer;
    const int child = KYRGuiWindow::StyleFlagsFromWin32Style(0x46000000, true, false, 0);
    EXPECT_EQ(child & P::windowHasTitleBar, 0);
    const int overlapped = KYRGuiWindow::StyleFlagsFromWin32Style(0x06CF0000, false, false, 0);
    for (int flag : {P::windowHasTitleBar, P::windowIsResizable, P::windowHasMinimiseButton,
                     P::windowHasMaximiseButton, P::windowHasCloseButton, P::windowAppearsOnTaskbar})
        EXPECT_NE(overlapped & flag, 0) << flag;
}

TEST(WindowObjects, SharedTooltipWindowLivesWithTheWindows)
{
    EXPECT_EQ(KYRGuiWindowBase::GetSharedTooltipWindow(), nullptr);
    {
        KYRGuiWindow first("w1");
        auto* tip = KYRGuiWindowBase::GetSharedTooltipWindow();
        ASSERT_NE(tip, nullptr);
        {
            KYRGuiWindow second("w2");
            EXPECT_EQ(KYRGuiWindowBase::GetSharedTooltipWindow(), tip);
            second.SetTooltipDelay(300);
            second.SuppressTooltips(true);
            second.SuppressTooltips(false);
            EXPECT_EQ(second.GetTooltipDelay(), 300);
        }
        EXPECT_EQ(KYRGuiWindowBase::GetSharedTooltipWindow(), tip);
    }
    EXPECT_EQ(KYRGuiWindowBase::GetSharedTooltipWindow(), nullptr);
    KYRGuiWindow third("w3");
    EXPECT_NE(KYRGuiWindowBase::GetSharedTooltipWindow(), nullptr);
}
