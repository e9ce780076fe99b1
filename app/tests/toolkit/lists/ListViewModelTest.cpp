// The custom list view's data: defaults, rows and shown positions under a
// filter, search terms, sorting, moving, the clipboard and geometry.
#include "listview/CCustomListViewModel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
struct Recorder
{
    std::vector<TListViewNotification> seen;
    std::vector<std::string> data;
    void Attach(CCustomListViewModel& view)
    {
        view.m_notify = [this](const TListViewNotification& n) {
            seen.push_back(n);
            data.push_back(n.rowData != nullptr ? n.rowData : "");
        };
    }
};

// A view with one text column and a row per text.
void Fill(CCustomListViewModel& view, std::initializer_list<const char*> texts)
{
    if (view.GetColumnCount() == 0)
        view.AddColumn("Name", 100, true, true, false, "", true, kListText, true, true);
    for (const char* text : texts)
    {
        const int item = view.CreateRow();
        view.GetRowByItem(item)->m_cells[0] = std::make_unique<CCustomListViewCell>(&view);
        view.GetRowByItem(item)->m_cells[0]->SetText(text);
        view.GetRowByItem(item)->m_data = text;
        view.GetRowByItem(item)->m_hasData = true;
    }
}

std::vector<std::string> Texts(const CCustomListViewModel& view)
{
    std::vector<std::string> out;
    for (int s = 0; s < view.GetShownCount(); ++s)
        out.push_back(view.GetItemText(s, 0).toStdString());
    return out;
}
}

TEST(ListViewModel, FreshRecordsAndAbsentQueries)
{
    CCustomListViewModel view;
    view.AddColumn("A", 30, false, false, false, "", true, kListText, true, false);
    const CCustomListViewColumn* column = view.GetColumn(0);
    EXPECT_EQ(64, column->m_width) << "the requested width is used only when asked";
    EXPECT_EQ(0, column->m_kind);
    EXPECT_EQ(1, column->m_alignment);
    EXPECT_EQ(0, column->m_sliderMin);
    EXPECT_EQ(100, column->m_sliderMax);
    EXPECT_EQ(100, column->m_sliderDefault);
    EXPECT_EQ(2, column->m_buttonMargin);
    EXPECT_TRUE(column->m_shown);
    EXPECT_TRUE(column->m_mayBeHidden);

    CCustomListViewCell cell(&view);
    EXPECT_EQ((TListRect{0, 0, -1, -1}), cell.m_hitRect);
    EXPECT_TRUE(cell.m_enabled);
    EXPECT_EQ(-1, cell.m_imageIndex);
    EXPECT_EQ(0.0, cell.m_ringValue);
    EXPECT_EQ(3, cell.m_iconGap);
    EXPECT_EQ(-999999, cell.m_iconLeft);

    EXPECT_TRUE(view.IsRowReadOnly(0));
    EXPECT_FALSE(view.IsRowSelected(0));
    EXPECT_EQ(nullptr, view.GetRowData(5));
    EXPECT_EQ(-1, view.GetActiveRow());
    EXPECT_EQ(0, view.GetTopRow());
    EXPECT_EQ("", view.GetItemText(-1, 0));
}

TEST(ListViewModel, CellValuesAreLimited)
{
    CCustomListViewModel view;
    view.AddColumn("A", 30, false, false, false, "", true, kListText, true, false);
    view.AddColumn("Level", 30, false, false, false, "", true, kListSlider, true, false);
    view.GetColumn(1)->m_sliderMin = 5;
    view.AddNewRow(false, false);
    view.AddNewRow(false, false);
    EXPECT_EQ(100, view.GetSliderValue(0, 1)) << "slider cells start at the column default";
    view.GetSubItem(0, 1, true)->m_sliderValue = 150;
    EXPECT_EQ(100, view.GetSliderValue(0, 1));
    view.GetRowByItem(1)->m_cells[1].reset();
    EXPECT_EQ(5, view.GetSliderValue(1, 1)) << "no cell: the column minimum";
    view.SetRingValue(0, 0, -0.5);
    EXPECT_EQ(0.0, view.GetRingValue(0, 0));
    view.SetRingValue(0, 0, 2.0);
    EXPECT_EQ(1.0, view.GetRingValue(0, 0));
    // A cell far right lengthens the row's cells with null entries.
    for (int i = 0; i < 4; ++i)
        view.AddColumn("x", 10, false, false, false, "", true, kListText, true, false);
    view.GetRowByItem(1)->m_cells.resize(2);
    ASSERT_NE(nullptr, view.GetSubItem(1, 5, true));
    EXPECT_EQ(6u, view.GetRowByItem(1)->m_cells.size());
    EXPECT_EQ(nullptr, view.GetRowByItem(1)->m_cells[3]);
    EXPECT_EQ(nullptr, view.GetSubItem(1, 6, true)) << "never a cell outside the columns";
}

