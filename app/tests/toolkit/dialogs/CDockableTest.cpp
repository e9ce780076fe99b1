// Docking: the undock threshold of the undock button's drag, the detached
// window and its lock, docking into a highlighted rectangle on release, and
// closing the detached window.
#include "DialogTestSupport.h"

#include "docking/CDockable.h"
#include "platform/win32/juce_bridge.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace dialogtest;

namespace
{
juce::Point<int> gMouse;

class Pane : public CDockable
{
public:
    explicit Pane(KYRGuiObject* content) : CDockable("library", content) {}
    int GetDockWidth() override { return 200; }
    int GetDockHeight() override { return 120; }
    juce::String GetDockTitle() override { return "Library"; }
    HWND GetOwnerWindow() override { return nullptr; }
    juce::Point<int> GetMousePosition() const override { return gMouse; }
};

class Area : public CDockableContainer
{
public:
    explicit Area(juce::Component* host, RECT rect) : m_rect(rect) { m_host = host; }
    HWND GetHostWindow() override { return nullptr; }
    void CollectDockRects(juce::Array<RECT>& rects, const juce::String& name, int, int) override
    {
        rects.add(m_rect);
        names.push_back(name.toStdString());
    }
    juce::Point<int> GetMousePosition() const override { return gMouse; }
    void OnDockableAboutToUndock(KYRGuiObject*, int) override { events.push_back("about to undock"); }
    void OnDockableUndocked(CDockable*) override { events.push_back("undocked"); }
    void OnDockableDocked(KYRGuiObject*, const juce::String& name, RECT* rect, HWND) override
    {
        events.push_back(rect != nullptr ? "docked into rect" : "docked");
        dockedName = name.toStdString();
    }
    void OnDockableMoved(KYRGuiObject* content, RECT* rect) override
    {
        events.push_back("moved");
        CDockableContainer::OnDockableMoved(content, rect);
    }
    void OnDockableDropped(CDockable* dockable) override
    {
        events.push_back("dropped");
        CDockableContainer::OnDockableDropped(dockable);
    }
    void OnDockableDragStarted(CDockable* dockable, int width, int height) override
    {
        events.push_back("drag started");
        CDockableContainer::OnDockableDragStarted(dockable, width, height);
    }
    int Count(const std::string& event) const { return static_cast<int>(std::count(events.begin(), events.end(), event)); }

    RECT m_rect;
    std::vector<std::string> events;
    std::vector<std::string> names;
    std::string dockedName;
};

class Docking : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetUpToolkit();
        host = std::make_unique<KYRGuiWindow>("dock host");
        ASSERT_TRUE(host->Initialize(nullptr, nullptr, 600, 400, 0, true, false));
        host->Move(50, 50);
        content = new KYRGuiObject(200, 120);
        host->AddChild(content, 10, 10);
        pane = std::make_unique<Pane>(content);
        area = std::make_unique<Area>(host->GetContentComponent(), RECT{0, 200, 600, 400});
        pane->AddListener(area.get());
    }
    void TearDown() override
    {
        pane.reset();
        if (content != nullptr && content->GetParent() != nullptr)
            content->GetParent()->RemoveChild(content, false);
        delete content;
        host.reset();
    }
    // One drag of the detached window's title bar by (dx, dy).
    void DragTitleBar(int dx, int dy)
    {
        CDetachedWindow* window = pane->GetDetachedWindow();
        TTextureDragRecord record{};
        record.texture = window->GetTitleBar();
        record.zone = 0;
        record.phase = 0;
        window->Notify(kTextureDrag, &record, nullptr);
        record.phase = 1;
        record.offsetX = dx;
        record.offsetY = dy;
        record.moved = true;
        window->Notify(kTextureDrag, &record, nullptr);
        record.phase = 2;
        window->Notify(kTextureDrag, &record, nullptr);
    }

    std::unique_ptr<KYRGuiWindow> host;
    KYRGuiObject* content = nullptr;
    std::unique_ptr<Pane> pane;
    std::unique_ptr<Area> area;
};
}

TEST_F(Docking, UndockThresholdOfTheButtonDrag)
{
    struct Case
    {
        int dx, dy;
        bool undocks;
    };
    for (const Case c : {Case{0, 23, false}, Case{0, -23, false}, Case{0, 24, true}, Case{0, -30, true},
                         Case{30, 0, false}, Case{23, 22, false}})
    {
        SCOPED_TRACE(std::to_string(c.dx) + ", " + std::to_string(c.dy));
        Pane fresh(content);
        const juce::Point<int> press(300, 200);
        fresh.BeginUndockPress(press, {5, 5});
        gMouse = press + juce::Point<int>(c.dx, c.dy);
        EXPECT_EQ(c.undocks, fresh.TrackUndockDrag());
        EXPECT_EQ(c.undocks, fresh.IsUndocked());
        if (c.undocks)
        {
            ASSERT_NE(nullptr, fresh.GetDetachedWindow());
            EXPECT_EQ(fresh.GetDetachedWindow()->GetClientArea(), content->GetParent());
            EXPECT_TRUE(fresh.IsMovingWithCapture());
            EXPECT_FALSE(fresh.IsLocked());
            fresh.Dock(nullptr);
            host->AddChild(content, 10, 10);
        }
        fresh.EndUndockPress();
    }
}

