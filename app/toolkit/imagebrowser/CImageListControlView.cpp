// The image list control on screen: layout, paging of thumbnails, painting,
// selection, keys, type-ahead, mouse, the context menu, rename and delete.
#include "imagebrowser/CImageListControl.h"

#include "display/DisplayHelpers.h"
#include "fileutil/Log.h"
#include "menus/VyoPopupMenu.h"
#include "skin/GuiScrollbar.h"
#include "utilities/LanguageStrings.h"
#include "win32/CDeluxeMessageBox.h"
#include "win32/CImageViewWdo.h"
#include "win32/TOffscreenDC.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace
{
// The juce key as the window layer's virtual key (0 for keys the control ignores).
int VirtualKeyOf(const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::returnKey)
        return VK_RETURN;
    if (code == juce::KeyPress::spaceKey)
        return VK_SPACE;
    if (code == juce::KeyPress::pageUpKey)
        return VK_PRIOR;
    if (code == juce::KeyPress::pageDownKey)
        return VK_NEXT;
    if (code == juce::KeyPress::endKey)
        return VK_END;
    if (code == juce::KeyPress::homeKey)
        return VK_HOME;
    if (code == juce::KeyPress::leftKey)
        return VK_LEFT;
    if (code == juce::KeyPress::upKey)
        return VK_UP;
    if (code == juce::KeyPress::rightKey)
        return VK_RIGHT;
    if (code == juce::KeyPress::downKey)
        return VK_DOWN;
    if (code == juce::KeyPress::deleteKey)
        return VK_DELETE;
    if (code == juce::KeyPress::F2Key)
        return VK_F2;
    return 0;
}

std::string Extension(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    const size_t dot = path.find_last_of('.');
    return dot == std::string::npos || (slash != std::string::npos && dot < slash) ? std::string() : path.substr(dot);
}
}

// --- Layout -------------------------------------------------------------------------------------

int CImageListControl::GetCellWidth() const
{
    return m_thumbWidth + 2 * m_horizontalMargin + 8;
}

int CImageListControl::GetCellHeight() const
{
    return m_thumbHeight + 2 * m_verticalMargin + 8 + ((m_flags & kImageListNames) != 0 ? m_textLineHeight : 0);
}

int CImageListControl::GetColumns() const
{
    const int cell = GetCellWidth();
    return cell <= 0 ? 0 : std::max(1, m_clientWidth / cell);
}

int CImageListControl::GetRows(bool partlyVisible) const
{
    const int cell = GetCellHeight();
    if (cell <= 0)
        return 0;
    int rows = m_listHeight / cell;
    if (partlyVisible && static_cast<double>(m_listHeight) / cell - rows > 0.1)
        ++rows;
    return rows;
}

int CImageListControl::GetLargestTopIndex() const
{
    const int columns = std::max(1, GetColumns());
    const int beyond = GetItemCount() - GetRows(false) * columns;
    if (beyond <= 0)
        return 0;
    return (beyond + columns - 1) / columns * columns;
}

int CImageListControl::HitTest(int x, int y) const
{
    const int columns = GetColumns();
    const int cellWidth = GetCellWidth();
    const int cellHeight = GetCellHeight();
    if (cellWidth <= 0 || cellHeight <= 0 || x < 0 || y < 0 || x >= columns * cellWidth)
        return -1;
    const int index = (y / cellHeight) * columns + x / cellWidth + m_topIndex;
    return index < GetItemCount() ? index : -1;
}

int CImageListControl::GetSingleSelected(bool partlyVisible) const
{
    const int last = std::min(GetItemCount(), m_topIndex + GetRows(partlyVisible) * GetColumns());
    int found = -1;
    for (int i = m_topIndex; i < last; ++i)
        if (m_items[static_cast<size_t>(i)]->m_selected)
        {
            if (found >= 0)
                return -1;
            found = i;
        }
    return found;
}

void CImageListControl::UpdateScrollBar()
{
    if (!m_bar)
        return;
    const int columns = std::max(1, GetColumns());
    const int rowsOfItems = (GetItemCount() + columns - 1) / columns;
    const int page = std::max(1, GetRows(false));
    m_bar->SetPageSize(page);
    m_bar->SetRange(0, rowsOfItems);
    m_bar->SetStepSizes(1, page);
    m_bar->SetPosition(m_topIndex / columns, false);
    if (rowsOfItems > page)
        m_bar->Show();
    else
        m_bar->Hide();
}

