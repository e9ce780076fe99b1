// Keyboard, mouse, painting, scrolling, sub-menus and the search band of the custom drop-down.
#include "menus/CVyoCustomDropdown.h"

#include "menus/DragTextWindow.h"
#include "skin/CursorManager.h"
#include "skin/GuiScrollbar.h"
#include "skin/ToolkitSettings.h"
#include "text/GuiTextHelpers.h"

namespace
{
bool Valid(const RECT& r)
{
    return r.bottom > r.top && r.right > r.left;
}
juce::Rectangle<int> ToJuce(const RECT& r)
{
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}
}

// --- Selectability and hot row ---

bool CVyoCustomDropdown::IsSelectable(int row)
{
    TDropdownItemInfo* item = GetItemAt(row);
    return item && (item->kind == kDropdownItem || item->kind == kDropdownSubMenu) && item->enabled;
}

int CVyoCustomDropdown::NextSelectableRow(int start)
{
    const int count = GetShownCount();
    for (int r = juce::jmax(0, start); r < count; ++r)
        if (IsSelectable(r))
            return r;
    return -1;
}

int CVyoCustomDropdown::PreviousSelectableRow(int start)
{
    for (int r = juce::jmin(start, GetShownCount() - 1); r >= 0; --r)
        if (IsSelectable(r))
            return r;
    return -1;
}

void CVyoCustomDropdown::SetHotItem(int row)
{
    if (m_style.inlineMode)
        return;
    m_hotRow = IsSelectable(row) ? row : -1;
    repaint();
}

void CVyoCustomDropdown::MoveHotItem(int n)
{
    const int old = m_hotRow;
    int r;
    if (n <= 0)
    {
        r = PreviousSelectableRow(m_hotRow <= 0 ? n : m_hotRow + n);
        if (r < 0)
            r = NextSelectableRow(0);
    }
    else
    {
        r = NextSelectableRow(m_hotRow < 0 ? 0 : m_hotRow + n);
        if (r < 0)
            r = PreviousSelectableRow(GetShownCount() - 1);
    }
    SetHotItem(r);
    EnsureRowVisible(m_hotRow);
    if (m_hotRow != old && IsSubmenuVisible())
        CloseSubmenu();
}

void CVyoCustomDropdown::MoveHotColumn(int direction)
{
    const int count = GetShownCount();
    if (m_hotRow < 0 || m_hotRow >= count || m_visibleColumns < 2 || direction == 0)
        return;
    const RECT old = GetItemRect(m_hotRow);
    const int centre = (old.top + old.bottom) / 2;
    int column = 0;
    for (int k = 0; k < m_visibleColumns; ++k)
        if (m_hotRow >= FirstRowOfColumn(m_firstColumn + k))
            column = k;
    if (direction < 0)
    {
        if (column > 0)
            --column;
        else if (m_firstColumn > 0)
            ScrollColumns(0, 0);
        else
            return;
    }
    else
    {
        if (column + 1 < m_visibleColumns)
            ++column;
        else if (m_firstColumn < LastStartColumn())
            ScrollColumns(0, 1);
        else
            return;
    }
    // The row of that column level with the old one, else the column's last row.
    const int first = FirstRowOfColumn(m_firstColumn + column);
    const int end = juce::jmin(first + RowsOfColumn(m_firstColumn + column), count);
    if (first >= end)
        return;
    int row = end - 1;
    for (int r = first; r < end; ++r)
    {
        const RECT rect = GetItemRect(r);
        if (centre >= rect.top && centre < rect.bottom)
        {
            row = r;
            break;
        }
    }
    SetHotItem(row);
}

void CVyoCustomDropdown::MoveSelection(int n, bool skip)
{
    const int count = GetShownCount();
    int row = GetSelectedIndex();
    row = juce::jlimit(0, juce::jmax(0, count - 1), (row < 0 ? 0 : row) + n);
    SelectIndex(row, skip, n > 0, true);
}

void CVyoCustomDropdown::SelectIndex(int row, bool skip, bool downwards, bool scroll)
{
    const int count = GetShownCount();
    TDropdownItemInfo* before = m_selection;
    if (!IsSelectable(row))
    {
        if (!skip)
            row = -1;
        else
            while (row >= 0 && row < count && !IsSelectable(row))
                row += downwards ? 1 : -1;
    }
    m_selection = row >= 0 && row < count ? GetItemAt(row) : nullptr;
    if (scroll && m_selection)
        EnsureRowVisible(row);
    if (m_selection != before)
    {
        NotifySelection();
        repaint();
    }
}

void CVyoCustomDropdown::NotifySelection()
{
    if (!m_style.selectionCallback || !m_selection)
        return;
    TDropdownItemInfo* top = m_selection->parent ? m_selection->parent : m_selection;
    int index = -1;
    for (size_t i = 0; i < GetRows().size(); ++i)
        if (GetRows()[i].get() == top->entry)
            index = static_cast<int>(i);
    m_style.selectionCallback(m_selection->entry->displayText, m_selection->userData, m_style.selectionValue, index);
}

int CVyoCustomDropdown::UpdateHover(int x, int y, bool repaintRows)
{
    const int row = ItemAtPoint(x, y);
    const int hot = IsSelectable(row) && !m_style.inlineMode ? row : -1;
    if (hot != m_hotRow && repaintRows)
        repaint();
    m_hotRow = hot;
    m_hoverImageRow = -1;
    const RECT r = GetItemRect(row);
    if (row >= 0 && Valid(r) && m_imageColumnWidth > 0)
    {
        if (m_columnShown[0] && x < r.left + m_imageColumnWidth)
        {
            m_hoverImageRow = row;
            m_hoverImageFirst = true;
        }
        if (m_columnShown[1] && x > r.right - m_imageColumnWidth)
        {
            m_hoverImageRow = row;
            m_hoverImageFirst = false;
        }
    }
    return m_hotRow;
}

// --- Mouse ---

bool CVyoCustomDropdown::OnMouse(int code, POINT p, int, const juce::MouseEvent&)
{
    switch (code)
    {
    case kGuiMouseMove:
        OnMouseMove(p.x, p.y);
        return true;
    case kGuiMouseExit:
        m_hoverImageRow = -1;
        m_hotRow = -1;
        repaint();
        return false;
    case kGuiMouseLeftDown:
        OnLeftButtonDown(p.x, p.y);
        return true;
    case kGuiMouseLeftUp:
        OnLeftButtonUp(p.x, p.y);
        m_pressedImageRow = -1;
        m_pressedRow = -1;
        return true;
    case kGuiMouseLeftDoubleClick:
        if (m_style.inlineMode)
            StartRename(ItemAtPoint(p.x, p.y));
        return false;
    case kGuiMouseRightDown:
        OnRightButtonDown(p.x, p.y);
        return true;
    default:
        return false;
    }
}

void CVyoCustomDropdown::OnMouseMove(int x, int y)
{
    if (x != m_lastMouse.x || y != m_lastMouse.y)
    {
        m_lastMouse = {x, y};
        UpdateHover(x, y, true);
    }
    if (m_style.inlineMode && m_pressed && (m_reorderEnabled || m_dragOutEnabled))
    {
        if (m_pressedImageRow < 0 && m_pressedRow >= 0)
            TrackDrag(x, y);
    }
    else if (m_style.inlineMode && m_pressed)
    {
        const int row = ItemAtPoint(x, y);
        if (TDropdownItemInfo* item = GetItemAt(row))
        {
            m_selection = item;
            repaint();
        }
    }
    if (m_style.inlineMode)
        return;
    TDropdownItemInfo* hot = GetItemAt(m_hotRow);
    const int n = hot && hot->kind == kDropdownSubMenu ? static_cast<int>(hot->entry->children.size()) : 0;
    if ((m_hotRow >= 0 && n > 0) || IsSubmenuVisible())
    {
        if (IsSubmenuVisible() && m_openSubRow == m_hotRow)
        {
            StopTimerSafe(3729);
            m_subTimerArmed = false;
        }
        else if (IsSubmenuVisible() && !m_subTimerArmed)
        {
            StartTimerSafe(3729, m_subMenuDelay);
            m_subTimerArmed = true;
        }
        else if (!IsSubmenuVisible() && m_hotRow != m_subTimerRow && n >= 1)
        {
            StartTimerSafe(3729, m_subMenuDelay);
            m_subTimerArmed = true;
            m_subTimerRow = m_hotRow;
        }
    }
    else
    {
        m_subTimerRow = -1;
        StopTimerSafe(3729);
        m_subTimerArmed = false;
    }
}

void CVyoCustomDropdown::OnLeftButtonDown(int x, int y)
{
    repaint();
    m_pressedImageRow = -1;
    m_pressPoint = {x, y};
    m_pressedRow = ItemAtPoint(x, y);
    m_pressed = true;
    TDropdownItemInfo* item = GetItemAt(m_pressedRow);
    bool onImage = false;
    if (!item || item->enabled)
        for (int c = 0; c < 2 && item; ++c)
            if (item->images[c].Any() && (m_style.imageClickCallback || item->images[c].toggle))
            {
                const RECT r = GetItemImageRect(m_pressedRow, c == 0);
                if (Valid(r) && x >= r.left && x <= r.right)
                {
                    onImage = true;
                    if (item->images[c].clickable)
                    {
                        m_pressedImageRow = m_pressedRow;
                        m_pressedImageFirst = c == 0;
                    }
                }
            }
    if (m_style.inlineMode && item && !onImage)
        m_selection = item;
    if (IsSubmenuVisible() && m_pressedRow != m_openSubRow)
        CloseSubmenu();
}

