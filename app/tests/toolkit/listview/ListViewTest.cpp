// The custom list view on screen: look record, keys, editing, drop-down
// cells, drags and painting, with a screenshot of every cell kind.
#include "listview/CCustomListView.h"

#include "menus/CVyoCustomDropdown.h"
#include "menus/VyoPopupMenu.h"
#include "windows/KYRGuiWindow.h"

#include "../controls/ControlsTestSupport.h"
#include "imagetools/CImageManager.h"
#include "skin/CSkin.h"
#include "skin/GuiScrollbar.h"
#include "skin/ToolkitSettings.h"

#include <gtest/gtest.h>

namespace
{
struct Changes
{
    std::vector<TListViewNotification> seen;
    std::vector<std::string> texts;
    static void Callback(void* user, const TListViewNotification* n, int)
    {
        auto* self = static_cast<Changes*>(user);
        self->seen.push_back(*n);
        self->texts.push_back(n->newText != nullptr ? n->newText : "");
    }
};

// Chooses a fixed value when shown; remembers what it was offered.
class ScriptedChoices : public ICellChoiceList
{
public:
    explicit ScriptedChoices(std::int64_t answer) : m_answer(answer) {}
    std::int64_t ShowChoices(juce::Component&, juce::Rectangle<int> area, const std::vector<TChoice>& choices,
                              const juce::Font&) override
    {
        offered = choices;
        shownAt = area;
        ++shows;
        return m_answer;
    }
    bool IsOpen() const override { return false; }
    void Close() override {}
    std::vector<TChoice> offered;
    juce::Rectangle<int> shownAt;
    int shows = 0;

private:
    std::int64_t m_answer;
};

struct ListFixture : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE(ctltest::UseDefaultSkin());
        style = TListViewStyle(&GetGlobalSkin(), "");
        style.callbacks.changed = &Changes::Callback;
        style.callbacks.changedUser = &changes;
    }
    // A view of 300 x 200 with one editable text column and a row per text.
    void Build(std::initializer_list<const char*> texts, std::uint32_t flags = 0)
    {
        style.flags = flags;
        view.ApplyStyle(style);
        view.SetSize(300, 200);
        view.AddColumn("Name", 100, true, true, false, "", true, kListText, false, true);
        for (const char* t : texts)
        {
            const int row = view.AddNewRow(false, false);
            view.SetCellText(row, 0, t, false);
        }
        view.RefreshLayout();
        changes = {}; // the column-added notice
    }
    Changes changes;
    TListViewStyle style;
    CCustomListView view;
};

TEST_F(ListFixture, StyleReadsSkinColoursAndHeaderFollowsTheFont)
{
    EXPECT_EQ(style.oddRowColour, static_cast<COLORREF>(RGB(38, 38, 38)));
    EXPECT_EQ(style.headerText, juce::Colour(220, 220, 220));
    TListViewStyle bare(&GetGlobalSkin(), "no-such-listview-section");
    EXPECT_EQ(bare.oddRowColour, 0xFFFFFFu) << "a missing key gives white odd rows";

    style.font = juce::Font(12.0f);
    view.ApplyStyle(style);
    const float h = style.font.getHeight();
    EXPECT_EQ(view.GetHeaderHeight(), static_cast<int>(h + std::max(h / 2, 2 * style.font.getDescent())));
    style.flags = 0x10000;
    view.ApplyStyle(style);
    EXPECT_EQ(view.GetHeaderHeight(), 0);
}

