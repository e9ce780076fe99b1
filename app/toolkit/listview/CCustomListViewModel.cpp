#include "listview/CCustomListViewModel.h"

#include <algorithm>
#include <cmath>

void CCustomListViewCell::SetText(const juce::String& text)
{
    m_text = text;
    m_chosenValue = -1;
    for (const TListDropdownChoice& choice : m_choices)
        if (choice.text == text)
        {
            m_chosenValue = static_cast<std::int32_t>(choice.value);
            break;
        }
}

CCustomListViewModel::CCustomListViewModel()
{
    m_clipboard.put = [](const juce::String& text) { juce::SystemClipboard::copyTextToClipboard(text); };
    m_clipboard.get = [] { return juce::SystemClipboard::getTextFromClipboard(); };
}

CCustomListViewModel::~CCustomListViewModel() = default;

void CCustomListViewModel::Notify(const TListViewNotification& notification) const
{
    if (!m_notificationsSuppressed && m_notify)
        m_notify(notification);
}

// --- Columns ------------------------------------------------------------------------------

bool CCustomListViewModel::AddColumn(const juce::String& caption, int requestedWidth, bool editable, bool sortable,
                                     bool rowNumber, const juce::String& secondText, bool stretchWeight, int kind,
                                     bool stretch, bool useRequestedWidth)
{
    auto column = std::make_unique<CCustomListViewColumn>();
    column->m_caption = caption;
    column->m_requestedWidth = requestedWidth;
    column->m_editable = editable;
    column->m_sortable = sortable;
    column->m_rowNumberColumn = rowNumber;
    column->m_secondText = secondText;
    column->m_stretchWeight = stretchWeight;
    column->m_kind = kind;
    column->m_stretches = stretch;
    if (useRequestedWidth)
        column->m_width = requestedWidth;
    m_columns.push_back(std::move(column));
    if ((m_styleFlags & kStyleStretchColumns) != 0)
        FitColumnsToWidth();
    TListViewNotification n;
    n.code = 5;
    Notify(n);
    return true;
}

bool CCustomListViewModel::MoveColumn(int from, int to)
{
    const int count = GetColumnCount();
    if (from < 0 || from >= count || to < 0 || to >= count)
        return false;
    auto column = std::move(m_columns[static_cast<size_t>(from)]);
    m_columns.erase(m_columns.begin() + from);
    m_columns.insert(m_columns.begin() + to, std::move(column));
    return true;
}

void CCustomListViewModel::SetColumnVisible(int column, bool shown)
{
    CCustomListViewColumn* c = GetColumn(column);
    if (c == nullptr || (!shown && !c->m_mayBeHidden))
        return;
    c->m_shown = shown;
}

CCustomListViewColumn* CCustomListViewModel::GetColumn(int column) const
{
    return column >= 0 && column < GetColumnCount() ? m_columns[static_cast<size_t>(column)].get() : nullptr;
}

juce::String CCustomListViewModel::GetColumnTitle(std::uint32_t column) const
{
    const CCustomListViewColumn* c = column < m_columns.size() ? m_columns[column].get() : nullptr;
    return c != nullptr ? c->GetTitle() : juce::String();
}

int CCustomListViewModel::GetColumnKind(int column) const
{
    const CCustomListViewColumn* c = GetColumn(column);
    return c != nullptr ? c->m_kind : 0;
}

bool CCustomListViewModel::IsColumnEnabled(int column) const
{
    const CCustomListViewColumn* c = GetColumn(column);
    return c != nullptr && !c->m_readOnly;
}

bool CCustomListViewModel::IsColumnEditable(int, int column) const
{
    const CCustomListViewColumn* c = GetColumn(column);
    return c != nullptr && c->m_editable && !c->m_readOnly;
}

int CCustomListViewModel::GetTotalColumnWidth() const
{
    int total = 0;
    for (const auto& c : m_columns)
        if (c->m_shown)
            total += c->m_width;
    return total;
}

// --- Rows ---------------------------------------------------------------------------------

