// The skinned drop-down list of the toolkit. An owner (a button face, an edit
// box, a list-view cell) fills it with items and calls ShowDropdown: the list
// opens in a borderless window (CDropdownContainer) under or above an anchor,
// runs a modal loop with hover, keyboard, wheel, a search band and one level of
// sub-menus, and returns the picked item's user data, or -1. With the style's
// inline flag the same object is a single-level list drawn in place.
//
// Public API for owners (see README): build a TDropdownStyle, set what you
// need (anchor component and rectangle, callbacks, rows, columns), ApplyStyle
// (it empties the list), then AddItem / AddItemText / AddSeparator (any
// thread: item operations take GetLock), then ShowDropdown. Indexes address
// the shown rows (the search result while a search is active).
#pragma once

#include "controls/CVyoSearchableTextTable.h"
#include "object/KYRGuiObject.h"
#include "utilities/Observable.h"
#include "utilities/Observer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CImageManager;
class CSkin;
class CVyoCustomDropdown;
class CustomSubMenu;
class CDropdownSearchBox;
class GuiScrollbar;
class DragTextWindow;

// Notification ids of the drop-down's scroll bars and search box.
constexpr int kDropdownVerticalBarId = 1912;
constexpr int kDropdownHorizontalBarId = 1913;
constexpr int kDropdownVerticalMessage = 1824;
constexpr int kDropdownHorizontalMessage = 1823;
constexpr int kSubmenuVerticalBarId = 1914;
constexpr int kSubmenuVerticalMessage = 1826;
constexpr int kSubmenuHorizontalBarId = 1915;
constexpr int kSubmenuHorizontalMessage = 1825;
constexpr int kDropdownSearchChanged = 1921;
constexpr int kDropdownSearchCleared = 1922;

enum TDropdownKind : int
{
    kDropdownItem = 0,
    kDropdownSeparator = 1,
    kDropdownHeading = 2,
    kDropdownSubMenu = 3,
};

// One picture: a drawable owned by the holder (a private copy or a manager reference by file name).
struct TSkinImage
{
    TSkinImage() = default;
    TSkinImage(const TSkinImage& other) { *this = other; }
    TSkinImage& operator=(const TSkinImage& other);
    ~TSkinImage() { Release(); }
    bool Load(CImageManager* manager);
    void Release();
    bool HasSize() const;

    juce::Drawable* drawable = nullptr;
    juce::String fileName;
    bool owned = false;
    bool fromManager = false;
    CImageManager* manager = nullptr;
};

struct TDropdownImage
{
    int id = -1;
    TSkinImage image;
};
struct TDropdownImageSet
{
    int id = -1;
    TSkinImage states[4]; // normal, hot, pressed, disabled
};
struct TDropdownToggleImage
{
    int id = -1;
    TSkinImage off[4];
    TSkinImage on[4];
};

struct TDropdownImageRef
{
    bool clickable = true;
    bool state = true;
    TDropdownImage* single = nullptr;
    TDropdownImageSet* set = nullptr;
    TDropdownToggleImage* toggle = nullptr;
    bool Any() const { return single || set || toggle; }
};

// The size of a loaded picture (0, 0 without one).
juce::Point<int> SkinImageSize(const TSkinImage& image);
// "<skin folder>\\<file>" of a key of a skin section; empty when the key is absent.
juce::String SkinImageFile(CSkin* skin, const char* element, const juce::String& key);
// A toggle entry with the files of the keys "checked", "unchecked" and their "-hot",
// "-pressed" and "-disabled" forms.
TDropdownToggleImage ToggleImageFromSkin(int id, CSkin* skin, const char* element);
// Copies and loads a toggle entry: false unless both normal pictures load with one size;
// a state picture of another size is dropped.
bool LoadToggleImageEntry(TDropdownToggleImage& entry, const TDropdownToggleImage& source, CImageManager* images);

struct TDropdownItemInfo
{
    TSearchableRow* entry = nullptr;
    TDropdownImageRef images[2];
    int kind = kDropdownItem;
    std::int64_t userData = 0;
    juce::String text;
    bool enabled = true;
    bool editable = false;
    bool highlightOnOpen = false;
    bool scrollToOnOpen = false;
    bool hasData = false;
    bool ownColour = false;
    bool acceptsDrops = true;
    bool noImageIndent = false;
    juce::Colour textColour;
    TDropdownItemInfo* parent = nullptr;
    struct Keyed
    {
        int key;
        juce::String text;
        std::uint64_t value;
    };
    std::vector<Keyed> keyed;
    TDropdownItemInfo* highlightChild = nullptr;
    TDropdownItemInfo* scrollChild = nullptr;
    juce::ValueTree attributes{"listboxItem"};
    juce::Uuid identity = juce::Uuid::null();
};