void CVyoCustomDropdown::OnLeftButtonUp(int x, int y)
{
    repaint();
    if (m_dragText)
        m_dragText->Destroy();
    const bool wasPressed = m_pressed;
    m_pressed = false;
    const int dropRow = m_dropRow;
    m_dropRow = -1;
    const int row = ItemAtPoint(x, y);
    TDropdownItemInfo* item = GetItemAt(row);
    if ((!item || item->enabled) && (m_style.inlineMode || m_pressedRow < 0 || row >= 0))
    {
        if (m_dragging)
        {
            m_dragging = false;
            const auto cursor = CursorPosition();
            if (TDropdownItemInfo* dragged = GetItemAt(m_pressedRow))
            {
                const int count = GetShownCount();
                if (m_reorderEnabled && dropRow >= 0 && dropRow < count && dropRow != m_pressedRow)
                {
                    auto& rows = const_cast<std::vector<std::unique_ptr<TSearchableRow>>&>(GetRows());
                    if (m_pressedRow < static_cast<int>(rows.size()) && dropRow < static_cast<int>(rows.size()))
                    {
                        auto moved = std::move(rows[size_t(m_pressedRow)]);
                        rows.erase(rows.begin() + m_pressedRow);
                        rows.insert(rows.begin() + dropRow, std::move(moved));
                        RebuildShown();
                        OnItemMoved(dragged->userData, dropRow, m_pressedRow);
                        repaint();
                    }
                }
                if (InDropZone(cursor))
                {
                    void* window = nullptr;
                    if (auto* peer = juce::Desktop::getInstance().findComponentAt(cursor))
                        window = peer->getWindowHandle();
                    OnDroppedOutside(dragged->userData, POINT{cursor.x, cursor.y}, window);
                }
            }
            setMouseCursor(juce::MouseCursor::NormalCursor);
        }
        bool imageHit = false;
        for (int c = 0; c < 2 && item; ++c)
        {
            if (!item->images[c].Any() || !(m_style.imageClickCallback || item->images[c].toggle))
                continue;
            const RECT r = GetItemImageRect(row, c == 0);
            if (!Valid(r) || x < r.left - 2 || x > r.right + 2)
                continue;
            imageHit = true;
            if (item->images[c].clickable && wasPressed && row == m_pressedImageRow && m_pressedImageFirst == (c == 0))
            {
                item->images[c].state = !item->images[c].state;
                if (m_style.imageClickCallback)
                {
                    const int id = item->images[c].single ? item->images[c].single->id
                                   : item->images[c].set  ? item->images[c].set->id
                                                          : -1;
                    m_style.imageClickCallback(item->entry->text.c_str(), item->userData, m_style.imageClickValue, row,
                                               id, c == 0, item->images[c].state);
                }
            }
            break;
        }
        if (!imageHit)
        {
            if (m_style.inlineMode)
            {
                if (m_pressedRow >= 0)
                    NotifySelection();
            }
            else if (IsSelectable(row) && item->kind != kDropdownSubMenu)
            {
                m_selection = item;
                Trace("CVyoCustomDropdown exitModalState: OnLeftButtonUp, selection made");
                CloseDropdown(false);
                if (m_pressedRow >= 0)
                    NotifySelection();
            }
        }
    }
    if (m_dragging)
    {
        // A drag released over a disabled row ends without a drop.
        m_dragging = false;
        setMouseCursor(juce::MouseCursor::NormalCursor);
    }
    if (!m_style.inlineMode && m_pressedRow >= 0 && row < 0)
    {
        m_selection = nullptr;
        m_listOpen = false;
        if (m_container.isCurrentlyModal())
        {
            Trace("CVyoCustomDropdown exitModalState: OnLeftButtonUp, cursor not over control");
            CloseDropdown(true);
        }
    }
}

juce::Point<int> CVyoCustomDropdown::CursorPosition() const
{
    return cursorSource ? cursorSource() : juce::Desktop::getMousePosition();
}

bool CVyoCustomDropdown::InDropZone(juce::Point<int> p) const
{
    for (const RECT& zone : m_dropZones)
        if (p.x >= zone.left && p.x <= zone.right && p.y >= zone.top && p.y <= zone.bottom)
            return true;
    return false;
}

void CVyoCustomDropdown::TrackDrag(int x, int y)
{
    TDropdownItemInfo* dragged = GetItemAt(m_pressedRow);
    const auto cursor = CursorPosition();
    if (!m_dragging)
    {
        if (std::abs(x - m_pressPoint.x) + std::abs(y - m_pressPoint.y) < m_dragThreshold)
            return;
        m_dropRow = -1;
        if (m_reorderEnabled && (!dragged || !CanDragItem(dragged->userData) || m_searchHits))
            return;
        m_dragging = true;
        m_dropZones.clear();
        OnBeginDrag(dragged ? dragged->userData : 0);
        if (m_showDragText && dragged && !dragged->entry->text.empty())
        {
            if (!m_dragText)
                m_dragText = std::make_unique<DragTextWindow>();
            m_dragText->Show(dragged->entry->text.c_str(), cursor.x + m_dragTextOffset.x, cursor.y + m_dragTextOffset.y,
                             nullptr, true, 192, 300);
        }
    }
    else if (m_dragText && m_dragText->GetWindow())
        m_dragText->Move(m_dragTextOffset.x, m_dragTextOffset.y);
    if (m_reorderEnabled)
    {
        const int row = ItemAtPoint(x, y);
        if (m_searchHits || row < 0 || row == m_dropRow)
            return;
        TDropdownItemInfo* before = GetItemAt(row - 1);
        TDropdownItemInfo* at = GetItemAt(row);
        if (CanDropItem(dragged ? dragged->userData : 0, row, before ? before->userData : 0, at ? at->userData : 0,
                        before ? before->kind : 4, at ? at->kind : 4))
        {
            m_dropRow = row;
            repaint();
        }
        return;
    }
    if (InDropZone(cursor))
    {
        setMouseCursor(juce::MouseCursor::NormalCursor);
        OnDragOverZone(POINT{cursor.x, cursor.y});
    }
    else
    {
        // The toolkit's no-drop cursor when the program loaded its cursors.
        constexpr int kNoDropCursor = 15;
        if (gGuiToolkit.cursorManager && gGuiToolkit.cursorManager->HasCursor(kNoDropCursor))
            setMouseCursor(gGuiToolkit.cursorManager->GetMouseCursor(kNoDropCursor));
        else
            setMouseCursor(juce::MouseCursor::NormalCursor);
    }
}

int CVyoCustomDropdown::ShownEntryOf(int row) const
{
    // While a reorder drag has a drop row, the rows between show the list as it would be after the drop.
    if (m_searchHits || !m_dragging || m_dropRow < 0 || m_pressedRow < 0)
        return row;
    const int p = m_pressedRow;
    const int d = m_dropRow;
    if (row == d)
        return p;
    if (d < p && row > d && row <= p)
        return row - 1;
    if (d > p && row >= p && row < d)
        return juce::jmin(row + 1, static_cast<int>(m_shown.size()) - 1);
    return row;
}

void CVyoCustomDropdown::OnRightButtonDown(int x, int y)
{
    if (x < 0 || y < 0 || x > getWidth() || y > getHeight())
    {
        m_selection = nullptr;
        if (m_container.isCurrentlyModal() && !m_style.inlineMode)
        {
            Trace("CVyoCustomDropdown exitModalState: OnRightButtonDown, cursor not on dropdown");
            CloseDropdown(true);
        }
        m_listOpen = false;
        return;
    }
    if (m_rowHeight <= 0 || !m_style.rightClickCallback)
        return;
    const int row = ItemAtPoint(x, y);
    TDropdownItemInfo* item = GetItemAt(row);
    if (!item)
        return;
    const auto screen = localPointToGlobal(juce::Point<int>(x, y));
    TDropdownStyle::RightClickPoint point{screen.x, screen.y, false};
    if (m_style.rightClickOutline)
    {
        m_rightClickedRow = row;
        point.outline = true;
        repaint();
    }
    int index = -1;
    for (size_t i = 0; i < GetRows().size(); ++i)
        if (GetRows()[i].get() == item->entry)
            index = static_cast<int>(i);
    m_style.rightClickCallback(item->entry->displayText, item->userData, m_style.rightClickValue, index,
                               item == m_selection, &point);
    if (point.outline)
    {
        m_rightClickedRow = -1;
        repaint();
    }
}

void CVyoCustomDropdown::mouseDown(const juce::MouseEvent& e)
{
    if (!isEnabled())
        return;
    if (!m_style.inlineMode)
    {
        if (!m_listOpen)
            return;
        if (!canModalEventBeSentToComponent(e.eventComponent))
        {
            Trace("CVyoCustomDropdown exitModalState: mouseDown, canModalEventBeSent failed");
            RequestClose(true);
            m_selection = m_selectionAtOpen;
            return;
        }
        if (e.eventComponent != this)
            return; // a global mouse press elsewhere in the drop-down's windows
    }
    KYRGuiObject::mouseDown(e);
}

void CVyoCustomDropdown::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (e.mods.isAnyMouseButtonDown() || e.eventComponent != this || wheel.deltaY == 0.0f ||
        !getLocalBounds().contains(e.getPosition()))
        return;
    int direction = wheel.deltaY > 0 ? -1 : 1;
    if (wheel.isReversed)
        direction = -direction;
    OnMouseWheel(direction);
}

bool CVyoCustomDropdown::OnMouseWheel(int direction)
{
    if (direction != -1 && direction != 1)
        return false;
    if (m_visibleColumns > 1)
    {
        // Not handled, but a shown horizontal bar moves a column first.
        if (!m_style.inlineMode && m_horizontalBarShown)
            ScrollColumns(0, direction < 0 ? 0 : 1);
        return false;
    }
    const int before = m_topRow;
    ScrollRows(0, direction < 0 ? 0 : 1);
    if (before != m_topRow && IsSubmenuVisible())
        CloseSubmenu();
    return true;
}

void CVyoCustomDropdown::ProcessMouseTrackingTimer()
{
    const auto mods = juce::ComponentPeer::getCurrentModifiersRealtime();
    const bool down = mods.isAnyMouseButtonDown() || juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown();
    if (down && !m_trackingLatch)
    {
        const auto pos = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
        const bool inSub = IsSubmenuVisible() && m_subMenu->getScreenBounds().contains(pos);
        if (!getScreenBounds().contains(pos) && !inSub && m_container.isCurrentlyModal())
        {
            Trace("CVyoCustomDropdown exitModalState request: ProcessMouseTrackingTimer");
            StartTimerSafe(1483, 500);
        }
        m_trackingLatch = true;
    }
    else if (!down && IsLeftPressed())
        m_trackingLatch = false;
}

void CVyoCustomDropdown::OnTimer(int id)
{
    switch (id)
    {
    case 1482:
        ProcessMouseTrackingTimer();
        break;
    case 1483:
        StopTimerSafe(1483);
        RequestClose(true);
        break;
    case 3729:
        if (!m_subTimerArmed)
            break;
        StopTimerSafe(3729);
        m_subTimerArmed = false;
        if (!m_style.inlineMode)
        {
            const auto p = getMouseXYRelative();
            const int row = ItemAtPoint(p.x, p.y);
            TDropdownItemInfo* item = GetItemAt(row);
            if (item && item->kind == kDropdownSubMenu && !item->entry->children.empty())
                ShowSubmenu(row, -1, false);
            else if (IsSubmenuVisible())
            {
                if (row >= 0)
                    CloseSubmenu();
                m_hotRow = row;
                repaint();
            }
            else
                m_subTimerRow = -1;
        }
        break;
    case 3730:
        if (m_listOpen)
        {
            repaint();
            if (IsSubmenuVisible())
                m_subMenu->repaint();
        }
        else
            StopTimerSafe(3730);
        break;
    default:
        break;
    }
}