void CCustomListViewModel::FillCells(CCustomListViewRow& row) const
{
    if (row.m_cells.size() < m_columns.size())
        row.m_cells.resize(m_columns.size());
    for (size_t c = 0; c < m_columns.size(); ++c)
        if (m_columns[c]->m_kind == kListSlider && row.m_cells[c] == nullptr)
        {
            row.m_cells[c] = std::make_unique<CCustomListViewCell>(const_cast<CCustomListViewModel*>(this));
            row.m_cells[c]->m_sliderValue = m_columns[c]->m_sliderDefault;
        }
}

void CCustomListViewModel::RenumberRows()
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        m_rows[i]->m_sequence = static_cast<std::int32_t>(i) + 1;
}

int CCustomListViewModel::CreateRow()
{
    auto row = std::make_unique<CCustomListViewRow>();
    row->m_owner = this;
    row->m_sequence = GetRowCount() + 1;
    FillCells(*row);
    {
        const juce::ScopedLock guard(m_lock);
        m_rows.push_back(std::move(row));
    }
    RebuildFilter();
    return GetRowCount() - 1;
}

int CCustomListViewModel::AddNewRow(bool select, bool notify)
{
    const int item = CreateRow();
    if (item < 0)
        return -1;
    {
        const juce::ScopedLock guard(m_lock);
        if (select)
        {
            ClearSelection(true, true);
            m_activeRow = ItemToShownRow(item);
            ReportActiveRowChanged();
            m_rows[static_cast<size_t>(item)]->m_selected = true;
            for (int c = 0; c < GetColumnCount(); ++c)
            {
                const CCustomListViewColumn* column = GetColumn(c);
                if (column->m_shown && !column->m_readOnly && (column->m_editable || IsColumnEditable(m_activeRow, c)))
                {
                    m_activeColumn = c;
                    break;
                }
            }
        }
    }
    if (notify)
    {
        TListViewNotification n;
        n.code = 4;
        Notify(n);
    }
    return m_filterText.isNotEmpty() ? GetShownCount() - 1 : item;
}

void CCustomListViewModel::DeleteRow(int row, bool notify)
{
    const int item = RowToItemIndex(row);
    if (item < 0 || item >= GetRowCount())
        return;
    std::string data;
    {
        const juce::ScopedLock guard(m_lock);
        const int activeItem = RowToItemIndex(m_activeRow);
        data = m_rows[static_cast<size_t>(item)]->m_data.substr(0, 255);
        m_rows.erase(m_rows.begin() + item);
        if (!m_shownOrder.empty())
        {
            auto at = (row >= 0 && row < static_cast<int>(m_shownOrder.size()) && m_shownOrder[static_cast<size_t>(row)] == item)
                          ? m_shownOrder.begin() + row
                          : std::find(m_shownOrder.begin(), m_shownOrder.end(), item);
            if (at != m_shownOrder.end())
                m_shownOrder.erase(at);
            for (std::int32_t& entry : m_shownOrder)
                if (entry > item)
                    --entry;
        }
        // The active row is a shown position: it follows its row when an earlier row goes.
        if (activeItem == item)
        {
            m_activeRow = -1;
            ReportActiveRowChanged();
        }
        else if (activeItem > item)
        {
            m_activeRow = ItemToShownRow(activeItem - 1);
        }
        while (GetRowCount() < m_minimumRowCount)
            AddNewRow(false, false);
        RenumberRows();
    }
    if (notify)
    {
        TListViewNotification n;
        n.code = 1;
        n.row = item;
        n.rowData = data.c_str();
        Notify(n);
    }
}

int CCustomListViewModel::DeleteSelection()
{
    if ((m_styleFlags & kStyleNoDeleteSelection) != 0)
        return 1;
    const juce::ScopedLock guard(m_lock);
    int activeItem = RowToItemIndex(m_activeRow);
    for (int item = 0; item < GetRowCount();)
    {
        if (!m_rows[static_cast<size_t>(item)]->m_selected)
        {
            ++item;
            continue;
        }
        const std::string data = m_rows[static_cast<size_t>(item)]->m_data.substr(0, 255);
        m_rows.erase(m_rows.begin() + item);
        TListViewNotification n;
        n.code = 1;
        n.row = item;
        n.rowData = data.c_str();
        Notify(n);
        if (activeItem == item)
        {
            activeItem = -1;
            m_activeRow = -1;
            ReportActiveRowChanged();
        }
        else if (activeItem > item)
        {
            --activeItem;
        }
    }
    RenumberRows();
    ReapplyFilter();
    if (activeItem >= 0)
        m_activeRow = ItemToShownRow(activeItem);
    return 0;
}

