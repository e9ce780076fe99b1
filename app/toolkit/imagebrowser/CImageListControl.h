// The image list control: a scrolling grid of thumbnails of image files. A
// loader thread takes the added paths in order, makes each thumbnail (or asks
// the owner's render callback), stores it in the thumbnail disk cache and puts
// the item into the grid; painting reads the visible thumbnails back from the
// cache and drops those that scroll away. Hosted as a toolkit object; the
// handlers of the plain window layer carry its behaviour.
#pragma once

#include "imagebrowser/CThumbnail.h"
#include "imagebrowser/CThumbnailCache.h"
#include "object/KYRGuiObject.h"
#include "utilities/Observer.h"
#include "win32/CWindowBase.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class GuiScrollbar;
class TOffscreenDC;
class VyoPopupMenu;

// Flags of the setup record.
enum : std::uint32_t
{
    kImageListNames = 0x1,
    kImageListSingleSelection = 0x80,
    kImageListMultipleSelection = 0x100,
    kImageListOwnerOffscreen = 0x2000,
    kImageListRefuseDrops = 0x4000,
    kImageListNoCache = 0x8000,
    kImageListDeleteActsOnFiles = 0x10000,
    kImageListAllowFileDelete = 0x20000,
    kImageListDeleteRemovesItem = 0x40000,
    kImageListUnsorted = 0x80000,
    kImageListNoDuplicates = 0x200000,
    kImageListCheckBoxes = 0x400000,
    kImageListPlaceholders = 0x800000,
    kImageListQuiet = 0x1000000,
};

// Tooltip lines.
enum : std::uint32_t
{
    kImageTipName = 0x10000,
    kImageTipSize = 0x20000,
    kImageTipSizeAndColour = 0x40000,
    kImageTipFolder = 0x80000,
    kImageTipFileSize = 0x100000,
    kImageTipModified = 0x200000,
};

// Context menu entries.
enum : std::uint32_t
{
    kImageMenuDelete = 0x1,
    kImageMenuRename = 0x2,
    kImageMenuShowFullSize = 0x4,
    kImageMenuWallpaper = 0x8,
    kImageMenuRemoveThumbnail = 0x10,
};

enum
{
    kImageCmdShowFullSize = 15000,
    kImageCmdWallpaperFirst = 15002,
    kImageCmdWallpaperLast = 15007,
    kImageCmdDelete = 15008,
    kImageCmdRename = 15009,
    kImageCmdRemoveThumbnail = 15010,
    kImageRenameEditId = 15093,
    kImageListScrollMessage = 1033,
    kImageListLayoutTimer = 1031,
    kImageListTextCount = 25,
};

enum
{
    kImageSortByName = 16,
    kImageSortByLocation = 17,
    kImageSortByDate = 18,
    kImageSortBySize = 19,
};

class CImageListControl;

// The folder part of a path ("" without one).
std::string ImagePathFolder(const std::string& path);

struct ImageListSetup
{
    HWND ownerWindow = nullptr;
    juce::Font font;
    const char* cacheFolder = nullptr;
    const char* listName = nullptr;
    const char* languageFile = nullptr;
    const char* settingsLocation = nullptr;
    bool useRegistry = false;
    int thumbnailWidth = 100;
    int thumbnailHeight = 100;
    std::uint32_t flags = 0;
    std::uint32_t tooltipFlags = 0;
    std::uint32_t menuFlags = 0;

    void (*selectionChanged)(CThumbnail* item, int notify, std::uintptr_t user) = nullptr;
    std::uintptr_t selectionUser = 0;
    void (*open)(CThumbnail* item, unsigned keyState, std::uintptr_t user) = nullptr;
    std::uintptr_t openUser = 0;
    // False cancels the menu.
    bool (*menuHook)(CThumbnail* item, VyoPopupMenu* menu, std::uintptr_t user) = nullptr;
    std::uintptr_t menuUser = 0;
    void (*queueDrained)(std::uintptr_t user) = nullptr;
    std::uintptr_t queueDrainedUser = 0;
    void (*itemAdded)(std::uintptr_t user) = nullptr;
    std::uintptr_t itemAddedUser = 0;
    void (*command)(CThumbnail* focus, WPARAM command, std::uintptr_t user) = nullptr;
    std::uintptr_t commandUser = 0;
    void (*removing)(CThumbnail* item, std::uintptr_t user) = nullptr;
    std::uintptr_t removingUser = 0;
    // 1 = handled.
    int (*keyHook)(int virtualKey, std::uintptr_t user, unsigned keyFlags) = nullptr;
    std::uintptr_t keyHookUser = 0;

