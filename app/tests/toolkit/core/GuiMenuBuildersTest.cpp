// The shared menu items: the insert-track and mix-down tables as menus, with
// application commands or persistent items that report to a listener.
#include "text/GuiMenuBuilders.h"

#include "skin/ToolkitSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct Shown
{
    int id;
    bool separator;
    bool persistent;
    bool command;
};

std::vector<Shown> Items(const juce::PopupMenu& menu)
{
    std::vector<Shown> items;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        items.push_back({item.itemID, item.isSeparator, item.customComponent != nullptr,
                         item.commandManager != nullptr});
    }
    return items;
}

class Listener : public PersistentMenuItemListener
{
public:
    void MenuItemChosen(int commandId) override { chosen.push_back(commandId); }
    std::vector<int> chosen;
};
}

TEST(SharedMenus, InsertTrackItemsAreCommandsInTableOrder)
{
    juce::ApplicationCommandManager manager;
    auto* saved = gGuiToolkit.commandManager;
    gGuiToolkit.commandManager = &manager;
    juce::PopupMenu menu;
    AddInsertTrackMenuItems(menu, nullptr);
    gGuiToolkit.commandManager = saved;

    const auto items = Items(menu);
    ASSERT_EQ(7u, items.size());
    for (size_t i = 0; i < items.size(); ++i)
    {
        EXPECT_EQ(14007 + static_cast<int>(i), items[i].id);
        EXPECT_TRUE(items[i].command);
        EXPECT_FALSE(items[i].persistent);
    }
}

TEST(SharedMenus, WithAListenerTheItemsStayOpenAndReportTheChoice)
{
    Listener listener;
    juce::PopupMenu menu;
    AddInsertTrackMenuItems(menu, &listener);
    const auto items = Items(menu);
    ASSERT_EQ(7u, items.size());
    for (const auto& item : items)
    {
        EXPECT_TRUE(item.persistent);
        EXPECT_FALSE(item.command);
    }
    // A click on the third item reports its command and leaves the menu up.
    juce::PopupMenu::MenuItemIterator it(menu);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(it.next());
    auto* component = it.getItem().customComponent.get();
    ASSERT_NE(nullptr, component);
    EXPECT_FALSE(component->isTriggeredAutomatically());
    component->setBounds(0, 0, 200, 20);
    const juce::Point<float> at(10.0f, 10.0f);
    const juce::MouseEvent up(juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys(), 0, 0, 0,
                              0, 0, component, component, juce::Time::getCurrentTime(), at,
                              juce::Time::getCurrentTime(), 1, false);
    component->mouseUp(up);
    EXPECT_EQ(std::vector<int>{14009}, listener.chosen);
}

TEST(SharedMenus, MixDownFormatsWithOneSeparator)
{
    juce::PopupMenu menu;
    AddMixDownMenuItems(menu);
    const auto items = Items(menu);
    const std::vector<int> ids = {11007, 11008, 11009, 11010, 11011, 0, 11012, 11013, 11014};
    ASSERT_EQ(ids.size(), items.size());
    for (size_t i = 0; i < ids.size(); ++i)
    {
        EXPECT_EQ(ids[i], items[i].id) << i;
        EXPECT_EQ(ids[i] == 0, items[i].separator) << i;
    }
}
