// Keys, the mouse, drags, cell editing and drop-down cells of the custom list view.
#include "listview/CCustomListView.h"

#include "menus/DropdownChoiceList.h"
#include "menus/VyoPopupMenu.h"

#include "fileutil/Log.h"
#include "skin/GuiScrollbar.h"
#include "text/GuiTextHelpers.h"
#include "utilities/LanguageStrings.h"

#define LV_VERBOSE(...)                                                                                                \
    do                                                                                                                 \
    {                                                                                                                  \
        if (CCustomListView::s_verboseLogging)                                                                         \
            LogFmtA(__VA_ARGS__);                                                                                      \
    } while (false)

namespace
{
juce::Rectangle<int> ToJuce(const TListRect& r)
{
    return {r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1};
}

class CellEditorTextEditor : public juce::TextEditor
{
public:
    CellEditorTextEditor(const juce::String& name, CCustomListView& view) : juce::TextEditor(name), m_view(view) {}
    bool keyPressed(const juce::KeyPress& key) override
    {
        const int code = key.getKeyCode();
        if (code == juce::KeyPress::downKey || code == juce::KeyPress::upKey || code == juce::KeyPress::tabKey)
        {
            m_view.OnKeyDown(key);
            return true;
        }
        return juce::TextEditor::keyPressed(key);
    }

private:
    CCustomListView& m_view;
};
}

CCustomListView::CellEditorLabel::CellEditorLabel(CCustomListView& view, const juce::String& text)
    : juce::Label("listview cell editor", text), m_view(view)
{
}

juce::TextEditor* CCustomListView::CellEditorLabel::createEditorComponent()
{
    auto* editor = new CellEditorTextEditor(getName(), m_view);
    editor->setPasswordCharacter(0);
    return editor;
}

// The view reads the editor's text before the editor goes, so Return commits
// what was typed and Escape drops it.
void CCustomListView::CellEditorLabel::textEditorReturnKeyPressed(juce::TextEditor&)
{
    setVisible(false);
    m_view.TerminateEditProcess(true, false);
}

void CCustomListView::CellEditorLabel::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    setVisible(false);
    m_view.TerminateEditProcess(false, false);
}

juce::Label* CCustomListView::GetEditor() const
{
    return m_editor.get();
}

bool CCustomListView::IsCellEnabled(int row, int column) const
{
    const CCustomListViewRow* r = GetRow(row);
    if (r == nullptr || r->m_disabled || !IsColumnEnabled(column))
        return false;
    const CCustomListViewCell* cell = FindSubItem(row, column);
    return cell == nullptr || cell->m_enabled;
}

// --- Dispatch -------------------------------------------------------------------------------

bool CCustomListView::OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent&)
{
    switch (code)
    {
    case kGuiMouseMove:
        return !IsCaptureHeldElsewhere() && OnMouseMove(point.x, point.y, keyFlags);
    case kGuiMouseLeftUp:
        return !IsCaptureHeldElsewhere() && OnLeftButtonUp(point.x, point.y, keyFlags);
    case kGuiMouseExit:
        OnMouseMove(point.x, point.y, keyFlags);
        setMouseCursor(juce::MouseCursor::NormalCursor);
        return true;
    case kGuiMouseLeftDown:
        return OnLeftButtonDown(point.x, point.y, keyFlags);
    case kGuiMouseLeftDoubleClick:
        return OnLeftButtonDblClk(point.x, point.y, keyFlags);
    case kGuiMouseRightDown:
        return OnRightButtonDown(point.x, point.y, keyFlags);
    case kGuiMouseRightUp:
        return OnRightButtonUp(point.x, point.y, keyFlags);
    default:
        return false;
    }
}

bool CCustomListView::HandleKey(bool up, int keyCode, int keyFlags, int reserved, const juce::KeyPress& key)
{
    if (KYRGuiObject::HandleKey(up, keyCode, keyFlags, reserved, key) || up)
        return false;
    if (OnKeyDown(key))
        return true;
    const juce::juce_wchar c = key.getTextCharacter();
    const bool ctrl = key.getModifiers().isCtrlDown();
    if (key.getKeyCode() == juce::KeyPress::returnKey)
        return false;
    if (c != 0 || ctrl)
        return OnChar(c != 0 ? c : static_cast<juce::juce_wchar>(key.getKeyCode()), ctrl);
    return false;
}

// --- Keys -------------------------------------------------------------------------------------

bool CCustomListView::OnKeyDown(const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    LV_VERBOSE("Entered CCustomListView::OnKeyDown, keyCode %u", static_cast<unsigned>(code));
    const bool ctrl = key.getModifiers().isCtrlDown();
    const bool shift = key.getModifiers().isShiftDown();
    const bool movable = (m_styleFlags & kStyleRowsMovable) != 0;
    const bool barShown = m_vbar != nullptr && m_vbar->IsShown();
    if (code == juce::KeyPress::tabKey)
    {
        if (shift)
            DecrementActiveColumn(true);
        else
            IncrementActiveColumn(true);
        if (m_editing)
            sendActionMessage("advance edit cell");
    }
    else if (code == juce::KeyPress::downKey)
    {
        if (ctrl && movable)
            MoveSelection(1);
        else
        {
            const int item = RowToItemIndex(GetActiveRow());
            if (item >= 0 && item < GetRowCount() - 1 && IsRowSelected(GetActiveRow()))
                IncrementActiveRow();
            if (m_editing)
                sendActionMessage("advance edit cell");
        }
    }
    else if (code == juce::KeyPress::upKey)
    {
        if (ctrl && movable)
            MoveSelection(-1);
        else
        {
            DecrementActiveRow();
            if (m_editing)
                sendActionMessage("advance edit cell");
        }
    }
    else if (code == juce::KeyPress::leftKey)
        DecrementActiveColumn(false);
    else if (code == juce::KeyPress::rightKey)
        IncrementActiveColumn(false);
    else if (code == juce::KeyPress::deleteKey)
    {
        if (!m_deleteKeyDisabled)
            DeleteSelection(), RefreshLayout();
    }
    else if (code == juce::KeyPress::insertKey)
    {
        if (!m_insertKeyDisabled)
            AddNewRow(true, true), RefreshLayout();
    }
    else if (code == juce::KeyPress::pageUpKey || code == juce::KeyPress::pageDownKey)
    {
        if (barShown)
        {
            const int step = std::max(1, GetVisibleRowCount() - 1);
            const int top = code == juce::KeyPress::pageUpKey ? std::max(GetTopRow() - step, 0)
                                                              : std::min(GetTopRow() + step, GetMaxTopRow());
            SetTopRowAndBar(top);
            SetActiveCell(GetTopRow(), std::max(GetActiveColumn(), 0), true);
        }
    }
    else if (code == juce::KeyPress::homeKey)
    {
        SetTopRowAndBar(0);
        SetActiveCell(0, std::max(GetActiveColumn(), 0), true);
    }
    else if (code == juce::KeyPress::endKey)
    {
        if (barShown)
        {
            SetTopRowAndBar(GetMaxTopRow());
            if (GetShownCount() > 0)
                SetActiveCell(GetShownCount() - 1, std::max(GetActiveColumn(), 0), true);
        }
    }
    else
    {
        if (code == juce::KeyPress::returnKey)
            EditActiveCell(nullptr);
        LV_VERBOSE("Leaving CCustomListView::OnKeyDown");
        return false;
    }
    Repaint();
    return true;
}

bool CCustomListView::OnChar(juce::juce_wchar character, bool ctrl)
{
    LV_VERBOSE("Entered CCustomListView::OnChar");
    if (ctrl)
    {
        // A handled clipboard key is not typed into the cell.
        if (character == 3 || character == 'C' || character == 'c')
        {
            CopySelectionToClipboard();
            return true;
        }
        if (character == 24 || character == 'X' || character == 'x')
        {
            CutToClipboard();
            Repaint();
            return true;
        }
        if (character == 22 || character == 'V' || character == 'v')
        {
            PasteFromClipboard();
            Repaint();
            return true;
        }
        return true;
    }
    static const juce::String kTyped(" $%'-_@~`!()^#&+,;=[].:\\");
    const bool typed = juce::CharacterFunctions::isLetterOrDigit(character) || kTyped.containsChar(character);
    if (typed)
    {
        const juce::String text = juce::String::charToString(character);
        EditActiveCell(&text);
        LV_VERBOSE("Leaving CCustomListView::OnChar; bIsTypedChar true");
        return true;
    }
    if (character == 13)
        EditActiveCell(nullptr);
    LV_VERBOSE("Leaving CCustomListView::OnChar");
    return true;
}