// --- Keyboard ---

bool CVyoCustomDropdown::keyPressed(const juce::KeyPress& key)
{
    Trace(("CVyoCustomDropdown::keyPressed: " + key.getTextDescription()).toRawUTF8());
    if (IsSubmenuVisible() && m_subHot >= 0)
        return OnSubmenuKey(key) || true;
    if (KYRGuiObject::keyPressed(key))
        return true;
    return OnKeyDown(key.getKeyCode());
}

bool CVyoCustomDropdown::OnKeyDown(int code)
{
    const int page = juce::jmax(1, RowsInView());
    const bool inl = m_style.inlineMode;
    if (code == juce::KeyPress::downKey)
    {
        if (inl)
        {
            if (m_selection)
                MoveSelection(1, true);
        }
        else
            MoveHotItem(1);
    }
    else if (code == juce::KeyPress::upKey)
    {
        if (inl)
        {
            if (m_selection)
                MoveSelection(-1, true);
        }
        else
            MoveHotItem(-1);
    }
    else if (code == juce::KeyPress::homeKey)
    {
        if (inl)
            SelectIndex(NextSelectableRow(0), false, true, true);
        else
            SetHotItem(NextSelectableRow(0));
        ScrollRows(0, 6);
    }
    else if (code == juce::KeyPress::endKey)
    {
        if (inl)
            SelectIndex(PreviousSelectableRow(GetShownCount() - 1), false, true, true);
        else
            SetHotItem(PreviousSelectableRow(GetShownCount() - 1));
        ScrollRows(0, 7);
    }
    else if (code == juce::KeyPress::pageUpKey)
    {
        inl ? MoveSelection(-page, false) : MoveHotItem(-page);
        ScrollRows(0, 2);
    }
    else if (code == juce::KeyPress::pageDownKey)
    {
        inl ? MoveSelection(page, false) : MoveHotItem(page);
        ScrollRows(0, 3);
    }
    else if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey)
        MoveHotColumn(code == juce::KeyPress::leftKey ? -1 : 1);
    else if (code == juce::KeyPress::returnKey)
        OnEnterClicked(false);
    else if (code == juce::KeyPress::escapeKey)
    {
        if (inl)
            return false;
        m_selection = nullptr;
        if (m_container.isCurrentlyModal())
        {
            Trace("CVyoCustomDropdown exitModalState: OnKeyDown, esc key");
            ExitModal(-1);
        }
        m_listOpen = false;
    }
    else if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::insertKey)
    {
        if (!inl || !m_selection || !m_style.editKeyCallback)
            return false;
        m_style.editKeyCallback(m_selection->entry->text.c_str(), m_selection->userData, m_style.editKeyValue, 256,
                                code == juce::KeyPress::deleteKey ? 46 : 45);
    }
    else
        return false;
    return true;
}

bool CVyoCustomDropdown::OnEnterClicked(bool fromSubmenu)
{
    if (m_style.inlineMode)
        return false;
    TDropdownItemInfo* item = fromSubmenu ? SubmenuItemAt(m_subHot) : GetItemAt(m_hotRow);
    if (!item || !item->enabled || (item->kind != kDropdownItem && item->kind != kDropdownSubMenu))
        return false;
    if (item->kind == kDropdownItem || fromSubmenu)
    {
        if (fromSubmenu && item->kind == kDropdownSubMenu)
            return false;
        m_selection = item;
        NotifySelection();
        Trace("CVyoCustomDropdown exitModalState: OnEnterClicked");
        CloseDropdown(false);
        m_listOpen = false;
        return true;
    }
    ShowSubmenu(m_hotRow, 0, true);
    if (m_searchBox && m_searchBox->GetEdit().hasKeyboardFocus(true))
        m_subFocusWanted = true;
    return false;
}

// --- Focus and modality ---

bool CVyoCustomDropdown::IsOwnComponent(const juce::Component* c) const
{
    if (!c)
        return false;
    return c == this || isParentOf(c) || c == &m_container || m_container.isParentOf(c) ||
           (m_subMenu && (c == m_subMenu.get() || m_subMenu->isParentOf(c)));
}

void CVyoCustomDropdown::focusLost(juce::Component::FocusChangeType)
{
    if (m_subOpening)
        return;
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (IsOwnComponent(focused))
        return;
    if (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown() && !m_style.inlineMode &&
        !m_container.getScreenBounds().contains(juce::Desktop::getMousePosition()))
        RequestClose(true);
    if (focused && m_listOpen && m_container.isCurrentlyModal() && !m_style.inlineMode)
    {
        Trace("CVyoCustomDropdown exitModalState: focusLost");
        RequestClose(false);
    }
}

void CVyoCustomDropdown::globalFocusChanged(juce::Component* focused)
{
    if (m_style.inlineMode)
        return;
    if (m_listOpen && m_container.isCurrentlyModal() && focused && !IsOwnComponent(focused))
        ExitModal(-1);
}

bool CVyoCustomDropdown::canModalEventBeSentToComponent(const juce::Component* c)
{
    return IsOwnComponent(c);
}

void CVyoCustomDropdown::inputAttemptWhenModal()
{
    if (!m_listOpen || !m_container.isCurrentlyModal())
        return;
    if (m_searchBox && getScreenBounds().contains(juce::Desktop::getMousePosition()))
        return;
    RequestClose(true);
}

// --- Observer: the two scroll bars and the search box ---

void CVyoCustomDropdown::Notify(int message, void* data, Observable*)
{
    if (message == kDropdownSearchChanged || message == kDropdownSearchCleared)
        ApplySearchFilter(m_searchBox ? m_searchBox->GetSearchText().toRawUTF8() : "");
    else if (message == kDropdownVerticalMessage && data)
    {
        m_topRow = static_cast<int>(static_cast<TScrollPosition*>(data)->newPosition);
        if (IsSubmenuVisible())
            CloseSubmenu();
        repaint();
    }
    else if (message == kSubmenuVerticalMessage && data)
        OnSubmenuVerticalScroll(static_cast<int>(static_cast<TScrollPosition*>(data)->newPosition));
    else if (message == kSubmenuHorizontalMessage && data)
        OnSubmenuHorizontalScroll(static_cast<int>(static_cast<TScrollPosition*>(data)->newPosition));
    else if (message == kDropdownHorizontalMessage && data)
    {
        m_firstColumn = static_cast<int>(static_cast<TScrollPosition*>(data)->newPosition);
        m_topRow = FirstRowOfColumn(m_firstColumn);
        repaint();
    }
}

void CVyoCustomDropdown::NotificationsWanted(Observable* from)
{
    if (from == m_verticalBar.get() || from == m_horizontalBar.get())
        from->RegisterObservations(this, kDropdownVerticalMessage, kDropdownHorizontalMessage, -1);
    else if (from == m_subVerticalBar.get() || from == m_subHorizontalBar.get())
        from->RegisterObservations(this, kSubmenuVerticalMessage, kSubmenuHorizontalMessage, -1);
    else
        from->RegisterObservations(this, kDropdownSearchChanged, kDropdownSearchCleared, -1);
}

bool CVyoCustomDropdown::GetTooltipText(POINT p, char* buffer)
{
    const int row = ItemAtPoint(p.x, p.y);
    TDropdownItemInfo* item = GetItemAt(row);
    if (!item || !buffer)
        return false;
    const juce::String* tips[2] = {&m_firstImageTooltip, &m_secondImageTooltip};
    for (int c = 0; c < 2; ++c)
    {
        const RECT r = GetItemImageRect(row, c == 0);
        if (tips[c]->isNotEmpty() && Valid(r) && p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom)
        {
            const auto utf8 = tips[c]->toStdString();
            std::memcpy(buffer, utf8.c_str(), utf8.size() + 1);
            return true;
        }
    }
    return false;
}

// --- Painting ---

void CVyoCustomDropdown::paint(juce::Graphics& g)
{
    g.saveState();
    PaintList(g, false);
    g.restoreState();
    if (HasBorder())
        PaintBorder(g);
}

int CVyoCustomDropdown::LookFor(TDropdownItemInfo* item, int row, bool forSubMenu, int& fontLook, int& backLook,
                                int& kindLook)
{
    int textLook = -1;
    fontLook = backLook = -1;
    int hot = m_style.inlineMode ? -1 : (forSubMenu ? m_subHot : (m_hotRow >= 0 ? m_hotRow : m_openSubRow));
    kindLook = item->kind == kDropdownHeading ? 2 : item->kind == kDropdownSubMenu ? 5 : 0;
    if (row == hot)
    {
        if (!m_looks[4].background.isTransparent())
            backLook = 4;
        if (!m_looks[4].text.isTransparent())
            textLook = 4;
        fontLook = 4;
    }
    if (item == m_selection || (m_selection && m_selection->parent == item))
    {
        if (textLook < 0)
        {
            backLook = 3;
            if (!m_looks[3].text.isTransparent())
                textLook = 3;
        }
        if (fontLook < 0)
            fontLook = 3;
    }
    for (int k : {2, 5})
        if (kindLook == k && textLook < 0)
        {
            if (!m_looks[k].background.isTransparent())
                backLook = k;
            if (!m_looks[k].text.isTransparent())
                textLook = k;
            if (fontLook < 0)
                fontLook = k;
        }
    if (item->hasData && !m_looks[3].text.isTransparent() && textLook != 4)
        textLook = 3;
    if (fontLook < 0)
        fontLook = 0;
    if (backLook < 0)
        backLook = 0;
    return textLook < 0 ? 0 : textLook;
}

void CVyoCustomDropdown::DrawRowImage(juce::Graphics& g, TDropdownItemInfo* item, int c, juce::Rectangle<int> area,
                                      int row)
{
    const TDropdownImageRef& ref = item->images[c];
    const bool pressed = m_pressedImageRow == row && m_pressedImageFirst == (c == 0);
    const bool hovered = m_hoverImageRow == row && m_hoverImageFirst == (c == 0);
    const TSkinImage* image = nullptr;
    auto pick = [&](const TSkinImage* states) {
        const TSkinImage* s = &states[0];
        if (pressed && states[2].HasSize())
            s = &states[2];
        else if (hovered && states[1].HasSize())
            s = &states[1];
        else if (!ref.clickable && states[3].HasSize())
            s = &states[3];
        return s;
    };
    if (ref.single)
        image = &ref.single->image;
    else if (ref.set)
        image = pick(ref.set->states);
    else if (ref.toggle)
        image = pick(ref.state ? ref.toggle->on : ref.toggle->off);
    if (image && image->drawable)
        image->drawable->drawWithin(g, area.toFloat(), juce::RectanglePlacement::centred, 1.0f);
}

