#include "MenuTestSupport.h"

#include "menus/VyoPopupMenu.h"
#include "skin/ToolkitSettings.h"

#include <gtest/gtest.h>

using namespace menutest;

namespace
{
struct ChosenRecorder : CMenuComponentContainerBase::Listener
{
    std::vector<std::pair<int, int>> chosen;
    std::vector<double> changing;
    void OnMenuComponentChosen(int id, int value) override { chosen.push_back({id, value}); }
    void OnMenuComponentValueChanging(int, double value) override { changing.push_back(value); }
};

std::vector<juce::PopupMenu::Item> Items(const juce::PopupMenu& menu)
{
    std::vector<juce::PopupMenu::Item> items;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        items.push_back(it.getItem());
    return items;
}
}

TEST(VyoPopupMenu, NewMenuBuildsNothingAndShowsNothing)
{
    VyoPopupMenu menu("empty");
    EXPECT_EQ(menu.NumEntries(), 2);
    menu.BuildMenu();
    EXPECT_EQ(menu.getNumItems(), 0);
    EXPECT_EQ(menu.ShowAtArea(nullptr), 0);
}

TEST(VyoPopupMenu, TopSpacerOrStayOpenRowComesFirst)
{
    UseDefaultSkin();
    VyoPopupMenu plain("plain");
    plain.AddItem(1, "One", {}, true, false);
    plain.BuildMenu();
    auto items = Items(plain);
    ASSERT_EQ(items.size(), 3u); // top spacer, item, bottom spacer
    EXPECT_EQ(items[0].itemID, kMenuSpacerId);
    int idealWidth = 0, idealHeight = 0;
    items[0].customComponent->getIdealSize(idealWidth, idealHeight);
    EXPECT_EQ(idealHeight, 4);
    EXPECT_EQ(items[1].text, "One");

    VyoPopupMenu pinned("pinned");
    pinned.SetStayOpenButton(true, true, "menu pin switch");
    pinned.AddSectionHeader("Track colour");
    pinned.AddItem(1, "One", {}, true, false);
    pinned.BuildMenu();
    items = Items(pinned);
    ASSERT_GE(items.size(), 2u);
    EXPECT_EQ(items[0].itemID, kMenuOwnRowId);
    EXPECT_EQ(pinned.GetOwnRow()->GetTitle(), "Track colour");
    EXPECT_EQ(pinned.GetOwnRow()->NumButtons(), 1);
    for (const auto& item : items)
        EXPECT_FALSE(item.isSectionHeader);
}

TEST(VyoPopupMenu, ColourGridResultsMapToIdPlusSwatch)
{
    UseDefaultSkin();
    struct Case
    {
        int clicked; // swatch position, -1 the extra swatch
        bool defaultSwatch;
        bool random;
        int expected;
    } cases[] = {{2, true, false, 22102}, {0, true, false, 22100}, {-1, true, false, 10031}, {-1, false, true, -5}};
    for (const auto& c : cases)
    {
        VyoPopupMenu menu("colours");
        menu.SetStayOpenButton(false, false, {});
        CMenuColorComponentContainer grid(22100, "color chooser");
        grid.SetColumns(13);
        grid.SetColors(CMenuColorComponentContainer::BuiltInPalette());
        if (c.defaultSwatch)
            grid.SetDefaultSwatch(true, 10031);
        if (c.random)
            grid.SetRandomSwatch(true);
        menu.AddColorChooser(grid);
        CMenuColorComponentContainer* copy = menu.FindColorChooser(22100);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetRows(), 3);
        const int swatch = c.clicked < 0 ? copy->NumSwatches() - 1 : c.clicked;
        copy->SetValueField(copy->GetSwatch(swatch)->m_index);
        EXPECT_EQ(menu.MapResult(22100), c.expected);
        // The same through a real show: the click closes the menu with the grid's id.
        if (HaveDisplay())
        {
            WhenModal([copy, swatch] { copy->SwatchClicked(copy->GetSwatch(swatch)); });
            EXPECT_EQ(menu.ShowAtArea(nullptr), c.expected);
        }
    }
}

TEST(VyoPopupMenu, StayOpenButtonTogglesWithoutClosing)
{
    if (!HaveDisplay())
        GTEST_SKIP() << "no display";
    UseDefaultSkin();
    VyoPopupMenu menu("pin");
    menu.SetStayOpenButton(true, true, "menu pin switch");
    menu.AddItem(7, "Seven", {}, true, false);
    bool stillOpen = false;
    WhenModal([&] {
        auto* pin = menu.GetOwnRow()->FindButton(kMenuOwnRowId);
        ASSERT_NE(pin, nullptr);
        pin->Click();
        juce::MessageManager::callAsync([&] {
            stillOpen = juce::Component::getCurrentlyModalComponent() != nullptr;
            juce::PopupMenu::dismissAllActiveMenus();
        });
    });
    EXPECT_EQ(menu.ShowAtArea(nullptr), 0);
    EXPECT_TRUE(stillOpen);
    EXPECT_FALSE(menu.GetStayOpen());
}

