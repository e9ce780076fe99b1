// Button rows of popup menus: adding, the layout's widths and places, radio
// groups within and across rows, command states and shortcut texts, hover help.
#include "MenuTestSupport.h"

#include "menus/CButtonRowComponent.h"
#include "menus/VyoPopupMenu.h"
#include "skin/ToolkitSettings.h"
#include "text/GuiTextHelpers.h"

#include <gtest/gtest.h>

using namespace menutest;

namespace
{
// Every button of these tests is the 16-pixel stay-open pin of the skin.
const char* const kSection = "menu pin switch";
constexpr int W = 16;

struct RowCommands : juce::ApplicationCommandTarget
{
    RowCommands()
    {
        manager.registerAllCommandsForTarget(this);
        manager.setFirstCommandTarget(this);
        gGuiToolkit.commandManager = &manager;
    }
    ~RowCommands() override
    {
        gGuiToolkit.commandManager = nullptr;
        manager.setFirstCommandTarget(nullptr);
    }
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands(juce::Array<juce::CommandID>& c) override { c.addArray({601, 602}); }
    void getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        if (id == 601)
        {
            info.setInfo("Record", "Records", "Transport", 0);
            info.addDefaultKeypress('r', juce::ModifierKeys::noModifiers);
            info.setTicked(true);
        }
        else
        {
            info.setInfo("Rewind", "Rewinds", "Transport", 0);
            info.addDefaultKeypress('r', juce::ModifierKeys::ctrlModifier);
            info.addDefaultKeypress(juce::KeyPress::F5Key, juce::ModifierKeys::noModifiers);
            info.setActive(false);
        }
    }
    bool perform(const InvocationInfo&) override { return true; }
    juce::ApplicationCommandManager manager;
};

bool Add(CButtonRowComponent& row, int id, int group = -1, int placement = 0, bool toggles = true)
{
    TMenuButtonLayout layout;
    layout.placement = placement;
    return row.AddImageButton(id, kSection, {}, true, false, {}, {}, CButtonRowComponent::kNoText, {}, toggles,
                              group, &layout);
}

class ButtonRows : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(UseDefaultSkin()); }
};
} // namespace

TEST_F(ButtonRows, AddingAndLayingOutPlaceTheButtons)
{
    CButtonRowComponent row(27800);
    EXPECT_FALSE(row.AddImageButton(1, "no such section", {}, true, false, {}, {}, 2, {}, true, -1, nullptr));
    ASSERT_TRUE(Add(row, 1));
    ASSERT_TRUE(Add(row, 2));
    ASSERT_TRUE(Add(row, 3));
    EXPECT_EQ(row.getWidth(), 12 + W + 4 + W + 4 + W + 12);
    EXPECT_EQ(row.GetButtonX(2), 12 + W + 4);

    // Two flow buttons and a right-end one: the group gap between them.
    CButtonRowComponent mixed(27801);
    Add(mixed, 1);
    Add(mixed, 9, -1, 1);   // added second, laid out last
    Add(mixed, 2);
    mixed.UpdateLayout();
    EXPECT_EQ(mixed.getWidth(), 12 + 3 * W + 4 + 16 + 12);
    EXPECT_EQ(mixed.GetButtonX(1), 12);
    EXPECT_EQ(mixed.GetButtonX(2), 12 + W + 4);
    EXPECT_EQ(mixed.GetButtonX(9), 12 + 2 * W + 4 + 16);
    EXPECT_EQ(mixed.GetEntry(2).id, 9);

    // A cell smaller than the button makes it a cell-sized square.
    CButtonRowComponent small(27802);
    small.m_cellSize = W - 4;
    Add(small, 1);
    small.UpdateLayout();
    EXPECT_EQ(small.FindButton(1)->getWidth(), W - 4);
    EXPECT_EQ(small.FindButton(1)->getHeight(), W - 4);

    // A label below widens the cell; a column button without its anchor stays.
    CButtonRowComponent labelled(27803);
    labelled.AddImageButton(1, kSection, {}, true, false, {}, "Fade In Curve", CButtonRowComponent::kTextBelow, {},
                            true, -1, nullptr);
    TMenuButtonLayout column;
    column.placement = 2;
    column.anchorButtonId = 77;
    labelled.AddImageButton(2, kSection, {}, true, false, {}, {}, 2, {}, true, -1, &column);
    labelled.AddText("clipMenu heading", 1, true);
    VyoPopupMenu menu("rows");
    menu.AddCustomComponent(&labelled);
    labelled.UpdateLayout();
    const int text = labelled.m_font.getStringWidth("Fade In Curve");
    EXPECT_EQ(labelled.GetCellWidth(), std::max(W, text));
    const int flowX = labelled.GetButtonX(2);
    labelled.AlignColumns();
    EXPECT_EQ(labelled.GetButtonX(2), flowX);
    const int font = static_cast<int>(labelled.m_font.getHeight());
    EXPECT_EQ(labelled.FindButton(1)->getY(), 2 + static_cast<int>(labelled.m_font.getHeight() + 4));
    EXPECT_EQ(labelled.getHeight(), 2 + W + 2 + static_cast<int>(labelled.m_font.getHeight() + 4) +
                                        static_cast<int>(4 + labelled.m_font.getHeight()));
    ASSERT_EQ(labelled.GetTopTexts().size(), 1u);
    EXPECT_EQ(static_cast<int>(labelled.GetTopTexts()[0].x), labelled.GetButtonX(1));
    (void)font;
}