TEST_F(ListFixture, SkinImagesRaiseTheRowHeight)
{
    CPalaveenCustomListViewBase list;
    EXPECT_EQ(list.m_deleteButtonImage, -1);
    EXPECT_EQ(list.m_dragButtonImage, -1);
    EXPECT_EQ(list.m_genericButtonImage, -1);
    list.AddColumn("A", 50, false, false, false, "", true, kListImageButton, false, true);
    list.LoadSkinImages();
    EXPECT_GE(list.m_deleteButtonImage, 0);
    EXPECT_GE(list.m_dragButtonImage, 0);
    EXPECT_GE(list.m_genericButtonImage, 0);
    EXPECT_EQ(list.GetDefaultButtonWidth(), 12);
    EXPECT_EQ(list.GetCheckboxWidth(0), 14);
    EXPECT_GE(list.GetBaseRowHeight(), 14 + 4) << "14-pixel check boxes raise the base row height";
    list.SetColumnValue(5, 7);
    list.SetColumnValue(0, list.m_deleteButtonImage);
    EXPECT_EQ(list.GetColumn(0)->m_imageIndex, list.m_deleteButtonImage);
    EXPECT_EQ(list.LoadImageButtonSkin(&GetGlobalSkin(), "no-such-element"), -1);
    EXPECT_EQ(list.AddSkinImage(&GetGlobalSkin(), "listview-delete-button"), 0) << "no \"image fn\" key";
    EXPECT_EQ(list.AddRingImages(&GetGlobalSkin(), "listview-combo-arrow"), -1);
    EXPECT_EQ(list.AddRingImages(&GetGlobalSkin(), "listview-ring"), 0);
}

TEST_F(ListFixture, EscapeDiscardsAndCommitNotifiesOncePerChange)
{
    Build({"alpha", "beta", ""});
    view.SetActiveCell(0, 0, false);
    ASSERT_TRUE(view.EditActiveCell(nullptr));
    ASSERT_NE(view.GetEditor()->getCurrentTextEditor(), nullptr);
    view.GetEditor()->getCurrentTextEditor()->setText("changed", true);
    view.TerminateEditProcess(false, false);
    EXPECT_EQ(view.GetItemText(0, 0), "alpha");
    EXPECT_TRUE(changes.seen.empty());

    struct Case
    {
        int row;
        const char* typed;
        size_t notices;
        const char* result;
    };
    const Case cases[] = {{0, "alpha", 0, "alpha"}, {0, "gamma", 1, "gamma"}, {2, "", 0, ""}, {1, "", 1, ""}};
    for (const Case& c : cases)
    {
        changes = {};
        view.SetActiveCell(c.row, 0, false);
        ASSERT_TRUE(view.EditActiveCell(nullptr));
        view.GetEditor()->getCurrentTextEditor()->setText(c.typed, true);
        view.TerminateEditProcess(true, false);
        EXPECT_EQ(changes.seen.size(), c.notices) << c.row << " " << c.typed;
        EXPECT_EQ(view.GetItemText(c.row, 0), c.result);
        if (c.notices == 1)
        {
            EXPECT_EQ(changes.seen[0].code, 7);
            EXPECT_EQ(changes.texts[0], c.typed);
        }
        EXPECT_FALSE(view.IsEditing());
    }
}

TEST_F(ListFixture, TypedCharactersEditAndClipboardKeysDoNot)
{
    Build({"alpha", "beta"});
    juce::String clipboard;
    view.m_clipboard.put = [&](const juce::String& t) { clipboard = t; };
    view.m_clipboard.get = [&] { return clipboard; };
    view.SetActiveCell(1, 0, false);
    EXPECT_TRUE(view.OnChar('c', true));
    EXPECT_EQ(clipboard, "beta");
    EXPECT_FALSE(view.IsEditing()) << "a handled Ctrl+C opens no editor";
    view.SetActiveCell(0, 0, false);
    EXPECT_TRUE(view.OnChar('v', true));
    EXPECT_EQ(view.GetItemText(0, 0), "beta");
    EXPECT_FALSE(view.IsEditing());
    for (juce::juce_wchar c : {'?', '*'})
    {
        view.OnChar(c, false);
        EXPECT_FALSE(view.IsEditing());
    }
    view.OnChar('#', false);
    ASSERT_TRUE(view.IsEditing());
    view.TerminateEditProcess(false, false);
    view.OnChar('a', false);
    ASSERT_TRUE(view.IsEditing());
    EXPECT_EQ(view.GetEditor()->getCurrentTextEditor()->getText(), "a");
    view.TerminateEditProcess(true, false);
    EXPECT_EQ(view.GetItemText(0, 0), "a");
}