// --- Active cell ---------------------------------------------------------------------------

bool CCustomListView::ColumnTakesActiveCell(int column) const
{
    const CCustomListViewColumn* c = GetColumn(column);
    return c != nullptr && c->m_editable && c->m_shown;
}

void CCustomListView::IncrementActiveColumn(bool wrap)
{
    LV_VERBOSE("Entered CCustomListView::IncrementActiveColumn");
    if ((m_styleFlags & kStyleRowMode) != 0)
    {
        if (GetActiveRow() < GetShownCount() - 1)
            IncrementActiveRow();
        else if (wrap && (m_styleFlags & kStyleTabAppends) != 0)
            AddNewRow(true, true), RefreshLayout();
        return;
    }
    for (int c = GetActiveColumn() + 1; c < GetColumnCount(); ++c)
        if (ColumnTakesActiveCell(c))
        {
            SetActiveColumn(c);
            Repaint();
            int left = 0, right = 0;
            const int areaRight = GetWidth() - (m_layout.verticalBar ? m_layout.verticalBarWidth : 0) - 1;
            if (GetColumnExtent(c, left, right) && right > areaRight && (m_styleFlags & kStyleNoHorizontalScroll) == 0)
                SetHorizontalOffset(m_horizontalOffset + right - areaRight);
            return;
        }
    if (wrap && GetActiveRow() == GetShownCount() - 1 && (m_styleFlags & kStyleTabAppends) != 0)
    {
        AddNewRow(true, true);
        RefreshLayout();
    }
    LV_VERBOSE("Leaving CCustomListView::IncrementActiveColumn");
}

void CCustomListView::DecrementActiveColumn(bool wrap)
{
    bool any = false;
    for (int c = 0; c < GetColumnCount(); ++c)
        any = any || (GetColumn(c)->m_editable);
    if (GetActiveColumn() == -1 || GetColumnCount() == 0 || !any)
        return;
    LV_VERBOSE("Entered CCustomListView::DecrementActiveColumn");
    if ((m_styleFlags & kStyleRowMode) != 0)
    {
        if (GetActiveRow() > 0)
            DecrementActiveRow();
        return;
    }
    const int start = GetActiveColumn();
    int c = start;
    bool wrapped = false;
    for (;;)
    {
        --c;
        if (c < 0)
        {
            if (wrap)
            {
                if (GetActiveRow() <= 0)
                    break;
                wrapped = true;
            }
            c = GetColumnCount() - 1;
        }
        if (c == start)
            break;
        if (ColumnTakesActiveCell(c))
        {
            SetActiveColumn(c);
            Repaint();
            int left = 0, right = 0;
            if (GetColumnExtent(c, left, right) && left < 0 && (m_styleFlags & kStyleNoHorizontalScroll) == 0)
                SetHorizontalOffset(std::max(0, m_horizontalOffset + left));
            if (wrapped)
                DecrementActiveRow();
            break;
        }
    }
    LV_VERBOSE("Leaving CCustomListView::DecrementActiveColumn");
}

void CCustomListView::IncrementActiveRow()
{
    LV_VERBOSE("Entered CCustomListView::IncrementActiveRow");
    const int item = RowToItemIndex(GetActiveRow());
    if (item >= 0 && item < GetRowCount() - 1)
    {
        const int column = GetActiveColumn();
        ClearSelection(true, false);
        const int next = GetActiveRow() + 1 < GetShownCount() ? GetActiveRow() + 1 : GetActiveRow();
        SetCurrentRow(next);
        SelectRow(RowToItemIndex(next), false);
        SetActiveCell(next, column, false);
        if (next >= GetTopRow() + GetVisibleRowCount())
            SetTopRowAndBar(GetTopRow() + 1);
        if (m_style.callbacks.activeRowChanged != nullptr)
            m_style.callbacks.activeRowChanged(m_style.callbacks.activeRowChangedUser);
        Repaint();
    }
    LV_VERBOSE("Leaving CCustomListView::IncrementActiveRow");
}

void CCustomListView::DecrementActiveRow()
{
    LV_VERBOSE("Entered CCustomListView::DecrementActiveRow");
    const int item = RowToItemIndex(GetActiveRow());
    if (item > 0 && GetActiveRow() > 0 && IsRowSelected(GetActiveRow()))
    {
        const int column = GetActiveColumn();
        ClearSelection(true, false);
        const int prev = GetActiveRow() - 1;
        SetCurrentRow(prev);
        SelectRow(RowToItemIndex(prev), false);
        SetActiveCell(prev, column, false);
        if (prev < GetTopRow())
            SetTopRowAndBar(GetTopRow() - 1);
        if (m_style.callbacks.activeRowChanged != nullptr)
            m_style.callbacks.activeRowChanged(m_style.callbacks.activeRowChangedUser);
        Repaint();
    }
    LV_VERBOSE("Leaving CCustomListView::DecrementActiveRow");
}

void CCustomListView::SetActiveCell(int row, int column, bool notify)
{
    if (row < 0 || row >= GetShownCount() || column < 0 || column >= GetColumnCount())
        return;
    ClearSelection(true, true);
    SetCurrentRow(row);
    SelectRow(RowToItemIndex(row), false);
    m_editColumn = column;
    if (column == 0)
    {
        SetActiveColumn(1);
        DecrementActiveColumn(false);
    }
    else
    {
        SetActiveColumn(column - 1);
        IncrementActiveColumn(false);
    }
    Repaint();
    if (notify && m_style.callbacks.activeRowChanged != nullptr)
        m_style.callbacks.activeRowChanged(m_style.callbacks.activeRowChangedUser);
}

void CCustomListView::OnActiveRowChanged()
{
    if (m_style.callbacks.selection == nullptr)
        return;
    bool up = false, down = false;
    const CCustomListViewRow* r = GetRow(GetActiveRow());
    int lastFilled = -1;
    for (int i = 0; i < GetRowCount(); ++i)
    {
        const CCustomListViewRow* row = GetRowByItem(i);
        for (int c = 0; c < static_cast<int>(row->m_cells.size()); ++c)
            if (row->m_cells[static_cast<size_t>(c)] && !GetColumn(c)->m_rowNumberColumn &&
                row->m_cells[static_cast<size_t>(c)]->m_text.isNotEmpty())
                lastFilled = i;
    }
    const int a = GetActiveRow();
    if (GetFilterText().isEmpty() && r != nullptr && r->m_movable && a <= lastFilled)
    {
        const auto data = [this](int row) { return GetRowData(row) != nullptr ? GetRowData(row) : ""; };
        up = a > 0 && IsRowMovable(a - 1) && (!m_rowGroup || m_rowGroup(data(a - 1), data(a)));
        down = a < GetShownCount() - 1 && a < lastFilled && IsRowMovable(a + 1) &&
               (!m_rowGroup || m_rowGroup(data(a), data(a + 1)));
    }
    m_style.callbacks.selection(m_style.callbacks.selectionUser, up, down);
}

// --- Mouse --------------------------------------------------------------------------------------

