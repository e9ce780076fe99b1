#include "MenuTestSupport.h"

#include "menus/VyoPopupMenu.h"

#include <gtest/gtest.h>

using namespace menutest;

namespace
{
struct Recorder : CMenuComponentContainerBase::Listener
{
    std::vector<std::pair<int, int>> chosen;
    std::vector<double> changing;
    void OnMenuComponentChosen(int id, int value) override { chosen.push_back({id, value}); }
    void OnMenuComponentValueChanging(int, double value) override { changing.push_back(value); }
};
}

TEST(MenuComponents, SliderTexts)
{
    CSliderMenuComponent percent(10, "Gain", true, true, {});
    percent.SetRange(0.0, 100.0);
    percent.SetValue(37.6);
    EXPECT_EQ(percent.GetValueText(), "37%");
    EXPECT_DOUBLE_EQ(percent.GetValue(), 37.6);
    EXPECT_FALSE(percent.ShowsDifferentValues());
    percent.SetValue(-1.0);
    EXPECT_EQ(percent.GetValueText(), "-");
    EXPECT_DOUBLE_EQ(percent.GetValue(), 50.0);
    EXPECT_TRUE(percent.ShowsDifferentValues());

    CSliderMenuComponent plain(11, "Mix", false, false, {});
    plain.SetValue(0.25);
    EXPECT_EQ(plain.GetValueText(), "0.25");
}

TEST(MenuComponents, SliderReportsWhilePinnedAndClosesUnpinned)
{
    Recorder recorder;
    VyoPopupMenu pinned("pinned");
    CSliderMenuComponent slider(900, "Gain", false, false, {});
    slider.AddListener(&recorder);
    pinned.AddSlider(&slider);
    slider.GetSlider().setValue(0.5, juce::sendNotificationSync);
    ASSERT_EQ(recorder.changing.size(), 1u);
    slider.sliderDragStarted(&slider.GetSlider());
    EXPECT_TRUE(pinned.IsIgnoringMouseEvents());
    slider.sliderDragEnded(&slider.GetSlider());
    EXPECT_FALSE(pinned.IsIgnoringMouseEvents());
    ASSERT_EQ(recorder.chosen.size(), 1u);
    EXPECT_EQ(recorder.chosen[0], std::make_pair(900, 900));
    EXPECT_FALSE(slider.LastChoiceClosedMenu());

    if (!HaveDisplay())
        return;
    VyoPopupMenu unpinned("unpinned");
    unpinned.SetStayOpenButton(false, false, {});
    CSliderMenuComponent second(901, "Gain", false, false, {});
    second.AddListener(&recorder);
    unpinned.AddSlider(&second);
    WhenModal([&] { second.sliderDragEnded(&second.GetSlider()); });
    EXPECT_EQ(unpinned.ShowAtArea(nullptr), 901);
    EXPECT_TRUE(second.LastChoiceClosedMenu());
    EXPECT_EQ(recorder.chosen.size(), 1u);
}

TEST(MenuComponents, ReservedIdsNeverCloseTheMenuUnlessTriggering)
{
    Recorder recorder;
    VyoPopupMenu menu("unpinned");
    menu.SetStayOpenButton(false, false, {});
    CMenuSpacer spacer(6);
    spacer.SetOwnerMenu(&menu);
    spacer.SetTriggerOnChange(false, &recorder);
    spacer.TriggerOrNotify();
    EXPECT_FALSE(spacer.LastChoiceClosedMenu());
    ASSERT_EQ(recorder.chosen.size(), 1u);
    EXPECT_EQ(recorder.chosen[0].first, kMenuSpacerId);

    CMenuComponentContainerBase other(55);
    other.SetOwnerMenu(&menu);
    other.SetTriggerOnChange(false, &recorder);
    other.TriggerOrNotify();
    EXPECT_TRUE(other.LastChoiceClosedMenu());
    EXPECT_EQ(recorder.chosen.size(), 1u);
}

TEST(MenuComponents, PersistentItemTogglesInAPinnedMenu)
{
    TestCommands commands;
    Recorder recorder;
    VyoPopupMenu menu("pinned");
    menu.AddPersistentItem(502, {}, {}, &recorder);
    menu.AddPersistentItem(503, {}, {}, &recorder);
    CPersistentPopupTextItem* mute = menu.GetEntry(2).persistent;
    CPersistentPopupTextItem* freeze = menu.GetEntry(3).persistent;
    ASSERT_NE(mute, nullptr);
    EXPECT_EQ(mute->GetText(), "Mute Track");
    EXPECT_TRUE(mute->IsTicked());
    EXPECT_TRUE(mute->IsItemEnabled());
    EXPECT_FALSE(freeze->IsItemEnabled());
    mute->Click();
    EXPECT_FALSE(mute->IsTicked());
    mute->Click();
    EXPECT_TRUE(mute->IsTicked());
    ASSERT_EQ(recorder.chosen.size(), 2u);
    EXPECT_EQ(recorder.chosen[1], std::make_pair(502, 502));
    EXPECT_EQ(menu.FindItemId(502), 502);
}