void CVyoCustomDropdown::PaintList(juce::Graphics& g, bool subMenu)
{
    Locked lock(*this);
    if (!m_style.inlineMode && !m_open)
        return;
    g.fillAll(m_style.nonItemBackground);
    const int searchTop = !subMenu && m_searchBox && !m_upward ? m_headerHeight : 0;
    juce::ignoreUnused(searchTop);
    const std::vector<Row> rows = subMenu ? std::vector<Row>() : m_shown;
    const int count = subMenu ? SubmenuRowCount() : static_cast<int>(rows.size());
    const int first = subMenu ? m_subFirstRow : m_topRow;
    const int b = HasBorder() ? int(GetBorderWidth()) : 0;
    const bool selectedFill = m_style.selectedBackground != m_style.background && !m_style.selectedBackground.isTransparent();
    const bool hotFill = m_style.hotBackground != m_style.background && !m_style.hotBackground.isTransparent();
    for (int i = first; i < count; ++i)
    {
        TDropdownItemInfo* item = subMenu ? SubmenuItemAt(i) : rows[size_t(ShownEntryOf(i))].item;
        const TSearchHit* hit = subMenu ? nullptr : rows[size_t(i)].hit;
        RECT rr;
        if (subMenu)
        {
            // Rows run down a column and on into the next one; stop after the last visible column.
            const int perColumn = juce::jmax(1, m_subRowsShown);
            const int k = m_subColumnsShown > 1 ? (i - first) / perColumn : 0;
            if (k >= m_subColumnsShown)
                break;
            const RECT c = SubmenuColumnRect(m_subFirstColumn + k);
            const int top = c.top + (i - first - k * perColumn) * m_rowHeight;
            if (m_subColumnsShown <= 1 && top >= c.bottom)
                break;
            rr = {c.left, top, juce::jmin(c.right, c.left + m_subColumnWidth), top + m_rowHeight};
        }
        else
        {
            rr = GetItemRect(i);
            if (!Valid(rr))
            {
                if (i > first)
                    break;
                continue;
            }
        }
        if (!item)
            continue;
        const juce::Rectangle<int> r = ToJuce(rr);
        if (m_style.alternateRows)
            g.setColour(i % 2 == 0 ? m_style.oddRowColour : m_style.evenRowColour), g.fillRect(r);
        else if (m_looks[0].background != m_style.nonItemBackground)
            g.setColour(m_looks[0].background), g.fillRect(r);
        if (item->kind == kDropdownSeparator)
        {
            g.setColour(m_style.separatorColour);
            const float y = float(r.getY() + m_rowHeight / 2);
            g.drawLine(float(r.getX() + m_style.textInset), y, float(r.getRight() - m_style.textInset), y, 1.0f);
            continue;
        }
        int fontLook = 0, backLook = 0, kindLook = 0;
        const int textLook = LookFor(item, i, subMenu, fontLook, backLook, kindLook);
        juce::Colour colour = m_looks[textLook].text;
        if (!item->enabled)
            colour = m_style.disabledText;
        else if (item->ownColour && textLook != 3 && textLook != 4)
            colour = item->textColour;
        const int hot = subMenu ? m_subHot : (m_hotRow >= 0 ? m_hotRow : m_openSubRow);
        if ((hotFill && (i == hot || item->kind == kDropdownSubMenu)) || (selectedFill && item == m_selection) ||
            !item->enabled)
            g.setColour(m_looks[backLook].background), g.fillRect(r);
        const int leftBand = m_columnShown[0] ? m_imageColumnWidth : 0;
        const int rightBand = m_columnShown[1] ? m_imageColumnWidth : 0;
        int left = m_looks[kindLook].dx + m_style.textInset + leftBand + r.getX();
        if ((item->kind == kDropdownHeading && !m_style.headingIndent) || item->noImageIndent)
            left -= leftBand;
        const int right = r.getRight() - m_style.textInset - (subMenu ? 0 : m_arrowColumnWidth) - rightBand;
        juce::String text = item->text.isNotEmpty() ? item->text : StringFromMultiByte(item->entry->text.c_str());
        if (item->kind == kDropdownSubMenu && text.isNotEmpty() &&
            (m_style.headerCount || (m_style.headerCountWhileSearching && m_searchHits)))
        {
            const int n = hit && hit->nested ? static_cast<int>(hit->nested->size())
                                             : static_cast<int>(item->entry->children.size());
            text << " (" << n << ")";
        }
        const juce::Font& font = m_looks[textLook].font;
        juce::Rectangle<int> textArea(left, r.getY(), juce::jmax(0, right - left), m_rowHeight);
        g.setFont(font);
        if (hit && !hit->spans.empty() && m_style.highlightMatches)
        {
            // Matched pieces on the hint look's background.
            int x = textArea.getX();
            int pos = 0;
            auto piece = [&](int from, int to, bool match) {
                if (to < from)
                    return;
                const juce::String part = text.substring(from, to + 1);
                const juce::Font& f = match ? m_looks[6].font : font;
                const int w = f.getStringWidth(part);
                if (match && w > 0)
                    g.setColour(m_looks[6].background), g.fillRect(x, r.getY(), w, m_rowHeight);
                g.setFont(f);
                g.setColour(match ? m_looks[6].text : colour);
                g.drawText(part, x, r.getY(), juce::jmax(0, right - x), m_rowHeight,
                           juce::Justification::centredLeft, false);
                x += w;
            };
            for (const auto& [s, e] : hit->spans)
            {
                piece(pos, s - 1, false);
                piece(s, e, true);
                pos = e + 1;
            }
            piece(pos, text.length() - 1, false);
        }
        else
        {
            g.setColour(colour);
            g.drawText(text, textArea, juce::Justification::centredLeft, true);
        }
        if (m_columnShown[0] && m_imageColumnWidth > 0 && item->images[0].Any() && !item->noImageIndent)
            DrawRowImage(g, item, 0, {r.getX() + m_style.imageMarginLeft, r.getY(),
                                      m_imageColumnWidth - m_style.imageMarginLeft - m_style.imageMarginRight,
                                      m_rowHeight}, i);
        if (m_columnShown[1] && m_imageColumnWidth > 0 && item->images[1].Any())
            DrawRowImage(g, item, 1, {r.getRight() - m_imageColumnWidth + m_style.imageMarginLeft,
                                      r.getY() + m_style.selectedIconTopInset,
                                      m_imageColumnWidth - m_style.imageMarginRight - m_style.imageMarginLeft,
                                      m_rowHeight - m_style.selectedIconBottomInset - m_style.selectedIconTopInset}, i);
        if (!subMenu && item->kind == kDropdownSubMenu && !item->entry->children.empty() && m_arrow &&
            m_arrowColumnWidth >= 1)
            m_arrow->drawAt(g, float(r.getRight() - m_arrowColumnWidth + (m_arrowColumnWidth - 6) / 2),
                            float(r.getY() + (m_rowHeight - 6) / 2), 1.0f);
        if (!subMenu && i == m_rightClickedRow)
            g.setColour(juce::Colours::black), g.drawRect(r, 1);
        if (!subMenu && i == m_dropTargetRow)
            g.setColour(m_style.selectedText), g.drawRect(r, 1);
    }
    if (subMenu && m_subColumnsShown > 1)
    {
        g.setColour(m_style.columnDividerColour);
        for (int k = 1; k < m_subColumnsShown; ++k)
        {
            const RECT c = SubmenuColumnRect(m_subFirstColumn + k);
            g.drawLine(float(c.left - 3), 2.0f, float(c.left - 3), float(c.bottom - 2), 1.0f);
        }
    }
    if (!subMenu && m_visibleColumns > 1)
    {
        g.setColour(m_style.columnDividerColour);
        for (int k = 1; k < m_visibleColumns; ++k)
        {
            const float x = float(k * m_columnWidth + (k - 1) * 5 + 2 + b);
            g.drawLine(x, 2.0f, x, float(getHeight() - 2), 1.0f);
        }
    }
}

void CVyoCustomDropdown::resized()
{
    if (m_style.inlineMode)
        m_columnWidth = getWidth();
    KYRGuiObject::resized();
    if (m_style.maxColumns >= 2 && m_visibleColumns > 1)
        UpdateHorizontalScrollBar(true);
    else
        UpdateVerticalScrollBar();
}

// --- Scrolling ---

GuiScrollbar* CVyoCustomDropdown::MakeBar(bool vertical)
{
    auto& bar = vertical ? m_verticalBar : m_horizontalBar;
    if (!bar)
    {
        CImageManager* images = m_style.imageManager ? m_style.imageManager : gGuiToolkit.imageManager;
        bar = std::make_unique<GuiScrollbar>(vertical ? kDropdownVerticalBarId : kDropdownHorizontalBarId, vertical,
                                             m_style.scrollBarElement.toRawUTF8(), images, m_style.skin,
                                             vertical ? kDropdownVerticalMessage : kDropdownHorizontalMessage);
        const juce::String name = vertical ? "container vertical scrollbar" : "container horizontal scrollbar";
        bar->setName(name);
        bar->SetName(name);
        bar->AddObserver(this);
        addChildComponent(*bar);
        bar->Hide();
    }
    return bar.get();
}

int CVyoCustomDropdown::GetVerticalBarWidth()
{
    return MakeBar(true)->GetWidth();
}

int CVyoCustomDropdown::GetHorizontalBarHeight()
{
    return MakeBar(false)->GetHeight();
}

void CVyoCustomDropdown::ShowVerticalScrollBar(bool show)
{
    if (show && m_style.maxColumns >= 2 && m_visibleColumns >= 2 && !m_verticalBar)
        return;
    if (m_sortingSuspended)
    {
        m_pendingVertical = true;
        return;
    }
    GuiScrollbar* bar = MakeBar(true);
    if (show)
    {
        const int b = HasBorder() ? int(GetBorderWidth()) : 0;
        const int top = b + (m_upward ? m_style.listTopMargin : m_headerHeight);
        const int bottom = getHeight() - b - (m_upward ? m_headerHeight : m_style.listBottomMargin);
        static_cast<KYRGuiObject*>(bar)->SetPosition(getWidth() - b - bar->GetWidth(), top);
        bar->SetSize(bar->GetWidth(), juce::jmax(1, bottom - top));
        bar->Show();
        bar->toFront(false);
    }
    else
        bar->Hide();
}

