// The list box: items, attributes, images and cells, selection, sorting, skin
// and update batching; the row and column layout, scrolling and painting.
#include "listbox/GuiListbox.h"

#include "display/DisplayHelpers.h"
#include "skin/CSkin.h"
#include "skin/GuiScrollbar.h"
#include "skin/ToolkitSettings.h"
#include "text/GuiTextHelpers.h"
#include "utilities/CSmartLock.h"
#include "windows/KYRGuiWindowBase.h"

#include <algorithm>
#include <cstring>

namespace
{
bool ValidIndex(const std::vector<std::unique_ptr<ListboxItem>>& items, int index)
{
    return index >= 0 && index < static_cast<int>(items.size());
}

void CopyName(char* target, const char* source)
{
    if (source != nullptr && *source != 0)
    {
        std::strncpy(target, source, 255);
        target[255] = 0;
    }
}

int PictureHeight(const TSkinImage& image)
{
    return SkinImageSize(image).y;
}

std::unique_ptr<ListboxItem> MakeItem(const juce::String& text, std::int64_t data, bool highlighted, bool enabled,
                                      int indent, std::uint8_t userFlag, const juce::String& display)
{
    auto item = std::make_unique<ListboxItem>();
    item->text = text;
    item->highlighted = highlighted ? 1 : 0;
    item->data = data;
    item->enabled = enabled ? 1 : 0;
    item->indentLevel = indent;
    item->displayText = display;
    item->userFlag = userFlag;
    return item;
}

// The item's attribute of that id, made (empty text, value 0) when missing.
ListboxItemAttribute& AttributeOf(ListboxItem& item, int id)
{
    if (ListboxItemAttribute* found = item.FindAttribute(id))
        return *found;
    item.attributes.push_back(std::make_unique<ListboxItemAttribute>());
    item.attributes.back()->id = id;
    return *item.attributes.back();
}
}

ListboxCell* ListboxItem::FindCell(int column) const
{
    for (const auto& cell : cells)
        if (cell->column == column)
            return cell.get();
    return nullptr;
}

ListboxItemAttribute* ListboxItem::FindAttribute(int id) const
{
    for (const auto& attribute : attributes)
        if (attribute->id == id)
            return attribute.get();
    return nullptr;
}

juce::Rectangle<float> RECTToRectangleNormalized(const RECT& rect)
{
    const float x = static_cast<float>(std::min(rect.left, rect.right));
    const float y = static_cast<float>(std::min(rect.top, rect.bottom));
    return {x, y, static_cast<float>(std::abs(rect.right - rect.left)),
            static_cast<float>(std::abs(rect.bottom - rect.top))};
}

// --- Construction -------------------------------------------------------------------------------

GuiListbox::GuiListbox(int id, const char* skinSection, const char* scrollBarSkin, CImageManager* images,
                       CSkin* skin, CBrushCache* brushes, CBrushCache* pens, int selectionMessage,
                       bool multiColumn)
    : m_selectionMessage(selectionMessage),
      m_justification(JustificationFromDrawTextFlags(0x8824)),
      m_selectedTextColour(GetSysColor(COLOR_HIGHLIGHTTEXT)),
      m_inactiveSelectionTextColour(GetSysColor(COLOR_INACTIVECAPTIONTEXT)),
      m_selectionBackground(GetSysColor(COLOR_MENUHILIGHT)),
      m_inactiveSelectionBackground(GetSysColor(COLOR_INACTIVECAPTION)),
      m_id(id),
      m_images(images),
      m_skin(skin),
      m_brushes(brushes),
      m_pens(pens),
      m_multiColumn(multiColumn)
{
    setName("GuiListbox");
    CopyName(m_skinSection, skinSection);
    CopyName(m_scrollSkin, scrollBarSkin);
    SetAcceptsKeys(true);
    setWantsKeyboardFocus(true);
    LoadSkin();
}

GuiListbox::~GuiListbox()
{
    RemoveAllItems();
    if (m_bar)
    {
        m_bar->RemoveObserver(this);
        removeChildComponent(m_bar.get());
    }
}

void GuiListbox::LoadSkin()
{
    if (m_skin != nullptr)
    {
        const char* s = m_skinSection;
        m_background = m_skin->GetCOLORREF(s, "bg", m_background);
        SetBorderColour(m_skin->GetColour(s, "border", juce::Colour(22, 22, 22)));
        SetBorderStyle(1);
        m_oddRowBackground = m_skin->GetCOLORREF(s, "odd row bg", m_oddRowBackground);
        m_selectionBackground = m_skin->GetCOLORREF(s, "selection bg", m_selectionBackground);
        m_separatorColour = m_skin->GetCOLORREF(s, "separator", m_separatorColour);
        m_textColour = m_skin->GetCOLORREF(s, "text", m_textColour);
        m_highlightedTextColour = m_skin->GetCOLORREF(s, "highlighted text", m_highlightedTextColour);
        m_selectedTextColour = m_skin->GetCOLORREF(s, "selected text", m_selectedTextColour);
        m_indentWidth = m_skin->GetInt(s, "indent level width", m_indentWidth);
        m_columnBorderWidth = m_skin->GetInt(s, "column border width", 1);
        m_columnBorderColour = m_skin->GetCOLORREF(s, "column border color", 0x808080);
        m_inactiveSelectionBackground =
            m_skin->GetCOLORREF(s, "inactive selection bg color", m_inactiveSelectionBackground);
        m_inactiveSelectionTextColour =
            m_skin->GetCOLORREF(s, "inactive selection text color", m_inactiveSelectionTextColour);
    }
    SetColumnBorder(m_columnBorderColour, m_columnBorderWidth);
    CalcRowHeight();
    if (!m_bar)
    {
        const bool vertical = !m_multiColumn;
        m_bar = std::make_unique<GuiScrollbar>(1, vertical, m_scrollSkin, m_images, m_skin,
                                               vertical ? kListboxVerticalMessage : kListboxHorizontalMessage);
        const juce::String name = vertical ? "container vertical scrollbar" : "container horizontal scrollbar";
        m_bar->setName(name);
        m_bar->SetName(name);
        addChildComponent(*m_bar);
        m_bar->Hide();
        m_bar->AddObserver(this);
    }
}