TEST(ListViewModel, SearchTerms)
{
    CSearchTermList terms;
    terms.SetText("drum -\"snare roll\"");
    ASSERT_EQ(2, terms.GetTermCount());
    EXPECT_EQ("drum", terms.GetTerm(0).text);
    EXPECT_FALSE(terms.GetTerm(0).exclude);
    EXPECT_EQ("snare roll", terms.GetTerm(1).text);
    EXPECT_TRUE(terms.GetTerm(1).exclude);
    EXPECT_TRUE(terms.Matches("Drum loop", nullptr, nullptr, true));
    EXPECT_FALSE(terms.Matches("drum snare roll", nullptr, nullptr, true));

    struct Case
    {
        const char* search;
        const char* text;
        bool matches;
    };
    const Case cases[] = {
        {"-kick", "Snare", true},
        {"-kick", "KICK 909", false},
        {"bass lead", "Lead Synth", true},
        {"\"lead synth\"", "Lead Synth Pad", true},
        {"\"lead synth\"", "Synth Lead", false},
        {"-kick -snare", "Hat", true},
        {"-kick -snare", "Snare", false},
        {"piano -grand", "Grand piano", false},
        {"", "anything", true},
    };
    for (const Case& c : cases)
    {
        terms.SetText(c.search);
        EXPECT_EQ(c.matches, terms.Matches(c.text, nullptr, nullptr, true)) << c.search << " / " << c.text;
    }
    terms.SetText("oo");
    juce::Array<int> starts, lengths;
    ASSERT_TRUE(terms.Matches("Foo", &starts, &lengths, true));
    EXPECT_EQ(1, starts[0]);
    EXPECT_EQ(2, lengths[0]);
}

TEST(ListViewModel, FilterKeepsItsOwnTermsAndShownPositions)
{
    CCustomListViewModel view;
    view.m_highlightMatches = true;
    Fill(view, {"Piano", "Bass", "Grand Piano", "Drums"});
    view.AddColumn("On", 20, false, false, false, "", true, kListCheckbox, true, false);
    view.GetSubItem(1, 1, true)->SetText("piano");
    view.SelectRow(3, true);
    view.SetFilterText("  Piano ");
    EXPECT_EQ("Piano", view.GetFilterText());
    EXPECT_EQ((std::vector<std::string>{"Piano", "Grand Piano"}), Texts(view)) << "no search box needed; check boxes never match";
    EXPECT_EQ(2, view.RowToItemIndex(1));
    EXPECT_EQ(-1, view.ItemToShownRow(1));
    EXPECT_EQ(-1, view.RowToItemIndex(2));
    EXPECT_EQ(6, view.GetRowByItem(2)->m_cells[0]->m_matchStart);
    EXPECT_FALSE(view.GetRowByItem(3)->m_selected) << "a new filter clears the selection";

    view.SelectRow(2, true);
    view.SetFilterText("piano");
    EXPECT_TRUE(view.GetRowByItem(2)->m_selected) << "same text ignoring case keeps the selection";
    // A row added under a filter stays shown until the filter changes.
    Recorder recorder;
    recorder.Attach(view);
    const int shown = view.AddNewRow(false, true);
    EXPECT_EQ(2, shown) << "the last shown position, not the item index 4";
    ASSERT_EQ(1u, recorder.seen.size());
    EXPECT_EQ(4, recorder.seen[0].code);
    EXPECT_EQ(-1, recorder.seen[0].row);
    EXPECT_EQ(3, view.GetShownCount());
    view.SetFilterText("");
    EXPECT_EQ(5, view.GetShownCount());
}