TEST_F(Docking, AButtonDragUndocksAtTheMouseAndStartsUnlocked)
{
    pane->SetLocked(true);
    UndockButtonTracker button(pane.get());
    gMouse = {300, 200};
    button.OnMouse(kGuiMouseLeftDown, gMouse, {4, 4});
    gMouse = {300, 210};
    button.OnMouse(kGuiMouseMove, gMouse, {4, 14});
    EXPECT_FALSE(pane->IsUndocked());
    gMouse = {300, 224};
    button.OnMouse(kGuiMouseMove, gMouse, {4, 28});
    ASSERT_TRUE(pane->IsUndocked());
    EXPECT_FALSE(button.IsDragging());
    EXPECT_FALSE(pane->IsLocked());
    EXPECT_FALSE(pane->GetDetachedWindow()->IsTitleButtonToggled(kDetachedWindowLockButton));
    const std::vector<std::string> expected = {"about to undock", "undocked", "drag started"};
    EXPECT_EQ(expected, area->events);
    EXPECT_EQ(std::vector<std::string>{"library"}, area->names);
    // The window is placed at the mouse less half its frame and the press offset.
    const POINT offset = pane->GetDetachedWindow()->GetClientOffset();
    EXPECT_EQ(300 - offset.x / 2 - 4, pane->GetDetachedWindow()->GetStoredX());
}

TEST_F(Docking, ALockedWindowNeverDocks)
{
    pane->SetLocked(true);
    pane->Undock(false, nullptr, 0, false);  // a programmatic undock keeps the lock
    ASSERT_TRUE(pane->IsUndocked());
    CDetachedWindow* window = pane->GetDetachedWindow();
    EXPECT_TRUE(window->IsTitleButtonToggled(kDetachedWindowLockButton));
    area->events.clear();
    // Dropped over the docking rectangle while locked: nothing is heard, nothing docks.
    gMouse = {host->GetStoredX() + 100, host->GetStoredY() + 300};
    DragTitleBar(40, 30);
    EXPECT_EQ(0, area->Count("moved"));
    EXPECT_EQ(0, area->Count("dropped"));
    EXPECT_TRUE(pane->IsUndocked());

    // Unlocked, the same drop docks the pane into the rectangle.
    pane->SetLocked(false);
    DragTitleBar(40, 30);
    EXPECT_EQ(1, area->Count("drag started"));
    EXPECT_GE(area->Count("moved"), 1);
    EXPECT_EQ(1, area->Count("dropped"));
    EXPECT_EQ(1, area->Count("docked into rect"));
    EXPECT_EQ("library", area->dockedName);
    EXPECT_FALSE(pane->IsUndocked());
}

TEST_F(Docking, ClosingTheDetachedWindowDocksBack)
{
    pane->Undock(false, nullptr, 0, false);
    ASSERT_TRUE(pane->IsUndocked());
    CDetachedWindow* window = pane->GetDetachedWindow();
    EXPECT_FALSE(window->ClosesOnEscape());
    area->events.clear();
    window->Close();
    EXPECT_FALSE(pane->IsUndocked());
    EXPECT_EQ(std::vector<std::string>{"docked"}, area->events);
    EXPECT_EQ(nullptr, content->GetParent());
    host->AddChild(content, 10, 10);
    PumpUntil([&] { return window->IsDestroyed(); });
}

TEST_F(Docking, UsableRectanglesAndFixedSizeWindows)
{
    RECT small{100, 100, 150, 150};
    EXPECT_FALSE(pane->IsRectUsable(small, false, false));  // smaller than the pane's minimum
    EXPECT_TRUE(pane->IsRectUsable(small, false, true));    // it was maximized
    RECT fits{100, 100, 100 + 204, 100 + 154};
    EXPECT_TRUE(pane->IsRectUsable(fits, false, false));
    RECT offscreen{5000, 100, 5204, 254};
    EXPECT_FALSE(pane->IsRectUsable(offscreen, false, false));

    struct FixedPane : Pane
    {
        using Pane::Pane;
        int GetMaxDockWidth() override { return 200; }
        int GetMaxDockHeight() override { return 120; }
    } fixed(content);
    fixed.Undock(false, nullptr, 0, false);
    ASSERT_NE(nullptr, fixed.GetDetachedWindow());
    EXPECT_FALSE(fixed.GetDetachedWindow()->IsResizable());
    fixed.Dock(nullptr);
    host->AddChild(content, 10, 10);
}

