// The list box's caret moves, keys, mouse wheel, mouse and tooltip.
#include "listbox/GuiListbox.h"

#include "skin/GuiScrollbar.h"
#include "utilities/CSmartLock.h"
#include "windows/KYRGuiWindowBase.h"

#include <algorithm>
#include <cstring>


// --- Caret --------------------------------------------------------------------------------------

int GuiListbox::FindSelectableNear(int index, bool withinColumn, int direction) const
{
    const int count = GetCount();
    if (index < 0 || index >= count)
        return -1;
    if (IsItemSelectable(index))
        return index;
    int low = 0;
    int high = count - 1;
    if (withinColumn && m_multiColumn && m_rowsPerColumn > 0)
    {
        low = index - index % m_rowsPerColumn;
        high = std::min(count - 1, low + m_rowsPerColumn - 1);
    }
    for (int e = 1;; ++e)
    {
        const bool forward = direction >= 0 && index + e <= high;
        const bool backward = direction <= 0 && index - e >= low;
        if (!forward && !backward)
            return -1;
        if (forward && IsItemSelectable(index + e))
            return index + e;
        if (backward && IsItemSelectable(index - e))
            return index - e;
    }
}

int GuiListbox::FirstSelectableInColumn(int index) const
{
    if (!m_multiColumn || m_rowsPerColumn < 1)
        return index;
    const int top = index - index % m_rowsPerColumn;
    for (int i = top; i < std::min(GetCount(), top + m_rowsPerColumn); ++i)
        if (IsItemSelectable(i))
            return i;
    return -1;
}

int GuiListbox::LastSelectableInColumn(int index) const
{
    if (!m_multiColumn || m_rowsPerColumn < 1)
        return index;
    const int top = index - index % m_rowsPerColumn;
    for (int i = std::min(GetCount(), top + m_rowsPerColumn) - 1; i >= top; --i)
        if (IsItemSelectable(i))
            return i;
    return -1;
}

int GuiListbox::MoveCaret(int step, bool select, bool scroll)
{
    CSmartLock lock(static_cast<CLock*>(this));
    if (step == 0)
        return m_caretIndex;
    const int previous = m_selectedIndex;
    const int previousCount = m_selectedCount;
    const int count = GetCount();
    int found = -1;
    int position = m_caretIndex;
    int remaining = std::abs(step);
    const int direction = step > 0 ? 1 : -1;
    for (int guard = 0; guard <= count && remaining > 0; ++guard)
    {
        position += direction;
        if (position >= count)
        {
            if (!(m_multiColumn && m_caretIndex > 0))
                break;
            position = 0;
        }
        else if (position < 0)
        {
            if (!(m_multiColumn && m_caretIndex >= 0 && count > 1))
                break;
            position = count - 1;
        }
        if (position == m_caretIndex)
            break;
        if (IsItemSelectable(position))
        {
            found = position;
            --remaining;
        }
    }
    if (found < 0)
        return m_selectedIndex;
    m_caretIndex = found;
    if (select)
    {
        SelectItem(m_caretIndex, false, false, true);
        if (m_selectionMessage >= 0 && m_selectedIndex >= 0)
            SendSelection(m_caretIndex, GetItemData(m_selectedIndex), true, previous, previousCount, 0);
    }
    if (scroll)
        EnsureVisible(m_caretIndex);
    return m_selectedIndex;
}