void CImageListControl::UpdateLayout(int topIndex)
{
    juce::ignoreUnused(topIndex);
    LockList();
    UpdateScrollBar();
    const int visibleEnd = m_topIndex + (GetRows(false) + 1) * std::max(1, GetColumns());
    if (m_needsRepaint || visibleEnd >= GetItemCount())
    {
        Invalidate();
        m_needsRepaint = false;
    }
    UnlockList();
}

void CImageListControl::SetSize(int width, int height)
{
    KYRGuiObject::SetSize(width, height);
    if (m_bar)
    {
        m_bar->SetSize(m_bar->GetWidth(), std::max(1, height));
        m_bar->KYRGuiObject::SetPosition(width - m_bar->GetWidth(), 0);
    }
    OnSize(SIZE_RESTORED, width, height);
}

int CImageListControl::OnSize(int type, int width, int height)
{
    if (static_cast<WPARAM>(type) != SIZE_RESTORED && static_cast<WPARAM>(type) != SIZE_MAXIMIZED)
        return 0;
    const int clientWidth = width - (m_bar ? m_bar->GetWidth() : 0);
    const bool changed = clientWidth != m_clientWidth || height != m_clientHeight;
    m_clientWidth = std::max(0, clientWidth);
    m_clientHeight = height;
    m_listHeight = height;
    if (changed)
    {
        if (m_ownOffscreen && GetHwnd() != nullptr)
            m_ownOffscreen->Create(GetHwnd(), std::max(1, width), std::max(1, height), true, 24);
        UpdateLayout(m_topIndex);
        const int columns = std::max(1, GetColumns());
        OnVScroll(SB_THUMBPOSITION, m_topIndex / columns, nullptr);
    }
    UpdateScrollBar();
    return 0;
}

// --- Paging -------------------------------------------------------------------------------------

void CImageListControl::ScrollTo(int top)
{
    top = std::clamp(top, 0, GetLargestTopIndex());
    if (top != m_topIndex)
        SetTopIndex(top);
    if (m_bar)
        m_bar->SetPosition(m_topIndex / std::max(1, GetColumns()), false);
}

void CImageListControl::ScrollLines(int lines)
{
    ScrollTo(m_topIndex + lines * std::max(1, GetColumns()));
}

int CImageListControl::OnVScroll(int code, int position, HWND scrollBar)
{
    juce::ignoreUnused(scrollBar);
    const int columns = std::max(1, GetColumns());
    const int rows = GetRows(false);
    if (rows * columns >= GetItemCount())
        return 0;
    int top = m_topIndex;
    switch (code)
    {
    case SB_LINEUP: top -= columns; break;
    case SB_LINEDOWN: top += columns; break;
    case SB_PAGEUP: top -= rows * columns; break;
    case SB_PAGEDOWN: top += rows * columns; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: top = columns * position; break;
    case SB_TOP: top = 0; break;
    case SB_BOTTOM: top = GetLargestTopIndex(); break;
    default: return 0;
    }
    ScrollTo(top);
    return 0;
}

void CImageListControl::NotificationsWanted(Observable* from)
{
    if (m_bar && from == m_bar.get())
        from->RegisterObservations(this, kImageListScrollMessage, -1);
}

void CImageListControl::Notify(int message, void* data, Observable* from)
{
    if (message != kImageListScrollMessage || !m_bar || from != m_bar.get())
        return;
    const auto* record = static_cast<const TScrollPosition*>(data);
    const int position = record != nullptr ? static_cast<int>(record->newPosition) : static_cast<int>(m_bar->GetPosition());
    SetTopIndex(std::max(1, GetColumns()) * position);
}

bool CImageListControl::DispatchVerticalWheel(POINT point, int amount, int keyFlags)
{
    juce::ignoreUnused(point, keyFlags);
    OnVScroll(amount < 1 ? SB_LINEDOWN : SB_LINEUP, 0, nullptr);
    return true;
}

void CImageListControl::SetTopIndex(int index)
{
    Invalidate();
    LockList();
    if (index < GetItemCount() && m_cache)
    {
        const int old = m_topIndex;
        m_topIndex = std::max(0, index);
        const int span = GetRows(false) * GetColumns() + GetColumns() - 1;
        for (int i = old; i <= old + span && i < GetItemCount(); ++i)
            if (i < m_topIndex || i > m_topIndex + span)
                m_items[static_cast<size_t>(i)]->ReleaseImage();
        const bool placeholders = (m_flags & kImageListPlaceholders) != 0;
        for (int i = m_topIndex; i <= m_topIndex + span && i < GetItemCount(); ++i)
        {
            const CThumbnail* item = m_items[static_cast<size_t>(i)];
            if ((!placeholders || item->m_ready) && item->GetImage() == nullptr && item->GetDrawable() == nullptr)
                LoadThumbnail(i);
        }
    }
    UnlockList();
}