bool CCustomListView::OnLeftButtonDown(int x, int y, int flags)
{
    TerminateEditProcess(true, true);
    LV_VERBOSE("Entered CCustomListView::OnLeftButtonDown");
    m_knobDrag = m_knobFine = false;
    m_downRow = m_downColumn = m_upRow = m_upColumn = -2;
    m_downPoint = {x, y};
    m_lastDragY = y;
    m_dragStartY = y;
    m_leftDown = true;
    m_pressedHeaderLeft = false;
    HitTest(x, y, m_downRow, m_downColumn);
    const TListRect area = GetContentRect();
    const bool multi = (m_styleFlags & kStyleMultiSelect) != 0;
    const bool shift = (flags & kGuiKeyShift) != 0, ctrl = (flags & kGuiKeyCtrl) != 0;
    if (x < area.right - 1 && y < GetHeaderHeight() && (m_styleFlags & kStyleNoHeader) == 0)
    {
        int considered = 0;
        int lastVisible = -1;
        for (int c = 0; c <= GetColumnCount(); ++c)
        {
            const bool end = c == GetColumnCount();
            int left = 0, right = 0;
            if (!end && !GetColumnExtent(c, left, right))
                continue;
            int edge = left;
            if (end)
            {
                if (lastVisible < 0 || (m_headerSeparator != nullptr && !m_style.headerEndPiece))
                    break;
                int l2 = 0, r2 = 0;
                GetColumnExtent(lastVisible, l2, r2);
                edge = r2 + 1;
            }
            if (++considered >= 2 && std::abs(x - edge) <= 6 && lastVisible >= 0)
            {
                if ((m_styleFlags & kStyleNoColumnResize) == 0)
                {
                    m_resizeColumn = lastVisible;
                    m_resizeMode = true;
                    Repaint();
                    LV_VERBOSE("Leaving CCustomListView::OnLeftButtonDown, m_bResizeMode true");
                    return true;
                }
            }
            if (!end)
                lastVisible = c;
        }
        for (int c = 0; c < GetColumnCount(); ++c)
        {
            int left = 0, right = 0;
            if (GetColumnExtent(c, left, right) && x >= left && x <= right)
            {
                if (GetColumn(c)->m_sortable)
                {
                    GetColumn(c)->m_headerPressed = true;
                    Repaint();
                    LV_VERBOSE("Leaving CCustomListView::OnLeftButtonDown, column %d title pressed", c);
                }
                return true;
            }
        }
        return true;
    }
    if (x >= area.left && x <= area.right && y >= GetHeaderHeight() && m_downRow >= 0)
    {
        const int row = m_downRow;
        const CCustomListViewRow* r = GetRow(row);
        if (r != nullptr && !r->m_disabled)
        {
            if (!r->m_selected && !(multi && (shift || ctrl)))
                ClearSelection(true, false);
            if (multi && shift && IsRowSelected(GetActiveRow()))
            {
                const int from = std::clamp(std::min(GetActiveRow(), row), 0, GetShownCount() - 1);
                const int to = std::clamp(std::max(GetActiveRow(), row), 0, GetShownCount() - 1);
                for (int s = from; s <= to; ++s)
                    if (!GetRow(s)->m_filteredOut)
                        SelectRow(RowToItemIndex(s), false);
            }
            else if (multi && ctrl && r->m_selected)
                GetRow(row)->m_selected = false;
            else
            {
                SetCurrentRow(row);
                SelectRow(RowToItemIndex(row), false);
            }
            if (m_style.callbacks.activeRowChanged != nullptr)
                m_style.callbacks.activeRowChanged(m_style.callbacks.activeRowChangedUser);
            Repaint();
        }
        SetActiveColumn(-1);
        int left = 0, right = 0;
        if (m_downColumn >= 0 && GetColumnExtent(m_downColumn, left, right) && x >= left && x <= right)
        {
            SetActiveColumn(m_downColumn);
            const CCustomListViewColumn* c = GetColumn(m_downColumn);
            const bool enabled = IsCellEnabled(row, m_downColumn);
            if (c->m_kind == kListSlider && enabled)
            {
                TListRect thumb;
                int value = 0;
                if (GetSliderThumbRect(row, m_downColumn, thumb) && thumb.Contains(x, y))
                {
                    m_thumbDrag = true;
                    m_thumbDownValue = GetSliderValue(row, m_downColumn);
                }
                else if (SliderValueFromPoint(row, m_downColumn, x, value))
                {
                    SetCellValue(row, m_downColumn, value);
                    InvalidateCell(row, m_downColumn);
                    if (m_style.callbacks.sliderValue != nullptr)
                        m_style.callbacks.sliderValue(row, m_downColumn, value, 0, m_style.callbacks.sliderValueUser);
                }
            }
            else if (c->m_kind == kListRing && enabled)
            {
                const CCustomListViewCell* cell = FindSubItem(row, m_downColumn);
                if (cell != nullptr && cell->m_hitRect.left - 2 <= x && x <= cell->m_hitRect.right + 2 &&
                    cell->m_hitRect.top - 2 <= y && y <= cell->m_hitRect.bottom + 2)
                {
                    m_knobDrag = !ctrl;
                    m_knobFine = ctrl;
                    m_knobDownValue = std::clamp(GetRingValue(row, m_downColumn), 0.0, 1.0);
                    m_knobRow = row;
                    m_knobColumn = m_downColumn;
                }
            }
            else if ((c->m_valueDragDirection == 1 || c->m_valueDragDirection == 2) && enabled)
                m_valueDragState = ctrl ? 2 : 1;
        }
    }
    grabKeyboardFocus();
    LV_VERBOSE("Leaving CCustomListView::OnLeftButtonDown");
    return true;
}

double CCustomListView::KnobValueAt(int y) const
{
    const CCustomListViewColumn* c = GetColumn(m_knobColumn);
    const double step = c == nullptr ? 0.0 : (m_knobFine ? c->m_ringFineStep : c->m_ringStep);
    return std::clamp(m_knobDownValue + (m_downPoint.y - y) * step, 0.0, 1.0);
}

void CCustomListView::EndKnobDrag(int y, bool report)
{
    const CCustomListViewColumn* c = GetColumn(m_knobColumn);
    if (report && c != nullptr && IsCellEnabled(m_knobRow, m_knobColumn))
    {
        const double value = KnobValueAt(y);
        if (value != GetRingValue(m_knobRow, m_knobColumn))
        {
            SetRingValue(m_knobRow, m_knobColumn, value);
            InvalidateCell(m_knobRow, m_knobColumn);
        }
        if (m_style.knobValue != nullptr)
            m_style.knobValue(m_style.knobValueUser, m_knobRow, m_knobColumn, value, 0);
    }
    m_knobDrag = m_knobFine = false;
}

