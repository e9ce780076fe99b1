// The details panel below the arrangement: its five pages, the current one,
// collapsed or expanded, its height, and the docked or undocked state of each
// pane with the preference names it is kept under. The drawing and the
// floating windows belong to the toolkit's docking.
#pragma once

#include <string>
#include <vector>

namespace pvdetails
{
enum Page
{
    kPageProject = 0,
    kPageSound = 1,
    kPageMixer = 2,
    kPageLibrary = 3,
    kPageStore = 4,
    kNumPages = 5,
    kAllPages = 5,
};

// Control ids of the page buttons, by page.
int PageButtonId(int page);
// The string-table key of a page's tab caption.
const char* PageCaptionKey(int page);

constexpr int kCollapsedHeight = 20;
constexpr int kDefaultHeight = 250;

// The minimum content height: 300, raised to the minimum of each docked page;
// 34 more (title bar and borders) for the detached window's frame.
int MinContentHeight(const std::vector<int>& dockedPageMinHeights, bool detachedWithFrame);
// The widest docked page plus 8; 0 with no docked page.
int MinContentWidth(const std::vector<int>& dockedPageWidths);

struct PanelRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};
// A remembered window rectangle for the undocked panel is used only when it
// lies on one display and leaves room for the content (34 of frame in
// height, 4 in width).
bool IsDetachedRectUsable(const PanelRect& rect, bool liesOnOneDisplay, int minContentHeight, int minContentWidth);

class DetailsPanelModel
{
public:
    // A negative page shows the project page, 5 or more the store page.
    void ShowPage(int page);
    // A remembered page index above 4 starts on the project page.
    static int RememberedPage(int stored) { return stored < 0 || stored > 4 ? 0 : stored; }
    // Undocking expands a collapsed panel and docking collapses it again.
    void SetDetached(bool undock);
    int CurrentPage() const { return m_currentPage; }
    void SetCollapsedMode(bool collapsed) { m_collapsed = collapsed; }
    bool IsCollapsed() const { return m_collapsed; }
    void SetExpandedHeight(int height) { m_expandedHeight = height < 0 ? 0 : height; }
    int ExpandedHeight() const { return m_expandedHeight; }
    void SetUndocked(bool undocked) { m_undocked = undocked; }
    bool IsUndocked() const { return m_undocked; }
    // The height the main window's layout gives the docked panel: 0 undocked,
    // 20 collapsed, else the expanded height.
    int DockedHeight() const;

private:
    int m_currentPage = kPageProject;
    bool m_collapsed = false;
    bool m_undocked = false;
    bool m_wasCollapsedWhenDetached = false;
    int m_expandedHeight = kDefaultHeight;
};

// Preference names of a pane's docking state.
std::string UndockedPreferenceName(const std::string& pane);    // "b<Pane>Undocked"
std::string WindowStatePreferenceName(const std::string& pane); // "<Pane>windowState"
std::string LockedPreferenceName(const std::string& pane);      // "b<Pane>Locked"
std::string RectPreferenceName(const std::string& pane, const char* part); // "<Pane>Rect.<part>"
}