int GuiListbox::MoveCaretByColumns(int step, bool select, bool scroll)
{
    CSmartLock lock(static_cast<CLock*>(this));
    const int r = m_rowsPerColumn;
    if (!m_multiColumn || r < 1 || step == 0)
        return m_caretIndex;
    const int count = GetCount();
    const int columns = (count + r - 1) / r;
    if (columns <= 1)
        return m_caretIndex;
    const int startColumn = m_caretIndex > 0 ? m_caretIndex / r : 0;
    const int rowInColumn = std::max(0, m_caretIndex) % r;
    int target = std::max(0, m_caretIndex);
    int column = startColumn;
    const int before = m_caretIndex;
    for (int passed = 0; passed < std::abs(step); ++passed)
    {
        if (step > 0)
        {
            ++column;
            target += r;
            if (column >= columns)
            {
                column = 0;
                target = rowInColumn;
            }
        }
        else
        {
            --column;
            target = std::max(0, target - r);
            if (column < 0)
            {
                column = columns - 1;
                target = (columns - 1) * r + rowInColumn;
            }
        }
        if (column == startColumn)
            break;
        const int found = FindSelectableNear(std::min(target, count - 1), true, 0);
        if (found < 0)
            break;
        m_caretIndex = found;
        target = found;
    }
    if (m_caretIndex != before)
    {
        if (scroll)
            EnsureVisible(m_caretIndex);
        if (select)
            SelectItem(m_caretIndex, false, true, true);
    }
    return m_caretIndex;
}

// --- Keys ---------------------------------------------------------------------------------------

bool GuiListbox::PageTarget(bool up, int& target) const
{
    const int count = GetCount();
    const int caret = m_caretIndex;
    if (m_multiColumn)
        target = up ? FirstSelectableInColumn(caret) : LastSelectableInColumn(caret);
    else
    {
        const int visible = GetVisibleRowCount();
        const int total = std::max(count, m_minimumRowCount);
        const int first = std::max(0, std::min(m_scrollRow, total - visible));
        if (up)
        {
            target = -1;
            if (caret > first)
                target = FindSelectableNear(first, false, 1);
            if (target < 0)
                target = FindSelectableNear(std::max(0, first - visible + 1), false, 1);
        }
        else
        {
            if (caret == count - 1)
                return false;
            target = FindSelectableNear(std::min(count - 1, first + visible - 1), false, -1);
            if (target >= 0 && target <= caret)
                target = FindSelectableNear(std::min(count - 1, target + visible - 1), false, -1);
        }
    }
    return target >= 0 && (up ? target < caret : target > caret);
}

bool GuiListbox::HandleNavigationKey(int code, bool shift, bool ctrl)
{
    const bool rangeMode = m_multipleSelection && shift && IsItemSelectable(m_shiftAnchor);
    const bool ctrlMode = m_multipleSelection && ctrl;
    m_selectionCause = 0;
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
    {
        const int direction = code == juce::KeyPress::upKey ? -1 : 1;
        if (rangeMode)
        {
            const int t = FindSelectableNear(m_caretIndex + direction, false, direction);
            if (IsItemSelectable(t))
            {
                SelectRange(m_shiftAnchor, t, true, true);
                m_caretIndex = t;
            }
        }
        else if (ctrlMode)
            MoveCaret(direction, false, true);
        else
        {
            MoveCaret(direction, true, true);
            m_shiftAnchor = m_caretIndex;
        }
        return true;
    }
    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey)
    {
        if (!m_multiColumn)
            return false;
        const int direction = code == juce::KeyPress::leftKey ? -1 : 1;
        if (rangeMode)
        {
            MoveCaretByColumns(direction, false, true);
            SelectRange(m_shiftAnchor, m_caretIndex, true, true);
        }
        else if (ctrlMode)
            MoveCaretByColumns(direction, false, true);
        else
        {
            MoveCaretByColumns(direction, true, true);
            m_shiftAnchor = m_caretIndex;
        }
        return true;
    }
    if (code == juce::KeyPress::homeKey || code == juce::KeyPress::endKey)
    {
        const bool home = code == juce::KeyPress::homeKey;
        const int t = home ? FindSelectableNear(0, false, 1) : FindSelectableNear(GetCount() - 1, false, -1);
        if (t < 0)
            return true;
        if (rangeMode && (home ? t < m_shiftAnchor : t > m_shiftAnchor))
            SelectRange(m_shiftAnchor, t, true, true);
        else if (ctrlMode)
            m_caretIndex = t;
        else
        {
            SelectItem(t, false, true, true);
            m_shiftAnchor = m_caretIndex = t;
        }
        EnsureVisible(t);
        Invalidate();
        return true;
    }
    if (code == juce::KeyPress::pageUpKey || code == juce::KeyPress::pageDownKey)
    {
        int t = -1;
        if (!PageTarget(code == juce::KeyPress::pageUpKey, t))
            return true;
        if (m_multipleSelection && shift)
        {
            SelectRange(m_shiftAnchor, t, true, true);
            m_caretIndex = t;
        }
        else if (ctrlMode)
            m_caretIndex = t;
        else
        {
            SelectItem(t, true, true, true);
            m_caretIndex = t;
        }
        EnsureVisible(t);
        Invalidate();
        return true;
    }
    if (code == juce::KeyPress::returnKey)
    {
        if (IsItemSelectable(m_caretIndex))
        {
            m_shiftAnchor = m_caretIndex;
            if (!IsItemSelected(m_caretIndex))
                SelectItem(m_caretIndex, true, false, true);
            const int count = m_selectedCount;
            SendSelection(m_caretIndex, GetItemData(m_caretIndex), true, m_caretIndex, count, 0);
        }
        return true;
    }
    return false;
}