TEST(MenuComponents, DropdownComboWidthAndChoice)
{
    Recorder recorder;
    CDropdownMenuComponent drop(700, {}, {});
    EXPECT_FALSE(drop.HasCaption());
    drop.SetItems({{DropdownMenuItem::kItem, "i", 1, false, nullptr}}, true);
    EXPECT_EQ(drop.ComboWidth(), 50);
    drop.SetItems({{DropdownMenuItem::kItem, juce::String::repeatedString("Wide text ", 12), 2, false, nullptr},
                   {DropdownMenuItem::kSeparator, {}, 0, false, nullptr}},
                  false);
    EXPECT_GT(drop.GetWidestItemText(), 275);
    EXPECT_EQ(drop.ComboWidth(), 300);
    drop.UpdateLayout();
    EXPECT_EQ(drop.getWidth(), 24 + 300 + 0 + 12);
    EXPECT_EQ(drop.getHeight(), 26);

    VyoPopupMenu menu("pinned");
    menu.AddDropdown(&drop);
    // A drop-down component closes the menu on a choice unless told to report to its listener instead.
    EXPECT_TRUE(drop.GetTriggerOnChange());
    drop.SetTriggerOnChange(false, &recorder);
    drop.GetCombo().m_showOverride = [](juce::PopupMenu& shown) {
        // The selected id is ticked in the copy that is shown.
        for (juce::PopupMenu::MenuItemIterator it(shown); it.next();)
            if (it.getItem().itemID == 1)
                EXPECT_TRUE(it.getItem().isTicked);
        return 2;
    };
    drop.SetSelectedId(1);
    drop.GetCombo().showPopup();
    EXPECT_EQ(drop.GetValue(), 2);
    EXPECT_EQ(drop.GetCombo().getSelectedId(), 2);
    EXPECT_FALSE(menu.IsDropdownActive());
    ASSERT_EQ(recorder.chosen.size(), 1u);
    EXPECT_EQ(recorder.chosen[0], std::make_pair(700, 2));
    EXPECT_EQ(menu.FindItemId(700), 2);
}

TEST(ColourGrid, LayoutOfTheBuiltInPalette)
{
    UseDefaultSkin();
    CMenuColorComponentContainer grid(1, "color chooser");
    EXPECT_EQ(grid.NumSwatches(), 39);
    EXPECT_EQ(grid.GetColumns(), 5);
    EXPECT_EQ(grid.GetRows(), 8);
    EXPECT_EQ(grid.getWidth(), 110);
    EXPECT_EQ(grid.getHeight(), 152);
    grid.SetColumns(13);
    EXPECT_EQ(grid.GetRows(), 8); // not recomputed before the next SetColors
    grid.SetColors(CMenuColorComponentContainer::BuiltInPalette());
    EXPECT_EQ(grid.GetRows(), 3);
    EXPECT_EQ(grid.getWidth(), 254);
    EXPECT_EQ(grid.getHeight(), 62);
    // The last swatch sits after the 38 colours: row 2, column 12.
    EXPECT_EQ(grid.GetSwatch(38)->getPosition(), juce::Point<int>(10 + 12 * 18, 4 + 2 * 18));
    grid.SetColors({});
    EXPECT_EQ(grid.NumSwatches(), 0);
}

TEST(ColourGrid, DefaultAndRandomSwatch)
{
    CMenuColorComponentContainer grid(1, "color chooser");
    auto* extra = grid.GetSwatch(grid.NumSwatches() - 1);
    grid.SetDefaultSwatch(true, 10031);
    EXPECT_EQ(extra->m_index, 10031);
    EXPECT_TRUE(extra->isVisible());
    grid.SetRandomSwatch(true);
    EXPECT_EQ(extra->m_index, -5);
    EXPECT_TRUE(extra->isVisible());
    EXPECT_FALSE(grid.ShowsDefaultSwatch());
    grid.SetSelectedIndex(-5);
    EXPECT_TRUE(extra->m_selected);
    EXPECT_TRUE(grid.SelectedFrame().isEmpty());
    grid.SetRandomSwatch(false);
    grid.SetDefaultSwatch(false, -2);
    EXPECT_FALSE(extra->isVisible());
    grid.SetSelectedIndex(-5);
    EXPECT_FALSE(extra->m_selected);
    grid.SetSelectedIndex(3);
    EXPECT_EQ(grid.SelectedFrame(), grid.GetSwatch(3)->getBounds().toFloat().expanded(1.0f));
}

TEST(ColourGrid, PressesHoverAndCopies)
{
    struct Clicks : CColorComponent::Listener
    {
        int clicks = 0;
        void SwatchClicked(CColorComponent*) override { ++clicks; }
    } clicks;
    CMenuColorComponentContainer grid(1, "color chooser");
    grid.setTopLeftPosition(0, 0);
    auto* first = grid.GetSwatch(0);
    auto* second = grid.GetSwatch(1);
    first->AddListener(&clicks);
    first->m_pressed = true;
    first->ReleaseAt(second->getScreenBounds().getCentre());
    EXPECT_EQ(clicks.clicks, 0);
    first->m_pressed = true;
    first->ReleaseAt(first->getScreenBounds().getCentre());
    EXPECT_EQ(clicks.clicks, 1);

    grid.SwatchEntered(grid.GetSwatch(3));
    grid.SwatchEntered(grid.GetSwatch(4));
    grid.SwatchExited(grid.GetSwatch(3));
    EXPECT_EQ(grid.GetHoverIndex(), 4);

    grid.SetColumns(13);
    grid.SetSelectedIndex(7);
    CMenuColorComponentContainer copy("color chooser");
    copy = grid;
    EXPECT_EQ(copy.GetRows(), 3);
    EXPECT_EQ(copy.GetSelectedIndex(), 7);
    EXPECT_EQ(copy.getWidth(), 254);

    // Unpinned grids with trigger off keep the selection on a click.
    grid.SetTriggerOnChange(false, nullptr);
    grid.SwatchClicked(grid.GetSwatch(9));
    EXPECT_EQ(grid.GetValue(), 9);
    EXPECT_EQ(grid.GetSelectedIndex(), 9);
}
