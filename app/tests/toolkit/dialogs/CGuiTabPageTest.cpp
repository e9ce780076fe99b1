// Tab pages: default and kept heights, the detached size against the monitor,
// the reserved strip while undocked, docking targets while the panel's pages
// are all out, and the page window of a dockable page.
#include "DialogTestSupport.h"

#include "skin/CursorManager.h"
#include "tabpages/CGuiTabPage.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <string>

using namespace dialogtest;

namespace
{
// A project window whose monitor area the test chooses.
class ProjectWindow : public KYRGuiWindow
{
public:
    ProjectWindow() : KYRGuiWindow("project") {}
    juce::Rectangle<int> GetParentMonitorArea() const override { return monitor; }
    juce::Rectangle<int> monitor;
};

class Host : public TabPageHost
{
public:
    bool MainWindowExists() override { return mainWindow; }
    bool AreAllPagesUndocked() override { return allPagesUndocked; }
    bool ProjectExists() override { return project; }
    KYRGuiWindowBase* GetProjectWindow() override { return window; }
    HWND GetProjectWindowHandle() override { return window != nullptr ? window->GetHwnd() : nullptr; }

    bool mainWindow = true;
    bool panelUndocked = false;
    int visibleSections = 1;
    bool allPagesUndocked = false;
    bool project = true;
    KYRGuiWindowBase* window = nullptr;
};

class StorePage : public CDockableGuiTabPage
{
public:
    StorePage() : CDockableGuiTabPage("store") {}
    juce::String GetDockName() override { return "store"; }
    juce::String GetDockTitle() override { return "Store"; }
};

class TabPages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetUpToolkit();
        SetTabPageHost(&host);
        TabPagePanelState panel;
        panel.dockedWithTabs = [this] { return host.mainWindow && !host.panelUndocked && host.visibleSections > 0; };
        SetTabPagePanelState(panel);
    }
    void TearDown() override
    {
        SetTabPageHost(nullptr);
        SetTabPagePanelState({});
    }
    Host host;
};
}

TEST_F(TabPages, CreateFillsTheDefaultHeights)
{
    CGuiTabPage plain;
    ASSERT_TRUE(plain.Create(5, 6, 300, 200));
    EXPECT_EQ("GuiTabPage", plain.getName().toStdString());
    EXPECT_EQ(1024, plain.m_nWidth);
    EXPECT_EQ(170, plain.m_nMinHeight);
    EXPECT_EQ(170, plain.m_nLastHeight);
    EXPECT_EQ(300, plain.GetWidth());
    EXPECT_EQ(6, plain.GetY());

    CGuiTabPage tall;
    tall.m_nMinHeight = 300;
    tall.Create(0, 0, 300, 200);
    EXPECT_EQ(300, tall.m_nMinHeight);
    EXPECT_EQ(300, tall.m_nLastHeight);
}

TEST_F(TabPages, ResizeKeepsThePreferredHeightOnlyWhileThePanelIsDocked)
{
    CGuiTabPage page;
    page.m_nMinHeight = 10;
    page.Create(0, 0, 300, 100);
    page.Resize(300, 20);
    EXPECT_EQ(170, page.m_nLastHeight);
    page.Resize(300, 21);
    EXPECT_EQ(21, page.m_nLastHeight);
    page.Resize(300, 5);  // raised to the minimum, which is too low to keep
    EXPECT_EQ(10, page.GetHeight());
    EXPECT_EQ(21, page.m_nLastHeight);

    host.panelUndocked = true;
    page.Resize(300, 250);
    EXPECT_EQ(21, page.m_nLastHeight);
    host.panelUndocked = false;
    host.visibleSections = 0;
    page.Resize(300, 260);
    EXPECT_EQ(21, page.m_nLastHeight);
    host.visibleSections = 2;
    page.Resize(300, 270);
    EXPECT_EQ(270, page.m_nLastHeight);
}

