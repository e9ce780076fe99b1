// Row, column and cell records of the custom list view and its notification.
#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <memory>
#include <vector>

class CCustomListViewModel;

// Inclusive rectangle (left, top, right, bottom); empty is (0, 0, -1, -1).
struct TListRect
{
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;
    bool operator==(const TListRect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool Contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

enum TListColumnKind : std::int32_t
{
    kListText = 0,
    kListCheckbox = 1,
    kListDropdown = 2,
    kListTextButton = 3,
    kListImageButton = 4,
    kListSlider = 5,
    kListImage = 6,
    kListRing = 7,
    kListNumber = 8,
};

struct TListDropdownChoice
{
    juce::String text;
    std::uint64_t value = 0;
    bool flag = false;
};

class CCustomListViewCell
{
public:
    explicit CCustomListViewCell(CCustomListViewModel* owner) : m_owner(owner) {}

    juce::String m_text;
    juce::String m_displayText;
    juce::String m_link;
    juce::String m_tooltip;
    std::uint8_t m_dropdownSuppressed = 0;
    std::uint8_t m_value = 0;
    std::uint8_t m_tooltipMark = 0;
    std::uint8_t m_inert = 0;
    TListRect m_hitRect;
    TListRect m_cellRect;
    std::int32_t m_sliderValue = 0;
    bool m_enabled = true;
    std::int32_t m_imageIndex = -1;
    bool m_contentsShown = true;
    double m_ringValue = 0.0;
    bool m_noDropdown = false;
    std::int32_t m_matchStart = -1;
    std::int32_t m_matchLength = -1;
    std::vector<TListDropdownChoice> m_choices;
    std::int32_t m_chosenValue = -1;
    CCustomListViewModel* m_owner = nullptr;
    bool m_iconShown = false;
    std::int32_t m_iconIndex = -1;
    std::int32_t m_iconGap = 3;
    bool m_iconBeforeText = true;
    std::int32_t m_iconLeft = -999999;
    juce::String m_iconTooltip;

    // Sets the text and looks up the value of the choice of that text.
    void SetText(const juce::String& text);
    const juce::String& GetDisplayText() const { return m_displayText.isNotEmpty() ? m_displayText : m_text; }
};

class CCustomListViewColumn
{
public:
    std::int32_t m_width = 64;
    std::int32_t m_maxAutoWidth = -1;
    std::int32_t m_requestedWidth = 1;
    bool m_headerPressed = false;
    bool m_editable = false;
    bool m_sortable = false;
    bool m_rowNumberColumn = false;
    bool m_stretchWeight = true;
    bool m_stretches = true;
    bool m_hoverByHitRect = false;
    bool m_digitsOnly = false;
    bool m_sizeButtonsToWidest = false;
    std::int32_t m_kind = kListText;
    juce::String m_caption;
    juce::String m_secondText;
    juce::String m_headerTooltip;
    const void* m_cursor = nullptr;
    std::int32_t m_sortDirection = 0;
    bool m_readOnly = false;
    std::int32_t m_imageIndex = 0;
    std::int32_t m_alignment = 1;
    bool m_fitButtonsToText = true;
    std::int32_t m_sliderMin = 0;
    std::int32_t m_sliderMax = 100;
    std::int32_t m_sliderDefault = 100;
    std::int32_t m_sliderLook = 0;
    std::int32_t m_buttonMargin = 2;
    std::int32_t m_valueDragDirection = 0;
    bool m_noRowDrag = false;
    bool m_shown = true;
    bool m_showTitle = true;
    double m_ringStep = 0.005;
    double m_ringFineStep = 0.0005;
    bool m_centredRing = false;
    juce::StringArray m_altTexts;
    bool m_buttonOnHoveredRow = false;
    bool m_buttonOnHoveredCell = false;
    bool m_mayBeHidden = true;
    bool m_excludedFromFilter = false;
    const void* m_editorInputFilter = nullptr;
    std::int32_t m_headerImageIndex = -1;

    juce::String GetTitle() const { return m_caption; }
};

struct TListRowValue
{
    std::int32_t key = 0;
    juce::String text;
    std::uint64_t value = 0;
};

class CCustomListViewRow
{
public:
    std::vector<std::unique_ptr<CCustomListViewCell>> m_cells;
    std::int32_t m_sequence = -1;
    bool m_selected = false;
    std::string m_data;
    bool m_hasData = false;
    bool m_movable = true;
    bool m_readOnly = false;
    bool m_disabled = false;
    std::vector<TListRowValue> m_values;
    juce::Uuid m_identifier = juce::Uuid::null();
    bool m_filteredOut = false;
    juce::Colour m_colour = juce::Colour(0x00000000);
    bool m_sortDescending = false;
    std::int32_t m_sortColumn = -1;
    std::int32_t m_sortKind = 0;
    CCustomListViewModel* m_owner = nullptr;

    CCustomListViewCell* Cell(int column) const
    {
        return column >= 0 && column < static_cast<int>(m_cells.size()) ? m_cells[static_cast<size_t>(column)].get()
                                                                          : nullptr;
    }
};

struct TListViewNotification
{
    std::int32_t code = 0;
    std::int32_t row = -1;
    std::int32_t column = -1;
    std::int32_t from = -1;
    std::int32_t to = -1;
    const char* newText = nullptr;
    const char* rowData = nullptr;
    std::uint64_t value = 0;
};