bool GuiListbox::HandleKey(bool up, int keyCode, int keyFlags, int reserved, const juce::KeyPress& key)
{
    juce::ignoreUnused(keyFlags, reserved);
    if (up)
        return false;
    if (m_keyMessage > 0)
        SendNotification(m_keyMessage, reinterpret_cast<void*>(static_cast<std::intptr_t>(keyCode)));
    const juce::ModifierKeys mods = key.getModifiers();
    // Ctrl+A arrives as a key press here; it is the character code 1.
    if (mods.isCtrlDown() && (keyCode == 'A' || keyCode == 'a'))
        return HandleKeyUp(1, 0);
    return HandleNavigationKey(keyCode, mods.isShiftDown(), mods.isCtrlDown());
}

bool GuiListbox::HandleKeyUp(int keyCode, int keyFlags)
{
    juce::ignoreUnused(keyFlags);
    if (!m_multipleSelection || keyCode != 1)
        return false;
    const int previousCount = m_selectedCount;
    SelectAll();
    const int f = GetFirstSelected();
    SendSelection(f, GetItemData(f), f >= 0, f, previousCount, 3);
    return true;
}

bool GuiListbox::DispatchVerticalWheel(POINT point, int amount, int keyFlags)
{
    juce::ignoreUnused(point, keyFlags);
    int step = 1;
    if (m_wheelByPage != 0)
    {
        if (m_multiColumn)
            step = std::max(1, m_visibleColumns - 1);
        else if (GetVisibleRowCount() >= 2)
            step = GetVisibleRowCount() - 1;
    }
    const int delta = amount < 0 ? step : -step;
    if (m_multiColumn)
        ScrollColumns(delta);
    else
        ScrollRows(delta);
    return true;
}

// --- Mouse --------------------------------------------------------------------------------------