void CVyoCustomDropdown::ShowHorizontalScrollBar(bool show)
{
    if (m_sortingSuspended)
    {
        m_pendingHorizontal = true;
        return;
    }
    m_horizontalBarShown = show;
    if (!show && !m_horizontalBar)
        return;
    GuiScrollbar* bar = MakeBar(false);
    if (show)
    {
        const int b = HasBorder() ? int(GetBorderWidth()) : 0;
        static_cast<KYRGuiObject*>(bar)->SetPosition(b, getHeight() - b - bar->GetHeight());
        bar->SetSize(juce::jmax(1, getWidth() - 2 * b), bar->GetHeight());
        bar->Show();
        bar->toFront(false);
    }
    else
        bar->Hide();
}

void CVyoCustomDropdown::UpdateScrollBars()
{
    UpdateVerticalScrollBar();
    if (m_style.maxColumns >= 2 && m_visibleColumns >= 2)
        UpdateHorizontalScrollBar(true);
}

void CVyoCustomDropdown::UpdateVerticalScrollBar()
{
    if (!juce::MessageManager::existsAndIsCurrentThread())
    {
        sendActionMessage("update scrollbars");
        return;
    }
    if (m_sortingSuspended)
    {
        m_pendingVertical = true;
        return;
    }
    m_pendingVertical = false;
    const int count = GetShownCount();
    if (m_rowHeight > 0 && (m_style.maxColumns < 2 || m_visibleColumns < 2))
    {
        const int page = RowsInView();
        if (page > 0 && page < count)
        {
            GuiScrollbar* bar = MakeBar(true);
            // The bar's position runs to maximum - page: a full page is always in view.
            bar->SetRange(0, count);
            bar->SetPageSize(page);
            bar->SetStepSizes(1, page);
            ShowVerticalScrollBar(true);
        }
        else
        {
            ShowVerticalScrollBar(false);
            m_topRow = 0;
        }
        ClampTopRow();
        return;
    }
    ShowVerticalScrollBar(false);
    if (!m_horizontalBarShown)
        m_topRow = 0;
}

void CVyoCustomDropdown::ClampTopRow()
{
    if (!m_verticalBar || !m_verticalBar->IsShown())
    {
        if (m_style.maxColumns < 2 || m_visibleColumns < 2)
            m_topRow = 0;
        return;
    }
    const int page = juce::jmax(1, RowsInView());
    int top = juce::jmax(m_topRow, 0);
    if (GetShownCount() - page < top)
        top = juce::jmax(0, juce::jmin(top, GetShownCount() - page));
    m_topRow = top;
    if (m_verticalBar->GetPosition() != top)
        m_verticalBar->SetPosition(top, false);
}

int CVyoCustomDropdown::RowsPerColumn()
{
    return juce::jmax(1, RowsInView());
}

int CVyoCustomDropdown::LastStartColumn()
{
    if (!m_horizontalBarShown || m_visibleColumns < 2)
        return 0;
    return juce::jmax(0, m_usedColumns - m_visibleColumns);
}

void CVyoCustomDropdown::UpdateHorizontalScrollBar(bool keepPosition)
{
    if (!juce::MessageManager::existsAndIsCurrentThread())
    {
        sendActionMessage("update scrollbars");
        return;
    }
    if (m_sortingSuspended)
    {
        m_pendingHorizontal = true;
        return;
    }
    m_pendingHorizontal = false;
    if (m_style.inlineMode || m_rowHeight <= 0 || m_style.maxColumns < 2)
        return;
    if (m_usedColumns > m_visibleColumns && m_visibleColumns >= 1)
    {
        GuiScrollbar* bar = MakeBar(false);
        if (!keepPosition)
            m_topRow = m_firstColumn = 0;
        bar->SetRange(0, juce::jmax(m_usedColumns, m_visibleColumns));
        bar->SetPageSize(m_visibleColumns);
        bar->SetStepSizes(1, 1);
        ShowHorizontalScrollBar(true);
        m_firstColumn = juce::jlimit(0, LastStartColumn(), m_firstColumn);
        m_topRow = FirstRowOfColumn(m_firstColumn);
        bar->SetPosition(m_firstColumn, false);
    }
    else
    {
        ShowHorizontalScrollBar(false);
        m_firstColumn = 0;
        if (!m_verticalBar || !m_verticalBar->IsShown())
            m_topRow = 0;
    }
}

void CVyoCustomDropdown::ScrollRows(int position, int action)
{
    if (m_rowHeight <= 0 || m_renaming)
        return;
    if (m_style.maxColumns >= 2 && m_visibleColumns > 1)
    {
        ScrollColumns(position, action);
        return;
    }
    CloseSubmenu();
    const int count = GetShownCount();
    const int page = juce::jmax(1, RowsInView());
    const int maximum = juce::jmax(0, count - 1);
    int top = m_topRow;
    switch (action)
    {
    case 0: top -= 1; break;
    case 1: top += 1; break;
    case 2: top -= page; break;
    case 3: top += page; break;
    case 6: top = 0; break;
    case 7: top = maximum; break;
    case 4:
    case 5: top = position; break;
    default: break;
    }
    top = juce::jmax(0, juce::jmin(count - page, juce::jmax(top, 0)));
    if (top != m_topRow)
    {
        m_topRow = top;
        if (m_verticalBar)
            m_verticalBar->SetPosition(top, false);
        InvalidateWithList();
    }
}

void CVyoCustomDropdown::ScrollColumns(int position, int action)
{
    if (m_rowHeight <= 0)
        return;
    const int last = LastStartColumn();
    int first = m_firstColumn;
    switch (action)
    {
    case 0:
    case 2: --first; break;
    case 1:
    case 3: ++first; break;
    case 4:
    case 5: first = position; break;
    case 6: first = 0; break;
    case 7: first = last; break;
    default: break;
    }
    first = juce::jlimit(0, last, first);
    const bool changed = first != m_firstColumn;
    m_firstColumn = first;
    m_topRow = FirstRowOfColumn(first);
    if (changed)
    {
        if (m_horizontalBar)
            m_horizontalBar->SetPosition(first, false);
        InvalidateWithList();
    }
}

void CVyoCustomDropdown::InvalidateWithList()
{
    repaint();
    if (IsSubmenuVisible())
        m_subMenu->repaint();
}

void CVyoCustomDropdown::EnsureRowVisible(int row)
{
    const int count = GetShownCount();
    if (row < 0 || row >= count)
        return;
    if (m_style.maxColumns >= 2 && m_visibleColumns > 1)
    {
        while (row < m_topRow && m_firstColumn > 0)
        {
            const int before = m_firstColumn;
            ScrollColumns(0, 0);
            if (before == m_firstColumn)
                break;
        }
        while (row > LastRowShown())
        {
            const int before = m_firstColumn;
            ScrollColumns(0, 1);
            if (before == m_firstColumn)
                break;
        }
        return;
    }
    if (!m_verticalBar || !m_verticalBar->IsShown())
        return;
    const int page = juce::jmax(1, RowsInView());
    if (row >= m_topRow && row < m_topRow + page)
        return;
    m_topRow = row < m_topRow ? row : juce::jmax(0, row - page + 1);
    ClampTopRow();
    InvalidateWithList();
}

void CVyoCustomDropdown::ScrollToItem(TDropdownItemInfo* item, bool onlyIfHidden)
{
    if (!item)
        return;
    int row = -1;
    {
        Locked lock(*this);
        for (size_t i = 0; i < m_shown.size(); ++i)
            if (m_shown[i].item == item)
                row = static_cast<int>(i);
    }
    if (row < 0)
        return;
    if (m_style.maxColumns >= 2 && m_visibleColumns > 1)
    {
        if (m_horizontalBarShown && m_visibleColumns < m_usedColumns)
            EnsureRowVisible(row);
        return;
    }
    if (!m_verticalBar || !m_verticalBar->IsShown())
        return;
    const int page = juce::jmax(1, RowsInView());
    if (row >= m_topRow && onlyIfHidden && row < m_topRow + page)
        return;
    m_topRow = juce::jmax(0, juce::jmin(row - page / 2, GetShownCount() - page));
    ClampTopRow();
    InvalidateWithList();
}

void CVyoCustomDropdown::ComputeColumnLayout()
{
    m_usedColumns = 1;
    const int count = GetShownCount();
    if (count == 0 || m_rowHeight <= 0 || m_style.maxColumns < 2 || m_visibleColumns <= 1)
        return;
    auto layout = [&] {
        // The band's column first, then the further columns.
        const int f = juce::jmax(1, ColumnRows(true));
        const int o = m_growRight ? juce::jmax(1, ColumnRows(false)) : f;
        m_usedColumns = count <= f ? 1 : 1 + (count - f + o - 1) / o;
    };
    layout();
    if (m_usedColumns < m_visibleColumns)
        m_visibleColumns = m_usedColumns;
    // The horizontal bar takes its height from the columns: lay them out again under it.
    const bool bar = m_visibleColumns < m_usedColumns;
    if (bar != m_horizontalBarShown)
    {
        ShowHorizontalScrollBar(bar);
        layout();
    }
}

void CVyoCustomDropdown::ContentsChanged(int mode)
{
    if (mode != 5)
        m_contentsChanged = true;
    if (m_sortingSuspended)
    {
        m_pendingFilter = m_pendingVertical = m_pendingHorizontal = true;
        return;
    }
    if (mode != 5)
    {
        const std::string text = m_searchBox ? m_searchBox->GetSearchText().toStdString() : std::string();
        ApplySearchFilter(text.c_str());
    }
    m_hotRow = -1;
    if (juce::MessageManager::existsAndIsCurrentThread())
        repaint();
}

// --- Search filter ---