TEST_F(ListFixture, EditorRefusesCellsThatAreNotText)
{
    Build({"alpha"});
    view.AddColumn("On", 30, true, false, false, "", true, kListCheckbox, false, true);
    view.SetActiveCell(0, 1, false);
    EXPECT_EQ(view.GetActiveColumn(), 1);
    EXPECT_FALSE(view.EditActiveCell(nullptr));
    EXPECT_FALSE(view.IsEditing());
}

TEST_F(ListFixture, TabMovesAcrossEditableColumnsAndAppendsOnlyWithTheFlag)
{
    for (std::uint32_t flags : {0u, 0x80u})
    {
        CCustomListView list;
        style.flags = flags;
        list.ApplyStyle(style);
        list.SetSize(300, 200);
        for (const char* name : {"A", "B", "C"})
            list.AddColumn(name, 50, true, false, false, "", true, kListText, false, true);
        list.AddNewRow(false, false);
        list.AddNewRow(false, false);
        list.SetActiveCell(0, 2, false);
        list.IncrementActiveColumn(false);
        EXPECT_EQ(list.GetActiveColumn(), 2) << "Right on the last editable column does nothing";
        list.IncrementActiveColumn(true);
        EXPECT_EQ(list.GetRowCount(), 2) << "Tab at the end of a row that is not the last";
        list.SetActiveCell(1, 2, false);
        list.IncrementActiveColumn(true);
        EXPECT_EQ(list.GetRowCount(), flags != 0 ? 3 : 2);
        list.SetActiveCell(0, 0, false);
        list.DecrementActiveColumn(false);
        EXPECT_EQ(list.GetActiveColumn(), 2) << "Left on the first column goes to the row's last";
    }
}

TEST_F(ListFixture, DeletingAnEarlierRowKeepsTheActiveRowOnItsRow)
{
    Build({"a", "b", "c", "d"});
    view.SetActiveCell(2, 0, false);
    view.DeleteRow(0, false);
    EXPECT_EQ(view.GetItemText(view.GetActiveRow(), 0), "c");
}

TEST_F(ListFixture, DropdownCellAppliesTheChoiceToSelectedRows)
{
    Build({"one", "two"}, 0x10);
    view.m_singleRowDropdown = false;
    view.AddColumn("Kind", 80, false, false, false, "", true, kListDropdown, false, true);
    for (int row = 0; row < 2; ++row)
    {
        view.AddDropdownChoice(row, 1, "Red", 1);
        view.AddDropdownChoice(row, 1, "Green", 2);
        view.SetCellText(row, 1, "Red", false);
    }
    auto choices = std::make_unique<ScriptedChoices>(2);
    ScriptedChoices* seen = choices.get();
    view.SetChoiceList(std::move(choices));
    view.SelectRow(0, false);
    view.SelectRow(1, false);
    EXPECT_TRUE(view.ShowCellDropdown(0, 1));
    ASSERT_EQ(seen->offered.size(), 2u);
    EXPECT_TRUE(seen->offered[0].current);
    EXPECT_EQ(view.GetItemText(0, 1), "Green");
    EXPECT_EQ(view.GetItemText(1, 1), "Green");
    EXPECT_EQ(view.GetChosenValue(1, 1), 2);

    view.SetChoiceList(std::make_unique<ScriptedChoices>(-1));
    EXPECT_FALSE(view.ShowCellDropdown(0, 1)) << "closing without a choice changes nothing";
    EXPECT_EQ(view.GetItemText(0, 1), "Green");
}