void CImageListControl::MakeThumbnail(CThumbnail& target, const CThumbnail* source)
{
    const CThumbnail& picture = source != nullptr ? *source : target;
    const double w = picture.GetWidth();
    const double h = picture.GetHeight();
    if (w <= 0 || h <= 0)
        return;
    LockList();
    const double W = m_thumbWidth;
    const double H = m_thumbHeight;
    UnlockList();
    const double a = W < w ? W / w : 1.0;
    const double b = H / h;
    double f = H < h && b < a ? b : a;
    f = std::min(f, 1.0);
    const bool drawable = picture.GetDrawable() != nullptr;
    if (drawable && w < W && h < H)
        f = std::min(W / w, H / h);
    if (f < 1.0 || (drawable && f > 1.0))
    {
        const int newWidth = std::max(1, static_cast<int>(w * f));
        const int newHeight = std::max(1, static_cast<int>(h * f));
        if (source != nullptr)
            target.CopyScaledFrom(newWidth, newHeight, *source);
        else
            target.ScaleTo(newWidth, newHeight);
    }
    else if (source != nullptr && (source->HasValidImage() || drawable))
        target.CopyScaledFrom(static_cast<int>(w), static_cast<int>(h), *source);
}

bool CImageListControl::LoadThumbnail(int index)
{
    LockList();
    CThumbnail* original = GetItem(index);
    if (original == nullptr)
    {
        UnlockList();
        return false;
    }
    CThumbnail copy(*original);
    UnlockList();
    const bool noCache = (m_flags & kImageListNoCache) != 0 || !m_cache;
    const std::string path = copy.GetPath();
    const bool fresh = !noCache && m_cache->IsCached(path.c_str());
    if (!fresh)
    {
        if (!copy.LoadFromFile(path.c_str()) && copy.m_renderCallback == nullptr)
            return false;
        const int sourceWidth = copy.GetWidth();
        const int sourceHeight = copy.GetHeight();
        copy.SetPath(path);
        if (copy.m_renderCallback != nullptr)
            copy.m_renderCallback(&copy, copy.m_renderUserValue);
        else
            MakeThumbnail(copy, nullptr);
        if (!noCache)
        {
            m_cache->AddThumbnail(&copy, sourceWidth, sourceHeight);
            copy.ReleaseImage();
        }
    }
    if (!noCache)
        m_cache->Lock(true);
    if (noCache || m_cache->ReadThumbnail(copy))
    {
        if (!noCache)
            m_cache->Unlock();
        LockList();
        if (GetItem(index) == original)
            *original = copy;
        UnlockList();
        return true;
    }
    m_cache->RemoveThumbnail(path.c_str());
    m_cache->Unlock();
    return false;
}

// --- Painting -----------------------------------------------------------------------------------

