// The owner-drawn list box: item and selection rules, sorting and batching,
// images and cells, layout and scrolling, keys, mouse, tooltip and painting.
#include "listbox/GuiListbox.h"

#include "../controls/ControlsTestSupport.h"
#include "display/DisplayHelpers.h"
#include "skin/CSkin.h"
#include "skin/GuiScrollbar.h"
#include "skin/ToolkitSettings.h"
#include "windows/KYRGuiWindow.h"

#include <gtest/gtest.h>

namespace
{
constexpr int kSelect = 5001;
constexpr int kDrag = 5002;
constexpr int kCell = 5003;
constexpr int kScroll = 5004;

// Keeps a copy of every record the list box sends.
struct Recorder : Observer
{
    void Notify(int message, void* data, Observable*) override
    {
        messages.push_back(message);
        if (message == kSelect)
            selections.push_back(*static_cast<ListboxSelectionInfo*>(data));
        else if (message == kDrag)
            drags.push_back(*static_cast<ListboxDragInfo*>(data));
        else if (message == kCell)
            cells.push_back(*static_cast<ListboxCellClickInfo*>(data));
        else if (message == kScroll)
            scrolls.push_back(*static_cast<ListboxScrollInfo*>(data));
    }
    void NotificationsWanted(Observable* from) override
    {
        from->RegisterObservations(this, kSelect, kDrag, kCell, kScroll, -1);
    }
    std::vector<int> messages;
    std::vector<ListboxSelectionInfo> selections;
    std::vector<ListboxDragInfo> drags;
    std::vector<ListboxCellClickInfo> cells;
    std::vector<ListboxScrollInfo> scrolls;
};

struct Box
{
    explicit Box(bool multiColumn = false, int width = 200, int height = 100)
        : list(7, "mdgeneric-listbox", "flat-scroll", gGuiToolkit.imageManager, nullptr, nullptr, nullptr, kSelect,
               multiColumn)
    {
        list.AddObserver(&recorder);
        list.SetSize(width, height);
    }
    void Fill(int count)
    {
        for (int i = 0; i < count; ++i)
            list.AddItem("Item " + juce::String(i), 100 + i);
    }
    bool Key(int code, juce::ModifierKeys mods = {})
    {
        return list.HandleKey(false, code, 0, 0, juce::KeyPress(code, mods, 0));
    }
    void Mouse(int type, int x, int y, int flags = 0)
    {
        juce::MouseEvent e = ctltest::MouseAt(list, x, y);
        list.OnMouse(type, POINT{x, y}, flags, e);
    }
    Recorder recorder;
    GuiListbox list;
};

juce::File WritePicture(const juce::File& folder, const char* name, int width, int height, juce::Colour colour)
{
    juce::Image image(juce::Image::ARGB, width, height, true);
    juce::Graphics(image).fillAll(colour);
    const juce::File file = folder.getChildFile(name);
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat().writeImageToStream(image, out);
    return file;
}

struct ListBoxTest : ::testing::Test
{
    void SetUp() override { ASSERT_TRUE(ctltest::UseDefaultSkin()); }
};

TEST_F(ListBoxTest, ItemsRefuseEmptyTextsAndBadIndexesGiveTheirDefaults)
{
    Box b;
    EXPECT_EQ(b.list.AddItem("", 1), -1);
    EXPECT_EQ(b.list.AddItem("a", 1), 0);
    EXPECT_EQ(b.list.InsertItem(1, "b", 2), 1) << "inserting at the count appends";
    EXPECT_EQ(b.list.InsertItem(3, "c", 3), -1);
    EXPECT_EQ(b.list.InsertItem(-1, "c", 3), -1);
    EXPECT_EQ(b.list.GetCount(), 2);
    EXPECT_EQ(b.list.GetItemData(-1), 999999999);
    EXPECT_EQ(b.list.GetItemText(-1), "");
    EXPECT_FALSE(b.list.RemoveItem(5));

    std::uint8_t found = 9;
    EXPECT_EQ(b.list.GetItemAttributeValue(0, 42, &found), 4294967295LL);
    EXPECT_EQ(found, 0);
    b.list.SetItemAttributeValue(0, 42, 17);
    b.list.SetItemAttributeText(0, 43, "tag");
    EXPECT_EQ(b.list.GetItemAttributeValue(0, 42, &found), 17);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(b.list.GetItemAttributeValue(0, 43, nullptr), 0) << "a text attribute is made with value 0";
    EXPECT_EQ(b.list.FindItemByAttributeValue(4294967295LL, 42), 1) << "an item without it counts as 0xFFFFFFFF";
    EXPECT_EQ(b.list.FindItemByAttributeText("tag", 43), 0);
    EXPECT_EQ(b.list.FindItemByAttributeText("Tag", 43), -1);
    EXPECT_EQ(b.list.FindItemByAttributeText("", 43), -1);
    EXPECT_TRUE(b.list.SetItemTextByData(2, "renamed"));
    EXPECT_EQ(b.list.GetItemText(1), "renamed");
    EXPECT_FALSE(b.list.SetItemTextByData(99, "x"));
}

TEST_F(ListBoxTest, SingleSelectionInsertAndSelectRules)
{
    Box b;
    b.list.AddItem("one", 1, true);
    b.list.AddItem("two", 2, true);
    EXPECT_FALSE(b.list.IsItemSelected(0));
    EXPECT_TRUE(b.list.IsItemSelected(1));
    EXPECT_EQ(b.list.GetSelectedCount(), 1);

    // Inserting a selected item before the selection deselects the old one at its new place.
    b.list.InsertItem(0, "zero", 0, true);
    EXPECT_TRUE(b.list.IsItemSelected(0));
    EXPECT_FALSE(b.list.IsItemSelected(2));
    EXPECT_EQ(b.list.GetSelectedCount(), 1);

    // Without selecting, the selected index follows its item.
    b.list.InsertItem(0, "minus", -1);
    EXPECT_EQ(b.list.GetSelectedIndex(), 1);

    b.recorder.selections.clear();
    EXPECT_FALSE(b.list.SelectItem(1, false, true, true)) << "already selected";
    EXPECT_TRUE(b.recorder.selections.empty());
    EXPECT_FALSE(b.list.ToggleSelection(2, true));
    EXPECT_FALSE(b.list.SelectRange(0, 2, true, true));
    b.list.SelectAll();
    EXPECT_EQ(b.list.GetSelectedCount(), 1);

    EXPECT_TRUE(b.list.SelectItem(-1, false, true, true));
    ASSERT_EQ(b.recorder.selections.size(), 1u);
    EXPECT_EQ(b.recorder.selections[0].index, -1);
    EXPECT_EQ(b.recorder.selections[0].data, 999999999);
    EXPECT_EQ(b.recorder.selections[0].previousIndex, 1);

    // Disabled items and separators are never selected.
    const int off = b.list.AddItem("off", 9, true, false, false);
    const int line = b.list.AddSeparator();
    EXPECT_FALSE(b.list.SelectItem(off, false, false, true));
    EXPECT_FALSE(b.list.SelectItem(line, false, false, true));
    EXPECT_EQ(b.list.GetFirstSelected(), -1);
}

TEST_F(ListBoxTest, MultipleSelectionToggleRangeAndSelectAllReport)
{
    Box b;
    b.list.m_multipleSelection = true;
    b.Fill(6);
    b.list.AddItem("off", 50, false, false, false);
    ASSERT_TRUE(b.list.SelectItem(1, false, true, true));
    ASSERT_TRUE(b.list.ToggleSelection(3, true));
    EXPECT_EQ(b.list.GetSelectedCount(), 2);
    EXPECT_EQ(b.recorder.selections.back().action, 1);
    EXPECT_EQ(b.recorder.selections.back().selected, 1);
    ASSERT_TRUE(b.list.ToggleSelection(3, true));
    EXPECT_EQ(b.recorder.selections.back().selected, 0);
    EXPECT_EQ(b.list.GetSelectedIndex(), -1);

    ASSERT_TRUE(b.list.SelectRange(4, 2, true, false));
    EXPECT_EQ(b.list.GetSelectedCount(), 4) << "1 kept, 2..4 added";
    EXPECT_EQ(b.recorder.selections.back().action, 2);
    EXPECT_EQ(b.recorder.selections.back().index, 2);
    EXPECT_FALSE(b.list.SelectRange(0, 6, true, true)) << "the far end is disabled";

    b.recorder.selections.clear();
    EXPECT_TRUE(b.list.HandleKeyUp(1, 0));
    EXPECT_EQ(b.list.GetSelectedCount(), 6);
    ASSERT_EQ(b.recorder.selections.size(), 1u);
    EXPECT_EQ(b.recorder.selections[0].action, 3);
    EXPECT_EQ(b.recorder.selections[0].index, 0);
    EXPECT_FALSE(b.list.IsItemSelected(6));

    Box single;
    single.Fill(3);
    EXPECT_FALSE(single.list.HandleKeyUp(1, 0)) << "Ctrl+A in single selection is not handled";
}

TEST_F(ListBoxTest, SortIsStableByTextThenDataAndWaitsForTheLastUnlock)
{
    Box b;
    b.list.AddItem("b", 1);
    b.list.AddItem("A", 2);
    b.list.AddItem("a", 3, true);
    b.list.SortItems();
    EXPECT_EQ(b.list.GetItemText(0), "A");
    EXPECT_EQ(b.list.GetItemText(1), "a");
    EXPECT_EQ(b.list.GetItemText(2), "b");
    EXPECT_EQ(b.list.GetSelectedIndex(), 1) << "the selection follows its item";
    EXPECT_EQ(b.list.GetCaret(), 1);

    // Equal text and data: the later run's item leads.
    Box same;
    same.list.AddItem("x", 5, false, false, true, 0, 1);
    same.list.AddItem("x", 5, false, false, true, 0, 2);
    same.list.SortItems();
    EXPECT_EQ(same.list.GetItem(0)->userFlag, 2);

    Box locked;
    locked.list.AddItem("c", 3);
    locked.list.AddItem("a", 1);
    locked.list.AddItem("b", 2);
    EXPECT_TRUE(locked.list.LockUpdates(true));
    EXPECT_TRUE(locked.list.LockUpdates(true));
    locked.list.SortItemsByData();
    EXPECT_EQ(locked.list.GetItemText(0), "c");
    EXPECT_TRUE(locked.list.LockUpdates(false));
    EXPECT_EQ(locked.list.GetItemText(0), "c") << "two locks need two unlocks";
    EXPECT_FALSE(locked.list.LockUpdates(false));
    EXPECT_EQ(locked.list.GetItemText(0), "a");
    EXPECT_EQ(locked.list.GetItemText(2), "c");
}

TEST_F(ListBoxTest, ImagesAndCells)
{
    const juce::File folder = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("pv-listbox-images");
    folder.createDirectory();
    const juce::File on = WritePicture(folder, "on.png", 12, 12, juce::Colours::green);
    const juce::File off = WritePicture(folder, "off.png", 12, 12, juce::Colours::red);
    const juce::File big = WritePicture(folder, "big.png", 20, 30, juce::Colours::blue);
    Box b;
    b.list.m_imageColumnCount = 2;
    TDropdownToggleImage wrong;
    wrong.id = 1;
    wrong.on[0].fileName = on.getFullPathName();
    wrong.off[0].fileName = big.getFullPathName();
    EXPECT_EQ(b.list.AddToggleImage(wrong), -1) << "on and off pictures of different sizes";
    TDropdownToggleImage check = wrong;
    check.off[0].fileName = off.getFullPathName();
    check.on[1].fileName = big.getFullPathName(); // a hot picture of another size is dropped
    EXPECT_EQ(b.list.AddToggleImage(check), 0);
    TSkinImage picture;
    picture.fileName = big.getFullPathName();
    EXPECT_TRUE(b.list.AddImage(5, picture));
    TSkinImage missing;
    missing.fileName = folder.getChildFile("none.png").getFullPathName();
    EXPECT_FALSE(b.list.AddImage(6, missing));
    EXPECT_EQ(b.list.GetRowHeight(), 30 + 2 * 4) << "the tallest picture and its padding";
    EXPECT_EQ(b.list.GetImageColumnWidth(), 20 + 2 * 4);

    b.list.AddItem("row", 1);
    EXPECT_FALSE(b.list.SetItemCellImage(0, 1, 1, 0, true, true)) << "kind 1 finds no image";
    EXPECT_FALSE(b.list.SetItemCellImage(0, 2, 77, 0, true, true));
    EXPECT_FALSE(b.list.SetItemCellImage(0, 2, 1, 2, true, true)) << "column outside the image columns";
    EXPECT_TRUE(b.list.SetItemCellImage(0, 2, 1, 0, true, false));
    EXPECT_TRUE(b.list.SetItemCellImage(0, 0, 5, 1, true, false));
    EXPECT_EQ(b.list.GetItemCellImage(0, 1), 0);
    EXPECT_EQ(b.list.GetItemCellImage(0, 3), -1);
    b.list.SetItemCellChecked(0, 0, true);
    EXPECT_EQ(b.list.GetItem(0)->FindCell(0)->checked, 1);

    b.list.SetColumnBorder(0x123456, 0);
    EXPECT_FALSE(b.list.HasColumnBorderLine());
    EXPECT_EQ(b.list.m_columnBorderWidth, 1) << "width 0 keeps the stored width";
    folder.deleteRecursively();
}

TEST_F(ListBoxTest, SingleColumnScrollRangeHitTestAndEnsureVisible)
{
    Box b(false, 200, 100);
    const int rowHeight = b.list.GetRowHeight();
    ASSERT_GT(rowHeight, 0);
    const int visible = b.list.GetVisibleRowCount();
    b.Fill(2);
    EXPECT_FALSE(b.list.GetScrollBar()->IsShown());
    EXPECT_EQ(b.list.GetScrollPosition(), 0);
    EXPECT_EQ(b.list.HitTest(10, 1 + 2 * rowHeight + 1).item, -1) << "below the last item";
    EXPECT_EQ(b.list.HitTest(10, 1 + rowHeight + 1).item, 1);

    b.list.SetMinimumRowCount(visible + 10);
    EXPECT_EQ(b.list.GetScrollMaximum(), visible + 10);
    EXPECT_TRUE(b.list.GetScrollBar()->IsShown());
    EXPECT_TRUE(b.list.IsPageBeyondItems(0));
    b.list.SetMinimumRowCount(0);

    b.Fill(30);
    b.list.m_scrollMessage = 0;
    b.list.EnsureVisible(20);
    EXPECT_EQ(b.list.GetScrollPosition(), 21 - visible);
    b.list.EnsureVisible(3);
    EXPECT_EQ(b.list.GetScrollPosition(), 3);
    EXPECT_EQ(b.list.HitTest(5, 2).item, 3);
    b.list.GetScrollBar()->SetPosition(7, true);
    EXPECT_EQ(b.list.GetScrollPosition(), 7);
    EXPECT_TRUE(b.recorder.scrolls.empty()) << "a scroll message of 0 sends nothing";
    b.list.m_scrollMessage = kScroll;
    b.list.GetScrollBar()->SetPosition(9, true);
    ASSERT_EQ(b.recorder.scrolls.size(), 1u);
    EXPECT_EQ(b.recorder.scrolls[0].newPosition, 9);

    EXPECT_EQ(RECTToRectangleNormalized(RECT{10, 20, 4, 5}), juce::Rectangle<float>(4.0f, 5.0f, 6.0f, 15.0f));
}

TEST_F(ListBoxTest, MultiColumnLayoutKeepsThePositionAndWrapsTheCaret)
{
    Box b(true, 320, 100);
    b.Fill(40);
    const int perColumn = b.list.GetRowsPerColumn();
    ASSERT_GT(perColumn, 0);
    EXPECT_EQ(b.list.HitTest(5, 1 + b.list.GetRowHeight() + 2).item, 1);
    EXPECT_EQ(b.list.HitTest(b.list.GetColumnWidth() + 5, 2).item, perColumn) << "the next column";
    ASSERT_TRUE(b.list.GetScrollBar()->IsShown());
    const int lastStart = b.list.GetScrollMaximum() - b.list.GetVisibleColumns();
    b.list.SetScrollPosition(lastStart);
    EXPECT_EQ(b.list.GetScrollPosition(), lastStart);
    b.Fill(20);
    EXPECT_EQ(b.list.GetScrollPosition(), lastStart) << "growing keeps the position";
    for (int i = 0; i < 40; ++i)
        b.list.RemoveItem(b.list.GetCount() - 1);
    EXPECT_LE(b.list.GetScrollPosition(), std::max(0, b.list.GetScrollMaximum() - b.list.GetVisibleColumns()));

    // Down on the last item continues at the first; Up on the first at the last.
    b.list.SelectItem(b.list.GetCount() - 1, false, false, true);
    b.list.SetCaret(b.list.GetCount() - 1);
    EXPECT_TRUE(b.Key(juce::KeyPress::downKey));
    EXPECT_EQ(b.list.GetCaret(), 0);
    EXPECT_TRUE(b.Key(juce::KeyPress::upKey));
    EXPECT_EQ(b.list.GetCaret(), b.list.GetCount() - 1);
    // Right wraps to the first column at the same row.
    b.list.SetCaret(1);
    b.list.MoveCaretByColumns(1, true, true);
    EXPECT_EQ(b.list.GetCaret(), 1 + perColumn);
    EXPECT_EQ(b.list.GetSelectedIndex(), 1 + perColumn);

    b.list.SetAutoColumnWidth(true, 400);
    EXPECT_GE(b.list.GetColumnWidth(), 150);
    EXPECT_LE(b.list.GetColumnWidth(), 320);
}

TEST_F(ListBoxTest, NavigationKeysSkipDisabledItemsAndPageDownStopsAtTheEnd)
{
    Box b(false, 200, 100);
    b.Fill(12);
    b.list.AddItem("off", 99, false, false, false);
    EXPECT_TRUE(b.Key(juce::KeyPress::endKey));
    EXPECT_EQ(b.list.GetSelectedIndex(), 11) << "the last enabled item";
    EXPECT_TRUE(b.Key(juce::KeyPress::homeKey));
    EXPECT_EQ(b.list.GetSelectedIndex(), 0);
    EXPECT_TRUE(b.Key(juce::KeyPress::pageDownKey));
    EXPECT_GT(b.list.GetSelectedIndex(), 0);
    b.list.SelectItem(11, false, false, true);
    b.list.SetCaret(12);
    EXPECT_TRUE(b.Key(juce::KeyPress::pageDownKey)) << "handled though nothing moves";
    EXPECT_FALSE(b.Key(juce::KeyPress::leftKey)) << "Left is not handled in one column";
    EXPECT_FALSE(b.Key('x'));

    Box range(false, 200, 200);
    range.list.m_multipleSelection = true;
    range.Fill(6);
    range.Key(juce::KeyPress::downKey);
    range.Key(juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier);
    range.Key(juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ(range.list.GetSelectedCount(), 3);
    EXPECT_EQ(range.recorder.selections.back().action, 2);
}

TEST_F(ListBoxTest, DragThresholdAndSelectionOnRelease)
{
    Box b(false, 200, 200);
    b.list.m_multipleSelection = true;
    b.list.m_dragMessage = kDrag;
    b.Fill(5);
    const int y1 = 1 + b.list.GetRowHeight() + 2;
    const int y3 = 1 + 3 * b.list.GetRowHeight() + 2;
    b.list.SelectRange(1, 3, false, true);

    // A press on one of several selected items keeps them; a release without a drag selects it alone.
    b.Mouse(kGuiMouseLeftDown, 30, y1);
    EXPECT_EQ(b.list.GetSelectedCount(), 3);
    b.Mouse(kGuiMouseMove, 30 + 11, y1 + 11);
    EXPECT_TRUE(b.recorder.drags.empty()) << "11 pixels both ways start nothing";
    b.Mouse(kGuiMouseLeftUp, 30 + 11, y1 + 11);
    EXPECT_EQ(b.list.GetSelectedCount(), 1);
    EXPECT_TRUE(b.list.IsItemSelected(1));

    // Dragging keeps the whole selection and reports start, move and drop.
    b.list.SelectRange(1, 3, false, true);
    b.Mouse(kGuiMouseLeftDown, 30, y3);
    b.Mouse(kGuiMouseMove, 42, y3);
    b.Mouse(kGuiMouseMove, 50, y3 + 20);
    b.Mouse(kGuiMouseLeftUp, 50, y3 + 20);
    ASSERT_EQ(b.recorder.drags.size(), 3u);
    EXPECT_EQ(b.recorder.drags[0].phase, 0);
    EXPECT_EQ(b.recorder.drags[0].index, 3);
    EXPECT_EQ(b.recorder.drags[1].phase, 1);
    EXPECT_EQ(b.recorder.drags[2].phase, 2);
    EXPECT_EQ(b.list.GetSelectedCount(), 3);

    // Without a drag message a press selects at once.
    Box plain(false, 200, 200);
    plain.Fill(3);
    plain.Mouse(kGuiMouseLeftDown, 30, y1);
    EXPECT_EQ(plain.list.GetSelectedIndex(), 1);
    plain.Mouse(kGuiMouseLeftUp, 30, y1);
}

TEST_F(ListBoxTest, ToggleCellClickAndClickSelectsFlag)
{
    const juce::File folder = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("pv-listbox-cells");
    folder.createDirectory();
    Box b(false, 200, 200);
    b.list.m_imageColumnCount = 1;
    b.list.m_cellClickMessage = kCell;
    TDropdownToggleImage check;
    check.id = 3;
    check.on[0].fileName = WritePicture(folder, "on.png", 12, 12, juce::Colours::green).getFullPathName();
    check.off[0].fileName = WritePicture(folder, "off.png", 12, 12, juce::Colours::red).getFullPathName();
    ASSERT_EQ(b.list.AddToggleImage(check), 0);
    b.Fill(3);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(b.list.SetItemCellImage(i, 2, 3, 0, true, false));
    const int cellX = 8 + 5; // cells offset, inside column 0
    const int y = 1 + b.list.GetRowHeight() + 3;
    ASSERT_EQ(b.list.HitTest(cellX, y).column, 0);

    b.Mouse(kGuiMouseLeftDown, cellX, y);
    b.Mouse(kGuiMouseLeftUp, cellX, y);
    ASSERT_EQ(b.recorder.cells.size(), 1u);
    EXPECT_EQ(b.recorder.cells[0].index, 1);
    EXPECT_EQ(b.recorder.cells[0].checked, 1);
    EXPECT_EQ(b.list.GetSelectedIndex(), -1) << "a click-only cell does not select";

    b.list.m_clickSelects[0] = 1;
    b.Mouse(kGuiMouseLeftDown, cellX, y);
    EXPECT_EQ(b.list.GetSelectedIndex(), 1) << "the press selects the row";
    b.Mouse(kGuiMouseLeftUp, cellX, y);
    ASSERT_EQ(b.recorder.cells.size(), 2u);
    EXPECT_EQ(b.recorder.cells[1].checked, 0);
    folder.deleteRecursively();
}

TEST_F(ListBoxTest, TooltipOnlyForCutOffTexts)
{
    Box b(false, 120, 100);
    b.list.AddItem("short", 1);
    b.list.AddItem(juce::String::repeatedString("long text ", 300), 2);
    char buffer[2048] = {};
    const int rowHeight = b.list.GetRowHeight();
    EXPECT_FALSE(b.list.GetTooltipText(POINT{10, 2}, buffer));
    ASSERT_TRUE(b.list.GetTooltipText(POINT{10, 1 + rowHeight + 2}, buffer));
    EXPECT_EQ(std::strlen(buffer), 2047u);
    EXPECT_EQ(std::string(buffer, 9), "long text");
}

TEST_F(ListBoxTest, ScreenshotPaintsSelectionAndBothLayouts)
{
    KYRGuiWindow window("list box window");
    window.setSize(440, 140);
    Box single(false, 200, 120);
    Box columns(true, 220, 120);
    single.list.SetBorder(1, 1.0f, juce::Colours::grey, juce::Colours::grey);
    window.AddChild(&single.list, 0, 0);
    window.AddChild(&columns.list, 210, 0);
    const char* names[] = {"Drums", "Bass", "Keys", "Vocals", "Guitar", "Strings", "Brass", "Pads"};
    for (int i = 0; i < 8; ++i)
    {
        single.list.AddItem(names[i], i, false, i == 2, true, i % 2, 0, i == 0 ? juce::String("Drums (display)") : juce::String());
        columns.list.AddItem(names[i], i);
    }
    single.list.InsertItem(4, "-", 0);
    single.list.SelectItem(1, false, false, true);
    columns.list.SelectItem(5, false, false, true);
    juce::Image shot(juce::Image::RGB, 440, 140, true);
    {
        juce::Graphics g(shot);
        window.getContentComponent() != nullptr ? window.getContentComponent()->paintEntireComponent(g, false)
                                                : window.paintEntireComponent(g, false);
    }
    const int rowHeight = single.list.GetRowHeight();
    const juce::Colour selection = shot.getPixelAt(2, 1 + rowHeight + rowHeight / 2);
    EXPECT_EQ(selection, ColourFromCOLORREF(single.list.m_selectionBackground).withAlpha(1.0f))
        << "the selected row is filled";
    const juce::File out = ctltest::OutputFolder().getChildFile("listbox-single-and-multi-column.png");
    out.getParentDirectory().createDirectory();
    out.deleteFile();
    juce::FileOutputStream stream(out);
    ASSERT_TRUE(stream.openedOk());
    ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(shot, stream));
    window.RemoveChild(&single.list);
    window.RemoveChild(&columns.list);
}
}