TEST_F(ListFixture, DropdownCellOpensTheCustomDropdownByDefault)
{
    if (!ctltest::HaveDisplay())
        GTEST_SKIP() << "no display";
    Build({"one"});
    view.AddColumn("Kind", 80, false, false, false, "", true, kListDropdown, false, true);
    view.AddDropdownChoice(0, 1, "Audio", 1);
    view.AddDropdownChoice(0, 1, "", 7);
    view.AddDropdownChoice(0, 1, "MIDI", 2);
    view.SetCellText(0, 1, "Audio", false);
    KYRGuiWindow window("list view drop-down");
    window.setSize(320, 220);
    window.AddChild(&view, 0, 0);
    window.addToDesktop(0);
    window.setVisible(true);
    juce::String seenName;
    int seenRows = -1;
    struct Picker : juce::Timer
    {
        std::function<void()> action;
        int left = 3000;
        void timerCallback() override
        {
            left -= 20;
            if (juce::Component::getCurrentlyModalComponent() == nullptr && left > 0)
                return;
            stopTimer();
            action();
        }
    } picker;
    picker.action = [&] {
        auto* modal = juce::Component::getCurrentlyModalComponent();
        auto* list = modal != nullptr && modal->getNumChildComponents() > 0
                         ? dynamic_cast<CVyoCustomDropdown*>(modal->getChildComponent(0))
                         : nullptr;
        if (list == nullptr)
            return;
        seenName = modal->getName();
        seenRows = list->GetShownCount();
        list->SelectItemByData(2);
        list->CloseDropdown(false);
    };
    picker.startTimer(20);
    EXPECT_TRUE(view.ShowCellDropdown(0, 1));
    EXPECT_EQ(seenRows, 3) << "two items and the separator carrying its value";
    EXPECT_EQ(view.GetItemText(0, 1), "MIDI");
    EXPECT_EQ(view.GetChosenValue(0, 1), 2);
    window.RemoveChild(&view);
}

TEST_F(ListFixture, HeaderAndContextMenusAreThePopupMenusOfTheToolkit)
{
    Build({"one", "two"});
    view.AddColumn("Kind", 80, false, false, false, "", true, kListText, false, true);
    view.GetColumn(1)->m_mayBeHidden = true;
    juce::String shownName;
    int shownEntries = 0;
    view.m_showMenu = [&](VyoPopupMenu& menu) {
        shownName = menu.GetName();
        shownEntries = menu.GetNumNonSpacerEntries();
        return 2; // the second column
    };
    ASSERT_TRUE(view.GetColumn(1)->m_shown);
    view.ShowColumnsMenu();
    EXPECT_EQ(shownName, "customlistview-show-hide");
    EXPECT_GE(shownEntries, 2);
    EXPECT_FALSE(view.GetColumn(1)->m_shown) << "the chosen column is hidden";
}

TEST_F(ListFixture, RowDragMovesByWholeRowsPastADeadZone)
{
    style.rowsMovable = true;
    Build({"a", "b", "c", "d", "e"}, 0x20);
    view.SetRowHeight(30);
    ASSERT_EQ(view.GetRowPitch(), 30);
    TListRect r;
    ASSERT_TRUE(view.GetRowRect(1, r));
    const int y0 = r.top + 5;
    struct Case
    {
        int dy;
        int target;
    };
    for (const Case c : {Case{10, 1}, Case{11, 2}, Case{39, 2}, Case{40, 3}})
    {
        view.StartRowDrag(1);
        view.OnLeftButtonDown(20, y0, 0);
        view.StartRowDrag(1);
        view.DragRowTo(20, y0 + c.dy);
        EXPECT_EQ(view.GetDragTarget(), c.target) << c.dy;
        view.EndRowDrag(false);
        view.OnLeftButtonUp(20, y0, 0);
    }
    view.GetRow(3)->m_movable = false;
    view.OnLeftButtonDown(20, y0, 0);
    view.StartRowDrag(1);
    view.DragRowTo(20, y0 + 70);
    EXPECT_EQ(view.GetDragTarget(), 2) << "a row that may not move stops the drag before it";
    EXPECT_LE(view.GetDragOffset(), 30);
    view.FinishRowDrag();
    EXPECT_EQ(view.GetItemText(2, 0), "b");
}