bool CCustomListView::OnMouseMove(int x, int y, int flags)
{
    juce::ignoreUnused(flags);
    if (m_valueDragState != 0)
    {
        ValueDrag(x, y, false);
        return true;
    }
    const TListRect area = GetContentRect();
    if (!m_leftDown && !m_resizeMode && (x < 0 || y < 0 || x >= area.right || y >= area.bottom))
    {
        InvalidateCell(m_hover.row, m_hover.column);
        m_hover = {};
        m_lastPoint = {x, y};
        setMouseCursor(juce::MouseCursor::NormalCursor);
        return true;
    }
    const THover old = m_hover;
    if (!m_leftDown)
    {
        int r = -2, c = -2;
        HitTest(x, y, r, c);
        m_hover = {r, c};
    }
    const POINT before = m_lastPoint;
    m_lastPoint = {x, y};
    if (m_style.hoverRowHighlight && m_hover.row != m_lastHoverRow)
    {
        InvalidateRow(m_lastHoverRow);
        InvalidateRow(m_hover.row);
        m_lastHoverRow = m_hover.row;
    }
    if (GetRowCount() > 0)
    {
        if (m_thumbDrag && m_leftDown)
        {
            DragSliderThumb(x, y, m_downRow, m_downColumn);
            return true;
        }
        if (m_knobDrag || m_knobFine)
        {
            const CCustomListViewColumn* c = GetColumn(m_knobColumn);
            if (m_leftDown && c != nullptr && c->m_shown && IsCellEnabled(m_knobRow, m_knobColumn))
            {
                const double value = KnobValueAt(y);
                if (value != GetRingValue(m_knobRow, m_knobColumn))
                {
                    SetRingValue(m_knobRow, m_knobColumn, value);
                    InvalidateCell(m_knobRow, m_knobColumn);
                    if (m_style.knobValue != nullptr)
                        m_style.knobValue(m_style.knobValueUser, m_knobRow, m_knobColumn, value, 1);
                }
                return true;
            }
            m_knobDrag = m_knobFine = false;
        }
    }
    if (old.row == m_hover.row && old.column == m_hover.column)
    {
        const CCustomListViewColumn* c = GetColumn(m_hover.column);
        if (c != nullptr && c->m_hoverByHitRect)
            if (const CCustomListViewCell* cell = FindSubItem(m_hover.row, m_hover.column))
            {
                auto inside = [&](POINT p) {
                    return cell->m_hitRect.left - 2 <= p.x && p.x <= cell->m_hitRect.right + 2 &&
                           cell->m_hitRect.top - 2 <= p.y && p.y <= cell->m_hitRect.bottom + 2;
                };
                if (inside(before) != inside(m_lastPoint))
                    InvalidateCell(m_hover.row, m_hover.column);
            }
    }
    else
    {
        InvalidateCell(old.row, old.column);
        InvalidateCell(m_hover.row, m_hover.column);
        InvalidateCell(m_paintedHover.row, m_paintedHover.column);
    }
    if (m_resizeMode)
    {
        Repaint();
        setMouseCursor(juce::MouseCursor::LeftRightResizeCursor);
        return true;
    }
    if (m_dragging)
        setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
    else if (const CCustomListViewCell* cell = FindSubItem(m_hover.row, m_hover.column);
             cell != nullptr && cell->m_link.isNotEmpty())
        setMouseCursor(juce::MouseCursor::PointingHandCursor);
    else
        setMouseCursor(juce::MouseCursor::NormalCursor);
    if (m_leftDown && !m_dragging)
    {
        bool headerPressed = false;
        for (int c = 0; c < GetColumnCount(); ++c)
            if (GetColumn(c)->m_headerPressed)
            {
                headerPressed = true;
                TListRect r;
                const bool inside = GetCellRect(-1, c, r) && r.Contains(x, y);
                if (inside == m_pressedHeaderLeft)
                {
                    m_pressedHeaderLeft = !inside;
                    Repaint();
                }
            }
        if (!headerPressed && CanStartRowDrag(m_downRow, m_downColumn) && std::abs(y - m_downPoint.y) > kDragHeight &&
            GetRow(m_downRow) != nullptr)
        {
            if (MayReorder(m_downRow) && !m_style.externalDrag)
                StartRowDrag(m_downRow);
            else if (m_style.externalDrag)
                StartExternalDrag();
        }
        return true;
    }
    if (m_dragging)
    {
        DragRowTo(x, y);
        return true;
    }
    if (m_leftDown)
        return true;
    m_resizeHover = false;
    if ((m_styleFlags & (static_cast<std::uint32_t>(kStyleNoHeader) | kStyleNoColumnResize)) == 0 && GetColumnCount() > 0 && y >= 0 &&
        y < GetHeaderHeight())
    {
        int considered = 0;
        for (int c = 0; c < GetColumnCount(); ++c)
        {
            int left = 0, right = 0;
            if (!GetColumnExtent(c, left, right))
                continue;
            if (++considered >= 2 && std::abs(x - left) <= 6)
            {
                m_resizeHover = true;
                setMouseCursor(juce::MouseCursor::LeftRightResizeCursor);
                return true;
            }
        }
    }
    return true;
}

bool CCustomListView::CanStartRowDrag(int row, int column) const
{
    const CCustomListViewColumn* c = GetColumn(column);
    if (row < 0 || c == nullptr)
        return false;
    const int k = c->m_kind;
    return k != kListCheckbox && k != kListDropdown && k != kListSlider && k != kListRing && !c->m_noRowDrag;
}

bool CCustomListView::MayReorder(int row) const
{
    return CanDragRowDown(row) || CanDragRowUp(row);
}

bool CCustomListView::OnLeftButtonUp(int x, int y, int flags)
{
    if (!m_leftDown)
    {
        m_downRow = m_downColumn = -2;
        m_valueDragState = 0;
        m_swallowRelease = false;
        return false;
    }
    m_leftDown = false;
    if (!HitTest(x, y, m_upRow, m_upColumn) && m_upRow < -1)
        m_upRow = m_upColumn = -2;
    m_upPoint = {x, y};
    if (m_swallowRelease)
    {
        m_swallowRelease = false;
        return true;
    }
    Repaint();
    if (m_valueDragState >= 3)
    {
        ValueDrag(x, y, true);
        m_valueDragState = 0;
        return true;
    }
    m_valueDragState = 0;
    if (m_knobDrag || m_knobFine)
    {
        EndKnobDrag(y, true);
        return true;
    }
    const bool multi = (m_styleFlags & kStyleMultiSelect) != 0;
    const bool shift = (flags & kGuiKeyShift) != 0, ctrl = (flags & kGuiKeyCtrl) != 0;
    const CCustomListViewRow* upRow = GetRow(m_upRow);
    if (!m_dragging && !m_resizeMode && upRow != nullptr && !upRow->m_disabled && m_upRow == m_downRow)
    {
        const CCustomListViewColumn* c = GetColumn(m_upColumn);
        const CCustomListViewCell* cell = FindSubItem(m_upRow, m_upColumn);
        const bool keepForDropdown = c != nullptr && c->m_kind == kListDropdown && cell != nullptr &&
                                     cell->m_dropdownSuppressed == 0 && !m_singleRowDropdown;
        const bool keepSelected = (m_styleFlags & kStyleKeepSelectionOnClick) != 0 && upRow->m_selected;
        if (!(multi && (shift || ctrl)) && !keepSelected && !keepForDropdown)
            ClearSelection(true, false);
        if (!(multi && ctrl))
            SelectRow(RowToItemIndex(m_upRow), false);
        if (IsRowSelected(m_upRow))
            SetCurrentRow(m_upRow);
        if (m_style.callbacks.activeRowChanged != nullptr)
            m_style.callbacks.activeRowChanged(m_style.callbacks.activeRowChangedUser);
    }
    if (const CCustomListViewCell* cell = FindSubItem(m_upRow, m_upColumn); cell != nullptr && cell->m_link.isNotEmpty())
    {
        const int k = GetColumnKind(m_upColumn);
        auto inside = [&](POINT p) {
            const TListRect& r = GetColumn(m_upColumn)->m_hoverByHitRect
                                     ? TListRect{cell->m_hitRect.left - 2, cell->m_hitRect.top - 2,
                                                 cell->m_hitRect.right + 2, cell->m_hitRect.bottom + 2}
                                     : cell->m_cellRect;
            return r.Contains(p.x, p.y);
        };
        if ((k == kListText || k == kListTextButton || k == kListImageButton || k == kListImage || k == kListNumber) &&
            inside(m_downPoint) && inside(m_upPoint) && m_upRow == m_downRow && m_upColumn == m_downColumn)
            juce::URL(cell->m_link).launchInDefaultBrowser();
    }
    if (!m_dragging && !m_resizeMode && m_upRow >= 0)
    {
        SetActiveColumn(m_upRow == m_downRow && m_upColumn == m_downColumn ? m_upColumn : -1);
        const int column = m_upColumn;
        const CCustomListViewColumn* c = GetColumn(column);
        const CCustomListViewColumn* leftCol = GetColumn(column - 1);
        const bool leftIsCheckbox = leftCol != nullptr && leftCol->m_kind == kListCheckbox &&
                                    (m_styleFlags & kStyleNoCheckboxNeighbour) == 0;
        if (c != nullptr && GetRow(m_upRow) != nullptr &&
            (c->m_kind == kListCheckbox || c->m_kind == kListDropdown || c->m_kind == kListTextButton ||
             c->m_kind == kListImageButton || leftIsCheckbox))
        {
            TListViewNotification n;
            n.code = 8;
            n.row = m_upRow;
            n.rowData = GetRowData(m_upRow);
            CCustomListViewCell* cell = GetSubItem(m_upRow, column, true);
            int chosen = -1;
            auto insideOf = [](const CCustomListViewCell* ce, POINT p) {
                return ce != nullptr && ce->m_cellRect.Contains(p.x, p.y);
            };
            if (cell != nullptr && cell->m_inert == 0 && m_upRow == m_downRow && column == m_downColumn)
            {
                const bool both = insideOf(cell, m_downPoint) && insideOf(cell, m_upPoint);
                if (IsCellEnabled(m_upRow, column) && both)
                {
                    const CCustomListViewCell* leftCell = FindSubItem(m_upRow, column - 1);
                    if (c->m_kind == kListCheckbox)
                    {
                        ToggleCheckbox(m_upRow, column);
                        chosen = column;
                    }
                    else if (leftIsCheckbox && !c->m_editable && c->m_kind != kListDropdown &&
                             c->m_kind != kListTextButton && c->m_kind != kListImageButton && c->m_kind != kListRing &&
                             IsCellEnabled(m_upRow, column - 1))
                    {
                        juce::ignoreUnused(leftCell);
                        ToggleCheckbox(m_upRow, column - 1);
                        chosen = column - 1;
                    }
                    else if (c->m_kind == kListTextButton || c->m_kind == kListImageButton)
                    {
                        n.code = 11;
                        chosen = column;
                    }
                    else if (c->m_kind == kListDropdown && !cell->m_choices.empty() && cell->m_dropdownSuppressed == 0 &&
                             ShowCellDropdown(m_upRow, column))
                    {
                        if (m_shutDown)
                            return true;
                        n.code = 12;
                        chosen = column;
                    }
                }
            }
            if (chosen >= 0)
            {
                n.column = chosen;
                SendChange(n, chosen);
            }
            InvalidateCell(m_upRow, column);
        }
    }
    if (m_thumbDrag)
    {
        m_thumbDrag = false;
        if (m_style.callbacks.sliderValue != nullptr)
            m_style.callbacks.sliderValue(m_downRow, m_downColumn, GetSliderValue(m_downRow, m_downColumn), 0,
                                          m_style.callbacks.sliderValueUser);
        return true;
    }
    if (m_resizeMode)
    {
        if (CCustomListViewColumn* c = GetColumn(m_resizeColumn))
        {
            SetColumnWidth(m_resizeColumn, std::max(c->m_width + (x - m_downPoint.x), m_layout.minimumColumnWidth));
            if ((m_styleFlags & kStyleResizeStopsStretch) != 0)
                c->m_stretches = false;
            RefreshLayout();
        }
        m_resizeColumn = -1;
        m_resizeMode = false;
        Repaint();
        return true;
    }
    LV_VERBOSE("Button up at %u, %u", static_cast<unsigned>(x), static_cast<unsigned>(y));
    if (m_dragging)
    {
        FinishRowDrag();
        LV_VERBOSE("Finished drag at %u, %u", static_cast<unsigned>(x), static_cast<unsigned>(y));
        return true;
    }
    const TListRect area = GetContentRect();
    if (x >= area.right || (y >= GetHeaderHeight() && (m_styleFlags & kStyleClickEdits) != 0))
    {
        if (!(m_editing && m_editRow == GetActiveRow() && m_editColumn == GetActiveColumn()))
            EditActiveCell(nullptr);
        return true;
    }
    bool cleared = false;
    int pressed = -1;
    for (int c = 0; c < GetColumnCount(); ++c)
        if (GetColumn(c)->m_headerPressed)
        {
            pressed = c;
            GetColumn(c)->m_headerPressed = false;
            cleared = true;
        }
    const int downColumn = HitTestHeaderColumn(m_downPoint.x, m_downPoint.y);
    const int upColumn = HitTestHeaderColumn(x, y);
    if (pressed >= 0 && downColumn == upColumn && upColumn >= 0)
    {
        CCustomListViewColumn* c = GetColumn(upColumn);
        if (c->m_sortable && c->m_shown)
        {
            c->m_sortDirection = c->m_sortDirection == 1 ? 2 : 1;
            SortByColumn(upColumn);
        }
    }
    if (cleared)
        Repaint();
    return true;
}