void CVyoCustomDropdown::ApplySearchFilter(const char* text)
{
    Locked lock(*this);
    if (m_sortingSuspended)
    {
        m_pendingFilter = true;
        return;
    }
    const bool changed = SetQuery(text && *text ? text : nullptr);
    if (!changed && !m_contentsChanged)
        return;
    m_lastFound = nullptr;
    m_searchHits = Search();
    if (m_searchHits)
    {
        // Tidy separators, sub-lists first: a leading one, one at the former end and one after another go.
        std::function<void(TSearchHits&, const std::vector<std::unique_ptr<TSearchableRow>>&)> tidy =
            [&](TSearchHits& hits, const std::vector<std::unique_ptr<TSearchableRow>>& table) {
                auto isSeparator = [&](const TSearchHit& h) {
                    if (h.index < 0 || h.index >= static_cast<int>(table.size()))
                        return false;
                    const auto* info =
                        reinterpret_cast<TDropdownItemInfo*>(static_cast<std::intptr_t>(table[size_t(h.index)]->data));
                    return info && info->kind == kDropdownSeparator;
                };
                for (auto& h : hits)
                    if (h.nested && h.index >= 0 && h.index < static_cast<int>(table.size()))
                        tidy(*h.nested, table[size_t(h.index)]->children);
                const int last = static_cast<int>(hits.size()) - 1;
                for (int i = last; i >= 0; --i)
                {
                    if (!isSeparator(hits[size_t(i)]))
                        continue;
                    if (i == 0 || i == last || isSeparator(hits[size_t(i - 1)]))
                        hits.erase(hits.begin() + i);
                }
            };
        tidy(*m_searchHits, GetRows());
    }
    RebuildShown();
    if (!m_style.inlineMode && m_open)
        RefitOpenList();
    ComputeColumnLayout();
    UpdateVerticalScrollBar();
    UpdateHorizontalScrollBar(false);
    m_hotRow = -1;
    if (m_searchHits && !m_style.inlineMode)
        SetHotItem(0);
    m_contentsChanged = false;
    if (juce::MessageManager::existsAndIsCurrentThread())
        repaint();
}

void CVyoCustomDropdown::RefitOpenList()
{
    if (!m_container.isOnDesktop() || m_rowHeight <= 0)
        return;
    if (m_multiColumnKeys && m_style.maxColumns >= 2)
    {
        // Several columns: as many as the rows now need, kept at the side they grow from.
        const int doubled = HasBorder() ? int(2.0f * GetBorderWidth()) : 0;
        m_visibleColumns = juce::jmax(1, CountColumns(true));
        const int width = juce::jmax(GetColumnsWidth(m_visibleColumns, m_columnWidth, doubled), AnchorScreenRect().getWidth());
        const int x = m_growRight ? m_container.getX() : m_container.getRight() - width;
        m_container.setBounds(x, m_container.getY(), width, m_container.getHeight());
        if (m_searchBox)
        {
            const int boxX = m_visibleColumns > 1 && !m_growRight ? getWidth() - m_columnWidth - 1 : 1;
            m_searchBox->setTopLeftPosition(boxX, m_upward ? getHeight() - m_searchBox->getHeight() - 1 : 1);
        }
        return;
    }
    const auto monitor = MonitorArea(m_container.getScreenPosition());
    const int header = GetHeaderHeight(HasSearchBox(), false);
    int rows = juce::jmin(m_style.maxVisibleRows, GetShownCount());
    const int available = ((m_upward ? m_container.getBottom() - monitor.getY()
                                     : monitor.getBottom() - m_container.getY()) - header) / m_rowHeight;
    rows = juce::jmin(rows, available);
    if (m_searchHits && GetShownCount() < static_cast<int>(GetRows().size()))
        rows = juce::jmax(rows, juce::jmin(m_style.minRowsWhileSearching, available));
    const int height = header + rows * m_rowHeight;
    if (m_visibleColumns > 1 || height == m_container.getHeight())
        return;
    const int y = m_upward ? m_container.getBottom() - height : m_container.getY();
    m_container.setBounds(m_container.getX(), y, m_container.getWidth(), height);
    if (m_searchBox)
        m_searchBox->setTopLeftPosition(1, m_upward ? getHeight() - m_searchBox->getHeight() - 1 : 1);
}

void CVyoCustomDropdown::OnSearchBoxKey(const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    const bool handed = code == juce::KeyPress::downKey || code == juce::KeyPress::upKey ||
                        code == juce::KeyPress::homeKey || code == juce::KeyPress::endKey ||
                        ((code == juce::KeyPress::pageUpKey || code == juce::KeyPress::pageDownKey) &&
                         m_visibleColumns <= 1) ||
                        ((code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey) &&
                         m_keyboardNavigation && m_visibleColumns >= 2);
    if (!handed)
    {
        m_keyboardNavigation = false;
        if (code == juce::KeyPress::returnKey)
            OnEnterClicked(false);
        return;
    }
    bool passOn = true;
    if (code == juce::KeyPress::upKey)
        passOn = OnSearchBoxArrowKey(38);
    else if (code == juce::KeyPress::downKey)
        passOn = OnSearchBoxArrowKey(40);
    if (passOn && m_keyboardNavigation)
        OnKeyDown(code);
}

bool CVyoCustomDropdown::OnSearchBoxArrowKey(int vk)
{
    if (vk == 38 || vk == 40)
        m_keyboardNavigation = true;
    else
        return true;
    if (m_hotRow >= 0)
        return true;
    if (!m_upward && vk == 40)
    {
        SetHotItem(NextSelectableRow(m_topRow));
        return false;
    }
    if (m_upward && vk == 38)
    {
        const int last = juce::jmin(GetShownCount(), m_topRow + RowsInView()) - 1;
        SetHotItem(PreviousSelectableRow(last));
        return false;
    }
    return false;
}

// --- Rename, drops ---

void CVyoCustomDropdown::StartRename(int row)
{
    TDropdownItemInfo* item = GetItemAt(row);
    if (!item || !item->editable || !item->entry)
        return;
    m_renameData = item->userData;
    m_renameRow = row;
    m_renameLabel.setText(StringFromMultiByte(item->entry->text.c_str()), juce::dontSendNotification);
    m_renameLabel.setBounds(ToJuce(GetItemTextRect(row)));
    addAndMakeVisible(m_renameLabel);
    m_renameLabel.toFront(false);
    m_renaming = true;
    m_renameLabel.showEditor();
}

