// The data, filter, selection and geometry of the custom list view: rows in
// item order, columns, cells, the shown order of a filter, the active cell,
// sorting, the clipboard and where every row, column and cell lies. Rows given
// to and returned by owners are shown positions unless a name says item index.
#pragma once

#include "listview/CSearchTermList.h"
#include "listview/ListViewRecords.h"

#include <functional>

class CCustomListViewModel
{
public:
    // Style flags the model reads.
    enum : std::uint32_t
    {
        kStyleMultiSelect = 0x10,
        kStyleRowsMovable = 0x20,
        kStyleNoCellEdit = 0x800,
        kStyleNoHeader = 0x10000,
        kStyleRowsAtBottom = 0x80000,
        kStyleNoDeleteSelection = 0x100000,
        kStyleStretchColumns = 0x200000,
    };

    // What the view's window and scroll bars tell the geometry.
    struct TLayout
    {
        TListRect bounds{0, 0, 199, 199};
        bool verticalBar = false;
        int verticalBarWidth = 0;
        bool horizontalBar = false;
        int horizontalBarHeight = 0;
        int headerHeight = 20;
        int rowHeight = 18;
        int rowsPerLine = 1;
        int minimumColumnWidth = 10;
        int minimumStretchWidth = 0;
    };

    struct TClipboard
    {
        std::function<void(const juce::String&)> put;
        std::function<juce::String()> get;
    };

    using NotifyCallback = std::function<void(const TListViewNotification&)>;
    using RowGroupCallback = std::function<bool(const char* first, const char* second)>;

    CCustomListViewModel();
    virtual ~CCustomListViewModel();

    std::uint32_t m_styleFlags = 0;
    TLayout m_layout;
    int m_minimumRowCount = 0;
    bool m_notificationsSuppressed = false;
    bool m_highlightMatches = false;
    NotifyCallback m_notify;
    RowGroupCallback m_rowGroup;
    TClipboard m_clipboard;

    // Columns.
    bool AddColumn(const juce::String& caption, int requestedWidth, bool editable, bool sortable, bool rowNumber,
                   const juce::String& secondText, bool stretchWeight, int kind, bool stretch, bool useRequestedWidth);
    bool MoveColumn(int from, int to);
    void SetColumnVisible(int column, bool shown);
    int GetColumnCount() const { return static_cast<int>(m_columns.size()); }
    CCustomListViewColumn* GetColumn(int column) const;
    // The caption of the column at that position; empty past the columns or for an empty slot.
    juce::String GetColumnTitle(std::uint32_t column) const;
    int GetColumnKind(int column) const;
    bool IsColumnEnabled(int column) const;
    virtual bool IsColumnEditable(int row, int column) const;
    int GetTotalColumnWidth() const;

    // Rows.
    int CreateRow();
    int AddNewRow(bool select, bool notify);
    void DeleteRow(int row, bool notify);
    int DeleteSelection();
    void DeleteAll();
    bool MoveItem(int from, int to);
    void MoveSelection(int delta);
    int FindRowByData(const char* data) const;
    int FindRowByUuid(const juce::Uuid& id) const;
    void GetSelectedRows(juce::Array<int>& rows) const;
    int GetAdjacentRow(int row, bool forward, bool asItemIndex) const;
    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    CCustomListViewRow* GetRowByItem(int item) const;
    CCustomListViewRow* GetRow(int row) const { return GetRowByItem(RowToItemIndex(row)); }
    void SetRowData(int row, const char* data);
    const char* GetRowData(int row) const;
    bool IsRowSelected(int row) const;
    bool IsRowReadOnly(int row) const;
    bool IsRowMovable(int row) const;
    // Sets a slider cell from a fraction of its column's range (clamped to 0..1; NaN is 0),
    // making the cell when it is missing. Neither repaints nor notifies.
    void SetCellSliderValue(int row, int column, double fraction);
    int GetSelectedCount() const;

    // Cells.
    bool SetCellText(int row, int column, const juce::String& text, bool notify);
    juce::String GetItemText(int row, int column) const;
    juce::String GetCellDisplayText(int row, int column) const;
    CCustomListViewCell* FindSubItem(int row, int column) const;
    CCustomListViewCell* GetSubItem(int row, int column, bool create);
    virtual void SetCellValue(int row, int column, int value);
    int GetCellFlag(int row, int column) const;
    int GetSliderValue(int row, int column) const;
    void SetRingValue(int row, int column, double value);
    double GetRingValue(int row, int column) const;
    bool AddDropdownChoice(int row, int column, const juce::String& text, std::uint64_t value);
    int GetChosenValue(int row, int column) const;

    // Selection and the active cell.
    void ClearSelection(bool rows, bool column);
    void SelectRow(int item, bool clearOthers);
    void SetCurrentRow(int row);
    int GetActiveRow() const { return m_activeRow; }
    int GetActiveColumn() const { return m_activeColumn; }
    void SetActiveColumn(int column) { m_activeColumn = column; }
    virtual void OnActiveRowChanged() {}

    // Sorting and the clipboard.
    virtual bool SortByColumn(int column);
    virtual int CompareRows(const CCustomListViewRow* a, const CCustomListViewRow* b, int column, int kind) const;
    bool CopySelectionToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();

    // Filter.
    void SetFilterText(const juce::String& text);
    const juce::String& GetFilterText() const { return m_filterText; }
    void MatchRow(CCustomListViewRow& row);
    void RebuildFilter();
    int RowToItemIndex(int row) const;
    int ItemToShownRow(int item) const;
    int GetShownCount() const;
    const std::vector<std::int32_t>& GetShownOrder() const { return m_shownOrder; }
    CSearchTermList& GetSearchTerms() { return m_terms; }

    // Geometry and scrolling.
    TListRect GetContentRect() const;
    int GetRowPitch() const { return m_layout.rowHeight * m_layout.rowsPerLine; }
    int GetHeaderHeight() const;
    int GetVisibleRowCount() const;
    int GetMaxTopRow() const;
    bool IsRowShown(int row) const;
    int GetTopRow() const { return m_topRow; }
    void SetTopRow(int row);
    void EnsureRowVisible(int row, int mode);
    bool GetRowRect(int row, TListRect& rect) const;
    bool GetColumnExtent(int column, int& left, int& right) const;
    bool GetCellRect(int row, int column, TListRect& rect) const;
    TListRect GetHeaderRect() const;
    bool HitTest(int x, int y, int& row, int& column) const;
    int HitTestHeaderColumn(int x, int y) const;
    void FitColumnsToWidth();
    int m_horizontalOffset = 0;

private:
    void ReportActiveRowChanged() { OnActiveRowChanged(); }
    void Notify(const TListViewNotification& notification) const;
    void RenumberRows();
    // Matches every row again with the current filter text; the selection stays.
    void ReapplyFilter();
    void FillCells(CCustomListViewRow& row) const;
    bool MayChangeActiveCell() const;

    std::vector<std::unique_ptr<CCustomListViewColumn>> m_columns;
    std::vector<std::unique_ptr<CCustomListViewRow>> m_rows;
    std::vector<std::int32_t> m_shownOrder;
    juce::String m_filterText;
    CSearchTermList m_terms;
    int m_activeRow = -1;
    int m_activeColumn = -1;
    int m_topRow = 0;
    int m_lastSortedColumn = -1;
    juce::CriticalSection m_lock;
};