void CCustomListViewModel::DeleteAll()
{
    const juce::ScopedLock guard(m_lock);
    m_rows.clear();
    m_shownOrder.clear();
    m_activeColumn = -1;
    m_activeRow = -1;
    ReportActiveRowChanged();
    SetTopRow(0);
}

bool CCustomListViewModel::MoveItem(int from, int to)
{
    const int count = GetRowCount();
    if (m_filterText.isNotEmpty() || (m_styleFlags & kStyleRowsMovable) == 0 || from < 0 || from >= count || to < 0 ||
        to > count || from == to)
        return false;
    CCustomListViewRow* moving = m_rows[static_cast<size_t>(from)].get();
    if (!moving->m_movable)
        return false;
    const char* movingData = moving->m_data.c_str();
    if (to < from)
    {
        for (int i = from - 1; i >= to; --i)
        {
            const CCustomListViewRow* passed = m_rows[static_cast<size_t>(i)].get();
            if (!passed->m_movable || (m_rowGroup && !m_rowGroup(movingData, passed->m_data.c_str())))
                return false;
        }
    }
    else
    {
        for (int i = from + 1; i <= to && i < count; ++i)
        {
            const CCustomListViewRow* passed = m_rows[static_cast<size_t>(i)].get();
            if (!passed->m_movable || (m_rowGroup && !m_rowGroup(passed->m_data.c_str(), movingData)))
                return false;
        }
    }
    const bool wasActive = m_activeRow == from;
    auto row = std::move(m_rows[static_cast<size_t>(from)]);
    m_rows.erase(m_rows.begin() + from);
    FillCells(*row);
    // "to" may be the old count: the row then goes to the end, never past it.
    const int at = std::min(to, GetRowCount());
    m_rows.insert(m_rows.begin() + at, std::move(row));
    RenumberRows();
    if (wasActive)
    {
        m_activeRow = at;
        ReportActiveRowChanged();
    }
    TListViewNotification n;
    n.code = 6;
    n.from = from;
    n.to = at;
    n.rowData = m_rows[static_cast<size_t>(at)]->m_data.c_str();
    Notify(n);
    return true;
}

void CCustomListViewModel::MoveSelection(int delta)
{
    if (m_filterText.isNotEmpty() || (m_styleFlags & kStyleRowsMovable) == 0 || !IsRowSelected(m_activeRow))
        return;
    int target = m_activeRow + delta;
    if (target < 0)
        return;
    target = std::min(target, GetShownCount() - 1);
    if (!MoveItem(m_activeRow, target))
        return;
    const int visible = GetVisibleRowCount();
    if (target < m_topRow)
        SetTopRow(target);
    else if (target >= m_topRow + visible && target < GetRowCount())
        SetTopRow(std::max(target - visible + 1, 0));
}

int CCustomListViewModel::FindRowByData(const char* data) const
{
    if (data == nullptr)
        return -1;
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i]->m_hasData && m_rows[i]->m_data == data)
            return static_cast<int>(i);
    return -1;
}

int CCustomListViewModel::FindRowByUuid(const juce::Uuid& id) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i]->m_identifier == id)
            return ItemToShownRow(static_cast<int>(i));
    return -1;
}

void CCustomListViewModel::GetSelectedRows(juce::Array<int>& rows) const
{
    rows.clearQuick();
    if (m_filterText.isNotEmpty())
    {
        for (size_t s = 0; s < m_shownOrder.size(); ++s)
            if (const CCustomListViewRow* r = GetRowByItem(m_shownOrder[s]); r != nullptr && r->m_selected)
                rows.add(static_cast<int>(s));
        return;
    }
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i]->m_selected && !m_rows[i]->m_filteredOut)
            rows.add(static_cast<int>(i));
}

int CCustomListViewModel::GetAdjacentRow(int row, bool forward, bool asItemIndex) const
{
    const int step = forward ? 1 : -1;
    if (m_filterText.isEmpty())
        return row + step;
    const int item = RowToItemIndex(row);
    if (item < 0)
        return -1;
    for (int i = item + step; i >= 0 && i < GetRowCount(); i += step)
        if (const int shown = ItemToShownRow(i); shown >= 0)
            return asItemIndex ? i : shown;
    return -1;
}