TEST_F(TabPages, DetachedSizeFollowsTheMonitor)
{
    ProjectWindow window;
    host.window = &window;
    StorePage page;
    page.m_nWidth = 400;
    page.m_nMinHeight = 170;
    struct Case
    {
        int monitorWidth, width;
    };
    for (const Case c : {Case{450, 450}, Case{1920, 500}, Case{380, 400}, Case{500, 500}})
    {
        window.monitor = {0, 0, c.monitorWidth, 1000};
        EXPECT_EQ(c.width, page.GetDockWidth()) << c.monitorWidth;
    }
    EXPECT_EQ(270, page.GetDockHeight());
    host.window = nullptr;  // a project without a window: monitor 0
    EXPECT_EQ(400, page.GetDockWidth());
    host.project = false;
    window.monitor = {0, 0, 1920, 1000};
    EXPECT_EQ(400, page.GetDockWidth());
    EXPECT_EQ(170, page.GetDockHeight());
    EXPECT_EQ(400, page.GetMinDockWidth());
    EXPECT_EQ(170, page.GetMinDockHeight());
}

TEST_F(TabPages, NoDockTargetWhilePagesZeroToThreeAreUndocked)
{
    StorePage page;
    EXPECT_TRUE(page.IsDockTargetAvailable());
    host.allPagesUndocked = true;
    EXPECT_FALSE(page.IsDockTargetAvailable());
    host.mainWindow = false;
    EXPECT_TRUE(page.IsDockTargetAvailable());
}

TEST_F(TabPages, AnUndockedPageReservesNoStripAndShowsTheHand)
{
    ProjectWindow window;
    ASSERT_TRUE(window.Initialize(nullptr, nullptr, 800, 600, 0, true, false));
    window.monitor = {0, 0, 1280, 1024};
    host.window = &window;
    StorePage page;
    page.Create(0, 0, 1024, 170);
    window.AddChild(&page, 0, 0);
    EXPECT_EQ(GetCursorManager().GetCursor(7), page.m_cursor);
    EXPECT_EQ(20, page.GetTabBarHeight());
    page.Undock(false, nullptr, 0, false);
    ASSERT_TRUE(page.IsUndocked());
    EXPECT_EQ(0, page.GetTabBarHeight());
    ASSERT_NE(nullptr, page.GetDetachedWindow());
    EXPECT_EQ(page.GetDetachedWindow()->GetClientArea(), page.GetParent());
    page.Dock(nullptr);
    EXPECT_EQ(20, page.GetTabBarHeight());
    if (page.GetParent() != nullptr)
        page.GetParent()->RemoveChild(&page, false);
}

TEST_F(TabPages, ADockablePageMakesADockableWindowAtAFixedOffset)
{
    StorePage page;
    page.m_nWidth = 400;
    page.m_nMinHeight = 200;
    std::unique_ptr<KYRTabGuiWindow> window(page.CreatePageWindow());
    auto* dockable = dynamic_cast<CDockableTabPageContentWindow*>(window.get());
    ASSERT_NE(nullptr, dockable);
    EXPECT_EQ(&page, window->GetPage());
    EXPECT_EQ("store", dockable->GetName().toStdString());
    EXPECT_EQ(window->GetContentComponent(), dockable->GetContent());
    EXPECT_TRUE(dockable->m_fixedOffset);
    EXPECT_EQ(-16, dockable->m_fixedOffsetX);
    EXPECT_EQ(-16, dockable->m_fixedOffsetY);
    EXPECT_EQ(page.GetDockWidth(), dockable->GetDockWidth());
    EXPECT_EQ(200, dockable->GetMinDockHeight());
    ASSERT_TRUE(window->Initialize(nullptr, nullptr, 400, 300, 0, false, false));
    dockable->ResizeContent(420, 230);
    EXPECT_EQ(420, page.GetWidth());
    EXPECT_EQ(230, page.GetHeight());

    CGuiTabPage plain;
    std::unique_ptr<KYRTabGuiWindow> plainWindow(plain.CreatePageWindow());
    EXPECT_EQ(nullptr, dynamic_cast<CDockable*>(plainWindow.get()));
}