// --- Items --------------------------------------------------------------------------------------

ListboxItem* GuiListbox::GetItem(int index) const
{
    return ValidIndex(m_items, index) ? m_items[static_cast<size_t>(index)].get() : nullptr;
}

int GuiListbox::InsertRecord(int index, std::unique_ptr<ListboxItem> item, bool select, bool append)
{
    {
        CSmartLock lock(static_cast<CLock*>(this));
        if (append)
            index = GetCount();
        m_items.insert(m_items.begin() + index, std::move(item));
        const int previous = m_selectedIndex;
        if (select && IsItemSelectable(index))
        {
            m_selectedIndex = index;
            m_caretIndex = index;
            m_items[static_cast<size_t>(index)]->selected = 1;
            if (m_multipleSelection)
                ++m_selectedCount;
            else
            {
                m_selectedCount = 1;
                const int old = append || previous < index ? previous : previous + 1;
                if (old != index && ValidIndex(m_items, old))
                    m_items[static_cast<size_t>(old)]->selected = 0;
            }
        }
        else if (!append && m_selectedIndex >= index)
            ++m_selectedIndex;
    }
    LayoutColumns(false);
    UpdateScrollbars();
    Invalidate();
    return index;
}

int GuiListbox::AddItem(const juce::String& text, std::int64_t data, bool select, bool highlighted, bool enabled,
                        int indent, std::uint8_t userFlag, const juce::String& display)
{
    if (text.isEmpty())
        return -1;
    return InsertRecord(0, MakeItem(text, data, highlighted, enabled, indent, userFlag, display), select, true);
}

int GuiListbox::InsertItem(int index, const juce::String& text, std::int64_t data, bool select, bool highlighted,
                           bool enabled, int indent, std::uint8_t userFlag, const juce::String& display)
{
    if (index < 0 || index > GetCount() || text.isEmpty())
        return -1;
    return InsertRecord(index, MakeItem(text, data, highlighted, enabled, indent, userFlag, display), select, false);
}

int GuiListbox::AddSeparator()
{
    auto item = std::make_unique<ListboxItem>();
    item->text = "-";
    item->separator = 1;
    return InsertRecord(0, std::move(item), false, true);
}

bool GuiListbox::RemoveItem(int index)
{
    {
        CSmartLock lock(static_cast<CLock*>(this));
        if (!ValidIndex(m_items, index))
            return false;
        m_items.erase(m_items.begin() + index);
        for (int* position : {&m_selectedIndex, &m_caretIndex})
        {
            if (*position == index)
                *position = -1;
            else if (*position > index)
                --*position;
        }
    }
    LayoutColumns(false);
    UpdateScrollbars();
    Invalidate();
    return true;
}

void GuiListbox::RemoveAllItems()
{
    {
        CSmartLock lock(static_cast<CLock*>(this));
        m_items.clear();
        m_selectedIndex = -1;
        m_caretIndex = -1;
        m_selectedCount = 0;
        m_scrollRow = 0;
        m_scrollColumn = 0;
    }
    UpdateScrollbars();
}

juce::String GuiListbox::GetItemText(int index)
{
    CSmartLock lock(static_cast<CLock*>(this));
    const ListboxItem* item = GetItem(index);
    return item != nullptr ? item->text : juce::String();
}

std::int64_t GuiListbox::GetItemData(int index)
{
    CSmartLock lock(static_cast<CLock*>(this));
    const ListboxItem* item = GetItem(index);
    return item != nullptr ? item->data : kListboxNoData;
}

int GuiListbox::GetItemIndent(int index) const
{
    const ListboxItem* item = GetItem(index);
    return item != nullptr ? item->indentLevel : 0;
}

int GuiListbox::GetIndentWidth(int index) const
{
    const ListboxItem* item = GetItem(index);
    return item != nullptr && !item->separator ? item->indentLevel * m_indentWidth : 0;
}

bool GuiListbox::SetItemText(int index, const juce::String& text)
{
    ListboxItem* item = GetItem(index);
    if (item == nullptr)
        return false;
    if (item->text != text)
    {
        item->text = text;
        item->textWidth = -1;
        item->highlightedTextWidth = -1;
    }
    return true;
}

bool GuiListbox::SetItemText(int index, const char* multiByteText)
{
    return SetItemText(index, multiByteText != nullptr && *multiByteText != 0 ? StringFromMultiByte(multiByteText)
                                                                                : juce::String());
}

bool GuiListbox::SetItemTextByData(std::int64_t data, const char* multiByteText)
{
    const int index = FindItemByData(data);
    return index >= 0 && SetItemText(index, multiByteText);
}

int GuiListbox::FindItemByData(std::int64_t data)
{
    CSmartLock lock(static_cast<CLock*>(this));
    for (int i = 0; i < GetCount(); ++i)
        if (m_items[static_cast<size_t>(i)]->data == data)
            return i;
    return -1;
}

// --- Attributes ---------------------------------------------------------------------------------

void GuiListbox::SetItemAttributeText(int index, int id, const juce::String& text)
{
    if (ListboxItem* item = GetItem(index))
        AttributeOf(*item, id).text = text;
}

void GuiListbox::SetItemAttributeValue(int index, int id, std::int64_t value)
{
    if (ListboxItem* item = GetItem(index))
        AttributeOf(*item, id).value = value;
}

juce::String GuiListbox::GetItemAttributeText(int index, int id) const
{
    const ListboxItem* item = GetItem(index);
    const ListboxItemAttribute* attribute = item != nullptr ? item->FindAttribute(id) : nullptr;
    return attribute != nullptr ? attribute->text : juce::String();
}