void CImageListControl::paint(juce::Graphics& g)
{
    if (m_painting)
        return;
    m_painting = true;
    LockList();
    const bool focused = hasKeyboardFocus(true);
    g.fillAll(m_background);
    const int columns = GetColumns();
    const int rows = GetRows(false) + 1;
    const int cellWidth = GetCellWidth();
    const int cellHeight = GetCellHeight();
    const bool placeholders = (m_flags & kImageListPlaceholders) != 0;
    bool removed = false;
    int index = m_topIndex;
    for (int r = 0; r <= rows && index < GetItemCount(); ++r)
        for (int c = 0; c < columns && index < GetItemCount();)
        {
            CThumbnail* item = m_items[static_cast<size_t>(index)];
            const juce::Rectangle<int> cell(c * cellWidth, r * cellHeight, cellWidth, cellHeight);
            const juce::Colour background = !item->m_selected ? ColourFromCOLORREF(GetSysColor(COLOR_WINDOW))
                                            : focused         ? ColourFromCOLORREF(GetSysColor(COLOR_HIGHLIGHT))
                                                              : ColourFromCOLORREF(GetSysColor(COLOR_INACTIVECAPTION));
            if (placeholders && !item->m_ready)
            {
                g.setColour(background);
                g.fillRect(cell);
                ++index;
                ++c;
                continue;
            }
            bool loaded = true;
            if (m_cache)
                m_cache->Lock(true);
            if (item->GetImage() == nullptr && item->GetDrawable() == nullptr)
                loaded = LoadThumbnail(index);
            if (m_cache)
                m_cache->Unlock();
            if (!loaded)
            {
                // The next item takes this cell.
                m_items.erase(m_items.begin() + index);
                if (m_focusIndex == index)
                    m_focusIndex = -1;
                else if (m_focusIndex > index)
                    --m_focusIndex;
                delete item;
                removed = true;
                continue;
            }
            g.setColour(background);
            g.fillRect(cell);
            const int pw = item->GetWidth();
            const int ph = item->GetHeight();
            const int dx = pw < m_thumbWidth ? (m_thumbWidth - pw) / 2 : 0;
            const int dy = ph < m_thumbHeight ? (m_thumbHeight - ph) / 2 : 0;
            const int x = cell.getX() + m_horizontalMargin + 4 + dx;
            const int y = cell.getY() + m_verticalMargin + 4 + dy;
            if (item->GetImage() != nullptr)
                g.drawImageAt(*item->GetImage(), x, y);
            else if (item->GetDrawable() != nullptr)
                item->GetDrawable()->drawAt(g, static_cast<float>(x), static_cast<float>(y), 1.0f);
            ++index;
            ++c;
        }
    UnlockList();
    ++m_paintCount;
    if (!IsQuiet())
        LogFmtA("CImageListControl::OnPaint: exiting, Paint count %d", m_paintCount);
    if (removed)
        OnItemsRemovedWhilePainting();
    m_painting = false;
}

void CImageListControl::OnItemsRemovedWhilePainting()
{
    UpdateScrollBar();
}

// --- Selection ----------------------------------------------------------------------------------

void CImageListControl::CallSelection(CThumbnail* item, int notify)
{
    if (m_setup.selectionChanged != nullptr)
        m_setup.selectionChanged(item, notify, m_setup.selectionUser);
}

bool CImageListControl::IsFocusVisible() const
{
    const CThumbnail* focus = GetItem(m_focusIndex);
    if (focus == nullptr || !focus->m_selected)
        return false;
    return m_focusIndex >= m_topIndex && m_focusIndex < m_topIndex + GetRows(false) * GetColumns();
}

void CImageListControl::SelectItem(int index, unsigned keyState, bool scroll, int notify)
{
    CThumbnail* item = GetItem(index);
    const bool selecting = (m_flags & (kImageListSingleSelection | kImageListMultipleSelection)) != 0;
    if (item == nullptr || (!selecting && !scroll))
        return;
    LockList();
    const bool multiple = (m_flags & kImageListMultipleSelection) != 0;
    const bool control = (keyState & MK_CONTROL) != 0;
    const bool shift = (keyState & MK_SHIFT) != 0;
    if (!multiple || (!control && !shift))
    {
        if (selecting)
        {
            if ((m_flags & kImageListPlaceholders) != 0 && !item->m_ready)
                for (size_t i = 0; i < m_queue.size(); ++i)
                    if (m_queue[i] != nullptr && juce::String(m_queue[i]->GetPath()).equalsIgnoreCase(juce::String(item->GetPath())))
                    {
                        CThumbnail* queued = m_queue[i];
                        m_queue.erase(m_queue.begin() + static_cast<long>(i));
                        m_queue.insert(m_queue.begin(), queued);
                        break;
                    }
            for (CThumbnail* other : m_items)
                other->m_selected = 0;
            item->m_selected = 1;
            Invalidate();
            CallSelection(item, notify);
        }
        m_focusIndex = index;
    }
    else if (control)
    {
        item->m_selected = item->m_selected ? 0 : 1;
        if (item->m_selected)
        {
            m_focusIndex = index;
            CallSelection(item, notify);
        }
        else if (m_focusIndex == index)
            m_focusIndex = -1;
        Invalidate();
    }
    if (scroll && m_focusIndex >= 0)
    {
        const int columns = std::max(1, GetColumns());
        const int rows = GetRows(false);
        const int focusRow = m_focusIndex / columns;
        const int topRow = m_topIndex / columns;
        if (focusRow >= topRow && focusRow < topRow + rows)
        {
        }
        else if (focusRow == topRow - 1)
            ScrollLines(-1);
        else if (focusRow == topRow + rows)
            ScrollLines(1);
        else
            ScrollTo(focusRow * columns);
    }
    UnlockList();
}

// --- Keys ---------------------------------------------------------------------------------------