struct TDropdownTextLook
{
    juce::Font font{14.0f};
    juce::Colour text{0xFF000000};
    juce::Colour background{0x00FFFFFF};
    int dx = 0;
    int dy = 0;
};

struct TDropdownStyle
{
    using SelectionCallback = void (*)(const juce::String& text, std::int64_t data, std::intptr_t value, int index);
    struct RightClickPoint
    {
        int x;
        int y;
        bool outline;
    };
    using RightClickCallback = void (*)(const juce::String& text, std::int64_t data, std::intptr_t value, int index,
                                        bool selected, RightClickPoint* point);
    using ImageClickCallback = void (*)(const char* text, std::int64_t data, std::intptr_t value, int index,
                                        int imageId, bool firstColumn, bool state);
    using EditKeyCallback = void (*)(const char* text, std::int64_t data, std::intptr_t value, int flags, int key);
    using RenameCallback = bool (*)(const juce::String& newText, const juce::String& oldText, std::int64_t data,
                                    std::intptr_t value);
    using CanOpenCallback = bool (*)(std::intptr_t value);

    TDropdownStyle(const char* skinElement = "mdgeneric-drop", CSkin* skin = nullptr, CImageManager* images = nullptr);
    bool ReadSkin(const char* element);
    // Extra row height 2, margins 0.
    void SetCompactSpacing();

    SelectionCallback selectionCallback = nullptr;
    std::intptr_t selectionValue = 0;
    RightClickCallback rightClickCallback = nullptr;
    std::intptr_t rightClickValue = 0;
    bool rightClickOutline = true;
    ImageClickCallback imageClickCallback = nullptr;
    std::intptr_t imageClickValue = 0;
    EditKeyCallback editKeyCallback = nullptr;
    std::intptr_t editKeyValue = 0;
    RenameCallback renameCallback = nullptr;
    std::intptr_t renameValue = 0;
    CanOpenCallback canOpenCallback = nullptr;
    std::intptr_t canOpenValue = 0;
    bool showSearchBox = true;
    int searchBoxMinimum = 0;
    juce::String searchBoxElement{"dropdown-search-edit-control"};
    juce::Component* anchorComponent = nullptr;
    RECT anchorRect{0, 0, -1, -1};
    bool inlineMode = false;
    juce::Colour borderColour{52, 52, 52};
    float borderWidth = 1.0f;
    CSkin* skin = nullptr;
    juce::String scrollBarElement{"flat-scroll"};
    juce::Component* positionComponent = nullptr;
    int maxVisibleRows = 30;
    int maxColumns = 1;
    int subMenuMaxColumns = 1;
    int subMenuMaxVisibleRows = 30;
    int minRowsWhileSearching = 1;
    int columnWidth = -1;
    int maxColumnWidth = 500;
    int minColumnWidth = 0;
    int minListWidth = -1;
    int extraColumnWidth = 0;
    bool columnsToTheLeft = false;
    TSkinImage searchIcon;
    TSkinImage clearUp;
    TSkinImage clearDown;
    TSkinImage clearHot;
    juce::Colour separatorColour{127, 127, 127};
    juce::Colour columnDividerColour{127, 127, 127};
    juce::Colour textColour{0, 0, 0};
    juce::Colour background{255, 255, 255};
    juce::Colour nonItemBackground{255, 255, 255};
    juce::Colour selectedText{juce::uint8(255), juce::uint8(255), juce::uint8(255), juce::uint8(0)};
    juce::Colour selectedBackground{juce::uint8(0), juce::uint8(0), juce::uint8(0), juce::uint8(0)};
    juce::Colour unselectableText{0, 0, 0};
    juce::Colour headingBackground{255, 255, 255};
    juce::Colour hotText{juce::uint8(255), juce::uint8(255), juce::uint8(255), juce::uint8(0)};
    juce::Colour hotBackground{juce::uint8(255), juce::uint8(255), juce::uint8(255), juce::uint8(0)};
    juce::Colour hintText{0, 0, 0};
    juce::Colour hintBackground{254, 254, 127};
    bool highlightMatches = true;
    juce::Colour subMenuHeaderText{juce::uint8(0), juce::uint8(0), juce::uint8(0), juce::uint8(0)};
    juce::Colour subMenuHeaderBackground{juce::uint8(0), juce::uint8(0), juce::uint8(0), juce::uint8(0)};
    juce::Colour subMenuArrow{0, 0, 0};
    juce::Colour disabledText{192, 192, 192};
    juce::Colour hasDataText{juce::uint8(0), juce::uint8(0), juce::uint8(0), juce::uint8(0)};
    juce::Colour hasDataHoverText{juce::uint8(0), juce::uint8(0), juce::uint8(0), juce::uint8(0)};
    int imageMarginLeft = 3;
    int imageMarginRight = 1;
    int selectedIconTopInset = 1;
    int selectedIconBottomInset = 1;
    int textInset = 4;
    int extraRowHeight = 4;
    bool headingIndent = true;
    int fixedImageColumnWidth = 16;
    bool alternateRows = false;
    juce::Colour oddRowColour{225, 225, 225};
    juce::Colour evenRowColour{255, 255, 255};
    int textOffsets[6] = {};
    int subMenuTopMargin = 8;
    int listTopMargin = 8;
    int subMenuBottomMargin = 8;
    int listBottomMargin = 8;
    bool headerCount = false;
    bool subMenuFitsTexts = true;
    bool headerCountWhileSearching = false;
    bool keepBelow = false;
    int minRowsBelow = 20;
    bool useWorkArea = true;
    juce::Font fonts[6];
    CImageManager* imageManager = nullptr;
    int repaintPeriod = 0;
};