std::int64_t GuiListbox::GetItemAttributeValue(int index, int id, std::uint8_t* found) const
{
    const ListboxItem* item = GetItem(index);
    const ListboxItemAttribute* attribute = item != nullptr ? item->FindAttribute(id) : nullptr;
    if (found != nullptr)
        *found = attribute != nullptr ? 1 : 0;
    return attribute != nullptr ? attribute->value : kListboxNoAttribute;
}

int GuiListbox::FindItemByAttributeValue(std::int64_t value, int id) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (GetItemAttributeValue(i, id, nullptr) == value)
            return i;
    return -1;
}

int GuiListbox::FindItemByAttributeText(const juce::String& text, int id) const
{
    if (text.isEmpty())
        return -1;
    for (int i = 0; i < GetCount(); ++i)
    {
        const ListboxItemAttribute* attribute = m_items[static_cast<size_t>(i)]->FindAttribute(id);
        if (attribute != nullptr && attribute->text == text)
            return i;
    }
    return -1;
}

// --- Images and cells ---------------------------------------------------------------------------

bool GuiListbox::AddImage(int id, const TSkinImage& image)
{
    auto entry = std::make_unique<TDropdownImage>();
    entry->id = id;
    entry->image = image;
    if (!entry->image.drawable)
        entry->image.fileName = image.fileName;
    entry->image.Load(m_images);
    const auto size = SkinImageSize(entry->image);
    if (size.x < 1 || size.y < 1)
        return false;
    m_singleImages.push_back(std::move(entry));
    m_imageColumnWidth = std::max(m_imageColumnWidth, size.x + 2 * m_imagePaddingX);
    CalcRowHeight();
    return true;
}

bool GuiListbox::AddImageFromSkin(int id, CSkin* skin, const char* section)
{
    if (id < 0 || section == nullptr || *section == 0)
        return false;
    TSkinImage holder;
    holder.fileName = SkinImageFile(skin, section, "image fn");
    return holder.fileName.isNotEmpty() && AddImage(id, holder);
}

int GuiListbox::AddToggleImage(const TDropdownToggleImage& source)
{
    auto entry = std::make_unique<TDropdownToggleImage>();
    if (!LoadToggleImageEntry(*entry, source, m_images))
        return -1;
    int widest = 0;
    for (int s = 0; s < 4; ++s)
        widest = std::max({widest, SkinImageSize(entry->on[s]).x, SkinImageSize(entry->off[s]).x});
    m_toggleImages.push_back(std::move(entry));
    m_imageColumnWidth = std::max(m_imageColumnWidth, widest + 2 * m_imagePaddingX);
    CalcRowHeight();
    return static_cast<int>(m_toggleImages.size()) - 1;
}

int GuiListbox::AddToggleImageFromSkin(int id, CSkin* skin, const char* section)
{
    return AddToggleImage(ToggleImageFromSkin(id, skin, section));
}

int GuiListbox::FindImage(int id, int kind) const
{
    if (kind == 0)
    {
        for (size_t i = 0; i < m_singleImages.size(); ++i)
            if (m_singleImages[i]->id == id)
                return static_cast<int>(i);
    }
    else if (kind == 2)
    {
        for (size_t i = 0; i < m_toggleImages.size(); ++i)
            if (m_toggleImages[i]->id == id)
                return static_cast<int>(i);
    }
    return -1;
}

bool GuiListbox::SetItemCellImage(int index, int kind, int imageId, int column, bool enabled, bool checked)
{
    CSmartLock lock(static_cast<CLock*>(this));
    ListboxItem* item = GetItem(index);
    const int image = FindImage(imageId, kind);
    if (item == nullptr || column < 0 || column >= m_imageColumnCount || image < 0)
        return false;
    ListboxCell* cell = item->FindCell(column);
    if (cell == nullptr)
    {
        item->cells.push_back(std::make_unique<ListboxCell>());
        cell = item->cells.back().get();
    }
    cell->column = column;
    cell->imageIndex = image;
    cell->single = kind == 0 ? m_singleImages[static_cast<size_t>(image)].get() : nullptr;
    cell->toggle = kind == 2 ? m_toggleImages[static_cast<size_t>(image)].get() : nullptr;
    cell->enabled = enabled ? 1 : 0;
    cell->checked = checked ? 1 : 0;
    return true;
}

void GuiListbox::SetItemCellChecked(int index, int column, bool checked)
{
    CSmartLock lock(static_cast<CLock*>(this));
    const ListboxItem* item = GetItem(index);
    if (item == nullptr || column < 0 || column >= m_imageColumnCount)
        return;
    if (ListboxCell* cell = item->FindCell(column))
        cell->checked = checked ? 1 : 0;
}

int GuiListbox::GetItemCellImage(int index, int column)
{
    CSmartLock lock(static_cast<CLock*>(this));
    const ListboxItem* item = GetItem(index);
    const ListboxCell* cell = item != nullptr ? item->FindCell(column) : nullptr;
    return cell != nullptr ? cell->imageIndex : -1;
}

// --- Selection ----------------------------------------------------------------------------------

bool GuiListbox::IsItemSelectable(int index) const
{
    const ListboxItem* item = GetItem(index);
    return item != nullptr && item->enabled && !item->separator;
}

bool GuiListbox::IsItemSelected(int index) const
{
    return IsItemSelectable(index) && m_items[static_cast<size_t>(index)]->selected;
}

int GuiListbox::GetFirstSelected() const
{
    for (int i = 0; i < GetCount(); ++i)
        if (IsItemSelected(i))
            return i;
    return -1;
}

void GuiListbox::SendSelection(int index, std::int64_t data, bool selected, int previous, int previousCount,
                               int action)
{
    if (m_selectionMessage < 0)
        return;
    ListboxSelectionInfo info{m_id,          index,           data,          static_cast<std::uint8_t>(selected ? 1 : 0),
                              previous,      previousCount,   m_selectedCount, m_caretIndex, action};
    SendNotification(m_selectionMessage, &info);
}