CCustomListViewRow* CCustomListViewModel::GetRowByItem(int item) const
{
    return item >= 0 && item < GetRowCount() ? m_rows[static_cast<size_t>(item)].get() : nullptr;
}

void CCustomListViewModel::SetRowData(int row, const char* data)
{
    if (CCustomListViewRow* r = GetRow(row))
    {
        r->m_hasData = data != nullptr;
        r->m_data = data != nullptr ? data : "";
    }
}

const char* CCustomListViewModel::GetRowData(int row) const
{
    const CCustomListViewRow* r = GetRow(row);
    return r != nullptr && r->m_hasData ? r->m_data.c_str() : nullptr;
}

bool CCustomListViewModel::IsRowSelected(int row) const
{
    const CCustomListViewRow* r = GetRow(row);
    return r != nullptr && r->m_selected;
}

bool CCustomListViewModel::IsRowReadOnly(int row) const
{
    const CCustomListViewRow* r = GetRow(row);
    return r == nullptr || r->m_readOnly;
}

bool CCustomListViewModel::IsRowMovable(int row) const
{
    const CCustomListViewRow* r = GetRow(row);
    return r != nullptr && r->m_movable;
}

void CCustomListViewModel::SetCellSliderValue(int row, int column, double fraction)
{
    CCustomListViewCell* cell = GetSubItem(row, column, true);
    const CCustomListViewColumn* c = GetColumn(column);
    if (cell == nullptr || c == nullptr)
        return;
    double v = fraction > 0.0 ? fraction : 0.0;
    if (v > 1.0)
        v = 1.0;
    cell->m_sliderValue = c->m_sliderMin + static_cast<std::int32_t>(std::lround(v * (c->m_sliderMax - c->m_sliderMin)));
}

int CCustomListViewModel::GetSelectedCount() const
{
    int count = 0;
    for (int s = 0; s < GetShownCount(); ++s)
        if (IsRowSelected(s))
            ++count;
    return count;
}

// --- Cells --------------------------------------------------------------------------------

CCustomListViewCell* CCustomListViewModel::FindSubItem(int row, int column) const
{
    const CCustomListViewRow* r = GetRow(row);
    return r != nullptr && GetColumn(column) != nullptr ? r->Cell(column) : nullptr;
}

CCustomListViewCell* CCustomListViewModel::GetSubItem(int row, int column, bool create)
{
    CCustomListViewRow* r = GetRow(row);
    if (r == nullptr || GetColumn(column) == nullptr)
        return nullptr;
    if (CCustomListViewCell* cell = r->Cell(column); cell != nullptr || !create)
        return cell;
    if (static_cast<int>(r->m_cells.size()) <= column)
        r->m_cells.resize(static_cast<size_t>(column) + 1);
    r->m_cells[static_cast<size_t>(column)] = std::make_unique<CCustomListViewCell>(this);
    return r->m_cells[static_cast<size_t>(column)].get();
}

bool CCustomListViewModel::SetCellText(int row, int column, const juce::String& text, bool notify)
{
    const CCustomListViewColumn* c = GetColumn(column);
    if (row < 0 || row >= GetShownCount() || c == nullptr || c->m_rowNumberColumn)
        return false;
    CCustomListViewCell* cell = GetSubItem(row, column, true);
    if (cell == nullptr)
        return false;
    if (!(cell->m_text.isNotEmpty() && cell->m_text == text))
    {
        cell->SetText(text);
        cell->m_dropdownSuppressed = 0;
    }
    if (notify)
    {
        const std::string newText = text.toStdString();
        TListViewNotification n;
        n.code = 7;
        n.row = row;
        n.column = column;
        n.newText = text.isEmpty() ? nullptr : newText.c_str();
        n.rowData = GetRowData(row);
        Notify(n);
    }
    return true;
}

juce::String CCustomListViewModel::GetItemText(int row, int column) const
{
    const CCustomListViewCell* cell = FindSubItem(row, column);
    return cell != nullptr ? cell->m_text : juce::String();
}

juce::String CCustomListViewModel::GetCellDisplayText(int row, int column) const
{
    const CCustomListViewCell* cell = FindSubItem(row, column);
    return cell != nullptr ? cell->GetDisplayText() : juce::String();
}