TEST(ListViewModel, FilteredDeleteMapsRowsAndShiftsTheActiveRow)
{
    CCustomListViewModel view;
    Recorder recorder;
    Fill(view, {"a", "b", "c", "keep3", "d", "e", "f", "keep7"});
    recorder.Attach(view);
    view.SetFilterText("keep");
    ASSERT_EQ((std::vector<std::int32_t>{3, 7}), view.GetShownOrder());
    view.SetCurrentRow(1);
    view.DeleteRow(0, true);
    EXPECT_EQ((std::vector<std::int32_t>{6}), view.GetShownOrder());
    EXPECT_EQ(0, view.GetActiveRow()) << "the active row follows its row";
    EXPECT_EQ("keep7", view.GetItemText(view.GetActiveRow(), 0));
    ASSERT_EQ(1u, recorder.seen.size());
    EXPECT_EQ(1, recorder.seen[0].code);
    EXPECT_EQ(3, recorder.seen[0].row);
    EXPECT_EQ("keep3", recorder.data[0]);
    for (int i = 0; i < view.GetRowCount(); ++i)
        EXPECT_EQ(i + 1, view.GetRowByItem(i)->m_sequence);

    CCustomListViewModel plain;
    Fill(plain, {"a", "b", "c"});
    plain.SetCurrentRow(2);
    plain.DeleteRow(0, false);
    EXPECT_EQ("c", plain.GetItemText(plain.GetActiveRow(), 0));
    plain.DeleteRow(1, false);
    EXPECT_EQ(-1, plain.GetActiveRow());
}

TEST(ListViewModel, DeleteSelectionAndMinimumRows)
{
    CCustomListViewModel view;
    Recorder recorder;
    Fill(view, {"0", "1", "2", "3", "4"});
    recorder.Attach(view);
    for (int item : {1, 2, 4})
        view.SelectRow(item, false);
    view.DeleteSelection();
    std::vector<int> rows;
    for (const auto& n : recorder.seen)
        rows.push_back(n.row);
    EXPECT_EQ((std::vector<int>{1, 1, 2}), rows);
    EXPECT_EQ((std::vector<std::string>{"0", "3"}), Texts(view));

    view.m_styleFlags |= CCustomListViewModel::kStyleNoDeleteSelection;
    view.SelectRow(0, true);
    EXPECT_NE(0, view.DeleteSelection());
    EXPECT_EQ(2, view.GetRowCount());

    CCustomListViewModel minimum;
    minimum.m_minimumRowCount = 3;
    Fill(minimum, {"text", "", ""});
    minimum.DeleteRow(0, false);
    EXPECT_EQ(3, minimum.GetRowCount());
}

TEST(ListViewModel, StableSortByTextAndNumber)
{
    CCustomListViewModel view;
    Fill(view, {"Banana", "apple", "", "cherry"});
    view.AddColumn("Size", 40, false, true, false, "", true, kListNumber, true, false);
    const char* numbers[] = {"10", "9", "10", "2"};
    for (int i = 0; i < 4; ++i)
        view.SetCellText(i, 1, numbers[i], false);
    ASSERT_TRUE(view.SortByColumn(0));
    EXPECT_EQ((std::vector<std::string>{"", "apple", "Banana", "cherry"}), Texts(view));
    view.GetColumn(0)->m_sortDirection = 2;
    ASSERT_TRUE(view.SortByColumn(0));
    EXPECT_EQ((std::vector<std::string>{"cherry", "Banana", "apple", ""}), Texts(view));

    ASSERT_TRUE(view.SortByColumn(1));
    std::vector<std::string> order;
    for (int s = 0; s < 4; ++s)
        order.push_back((view.GetItemText(s, 1) + ":" + view.GetItemText(s, 0)).toStdString());
    // 9 before 10; the two 10s keep the order they had (Banana before "").
    EXPECT_EQ((std::vector<std::string>{"2:cherry", "9:apple", "10:Banana", "10:"}), order);
    ASSERT_TRUE(view.SortByColumn(-1));
    EXPECT_EQ("10:Banana", (view.GetItemText(2, 1) + ":" + view.GetItemText(2, 0)).toStdString());
    EXPECT_FALSE(view.SortByColumn(7));
}