bool CImageListControl::HandleKey(bool up, int keyCode, int keyFlags, int reserved, const juce::KeyPress& key)
{
    juce::ignoreUnused(keyCode, keyFlags, reserved);
    if (up)
        return false;
    const int virtualKey = VirtualKeyOf(key);
    const bool control = key.getModifiers().isCtrlDown();
    if (virtualKey != 0)
        return OnKeyDown(static_cast<WPARAM>(virtualKey), control ? 1 : 0) != 0;
    const juce::juce_wchar c = key.getTextCharacter();
    if (c > 0 && c < 128)
        return OnChar(static_cast<WPARAM>(c), 0) != 0;
    return false;
}

bool CImageListControl::HandleKeyUp(int keyCode, int keyFlags)
{
    juce::ignoreUnused(keyFlags);
    return OnChar(static_cast<WPARAM>(keyCode), 0) != 0;
}

int CImageListControl::OnKeyDown(WPARAM wParam, LPARAM lParam)
{
    const int key = static_cast<int>(wParam);
    const bool control = lParam != 0;
    if (m_setup.keyHook != nullptr && m_setup.keyHook(key, m_setup.keyHookUser, control ? MK_CONTROL : 0) == 1)
        return 1;
    const int count = GetItemCount();
    const int columns = std::max(1, GetColumns());
    const bool focusVisible = IsFocusVisible();
    const int focus = m_focusIndex;
    switch (key)
    {
    case VK_RETURN:
    {
        const int selected = GetSingleSelected(true);
        if (selected >= 0 && m_setup.open != nullptr)
            m_setup.open(GetItem(selected), 0, m_setup.openUser);
        return 1;
    }
    case VK_SPACE:
        if ((focusVisible || (m_flags & kImageListCheckBoxes) != 0) && GetItem(focus) != nullptr)
        {
            CThumbnail* item = GetItem(focus);
            item->m_checkState = item->m_checkState ? 0 : 1;
            Invalidate();
            CallSelection(item, 1);
        }
        return 1;
    case VK_PRIOR: control ? OnVScroll(SB_TOP, 0, nullptr) : OnVScroll(SB_PAGEUP, 0, nullptr); return 1;
    case VK_NEXT: control ? OnVScroll(SB_BOTTOM, 0, nullptr) : OnVScroll(SB_PAGEDOWN, 0, nullptr); return 1;
    case VK_END:
        if (control)
            OnVScroll(SB_BOTTOM, 0, nullptr);
        return 1;
    case VK_HOME:
        if (control)
            OnVScroll(SB_TOP, 0, nullptr);
        return 1;
    case VK_LEFT:
        if (focusVisible)
            SelectItem(focus % columns == 0 ? std::min(focus + columns - 1, count - 1) : focus - 1, 0, true, 0);
        return 1;
    case VK_RIGHT:
        if (focusVisible)
            SelectItem(focus % columns == columns - 1 || focus == count - 1 ? focus - focus % columns : focus + 1, 0,
                       true, 0);
        return 1;
    case VK_UP:
        if (!focusVisible)
            ScrollLines(-1);
        else if (focus >= columns)
            SelectItem(focus - columns, 0, true, 0);
        else
        {
            int target = (count - 1) / columns * columns + focus % columns;
            if (target >= count)
                target -= columns;
            SelectItem(target, 0, true, 0);
        }
        return 1;
    case VK_DOWN:
        if (!focusVisible)
            ScrollLines(1);
        else
            SelectItem(focus + columns < count ? focus + columns : focus % columns, 0, true, 0);
        return 1;
    case VK_DELETE:
    {
        const int selected = GetSingleSelected(true);
        if (selected < 0)
            return 1;
        if (m_setup.removing != nullptr)
            m_setup.removing(GetItem(selected), m_setup.removingUser);
        if ((m_flags & kImageListDeleteActsOnFiles) != 0)
        {
            if ((m_flags & kImageListAllowFileDelete) != 0)
                DeleteItemFile(selected);
        }
        else if ((m_flags & kImageListDeleteRemovesItem) != 0)
            RemoveItem(selected);
        if (GetItemCount() > 0)
            SelectItem(std::min(selected, GetItemCount() - 1), 0, true, 0);
        return 1;
    }
    case VK_F2:
    {
        const int selected = GetSingleSelected(false);
        if (!IsRenaming() && selected >= 0)
            StartRename(selected);
        return 1;
    }
    default:
        return 0;
    }
}