TEST_F(ListFixture, PressOnACheckBoxNeverStartsARowDragAndThresholdIsExclusive)
{
    style.rowsMovable = true;
    Build({"a", "b", "c", "d"}, 0x20);
    view.AddColumn("On", 30, false, false, false, "", true, kListCheckbox, false, true);
    TListRect r;
    ASSERT_TRUE(view.GetCellRect(0, 0, r));
    view.OnLeftButtonDown(r.left + 5, r.top + 3, 0);
    view.OnMouseMove(r.left + 5, r.top + 3 + CCustomListView::kDragHeight, 0);
    EXPECT_FALSE(view.IsRowDragging());
    view.OnMouseMove(r.left + 5, r.top + 4 + CCustomListView::kDragHeight, 0);
    EXPECT_TRUE(view.IsRowDragging());
    view.OnLeftButtonUp(r.left + 5, r.top + 4 + CCustomListView::kDragHeight, 0);
    ASSERT_TRUE(view.GetCellRect(0, 1, r));
    view.OnLeftButtonDown(r.left + 5, r.top + 3, 0);
    view.OnMouseMove(r.left + 5, r.top + 60, 0);
    EXPECT_FALSE(view.IsRowDragging());
    view.OnLeftButtonUp(r.left + 5, r.top + 60, 0);
}

TEST_F(ListFixture, KnobDragStepsAndClamps)
{
    Build({"a"});
    view.AddColumn("Knob", 40, false, false, false, "", true, kListRing, false, true);
    ASSERT_EQ(view.AddRingImages(&GetGlobalSkin(), "listview-ring"), 0);
    view.SetColumnImage(1, 0);
    juce::Image canvas(juce::Image::ARGB, 300, 200, true);
    {
        juce::Graphics g(canvas);
        view.paint(g);
    }
    const CCustomListViewCell* cell = view.FindSubItem(0, 1);
    ASSERT_NE(cell, nullptr);
    ASSERT_GE(cell->m_hitRect.right, cell->m_hitRect.left);
    const int x = (cell->m_hitRect.left + cell->m_hitRect.right) / 2;
    const int y = (cell->m_hitRect.top + cell->m_hitRect.bottom) / 2;
    for (auto [flags, expected] : {std::pair{0, 1.0}, std::pair{kGuiKeyCtrl, 0.995}})
    {
        view.SetRingValue(0, 1, 0.99);
        view.OnLeftButtonDown(x, y, flags);
        view.OnMouseMove(x, y - 5, flags);
        view.OnLeftButtonUp(x, y - 10, flags);
        EXPECT_NEAR(view.GetRingValue(0, 1), expected, 1e-9);
    }
}

