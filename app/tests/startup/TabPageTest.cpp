// The details pages' base: remembered heights, minimum sizes and the shared
// dialog procedure.
#include "win32/CTabPage.h"

#include <gtest/gtest.h>

namespace
{
class Page : public CTabPage
{
public:
    using CTabPage::CTabPage;
    LRESULT WindowProc(HWND, UINT message, WPARAM, LPARAM) override
    {
        ++messages;
        return message == WM_INITDIALOG ? 1 : 0;
    }
    int messages = 0;
};

struct TabPageFixture : ::testing::Test
{
    void SetUp() override
    {
        TabPagePanelState state;
        state.dockedWithTabs = [this] { return docked; };
        SetTabPagePanelState(state);
    }
    void TearDown() override { SetTabPagePanelState({}); }
    bool docked = true;
};
} // namespace

TEST_F(TabPageFixture, ResizeRemembersOnlyDockedHeightsAboveTheTabBar)
{
    const struct
    {
        const char* situation;
        bool docked;
        int minimum;
        int height;
        int remembered;
    } cases[] = {
        {"height 0 changes nothing", true, 0, 0, 0},
        {"docked 150", true, 0, 150, 150},
        {"below the minimum takes the minimum", true, 70, 40, 70},
        {"20 is never remembered", true, 0, 20, 0},
        {"21 is", true, 0, 21, 21},
        {"undocked: not remembered", false, 0, 150, 0},
    };
    for (const auto& c : cases)
    {
        Page page;
        page.SetMinHeight(c.minimum);
        docked = c.docked;
        page.Resize(300, c.height);
        EXPECT_EQ(page.GetLastHeight(), c.remembered) << c.situation;
    }
}

TEST_F(TabPageFixture, BaseAnswersAndTabBar)
{
    Page page;
    EXPECT_EQ(page.GetTabBarHeight(), 20);
    EXPECT_FALSE(page.CanPrint());
    EXPECT_FALSE(page.CanCopy());
    EXPECT_FALSE(page.Paste());
    EXPECT_EQ(page.GetPageWindow(), nullptr);
}

TEST_F(TabPageFixture, MessagesBeforeTheDialogIsInitialisedGiveZero)
{
    EXPECT_EQ(CTabPage::SharedDialogProc(nullptr, WM_SETFONT, 0, 0), 0);
}

TEST_F(TabPageFixture, CreateWithoutTemplateFailsAndKeepsTheMinimum)
{
    Page page;
    page.SetMinHeight(50);
    EXPECT_FALSE(page.Create(nullptr, 4711, 0, 0, 200, 100));
    EXPECT_EQ(page.GetHwnd(), nullptr);
    EXPECT_EQ(page.GetMinHeight(false), 50);
}