void CCustomListView::ToggleCheckbox(int row, int column)
{
    SetCellValue(row, column, GetCellFlag(row, column) != 0 ? 0 : 1);
}

void CCustomListView::SetCellValue(int row, int column, int value)
{
    // A slider cell's value is its level; other kinds keep a state byte.
    if (GetColumnKind(column) == kListSlider)
    {
        if (CCustomListViewCell* cell = GetSubItem(row, column, true))
            cell->m_sliderValue = value;
    }
    else
        CCustomListViewModel::SetCellValue(row, column, value);
    InvalidateCell(row, column);
}

bool CCustomListView::OnLeftButtonDblClk(int x, int y, int flags)
{
    juce::ignoreUnused(flags);
    TerminateEditProcess(true, true);
    const TListRect area = GetContentRect();
    if (y >= GetHeaderHeight() || x > area.right || GetColumnCount() == 0)
    {
        if (m_style.callbacks.doubleClick != nullptr)
            m_style.callbacks.doubleClick(m_style.callbacks.doubleClickUser);
        else if (m_style.doubleClickEdits)
            EditActiveCell(nullptr);
        return true;
    }
    for (int c = 0; c < GetColumnCount(); ++c)
    {
        int left = 0, right = 0;
        if (GetColumnExtent(c, left, right) && std::abs(right - x) <= 6)
        {
            AutoSizeColumn(c, 0, false, false, 9999999);
            if ((m_styleFlags & kStyleResizeStopsStretch) != 0)
                GetColumn(c)->m_stretches = false;
            break;
        }
    }
    return true;
}

bool CCustomListView::OnRightButtonDown(int x, int y, int flags)
{
    juce::ignoreUnused(flags);
    TerminateEditProcess(true, true);
    const TListRect area = GetContentRect();
    if ((m_styleFlags & kStyleNoRightButton) != 0 || x < area.left || x > area.right || y < GetHeaderHeight() ||
        y > area.bottom)
        return true;
    int row = -2, column = -2;
    HitTest(x, y, row, column);
    if (GetRow(row) == nullptr)
        return true;
    if (!IsRowSelected(row))
        ClearSelection(true, false);
    SetCurrentRow(row);
    SelectRow(RowToItemIndex(row), false);
    if (column >= 0 && ColumnTakesActiveCell(column))
        SetActiveColumn(column);
    grabKeyboardFocus();
    Repaint();
    return true;
}

bool CCustomListView::OnRightButtonUp(int x, int y, int flags)
{
    juce::ignoreUnused(flags);
    if (y >= 0 && y < GetHeaderHeight() && x >= 0 && x < GetWidth())
    {
        if (m_style.headerMenu)
            ShowColumnsMenu();
        return true;
    }
    const int row = GetActiveRow();
    TListRect rr;
    if ((m_styleFlags & kStyleNoRightButton) != 0 || !IsRowShown(row) || m_style.callbacks.menuFill == nullptr ||
        !GetRowRect(row, rr) || y < rr.top || y > rr.bottom)
        return true;
    int column = -1;
    if (GetActiveColumn() >= 0)
    {
        TListRect cr;
        column = GetCellRect(row, GetActiveColumn(), cr) && x >= cr.left && x <= cr.right &&
                         ColumnTakesActiveCell(GetActiveColumn())
                     ? GetActiveColumn()
                     : GetColumnCount();
    }
    else
    {
        int r = -2;
        HitTest(x, y, r, column);
        if (column < 0)
            return true;
    }
    if (GetRow(row)->m_disabled)
        return true;
    VyoPopupMenu menu("customlistview");
    m_style.callbacks.menuFill(&menu, row, column, m_style.callbacks.menuFillUser);
    if (menu.GetNumNonSpacerEntries() == 0)
        return true;
    const int id = m_showMenu(menu);
    if (id != 0 && m_style.callbacks.menuResult != nullptr)
        m_style.callbacks.menuResult(id, row, column, m_style.callbacks.menuResultUser);
    return true;
}