int CImageListControl::OnChar(WPARAM wParam, LPARAM lParam)
{
    juce::ignoreUnused(lParam);
    const int code = static_cast<int>(wParam);
    const bool typed = (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
    if (!typed)
        return 1;
    const char wanted = static_cast<char>(std::tolower(code));
    LockList();
    const int count = GetItemCount();
    auto firstOf = [&](int i) {
        const std::string name = NameOf(*m_items[static_cast<size_t>(i)]);
        return name.empty() ? '\0' : static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
    };
    int start = 0;
    const CThumbnail* focus = GetItem(m_focusIndex);
    if (focus != nullptr && focus->m_selected && firstOf(m_focusIndex) == wanted)
        start = (m_focusIndex + 1) % std::max(1, count);
    int match = -1;
    int nearest = -1;
    char nearestChar = 0;
    for (int step = 0; step < count; ++step)
    {
        const int i = (start + step) % count;
        const char first = firstOf(i);
        if (first == wanted)
        {
            match = i;
            break;
        }
        if (first < wanted && (nearest < 0 || first > nearestChar))
        {
            nearest = i;
            nearestChar = first;
        }
    }
    UnlockList();
    const int chosen = match >= 0 ? match : nearest;
    if (chosen >= 0)
        SelectItem(chosen, 0, true, 0);
    return 1;
}

// --- Mouse --------------------------------------------------------------------------------------

bool CImageListControl::OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event)
{
    juce::ignoreUnused(event);
    const UINT keys = static_cast<UINT>(keyFlags & (MK_SHIFT | MK_CONTROL));
    switch (code)
    {
    case kGuiMouseMove: OnMouseMove(keys, point.x, point.y); return true;
    case kGuiMouseLeftDown: OnLButtonDown(keys, point.x, point.y); return true;
    case kGuiMouseLeftUp: OnLButtonUp(keys, point.x, point.y); return true;
    case kGuiMouseLeftDoubleClick: OnLButtonDblClk(keys, point.x, point.y); return true;
    case kGuiMouseRightDown: OnRButtonDown(keys, point.x, point.y); return true;
    case kGuiMouseRightUp: OnRButtonUp(keys, point.x, point.y); return true;
    default: return false;
    }
}

int CImageListControl::OnLButtonDown(UINT keys, int x, int y)
{
    if (isShowing())
        grabKeyboardFocus();
    if ((m_flags & (kImageListSingleSelection | kImageListMultipleSelection)) == 0)
        return 0;
    const int index = HitTest(x, y);
    if (index < 0)
        return 0;
    if ((m_flags & kImageListCheckBoxes) != 0)
    {
        const int columns = std::max(1, GetColumns());
        const int cellLeft = (index - m_topIndex) % columns * GetCellWidth();
        const int cellBottom = ((index - m_topIndex) / columns + 1) * GetCellHeight();
        if (x >= cellLeft + 3 && x <= cellLeft + 19 && y >= cellBottom - 22 && y <= cellBottom - 6)
        {
            CThumbnail* item = GetItem(index);
            item->m_checkState = item->m_checkState ? 0 : 1;
            Invalidate();
            CallSelection(item, 1);
            return 0;
        }
    }
    SelectItem(index, keys, false, 1);
    return 0;
}

int CImageListControl::OnLButtonDblClk(UINT keys, int x, int y)
{
    const int index = HitTest(x, y);
    if (index >= 0 && m_setup.open != nullptr)
        m_setup.open(GetItem(index), keys, m_setup.openUser);
    return 0;
}

int CImageListControl::OnMouseMove(UINT keys, int x, int y)
{
    juce::ignoreUnused(keys, x, y);
    setMouseCursor(juce::MouseCursor::NormalCursor);
    return 0;
}

int CImageListControl::OnNcLButtonDown(int hitTest, int x, int y)
{
    juce::ignoreUnused(hitTest, x, y);
    if (isShowing())
        grabKeyboardFocus();
    return 0;
}

int CImageListControl::OnRButtonDown(UINT keys, int x, int y)
{
    juce::ignoreUnused(keys, x, y);
    if (isShowing())
        grabKeyboardFocus();
    return 0;
}

int CImageListControl::OnSetFocus(HWND losing)
{
    juce::ignoreUnused(losing);
    Invalidate();
    return 0;
}

int CImageListControl::OnKillFocus(HWND gaining)
{
    juce::ignoreUnused(gaining);
    if (m_renameEditor == nullptr || !m_renameEditor->hasKeyboardFocus(true))
        Invalidate();
    return 0;
}