bool GuiListbox::OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event)
{
    KYRGuiWindowBase* window = GetWindow();
    KYRGuiObject* capture = window != nullptr ? window->GetCapture() : nullptr;
    if (code == kGuiMouseLeftUp && m_leftPressed && capture != nullptr && capture != this)
        return false;
    if (m_mouseMessage > 0)
    {
        ListboxMouseInfo info{code, &point, keyFlags};
        SendNotification(m_mouseMessage, &info);
    }
    if (m_bar && m_bar->IsShown())
    {
        const bool overVertical = !m_multiColumn && point.x >= GetWidth() - m_bar->GetWidth() && point.x < GetWidth();
        const bool overHorizontal = m_multiColumn && point.y >= GetHeight() - m_bar->GetHeight() && point.y < GetHeight();
        if (overVertical || overHorizontal)
        {
            const POINT local{point.x - m_bar->GetX(), point.y - m_bar->GetY()};
            return m_bar->OnMouse(code, local, keyFlags, event);
        }
    }
    const bool inside = point.x >= 0 && point.y >= 0 && point.x < GetWidth() && point.y < GetHeight();
    const bool shift = (keyFlags & kGuiKeyShift) != 0;
    const bool ctrl = (keyFlags & kGuiKeyCtrl) != 0;
    switch (code)
    {
    case kGuiMouseMove:
    {
        if (capture != nullptr && capture != this)
            return false;
        if (capture == this && !m_leftPressed && !m_rightPressed && !inside && window != nullptr)
            window->ReleaseCapture();
        const ListboxItem* pressed = GetItem(m_pressedCell.item);
        if (m_dragMessage >= 0 && m_pressedCell.item >= 0 && m_leftPressed)
        {
            m_hoverCell = {};
            if (!m_dragging)
            {
                if (std::abs(m_pressPoint.x - point.x) < kListboxDragThreshold &&
                    std::abs(m_pressPoint.y - point.y) < kListboxDragThreshold)
                    return true;
                m_dragging = true;
                if (pressed != nullptr)
                {
                    ListboxDragInfo info{0, m_pressedCell.item, pressed->data, point.x, point.y};
                    SendNotification(m_dragMessage, &info);
                    if (window != nullptr)
                        window->SetCapture(this);
                }
            }
            else if (pressed != nullptr)
            {
                ListboxDragInfo info{1, m_pressedCell.item, pressed->data, point.x, point.y};
                SendNotification(m_dragMessage, &info);
            }
            return true;
        }
        if (m_imageColumnCount > 0 && !m_leftPressed && !m_rightPressed)
        {
            const ListboxHit hit = HitTest(point.x, point.y);
            if (hit != m_hoverCell)
            {
                m_hoverCell = hit;
                Invalidate();
            }
        }
        return true;
    }
    case kGuiMouseLeftDown:
    {
        CSmartLock lock(static_cast<CLock*>(this));
        if (!inside)
        {
            if (capture == this && window != nullptr)
                window->ReleaseCapture();
            return true;
        }
        m_hoverCell = {};
        if (capture != this && window != nullptr)
            window->SetCapture(this);
        m_pressedCell = HitTest(point.x, point.y);
        m_pressModifiers = keyFlags;
        m_pressPoint = point;
        m_leftPressed = true;
        m_caretIndex = -1;
        if (IsItemSelectable(m_pressedCell.item))
            m_caretIndex = m_pressedCell.item;
        else
            m_pressedCell = {};
        const int item = m_pressedCell.item;
        const int column = m_pressedCell.column;
        if (item >= 0 && !shift && m_multipleSelection && m_dragMessage >= 0 && IsItemSelected(item) &&
            m_selectedCount > 1)
            m_selectOnRelease = true;
        else
            m_selectOnRelease = column >= 0 && column < 256 && m_clickSelects[column] == 0;
        if (column >= 0)
            Invalidate();
        if (item >= 0 && !m_selectOnRelease)
        {
            m_selectionCause = 1;
            if (ctrl && m_multipleSelection)
                ToggleSelection(item, true);
            else if (shift && m_multipleSelection)
                SelectRange(m_shiftAnchor, item, true, true);
            else
            {
                ClearSelection(false);
                SelectItem(item, false, true, true);
            }
            m_shiftAnchor = item;
        }
        else if (item < 0)
        {
            ClearSelection(true);
            Invalidate();
        }
        return true;
    }
    case kGuiMouseLeftUp:
    {
        CSmartLock lock(static_cast<CLock*>(this));
        m_hoverCell = {};
        if (window != nullptr && window->GetCapture() == this)
            window->ReleaseCapture();
        const int item = m_pressedCell.item;
        const int column = m_pressedCell.column;
        if (m_dragging && m_dragMessage >= 0 && item >= 0)
        {
            ListboxDragInfo info{2, item, GetItemData(item), point.x, point.y};
            SendNotification(m_dragMessage, &info);
        }
        bool consumed = false;
        if (!m_dragging && item >= 0 && column >= 0 && IsItemSelectable(item))
        {
            const ListboxHit hit = HitTest(point.x, point.y);
            ListboxCell* cell = m_items[static_cast<size_t>(item)]->FindCell(column);
            if (hit == m_pressedCell && cell != nullptr)
            {
                std::uint8_t checked = 0;
                if (cell->toggle != nullptr)
                {
                    cell->checked = cell->checked ? 0 : 1;
                    checked = cell->checked;
                    Invalidate();
                }
                const std::int64_t data = m_items[static_cast<size_t>(item)]->data;
                OnCellClick(data, item, column, checked);
                if (m_cellClickMessage >= 0)
                {
                    ListboxCellClickInfo info{data, item, column, checked};
                    SendNotification(m_cellClickMessage, &info);
                }
                consumed = !(column < 256 && m_clickSelects[column] != 0);
            }
        }
        const bool selectingCell = column >= 0 && column < 256 && m_clickSelects[column] != 0;
        if (m_selectOnRelease && !m_dragging && !consumed && item >= 0 && (m_multipleSelection || selectingCell))
        {
            m_selectionCause = 2;
            const int modifiers = m_pressModifiers;
            if ((modifiers & kGuiKeyCtrl) != 0)
                ToggleSelection(item, true);
            else if ((modifiers & kGuiKeyShift) != 0)
                SelectRange(m_shiftAnchor, item, true, true);
            else
            {
                ClearSelection(false);
                SelectItem(item, false, true, true);
                m_caretIndex = item;
            }
            m_shiftAnchor = item;
        }
        m_dragging = false;
        m_leftPressed = false;
        m_pressModifiers = 0;
        m_selectOnRelease = true;
        m_pressedCell = {};
        return true;
    }
    case kGuiMouseRightDown:
    {
        CSmartLock lock(static_cast<CLock*>(this));
        m_rightPressedCell = HitTest(point.x, point.y);
        m_rightPressed = true;
        m_hoverCell = {};
        if (capture != this && inside && window != nullptr)
            window->SetCapture(this);
        m_shiftAnchor = -1;
        if (m_selectOnRightPress)
        {
            ClearSelection(false);
            SelectItem(m_rightPressedCell.item, false, true, true);
            Invalidate();
        }
        return true;
    }
    case kGuiMouseRightUp:
    {
        CSmartLock lock(static_cast<CLock*>(this));
        m_hoverCell = {};
        if (window != nullptr && window->GetCapture() == this && !inside)
            window->ReleaseCapture();
        m_rightPressed = false;
        const ListboxHit hit = HitTest(point.x, point.y);
        ListboxItem* item = GetItem(m_rightPressedCell.item);
        if (m_rightPressedCell.column >= 0)
        {
            ListboxCell* cell = item != nullptr ? item->FindCell(m_rightPressedCell.column) : nullptr;
            if (m_cellRightClickMessage > 0 && hit == m_rightPressedCell && cell != nullptr)
            {
                ListboxCellClickInfo info{item->data, hit.item, hit.column, cell->checked};
                SendNotification(m_cellRightClickMessage, &info);
            }
        }
        else if (item != nullptr && hit.item == m_rightPressedCell.item)
        {
            OnItemRightClick(item->data, hit.item, point);
            if (m_rightClickMessage >= 0)
            {
                ListboxRightClickInfo info{hit.item, hit.item, item, item, point.x, point.y};
                SendNotification(m_rightClickMessage, &info);
            }
        }
        m_rightPressedCell = {};
        return true;
    }
    default:
        return false;
    }
}

// --- Tooltip ------------------------------------------------------------------------------------

bool GuiListbox::GetTooltipText(POINT point, char* buffer)
{
    if (buffer == nullptr)
        return false;
    const ListboxHit hit = HitTest(point.x, point.y);
    ListboxItem* item = GetItem(hit.item);
    if (item == nullptr || item->separator || item->text.isEmpty())
        return false;
    if (hit.column >= 0)
        return GetCellTooltipText(buffer, hit);
    const int indent = item->indentLevel * m_indentWidth;
    int space = 0;
    if (m_multiColumn)
        space = m_columnWidth - indent - m_columnRightPadding - m_cellsOffset;
    else
        space = (m_bar && m_bar->IsShown() ? m_bar->GetX() : GetWidth()) - (indent + m_marginRight + m_marginLeft);
    const int width = (item->highlighted ? m_highlightFont : m_font).getStringWidth(item->text);
    if (space >= width)
        return false;
    const char* text = item->text.toRawUTF8();
    std::strncpy(buffer, text, 2047);
    buffer[2047] = 0;
    return true;
}