void CCustomListView::ShowColumnsMenu()
{
    VyoPopupMenu menu("customlistview-show-hide");
    for (int c = 0; c < GetColumnCount(); ++c)
        menu.AddItem(c + 1, GetColumn(c)->m_caption, {}, GetColumn(c)->m_mayBeHidden, GetColumn(c)->m_shown);
    if (GetColumnCount() == 0)
        return;
    const int id = m_showMenu(menu);
    if (id >= 1 && id <= GetColumnCount())
    {
        SetColumnVisible(id - 1, !GetColumn(id - 1)->m_shown);
        RefreshLayout();
    }
}

bool CCustomListView::DispatchVerticalWheel(POINT point, int amount, int keyFlags)
{
    juce::ignoreUnused(keyFlags);
    if (m_vbar == nullptr || !m_vbar->IsShown())
        return false;
    ScrollByWheel(amount <= 0 ? 1 : -1, point.x, point.y);
    Repaint();
    return true;
}

void CCustomListView::ScrollByWheel(int delta, int x, int y)
{
    if (OnCellMouseWheel(m_hover.row, m_hover.column, delta))
        return;
    if (m_hbar != nullptr && m_hbar->IsShown() && y >= m_hbar->GetY() && x < m_hbar->GetRight())
    {
        m_hbar->SetPosition(m_hbar->GetPosition() + delta * 20, true);
        ReadScrollPositions();
        return;
    }
    SetTopRowAndBar(GetTopRow() + delta);
}

bool CCustomListView::GetKnobTooltipText(juce::String& text)
{
    const double value = GetRingValue(m_knobRow, m_knobColumn);
    if (m_style.knobTooltip != nullptr &&
        m_style.knobTooltip(m_style.knobTooltipUser, m_knobRow, m_knobColumn, value, text))
        return true;
    text = juce::String(value, 2);
    return true;
}

juce::String CCustomListView::getTooltip()
{
    juce::String text;
    if (m_knobDrag || m_knobFine)
    {
        GetKnobTooltipText(text);
        return text;
    }
    const auto mouse = getMouseXYRelative();
    int row = -2, column = -2;
    HitTest(mouse.x, mouse.y, row, column);
    if (row >= 0 && column >= 0)
    {
        CCustomListViewCell* cell = GetSubItem(row, column, true);
        if (cell == nullptr || !cell->m_enabled)
            return {};
        if (GetColumnKind(column) == kListRing && m_style.knobTooltip != nullptr &&
            m_style.knobTooltip(m_style.knobTooltipUser, row, column, GetRingValue(row, column), text))
            return text;
        text = GetCellTooltip(row, column);
        if (text.isEmpty() && cell->m_tooltipMark != 0)
            text = cell->m_text;
        if (text.isEmpty())
            text = GetColumn(column)->m_headerTooltip;
        return text;
    }
    if (row == -1)
    {
        const int c = HitTestHeaderColumn(mouse.x, mouse.y);
        if (const CCustomListViewColumn* col = GetColumn(c))
            if (col->m_headerImageIndex >= 0 || MeasureText(col->m_caption) > col->m_width - 2 * m_textInset)
                return col->m_caption;
    }
    return {};
}

// --- Drags --------------------------------------------------------------------------------------

bool CCustomListView::CanDragRowDown(int row) const
{
    if ((m_styleFlags & kStyleRowsMovable) == 0 || GetFilterText().isNotEmpty() || !IsRowMovable(row))
        return false;
    return row + 1 < GetShownCount() && IsRowMovable(row + 1);
}

bool CCustomListView::CanDragRowUp(int row) const
{
    if ((m_styleFlags & kStyleRowsMovable) == 0 || GetFilterText().isNotEmpty() || !IsRowMovable(row))
        return false;
    return row > 0 && IsRowMovable(row - 1);
}

void CCustomListView::EndRowDrag(bool active)
{
    m_dragSource = m_dragTarget = m_lastTarget = -1;
    m_dragOffset = 0;
    m_dragPainted = false;
    StopTimerSafe(kAutoScrollTimer);
    m_autoScrolling = false;
    m_dragging = active;
}

void CCustomListView::StartRowDrag(int row)
{
    if ((m_styleFlags & kStyleRowsMovable) == 0 || GetFilterText().isNotEmpty())
        return;
    EndRowDrag(true);
    m_dragSource = m_dragTarget = m_lastTarget = row;
    m_dragOffset = 0;
    setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
}

void CCustomListView::DragRowTo(int x, int y)
{
    const ScopedObjectLock guard(*this);
    const int h = GetRowPitch();
    if (!m_dragging || h <= 0 || GetRow(m_dragSource) == nullptr)
        return;
    const TListRect area = GetContentRect();
    if (y >= GetHeaderHeight() && y <= area.bottom)
    {
        StopTimerSafe(kAutoScrollTimer);
        m_autoScrolling = false;
    }
    if (x < 0 || x > area.right)
    {
        Repaint();
        setMouseCursor(juce::MouseCursor::NoCursor);
        return;
    }
    setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
    if (y < GetHeaderHeight() || y > area.bottom)
    {
        if (!m_autoScrolling)
        {
            StopTimerSafe(kAutoScrollTimer);
            StartTimerSafe(kAutoScrollTimer, 500);
            m_autoScrolling = true;
        }
        Repaint();
        return;
    }
    m_dragOffset = y - m_dragStartY;
    const int magnitude = std::abs(m_dragOffset);
    const int n = magnitude > h / 3 ? (magnitude - h / 3) / h + 1 : 0;
    if (n == 0)
    {
        m_dragTarget = m_lastTarget;
        if ((m_dragOffset > 0 && !CanDragRowDown(m_dragSource)) || (m_dragOffset < 0 && !CanDragRowUp(m_dragSource)))
            m_dragOffset = 0;
    }
    else if (m_dragOffset > 0)
    {
        int target = m_lastTarget;
        int moved = 0;
        int stop = -1;
        for (int r = m_lastTarget + 1; moved < n && r < GetShownCount(); ++r, ++moved)
        {
            if (!IsRowMovable(r))
            {
                stop = r;
                break;
            }
            target = r;
        }
        m_dragTarget = target;
        if (stop >= 0)
            m_dragOffset = std::min(m_dragOffset, (stop - m_dragSource - 1) * h);
    }
    else
    {
        int target = m_lastTarget;
        int moved = 0;
        int stop = -1;
        for (int r = m_lastTarget - 1; moved < n && r >= 0; --r, ++moved)
        {
            if (!IsRowMovable(r))
            {
                stop = r;
                break;
            }
            target = r;
        }
        m_dragTarget = target;
        if (stop >= 0)
            m_dragOffset = std::max(m_dragOffset, -std::abs((m_dragSource - stop - 1) * h));
    }
    Repaint();
}

void CCustomListView::OnTimer(int id)
{
    if (id != kAutoScrollTimer || !m_dragging)
        return;
    const auto p = getMouseXYRelative();
    const TListRect area = GetContentRect();
    if (p.y >= GetHeaderHeight() && p.y <= area.bottom)
    {
        StopTimerSafe(kAutoScrollTimer);
        m_autoScrolling = false;
        m_dragOffset = 0;
        return;
    }
    m_dragStartY = p.y;
    m_dragOffset = 0;
    if (p.y < GetHeaderHeight())
    {
        if (m_dragTarget > 0 && IsRowMovable(m_dragTarget - 1) && GetTopRow() > 0)
            m_lastTarget = --m_dragTarget;
    }
    else if (m_dragTarget + 1 < GetShownCount() && IsRowMovable(m_dragTarget + 1))
        m_lastTarget = ++m_dragTarget;
    m_dragPainted = true;
    Repaint();
}

void CCustomListView::FinishRowDrag()
{
    setMouseCursor(juce::MouseCursor::NormalCursor);
    const int from = m_dragSource, to = m_dragTarget;
    if (to != from && to >= 0)
    {
        MoveItem(RowToItemIndex(from), RowToItemIndex(to));
        if (m_style.callbacks.dragFinished != nullptr)
            m_style.callbacks.dragFinished(m_style.callbacks.dragFinishedUser, from, to);
    }
    if ((m_styleFlags & kStyleNoSelectionLook) == 0 && to >= 0)
    {
        ClearSelection(true, false);
        SelectRow(RowToItemIndex(to), false);
        SetCurrentRow(to);
    }
    EndRowDrag(false);
    Repaint();
}