void CVyoCustomDropdown::editorShown(juce::Label*, juce::TextEditor& editor)
{
    juce::Colour back = m_looks[0].background;
    if (m_style.alternateRows && m_visibleColumns <= 1)
        back = m_renameRow % 2 == 0 ? m_style.oddRowColour : m_style.evenRowColour;
    editor.setColour(juce::TextEditor::backgroundColourId, back);
    editor.setColour(juce::TextEditor::highlightColourId, juce::Colours::transparentBlack);
    editor.setColour(juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    editor.setColour(juce::TextEditor::textColourId, m_looks[0].text);
    editor.setFont(m_looks[0].font);
    editor.setJustification(juce::Justification::centredLeft);
}

void CVyoCustomDropdown::EndRename(bool commit)
{
    if (m_renaming && commit)
        if (TDropdownItemInfo* item = FindItemByData(m_renameData); item && item->entry)
        {
            const juce::String newText = m_renameLabel.getText();
            const juce::String oldText = item->entry->displayText;
            if (!m_style.renameCallback ||
                m_style.renameCallback(newText, oldText, item->userData, m_style.renameValue))
                SetItemText(item->userData, newText);
        }
    m_renameLabel.setVisible(false);
    removeChildComponent(&m_renameLabel);
    m_renaming = false;
    m_renameData = 0;
}

void CVyoCustomDropdown::itemDragMove(const SourceDetails& details)
{
    const int row = ItemAtPoint(details.localPosition.x, details.localPosition.y);
    TDropdownItemInfo* item = GetItemAt(row);
    if (item && item->acceptsDrops && item->enabled && item->kind != kDropdownSeparator)
    {
        if (row != m_dropTargetRow)
            m_dropTargetRow = row, repaint();
    }
    else if (m_dropTargetRow >= 0)
        m_dropTargetRow = -1, repaint();
}

void CVyoCustomDropdown::itemDragExit(const SourceDetails&)
{
    if (m_dropTargetRow >= 0)
        repaint();
    m_dropTargetRow = -1;
}

void CVyoCustomDropdown::itemDropped(const SourceDetails& details)
{
    itemDragExit(details);
}

// --- Sub-menus ---

bool CVyoCustomDropdown::IsSubmenuVisible() const
{
    return m_subMenu && m_subMenu->isOnDesktop() && m_subMenu->isVisible();
}

int CVyoCustomDropdown::SubmenuRowCount()
{
    if (!IsSubmenuVisible() || !m_subHeader)
        return 0;
    if (m_searchHits)
        for (const auto& row : m_shown)
            if (row.item == m_subHeader)
                return row.hit && row.hit->nested ? static_cast<int>(row.hit->nested->size()) : 0;
    return static_cast<int>(m_subHeader->entry->children.size());
}

TDropdownItemInfo* CVyoCustomDropdown::SubmenuItemAt(int row)
{
    if (!m_subHeader || row < 0)
        return nullptr;
    auto& children = m_subHeader->entry->children;
    if (m_searchHits)
    {
        for (const auto& r : m_shown)
            if (r.item == m_subHeader && r.hit && r.hit->nested && row < static_cast<int>(r.hit->nested->size()))
            {
                const int index = (*r.hit->nested)[size_t(row)].index;
                return index >= 0 && index < static_cast<int>(children.size())
                           ? reinterpret_cast<TDropdownItemInfo*>(static_cast<std::intptr_t>(children[size_t(index)]->data))
                           : nullptr;
            }
        return nullptr;
    }
    return row < static_cast<int>(children.size())
               ? reinterpret_cast<TDropdownItemInfo*>(static_cast<std::intptr_t>(children[size_t(row)]->data))
               : nullptr;
}

void CVyoCustomDropdown::ShowSubmenu(int row, int initialHot, bool grabFocus)
{
    Locked lock(*this);
    m_subFirstRow = 0;
    m_subFirstColumn = 0;
    m_subColumnsShown = 1;
    m_subColumnsNeeded = 1;
    m_subHot = -1;
    TDropdownItemInfo* item = GetItemAt(row);
    if (!item || !item->enabled)
    {
        m_openSubRow = -1;
        m_hotRow = -1;
        repaint();
        return;
    }
    if (item->entry->children.empty() || m_rowHeight < 1)
        return;
    // While searching the sub-menu holds the matched children only.
    int subCount = static_cast<int>(item->entry->children.size());
    if (m_searchHits)
        for (const auto& shown : m_shown)
            if (shown.item == item)
                subCount = shown.hit && shown.hit->nested ? static_cast<int>(shown.hit->nested->size()) : 0;
    if (subCount < 1)
        return;
    TSubmenuGeometry g;
    g.columnWidth = m_columnWidth;
    if (m_style.subMenuFitsTexts)
    {
        int widest = 0;
        for (auto& c : item->entry->children)
        {
            auto* child = reinterpret_cast<TDropdownItemInfo*>(static_cast<std::intptr_t>(c->data));
            int fontLook = 0, backLook = 0, kindLook = 0;
            const int look = child ? LookFor(child, -2, true, fontLook, backLook, kindLook) : 0;
            widest = juce::jmax(widest, m_looks[look].font.getStringWidth(c->displayText));
        }
        if (widest > 0)
            g.columnWidth = widest + 2 * m_style.textInset + m_looks[0].font.getStringWidth("MMMMM") +
                            (m_columnShown[0] ? m_imageColumnWidth : 0) + (m_columnShown[1] ? m_imageColumnWidth : 0);
    }
    const RECT local = GetItemRect(row);
    const auto topLeft = localPointToGlobal(juce::Point<int>(local.left, local.top));
    g.header = {topLeft.x, topLeft.y, topLeft.x + (local.right - local.left), topLeft.y + (local.bottom - local.top)};
    g.monitor = MonitorArea(topLeft);
    g.rows = subCount;
    g.rowHeight = m_rowHeight;
    g.mainColumnWidth = m_columnWidth;
    g.maxRows = m_style.subMenuMaxVisibleRows;
    g.maxColumns = m_style.subMenuMaxColumns;
    g.topMargin = m_style.subMenuTopMargin;
    g.doubledBorder = HasBorder() ? int(2.0f * GetBorderWidth()) : 0;
    g.systemHorizontalBar = GetSystemMetrics(SM_CYHSCROLL);
    g.systemVerticalBar = GetSystemMetrics(SM_CXVSCROLL);
    if (!m_subMenu)
        m_subMenu = std::make_unique<CustomSubMenu>(*this);
    auto makeBar = [&](std::unique_ptr<GuiScrollbar>& bar, bool vertical) {
        if (bar)
            return;
        CImageManager* images = m_style.imageManager ? m_style.imageManager : gGuiToolkit.imageManager;
        bar = std::make_unique<GuiScrollbar>(vertical ? kSubmenuVerticalBarId : kSubmenuHorizontalBarId, vertical,
                                             m_style.scrollBarElement.toRawUTF8(), images, m_style.skin,
                                             vertical ? kSubmenuVerticalMessage : kSubmenuHorizontalMessage);
        bar->AddObserver(this);
        m_subMenu->addChildComponent(*bar);
        bar->Hide();
    };
    makeBar(m_subVerticalBar, true);
    makeBar(m_subHorizontalBar, false);
    g.verticalBarWidth = m_subVerticalBar->GetWidth();
    g.horizontalBarHeight = m_subHorizontalBar->GetHeight();
    TSubmenuPlacement placed;
    if (!PlaceSubmenu(g, placed))
        return;
    m_subHeader = item;
    m_openSubRow = row;
    m_subColumnWidth = placed.columnWidth;
    m_subRowsShown = placed.rowsPerColumn;
    m_subColumnsShown = placed.columnsShown;
    m_subColumnsNeeded = placed.columnsNeeded;
    m_subVerticalNeeded = placed.verticalBar;
    m_subHorizontalNeeded = placed.horizontalBar;
    const auto bounds = placed.bounds;

    m_subOpening = true;
    if (!m_subMenu->isOnDesktop())
        m_subMenu->addToDesktop(juce::ComponentPeer::windowIsTemporary);
    m_subMenu->setBounds(bounds);
    m_subMenu->setVisible(true);
    const bool focus = grabFocus || !m_searchBox || !m_searchBox->GetEdit().hasKeyboardFocus(true);
    m_subMenu->toFront(focus);
    m_subMenu->setAlwaysOnTop(true);
    m_subMenu->SetBorder(HasBorder() ? 1 : 0, GetBorderWidth(), GetBorderColour(), GetBorderColour());
    m_subOpening = false;

    const int b = HasBorder() ? int(GetBorderWidth()) : 0;
    const int fit = (bounds.getHeight() - 2 * m_style.subMenuTopMargin) / m_rowHeight;
    if (m_subVerticalNeeded && fit < subCount)
    {
        auto* bar = m_subVerticalBar.get();
        static_cast<KYRGuiObject*>(bar)->SetPosition(bounds.getWidth() - b - bar->GetWidth(), b);
        bar->SetSize(bar->GetWidth(), juce::jmax(1, bounds.getHeight() - 2 * b));
        bar->SetRange(0, subCount);
        bar->SetPageSize(fit);
        bar->SetStepSizes(1, fit);
        bar->SetPosition(0, false);
        bar->Show();
        bar->toFront(false);
    }
    else
    {
        m_subVerticalNeeded = false;
        m_subVerticalBar->Hide();
    }
    if (m_subHorizontalNeeded)
    {
        auto* bar = m_subHorizontalBar.get();
        static_cast<KYRGuiObject*>(bar)->SetPosition(b, bounds.getHeight() - b - bar->GetHeight());
        bar->SetSize(juce::jmax(1, bounds.getWidth() - 2 * b), bar->GetHeight());
        bar->SetRange(0, m_subColumnsNeeded);
        bar->SetPageSize(m_subColumnsShown);
        bar->SetStepSizes(1, 1);
        bar->SetPosition(0, false);
        bar->Show();
        bar->toFront(false);
    }
    else
        m_subHorizontalBar->Hide();
    repaint();
    m_subMenu->repaint();

    m_subHot = initialHot >= 0 ? initialHot : -1;
    if (m_subHot < 0 && item->highlightChild)
        for (int i = 0; i < subCount; ++i)
            if (SubmenuItemAt(i) == item->highlightChild)
                m_subHot = i;
    if (m_subHot >= 0)
        ScrollSubmenuToRow(m_subHot);
    else if (item->scrollChild)
        for (int i = 0; i < subCount; ++i)
            if (SubmenuItemAt(i) == item->scrollChild)
                ScrollSubmenuToRow(i);
    if (focus)
    {
        m_subOpening = true;
        m_subMenu->grabKeyboardFocus();
        m_subOpening = false;
    }
    m_subMenu->setTopLeftPosition(bounds.getPosition());
}

void CVyoCustomDropdown::CloseSubmenu()
{
    Locked lock(*this);
    m_subClosing = true;
    m_openSubRow = -1;
    m_subTimerRow = -1;
    m_subFirstRow = 0;
    m_subFirstColumn = 0;
    if (m_subMenu && m_subMenu->isOnDesktop())
        m_subMenu->removeFromDesktop();
    StopTimerSafe(3729);
    m_subTimerArmed = false;
    repaint();
    m_subClosing = false;
}

void CVyoCustomDropdown::ScrollSubmenuTo(int firstRow)
{
    if (m_subHorizontalNeeded)
    {
        OnSubmenuHorizontalScroll(m_subRowsShown > 0 ? firstRow / m_subRowsShown : 0);
        return;
    }
    const int maxFirst = juce::jmax(0, SubmenuRowCount() - m_subRowsShown);
    m_subFirstRow = juce::jlimit(0, maxFirst, firstRow);
    if (m_subVerticalBar && m_subVerticalBar->IsShown())
        m_subVerticalBar->SetPosition(m_subFirstRow, false);
    if (m_subMenu)
        m_subMenu->repaint();
}

void CVyoCustomDropdown::ScrollSubmenuToRow(int row)
{
    Locked lock(*this);
    if (row < 0 || !IsSubmenuVisible() || row >= SubmenuRowCount() || m_subRowsShown < 1)
        return;
    if (!m_subHorizontalNeeded)
    {
        if (row < m_subFirstRow)
            ScrollSubmenuTo(row);
        else if (row >= m_subFirstRow + m_subRowsShown)
            ScrollSubmenuTo(row - m_subRowsShown + 1);
        return;
    }
    // Step one column at a time until the row is in view.
    const int v = m_subRowsShown;
    const int span = v * m_subColumnsShown;
    int first = m_subFirstRow;
    int position = m_subFirstColumn;
    while (row < first && position > 0)
        first -= v, --position;
    while (row >= first + span && position < m_subColumnsNeeded - m_subColumnsShown)
        first += v, ++position;
    if (m_subHorizontalBar)
        m_subHorizontalBar->SetPosition(position, false);
    OnSubmenuHorizontalScroll(position);
}

void CVyoCustomDropdown::OnSubmenuHorizontalScroll(int position)
{
    if (!m_subMenu || !m_subMenu->isOnDesktop())
        return;
    const int v = juce::jmax(1, m_subRowsShown);
    const int n = SubmenuRowCount();
    const int last = n % v == 0 ? v : n % v;
    const int m = juce::jmax(0, n - last - v * (m_subColumnsShown - 1));
    m_subFirstColumn = juce::jmin(m, juce::jmax(position, 0));
    m_subFirstRow = juce::jmin(juce::jmax(v * position, 0), m);
    m_subMenu->repaint();
}

void CVyoCustomDropdown::OnSubmenuVerticalScroll(int position)
{
    if (!m_subMenu || !m_subMenu->isOnDesktop() || m_rowHeight <= 0)
        return;
    const int fit = (m_subMenu->getHeight() - 2 * m_style.subMenuTopMargin) / m_rowHeight;
    m_subFirstRow = juce::jmax(0, juce::jmin(SubmenuRowCount() - fit, juce::jmax(position, 0)));
    m_subMenu->repaint();
}

void CVyoCustomDropdown::OnSubmenuWheel(int direction)
{
    if (m_subHorizontalBar && m_subHorizontalBar->IsShown())
    {
        const auto position = m_subHorizontalBar->SetPosition(m_subFirstColumn + direction, false);
        OnSubmenuHorizontalScroll(static_cast<int>(position));
    }
    else if (m_subVerticalBar && m_subVerticalBar->IsShown())
    {
        const auto position = m_subVerticalBar->SetPosition(m_subFirstRow + direction, false);
        OnSubmenuVerticalScroll(static_cast<int>(position));
    }
}

RECT CVyoCustomDropdown::SubmenuColumnRect(int column)
{
    if (!m_subMenu)
        return {0, 0, 0, -1};
    int width = m_subMenu->getWidth();
    int height = m_subMenu->getHeight();
    if (m_subHorizontalBar && m_subHorizontalBar->IsShown())
        height -= m_subHorizontalBar->GetHeight();
    else if (m_subVerticalBar && m_subVerticalBar->IsShown())
        width -= m_subVerticalBar->GetWidth();
    const int b = HasBorder() ? int(GetBorderWidth()) : 0;
    RECT r{b, b + m_style.subMenuTopMargin, width - b, height - (b + m_style.subMenuBottomMargin)};
    if (m_subColumnsShown > 1)
    {
        r.left = b + (column - m_subFirstColumn) * (m_subColumnWidth + 5);
        r.right = juce::jmin(r.left + m_subColumnWidth, width - b);
    }
    return r;
}

int CVyoCustomDropdown::SubmenuRowAt(int x, int y)
{
    if (!m_subMenu || !m_subHeader || x < 0 || y < 0 || x >= m_subMenu->getWidth() || y >= m_subMenu->getHeight())
        return -1;
    const int rowHeight = juce::jmax(1, m_rowHeight);
    if (m_subColumnsShown <= 1)
    {
        const RECT c = SubmenuColumnRect(0);
        const int row = (y - c.top) / rowHeight + m_subFirstRow;
        return juce::jlimit(0, juce::jmax(0, SubmenuRowCount() - 1), y < c.top ? m_subFirstRow : row);
    }
    for (int k = 0; k < m_subColumnsShown; ++k)
    {
        const RECT c = SubmenuColumnRect(m_subFirstColumn + k);
        if (x > c.right)
            continue;
        if (x < c.left || y < c.top || y > c.bottom)
            return -1;
        const int perColumn = (c.bottom - c.top + 1) / rowHeight;
        const int row = m_subFirstRow + k * perColumn + (y - c.top) / rowHeight;
        return row < SubmenuRowCount() ? row : -1;
    }
    return -1;
}

bool CVyoCustomDropdown::OnSubmenuKey(const juce::KeyPress& key)
{
    if (!m_subMenu || m_style.inlineMode)
        return false;
    const int code = key.getKeyCode();
    const int count = SubmenuRowCount();
    auto selectable = [&](int r) {
        TDropdownItemInfo* i = SubmenuItemAt(r);
        return i && i->enabled && (i->kind == kDropdownItem || i->kind == kDropdownSubMenu);
    };
    auto move = [&](int n) {
        int r = m_subHot < 0 ? (n > 0 ? 0 : count - 1) : m_subHot + n;
        r = juce::jlimit(0, juce::jmax(0, count - 1), r);
        while (r >= 0 && r < count && !selectable(r))
            r += n > 0 ? 1 : -1;
        if (r >= 0 && r < count)
            m_subHot = r;
        ScrollSubmenuToRow(m_subHot);
        m_subMenu->repaint();
    };
    if (code == juce::KeyPress::downKey)
        move(1);
    else if (code == juce::KeyPress::upKey)
        move(-1);
    else if (code == juce::KeyPress::pageUpKey || code == juce::KeyPress::pageDownKey)
    {
        if (m_subVerticalNeeded || m_subHorizontalNeeded)
            move(code == juce::KeyPress::pageUpKey ? -m_subRowsShown : m_subRowsShown);
    }
    else if (code == juce::KeyPress::homeKey)
        m_subHot = -1, move(1);
    else if (code == juce::KeyPress::endKey)
        m_subHot = -1, move(-1);
    else if (code == juce::KeyPress::leftKey && m_subHorizontalNeeded)
        move(-m_subRowsShown);
    else if (code == juce::KeyPress::rightKey && m_subHorizontalNeeded)
        move(m_subRowsShown);
    else if (code == juce::KeyPress::leftKey)
    {
        const int header = m_openSubRow;
        CloseSubmenu();
        SetHotItem(header);
        m_subHot = -1;
        grabKeyboardFocus();
    }
    else if (code == juce::KeyPress::rightKey)
        CloseSubmenu();
    else if (code == juce::KeyPress::returnKey)
        OnEnterClicked(true);
    else if (code == juce::KeyPress::escapeKey)
    {
        m_selection = nullptr;
        CloseSubmenu();
    }
    else
        return false;
    return true;
}

void CVyoCustomDropdown::OnSubmenuMouseMove(juce::Point<int> p)
{
    const int hot = SubmenuRowAt(p.x, p.y);
    if (hot != m_subHot)
    {
        m_subHot = hot;
        m_subMenu->repaint();
    }
}

void CVyoCustomDropdown::OnSubmenuMouseDown(juce::Point<int> p)
{
    m_subPressed = SubmenuRowAt(p.x, p.y);
}

void CVyoCustomDropdown::OnSubmenuMouseUp(juce::Point<int> p)
{
    const int row = SubmenuRowAt(p.x, p.y);
    const int pressed = m_subPressed;
    m_subPressed = -1;
    if (row < 0 || row != pressed)
        return;
    TDropdownItemInfo* item = SubmenuItemAt(row);
    if (item && item->enabled && (item->kind == kDropdownItem || item->kind == kDropdownSubMenu))
    {
        m_selection = item;
        NotifySelection();
        CloseDropdown(false);
        m_listOpen = false;
    }
}

void CVyoCustomDropdown::PaintSubmenu(juce::Graphics& g)
{
    PaintList(g, true);
}

void CVyoCustomDropdown::OnSubmenuFocusLost()
{
    if (m_subClosing)
        return;
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (!focused || IsOwnComponent(focused) || !m_listOpen || !m_container.isCurrentlyModal() || m_style.inlineMode)
        return;
    Trace("CVyoCustomDropdown exitModalState: OnSubmenuFocusLost");
    CloseDropdown(false);
}

CustomSubMenu::CustomSubMenu(CVyoCustomDropdown& owner) : m_owner(owner)
{
    setName("dropdown submenu");
    setWantsKeyboardFocus(true);
}

void CustomSubMenu::paint(juce::Graphics& g)
{
    m_owner.PaintSubmenu(g);
    if (HasBorder())
        PaintBorder(g);
}

void CustomSubMenu::focusLost(juce::Component::FocusChangeType)
{
    m_owner.OnSubmenuFocusLost();
    if (m_owner.m_subFocusWanted)
    {
        m_owner.sendActionMessage("setSubmenuFocus");
        m_owner.m_subFocusWanted = false;
    }
}

void CustomSubMenu::mouseMove(const juce::MouseEvent& e)
{
    if (isEnabled())
        m_owner.OnSubmenuMouseMove(e.getPosition());
}

void CustomSubMenu::mouseDown(const juce::MouseEvent& e)
{
    if (isEnabled() && e.mods.isLeftButtonDown())
        m_owner.OnSubmenuMouseDown(e.getPosition());
}

void CustomSubMenu::mouseUp(const juce::MouseEvent& e)
{
    if (isEnabled() && e.mods.isLeftButtonDown())
        m_owner.OnSubmenuMouseUp(e.getPosition());
}

void CustomSubMenu::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (!isEnabled() || e.mods.isAnyMouseButtonDown() || !getLocalBounds().contains(e.getPosition()) ||
        wheel.deltaY == 0.0f)
        return;
    m_owner.OnSubmenuWheel((wheel.deltaY > 0) != wheel.isReversed ? -1 : 1);
}