HBRUSH CImageListControl::OnCtlColorStatic(HDC dc, HWND control)
{
    juce::ignoreUnused(control);
    SetBkMode(dc, TRANSPARENT);
    return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
}

HWND CImageListControl::GetHwnd()
{
    return GetWindowHandle();
}

LRESULT CImageListControl::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kImageListLayoutTimer)
    {
        UpdateLayout(static_cast<int>(wParam));
        return 0;
    }
    return CWindowBase::WindowProc(window, message, wParam, lParam);
}

void CImageListControl::OnTimer(int id)
{
    if (id != kImageListLayoutTimer)
        return;
    StopTimerSafe(kImageListLayoutTimer);
    UpdateLayout(0);
}

int CImageListControl::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (code == 9 && lParam != 0)
    {
        char text[260] = {};
        GetWindowTextA(reinterpret_cast<HWND>(lParam), text, sizeof(text));
        OnSortSelectorChoice(text);
        return 1;
    }
    if (id == kImageRenameEditId && code == 512)
    {
        if (IsRenaming())
            FinishRename(true);
        return 1;
    }
    if (m_setup.command != nullptr)
        m_setup.command(GetItem(m_focusIndex), wParam, m_setup.commandUser);
    return 1;
}

// --- Context menu -------------------------------------------------------------------------------

int CImageListControl::TrackMenu(VyoPopupMenu& menu, juce::Point<int> screenPoint)
{
    return menu.ShowAtPoint(screenPoint);
}

int CImageListControl::OnRButtonUp(UINT keys, int x, int y)
{
    juce::ignoreUnused(keys);
    const int index = HitTest(x, y);
    if (((m_menuFlags & 0xF) == 0 && m_setup.menuHook == nullptr) || index < 0)
        return 0;
    LockList();
    CThumbnail* item = GetItem(index);
    const std::string path = item->GetPath();
    VyoPopupMenu menu("imagelist");
    if ((m_menuFlags & kImageMenuShowFullSize) != 0)
        menu.AddItem(kImageCmdShowFullSize, GetText(7), {}, true, false);
    if ((m_menuFlags & kImageMenuWallpaper) != 0)
    {
        VyoPopupMenu wallpaper("wallpaper");
        for (int i = 0; i < 6; ++i)
            wallpaper.AddItem(kImageCmdWallpaperFirst + i, GetText(9 + i), {}, true, false);
        menu.AddSubMenu(GetText(8), &wallpaper, {}, true, false, true, juce::Uuid());
    }
    if ((m_menuFlags & kImageMenuRemoveThumbnail) != 0)
        menu.AddItem(kImageCmdRemoveThumbnail, GetText(6), {}, true, false);
    if ((m_menuFlags & kImageMenuRename) != 0)
        menu.AddItem(kImageCmdRename, GetText(5), {}, true, false);
    if ((m_menuFlags & kImageMenuDelete) != 0 && (m_flags & kImageListNames) != 0)
    {
        const int columns = std::max(1, GetColumns());
        const int nameBottom = ((index - m_topIndex) / columns + 1) * GetCellHeight();
        if (nameBottom <= m_listHeight)
            menu.AddItem(kImageCmdDelete, GetText(4), {}, true, false);
    }
    if (m_setup.menuHook != nullptr && !m_setup.menuHook(item, &menu, m_setup.menuUser))
    {
        UnlockList();
        return 0;
    }
    // The lock is not held while the menu runs.
    const int levels = m_lockLevels;
    for (int i = 0; i < levels; ++i)
        UnlockList();
    POINT screen{x, y};
    screen = LocalPointToScreen(this, screen);
    const int chosen = TrackMenu(menu, {screen.x, screen.y});
    for (int i = 0; i < levels; ++i)
        LockList();
    const int now = FindItem(path.c_str());
    if (now < 0)
    {
        UnlockList();
        return 0;
    }
    switch (chosen)
    {
    case 0: break;
    case kImageCmdShowFullSize:
    {
        auto* view = new CImageViewWdo();
        char format[256] = {};
        std::strncpy(format, GetText(3), sizeof(format) - 1);
        const char separator = GetText(0)[0] != 0 ? GetText(0)[0] : ',';
        if (!view->OpenAndShow(GetInstance(), m_setup.ownerWindow, path.c_str(), format, separator))
            delete view;
        break;
    }
    case kImageCmdDelete:
        if ((m_flags & kImageListAllowFileDelete) != 0)
            DeleteItemFile(now);
        break;
    case kImageCmdRename: StartRename(now); break;
    case kImageCmdRemoveThumbnail:
        UnlockList();
        if (m_setup.removing != nullptr)
            m_setup.removing(GetItem(now), m_setup.removingUser);
        LockList();
        RemoveItem(now);
        break;
    default:
        if (chosen >= kImageCmdWallpaperFirst && chosen <= kImageCmdWallpaperLast)
            break;
        if (m_setup.ownerWindow != nullptr)
            SendMessageA(m_setup.ownerWindow, WM_COMMAND, static_cast<WPARAM>(chosen),
                         reinterpret_cast<LPARAM>(GetHwnd()));
        break;
    }
    UnlockList();
    return 0;
}