    TOffscreenDC* offscreen = nullptr;
    const char* scrollBarSkin = "flat-scroll";
};

class CImageListControl : public CWindowBase, public KYRGuiObject, public Observer
{
public:
    explicit CImageListControl(CSkin* skin = nullptr);
    ~CImageListControl() override;

    int Create(const ImageListSetup& setup);
    CThumbnail* AddImage(const char* path, int tag = 1, const std::int32_t* layout = nullptr,
                         CThumbnail::RenderCallback render = nullptr, std::uintptr_t userValue = 0,
                         const char* caption = nullptr, bool replaceList = false, std::int32_t userValue2 = 0,
                         const char* extraTooltip = nullptr, std::uint8_t checkState = 0);
    void SetSortType(int type);
    int GetSortType() const { return m_sortType; }
    void SaveSortType();
    bool RemoveItem(int index);
    bool RemoveImage(const char* path);
    void ClearItems();
    void ClearQueue();
    void Clear();
    int FindItem(const char* path);
    void PauseLoader(bool pause, bool wait);

    // Layout, selection and paging.
    int HitTest(int x, int y) const;
    void SelectItem(int index, unsigned keyState, bool scroll, int notify);
    int GetSingleSelected(bool partlyVisible) const;
    void SetTopIndex(int index);
    void UpdateLayout(int topIndex);
    bool LoadThumbnail(int index);
    void MakeThumbnail(CThumbnail& target, const CThumbnail* source);
    void StartRename(int index);
    void FinishRename(bool commit);
    bool IsRenaming() const { return m_renameItem >= 0; }
    juce::TextEditor* GetRenameEditor() const { return m_renameEditor.get(); }
    void DeleteItemFile(int index);
    int CreateTooltipText(CThumbnail* item, char* buffer, int size);
    juce::String GetItemCountText() const;
    // A choice of the sort selector: its text names the order.
    void OnSortSelectorChoice(const char* text);
    // Dropped files (the owner's drop target hands them over).
    void DropFiles(const std::vector<std::string>& paths);

    void LockList();
    void UnlockList();

    // Toolkit slots.
    void paint(juce::Graphics& g) override;
    void SetSize(int width, int height) override;
    bool OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event) override;
    bool HandleKey(bool up, int keyCode, int keyFlags, int reserved, const juce::KeyPress& key) override;
    bool HandleKeyUp(int keyCode, int keyFlags) override;
    bool GetTooltipText(POINT point, char* buffer) override;
    bool DispatchVerticalWheel(POINT point, int amount, int keyFlags) override;
    void OnTimer(int id) override;
    void Notify(int message, void* data, Observable* from) override;
    void NotificationsWanted(Observable* from) override;

    // Window-layer handlers.
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnChar(WPARAM wParam, LPARAM lParam) override;
    int OnCommand(WPARAM wParam, LPARAM lParam) override;
    HBRUSH OnCtlColorStatic(HDC dc, HWND control) override;
    int OnKeyDown(WPARAM wParam, LPARAM lParam) override;
    int OnLButtonDblClk(UINT keys, int x, int y) override;
    int OnLButtonDown(UINT keys, int x, int y) override;
    int OnKillFocus(HWND gaining) override;
    int OnMouseMove(UINT keys, int x, int y) override;
    int OnNcLButtonDown(int hitTest, int x, int y) override;
    int OnSetFocus(HWND losing) override;
    int OnRButtonDown(UINT keys, int x, int y) override;
    int OnRButtonUp(UINT keys, int x, int y) override;
    int OnSize(int type, int width, int height) override;
    int OnVScroll(int code, int position, HWND scrollBar) override;
    HWND GetHwnd() override;

    // Queries.
    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    int GetQueueLength();
    CThumbnail* GetItem(int index) const;
    int GetTopIndex() const { return m_topIndex; }
    int GetFocusIndex() const { return m_focusIndex; }
    int GetColumns() const;
    int GetRows(bool partlyVisible) const;
    int GetCellWidth() const;
    int GetCellHeight() const;
    int GetLargestTopIndex() const;
    const char* GetText(int index) const;
    bool HasLoaderEnded() const { return m_loaderEnded.load(); }
    CThumbnailCache* GetCache() const { return m_cache.get(); }
    GuiScrollbar* GetScrollBar() const { return m_bar.get(); }
    std::uint32_t GetFlags() const { return m_flags; }
    int GetPaintCount() const { return m_paintCount; }

    int m_horizontalMargin = 8;
    int m_verticalMargin = 8;

