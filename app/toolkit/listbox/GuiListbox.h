// The owner-drawn list box: a locked table of items (text, display text, data,
// flags, indent, attribute pairs, image cells), single or multiple selection,
// a single-column layout with a vertical scroll bar or a multi-column one that
// flows items into columns with a horizontal bar. Changes reach the owner as
// Observable notifications whose message ids the owner sets in the public
// fields (a negative id sends nothing).
#pragma once

#include "menus/CVyoCustomDropdown.h"
#include "object/KYRGuiObject.h"
#include "utilities/Observable.h"
#include "utilities/Observer.h"

#include <cstdint>
#include <memory>
#include <vector>

class CImageManager;
class CSkin;
class CBrushCache;
class GuiScrollbar;

constexpr int kListboxVerticalMessage = 33333;
constexpr int kListboxHorizontalMessage = 33334;
constexpr std::int64_t kListboxNoData = 999999999;
constexpr std::int64_t kListboxNoAttribute = 0xFFFFFFFFLL;
constexpr int kListboxDragThreshold = 12;

struct ListboxItemAttribute
{
    std::int32_t id = -1;
    juce::String text;
    std::int64_t value = 0;
};

struct ListboxCell
{
    std::uint8_t enabled = 1;
    std::uint8_t checked = 1;
    std::int32_t column = -1;
    std::int32_t imageIndex = -1;
    TDropdownImage* single = nullptr;
    TDropdownToggleImage* toggle = nullptr;
};

struct ListboxItem
{
    juce::String text;
    juce::String displayText;
    std::int64_t data = -1;
    std::uint8_t highlighted = 0;
    std::uint8_t separator = 0;
    std::uint8_t enabled = 1;
    std::uint8_t selected = 0;
    std::int32_t indentLevel = 0;
    std::uint8_t sortByData = 0;
    std::uint8_t userFlag = 0;
    std::vector<std::unique_ptr<ListboxCell>> cells;
    std::vector<std::unique_ptr<ListboxItemAttribute>> attributes;
    std::int32_t textWidth = -1;
    std::int32_t highlightedTextWidth = -1;

    ListboxCell* FindCell(int column) const;
    ListboxItemAttribute* FindAttribute(int id) const;
};

// action: 0 select, 1 toggle, 2 range, 3 select all, 4 clear.
struct ListboxSelectionInfo
{
    std::int32_t listboxId;
    std::int32_t index;
    std::int64_t data;
    std::uint8_t selected;
    std::int32_t previousIndex;
    std::int32_t previousCount;
    std::int32_t count;
    std::int32_t caret;
    std::int32_t action;
};

// phase: 0 drag start, 1 drag move, 2 drop.
struct ListboxDragInfo
{
    std::int32_t phase;
    std::int32_t index;
    std::int64_t data;
    std::int32_t x;
    std::int32_t y;
};

struct ListboxCellClickInfo
{
    std::int64_t data;
    std::int32_t index;
    std::int32_t column;
    std::uint8_t checked;
};

struct ListboxRightClickInfo
{
    std::int32_t index;
    std::int32_t index2;
    ListboxItem* item;
    ListboxItem* item2;
    std::int32_t x;
    std::int32_t y;
};

struct ListboxMouseInfo
{
    std::int32_t type;
    const POINT* point;
    std::int32_t modifiers;
};

struct ListboxScrollInfo
{
    std::int32_t oldPosition;
    std::int32_t newPosition;
};

struct ListboxHit
{
    int item = -1;
    int column = -1;
    bool operator==(const ListboxHit& o) const { return item == o.item && column == o.column; }
    bool operator!=(const ListboxHit& o) const { return !(*this == o); }
};

class GuiListbox : public KYRGuiObject, public Observer, public Observable
{
public:
    GuiListbox(int id, const char* skinSection, const char* scrollBarSkin, CImageManager* images, CSkin* skin,
               CBrushCache* brushes, CBrushCache* pens, int selectionMessage, bool multiColumn);
    ~GuiListbox() override;

