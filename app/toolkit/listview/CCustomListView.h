// The custom list view on screen: a toolkit object over the list data of
// CCustomListViewModel that paints its rows, header and every cell kind,
// scrolls by rows, takes keys and the mouse, edits cells in place, opens the
// choices of drop-down cells and drags rows and values.
#pragma once

#include "listview/CCustomListViewModel.h"
#include "listview/ICellChoiceList.h"
#include "listview/TListViewStyle.h"
#include "object/KYRGuiObject.h"
#include "utilities/Observable.h"
#include "utilities/Observer.h"

#include <memory>
#include <vector>

class GuiScrollbar;

// Holds a toolkit object's own lock for a scope.
struct ScopedObjectLock
{
    explicit ScopedObjectLock(CLock& lock) : m_lock(lock) { m_lock.Lock(); }
    ~ScopedObjectLock() { m_lock.Unlock(); }
    CLock& m_lock;
};

class CCustomListView : public KYRGuiObject,
                        public CCustomListViewModel,
                        public Observable,
                        public Observer,
                        public juce::ActionListener,
                        public juce::Label::Listener,
                        public juce::TextEditor::Listener
{
public:
    enum : std::uint32_t
    {
        kStyleTabAppends = 0x80,
        kStyleEditAppends = 0x100,
        kStyleNoRightButton = 0x200,
        kStyleRowMode = 0x400,
        kStyleNoSelectionLook = 0x1000,
        kStyleClickEdits = 0x2000,
        kStyleNoHorizontalScroll = 0x4000,
        kStyleResizeStopsStretch = 0x8000,
        kStyleNoColumnResize = 0x20000,
        kStyleNoActiveCellLook = 0x40000,
        kStyleBoldFonts = 0x400000,
        kStyleAdvanceOpensEditor = 0x2000000,
        kStyleKeepSelectionOnClick = 0x4000000,
        kStyleNoCheckboxNeighbour = 0x8000000,
        kStyleCellHoverFrame = 0x10000000,
        kStyleNoSelectionFill = 0x20000000,
    };
    static constexpr int kVerticalBarMessage = 112;
    static constexpr int kHorizontalBarMessage = 113;
    static constexpr int kAutoScrollTimer = 9283;
    static constexpr int kDragHeight = 4; // the system's drag threshold (SM_CYDRAG)

    CCustomListView();
    ~CCustomListView() override;

    // Look (style record and image lists).
    virtual bool ApplyStyle(const TListViewStyle& style);
    const TListViewStyle& GetListStyle() const { return m_style; }
    void SetDefaultImageButtonSkin(CSkin* skin, const char* element);
    void SetHeaderImages(juce::Drawable* background, juce::Drawable* separator);
    int LoadImageButtonSkin(CSkin* skin, const char* element);
    int LoadImageButtonSkinFromImage(juce::Drawable* normal, juce::Drawable* hot, juce::Drawable* pressed,
                                     juce::Drawable* disabled);
    int LoadTextButtonSkin(CSkin* skin, const char* element);
    int AddTextButton(const TTextButtonStyle& look);
    int LoadCheckboxImages(CSkin* skin, const char* element);
    int AddCheckboxImages(const TCheckboxImages& images);
    int AddSkinImage(CSkin* skin, const char* element);
    int AddRingImages(CSkin* skin, const char* element);
    int AddSliderImages(const TSliderImages& images);
    void UpdateRowHeight();
    void SetRowHeight(int height);
    int GetBaseRowHeight() const { return m_baseRowHeight; }
    int GetDefaultButtonWidth() const;
    int GetImageButtonWidth(int index) const;
    int GetCheckboxWidth(int index) const;
    int GetSingleImageWidth(int index) const;
    int GetDropdownCellExtraWidth(int column) const;
    int GetRingExtraWidth(int index) const;
    int MeasureCellWidth(int look, const juce::String& text) const;
    int MeasureText(const juce::String& text) const;
    int GetTextInset() const { return m_textInset; }
    void SetColumnImage(int column, int index);
    void SetEmptyText(const char* text);
    void SetBackgroundTexture(juce::Drawable* texture, int data);

    // Painting, scrolling and widths.
    void paint(juce::Graphics& g) override;
    void PaintRows(juce::Graphics& g, juce::Rectangle<int> bounds);
    virtual void DrawRows(juce::Graphics& g, const TListRect& header);
    void SetSize(int width, int height) override;
    void RefreshLayout();
    void FitColumns();
    void AutoSizeColumn(int column, int minimum, bool withTitle, bool force, int maximum);
    void AutoSizeAllColumns(int minimum, bool withTitle, bool force, int maximum);
    void SetColumnWidth(int column, int width);
    bool UpdateScrollbars();
    void SetTopRowAndBar(int row);
    void ScrollTo(int bar, int position);
    void SetHorizontalOffset(int x);
    void EnsureRowVisibleAndBar(int row, int mode);
    void InvalidateCell(int row, int column);
    void InvalidateRow(int row);
    void CollectTruncatedCells(int firstColumn);
    virtual bool TextFitsCell(int row, int column, const juce::String& text);
    GuiScrollbar* GetVerticalScrollbar() const { return m_vbar; }
    GuiScrollbar* GetHorizontalScrollbar() const { return m_hbar; }
    bool m_noRepaint = false;
    int m_scrollNotification = 0;
    juce::Colour m_gridColour{0x00000000};
    bool m_borderShown = false;
    bool m_markTruncated = true;

    // Hooks of subclasses.
    virtual bool DrawCustomCell(juce::Graphics&, int, int, const juce::String&, const TListRect&) { return false; }
    virtual void DrawCellOverlay(juce::Graphics&, int, int, const juce::String&, const TListRect&) {}
    virtual bool PrepareCellEditText(int, int, char*, int, int&, int&, const juce::String&) { return false; }
    virtual void OnVerticalScrollbarShown(bool) {}
    virtual bool OnCellMouseWheel(int, int, int) { return false; }
    virtual void OnKnobDrag(int, int, double, int) {}
    virtual bool IsWindowActive() const;
    virtual juce::String GetDragDescription();
    virtual void GetCellDropdownItems(std::vector<ICellChoiceList::TChoice>& items) { items.clear(); }
    void OnActiveRowChanged() override;
    void SetCellValue(int row, int column, int value) override;
    bool SortByColumn(int column) override;

    using CCustomListViewModel::HitTest;
    using KYRGuiObject::HitTest;
    bool IsCellEnabled(int row, int column) const;

    // Cell painters.
    void DrawCheckboxCell(juce::Graphics& g, int row, int column, bool checked, bool hot, bool disabled);
    void DrawDropdownCell(juce::Graphics& g, int row, int column, bool pressed, bool hot, bool disabled,
                          bool showButton, int kind);
    TListRect DrawTextButtonCell(juce::Graphics& g, int row, int column, int look, int alignment, bool fit,
                                 bool pressed, bool hot, bool disabled);
    TListRect DrawImageButtonCell(juce::Graphics& g, int row, int column, int index, int alignment, bool pressed,
                                  bool hot, bool disabled);
    void DrawSliderCell(juce::Graphics& g, int row, int column, bool pressed, bool hot, bool disabled);
    TListRect DrawImageInCell(juce::Graphics& g, const juce::Drawable* image, int alignment, const TListRect& cell);
    TListRect DrawRingCell(juce::Graphics& g, int row, int column, int set);
    bool DrawTextCell(juce::Graphics& g, int row, int column, bool disabled, bool emphasis, juce::Colour colour,
                      const juce::String& text);
    void DrawHighlightedText(juce::Graphics& g, const juce::String& text, const CCustomListViewCell* cell,
                             const TListRect& area, juce::Justification justification, juce::Colour colour);
    void DrawCellFrame(juce::Graphics& g, int row, int column);
    juce::String GetCellTooltip(int row, int column);
    bool GetSliderThumbRect(int row, int column, TListRect& rect) const;
    bool SliderValueFromPoint(int row, int column, int x, int& value) const;

    // Input.
    bool OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event) override;
    bool HandleKey(bool up, int keyCode, int keyFlags, int reserved, const juce::KeyPress& key) override;
    bool DispatchVerticalWheel(POINT point, int amount, int keyFlags) override;
    void OnTimer(int id) override;
    juce::String getTooltip() override;
    virtual bool OnChar(juce::juce_wchar character, bool ctrl);
    virtual bool OnKeyDown(const juce::KeyPress& key);
    virtual bool OnLeftButtonDblClk(int x, int y, int flags);
    virtual bool OnLeftButtonDown(int x, int y, int flags);
    virtual bool OnLeftButtonUp(int x, int y, int flags);
    virtual bool OnRightButtonDown(int x, int y, int flags);
    virtual bool OnRightButtonUp(int x, int y, int flags);
    virtual bool OnMouseMove(int x, int y, int flags);
    void IncrementActiveColumn(bool wrap);
    void DecrementActiveColumn(bool wrap);
    void IncrementActiveRow();
    void DecrementActiveRow();
    void SetActiveCell(int row, int column, bool notify);
    void ShowColumnsMenu();
    void ScrollByWheel(int delta, int x, int y);
    bool GetKnobTooltipText(juce::String& text);
    bool m_deleteKeyDisabled = true;
    bool m_insertKeyDisabled = true;
    bool m_swallowRelease = false;
    // Shows a context or header menu and returns the chosen id (0 = none); replaceable for tests.
    std::function<int(VyoPopupMenu&)> m_showMenu;

    // Drags.
    void StartRowDrag(int row);
    void DragRowTo(int x, int y);
    void FinishRowDrag();
    void EndRowDrag(bool active);
    bool CanDragRowDown(int row) const;
    bool CanDragRowUp(int row) const;
    juce::Image BuildDragImage();
    bool DragSliderThumb(int x, int y, int row, int column);
    void ValueDrag(int x, int y, bool finished);
    bool IsRowDragging() const { return m_dragging; }
    int GetDragSource() const { return m_dragSource; }
    int GetDragTarget() const { return m_dragTarget; }
    int GetDragOffset() const { return m_dragOffset; }
    int GetValueDragState() const { return m_valueDragState; }
    bool GetRowRectWhileDragging(int row, TListRect& rect) const;

    // Editing and drop-down cells.
    bool EditActiveCell(const juce::String* initialText);
    bool StartEdit(int row, int column, const juce::String& initialText);
    void TerminateEditProcess(bool commit, bool refocus);
    bool ShowCellDropdown(int row, int column);
    bool IsEditing() const { return m_editing; }
    int GetEditRow() const { return m_editRow; }
    int GetEditColumn() const { return m_editColumn; }
    juce::Label* GetEditor() const;
    void SetChoiceList(std::unique_ptr<ICellChoiceList> list) { m_choiceList = std::move(list); }
    bool IsDropdownOpen() const { return m_dropdownOpen; }
    bool m_singleRowDropdown = true;
    bool m_commonDropdownList = false;
    bool Shutdown() override;

    // Listeners.
    void actionListenerCallback(const juce::String& message) override;
    void labelTextChanged(juce::Label*) override {}
    void editorShown(juce::Label* label, juce::TextEditor& editor) override;
    void editorHidden(juce::Label* label, juce::TextEditor& editor) override;
    void textEditorTextChanged(juce::TextEditor& editor) override;
    void Notify(int message, void* data, Observable* from) override;
    void NotificationsWanted(Observable*) override {}

    // The in-place editor of a cell: a label whose text editor hands Up, Down
    // and Tab to the view.
    class CellEditorLabel : public juce::Label
    {
    public:
        CellEditorLabel(CCustomListView& view, const juce::String& text);
        juce::TextEditor* createEditorComponent() override;
        void textEditorReturnKeyPressed(juce::TextEditor&) override;
        void textEditorEscapeKeyPressed(juce::TextEditor&) override;

    private:
        CCustomListView& m_view;
    };

    // Process-wide: entry and exit lines of list views go to the log while set.
    static bool s_verboseLogging;