void CCustomListViewModel::SetCellValue(int row, int column, int value)
{
    if (CCustomListViewCell* cell = GetSubItem(row, column, true))
        cell->m_value = static_cast<std::uint8_t>(value);
}

int CCustomListViewModel::GetCellFlag(int row, int column) const
{
    const CCustomListViewCell* cell = FindSubItem(row, column);
    return cell != nullptr ? cell->m_value : 0;
}

int CCustomListViewModel::GetSliderValue(int row, int column) const
{
    const CCustomListViewColumn* c = GetColumn(column);
    if (c == nullptr)
        return 0;
    const CCustomListViewCell* cell = FindSubItem(row, column);
    if (cell == nullptr)
        return c->m_sliderMin;
    return std::max(std::min(cell->m_sliderValue, c->m_sliderMax), c->m_sliderMin);
}

void CCustomListViewModel::SetRingValue(int row, int column, double value)
{
    if (CCustomListViewCell* cell = GetSubItem(row, column, true))
        cell->m_ringValue = std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
}

double CCustomListViewModel::GetRingValue(int row, int column) const
{
    const CCustomListViewCell* cell = FindSubItem(row, column);
    return cell != nullptr ? std::clamp(cell->m_ringValue, 0.0, 1.0) : 0.0;
}

bool CCustomListViewModel::AddDropdownChoice(int row, int column, const juce::String& text, std::uint64_t value)
{
    if (GetColumnKind(column) != kListDropdown || GetColumn(column) == nullptr)
        return false;
    CCustomListViewCell* cell = GetSubItem(row, column, true);
    if (cell == nullptr)
        return false;
    cell->m_choices.push_back({text, value, false});
    return true;
}

int CCustomListViewModel::GetChosenValue(int row, int column) const
{
    const CCustomListViewCell* cell = FindSubItem(row, column);
    return cell != nullptr && GetColumnKind(column) == kListDropdown ? cell->m_chosenValue : -1;
}

// --- Selection ----------------------------------------------------------------------------

void CCustomListViewModel::ClearSelection(bool rows, bool column)
{
    if (rows)
    {
        m_activeRow = -1;
        ReportActiveRowChanged();
        for (auto& r : m_rows)
            r->m_selected = false;
    }
    if (column)
        m_activeColumn = -1;
}

void CCustomListViewModel::SelectRow(int item, bool clearOthers)
{
    const juce::ScopedLock guard(m_lock);
    if (item >= 0 && clearOthers)
        ClearSelection(true, true);
    if (item < 0)
    {
        for (auto& r : m_rows)
            r->m_selected = true;
    }
    else if (CCustomListViewRow* r = GetRowByItem(item))
    {
        r->m_selected = true;
    }
}

void CCustomListViewModel::SetCurrentRow(int row)
{
    m_activeRow = row;
    ReportActiveRowChanged();
}

// --- Sorting and the clipboard ------------------------------------------------------------

int CCustomListViewModel::CompareRows(const CCustomListViewRow* a, const CCustomListViewRow* b, int column, int kind) const
{
    const CCustomListViewCell* cellA = a != nullptr ? a->Cell(column) : nullptr;
    const CCustomListViewCell* cellB = b != nullptr ? b->Cell(column) : nullptr;
    const juce::String textA = cellA != nullptr ? cellA->m_text : juce::String();
    const juce::String textB = cellB != nullptr ? cellB->m_text : juce::String();
    if (kind == kListNumber)
    {
        const double numberA = textA.getDoubleValue();
        const double numberB = textB.getDoubleValue();
        return numberA > numberB ? 1 : (numberA < numberB ? -1 : 0);
    }
    if (textA.isEmpty() || textB.isEmpty())
        return textA.isEmpty() ? (textB.isEmpty() ? 0 : -1) : 1;
    return textA.compareIgnoreCase(textB);
}