    // Toolkit slots.
    void paint(juce::Graphics& g) override;
    void SetSize(int width, int height) override;
    bool OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event) override;
    bool HandleKey(bool up, int keyCode, int keyFlags, int reserved, const juce::KeyPress& key) override;
    bool HandleKeyUp(int keyCode, int keyFlags) override;
    bool GetTooltipText(POINT point, char* buffer) override;
    bool DispatchVerticalWheel(POINT point, int amount, int keyFlags) override;
    void Notify(int message, void* data, Observable* from) override;
    void NotificationsWanted(Observable* from) override;

    // Owner hooks.
    virtual bool PaintItem(juce::Graphics& g, const RECT& row, int index, ListboxItem* item) { return false; }
    virtual bool GetCellTooltipText(char* buffer, ListboxHit hit) { return false; }
    virtual void OnCellClick(std::int64_t data, int index, int column, std::uint8_t checked) {}
    virtual void OnItemRightClick(std::int64_t data, int index, POINT point) {}

    // Items.
    int AddItem(const juce::String& text, std::int64_t data, bool select = false, bool highlighted = false,
                bool enabled = true, int indent = 0, std::uint8_t userFlag = 0, const juce::String& display = {});
    int InsertItem(int index, const juce::String& text, std::int64_t data, bool select = false,
                   bool highlighted = false, bool enabled = true, int indent = 0, std::uint8_t userFlag = 0,
                   const juce::String& display = {});
    // A separator line (never selectable).
    int AddSeparator();
    bool RemoveItem(int index);
    void RemoveAllItems();
    int GetCount() const { return static_cast<int>(m_items.size()); }
    ListboxItem* GetItem(int index) const;
    juce::String GetItemText(int index);
    std::int64_t GetItemData(int index);
    int GetItemIndent(int index) const;
    int GetIndentWidth(int index) const;
    bool SetItemText(int index, const juce::String& text);
    bool SetItemText(int index, const char* multiByteText);
    bool SetItemTextByData(std::int64_t data, const char* multiByteText);
    int FindItemByData(std::int64_t data);

    // Attributes.
    void SetItemAttributeText(int index, int id, const juce::String& text);
    void SetItemAttributeValue(int index, int id, std::int64_t value);
    juce::String GetItemAttributeText(int index, int id) const;
    std::int64_t GetItemAttributeValue(int index, int id, std::uint8_t* found) const;
    int FindItemByAttributeValue(std::int64_t value, int id) const;
    int FindItemByAttributeText(const juce::String& text, int id) const;

    // Images and cells (kind 0 single picture, 2 toggle).
    bool AddImage(int id, const TSkinImage& image);
    bool AddImageFromSkin(int id, CSkin* skin, const char* section);
    int AddToggleImage(const TDropdownToggleImage& entry);
    int AddToggleImageFromSkin(int id, CSkin* skin, const char* section);
    int FindImage(int id, int kind) const;
    bool SetItemCellImage(int index, int kind, int imageId, int column, bool enabled, bool checked);
    void SetItemCellChecked(int index, int column, bool checked);
    int GetItemCellImage(int index, int column);

    // Selection.
    bool SelectItem(int index, bool scroll, bool notify, bool clearOthers);
    bool SelectItemByData(std::int64_t data, bool scroll, bool clearOthers, bool notify);
    void ClearSelection(bool notify);
    bool ToggleSelection(int index, bool notify);
    bool SelectRange(int from, int to, bool notify, bool clearFirst);
    void SelectAll();
    int GetFirstSelected() const;
    bool IsItemSelected(int index) const;
    bool IsItemSelectable(int index) const;
    int GetSelectedIndex() const { return m_selectedIndex; }
    int GetSelectedCount() const { return m_selectedCount; }
    int GetCaret() const { return m_caretIndex; }
    void SetCaret(int caret) { m_caretIndex = caret; }
    int GetShiftAnchor() const { return m_shiftAnchor; }

    // Look and batching.
    void SetBackgroundColor(COLORREF colour) { m_background = colour; }
    void SetOddRowColor(COLORREF colour) { m_oddRowBackground = colour; }
    void SetSelectionColor(COLORREF colour) { m_selectionBackground = colour; }
    void SetInactiveSelectionColor(COLORREF colour) { m_inactiveSelectionBackground = colour; }
    void SetSeparatorColor(COLORREF colour) { m_separatorColour = colour; }
    void SetColumnBorder(COLORREF colour, int width);
    bool HasColumnBorderLine() const { return m_columnBorderLine; }
    void SetFont(const juce::Font& font);
    void SetHighlightFont(const juce::Font& font);
    void LoadSkin();
    void SetMinimumRowCount(int count);
    void SetAutoColumnWidth(bool on, int maximumWidth);
    bool LockUpdates(bool lock);
    void SortItems();
    void SortItemsByData();

    // Layout and scrolling.
    void CalcRowHeight();
    int GetRowHeight() const { return m_rowHeight; }
    int GetVisibleRowCount() const;
    int CalcVisibleColumns();
    void LayoutColumns(bool force);
    void UpdateVerticalScrollbar();
    void UpdateHorizontalScrollbar();
    void UpdateScrollbars();
    void SetScrollPosition(int position);
    int GetScrollPosition() const { return m_multiColumn ? m_scrollColumn : m_scrollRow; }
    void ScrollRows(int delta);
    void ScrollColumns(int delta);
    void EnsureVisible(int index);
    ListboxHit HitTest(int x, int y) const;
    int GetPageEndIndex(int first) const;
    bool IsPageBeyondItems(int first) const;
    void PaintItemCells(juce::Graphics& g, int index, const RECT& row);
    void PaintCell(juce::Graphics& g, const ListboxCell& cell, const RECT& rect, bool pressed, bool hot);
    void PaintColumns(juce::Graphics& g);
    GuiScrollbar* GetScrollBar() const { return m_bar.get(); }
    int GetRowsPerColumn() const { return m_rowsPerColumn; }
    int GetColumnWidth() const { return m_columnWidth; }
    int GetVisibleColumns() const { return m_visibleColumns; }
    int GetScrollMaximum() const { return m_scrollMaximum; }
    bool IsMultiColumn() const { return m_multiColumn; }
    int GetImageColumnWidth() const { return m_imageColumnWidth; }

    // Caret.
    int FindSelectableNear(int index, bool withinColumn, int direction) const;
    int FirstSelectableInColumn(int index) const;
    int LastSelectableInColumn(int index) const;
    int MoveCaret(int step, bool select, bool scroll);
    int MoveCaretByColumns(int step, bool select, bool scroll);

    // Owner settings, read where they are used.
    int m_wheelByPage = 0;
    int m_rightClickMessage = -1;
    int m_dragMessage = -1;
    int m_mouseMessage = -1;
    int m_cellClickMessage = -1;
    int m_cellRightClickMessage = -1;
    int m_keyMessage = -1;
    int m_scrollMessage = 0;
    int m_selectionMessage;
    bool m_multipleSelection = false;
    int m_marginLeft = 4;
    int m_marginTop = 1;
    int m_marginRight = 4;
    int m_marginBottom = 1;
    int m_extraRowHeight = 0;
    int m_indentWidth = 8;
    int m_minimumColumnWidth = 150;
    int m_cellsOffset = 8;
    int m_columnRightPadding = 8;
    int m_imagePaddingX = 4;
    int m_imagePaddingY = 4;
    int m_imageColumnCount = 0;
    std::uint8_t m_clickSelects[256] = {};
    bool m_selectOnRightPress = false;
    juce::Justification m_justification;
    int m_selectionCause = 3;

    // Colours (0x00BBGGRR).
    COLORREF m_separatorColour = 0x2A2A2A;
    COLORREF m_background = 0xC8C8C8;
    COLORREF m_textColour = 0x000000;
    COLORREF m_highlightedTextColour = 0x000000;
    COLORREF m_selectedTextColour;
    COLORREF m_inactiveSelectionTextColour;
    COLORREF m_selectionBackground;
    COLORREF m_inactiveSelectionBackground;
    COLORREF m_oddRowBackground = 0xC8C8C8;
    COLORREF m_columnBorderColour = 0x808080;
    int m_columnBorderWidth = 1;