protected:
    struct THover
    {
        int row = -1;
        int column = -1;
    };
    void SendChange(const TListViewNotification& n, int column);
    void Repaint();
    void SyncLayout();
    bool UpdateVerticalScrollbar();
    void UpdateHorizontalScrollbar();
    void ReadScrollPositions();
    juce::Colour RowTextColour(int row) const;
    juce::Drawable* LoadSkinDrawable(CSkin* skin, const char* element, const char* key);
    juce::Drawable* Own(juce::Drawable* drawable);
    CImageManager* Images() const;
    bool ColumnTakesActiveCell(int column) const;
    bool IsCellHot(int row, int column) const;
    bool IsMouseOverRow(int row) const;
    bool IsMouseOverCell(int row, int column) const;
    bool HasFocus() const;
    bool CanStartRowDrag(int row, int column) const;
    bool MayReorder(int row) const;
    void StartExternalDrag();
    void ToggleCheckbox(int row, int column);
    void DrawText(juce::Graphics& g, const juce::String& text, const TListRect& area, juce::Justification j,
                  juce::Colour colour, bool ellipsis);
    void EndKnobDrag(int y, bool report);
    double KnobValueAt(int y) const;
    int AppendCheckboxSet(const TCheckboxImages& set);
    void ApplyChoice(int row, int column, std::int64_t value);

    TListViewStyle m_style;
    juce::Font m_font{13.0f};
    juce::Font m_linkFont;
    juce::Font m_emphasisFont;
    juce::Font m_emphasisLinkFont;
    int m_baseRowHeight = 16;
    int m_textInset = 7;
    int m_cellMargin = 2;
    juce::Colour m_disabledText;
    GuiScrollbar* m_vbar = nullptr;
    GuiScrollbar* m_hbar = nullptr;
    int m_lastSentPosition = 0;
    juce::String m_emptyText;
    bool m_hasEmptyText = false;
    juce::Drawable* m_texture = nullptr;
    bool m_textureReady = false;
    juce::Drawable* m_headerBackground = nullptr;
    juce::Drawable* m_headerSeparator = nullptr;
    bool m_hasDefaultButton = false;
    TCellButtonImages m_defaultButton;
    std::vector<TCellButtonImages> m_buttonSets;
    std::vector<TTextButtonStyle> m_textButtons;
    std::vector<TCheckboxImages> m_checkboxSets;
    std::vector<TSliderImages> m_sliderSets;
    std::vector<juce::Drawable*> m_singleImages;
    std::vector<TRingImages> m_ringSets;
    std::vector<juce::Drawable*> m_managerImages;
    std::vector<std::unique_ptr<juce::Drawable>> m_ownedImages;
    const double m_knobStart = -2.3561945;
    const double m_knobEnd = 2.3561945;
    TListRect m_marked{-1, -1, -1, -1};

    // Input state.
    bool m_leftDown = false;
    POINT m_downPoint{-1, -1};
    POINT m_upPoint{-1, -1};
    POINT m_lastPoint{-1, -1};
    int m_lastDragY = -1;
    int m_downRow = -2, m_downColumn = -2;
    int m_upRow = -2, m_upColumn = -2;
    THover m_hover;
    THover m_paintedHover;
    int m_lastHoverRow = -1;
    bool m_pressedHeaderLeft = false;
    bool m_resizeHover = false;
    int m_resizeColumn = -1;
    bool m_resizeMode = false;
    bool m_knobDrag = false;
    bool m_knobFine = false;
    double m_knobDownValue = 0.0;
    int m_knobRow = -1, m_knobColumn = -1;
    bool m_thumbDrag = false;
    int m_thumbDownValue = 0;
    int m_valueDragState = 0;
    POINT m_valuePoint{0, 0};

    // Drag state.
    bool m_dragging = false;
    int m_dragSource = -1;
    int m_dragTarget = -1;
    int m_lastTarget = -1;
    int m_dragOffset = 0;
    int m_dragStartY = -1;
    bool m_autoScrolling = false;
    bool m_dragPainted = false;
    juce::Image m_dragImage;

    // Edit state.
    bool m_editing = false;
    int m_editRow = -1, m_editColumn = -1;
    TListRect m_editRect;
    std::unique_ptr<CellEditorLabel> m_editor;
    bool m_cancelEdit = false;
    juce::String m_lastEditText;
    std::unique_ptr<ICellChoiceList> m_choiceList;
    bool m_dropdownOpen = false;
    bool m_shutDown = false;
    std::unique_ptr<CCustomListView> m_self;
};

// A list view with the program's standard cell buttons from the skin.
class CPalaveenCustomListViewBase : public CCustomListView
{
public:
    CPalaveenCustomListViewBase() = default;
    virtual void LoadSkinImages();
    void SetColumnValue(unsigned column, int value);
    int m_deleteButtonImage = -1;
    int m_dragButtonImage = -1;
    int m_genericButtonImage = -1;
    int m_fourthValue = -1;
};