bool GuiListbox::SelectItem(int index, bool scroll, bool notify, bool clearOthers)
{
    CSmartLock lock(static_cast<CLock*>(this));
    if (index >= 0 && (index >= GetCount() || !IsItemSelectable(index) || index == m_selectedIndex ||
                       m_items[static_cast<size_t>(index)]->selected))
        return false;
    const int previous = m_selectedIndex;
    const int previousCount = m_selectedCount;
    if (!m_multipleSelection)
    {
        if (ValidIndex(m_items, previous) && previous != index)
        {
            m_items[static_cast<size_t>(previous)]->selected = 0;
            m_selectedCount = 0;
        }
        ClearSelection(false);
    }
    else if ((clearOthers && index != m_selectedIndex) || (!clearOthers && index == -1))
        ClearSelection(false);
    m_selectedIndex = index;
    if (index >= 0 && !m_items[static_cast<size_t>(index)]->selected)
    {
        m_items[static_cast<size_t>(index)]->selected = 1;
        m_selectedCount = m_multipleSelection ? m_selectedCount + 1 : 1;
    }
    if (scroll && m_selectedIndex >= 0)
        EnsureVisible(m_selectedIndex);
    Invalidate();
    if (notify)
        SendSelection(m_selectedIndex, GetItemData(m_selectedIndex), true, previous, previousCount, 0);
    return true;
}

bool GuiListbox::SelectItemByData(std::int64_t data, bool scroll, bool clearOthers, bool notify)
{
    CSmartLock lock(static_cast<CLock*>(this));
    for (int i = 0; i < GetCount(); ++i)
        if (m_items[static_cast<size_t>(i)]->data == data && IsItemSelectable(i))
            return SelectItem(i, scroll, notify, clearOthers);
    return false;
}

void GuiListbox::ClearSelection(bool notify)
{
    CSmartLock lock(static_cast<CLock*>(this));
    const int previous = m_selectedIndex;
    const int previousCount = m_selectedCount;
    m_selectedIndex = -1;
    m_selectedCount = 0;
    for (auto& item : m_items)
        item->selected = 0;
    if (notify)
        SendSelection(-1, 0, false, previous, previousCount, 4);
    Invalidate();
}

bool GuiListbox::ToggleSelection(int index, bool notify)
{
    if (!m_multipleSelection || !IsItemSelectable(index))
        return false;
    const int previous = m_selectedIndex;
    const int previousCount = m_selectedCount;
    ListboxItem& item = *m_items[static_cast<size_t>(index)];
    if (item.selected)
    {
        item.selected = 0;
        --m_selectedCount;
        m_selectedIndex = -1;
    }
    else
    {
        item.selected = 1;
        ++m_selectedCount;
        m_selectedIndex = index;
    }
    if (notify)
        SendSelection(index, item.data, item.selected != 0, previous, previousCount, 1);
    Invalidate();
    return true;
}

bool GuiListbox::SelectRange(int from, int to, bool notify, bool clearFirst)
{
    if (!m_multipleSelection || !IsItemSelectable(from) || !IsItemSelectable(to))
        return false;
    const int previousCount = m_selectedCount;
    if (clearFirst)
        ClearSelection(false);
    for (int i = std::min(from, to); i <= std::max(from, to); ++i)
        if (IsItemSelectable(i) && !m_items[static_cast<size_t>(i)]->selected)
        {
            m_items[static_cast<size_t>(i)]->selected = 1;
            ++m_selectedCount;
        }
    m_selectedIndex = to;
    if (notify)
        SendSelection(to, m_items[static_cast<size_t>(to)]->data, true, from, previousCount, 2);
    Invalidate();
    return true;
}

void GuiListbox::SelectAll()
{
    if (!m_multipleSelection)
        return;
    CSmartLock lock(static_cast<CLock*>(this));
    m_selectedCount = 0;
    m_selectedIndex = -1;
    for (int i = 0; i < GetCount(); ++i)
        if (IsItemSelectable(i))
        {
            m_items[static_cast<size_t>(i)]->selected = 1;
            ++m_selectedCount;
            if (m_selectedIndex < 0)
                m_selectedIndex = i;
        }
    Invalidate();
}

// --- Sorting and batching -----------------------------------------------------------------------

void GuiListbox::MergeSort()
{
    // Bottom-up merge: the left item goes first only when the right one is greater,
    // so of two equal items the one of the right run leads.
    auto greater = [](const ListboxItem& r, const ListboxItem& l) {
        if (r.sortByData || r.text.compareIgnoreCase(l.text) == 0)
            return r.data > l.data;
        return r.text.compareIgnoreCase(l.text) > 0;
    };
    const size_t n = m_items.size();
    std::vector<ListboxItem*> a(n), b(n);
    std::vector<std::unique_ptr<ListboxItem>> owned(n);
    for (size_t i = 0; i < n; ++i)
    {
        a[i] = m_items[i].get();
        owned[i] = std::move(m_items[i]);
    }
    for (size_t width = 1; width < n; width *= 2)
    {
        for (size_t left = 0; left < n; left += 2 * width)
        {
            const size_t mid = std::min(left + width, n);
            const size_t end = std::min(left + 2 * width, n);
            size_t i = left, j = mid, k = left;
            while (i < mid && j < end)
                b[k++] = greater(*a[j], *a[i]) ? a[i++] : a[j++];
            while (i < mid)
                b[k++] = a[i++];
            while (j < end)
                b[k++] = a[j++];
        }
        std::swap(a, b);
    }
    for (size_t i = 0; i < n; ++i)
        for (auto& holder : owned)
            if (holder.get() == a[i])
            {
                m_items[i] = std::move(holder);
                break;
            }
}