private:
    int InsertRecord(int index, std::unique_ptr<ListboxItem> item, bool select, bool append);
    void MergeSort();
    bool IsFocused() const;
    void SendSelection(int index, std::int64_t data, bool selected, int previous, int previousCount, int action);
    int TextWidth(ListboxItem& item);
    void RunPendingWork();
    juce::Rectangle<int> BarArea() const;
    bool HandleNavigationKey(int code, bool shift, bool ctrl);
    bool PageTarget(bool up, int& target) const;

    int m_id;
    CImageManager* m_images;
    CSkin* m_skin;
    CBrushCache* m_brushes;
    CBrushCache* m_pens;
    char m_skinSection[256] = {};
    char m_scrollSkin[256] = {};
    juce::Font m_font;
    juce::Font m_highlightFont;
    std::vector<std::unique_ptr<ListboxItem>> m_items;
    std::vector<std::unique_ptr<TDropdownImage>> m_singleImages;
    std::vector<std::unique_ptr<TDropdownToggleImage>> m_toggleImages;
    std::unique_ptr<GuiScrollbar> m_bar;
    bool m_multiColumn;
    bool m_columnBorderLine = false;

    int m_rowHeight = 20;
    int m_selectedIndex = -1;
    int m_caretIndex = -1;
    int m_scrollMinimum = 0;
    int m_scrollMaximum = 0;
    int m_scrollRow = 0;
    int m_scrollColumn = 0;
    int m_visibleRows = 0;
    int m_selectedCount = 0;
    int m_visibleColumns = 0;
    int m_rowsPerColumn = 1;
    int m_columnWidth = 150;

    POINT m_pressPoint{0, 0};
    bool m_leftPressed = false;
    bool m_rightPressed = false;
    bool m_dragging = false;
    int m_pressModifiers = 0;
    int m_shiftAnchor = -1;

    int m_updateLockCount = 0;
    bool m_pendingScrollbars = false;
    bool m_pendingLayout = false;
    bool m_pendingSort = false;
    bool m_pendingSortByData = false;
    bool m_autoColumnWidth = false;
    int m_maximumColumnWidth = 300;
    bool m_selectOnRelease = false;

    int m_imageColumnWidth = 0;
    ListboxHit m_pressedCell;
    ListboxHit m_rightPressedCell;
    ListboxHit m_hoverCell;
    int m_minimumRowCount = 0;
    int m_lastHorizontalPosition = 0;
    int m_lastVerticalPosition = 0;
};

// A float rectangle from corners given in any order.
juce::Rectangle<float> RECTToRectangleNormalized(const RECT& rect);