TEST(ListViewModel, MoveItemRefusalsAndTheEnd)
{
    CCustomListViewModel view;
    Recorder recorder;
    Fill(view, {"r0", "r1", "r2", "r3"});
    recorder.Attach(view);
    EXPECT_FALSE(view.MoveItem(2, 0)) << "rows are not movable without the style";
    view.m_styleFlags |= CCustomListViewModel::kStyleRowsMovable;
    view.GetRowByItem(1)->m_movable = false;
    EXPECT_FALSE(view.MoveItem(2, 0)) << "passes an unmovable row";
    view.GetRowByItem(1)->m_movable = true;
    view.m_rowGroup = [](const char* first, const char* second) { return std::string(second) != "r1"; };
    EXPECT_FALSE(view.MoveItem(2, 0)) << "the grouping callback refuses r1";
    view.m_rowGroup = nullptr;
    EXPECT_FALSE(view.MoveItem(1, 1));
    EXPECT_FALSE(view.MoveItem(4, 0));
    EXPECT_FALSE(view.MoveItem(0, 5));
    EXPECT_TRUE(recorder.seen.empty());

    view.SetCurrentRow(0);
    ASSERT_TRUE(view.MoveItem(0, 4)) << "to the end";
    EXPECT_EQ((std::vector<std::string>{"r1", "r2", "r3", "r0"}), Texts(view)) << "no row lost";
    EXPECT_EQ(3, view.GetActiveRow());
    ASSERT_EQ(1u, recorder.seen.size());
    EXPECT_EQ(6, recorder.seen[0].code);
    EXPECT_EQ(0, recorder.seen[0].from);
    EXPECT_EQ(3, recorder.seen[0].to);
    EXPECT_EQ("r0", recorder.data[0]);
    ASSERT_TRUE(view.MoveItem(3, 1));
    EXPECT_EQ((std::vector<std::string>{"r1", "r0", "r2", "r3"}), Texts(view));

    view.SetFilterText("r");
    EXPECT_FALSE(view.MoveItem(0, 1)) << "never while filtered";
    EXPECT_EQ(2u, recorder.seen.size());
    view.SetFilterText("");
    view.SelectRow(3, true);
    view.SetCurrentRow(3);
    view.MoveSelection(1);
    EXPECT_EQ((std::vector<std::string>{"r1", "r0", "r2", "r3"}), Texts(view)) << "the last row stays";
    view.MoveSelection(-1);
    EXPECT_EQ((std::vector<std::string>{"r1", "r0", "r3", "r2"}), Texts(view));
}

TEST(ListViewModel, ClipboardAsText)
{
    CCustomListViewModel view;
    juce::String board = "old";
    view.m_clipboard.put = [&](const juce::String& text) { board = text; };
    view.m_clipboard.get = [&] { return board; };
    Fill(view, {"abc", ""});
    view.SetCurrentRow(1);
    view.SetActiveColumn(0);
    EXPECT_FALSE(view.CopySelectionToClipboard());
    EXPECT_EQ("old", board) << "an empty cell leaves the clipboard alone";
    view.SetCurrentRow(0);
    EXPECT_TRUE(view.CopySelectionToClipboard());
    EXPECT_EQ("abc", board);
    view.GetRowByItem(0)->m_readOnly = true;
    view.CutToClipboard();
    EXPECT_EQ("abc", view.GetItemText(0, 0)) << "read-only rows are copied, not cut";
    view.GetRowByItem(0)->m_readOnly = false;
    view.CutToClipboard();
    EXPECT_EQ("", view.GetItemText(0, 0));
    board = "xyz";
    view.PasteFromClipboard();
    EXPECT_EQ("xyz", view.GetItemText(0, 0));
}