void GuiListbox::SortItems()
{
    CSmartLock lock(static_cast<CLock*>(this));
    if (m_updateLockCount > 0)
    {
        m_pendingSort = true;
        return;
    }
    juce::String text;
    std::int64_t data = 0;
    const bool remembered = ValidIndex(m_items, m_selectedIndex) && m_items[static_cast<size_t>(m_selectedIndex)]->text.isNotEmpty();
    if (remembered)
    {
        text = m_items[static_cast<size_t>(m_selectedIndex)]->text;
        data = m_items[static_cast<size_t>(m_selectedIndex)]->data;
    }
    MergeSort();
    if (!remembered)
        return;
    const ListboxItem* atSelected = GetItem(m_selectedIndex);
    if (atSelected != nullptr && atSelected->data == data && atSelected->text.compare(text) == 0)
    {
        m_caretIndex = m_selectedIndex;
        return;
    }
    m_selectedIndex = -1;
    for (int i = 0; i < GetCount(); ++i)
        if (m_items[static_cast<size_t>(i)]->data == data && m_items[static_cast<size_t>(i)]->text == text)
        {
            m_selectedIndex = i;
            break;
        }
    m_caretIndex = m_selectedIndex;
}

void GuiListbox::SortItemsByData()
{
    CSmartLock lock(static_cast<CLock*>(this));
    if (m_updateLockCount > 0)
    {
        m_pendingSortByData = true;
        return;
    }
    juce::String text;
    if (ValidIndex(m_items, m_selectedIndex))
        text = m_items[static_cast<size_t>(m_selectedIndex)]->text.substring(0, 511);
    for (auto& item : m_items)
        item->sortByData = 1;
    MergeSort();
    for (auto& item : m_items)
        item->sortByData = 0;
    if (text.isEmpty())
        return;
    for (int i = 0; i < GetCount(); ++i)
        if (m_items[static_cast<size_t>(i)]->text == text)
        {
            m_selectedIndex = i;
            m_caretIndex = i;
            break;
        }
}

bool GuiListbox::LockUpdates(bool lock)
{
    const int before = m_updateLockCount;
    m_updateLockCount += lock ? 1 : -1;
    if (!lock && before > 0 && m_updateLockCount <= 0)
        RunPendingWork();
    return m_updateLockCount > 0;
}

void GuiListbox::RunPendingWork()
{
    if (m_pendingSort)
    {
        SortItems();
        m_pendingSort = false;
    }
    if (m_pendingSortByData)
    {
        SortItemsByData();
        m_pendingSortByData = false;
    }
    if (m_pendingLayout)
    {
        LayoutColumns(true);
        m_pendingLayout = false;
    }
    if (m_pendingScrollbars)
    {
        UpdateScrollbars();
        m_pendingScrollbars = false;
    }
}

void GuiListbox::SetColumnBorder(COLORREF colour, int width)
{
    m_columnBorderLine = false;
    if (width <= 0)
        return;
    m_columnBorderColour = colour;
    m_columnBorderWidth = width;
    m_columnBorderLine = true;
}

void GuiListbox::SetFont(const juce::Font& font)
{
    m_font = font;
    CalcRowHeight();
    UpdateVerticalScrollbar();
    for (auto& item : m_items)
        item->textWidth = -1;
}

void GuiListbox::SetHighlightFont(const juce::Font& font)
{
    m_highlightFont = font;
    CalcRowHeight();
    UpdateVerticalScrollbar();
    for (auto& item : m_items)
        item->highlightedTextWidth = -1;
}

void GuiListbox::SetMinimumRowCount(int count)
{
    m_minimumRowCount = std::max(count, 0);
    UpdateScrollbars();
}

void GuiListbox::SetAutoColumnWidth(bool on, int maximumWidth)
{
    if (!m_multiColumn)
        return;
    m_autoColumnWidth = on;
    m_maximumColumnWidth = std::max({maximumWidth, 25, m_minimumColumnWidth});
    LayoutColumns(true);
}

// --- Layout -------------------------------------------------------------------------------------

void GuiListbox::CalcRowHeight()
{
    int height = 0;
    for (const juce::Font* font : {&m_font, &m_highlightFont})
        height = std::max(height, m_extraRowHeight + static_cast<int>(std::ceil(font->getHeight())));
    auto consider = [&](const TSkinImage& image) {
        const int h = PictureHeight(image);
        if (h > 0 && h + 2 * m_imagePaddingY >= height)
            height = h + 2 * m_imagePaddingY;
    };
    for (const auto& entry : m_singleImages)
        consider(entry->image);
    for (const auto& entry : m_toggleImages)
        for (int s = 0; s < 4; ++s)
        {
            consider(entry->on[s]);
            consider(entry->off[s]);
        }
    m_rowHeight = height;
}

int GuiListbox::GetVisibleRowCount() const
{
    if (m_rowHeight <= 0)
        return 0;
    return (GetHeight() - m_marginBottom - m_marginTop + 1) / m_rowHeight;
}

int GuiListbox::CalcVisibleColumns()
{
    if (!m_multiColumn)
        return m_visibleColumns = 1;
    m_visibleColumns = m_columnWidth > 0 ? std::max(1, (GetWidth() - m_marginRight - m_marginLeft) / m_columnWidth) : 1;
    return m_visibleColumns;
}

int GuiListbox::TextWidth(ListboxItem& item)
{
    std::int32_t& cached = item.highlighted ? item.highlightedTextWidth : item.textWidth;
    if (cached < 0)
        cached = (item.highlighted ? m_highlightFont : m_font).getStringWidth(item.text);
    return cached;
}

void GuiListbox::LayoutColumns(bool force)
{
    if (!m_multiColumn)
        return;
    CSmartLock lock(static_cast<CLock*>(this));
    if (m_updateLockCount > 0)
    {
        m_pendingLayout = true;
        return;
    }
    if (!force && !m_autoColumnWidth)
        return;
    m_columnWidth = m_minimumColumnWidth;
    if (m_autoColumnWidth)
    {
        int w = 0;
        for (auto& item : m_items)
            if (!item->separator && item->text.isNotEmpty())
                w = std::max(w, TextWidth(*item) + item->indentLevel * m_indentWidth);
        w += m_cellsOffset + std::max(0, m_imageColumnCount) * m_imageColumnWidth + m_columnRightPadding;
        w = std::max(w, m_minimumColumnWidth);
        m_columnWidth = std::min(w, m_maximumColumnWidth);
        m_columnWidth = std::min(m_columnWidth, GetWidth());
        if (m_columnWidth < 2)
            m_columnWidth = 1;
    }
    CalcVisibleColumns();
    const int available = GetWidth() - m_marginLeft - m_marginRight;
    if (m_columnWidth > 0 && available > 0)
        m_columnWidth += (available % m_columnWidth) / std::max(1, m_visibleColumns);
    UpdateHorizontalScrollbar();
}