TEST_F(ListFixture, PaintReadsTheTopRowFromTheScrollBar)
{
    Build({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"});
    const int pitch = view.GetRowPitch();
    view.SetSize(300, view.GetHeaderHeight() + 1 + 10 * pitch + 2);
    ASSERT_EQ(view.GetVisibleRowCount(), 10);
    ASSERT_NE(view.GetVerticalScrollbar(), nullptr);
    ASSERT_TRUE(view.GetVerticalScrollbar()->IsShown());
    view.GetVerticalScrollbar()->SetPosition(5, false);
    juce::Image canvas(juce::Image::ARGB, 300, view.GetHeight(), true);
    juce::Graphics g(canvas);
    view.paint(g);
    EXPECT_EQ(view.GetTopRow(), 2);
    view.SetSize(300, 400);
    EXPECT_FALSE(view.GetVerticalScrollbar()->IsShown());
    EXPECT_EQ(view.GetTopRow(), 0);
}

// Every cell kind in one view, saved for a person to look at.
TEST_F(ListFixture, ScreenshotOfEveryCellKind)
{
    CPalaveenCustomListViewBase list;
    style.hoverRowHighlight = true;
    style.flags = 0;
    list.ApplyStyle(style);
    list.SetSize(720, 230);
    list.AddColumn("Name", 130, true, true, false, "", true, kListText, false, true);
    list.AddColumn("On", 40, false, false, false, "", true, kListCheckbox, false, true);
    list.AddColumn("Type", 110, false, false, false, "", true, kListDropdown, false, true);
    list.AddColumn("Action", 90, false, false, false, "", true, kListTextButton, false, true);
    list.AddColumn("", 36, false, false, false, "", true, kListImageButton, false, true);
    list.AddColumn("Level", 110, false, false, false, "", true, kListSlider, false, true);
    list.AddColumn("Icon", 50, false, false, false, "", true, kListImage, false, true);
    list.AddColumn("Pan", 50, false, false, false, "", true, kListRing, false, true);
    list.AddColumn("Size", 80, false, true, false, "", true, kListNumber, false, true);
    list.LoadSkinImages();
    list.SetColumnValue(3, list.m_genericButtonImage);
    list.SetColumnValue(4, list.m_deleteButtonImage);
    list.SetColumnValue(7, list.AddRingImages(&GetGlobalSkin(), "listview-ring"));
    const juce::File images = ctltest::DataFolder().getChildFile("palrez/skins/dark/images");
    TSliderImages slider;
    const char* parts[4] = {"left", "track", "right", "thumb"};
    std::vector<std::unique_ptr<juce::Drawable>> loaded;
    for (int p = 0; p < 4; ++p)
    {
        loaded.emplace_back(CImageManager::LoadDrawableFile(images.getChildFile(juce::String("listview-slider-") + parts[p] + ".png")));
        slider.images[p][0] = loaded.back().get();
    }
    ASSERT_EQ(list.AddSliderImages(slider), 0);
    const int icon = list.AddSkinImage(&GetGlobalSkin(), "flat-scroll-arrow-button-0");
    const char* names[] = {"Kick drum", "Snare", "Hi-hat", "Bass line", "Pad"};
    for (int row = 0; row < 5; ++row)
    {
        list.AddNewRow(false, false);
        list.SetCellText(row, 0, names[row], false);
        list.SetCellValue(row, 1, row % 2);
        list.AddDropdownChoice(row, 2, "Audio", 1);
        list.AddDropdownChoice(row, 2, "MIDI", 2);
        list.SetCellText(row, 2, row % 2 == 0 ? "Audio" : "MIDI", false);
        list.SetCellText(row, 3, "Edit", false);
        list.SetCellText(row, 4, "x", false);
        list.SetCellValue(row, 5, 20 * row);
        list.GetSubItem(row, 6, true)->m_imageIndex = icon;
        list.SetRingValue(row, 7, row / 4.0);
        list.SetCellText(row, 8, juce::String(1024 * (row + 1)), false);
    }
    list.GetRow(3)->m_disabled = true;
    list.SetActiveCell(1, 0, false);
    juce::Image shot(juce::Image::RGB, list.GetWidth(), list.GetHeight(), true);
    {
        juce::Graphics g(shot);
        list.paintEntireComponent(g, false);
    }
    const juce::File out = ctltest::OutputFolder().getChildFile("listview-every-cell-kind.png");
    out.getParentDirectory().createDirectory();
    out.deleteFile();
    juce::FileOutputStream stream(out);
    ASSERT_TRUE(stream.openedOk());
    juce::PNGImageFormat png;
    ASSERT_TRUE(png.writeImageToStream(shot, stream));
    const CCustomListViewCell* check = list.FindSubItem(0, 1);
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->m_hitRect.right - check->m_hitRect.left + 1, 14) << "the check box's image is its hit rectangle";
    EXPECT_GE(list.FindSubItem(0, 7)->m_hitRect.right, 0) << "the knob was drawn";
    EXPECT_EQ(list.GetSliderValue(2, 5), 40);
}
}