// --- Rename and delete --------------------------------------------------------------------------

void CImageListControl::StartRename(int index)
{
    CThumbnail* item = GetItem(index);
    if (item == nullptr || IsRenaming())
        return;
    LockList(); // held until FinishRename
    m_renameItem = index;
    const int columns = std::max(1, GetColumns());
    const int left = (index - m_topIndex) % columns * GetCellWidth();
    const int top = ((index - m_topIndex) / columns + 1) * GetCellHeight() - std::max(18, m_textLineHeight + 4);
    m_renameEditor = std::make_unique<juce::TextEditor>("rename");
    m_renameEditor->setComponentID(juce::String(kImageRenameEditId));
    m_renameEditor->setFont(m_font);
    m_renameEditor->setText(juce::String::fromUTF8(NameOf(*item).c_str()), false);
    m_renameEditor->setBounds(left, top, GetCellWidth(), std::max(18, m_textLineHeight + 4));
    m_renameEditor->onReturnKey = [this] { FinishRename(true); };
    m_renameEditor->onEscapeKey = [this] { FinishRename(false); };
    m_renameEditor->onFocusLost = [this] {
        if (IsRenaming())
            FinishRename(true);
    };
    addAndMakeVisible(*m_renameEditor);
    if (isShowing())
        m_renameEditor->grabKeyboardFocus();
}

void CImageListControl::ShowRenameIssue()
{
    char body[1024] = {};
    char title[256] = {};
    MyLoadString("guitools: rename issue: body", body, sizeof(body));
    MyLoadString("guitools: rename issue: title", title, sizeof(title));
    CDeluxeMessageBox box;
    box.Show(nullptr, body, 0, title, true);
}

void CImageListControl::FinishRename(bool commit)
{
    if (!IsRenaming())
        return;
    const std::string text = m_renameEditor ? m_renameEditor->getText().substring(0, 260).toStdString() : std::string();
    const int index = m_renameItem;
    m_renameItem = -1;
    if (m_renameEditor)
    {
        // The editor may be running this call: it goes away after the current message.
        juce::TextEditor* editor = m_renameEditor.release();
        removeChildComponent(editor);
        editor->onFocusLost = nullptr;
        juce::MessageManager::callAsync([editor] { delete editor; });
    }
    CThumbnail* item = GetItem(index);
    if (commit && !text.empty() && item != nullptr && !item->GetPath().empty())
    {
        const std::string oldPath = item->GetPath();
        std::string newPath = ImagePathFolder(oldPath) + "/" + text;
        const std::string oldExtension = Extension(oldPath);
        if (!juce::String(Extension(newPath)).equalsIgnoreCase(juce::String(oldExtension)))
        {
            const std::string current = Extension(newPath);
            newPath = newPath.substr(0, newPath.size() - current.size()) + oldExtension;
        }
        // A name, not a path: no separators, no parent folder; an existing file is never replaced.
        const bool plainName = text.find_first_of("/\\") == std::string::npos && text != "." && text != "..";
        const juce::File target(juce::String::fromUTF8(newPath.c_str()));
        const bool renamed = plainName && newPath != oldPath && !target.exists() &&
                             juce::File(juce::String::fromUTF8(oldPath.c_str())).moveFileTo(target);
        if (!renamed && newPath != oldPath)
        {
            UnlockList();
            ShowRenameIssue();
            return;
        }
        item->SetPath(newPath);
        Invalidate();
    }
    UnlockList();
}

void CImageListControl::DeleteItemFile(int index)
{
    CThumbnail* item = GetItem(index);
    if (item == nullptr || item->GetPath().empty())
        return;
    const juce::File file(juce::String::fromUTF8(item->GetPath().c_str()));
    if (file.moveToTrash() && !file.exists())
        RemoveItem(index);
    if (isShowing())
        grabKeyboardFocus();
}