juce::String CCustomListView::GetDragDescription()
{
    juce::String text = LoadLocalString("listView.Drag.None");
    juce::Array<int> selected;
    GetSelectedRows(selected);
    if (selected.size() >= 2)
        return LoadLocalString("listView.Drag.Multiple");
    if (selected.size() == 1)
    {
        GetSubItem(selected[0], 0, true);
        const juce::String first = GetItemText(selected[0], 0);
        if (first.isNotEmpty())
            text = first;
    }
    return text;
}

juce::Image CCustomListView::BuildDragImage()
{
    const juce::String text = GetDragDescription();
    const int tw = m_font.getStringWidth(text);
    const int w = tw < 13 ? 24 : tw + 12;
    const int h = static_cast<int>(m_font.getHeight()) + 6;
    m_dragImage = juce::Image(juce::Image::ARGB, w, h, true);
    juce::Graphics g(m_dragImage);
    g.fillAll(ColourFromCOLORREF(m_style.defaultBackground));
    g.setFont(m_font);
    DrawText(g, text, {0, 0, w - 1, h - 1}, juce::Justification(36), ColourFromCOLORREF(m_style.oddRowTextColour), false);
    return m_dragImage;
}

void CCustomListView::StartExternalDrag()
{
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor(this);
    if (container == nullptr)
        return;
    m_leftDown = false;
    container->startDragging(m_style.dragDescription, this, juce::ScaledImage(BuildDragImage(), 1.0), false);
}

bool CCustomListView::DragSliderThumb(int x, int y, int row, int column)
{
    juce::ignoreUnused(y);
    const CCustomListViewColumn* c = GetColumn(column);
    TListRect cell, thumb;
    if (c == nullptr || !GetCellRect(row, column, cell) || !GetSliderThumbRect(row, column, thumb))
        return false;
    const int track = (cell.right - cell.left + 1) - (thumb.right - thumb.left + 1) - 5;
    if (track < 1)
        return false;
    const int value = std::clamp((x - m_downPoint.x) * (c->m_sliderMax - c->m_sliderMin + 1) / track + m_thumbDownValue,
                                 c->m_sliderMin, c->m_sliderMax);
    if (value == GetSliderValue(row, column))
        return false;
    SetCellValue(row, column, value);
    if (m_style.callbacks.sliderValue != nullptr)
        m_style.callbacks.sliderValue(row, column, value, 1, m_style.callbacks.sliderValueUser);
    InvalidateCell(row, column);
    return true;
}

void CCustomListView::ValueDrag(int x, int y, bool finished)
{
    m_valuePoint = {x, y};
    const CCustomListViewColumn* c = GetColumn(m_downColumn);
    if (c == nullptr)
        return;
    const int delta = c->m_valueDragDirection == 1 ? x - m_downPoint.x : m_downPoint.y - y;
    const auto display = juce::Desktop::getInstance().getDisplays().getDisplayForRect(getScreenBounds());
    const int span = display != nullptr ? (c->m_valueDragDirection == 1 ? display->totalArea.getWidth()
                                                                         : display->totalArea.getHeight())
                                        : 1024;
    const double normal = 1.0 / std::max(std::abs(span / 4) * 1.0, 0.001);
    const bool fine = m_valueDragState == 2 || m_valueDragState == 4;
    const double scale = fine ? std::max(0.0005, normal / 10.0) : normal;
    const double change = std::abs(delta) < 8 ? 0.0 : delta * scale;
    if (m_valueDragState == 1 || m_valueDragState == 2)
    {
        if (std::abs(delta) < 8)
            return;
        m_valueDragState += 2;
        OnKnobDrag(m_downRow, m_downColumn, change, 0);
        return;
    }
    OnKnobDrag(m_downRow, m_downColumn, change, finished ? 2 : 1);
}

// --- Editing ---------------------------------------------------------------------------------

bool CCustomListView::EditActiveCell(const juce::String* initialText)
{
    const int row = GetActiveRow(), column = GetActiveColumn();
    const CCustomListViewColumn* c = GetColumn(column);
    const CCustomListViewRow* r = GetRow(row);
    if (c == nullptr || c->m_readOnly || !c->m_editable || !IsColumnEditable(row, column) || !c->m_shown ||
        r == nullptr || !r->m_selected || r->m_disabled || (m_styleFlags & kStyleNoCellEdit) != 0 || r->m_readOnly)
        return false;
    LogFmtA("edit selection");
    return StartEdit(row, column, initialText != nullptr ? *initialText : juce::String());
}

bool CCustomListView::StartEdit(int row, int column, const juce::String& initialText)
{
    if (!IsRowShown(row))
        return false;
    LV_VERBOSE("Entered CCustomListView::StartEdit");
    TListRect r;
    if (!GetCellRect(row, column, r))
    {
        LogFmtA("Leaving CCustomListView::StartEdit; couldn't get column bounds");
        return false;
    }
    const TListRect area = GetContentRect();
    if (r.bottom - GetRowPitch() + 1 >= area.bottom)
    {
        LogFmtA("Leaving CCustomListView::StartEdit; invalid column bounds");
        return false;
    }
    if (r.right > area.right)
    {
        r.right = area.right - 1;
        if (r.right - r.left + 1 < 12)
        {
            LogFmtA("Leaving CCustomListView::StartEdit; column bounds too narrow");
            return false;
        }
    }
    const CCustomListViewColumn* c = GetColumn(column);
    const int k = c->m_kind;
    if (k == kListCheckbox || k == kListTextButton || k == kListImageButton || k == kListSlider || k == kListRing ||
        IsRowReadOnly(row))
        return false;
    m_editRect = r;
    Repaint();
    juce::String text = initialText;
    if (text.isEmpty() && (c->m_editable || IsColumnEditable(row, column)) && !c->m_rowNumberColumn)
        text = GetItemText(row, column);
    LV_VERBOSE("edit rect: %d,%d - %d,%d", r.left, r.top, r.right, r.bottom);
    m_editRow = row;
    m_editColumn = column;
    if (m_editor)
    {
        m_editor->removeListener(this);
        removeChildComponent(m_editor.get());
    }
    m_editor = std::make_unique<CellEditorLabel>(*this, text);
    m_editor->setBounds(ToJuce(r));
    addAndMakeVisible(m_editor.get());
    m_editor->addListener(this);
    m_editing = true;
    m_cancelEdit = false;
    m_editor->showEditor();
    if (juce::TextEditor* editor = m_editor->getCurrentTextEditor())
    {
        // A typed first character replaces the text; the caret goes after it.
        editor->setText(text, false);
        editor->moveCaretToEnd();
    }
    return true;
}

void CCustomListView::editorShown(juce::Label* label, juce::TextEditor& editor)
{
    if (label != m_editor.get())
        return;
    const CCustomListViewColumn* c = GetColumn(m_editColumn);
    editor.addListener(this);
    m_lastEditText = editor.getText();
    const bool white = m_style.oddRowColour == 0xFFFFFF && m_style.evenRowColour == 0xFFFFFF;
    const COLORREF bg = white ? m_style.defaultBackground
                              : (m_editRow % 2 == 0 ? m_style.oddRowColour : m_style.evenRowColour);
    editor.setColour(juce::TextEditor::backgroundColourId, ColourFromCOLORREF(bg));
    editor.setColour(juce::TextEditor::textColourId, RowTextColour(m_editRow));
    editor.setColour(juce::TextEditor::outlineColourId, m_style.editModeBorder);
    editor.setOpaque(true);
    editor.setFont(m_font);
    editor.applyFontToAllText(m_font);
    if (c != nullptr)
    {
        editor.setJustification(c->m_alignment == 1   ? juce::Justification(36)
                                : c->m_alignment == 2 ? juce::Justification(34)
                                                      : juce::Justification(33));
        if (c->m_digitsOnly)
            editor.setInputRestrictions(99, "0123456789");
    }
}