juce::Rectangle<int> GuiListbox::BarArea() const
{
    if (!m_bar || !m_bar->IsShown())
        return {};
    return m_bar->getBounds();
}

void GuiListbox::UpdateVerticalScrollbar()
{
    if (m_multiColumn || !m_bar || m_rowHeight < 1)
        return;
    m_visibleRows = GetVisibleRowCount();
    m_bar->SetPageSize(m_visibleRows);
    const int total = std::max(GetCount(), m_minimumRowCount);
    m_scrollMinimum = 0;
    if (total <= m_visibleRows)
    {
        m_scrollMaximum = 0;
        m_scrollRow = 0;
        m_bar->SetRange(0, 0);
        m_bar->SetStepSizes(0, 0);
        m_bar->SetPosition(0, false);
        m_lastVerticalPosition = 0;
        m_bar->Hide();
    }
    else
    {
        m_scrollMaximum = total;
        m_bar->SetRange(0, total);
        m_bar->SetStepSizes(1, m_visibleRows - 1);
        m_bar->SetPosition(m_scrollRow, false);
        m_bar->Show();
    }
    Invalidate();
}

void GuiListbox::UpdateHorizontalScrollbar()
{
    if (!m_multiColumn || !m_bar || m_rowHeight < 1)
        return;
    const int barY = GetHeight() - m_bar->GetHeight();
    m_rowsPerColumn = std::max(1, (barY - m_marginBottom - m_marginTop) / m_rowHeight);
    CalcVisibleColumns();
    m_bar->SetPageSize(m_visibleColumns);
    const int items = std::max(GetCount(), m_minimumRowCount);
    const int totalColumns = (items + m_rowsPerColumn - 1) / m_rowsPerColumn;
    if (totalColumns > m_visibleColumns)
    {
        m_scrollMaximum = totalColumns;
        m_scrollMinimum = 0;
        m_bar->SetRange(0, totalColumns);
        m_bar->SetStepSizes(1, m_visibleColumns - 1);
        m_bar->Show();
        m_scrollColumn = std::clamp(m_scrollColumn, 0, totalColumns - m_visibleColumns);
        m_bar->SetPosition(m_scrollColumn, false);
    }
    else
    {
        m_scrollMinimum = m_scrollMaximum = 0;
        m_bar->SetRange(0, 0);
        m_bar->SetStepSizes(0, 0);
        m_bar->Hide();
        m_lastHorizontalPosition = 0;
        m_rowsPerColumn = std::max(1, (GetHeight() - m_marginBottom - m_marginTop) / m_rowHeight);
        m_scrollColumn = 0;
    }
    Invalidate();
}

void GuiListbox::UpdateScrollbars()
{
    if (m_updateLockCount > 0)
    {
        m_pendingScrollbars = true;
        return;
    }
    UpdateHorizontalScrollbar();
    UpdateVerticalScrollbar();
}

void GuiListbox::SetSize(int width, int height)
{
    KYRGuiObject::SetSize(width, height);
    if (m_bar)
    {
        if (m_multiColumn)
        {
            m_bar->SetSize(std::max(1, width), m_bar->GetHeight());
            m_bar->KYRGuiObject::SetPosition(0, height - m_bar->GetHeight());
        }
        else
        {
            m_bar->SetSize(m_bar->GetWidth(), std::max(1, height));
            m_bar->KYRGuiObject::SetPosition(width - m_bar->GetWidth(), 0);
        }
    }
    const int remembered = m_scrollRow;
    UpdateScrollbars();
    if (!m_multiColumn)
    {
        m_scrollRow = std::min(remembered, m_scrollMaximum);
        if (m_bar)
            m_bar->SetPosition(m_scrollRow, false);
    }
    else
        LayoutColumns(true);
    Invalidate();
}

void GuiListbox::SetScrollPosition(int position)
{
    position = std::clamp(position, m_scrollMinimum, std::max(m_scrollMinimum, m_scrollMaximum));
    if (m_multiColumn)
    {
        m_scrollColumn = position;
        if (m_bar)
            m_bar->SetPosition(position, true);
    }
    else
    {
        m_scrollRow = position;
        if (m_bar)
            m_bar->SetPosition(position, false);
    }
    Invalidate();
}

void GuiListbox::ScrollRows(int delta)
{
    if (m_multiColumn)
        return;
    const int target = std::clamp(m_scrollRow + delta, m_scrollMinimum, std::max(m_scrollMinimum, m_scrollMaximum));
    if (target != m_scrollRow)
    {
        SetScrollPosition(target);
        Invalidate();
    }
}

void GuiListbox::ScrollColumns(int delta)
{
    const int current = GetScrollPosition();
    const int target = std::clamp(current + delta, m_scrollMinimum, std::max(m_scrollMinimum, m_scrollMaximum));
    if (target != current)
    {
        SetScrollPosition(target);
        Invalidate();
    }
}

void GuiListbox::EnsureVisible(int index)
{
    CSmartLock lock(static_cast<CLock*>(this));
    if (!ValidIndex(m_items, index) || m_rowHeight <= 0 || !m_bar)
        return;
    if (!m_multiColumn)
    {
        if (index < m_scrollRow)
        {
            SetScrollPosition(index);
            Invalidate();
            return;
        }
        m_visibleRows = GetVisibleRowCount();
        const int d = index + 1 - m_visibleRows - m_scrollRow;
        if (d > 0)
            ScrollRows(d);
        return;
    }
    if (m_visibleColumns <= 0 || m_rowsPerColumn <= 0)
        return;
    const int c = index / m_rowsPerColumn;
    if (c < m_scrollColumn)
        ScrollColumns(c - m_scrollColumn);
    else if (c >= m_scrollColumn + m_visibleColumns)
        ScrollColumns(c - m_visibleColumns - m_scrollColumn + 1);
}