namespace
{
juce::MouseEvent ButtonEvent(juce::Component& button, int x, int y)
{
    const juce::Point<float> at(static_cast<float>(x), static_cast<float>(y));
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at,
                            juce::ModifierKeys::leftButtonModifier, 0, 0, 0, 0, 0, &button, &button,
                            juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), 1, false);
}

class ButtonListener : public CDockable::Listener
{
public:
    void OnDockableAboutToUndock(KYRGuiObject* content, int) override
    {
        events.push_back(content == nullptr ? "entered" : "about to undock");
    }
    void OnDockableUndocked(CDockable*) override { events.push_back("left"); }
    std::vector<std::string> events;
};
}

TEST_F(Docking, TheUndockButtonTearsThePaneOffAfter24Pixels)
{
    auto* button = new CDragToUndockButton(pane.get(), 77, "button-generic", "tt_undock_pane", 0);
    button->SetSize(20, 20);
    content->AddChild(button, 2, 2);
    ButtonListener heard;
    button->AddListener(&heard);

    button->OnMouse(kGuiMouseEnter, POINT{5, 5}, 0, ButtonEvent(*button, 5, 5));
    button->OnMouse(kGuiMouseExit, POINT{30, 5}, 0, ButtonEvent(*button, 30, 5));
    EXPECT_EQ((std::vector<std::string>{"entered", "left"}), heard.events);

    const auto press = ButtonEvent(*button, 5, 5);
    const juce::Point<int> start = press.getScreenPosition();
    button->OnMouse(kGuiMouseLeftDown, POINT{5, 5}, 0, press);
    EXPECT_TRUE(button->IsDragging());
    EXPECT_TRUE(pane->IsUndockButtonPressed());
    gMouse = start + juce::Point<int>(0, 23);
    button->OnMouse(kGuiMouseMove, POINT{5, 28}, 0, ButtonEvent(*button, 5, 28));
    EXPECT_FALSE(pane->IsUndocked());
    gMouse = start + juce::Point<int>(0, 24);
    button->OnMouse(kGuiMouseMove, POINT{5, 29}, 0, ButtonEvent(*button, 5, 29));
    ASSERT_TRUE(pane->IsUndocked());
    EXPECT_FALSE(button->IsDragging());
    EXPECT_EQ(pane->GetDetachedWindow()->GetClientArea(), content->GetParent());
    // The window sits at the mouse less half its frame and the press offset.
    const POINT offset = pane->GetDetachedWindow()->GetClientOffset();
    EXPECT_EQ(gMouse.x - offset.x / 2 - 5, pane->GetDetachedWindow()->GetStoredX());

    // A release while docked tells the pane's listeners; undocked it is left to the window.
    pane->Dock(nullptr);
    host->AddChild(content, 10, 10);
    button->OnMouse(kGuiMouseLeftDown, POINT{5, 5}, 0, ButtonEvent(*button, 5, 5));
    button->OnMouse(kGuiMouseLeftUp, POINT{5, 5}, 0, ButtonEvent(*button, 5, 5));
    EXPECT_FALSE(pane->IsUndockButtonPressed());
    EXPECT_FALSE(pane->IsUndocked());
    content->RemoveChild(button, false);
    delete button;
}

TEST_F(Docking, ANativeWindowPaneMovesIntoTheDetachedWindowAsItsChild)
{
    const HWND native = pv::win32::WrapComponent(*content, nullptr, host->GetHwnd(), 5);
    ASSERT_NE(nullptr, native);
    ASSERT_EQ(native, pane->GetContentNativeWindow());
    RECT remembered{};
    pane->m_rememberedRect = &remembered;
    pane->Undock(false, nullptr, 0, false);
    ASSERT_TRUE(pane->IsUndocked());
    CDetachedWindow* window = pane->GetDetachedWindow();
    EXPECT_EQ(pane->GetWindowHandle(), GetParent(native));
    EXPECT_EQ(window->GetClientArea(), content->GetParent());
    EXPECT_EQ(0, content->GetX());
    EXPECT_EQ(0, content->GetY());

    window->Resize(360, 260);
    // The native window takes the client size; the content is then laid out inside the border.
    const RECT client = window->GetClientRect();
    const int border = static_cast<int>(window->GetBorderWidth());
    EXPECT_EQ(client.right - client.left - 2 * border, content->GetWidth());
    EXPECT_EQ(client.bottom - client.top - border, content->GetHeight());
    EXPECT_EQ(remembered.right - remembered.left, window->getScreenBounds().getWidth());

    pane->Dock(nullptr);
    EXPECT_FALSE(pane->IsUndocked());
    EXPECT_EQ(nullptr, content->GetParent());
    SetParent(native, host->GetHwnd());
    host->AddChild(content, 10, 10);
    pane->m_rememberedRect = nullptr;
    DestroyWindow(native);
}