bool CCustomListViewModel::SortByColumn(int column)
{
    if (column == -1)
        column = m_lastSortedColumn;
    const CCustomListViewColumn* c = GetColumn(column);
    if (c == nullptr || !c->m_shown)
        return false;
    {
        const juce::ScopedLock guard(m_lock);
        if (m_rows.empty())
            return false;
        const bool descending = c->m_sortDirection == 2;
        for (auto& r : m_rows)
        {
            r->m_sortDescending = descending;
            r->m_sortColumn = column;
            r->m_sortKind = c->m_kind;
        }
        std::stable_sort(m_rows.begin(), m_rows.end(), [&](const auto& a, const auto& b) {
            const int order = CompareRows(a.get(), b.get(), column, c->m_kind);
            return descending ? order > 0 : order < 0;
        });
        RenumberRows();
    }
    // The item order changed: the shown order is rebuilt from the rows' flags.
    RebuildFilter();
    m_activeRow = -1;
    ReportActiveRowChanged();
    for (int s = 0; s < GetShownCount(); ++s)
        if (IsRowSelected(s))
        {
            m_activeRow = s;
            ReportActiveRowChanged();
            break;
        }
    m_lastSortedColumn = column;
    return true;
}

bool CCustomListViewModel::MayChangeActiveCell() const
{
    return IsColumnEnabled(m_activeColumn) && GetRow(m_activeRow) != nullptr && (m_styleFlags & kStyleNoCellEdit) == 0 &&
           !IsRowReadOnly(m_activeRow) &&
           (GetColumn(m_activeColumn)->m_editable || IsColumnEditable(m_activeRow, m_activeColumn));
}

bool CCustomListViewModel::CopySelectionToClipboard()
{
    const juce::String text = GetItemText(m_activeRow, m_activeColumn);
    if (text.isEmpty() || !m_clipboard.put)
        return false;
    m_clipboard.put(text);
    return true;
}

void CCustomListViewModel::CutToClipboard()
{
    CopySelectionToClipboard();
    if (MayChangeActiveCell())
        SetCellText(m_activeRow, m_activeColumn, juce::String(), true);
}

void CCustomListViewModel::PasteFromClipboard()
{
    if (!m_clipboard.get)
        return;
    const juce::String text = m_clipboard.get();
    if (text.isNotEmpty() && MayChangeActiveCell())
        SetCellText(m_activeRow, m_activeColumn, text, true);
}

// --- Filter -------------------------------------------------------------------------------

void CCustomListViewModel::SetFilterText(const juce::String& newText)
{
    const juce::String text = newText.trim();
    if (!text.equalsIgnoreCase(m_filterText))
        ClearSelection(true, true);
    if (text.isEmpty())
    {
        m_shownOrder.clear();
        m_topRow = 0;
        m_filterText.clear();
        for (auto& r : m_rows)
            r->m_filteredOut = false;
        return;
    }
    if (text == m_filterText)
        return;
    m_shownOrder.clear();
    m_filterText = text;
    m_terms.SetText(text);
    m_topRow = 0;
    for (size_t i = 0; i < m_rows.size(); ++i)
    {
        MatchRow(*m_rows[i]);
        if (!m_rows[i]->m_filteredOut)
            m_shownOrder.push_back(static_cast<std::int32_t>(i));
    }
}

void CCustomListViewModel::MatchRow(CCustomListViewRow& row)
{
    if (m_filterText.isEmpty())
    {
        row.m_filteredOut = false;
        return;
    }
    row.m_filteredOut = true;
    for (size_t c = 0; c < row.m_cells.size(); ++c)
    {
        const CCustomListViewColumn* column = GetColumn(static_cast<int>(c));
        CCustomListViewCell* cell = row.m_cells[c].get();
        if (column == nullptr || !column->m_shown || column->m_excludedFromFilter || cell == nullptr)
            continue;
        if (column->m_kind != kListText && column->m_kind != kListDropdown && column->m_kind != kListNumber)
            continue;
        cell->m_matchStart = cell->m_matchLength = -1;
        juce::Array<int> starts, lengths;
        if (m_terms.Matches(cell->GetDisplayText(), &starts, &lengths, true))
        {
            row.m_filteredOut = false;
            if (m_highlightMatches && !starts.isEmpty())
            {
                cell->m_matchStart = starts[0];
                cell->m_matchLength = lengths[0];
            }
        }
    }
}

void CCustomListViewModel::ReapplyFilter()
{
    m_shownOrder.clear();
    for (size_t i = 0; i < m_rows.size(); ++i)
    {
        MatchRow(*m_rows[i]);
        if (m_filterText.isNotEmpty() && !m_rows[i]->m_filteredOut)
            m_shownOrder.push_back(static_cast<std::int32_t>(i));
    }
}

