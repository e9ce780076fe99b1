// The details panel's resize bar, context menu and help rules.
#include "ProgramWindowDetailsBar.h"

#include <gtest/gtest.h>

#include <string>

TEST(DetailsPanelBar, TheDraggedHeightNeverFallsBelowThePagesAndTabs)
{
    struct Case
    {
        int start, delta, minContent, tabs, expected;
    };
    const Case cases[] = {
        {400, -100, 300, 26, 500}, // dragged up: taller
        {400, 50, 300, 26, 350},   // dragged down: shorter
        {400, 74, 300, 26, 326},   // exactly the least height
        {400, 75, 300, 26, 326},   // one past it: held there
        {400, 390, 420, 26, 446},  // a page's own minimum counts
        {0, -100, 300, 26, 0},     // no drag started
        {-5, 10, 300, 26, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.start << " " << c.delta);
        EXPECT_EQ(c.expected, pvdetails::ResizedPanelHeight(c.start, c.delta, c.minContent, c.tabs));
    }
}

TEST(DetailsPanelBar, TheContextMenuNamesAndDoesWhatTheStateAllows)
{
    using pvdetails::kMenuDockOrUndock;
    using pvdetails::kMenuHideOrShow;
    struct Case
    {
        bool collapsed, detached;
        const char* hideKey;
        const char* dockKey;
        // hide/show: close, collapse, expand; dock/undock: close, undock
        bool hClose, hCollapse, hExpand, dClose, dUndock;
    };
    const Case cases[] = {
        {false, false, "TAB_HideDetails", "TAB_UndockDetails", false, true, false, false, true},
        {true, false, "TAB_ShowDetails", "TAB_UndockDetails", false, false, true, false, true},
        {false, true, "TAB_HideDetails", "TAB_DockDetails", true, true, false, true, false},
        {true, true, "TAB_HideDetails", "TAB_DockDetails", true, true, false, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.collapsed << c.detached);
        const auto entries = pvdetails::DetailsContextMenu(c.collapsed, c.detached);
        ASSERT_EQ(2u, entries.size());
        EXPECT_EQ(kMenuHideOrShow, entries[0].id);
        EXPECT_STREQ(c.hideKey, entries[0].key);
        EXPECT_EQ(kMenuDockOrUndock, entries[1].id);
        EXPECT_STREQ(c.dockKey, entries[1].key);
        const auto hide = pvdetails::DetailsMenuChoice(kMenuHideOrShow, c.collapsed, c.detached);
        EXPECT_EQ(c.hClose, hide.closeWindow);
        EXPECT_EQ(c.hCollapse, hide.collapse);
        EXPECT_EQ(c.hExpand, hide.expand);
        EXPECT_FALSE(hide.undock);
        const auto dock = pvdetails::DetailsMenuChoice(kMenuDockOrUndock, c.collapsed, c.detached);
        EXPECT_EQ(c.dClose, dock.closeWindow);
        EXPECT_EQ(c.dUndock, dock.undock);
        EXPECT_FALSE(dock.collapse || dock.expand);
        // Anything else does nothing.
        const auto none = pvdetails::DetailsMenuChoice(0, c.collapsed, c.detached);
        EXPECT_FALSE(none.closeWindow || none.collapse || none.expand || none.undock);
    }
}

TEST(DetailsPanelBar, HelpFallsBackToThePanelsTopicWhenThePageHasNone)
{
    EXPECT_EQ(std::make_pair(std::string("mixer-tab"), std::string("fader")),
              pvdetails::DetailsHelpTopic("mixer-tab", "fader"));
    EXPECT_EQ(std::make_pair(std::string("details-tabs-viewing-and-undocking"), std::string()),
              pvdetails::DetailsHelpTopic("", "ignored"));
}