// What placing an open list depends on: anchor and monitor on the screen, the sizes measured at opening and the
// style's limits. The drop-down fills it at opening; the placement operations are pure functions of it.
struct TDropdownGeometry
{
    TDropdownGeometry() = default;
    explicit TDropdownGeometry(const TDropdownStyle& style);

    juce::Rectangle<int> anchor;
    juce::Rectangle<int> monitor;       // the monitor holding the anchor's top-left point
    juce::Rectangle<int> centreMonitor; // the monitor holding the anchor's centre (empty: monitor)
    int rowHeight = 0;
    int rowsShown = 0;
    int topLevelRows = 0;
    int columnWidth = 0;
    int doubledBorder = 0;
    int searchBarHeight = 0; // the search band's height, 0 without one
    bool searchBox = false;
    int horizontalBarHeight = 0;
    int listTopMargin = 0;
    int listBottomMargin = 0;
    int maxVisibleRows = 30;
    int maxColumns = 1;
    int maxColumnWidth = 500;
    int minListWidth = -1;
    int minRowsBelow = 20;
    bool keepBelow = false;
    bool columnsToTheLeft = false;
    bool haveMonitor = true; // an anchor, a position component or an owner window gives the monitor

    // Borders, margins, the search band (withSearchBar) or the top margin, and the horizontal bar.
    int HeaderHeight(bool withSearchBar, bool withHorizontalBar) const;
    int Rows() const { return juce::jmin(maxVisibleRows, rowsShown); }
};

// Where an open list goes: its screen rectangle and how its columns are laid.
struct TDropdownPlacement
{
    juce::Rectangle<int> bounds;
    bool upward = false;
    bool growRight = true;
    int visibleColumns = 1;
    int columnsNeeded = 1;
    int columnWidth = 0;
};

// What placing a sub-menu window depends on (screen pixels).
struct TSubmenuGeometry
{
    RECT header{0, 0, 0, -1}; // the header row on the screen
    juce::Rectangle<int> monitor;
    int rows = 0;
    int rowHeight = 0;
    int columnWidth = 0;
    int mainColumnWidth = 0;
    int maxRows = 30;
    int maxColumns = 1;
    int topMargin = 8;
    int doubledBorder = 0;
    int systemHorizontalBar = 0; // the system's bar thicknesses
    int systemVerticalBar = 0;
    int horizontalBarHeight = 0; // the drop-down's own bars
    int verticalBarWidth = 0;
};

struct TSubmenuPlacement
{
    juce::Rectangle<int> bounds;
    int columnWidth = 0;
    int rowsPerColumn = 0;
    int columnsShown = 1;
    int columnsNeeded = 1;
    bool verticalBar = false;
    bool horizontalBar = false;
    bool onTheLeft = false;
};

// Listeners of owners (GuiEditDrop): told with 0 when the drop-down is destroyed.
class VyoCustomDropdownListener
{
public:
    virtual ~VyoCustomDropdownListener() = default;
    virtual void DropdownChanged(CVyoCustomDropdown* dropdown, int reason) = 0;
};

// The borderless desktop window that holds the open list and runs its modal loop.
class CDropdownContainer : public KYRGuiObject
{
public:
    explicit CDropdownContainer(CVyoCustomDropdown& owner);
    void focusLost(juce::Component::FocusChangeType cause) override;
    bool canModalEventBeSentToComponent(const juce::Component* component) override;
    void inputAttemptWhenModal() override;
    void resized() override;

private:
    CVyoCustomDropdown& m_owner;
};