void CCustomListViewModel::RebuildFilter()
{
    m_shownOrder.clear();
    if (m_filterText.isEmpty())
        return;
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (!m_rows[i]->m_filteredOut)
            m_shownOrder.push_back(static_cast<std::int32_t>(i));
}

int CCustomListViewModel::RowToItemIndex(int row) const
{
    if (m_filterText.isEmpty())
        return row >= 0 && row < GetRowCount() ? row : -1;
    return row >= 0 && row < static_cast<int>(m_shownOrder.size()) ? m_shownOrder[static_cast<size_t>(row)] : -1;
}

int CCustomListViewModel::ItemToShownRow(int item) const
{
    if (m_filterText.isEmpty())
        return item >= 0 && item < GetRowCount() ? item : -1;
    const auto at = std::find(m_shownOrder.begin(), m_shownOrder.end(), item);
    return at == m_shownOrder.end() ? -1 : static_cast<int>(at - m_shownOrder.begin());
}

int CCustomListViewModel::GetShownCount() const
{
    return m_filterText.isEmpty() ? GetRowCount() : static_cast<int>(m_shownOrder.size());
}

// --- Geometry -----------------------------------------------------------------------------

int CCustomListViewModel::GetHeaderHeight() const
{
    return (m_styleFlags & kStyleNoHeader) != 0 ? 0 : m_layout.headerHeight;
}