protected:
    // Shows the rename failure; a test may answer without a window.
    virtual void ShowRenameIssue();
    // Shows the context menu at a screen point and gives the chosen id (0 none).
    virtual int TrackMenu(VyoPopupMenu& menu, juce::Point<int> screenPoint);

private:
    void ProcessImageQueue();
    bool TakeListLock();
    bool IsQuiet() const { return (m_flags & kImageListQuiet) != 0; }
    void InsertItem(CThumbnail* item);
    int FindInsertPosition(const CThumbnail& item, size_t count, std::uint32_t started);
    int Compare(const CThumbnail& a, const CThumbnail& b) const;
    void RemoveAt(int index);
    void DropQueuedPath(const std::string& path);
    void ScrollTo(int top);
    void ScrollLines(int lines);
    void UpdateScrollBar();
    void CallSelection(CThumbnail* item, int notify);
    void OnItemsRemovedWhilePainting();
    bool IsFocusVisible() const;
    std::string NameOf(const CThumbnail& item) const;
    void LoadTexts(const char* languageFile);
    int ReadSortTypeSetting();

    std::uint32_t m_flags = 0;
    std::uint32_t m_tooltipFlags = 0;
    std::uint32_t m_menuFlags = 0;
    ImageListSetup m_setup;
    CSkin* m_skin;
    juce::Colour m_background;
    COLORREF m_cellBackground = 0xFFFFFF;
    juce::Colour m_selectedCellBackground;
    juce::Colour m_selectedInactiveCellBackground;
    std::string m_texts[kImageListTextCount];
    int m_sortType = kImageSortByName;
    std::string m_listName;
    std::string m_settingsLocation;
    bool m_useRegistry = false;
    int m_thumbWidth = 100;
    int m_thumbHeight = 100;
    int m_textLineHeight = 0;
    juce::Font m_font;
    int m_clientWidth = 0;
    int m_clientHeight = 0;
    int m_listHeight = 0;

    std::vector<CThumbnail*> m_items;
    std::vector<CThumbnail*> m_queue;
    int m_topIndex = 0;
    int m_focusIndex = -1;
    bool m_needsRepaint = false;
    bool m_painting = false;
    int m_paintCount = 0;
    int m_renameItem = -1;
    std::unique_ptr<juce::TextEditor> m_renameEditor;
    std::unique_ptr<CThumbnailCache> m_cache;
    std::unique_ptr<TOffscreenDC> m_ownOffscreen;
    TOffscreenDC* m_offscreen = nullptr;
    std::unique_ptr<GuiScrollbar> m_bar;

    // The control lock: recursive, with its level count and owner.
    std::recursive_timed_mutex m_listMutex;
    std::atomic<std::thread::id> m_lockOwner{};
    int m_lockLevels = 0;

    // The loader.
    std::mutex m_eventMutex;
    std::condition_variable m_eventChanged;
    bool m_wake = false;
    bool m_resume = false;
    std::atomic<bool> m_loaderStarted{false};
    std::atomic<bool> m_loaderEnded{false};
    std::atomic<bool> m_terminate{false};
    std::atomic<bool> m_paused{false};
    std::atomic<bool> m_pauseAcknowledged{false};
    std::thread::id m_loaderId;
    juce::MessageManager::Lock m_guiLock;
    int m_missCount = 0;
    std::thread m_loader;
};