void GuiListbox::NotificationsWanted(Observable* from)
{
    if (from == m_bar.get())
        from->RegisterObservations(this, m_multiColumn ? kListboxHorizontalMessage : kListboxVerticalMessage, -1);
}

void GuiListbox::Notify(int message, void* data, Observable* from)
{
    if (from != m_bar.get() || (message != kListboxVerticalMessage && message != kListboxHorizontalMessage))
        return;
    const auto* record = static_cast<const TScrollPosition*>(data);
    const int position = record != nullptr ? static_cast<int>(record->newPosition) : GetScrollPosition();
    (m_multiColumn ? m_scrollColumn : m_scrollRow) = position;
    Invalidate();
    if (m_scrollMessage <= 0)
        return;
    int& last = message == kListboxHorizontalMessage ? m_lastHorizontalPosition : m_lastVerticalPosition;
    if (position != last)
    {
        ListboxScrollInfo info{last, position};
        last = position;
        SendNotification(m_scrollMessage, &info);
    }
}

ListboxHit GuiListbox::HitTest(int x, int y) const
{
    ListboxHit hit;
    if (!m_multiColumn)
    {
        if (y < 0 || y > GetHeight() - 1 || m_rowHeight < 1)
            return hit;
        const int row = y <= m_marginTop ? 0 : (y - m_marginTop) / m_rowHeight;
        const int visible = GetVisibleRowCount();
        const int total = std::max(GetCount(), m_minimumRowCount);
        const int first = std::max(0, std::min(m_scrollRow, total - visible));
        const int index = first + row;
        if (index < 0 || index >= GetCount())
            return hit;
        hit.item = index;
    }
    else
    {
        const int bottom = (m_bar && m_bar->IsShown() ? m_bar->GetY() : GetHeight()) - m_marginBottom;
        if (x < 0 || x > GetWidth() - 1 || y < 0 || y > bottom || m_rowHeight < 1 || m_columnWidth < 1)
            return hit;
        const int row = (y - m_marginTop) / m_rowHeight;
        hit.item = (m_scrollColumn + x / m_columnWidth) * m_rowsPerColumn + row;
        x %= m_columnWidth;
    }
    if (m_imageColumnCount > 0 && m_imageColumnWidth > 0)
    {
        const int start = m_cellsOffset + GetIndentWidth(hit.item);
        if (x >= start && x < start + m_imageColumnCount * m_imageColumnWidth)
            hit.column = (x - start) / m_imageColumnWidth;
    }
    return hit;
}

int GuiListbox::GetPageEndIndex(int first) const
{
    if (m_multiColumn)
        return (first + m_visibleColumns) * m_rowsPerColumn - 1;
    const int visible = GetVisibleRowCount();
    const int total = std::max(GetCount(), m_minimumRowCount);
    return visible + std::min(first, total - visible);
}

bool GuiListbox::IsPageBeyondItems(int first) const
{
    return GetCount() < m_minimumRowCount && GetPageEndIndex(first) >= GetCount();
}

// --- Painting -----------------------------------------------------------------------------------

bool GuiListbox::IsFocused() const
{
    const KYRGuiWindowBase* window = GetWindow();
    return window != nullptr && window->HasKeyboardFocus();
}

void GuiListbox::PaintCell(juce::Graphics& g, const ListboxCell& cell, const RECT& rect, bool pressed, bool hot)
{
    if (GetWindow() == nullptr)
        return;
    const TSkinImage* picture = nullptr;
    if (cell.single != nullptr)
        picture = &cell.single->image;
    else if (cell.toggle != nullptr)
    {
        const TSkinImage* states = cell.checked ? cell.toggle->on : cell.toggle->off;
        // States: normal, hot, pressed, disabled.
        if (!cell.enabled && states[3].drawable)
            picture = &states[3];
        else if (pressed && states[2].drawable)
            picture = &states[2];
        else if (hot && states[1].drawable)
            picture = &states[1];
        else
            picture = &states[0];
    }
    if (picture == nullptr || picture->drawable == nullptr)
        return;
    const auto size = SkinImageSize(*picture);
    if (size.x <= 0 || size.y <= 0)
        return;
    const int x = rect.left + (rect.right - rect.left - size.x + 1) / 2;
    const int y = rect.top + (rect.bottom - rect.top - size.y + 1) / 2;
    picture->drawable->drawAt(g, static_cast<float>(x), static_cast<float>(y), 1.0f);
}

void GuiListbox::PaintItemCells(juce::Graphics& g, int index, const RECT& row)
{
    const ListboxItem* item = GetItem(index);
    if (item == nullptr)
        return;
    for (int c = 0; c < m_imageColumnCount; ++c)
    {
        const ListboxCell* cell = item->FindCell(c);
        if (cell == nullptr)
            continue;
        const int left = row.left + c * m_imageColumnWidth;
        const RECT rect{left, row.top, left + m_imageColumnWidth - 1, row.bottom};
        const ListboxHit here{index, c};
        PaintCell(g, *cell, rect, m_leftPressed && m_pressedCell == here, m_hoverCell == here);
    }
}