TListRect CCustomListViewModel::GetContentRect() const
{
    TListRect r = m_layout.bounds;
    if (m_layout.verticalBar)
        r.right -= m_layout.verticalBarWidth;
    if (m_layout.horizontalBar)
        r.bottom -= m_layout.horizontalBarHeight;
    return {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
}

int CCustomListViewModel::GetVisibleRowCount() const
{
    const int pitch = GetRowPitch();
    if (pitch < 1)
        return 0;
    const TListRect content = GetContentRect();
    const int height = content.bottom - content.top + 1;
    return std::max(0, (height - GetHeaderHeight() - 1) / pitch);
}

int CCustomListViewModel::GetMaxTopRow() const
{
    return std::max(GetShownCount() - GetVisibleRowCount(), 0);
}

bool CCustomListViewModel::IsRowShown(int row) const
{
    if (row < 0 || row >= GetShownCount())
        return false;
    const int visible = GetVisibleRowCount();
    return GetShownCount() <= visible || (row >= m_topRow && row <= m_topRow + visible - 1);
}

void CCustomListViewModel::SetTopRow(int row)
{
    m_topRow = std::clamp(row, 0, GetMaxTopRow());
}

void CCustomListViewModel::EnsureRowVisible(int row, int mode)
{
    const int visible = GetVisibleRowCount();
    if (row < 0 || row >= GetShownCount() || GetShownCount() <= visible || IsRowShown(row))
        return;
    const int top = mode == 0 ? row : (mode == 2 ? row - visible + 1 : row - visible / 2);
    SetTopRow(top);
}

bool CCustomListViewModel::GetRowRect(int row, TListRect& rect) const
{
    const int header = GetHeaderHeight();
    if (row < -1 || (row == -1 && header <= 0))
        return false;
    const TListRect& l = m_layout.bounds;
    const int pitch = GetRowPitch();
    rect.left = l.left + 1;
    rect.right = l.right - 1;
    if (row == -1)
    {
        rect.top = l.top + 1;
        rect.bottom = l.top + header;
        return true;
    }
    if (m_layout.verticalBar)
        rect.right -= m_layout.verticalBarWidth;
    if ((m_styleFlags & kStyleRowsAtBottom) != 0 && GetVisibleRowCount() >= GetShownCount() && row < GetShownCount())
    {
        rect.top = l.bottom - (l.top + 1 + (GetShownCount() - row) * pitch + header + 1);
        rect.bottom = rect.top + pitch - 1;
        return true;
    }
    rect.top = row * pitch + l.top + 1 + header - m_topRow * pitch;
    rect.bottom = rect.top + pitch - 1;
    return true;
}

bool CCustomListViewModel::GetColumnExtent(int column, int& left, int& right) const
{
    const CCustomListViewColumn* c = GetColumn(column);
    if (c == nullptr || !c->m_shown)
        return false;
    left = 0;
    for (int i = 0; i < column; ++i)
    {
        const CCustomListViewColumn* before = GetColumn(i);
        if (!before->m_shown)
            continue;
        if (before->m_width < 0)
            return false;
        left += before->m_width;
    }
    right = c->m_width > 0 ? left + c->m_width - 1 : left;
    left -= m_horizontalOffset;
    right -= m_horizontalOffset;
    return true;
}

bool CCustomListViewModel::GetCellRect(int row, int column, TListRect& rect) const
{
    const CCustomListViewColumn* c = GetColumn(column);
    if (c == nullptr || !c->m_shown || row < -1)
        return false;
    TListRect r;
    int left = 0, right = 0;
    if (!GetRowRect(row, r) || !GetColumnExtent(column, left, right))
        return false;
    rect = {left, r.top, right, r.bottom};
    return true;
}

TListRect CCustomListViewModel::GetHeaderRect() const
{
    TListRect r = m_layout.bounds;
    r.bottom = r.top + GetHeaderHeight() - 1;
    return r;
}

bool CCustomListViewModel::HitTest(int x, int y, int& row, int& column) const
{
    row = column = -2;
    const int pitch = GetRowPitch();
    if (pitch <= 0 || y < 0)
        return false;
    const int header = GetHeaderHeight();
    if (y < header)
        row = -1;
    else if ((m_styleFlags & kStyleRowsAtBottom) != 0)
    {
        for (int s = 0; s < GetShownCount(); ++s)
        {
            TListRect r;
            if (GetRowRect(s, r) && y >= r.top && y <= r.bottom)
            {
                row = s;
                break;
            }
        }
    }
    else
        row = (y - header) / pitch + m_topRow;
    if (row < -1 || row >= GetShownCount())
        return false;
    column = -1;
    for (int c = 0; c < GetColumnCount(); ++c)
    {
        int left = 0, right = 0;
        if (GetColumnExtent(c, left, right) && x >= left && x <= right)
        {
            column = c;
            return true;
        }
    }
    return false;
}

int CCustomListViewModel::HitTestHeaderColumn(int x, int y) const
{
    if (!GetHeaderRect().Contains(x, y))
        return -1;
    for (int c = 0; c < GetColumnCount(); ++c)
    {
        int left = 0, right = 0;
        if (GetColumnExtent(c, left, right) && x >= left && x <= right)
            return c;
    }
    return -1;
}

void CCustomListViewModel::FitColumnsToWidth()
{
    m_horizontalOffset = 0;
    int weightSum = 0;
    for (const auto& c : m_columns)
        if (c->m_shown && c->m_stretchWeight)
            weightSum += c->m_requestedWidth;
    if (weightSum == 0)
        return;
    const int viewWidth = m_layout.bounds.right - m_layout.bounds.left + 1;
    const int available = std::max(viewWidth - (m_layout.verticalBar ? m_layout.verticalBarWidth : 0) - 2,
                                   m_layout.minimumStretchWidth);
    if (available <= 0)
        return;
    const auto isImageKind = [](int kind) {
        return kind == kListCheckbox || kind == kListTextButton || kind == kListImageButton || kind == kListImage ||
               kind == kListRing;
    };
    int fixed = 0;
    long long total = 0;
    for (const auto& c : m_columns)
    {
        if (!c->m_shown)
            continue;
        if (!c->m_stretches || isImageKind(c->m_kind))
            fixed += c->m_width;
        else
            total += std::abs(c->m_requestedWidth);
    }
    if (total == 0)
        return;
    const double factor = std::max(static_cast<double>(available - fixed) / static_cast<double>(total), 0.0);
    for (auto& c : m_columns)
        if (c->m_shown && c->m_stretches && !isImageKind(c->m_kind))
            c->m_width = std::max(static_cast<int>(std::abs(c->m_requestedWidth) * factor), m_layout.minimumColumnWidth);
    for (;;)
    {
        if (GetTotalColumnWidth() + 1 >= available)
            break;
        bool added = false;
        for (auto& c : m_columns)
        {
            if (!c->m_shown || !c->m_stretches)
                continue;
            if (GetTotalColumnWidth() + 1 >= available)
                break;
            ++c->m_width;
            added = true;
        }
        if (!added)
            break;
    }
}