void CCustomListView::textEditorTextChanged(juce::TextEditor& editor)
{
    char buffer[2048] = {};
    const juce::String text = editor.getText();
    juce::String::fromUTF8(text.toRawUTF8()).copyToUTF8(buffer, sizeof(buffer) - 1);
    int start = editor.getHighlightedRegion().getStart();
    int end = editor.getHighlightedRegion().getEnd();
    if (PrepareCellEditText(m_editRow, m_editColumn, buffer, 2048, start, end, m_lastEditText))
    {
        editor.setText(juce::String::fromUTF8(buffer), false);
        editor.setHighlightedRegion({start, std::max(start, end)});
    }
    m_lastEditText = editor.getText();
}

void CCustomListView::editorHidden(juce::Label* label, juce::TextEditor& editor)
{
    // The text goes back through TerminateEditProcess (Return, Tab, clicks) or
    // is dropped (Escape); a focus loss commits here.
    if (label != m_editor.get())
        return;
    editor.removeListener(this);
    if (m_editing)
    {
        m_editing = false;
        if (!m_cancelEdit)
        {
            const juce::String oldText = GetItemText(m_editRow, m_editColumn);
            const juce::String newText = editor.getText();
            const bool changed = (oldText.isNotEmpty() && oldText != newText) || (oldText.isEmpty() && newText.isNotEmpty());
            SetCellText(m_editRow, m_editColumn, newText, false);
            if (changed)
            {
                TListViewNotification n;
                n.code = 7;
                n.row = m_editRow;
                n.column = m_editColumn;
                const std::string utf8 = newText.toStdString();
                n.newText = utf8.c_str();
                n.rowData = GetRowData(m_editRow);
                SendChange(n, m_editColumn);
            }
            m_editRow = m_editColumn = -1;
        }
    }
    label->removeListener(this);
    removeChildComponent(label);
}

void CCustomListView::TerminateEditProcess(bool commit, bool refocus)
{
    LV_VERBOSE("entered CCustomListView::TerminateEditProcess");
    if (!m_editing)
    {
        LV_VERBOSE("leaving CCustomListView::TerminateEditProcess, not in edit mode");
        return;
    }
    m_editing = false;
    juce::String newText;
    bool haveText = false;
    if (m_editor)
    {
        if (juce::TextEditor* editor = m_editor->getCurrentTextEditor())
            newText = editor->getText(), haveText = true;
        else
            newText = m_editor->getText(), haveText = true;
        m_cancelEdit = !commit;
        m_editor->removeListener(this);
        m_editor->hideEditor(true);
        removeChildComponent(m_editor.get());
        m_cancelEdit = false;
    }
    bool changed = false;
    const int row = m_editRow, column = m_editColumn;
    if (commit && haveText && row >= 0 && row < GetShownCount())
    {
        const CCustomListViewColumn* c = GetColumn(column);
        if (c != nullptr && (c->m_editable || IsColumnEditable(row, column)) && !c->m_rowNumberColumn)
        {
            const juce::String oldText = GetItemText(row, column);
            changed = (oldText.isNotEmpty() && oldText != newText) || (oldText.isEmpty() && newText.isNotEmpty());
            SetCellText(row, column, newText, false);
            if ((m_styleFlags & kStyleEditAppends) != 0 && RowToItemIndex(row) == GetRowCount() - 1)
            {
                AddNewRow(false, true);
                SetActiveCell(row, column, false);
            }
            RefreshLayout();
        }
    }
    Repaint();
    if (refocus)
        grabKeyboardFocus();
    if (changed && commit && !m_notificationsSuppressed && m_style.callbacks.changed != nullptr)
    {
        LV_VERBOSE("leaving CCustomListView::TerminateEditProcess, calling contents changed callback");
        TListViewNotification n;
        n.code = 7;
        n.row = row;
        n.column = column;
        const std::string utf8 = newText.toStdString();
        n.newText = utf8.c_str();
        n.rowData = GetRowData(row);
        SendChange(n, column);
        LV_VERBOSE("leaving CCustomListView::TerminateEditProcess, called contents changed callback");
    }
    m_editRow = m_editColumn = -1;
    LV_VERBOSE("leaving CCustomListView::TerminateEditProcess");
}

bool CCustomListView::SortByColumn(int column)
{
    TerminateEditProcess(true, false);
    const bool sorted = CCustomListViewModel::SortByColumn(column);
    if (sorted)
        RefreshLayout();
    return sorted;
}

bool CCustomListView::ShowCellDropdown(int row, int column)
{
    CCustomListViewCell* cell = GetSubItem(row, column, true);
    if (cell == nullptr || cell->m_choices.empty())
        return false;
    if (!m_choiceList)
        m_choiceList = MakeCustomDropdownChoiceList(m_style.dropdownElement);
    if (m_choiceList->IsOpen())
    {
        m_choiceList->Close();
        return false;
    }
    const std::int64_t cached = cell->m_chosenValue;
    std::vector<ICellChoiceList::TChoice> items;
    juce::Array<int> selected;
    GetSelectedRows(selected);
    if (selected.size() > 1 && m_commonDropdownList)
        GetCellDropdownItems(items);
    else
        for (const TListDropdownChoice& choice : cell->m_choices)
        {
            ICellChoiceList::TChoice item;
            item.separator = choice.flag || choice.text.isEmpty();
            item.text = choice.text;
            item.value = static_cast<std::int64_t>(choice.value);
            item.current = cached >= 0 ? item.value == cached : choice.text == cell->m_text;
            items.push_back(item);
        }
    if (items.empty())
        return false;
    TListRect r;
    GetCellRect(row, column, r);
    const auto screen = localAreaToGlobal(ToJuce(r));
    setInterceptsMouseClicks(false, false);
    m_dropdownOpen = true;
    const std::int64_t value = m_choiceList->ShowChoices(*this, screen, items, m_font);
    m_dropdownOpen = false;
    if (m_shutDown)
    {
        sendActionMessage("DeleteThis");
        return false;
    }
    setInterceptsMouseClicks(true, true);
    if (value < 0 || (value == cached && selected.size() <= 1))
        return false;
    ApplyChoice(row, column, value);
    return true;
}

void CCustomListView::ApplyChoice(int row, int column, std::int64_t value)
{
    CCustomListViewCell* cell = GetSubItem(row, column, true);
    juce::String text;
    for (const TListDropdownChoice& choice : cell->m_choices)
        if (static_cast<std::int64_t>(choice.value) == value)
        {
            text = choice.text;
            break;
        }
    if (text.isNotEmpty() && text != cell->m_text)
    {
        cell->m_text = text;
        cell->m_chosenValue = static_cast<std::int32_t>(value);
    }
    juce::Array<int> selected;
    GetSelectedRows(selected);
    for (int s : selected)
        if (CCustomListViewCell* other = GetSubItem(s, column, true))
        {
            other->m_text = text;
            other->m_chosenValue = static_cast<std::int32_t>(value);
        }
    Repaint();
}

bool CCustomListView::Shutdown()
{
    m_notificationsSuppressed = true;
    if (m_dropdownOpen)
    {
        m_shutDown = true;
        m_self.reset(this);
        return true;
    }
    return false;
}

void CCustomListView::actionListenerCallback(const juce::String& message)
{
    if (message.equalsIgnoreCase("advance edit cell"))
    {
        TerminateEditProcess(true, false);
        if ((m_styleFlags & kStyleAdvanceOpensEditor) != 0)
            EditActiveCell(nullptr);
    }
    else if (message.equalsIgnoreCase("WM_SIZE_UPDATE_REQUESTED"))
    {
        RefreshLayout();
        Repaint();
    }
    else if (message.equalsIgnoreCase("BATCH_MODE_EXIT"))
        RebuildFilter();
    else if (message.equalsIgnoreCase("DeleteThis"))
        m_self.reset();
}
