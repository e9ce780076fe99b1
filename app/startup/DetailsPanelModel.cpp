#include "DetailsPanelModel.h"

namespace pvdetails
{
int PageButtonId(int page)
{
    static const int kIds[kNumPages] = {116, 118, 121, 119, 122};
    return page >= 0 && page < kNumPages ? kIds[page] : -1;
}

const char* PageCaptionKey(int page)
{
    static const char* const kKeys[kNumPages] = {"Details_Project", "Details_Sound", "Details_Mixer",
                                                 "Details_Library", "Details_Store"};
    return page >= 0 && page < kNumPages ? kKeys[page] : "";
}

void DetailsPanelModel::ShowPage(int page)
{
    m_currentPage = page < 0 ? kPageProject : page >= kNumPages ? kPageStore : page;
}

void DetailsPanelModel::SetDetached(bool undock)
{
    if (undock == m_undocked)
        return;
    if (undock)
    {
        m_wasCollapsedWhenDetached = m_collapsed;
        m_undocked = true;
        m_collapsed = false;
        return;
    }
    m_undocked = false;
    if (m_wasCollapsedWhenDetached)
        m_collapsed = true;
}

int MinContentHeight(const std::vector<int>& dockedPageMinHeights, bool detachedWithFrame)
{
    int height = 300;
    for (int h : dockedPageMinHeights)
        height = h > height ? h : height;
    return height + (detachedWithFrame ? 34 : 0);
}

int MinContentWidth(const std::vector<int>& dockedPageWidths)
{
    int width = 0;
    for (int w : dockedPageWidths)
        width = w > width ? w : width;
    return width > 0 ? width + 8 : 0;
}

bool IsDetachedRectUsable(const PanelRect& rect, bool liesOnOneDisplay, int minContentHeight, int minContentWidth)
{
    if (!liesOnOneDisplay)
        return false;
    if (rect.bottom - rect.top - 34 < minContentHeight)
        return false;
    return rect.right - rect.left - 4 >= minContentWidth;
}

int DetailsPanelModel::DockedHeight() const
{
    if (m_undocked)
        return 0;
    return m_collapsed ? kCollapsedHeight : m_expandedHeight;
}

std::string UndockedPreferenceName(const std::string& pane) { return "b" + pane + "Undocked"; }
std::string WindowStatePreferenceName(const std::string& pane) { return pane + "windowState"; }
std::string LockedPreferenceName(const std::string& pane) { return "b" + pane + "Locked"; }
std::string RectPreferenceName(const std::string& pane, const char* part) { return pane + "Rect." + part; }
}
