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
    if (page < 0)
        return;
    m_currentPage = page >= kNumPages ? kPageStore : page;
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