class CVyoCustomDropdown : public CVyoSearchableTextTable,
                           public KYRGuiObject,
                           public Observable,
                           public Observer,
                           public juce::ActionListener,
                           public juce::Label::Listener,
                           public juce::DragAndDropTarget,
                           public juce::FocusChangeListener
{
public:
    // One shown row: the item and, while searching, its search hit.
    struct Row
    {
        TDropdownItemInfo* item = nullptr;
        const TSearchHit* hit = nullptr;
    };

    CVyoCustomDropdown();
    ~CVyoCustomDropdown() override;

    // --- Look, images and items (14.103) ---
    bool ApplyStyle(const TDropdownStyle& style);
    TDropdownStyle& GetStyle() { return m_style; }
    bool AddImage(int id, const TSkinImage& holder);
    bool AddImageSet(int id, const TSkinImage* first, const TSkinImage* second, const TSkinImage* third,
                     const TSkinImage* fourth);
    int AddToggleImage(const TDropdownToggleImage& entry);
    bool AddImageFromSkin(int id, CSkin* skin, const char* element);
    bool AddImageSetFromSkin(int id, CSkin* skin, const char* element);
    int AddSkinnedItem(int id, CSkin* skin, const char* element);
    void SetImageColumns(int firstKind, bool firstShown, int secondKind, bool secondShown);
    int GetImageColumnWidth() const { return m_imageColumnWidth; }

    int AddItem(const TDropdownItem& item);
    int AddItemText(const juce::String& text, std::int64_t data, int kind = 0, int firstImageId = -1,
                    int secondImageId = -1, bool select = false, bool hasData = false,
                    const juce::Uuid& identity = juce::Uuid::null());
    int AddItemA(const char* text, std::int64_t data, int kind = 0);
    int AddSeparator(std::int64_t data = 0);
    bool RemoveItem(TSearchableRow* entry) override;
    bool RemoveItemByData(std::int64_t data);
    void RemoveAllItems();
    void ClearSearch();
    CRITICAL_SECTION* GetLock() override;
    void SetSharedLock(CRITICAL_SECTION* lock) { m_sharedLock = lock; }
    void SuspendSorting(bool suspend) override;

    TDropdownItemInfo* FindItemByData(std::int64_t data);
    TDropdownItemInfo* FindItemByText(const juce::String& text);
    TDropdownItemInfo* FindItemByTextA(const char* text);
    TDropdownItemInfo* FindItemByUuid(const juce::Uuid& identity);
    std::int64_t FindDataByAttribute(const juce::String& name, const juce::String& value);
    TDropdownItemInfo* GetItemAt(int index);
    std::int64_t GetItemData(int index);
    juce::String GetItemText(int index);
    int IndexOfData(std::int64_t data);
    std::uint64_t GetItemValue(std::int64_t data, int key);
    juce::String GetItemKeyText(int index, int key);
    int GetSelectedIndex();
    std::int64_t GetSelectedData();
    TDropdownItemInfo* GetSelection() const { return m_selection; }
    int GetShownCount();
    bool HasSearchBox();
    bool SelectItemByData(std::int64_t data);
    bool SelectItemByText(const char* text);
    void SetItemText(std::int64_t data, const juce::String& text);
    void SetItemColourByData(std::int64_t data, juce::Colour colour);
    void SetItemAttributeByData(std::int64_t data, int key, std::uint64_t value);
    void SetItemEditable(int index, bool editable);
    void SetItemEnabled(std::int64_t data, bool enabled);
    void AddDropdownListener(VyoCustomDropdownListener* listener) { m_listeners.addIfNotAlreadyThere(listener); }
    void RemoveDropdownListener(VyoCustomDropdownListener* listener) { m_listeners.removeAllInstancesOf(listener); }

    // --- Opening and closing (14.104) ---
    std::int64_t ShowDropdown();
    void CloseDropdown(bool cancel);
    void RequestClose(bool cancel);
    void ExitModal(int result);
    bool Shutdown() override;
    bool IsOpen() const { return m_open; }
    CDropdownContainer& GetContainer() { return m_container; }
    int GetRowHeight();
    int MeasureTextWidth(int extra, int minimum, int maximum);
    int GetHeaderHeight(bool withSearchBar, bool withHorizontalBar);
    int GetSearchBarHeight();
    int CountColumns(bool hideBarWhenOne);
    RECT GetItemRect(int row);
    RECT GetItemTextRect(int row);
    RECT GetItemImageRect(int row, bool firstColumn);
    int ItemAtPoint(int x, int y);
    // Multi-column geometry on the current page: a visible column's rectangle (right and bottom exclusive), its
    // first row, and the last row shown. The search band heads the first visible column (the last one when the
    // columns grow left); with columns growing right the others are taller by the band.
    RECT GetColumnRect(int column);
    int FirstRowOfColumn(int column);
    int RowsOfColumn(int column);
    int LastRowShown();
    int GetColumnWidth() const { return m_columnWidth; }
    int GetVisibleColumns() const { return m_visibleColumns; }
    int GetUsedColumns() const { return m_usedColumns; }
    int GetTopRow() const { return m_topRow; }
    int GetHotRow() const { return m_hotRow; }
    bool OpensUpward() const { return m_upward; }
    bool ColumnsGrowRight() const { return m_growRight; }
    bool IsHorizontalBarShown() const { return m_horizontalBarShown; }
    int GetCloseRequests() const { return m_closeRequests; }
    int GetArrowColumnWidth() const { return m_arrowColumnWidth; }
    // Placement of the one-column list for an anchor on a monitor: the list's screen rectangle and direction.
    static juce::Rectangle<int> PlaceSingleColumn(juce::Rectangle<int> container, juce::Rectangle<int> anchor,
                                                  juce::Rectangle<int> monitor, int rows, int rowHeight,
                                                  int headerHeight, int searchHeaderHeight, bool keepBelow,
                                                  int minRowsBelow, int topLevelRows, bool& upward);
    // Placement of an open list, pure functions of the geometry. Rectangles are screen rectangles.
    static TDropdownPlacement PlaceList(const TDropdownGeometry& g);
    static TDropdownPlacement PlaceBelow(const TDropdownGeometry& g, juce::Rectangle<int> container);
    static juce::Rectangle<int> PlaceAbove(const TDropdownGeometry& g, juce::Rectangle<int> container,
                                           bool shrinkToRows);
    static bool FitsInOneColumn(const TDropdownGeometry& g);
    static int ColumnsFitting(const TDropdownGeometry& g, bool toRight);
    static int GetColumnsWidth(int columns, int columnWidth, int doubledBorder);
    // Columns for a list of that height: the answer of CountColumns (bar: the horizontal bar is wanted) and the
    // columns all rows need.
    static int CountColumnsFor(const TDropdownGeometry& g, int listHeight, bool& bar);
    static int ColumnsNeededFor(const TDropdownGeometry& g, int listHeight);
    // The geometry of this drop-down as it stands (sizes measured at opening).
    TDropdownGeometry CurrentGeometry();
    // The exit paths trace these texts; the last one is kept here.
    juce::String GetLastTrace() const { return m_lastTrace; }

    // --- Keyboard and mouse (14.105) ---
    bool OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event) override;
    bool keyPressed(const juce::KeyPress& key) override;
    bool OnKeyDown(int keyCode);
    bool OnEnterClicked(bool fromSubmenu);
    void MoveHotItem(int n);
    void MoveHotColumn(int direction);
    void SetHotItem(int row);
    void MoveSelection(int n, bool skip);
    void SelectIndex(int row, bool skip, bool downwards, bool scroll);
    int UpdateHover(int x, int y, bool repaint);
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool OnMouseWheel(int direction);
    void focusLost(juce::Component::FocusChangeType cause) override;
    bool canModalEventBeSentToComponent(const juce::Component* component) override;
    void inputAttemptWhenModal() override;
    void globalFocusChanged(juce::Component* focused) override;
    bool IsOwnComponent(const juce::Component* component) const;
    void OnTimer(int id) override;
    void actionListenerCallback(const juce::String& message) override;
    void Notify(int message, void* data, Observable* from) override;
    void NotificationsWanted(Observable* from) override;
    bool GetTooltipText(POINT point, char* buffer) override;
    int NextSelectableRow(int start);
    int PreviousSelectableRow(int start);
    bool IsSelectable(int row);

    // --- Painting and scrolling (14.106) ---
    void paint(juce::Graphics& g) override;
    void PaintList(juce::Graphics& g, bool subMenu);
    void resized() override;
    void ScrollRows(int position, int action);
    void ScrollColumns(int position, int action);
    void InvalidateWithList();
    void EnsureRowVisible(int row);
    void ScrollToItem(TDropdownItemInfo* item, bool onlyIfHidden);
    void ContentsChanged(int mode);
    void ComputeColumnLayout();
    int RowsInView();
    void UpdateVerticalScrollBar();
    void UpdateHorizontalScrollBar(bool keepPosition);
    void ShowVerticalScrollBar(bool show);
    void ShowHorizontalScrollBar(bool show);
    void ClampTopRow();
    int GetVerticalBarWidth();
    int GetHorizontalBarHeight();
    GuiScrollbar* GetVerticalBar() const { return m_verticalBar.get(); }
    GuiScrollbar* GetHorizontalBar() const { return m_horizontalBar.get(); }
    int GetFirstColumn() const { return m_firstColumn; }

    // --- Sub-menus (14.130) ---
    void ShowSubmenu(int row, int initialHot, bool grabFocus);
    void CloseSubmenu();
    bool IsSubmenuVisible() const;
    CustomSubMenu* GetSubmenu() const { return m_subMenu.get(); }
    int GetOpenSubmenuRow() const { return m_openSubRow; }
    int GetSubmenuHotRow() const { return m_subHot; }
    int SubmenuRowCount();
    TDropdownItemInfo* SubmenuItemAt(int row);
    int SubmenuRowAt(int x, int y);
    void ScrollSubmenuToRow(int row);
    void ScrollSubmenuTo(int firstRow);
    int GetSubmenuFirstRow() const { return m_subFirstRow; }
    int GetSubmenuRowsShown() const { return m_subRowsShown; }
    GuiScrollbar* GetSubmenuBar() const { return m_subVerticalBar.get(); }
    bool OnSubmenuKey(const juce::KeyPress& key);
    void OnSubmenuMouseMove(juce::Point<int> p);
    void OnSubmenuMouseDown(juce::Point<int> p);
    void OnSubmenuMouseUp(juce::Point<int> p);
    void PaintSubmenu(juce::Graphics& g);
    void OnSubmenuFocusLost();
    // The sub-menu window's screen rectangle and columns for a header row; false when no column fits.
    static bool PlaceSubmenu(const TSubmenuGeometry& g, TSubmenuPlacement& out);
    // A visible column of the open sub-menu in window coordinates (left, top, right, bottom).
    RECT SubmenuColumnRect(int column);
    void OnSubmenuHorizontalScroll(int position);
    void OnSubmenuVerticalScroll(int position);
    void OnSubmenuWheel(int direction);
    int GetSubmenuFirstColumn() const { return m_subFirstColumn; }
    int GetSubmenuColumnsShown() const { return m_subColumnsShown; }
    int GetSubmenuColumnsNeeded() const { return m_subColumnsNeeded; }
    int GetSubmenuColumnWidth() const { return m_subColumnWidth; }
    GuiScrollbar* GetSubmenuHorizontalBar() const { return m_subHorizontalBar.get(); }

    // --- Search box, filter, rename, tooltips, drops (14.131) ---
    void ApplySearchFilter(const char* text);
    void OnSearchBoxKey(const juce::KeyPress& key);
    bool OnSearchBoxArrowKey(int virtualKey);
    CDropdownSearchBox* GetSearchBox() const { return m_searchBox.get(); }
    void StartRename(int row);
    void EndRename(bool commit);
    bool IsRenaming() const { return m_renaming; }
    juce::Label& GetRenameLabel() { return m_renameLabel; }
    void labelTextChanged(juce::Label*) override {}
    void editorShown(juce::Label*, juce::TextEditor& editor) override;
    void editorHidden(juce::Label*, juce::TextEditor&) override { EndRename(true); }
    bool isInterestedInDragSource(const SourceDetails&) override { return m_acceptDrops; }
    void itemDragEnter(const SourceDetails& details) override { itemDragMove(details); }
    void itemDragMove(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails&) override;
    void itemDropped(const SourceDetails&) override;
    int GetDropTargetRow() const { return m_dropTargetRow; }

    // --- Dragging rows (inline mode) ---
    // Reordering moves rows inside the list; drag out hands a row to the drop zones (screen rectangles).
    void SetReorderEnabled(bool enabled) { m_reorderEnabled = enabled; }
    void SetDragOutEnabled(bool enabled) { m_dragOutEnabled = enabled; }
    void SetShowDragText(bool show) { m_showDragText = show; }
    void AddDropZone(const RECT& screen) { m_dropZones.push_back(screen); }
    bool IsDragging() const { return m_dragging; }
    int GetDropRow() const { return m_dropRow; }
    void TrackDrag(int x, int y);
    // Hooks of subclasses; the defaults refuse drags and do nothing.
    virtual void OnBeginDrag(std::int64_t data) { juce::ignoreUnused(data); }
    virtual void OnDragOverZone(POINT screen) { juce::ignoreUnused(screen); }
    virtual void OnDroppedOutside(std::int64_t data, POINT screen, void* windowUnderCursor)
    {
        juce::ignoreUnused(data, screen, windowUnderCursor);
    }
    virtual bool CanDragItem(std::int64_t data) { return juce::ignoreUnused(data), false; }
    // A missing row before or at the drop row has data 0 and kind 4.
    virtual bool CanDropItem(std::int64_t dragged, int row, std::int64_t beforeData, std::int64_t atData,
                             int beforeKind, int atKind)
    {
        return juce::ignoreUnused(dragged, row, beforeData, atData, beforeKind, atKind), false;
    }
    virtual void OnItemMoved(std::int64_t data, int newIndex, int oldIndex)
    {
        juce::ignoreUnused(data, newIndex, oldIndex);
    }
    // The cursor's screen position (tests replace it).
    std::function<juce::Point<int>()> cursorSource;
    juce::String m_firstImageTooltip;
    juce::String m_secondImageTooltip;
    bool m_acceptDrops = false;

    // Shown rows (the search result while a search is active).
    std::vector<Row> ShownRows();