bool CustomSubMenu::keyPressed(const juce::KeyPress& key)
{
    m_owner.OnSubmenuKey(key);
    return true;
}

// --- Search box ---

CDropdownSearchBox::CDropdownSearchBox(CVyoCustomDropdown& owner, const juce::Font& font) : m_owner(owner)
{
    setName("dropdown search box");
    m_edit.setFont(font);
    m_edit.addListener(this);
    m_edit.addKeyListener(this);
    addAndMakeVisible(m_edit);
    auto& style = owner.GetStyle();
    if (style.searchIcon.Load(style.imageManager))
        m_icon = style.searchIcon.drawable;
    auto clear = [this] {
        m_edit.clear();
        SendNotification(kDropdownSearchCleared, nullptr);
    };
    if (style.clearUp.Load(style.imageManager))
    {
        const juce::Drawable* hot = style.clearHot.Load(style.imageManager) ? style.clearHot.drawable : nullptr;
        const juce::Drawable* down = style.clearDown.Load(style.imageManager) ? style.clearDown.drawable : nullptr;
        m_clearPicture.setImages(style.clearUp.drawable, hot, down);
        m_clearPicture.onClick = clear;
        addAndMakeVisible(m_clearPicture);
    }
    else
    {
        m_clear.onClick = clear;
        addAndMakeVisible(m_clear);
    }
}

void CDropdownSearchBox::resized()
{
    LayoutSearchIcons();
}

void CDropdownSearchBox::LayoutSearchIcons()
{
    // The icon at x = 2 and the clear button 2 pixels from the right end, both centred vertically; the text
    // field between them.
    const int w = getWidth();
    const int h = getHeight();
    auto centred = [h](int height) { return height > h ? 0 : (h - height) / 2; };
    int textLeft = h;
    if (m_icon)
    {
        const auto size = m_icon->getDrawableBounds().getSmallestIntegerContainer();
        m_iconPlace = {2, centred(size.getHeight()), size.getWidth(), size.getHeight()};
        textLeft = m_iconPlace.getRight() + 2;
    }
    int clearLeft = w;
    if (m_clearPicture.isVisible())
    {
        const auto size = m_clearPicture.getNormalImage()->getDrawableBounds().getSmallestIntegerContainer();
        clearLeft = w - size.getWidth() - 2;
        m_clearPicture.setBounds(clearLeft, centred(size.getHeight()), size.getWidth(), size.getHeight());
    }
    else
    {
        clearLeft = w - h;
        m_clear.setBounds(clearLeft, 0, h, h);
    }
    m_edit.setBounds(textLeft, 0, juce::jmax(0, clearLeft - textLeft - 2), h);
}

void CDropdownSearchBox::paint(juce::Graphics& g)
{
    if (m_icon)
    {
        m_icon->drawWithin(g, m_iconPlace.toFloat(), juce::RectanglePlacement::centred, 1.0f);
        return;
    }
    // Without a skin picture: a magnifier at the left end.
    const float h = float(getHeight());
    g.setColour(juce::Colours::grey);
    g.drawEllipse(h * 0.25f, h * 0.2f, h * 0.4f, h * 0.4f, 1.5f);
    g.drawLine(h * 0.58f, h * 0.55f, h * 0.8f, h * 0.8f, 1.5f);
}

void CDropdownSearchBox::SetSearchText(const juce::String& text)
{
    // The editor reports its own changes later; an owner's text filters at once.
    m_edit.setText(text, false);
    SendNotification(m_edit.isEmpty() ? kDropdownSearchCleared : kDropdownSearchChanged, nullptr);
}

void CDropdownSearchBox::StartEditing()
{
    if (m_edit.isShowing())
        m_edit.grabKeyboardFocus();
}

void CDropdownSearchBox::textEditorTextChanged(juce::TextEditor&)
{
    SendNotification(m_edit.isEmpty() ? kDropdownSearchCleared : kDropdownSearchChanged, nullptr);
}

bool CDropdownSearchBox::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::escapeKey)
        return m_owner.OnKeyDown(code);
    const bool navigation = code == juce::KeyPress::downKey || code == juce::KeyPress::upKey ||
                            code == juce::KeyPress::pageUpKey || code == juce::KeyPress::pageDownKey ||
                            code == juce::KeyPress::returnKey;
    m_owner.OnSearchBoxKey(key);
    return navigation;
}