TEST_F(ButtonRows, GroupsReleaseEachOtherAlsoAcrossRows)
{
    CButtonRowComponent row(27800);
    row.SetTriggerOnChange(false, nullptr);
    Add(row, 1, 3);
    Add(row, 2, 3);
    Add(row, 5, -1);
    row.FindButton(1)->Click();
    row.FindButton(2)->Click();
    EXPECT_TRUE(row.FindButton(2)->toggled);
    EXPECT_FALSE(row.FindButton(1)->toggled);
    row.FindButton(2)->Click();
    EXPECT_TRUE(row.FindButton(2)->toggled);   // a radio button stays set
    EXPECT_EQ(row.GetValue(), 2);
    row.FindButton(5)->Click();
    EXPECT_TRUE(row.FindButton(5)->toggled);
    row.FindButton(5)->Click();
    EXPECT_FALSE(row.FindButton(5)->toggled);  // a lone toggle flips

    // Two rows of one menu that name each other: one channel across both.
    VyoPopupMenu menu("arm");
    CButtonRowComponent a(27800), b(27801);
    for (CButtonRowComponent* r : {&a, &b})
    {
        r->SetTriggerOnChange(false, nullptr);
        r->m_cellSize = 200;
        r->m_uniformCells = false;
        menu.AddCustomComponent(r);
    }
    Add(a, 1, 2);
    Add(b, 9, 2);
    a.m_notifyIds.add(27801);
    b.m_notifyIds.add(27800);
    b.FindButton(9)->Click();
    EXPECT_TRUE(b.FindButton(9)->toggled);
    a.FindButton(1)->Click();
    EXPECT_TRUE(a.FindButton(1)->toggled);
    EXPECT_FALSE(b.FindButton(9)->toggled);
    EXPECT_FALSE(b.GetEntry(0).toggled);
}

TEST_F(ButtonRows, CommandButtonsTakeStateNameAndShortcuts)
{
    RowCommands commands;
    CButtonRowComponent row(27810);
    ASSERT_TRUE(row.AddCommandButton(601, kSection, {}, true, {}, {}, CButtonRowComponent::kTextLeft, {}, true, -1,
                                     nullptr));
    ASSERT_TRUE(row.AddCommandButton(602, kSection, {}, false, {}, {}, 2, {}, true, -1, nullptr));
    const CMenuButtonBase* record = row.FindButton(601);
    EXPECT_EQ(record->GetText(), "Record");
    EXPECT_TRUE(record->toggled);
    EXPECT_EQ(row.GetEntry(0).text, "Record");
    EXPECT_EQ(record->helpText, LoadLocalString("hot key shortcut") + ": 'R'");
    const CMenuButtonBase* rewind = row.FindButton(602);
    EXPECT_FALSE(rewind->enabled);
    EXPECT_TRUE(rewind->GetText().isEmpty());
    const juce::String expected = juce::KeyPress('r', juce::ModifierKeys::ctrlModifier, 0).getTextDescription() +
                                  ", " + juce::KeyPress(juce::KeyPress::F5Key).getTextDescription();
    EXPECT_EQ(rewind->helpText, expected);

    bool enabled = true, ticked = true;
    juce::String caption, shortcut;
    gGuiToolkit.commandManager = nullptr;
    EXPECT_FALSE(CButtonRowComponent::GetCommandState(601, enabled, ticked, caption, shortcut));
}

TEST_F(ButtonRows, HelpWaitsForTheMouseToRestAndLeavesWithIt)
{
    CButtonRowComponent row(27820);
    row.AddImageButton(1, kSection, {}, true, false, "Keeps the menu open", {}, 2, {}, true, -1, nullptr);
    CMenuButtonBase* button = row.FindButton(1);
    button->mouseEnter(ctltest::MouseAt(*button, 3, 3));
    EXPECT_TRUE(button->hovering);
    button->mouseMove(ctltest::MouseAt(*button, 3, 3));
    EXPECT_TRUE(button->IsHelpTimerRunning());
    button->mouseExit(ctltest::MouseAt(*button, 30, 3));
    EXPECT_FALSE(button->IsHelpTimerRunning());
    EXPECT_FALSE(button->IsHelpBubbleShown());
    EXPECT_FALSE(button->hovering);

    // Disabled buttons ignore clicks.
    button->enabled = false;
    button->Click();
    EXPECT_FALSE(button->toggled);
}

TEST_F(ButtonRows, CopiesRebuildTheButtonsAndCheckBoxes)
{
    CButtonRowComponent row(27830);
    Add(row, 1, 4);
    ASSERT_TRUE(row.AddCheckbox(2, true, true, "Snap", "menu-check", "Snaps", -1, nullptr));
    EXPECT_FALSE(row.AddCheckbox(3, true, true, "Nothing", "no such section", {}, -1, nullptr));
    row.SetTitle("Options");
    row.m_notifyIds.add(5);
    row.UpdateLayout();
    CButtonRowComponent copy(row);
    ASSERT_EQ(copy.NumButtons(), 2);
    EXPECT_EQ(copy.GetEntry(1).id, 2);
    EXPECT_TRUE(copy.GetEntry(1).checkbox);
    EXPECT_TRUE(copy.FindButton(2)->toggled);
    EXPECT_EQ(copy.GetTitle(), "Options");
    EXPECT_EQ(copy.m_notifyIds.size(), 1);
    EXPECT_GE(row.m_cellSize, row.FindButton(2)->getWidth());

    if (HaveDisplay())
    {
        copy.UpdateLayout();
        const juce::Image shot = copy.createComponentSnapshot(copy.getLocalBounds(), true, 1.0f);
        juce::File file = OutputFolder().getChildFile("toolkit-menu-button-row.png");
        file.deleteFile();
        juce::FileOutputStream out(file);
        juce::PNGImageFormat png;
        ASSERT_TRUE(png.writeImageToStream(shot, out));
    }
}