private:
    friend class CDropdownContainer;
    friend class CustomSubMenu;
    class Locked;

    void ApplyLooks();
    int LookFor(TDropdownItemInfo* item, int row, bool forSubMenu, int& fontLook, int& backLook, int& kindLook);
    void FreeItems(std::vector<std::unique_ptr<TSearchableRow>>& rows);
    TDropdownItemInfo* FindIn(const std::vector<std::unique_ptr<TSearchableRow>>& rows,
                              const std::function<bool(TDropdownItemInfo*)>& test);
    void RebuildShown();
    void RefitOpenList();
    // Both bars: the vertical one, and the horizontal one of a multi-column list.
    void UpdateScrollBars();
    GuiScrollbar* MakeBar(bool vertical);
    // Rows in one column of the multi-column layout.
    int RowsPerColumn();
    // Rows a column holds: with the search band (band) or without.
    int ColumnRows(bool band);
    int HorizontalBarSpace() const;
    int LastStartColumn();
    void NotifySelection();
    void Trace(const char* text) { m_lastTrace = text; }
    juce::Rectangle<int> MonitorArea(juce::Point<int> point) const;
    juce::Rectangle<int> AnchorScreenRect() const;
    void CreateSubmenuArrow();
    void CreateSearchBox(int width, int height);
    void DrawRowImage(juce::Graphics& g, TDropdownItemInfo* item, int column, juce::Rectangle<int> area, int row);
    void OnLeftButtonUp(int x, int y);
    void OnLeftButtonDown(int x, int y);
    void OnRightButtonDown(int x, int y);
    void OnMouseMove(int x, int y);
    void ProcessMouseTrackingTimer();

    TDropdownStyle m_style;
    bool m_styleApplied = false;
    CRITICAL_SECTION* m_sharedLock = nullptr;
    TDropdownTextLook m_looks[7];
    std::vector<std::unique_ptr<TDropdownImage>> m_singleImages;
    std::vector<std::unique_ptr<TDropdownImageSet>> m_imageSets;
    std::vector<std::unique_ptr<TDropdownToggleImage>> m_toggleImages;
    int m_columnKind[2] = {0, 0};
    bool m_columnShown[2] = {false, false};
    int m_imageColumnWidth = 23;
    juce::Array<VyoCustomDropdownListener*> m_listeners;
    TDropdownItemInfo* m_selection = nullptr;
    TDropdownItemInfo* m_selectionAtOpen = nullptr;
    std::unique_ptr<TSearchHits> m_searchHits;
    std::vector<Row> m_shown;
    bool m_contentsChanged = false;
    TDropdownItemInfo* m_lastFound = nullptr;
    std::int64_t m_lastFoundData = 0;
    std::int64_t m_scrollToData = 0;
    bool m_pendingFilter = false;
    bool m_sortingSuspended = false;

    CDropdownContainer m_container{*this};
    bool m_open = false;
    bool m_showing = false;
    bool m_deleteRequested = false;
    bool m_closeRequested = false;
    int m_closeRequests = 0;
    int m_rowHeight = 0;
    int m_headerHeight = 0;
    int m_columnWidth = 0;
    int m_visibleColumns = 1;
    int m_usedColumns = 1;
    int m_firstColumn = 0;
    int m_topRow = 0;
    int m_rowsFirstColumn = 0;
    int m_rowsFurtherColumns = 0;
    std::vector<std::vector<int>> m_columnTable;
    bool m_upward = false;
    bool m_growRight = true;
    bool m_multiColumnKeys = false;
    int m_hotRow = -1;
    bool m_horizontalBarShown = false;
    std::unique_ptr<juce::Drawable> m_arrow;
    int m_arrowColumnWidth = 0;
    juce::String m_lastTrace;
    std::unique_ptr<GuiScrollbar> m_verticalBar;
    std::unique_ptr<GuiScrollbar> m_horizontalBar;
    bool m_pendingVertical = false;
    bool m_pendingHorizontal = false;

    bool m_pressed = false;
    int m_pressedRow = -1;
    POINT m_pressPoint{0, 0};
    int m_pressedImageRow = -1;
    bool m_pressedImageFirst = false;
    int m_hoverImageRow = -1;
    bool m_hoverImageFirst = false;
    bool m_keyboardNavigation = false;
    int m_rightClickedRow = -1;
    int m_dropTargetRow = -1;
    POINT m_lastMouse{-1, -1};
    bool m_trackingLatch = false;
    bool m_listOpen = false;
    bool m_subTimerArmed = false;
    int m_subTimerRow = -1;
    int m_subMenuDelay = 400;

    std::unique_ptr<CustomSubMenu> m_subMenu;
    std::unique_ptr<GuiScrollbar> m_subVerticalBar; // a child of the sub-menu window, destroyed before it
    int m_openSubRow = -1;
    TDropdownItemInfo* m_subHeader = nullptr;
    int m_subHot = -1;
    int m_subPressed = -1;
    int m_subFirstRow = 0;
    int m_subColumnWidth = 0;
    int m_subRowsShown = 0; // rows per column
    int m_subFirstColumn = 0;
    int m_subColumnsShown = 1;
    int m_subColumnsNeeded = 1;
    bool m_subVerticalNeeded = false;
    bool m_subHorizontalNeeded = false;
    std::unique_ptr<GuiScrollbar> m_subHorizontalBar;
    bool m_subOpening = false;
    bool m_subClosing = false;
    bool m_subFocusWanted = false;

    bool m_dragging = false;
    int m_dropRow = -1;
    int m_dragThreshold = 4;
    POINT m_dragTextOffset{24, 0};
    bool m_showDragText = false;
    bool m_reorderEnabled = false;
    bool m_dragOutEnabled = false;
    std::vector<RECT> m_dropZones;
    std::unique_ptr<DragTextWindow> m_dragText;
    juce::Point<int> CursorPosition() const;
    bool InDropZone(juce::Point<int> screen) const;
    // The row whose entry a shown row paints (the reorder preview).
    int ShownEntryOf(int row) const;

    std::unique_ptr<CDropdownSearchBox> m_searchBox;
    juce::Label m_renameLabel;
    bool m_renaming = false;
    std::int64_t m_renameData = 0;
    int m_renameRow = -1;
};