TEST(ListViewModel, RectanglesAndHitTests)
{
    CCustomListViewModel view;
    view.m_layout.bounds = {0, 0, 299, 199};
    view.m_layout.headerHeight = 20;
    view.m_layout.rowHeight = 18;
    Fill(view, {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"});
    view.GetColumn(0)->m_width = 50;
    view.AddColumn("B", 40, false, false, false, "", true, kListText, true, true);
    view.AddColumn("C", 30, false, false, false, "", true, kListText, true, true);

    TListRect r;
    ASSERT_TRUE(view.GetRowRect(0, r));
    EXPECT_EQ(21, r.top);
    EXPECT_EQ(38, r.bottom);
    ASSERT_TRUE(view.GetRowRect(1, r));
    EXPECT_EQ(39, r.top);
    EXPECT_EQ(56, r.bottom);
    ASSERT_TRUE(view.GetRowRect(-1, r));
    EXPECT_EQ((TListRect{1, 1, 298, 20}), r);

    struct Hit
    {
        int y, row;
    };
    for (const Hit h : {Hit{19, -1}, Hit{20, 0}, Hit{37, 0}, Hit{38, 1}})
    {
        int row = 0, column = 0;
        EXPECT_TRUE(view.HitTest(10, h.y, row, column)) << h.y;
        EXPECT_EQ(h.row, row) << h.y;
        EXPECT_EQ(0, column);
    }
    int row = 0, column = 0;
    EXPECT_FALSE(view.HitTest(250, 50, row, column)) << "right of the last column";
    EXPECT_EQ(1, row);
    EXPECT_EQ(-1, column);
    EXPECT_FALSE(view.HitTest(10, 20 + 18 * 12, row, column)) << "below the last row";

    int left = 0, right = 0;
    view.m_horizontalOffset = 10;
    ASSERT_TRUE(view.GetColumnExtent(1, left, right));
    EXPECT_EQ(40, left);
    EXPECT_EQ(79, right);
    view.m_horizontalOffset = 0;
    view.SetColumnVisible(1, false);
    EXPECT_FALSE(view.GetColumnExtent(1, left, right));
    EXPECT_FALSE(view.GetCellRect(0, 1, r));
    ASSERT_TRUE(view.GetColumnExtent(2, left, right));
    EXPECT_EQ(50, left);
    view.GetColumn(1)->m_mayBeHidden = false;
    view.SetColumnVisible(1, true);
    view.SetColumnVisible(1, false);
    EXPECT_TRUE(view.GetColumn(1)->m_shown);
    EXPECT_EQ(1, view.HitTestHeaderColumn(60, 5));
    EXPECT_EQ(-1, view.HitTestHeaderColumn(60, 25));

    view.SetTopRow(3);
    ASSERT_TRUE(view.GetRowRect(3, r));
    EXPECT_EQ(21, r.top) << "the top row takes the place of row 0";
    ASSERT_TRUE(view.GetRowRect(0, r));
    EXPECT_LT(r.bottom, 0);
    EXPECT_TRUE(view.HitTest(10, 20, row, column));
    EXPECT_EQ(3, row);

    ASSERT_TRUE(view.MoveColumn(0, 2));
    EXPECT_EQ("B", view.GetColumn(0)->m_caption);
    EXPECT_EQ("Name", view.GetColumn(2)->m_caption);
    EXPECT_FALSE(view.MoveColumn(0, 3));
}

TEST(ListViewModel, EnsureRowVisibleAndColumnStretch)
{
    CCustomListViewModel view;
    view.m_layout.headerHeight = 20;
    view.m_layout.rowHeight = 18;
    // Content height 198 - 20 - 1 over 18: 9 rows; make it 10 with a taller view.
    view.m_layout.bounds = {0, 0, 299, 20 + 10 * 18 + 2};
    Fill(view, {});
    for (int i = 0; i < 60; ++i)
        view.AddNewRow(false, false);
    ASSERT_EQ(10, view.GetVisibleRowCount());
    struct Case
    {
        int mode, top;
    };
    for (const Case c : {Case{1, 35}, Case{2, 31}, Case{0, 40}})
    {
        view.SetTopRow(0);
        view.EnsureRowVisible(40, c.mode);
        EXPECT_EQ(c.top, view.GetTopRow()) << c.mode;
    }
    view.SetTopRow(0);
    view.EnsureRowVisible(58, 0);
    EXPECT_EQ(50, view.GetTopRow()) << "clamped to the maximum top row";
    view.EnsureRowVisible(55, 1);
    EXPECT_EQ(50, view.GetTopRow()) << "already shown";

    CCustomListViewModel stretch;
    stretch.m_layout.bounds = {0, 0, 505, 99}; // 506 wide: 504 available
    stretch.AddColumn("A", 100, false, false, false, "", true, kListText, true, false);
    stretch.AddColumn("B", 100, false, false, false, "", true, kListText, true, false);
    stretch.AddColumn("C", 50, false, false, false, "", true, kListText, true, false);
    stretch.FitColumnsToWidth();
    EXPECT_EQ(202, stretch.GetColumn(0)->m_width);
    EXPECT_EQ(201, stretch.GetColumn(1)->m_width);
    EXPECT_EQ(100, stretch.GetColumn(2)->m_width);
    stretch.AddColumn("D", 1, false, false, false, "", true, kListText, true, false);
    stretch.FitColumnsToWidth();
    EXPECT_EQ(10, stretch.GetColumn(3)->m_width) << "never below the minimum column width";
}

TEST(ListViewModel, NewRowSelectionAndNeighboursUnderAFilter)
{
    CCustomListViewModel view;
    view.AddColumn("Fixed", 40, false, false, false, "", true, kListText, true, false);
    view.AddColumn("Locked", 40, true, false, false, "", true, kListText, true, false);
    view.GetColumn(1)->m_readOnly = true;
    view.AddColumn("Name", 40, true, false, false, "", true, kListText, true, false);
    const int item = view.AddNewRow(true, false);
    EXPECT_EQ(0, item);
    EXPECT_EQ(0, view.GetActiveRow());
    EXPECT_EQ(2, view.GetActiveColumn()) << "the first shown, editable, writable column";
    EXPECT_TRUE(view.IsRowSelected(0));

    for (const char* text : {"keep a", "x", "keep b", "y", "keep c"})
        view.SetCellText(view.AddNewRow(false, false), 0, text, false);
    view.SetFilterText("keep");
    ASSERT_EQ(3, view.GetShownCount());
    EXPECT_EQ(3, view.GetAdjacentRow(0, true, true)) << "item index of the next shown row";
    EXPECT_EQ(1, view.GetAdjacentRow(0, true, false));
    EXPECT_EQ(-1, view.GetAdjacentRow(2, true, false));
    EXPECT_EQ(-1, view.GetAdjacentRow(0, false, false));
    view.SelectRow(3, false);
    view.SelectRow(5, false);
    juce::Array<int> rows;
    view.GetSelectedRows(rows);
    EXPECT_EQ((juce::Array<int>{1, 2}), rows) << "shown positions while filtered";
}

TEST(ListViewModel, ColumnTitlesMovableRowsAndSliderFractions)
{
    CCustomListViewModel view;
    Fill(view, {"a", "keep", "b", "keep too"});
    view.AddColumn("Level", 40, false, false, false, "", true, kListSlider, true, false);
    EXPECT_EQ("Name", view.GetColumnTitle(0));
    EXPECT_EQ("Level", view.GetColumnTitle(1));
    EXPECT_EQ("", view.GetColumnTitle(2)) << "the position equal to the count";
    EXPECT_EQ("", view.GetColumnTitle(static_cast<std::uint32_t>(-1)));

    view.GetRowByItem(3)->m_movable = true;
    view.GetRowByItem(2)->m_movable = true;
    view.SetFilterText("keep");
    EXPECT_TRUE(view.IsRowMovable(1)) << "shown row 1 is item 3 under the filter";
    EXPECT_FALSE(view.IsRowMovable(2)) << "beyond the filtered rows though the list holds more";
    EXPECT_FALSE(view.IsRowMovable(-1));
    view.SetFilterText("");

    // Fractions of the column's range 0..100; the cell is made when missing.
    ASSERT_EQ(nullptr, view.GetRowByItem(0)->Cell(1));
    const struct
    {
        double fraction;
        int stored;
    } cases[] = {{1.5, 100}, {-0.2, 0}, {std::nan(""), 0}, {0.25, 25}, {1.0, 100}, {-0.0, 0}};
    for (const auto& c : cases)
    {
        view.SetCellSliderValue(0, 1, c.fraction);
        ASSERT_NE(nullptr, view.GetRowByItem(0)->Cell(1));
        EXPECT_EQ(c.stored, view.GetRowByItem(0)->Cell(1)->m_sliderValue) << c.fraction;
    }
    view.SetCellSliderValue(0, 1, 0.5);
    // Out of range: nothing changes and nothing is made.
    view.SetCellSliderValue(0, 2, 0.9);
    view.SetCellSliderValue(0, -1, 0.9);
    view.SetCellSliderValue(9, 1, 0.9);
    EXPECT_EQ(2u, view.GetRowByItem(0)->m_cells.size());
    EXPECT_EQ(50, view.GetRowByItem(0)->Cell(1)->m_sliderValue);
}