TEST(VyoPopupMenu, CommandItemsTakeTheCommandsName)
{
    UseDefaultSkin();
    TestCommands commands;
    VyoPopupMenu menu("commands");
    menu.AddCommandItem(501, {}, {});
    menu.AddCommandItem(503, "Freeze now", {});
    menu.BuildMenu();
    auto items = Items(menu);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[1].text, "Cut Clip");
    EXPECT_TRUE(items[1].isEnabled);
    EXPECT_TRUE(items[1].shortcutKeyDescription.isNotEmpty());
    EXPECT_EQ(items[2].text, "Freeze now");
    EXPECT_FALSE(items[2].isEnabled);
    int w = 0, h = 0;
    juce::LookAndFeel::getDefaultLookAndFeel().getIdealPopupMenuItemSize("Freeze now", false, 0, w, h);
    int w2 = 0;
    juce::LookAndFeel::getDefaultLookAndFeel().getIdealPopupMenuItemSize("Cut Clip", false, 0, w2, h);
    EXPECT_EQ(menu.GetMeasuredWidth(), juce::jmax(w + w / 4, w2 + w2 / 4));

    // Without a command manager the item keeps its own (empty) text.
    gGuiToolkit.commandManager = nullptr;
    VyoPopupMenu bare("bare");
    bare.AddCommandItem(501, "Cut", {});
    bare.BuildMenu();
    EXPECT_EQ(Items(bare)[1].text, "Cut");
    gGuiToolkit.commandManager = &commands.manager;
}

TEST(VyoPopupMenu, ShowBelowFlipsNearTheMonitorEdges)
{
    const juce::Rectangle<int> monitor(0, 0, 1280, 1024);
    struct Case
    {
        juce::Rectangle<int> component;
        juce::Rectangle<int> expected;
    } cases[] = {
        // Room below and to the right: just under the component.
        {{100, 100, 80, 20}, {100, 120, 204, 1}},
        // Near the bottom: the area covers the component so the menu goes above.
        {{100, 900, 80, 20}, {100, 900, 204, 21}},
        // Near the right edge: right edges meet.
        {{1150, 100, 80, 20}, {1230 - 204, 120, 204, 1}},
        // Past the right edge: kept 8 pixels inside the monitor.
        {{1200, 100, 200, 20}, {1272 - 204, 120, 204, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VyoPopupMenu::ShowBelowArea(200, 150, c.component, monitor), c.expected) << c.component.toString();
}

TEST(VyoPopupMenu, ClearKeepsTheOwnRowAndAddsNoSecondBottomSpacer)
{
    VyoPopupMenu menu("clear");
    menu.AddItem(1, "One", {}, true, false);
    menu.BuildMenu();
    EXPECT_EQ(menu.NumEntries(), 4);
    menu.Clear(false);
    EXPECT_EQ(menu.NumEntries(), 2);
    menu.AddItem(2, "Two", {}, true, false);
    menu.BuildMenu();
    EXPECT_EQ(menu.NumEntries(), 3);
    EXPECT_EQ(menu.getNumItems(), 2);
}

TEST(VyoPopupMenu, FindItemIdLooksIntoSubMenusAndComponents)
{
    VyoPopupMenu sub("sub");
    sub.AddItem(4711, "Deep", {}, true, false);
    VyoPopupMenu menu("main");
    const juce::Uuid identity;
    EXPECT_EQ(menu.AddSubMenu("More", &sub, {}, true, false, true, identity), 2);
    EXPECT_EQ(menu.AddSubMenu("None", nullptr, {}, true, false, true, identity), -1);
    CMenuColorComponentContainer grid(300, "color chooser");
    menu.AddColorChooser(grid);
    menu.FindColorChooser(300)->SetValueField(6);
    EXPECT_EQ(menu.FindItemId(4711), 4711);
    EXPECT_EQ(menu.FindItemId(300), 6);
    EXPECT_EQ(menu.FindItemId(99), -1);
    EXPECT_EQ(menu.FindColorChooser(-1), nullptr);
    menu.SetSubMenuText(identity, "Renamed");
    EXPECT_EQ(menu.GetEntry(2).item->text, "Renamed");
    EXPECT_EQ(menu.InsertSeparatorAfter(12345), -1);
}

TEST(VyoPopupMenu, CopiesOwnTheirComponents)
{
    auto slider = std::make_unique<CSliderMenuComponent>(800, "Volume", true, true, juce::String());
    slider->SetRange(0.0, 100.0);
    slider->SetValue(42.0);
    auto copy = std::make_unique<VyoPopupMenu>("copy");
    {
        VyoPopupMenu menu("source");
        menu.AddSlider(slider.get());
        *copy = menu;
    }
    ASSERT_EQ(copy->NumEntries(), 3);
    const auto& entry = copy->GetEntry(2);
    ASSERT_NE(entry.slider, nullptr);
    EXPECT_NE(entry.slider, slider.get());
    EXPECT_TRUE(entry.owned);
    EXPECT_EQ(entry.slider->GetValueText(), "42%");
    copy.reset(); // destroys its own slider; the caller's stays
    EXPECT_EQ(slider->GetValueText(), "42%");
}