// The drop-down's lock held for the run of an operation.
class CVyoCustomDropdown::Locked
{
public:
    explicit Locked(CVyoCustomDropdown& d) : m_section(d.GetLock()) { EnterCriticalSection(m_section); }
    ~Locked() { LeaveCriticalSection(m_section); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    CRITICAL_SECTION* m_section;
};

// The window of a sub-menu header's rows; it hands every event to its drop-down.
class CustomSubMenu : public KYRGuiObject
{
public:
    explicit CustomSubMenu(CVyoCustomDropdown& owner);
    void paint(juce::Graphics& g) override;
    void focusLost(juce::Component::FocusChangeType) override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed(const juce::KeyPress& key) override;

private:
    CVyoCustomDropdown& m_owner;
};

// The search band of the open list: a text field between a search icon and a clear button.
class CDropdownSearchBox : public juce::Component, public Observable, private juce::TextEditor::Listener, private juce::KeyListener
{
public:
    explicit CDropdownSearchBox(CVyoCustomDropdown& owner, const juce::Font& font);
    void resized() override;
    void paint(juce::Graphics& g) override;
    juce::String GetSearchText() const { return m_edit.getText(); }
    void SetSearchText(const juce::String& text);
    juce::TextEditor& GetEdit() { return m_edit; }
    void StartEditing();
    void LayoutSearchIcons();
    juce::Rectangle<int> GetIconPlace() const { return m_iconPlace; }
    juce::Rectangle<int> GetClearPlace() const
    {
        return m_clearPicture.isVisible() ? m_clearPicture.getBounds() : m_clear.getBounds();
    }

private:
    void textEditorTextChanged(juce::TextEditor&) override;
    bool keyPressed(const juce::KeyPress& key, juce::Component*) override;

    CVyoCustomDropdown& m_owner;
    juce::TextEditor m_edit;
    juce::TextButton m_clear{"x"};
    juce::DrawableButton m_clearPicture{"clear search", juce::DrawableButton::ImageFitted};
    const juce::Drawable* m_icon = nullptr;
    juce::Rectangle<int> m_iconPlace;
};
