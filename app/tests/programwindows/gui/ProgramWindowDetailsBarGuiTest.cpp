// The details panel's resize bar, tab-bar menu and help button on a real
// panel: the bar's drag moves the split (held at the pages' least height),
// the menu's entries collapse, expand, float and dock, and help opens the
// shown page's topic. Screenshots under test-output/programwindows/.
#include "../../startup/ProgramModelTestSupport.h"
#include "../../toolkit/controls/ControlsTestSupport.h"
#include "WindowTestSupport.h"

#include "DetailsPanel.h"

#include "display/DisplayHelpers.h"
#include "text/GuiTextHelpers.h"
#include "utilities/LanguageStrings.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
using wintest::SavePng;

class DetailsBar : public modeltest::ModelFixture
{
protected:
    static constexpr int kWidth = 1000;
    static constexpr int kWindowHeight = 800;

    void SetUp() override
    {
        if (!ctltest::HaveDisplay())
            GTEST_SKIP() << "no display";
        SetLanguageFile(PV_ENGLISH_TEXTS);
        ASSERT_TRUE(ctltest::UseDefaultSkin());
        ModelFixture::SetUp();
        DetailsPanelHooks hooks;
        hooks.tracks = [this]() -> CAllTracks* { return &model->AllTracks(); };
        hooks.projectEvents = project.get();
        hooks.readPaneState = [](const std::string&) { return pvdetails::PaneWindowState(); };
        hooks.writePaneState = [](const std::string&, const pvdetails::PaneWindowState&) {};
        hooks.workAreas = [] { return std::vector<pvdetails::PanelRect>{{0, 0, 1280, 1024}}; };
        hooks.arrangement = [this]() -> juce::Component* { return &arrangement; };
        // The main window's split: the arrangement above, the panel below.
        hooks.setSplitHeight = [this](int height) {
            splits.push_back(height);
            Place(height);
        };
        hooks.relayout = [this] { Place(panel->IsDetached() ? 0 : panelModel.DockedHeight()); };
        hooks.openHelp = [this](const std::string& topic, const std::string& anchor) {
            help.emplace_back(topic, anchor);
        };
        hooks.focusPane = [this](int pane) { focus.push_back(pane); };
        host = std::make_unique<CProjectPageHost>(project.get(), [] { return true; });
        panel = std::make_unique<CDetailsPanel>(panelModel, *host, std::move(hooks));
        top = std::make_unique<juce::Component>();
        top->setSize(kWidth, kWindowHeight);
        top->addAndMakeVisible(arrangement);
        top->addToDesktop(juce::ComponentPeer::windowHasTitleBar);
        top->setVisible(true);
        ASSERT_TRUE(panel->Init(kWidth));
        top->addAndMakeVisible(*panel);
        Place(330);
    }

    void TearDown() override
    {
        panel.reset();
        if (top != nullptr)
            top->removeFromDesktop();
        top.reset();
        ModelFixture::TearDown();
    }

    void Place(int height)
    {
        arrangement.setBounds(0, 0, kWidth, kWindowHeight - height);
        panel->setBounds(0, kWindowHeight - height, kWidth, height);
    }

    // A left-button drag of the bar by dy screen pixels, released there (the
    // bar moves with the split while the mouse goes on).
    void DragBar(int dy)
    {
        CDetailsTabResizeBar& bar = *panel->ResizeBar();
        const int flags = juce::ModifierKeys::leftButtonModifier;
        const int pressY = bar.getScreenY() + 3;
        auto at = [&](int screenY) { return MakeMouseEvent(bar, 10, screenY - bar.getScreenY(), flags); };
        bar.mouseDown(at(pressY));
        bar.mouseDrag(at(pressY + dy / 2));
        bar.mouseDrag(at(pressY + dy));
        bar.mouseUp(at(pressY + dy));
    }

    pvdetails::DetailsPanelModel panelModel;
    std::unique_ptr<CProjectPageHost> host;
    std::unique_ptr<CDetailsPanel> panel;
    std::unique_ptr<juce::Component> top;
    juce::Component arrangement;
    std::vector<int> splits;
    std::vector<std::pair<std::string, std::string>> help;
    std::vector<int> focus;
};
} // namespace

TEST_F(DetailsBar, DraggingTheBarMovesTheSplitAndStopsAtThePagesLeastHeight)
{
    ASSERT_TRUE(panel->ShowPage(pvdetails::kPageMixer));
    CDetailsTabResizeBar* bar = panel->ResizeBar();
    ASSERT_NE(nullptr, bar);
    EXPECT_TRUE(bar->isShowing());
    EXPECT_EQ(juce::Rectangle<int>(0, 0, kWidth, CDetailsPanel::kResizeBarHeight), bar->getBounds());
    // The tab bar sits below the bar.
    EXPECT_EQ(CDetailsPanel::kResizeBarHeight, panel->HideButton()->getParentComponent()->getY());

    DragBar(-120);
    EXPECT_EQ((std::vector<int>{390, 450, 450}), splits) << "the split follows the drag";
    EXPECT_EQ(450, panel->getHeight());
    EXPECT_EQ(kWindowHeight - 450, arrangement.getHeight());
    SavePng(*top, "details-bar-dragged-up.png");

    // Dragged far down, the panel keeps the pages' least height and its tabs.
    splits.clear();
    DragBar(400);
    const int least = panel->GetMinContentHeight() + panel->TabAreaHeight();
    EXPECT_GE(panel->GetMinContentHeight(), 300);
    EXPECT_EQ(least, splits.back());
    EXPECT_EQ(least, panel->getHeight());

    // Moves without a press, and a drag back to the start, change nothing more.
    splits.clear();
    bar->mouseDrag(MakeMouseEvent(*bar, 10, -50, juce::ModifierKeys::leftButtonModifier));
    EXPECT_TRUE(splits.empty());
    EXPECT_FALSE(bar->IsDragging());
}