void GuiListbox::paint(juce::Graphics& g)
{
    if (GetWindow() == nullptr || m_rowHeight <= 0)
        return;
    if (m_multiColumn)
    {
        PaintColumns(g);
        return;
    }
    CSmartLock lock(static_cast<CLock*>(this));
    const bool focused = IsFocused();
    const bool barShown = m_scrollMinimum < m_scrollMaximum;
    if (m_bar)
        barShown ? m_bar->Show() : m_bar->Hide();
    const int barWidth = barShown && m_bar ? m_bar->GetWidth() : 0;
    const int rowRight = GetWidth() - barWidth;
    g.fillAll(ColourFromCOLORREF(m_background));
    const int imagesWidth = std::max(0, m_imageColumnCount) * m_imageColumnWidth;
    const int bottomLimit = GetHeight() - m_marginBottom;
    const int visible = GetVisibleRowCount();
    const int total = std::max(GetCount(), m_minimumRowCount);
    int index = std::max(0, std::min(m_scrollRow, total - visible));
    for (int y = m_marginTop; index < GetCount() && y < bottomLimit; ++index, y += m_rowHeight)
    {
        ListboxItem& item = *m_items[static_cast<size_t>(index)];
        const RECT rowRect{0, y, rowRight, y + m_rowHeight};
        const juce::Rectangle<int> fill(0, y, rowRight, m_rowHeight + 1);
        if (item.selected)
            g.setColour(ColourFromCOLORREF(m_selectionBackground)), g.fillRect(fill);
        else if ((index & 1) != 0 && m_oddRowBackground != m_background)
            g.setColour(ColourFromCOLORREF(m_oddRowBackground)), g.fillRect(fill);
        const juce::Font& font = item.highlighted ? m_highlightFont : m_font;
        COLORREF colour = item.highlighted ? m_highlightedTextColour : m_textColour;
        if (item.selected)
            colour = focused ? m_selectedTextColour : m_inactiveSelectionTextColour;
        else if (index == m_caretIndex && m_multipleSelection)
        {
            g.setColour(ColourFromCOLORREF(focused ? m_selectionBackground : m_inactiveSelectionBackground));
            g.drawRect(juce::Rectangle<int>(0, y, rowRight + 1, m_rowHeight + 1), 1);
        }
        {
            juce::Graphics::ScopedSaveState state(g);
            if (PaintItem(g, rowRect, index, &item))
                continue;
        }
        if (item.separator)
        {
            const int lineY = y + m_rowHeight / 2;
            if (lineY >= bottomLimit)
                break;
            g.setColour(ColourFromCOLORREF(m_separatorColour));
            g.drawHorizontalLine(lineY, static_cast<float>(m_marginLeft), static_cast<float>(rowRight - m_marginRight));
            continue;
        }
        const int x = m_marginLeft + GetIndentWidth(index);
        PaintItemCells(g, index, RECT{x, y, rowRight, y + m_rowHeight});
        juce::AttributedString text;
        text.setJustification(m_justification);
        text.setWordWrap(juce::AttributedString::none);
        text.append(item.displayText.isNotEmpty() ? item.displayText : item.text, font, ColourFromCOLORREF(colour));
        DrawAttributedText(text, g, font,
                           juce::Rectangle<float>(static_cast<float>(x + imagesWidth), static_cast<float>(y),
                                                  static_cast<float>(rowRight - m_marginRight - x - imagesWidth),
                                                  static_cast<float>(m_rowHeight)));
    }
    PaintBorder(g);
}

void GuiListbox::PaintColumns(juce::Graphics& g)
{
    CSmartLock lock(static_cast<CLock*>(this));
    const bool focused = IsFocused();
    const bool barShown = m_bar && m_scrollMinimum < m_scrollMaximum;
    int index = barShown ? m_rowsPerColumn * m_scrollColumn : 0;
    g.fillAll(ColourFromCOLORREF(m_background));
    int y = m_marginTop;
    const int bottomLimit = (barShown ? m_bar->GetY() : GetHeight()) - m_marginBottom;
    int columnLeft = m_marginLeft;
    const int imagesWidth = std::max(0, m_imageColumnCount) * m_imageColumnWidth;
    int filledColumns = 0;
    for (; index < GetCount(); ++index)
    {
        ListboxItem& item = *m_items[static_cast<size_t>(index)];
        const RECT row{columnLeft + m_cellsOffset, y, columnLeft + m_columnWidth - m_columnRightPadding,
                       y + m_rowHeight};
        const juce::Colour selection = ColourFromCOLORREF(focused ? m_selectionBackground : m_inactiveSelectionBackground);
        const juce::Rectangle<int> area(row.left, row.top, row.right - row.left + 1, m_rowHeight + 1);
        if (item.selected)
            g.setColour(selection), g.fillRect(area);
        else if (index == m_caretIndex && m_multipleSelection)
            g.setColour(selection), g.drawRect(area, 1);
        const juce::Font& font = item.highlighted ? m_highlightFont : m_font;
        COLORREF colour = item.highlighted ? m_highlightedTextColour : m_textColour;
        if (item.selected)
            colour = focused ? m_selectedTextColour : m_inactiveSelectionTextColour;
        bool painted = false;
        {
            juce::Graphics::ScopedSaveState state(g);
            painted = PaintItem(g, row, index, &item);
        }
        if (!painted && item.separator)
        {
            const int lineY = y + m_rowHeight / 2;
            if (lineY < bottomLimit)
            {
                g.setColour(ColourFromCOLORREF(m_separatorColour));
                g.drawHorizontalLine(lineY, static_cast<float>(row.left), static_cast<float>(row.right));
            }
        }
        else if (!painted)
        {
            PaintItemCells(g, index, row);
            juce::AttributedString text;
            text.setJustification(m_justification);
            text.setWordWrap(juce::AttributedString::none);
            text.append(item.text, font, ColourFromCOLORREF(colour));
            DrawAttributedText(text, g, font,
                               juce::Rectangle<float>(static_cast<float>(row.left + imagesWidth), static_cast<float>(y),
                                                      static_cast<float>(row.right - row.left - imagesWidth),
                                                      static_cast<float>(m_rowHeight)));
        }
        y += m_rowHeight;
        if (y + m_rowHeight > bottomLimit)
        {
            y = m_marginTop;
            if (++filledColumns >= m_visibleColumns)
                break;
            if (m_columnBorderLine && index + 1 < GetCount())
            {
                g.setColour(GetBorderColour());
                const int lineX = columnLeft + m_columnWidth - m_columnBorderWidth + 1;
                g.drawVerticalLine(lineX, 0.0f, static_cast<float>(GetHeight()));
            }
            columnLeft += m_columnWidth;
        }
    }
    PaintBorder(g);
}