TEST_F(DetailsBar, TheBarIsOnlyThereWhileThePanelIsDockedAndExpanded)
{
    CDetailsTabResizeBar* bar = panel->ResizeBar();
    ASSERT_TRUE(bar->isVisible());
    panel->SetCollapsedMode(true);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(panel->HelpButton()->isVisible()) << "a collapsed panel hides its help button";
    EXPECT_EQ(CDetailsPanel::kTabBarHeight, panel->TabAreaHeight());
    panel->SetCollapsedMode(false);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(panel->HelpButton()->isVisible());
    panel->SetDetached(true);
    ASSERT_NE(nullptr, panel->DetachedWindow());
    EXPECT_FALSE(bar->isVisible());
    SavePng(*panel->DetachedWindow(), "details-bar-floating.png");
    panel->SetDetached(false);
    EXPECT_TRUE(bar->isVisible());
}

TEST_F(DetailsBar, TheMenuCollapsesExpandsFloatsAndDocksThePanel)
{
    auto keys = [this] {
        std::vector<std::string> out;
        for (const auto& entry : panel->ContextMenuEntries())
            out.emplace_back(entry.key);
        return out;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ((V{"TAB_HideDetails", "TAB_UndockDetails"}), keys());
    for (const auto& entry : panel->ContextMenuEntries())
        EXPECT_NE(juce::String(entry.key), LoadLocalString(entry.key)) << entry.key << " has a text";

    panel->RunContextMenu(pvdetails::kMenuHideOrShow);
    EXPECT_TRUE(panelModel.IsCollapsed());
    EXPECT_EQ(CDetailsPanel::kTabBarHeight, panel->getHeight());
    EXPECT_EQ((V{"TAB_ShowDetails", "TAB_UndockDetails"}), keys());
    panel->RunContextMenu(pvdetails::kMenuHideOrShow);
    EXPECT_FALSE(panelModel.IsCollapsed());
    EXPECT_GT(panel->getHeight(), CDetailsPanel::kTabBarHeight);

    panel->RunContextMenu(pvdetails::kMenuDockOrUndock);
    ASSERT_TRUE(panel->IsDetached());
    EXPECT_EQ((V{"TAB_HideDetails", "TAB_DockDetails"}), keys());
    panel->RunContextMenu(pvdetails::kMenuDockOrUndock);
    EXPECT_FALSE(panel->IsDetached());
    EXPECT_TRUE(wintest::WaitFor([this] {
        return panel->DetachedWindow() == nullptr || !panel->DetachedWindow()->isOnDesktop();
    })) << "its window closes";
    EXPECT_TRUE(panel->isVisible());

    // Hiding a floating panel docks it and collapses it.
    panel->RunContextMenu(pvdetails::kMenuDockOrUndock);
    ASSERT_TRUE(panel->IsDetached());
    panel->RunContextMenu(pvdetails::kMenuHideOrShow);
    EXPECT_FALSE(panel->IsDetached());
    EXPECT_TRUE(panelModel.IsCollapsed());
    SavePng(*top, "details-bar-menu-collapsed.png");
}

TEST_F(DetailsBar, HelpOpensTheShownPagesTopic)
{
    struct Case
    {
        int page;
        const char* topic;
    };
    const Case cases[] = {
        {pvdetails::kPageMixer, "mixer-tab"},
        {pvdetails::kPageLibrary, "library-tab"},
        {pvdetails::kPageSound, "sound-tab"},
        {pvdetails::kPageProject, "details-tabs-viewing-and-undocking"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.page);
        help.clear();
        ASSERT_TRUE(panel->ShowPage(c.page));
        auto* button = dynamic_cast<juce::Button*>(panel->HelpButton());
        ASSERT_NE(nullptr, button);
        ASSERT_TRUE(button->isShowing());
        button->triggerClick();
        ASSERT_TRUE(wintest::WaitFor([this] { return !help.empty(); }));
        EXPECT_EQ(c.topic, help.front().first);
    }
}

TEST_F(DetailsBar, APressOnThePanelTakesThePaneFocusAndCollapsingGivesItBack)
{
    juce::ComponentPeer* peer = top->getPeer();
    ASSERT_NE(nullptr, peer);
    auto press = [&](juce::Component* target, int buttons) {
        const juce::Point<float> at = top->getLocalPoint(target, target->getLocalBounds().getCentre()).toFloat();
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys(buttons),
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                               juce::Time::currentTimeMillis());
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys(),
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                               juce::Time::currentTimeMillis());
    };
    press(panel->TabButton(pvdetails::kPageLibrary), juce::ModifierKeys::leftButtonModifier);
    EXPECT_EQ(std::vector<int>{1}, focus);
    EXPECT_EQ(pvdetails::kPageLibrary, panel->GetCurrentPageIndex()) << "the tab's click shows its page";
    focus.clear();
    press(panel->Page(pvdetails::kPageLibrary), juce::ModifierKeys::leftButtonModifier);
    EXPECT_EQ(std::vector<int>{1}, focus) << "a press on the page counts too";
    focus.clear();
    press(&arrangement, juce::ModifierKeys::leftButtonModifier);
    EXPECT_TRUE(focus.empty()) << "a press elsewhere does not";
    panel->SetCollapsedMode(true);
    EXPECT_EQ(std::vector<int>{0}, focus) << "collapsing gives the arrangement the focus";
}
