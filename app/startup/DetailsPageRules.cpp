#include "DetailsPageRules.h"

#include "fileutil/CRegKey.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace pvdetails
{
int FirstPageWithTab(const bool tabShown[kNumPages])
{
    for (int i = 0; i < kNumPages; ++i)
        if (tabShown[i])
            return i;
    return -1;
}

int FirstDockedMainPage(const bool docked[kNumPages])
{
    for (int page : {kPageProject, kPageSound, kPageMixer, kPageLibrary})
        if (docked[page])
            return page;
    return -1;
}

bool IsStoreTabAvailable(bool preferenceOn, bool clientCreated, bool loggedIn)
{
    return preferenceOn && clientCreated && loggedIn;
}

void StoreTabCounter::Start(int target)
{
    m_target = target;
    m_shown = 0;
    m_interval = kFirstInterval;
    m_running = true;
}

bool StoreTabCounter::Tick()
{
    if (!m_running)
        return false;
    if (m_shown == 0)
    {
        m_interval = kStepInterval;
        m_shown = 1;
        return true;
    }
    int step = m_target;
    if (m_target > 0)
        step = std::max(1, 2000 / m_target);
    m_shown = std::min(m_target, m_shown + step);
    if (m_shown >= m_target)
        m_running = false;
    return m_running;
}

std::string StoreTabCounter::Caption(const std::string& storeText, int shown)
{
    char text[256];
    std::snprintf(text, sizeof text, "%s (%d)", storeText.c_str(), shown);
    return text;
}

namespace
{
int ReadNum(CRegKey& key, const std::string& name, int fallback)
{
    return key.SubKeyExists(name.c_str()) ? static_cast<int>(key.GetKeyNum(name.c_str())) : fallback;
}
} // namespace

PaneWindowState ReadPaneWindowState(CRegKey& key, const std::string& pane)
{
    PaneWindowState state;
    state.undocked = ReadNum(key, UndockedPreferenceName(pane), 0) != 0;
    const int windowState = ReadNum(key, WindowStatePreferenceName(pane), 0);
    // Values outside 0 to 2 are ignored.
    state.windowState = windowState >= 0 && windowState <= 2 ? windowState : 0;
    state.locked = ReadNum(key, LockedPreferenceName(pane), 0) != 0;
    state.rect.left = ReadNum(key, RectPreferenceName(pane, "left"), 0);
    state.rect.top = ReadNum(key, RectPreferenceName(pane, "top"), 0);
    state.rect.right = ReadNum(key, RectPreferenceName(pane, "right"), 0);
    state.rect.bottom = ReadNum(key, RectPreferenceName(pane, "bottom"), 0);
    return state;
}

bool WritePaneWindowState(CRegKey& key, const std::string& pane, const PaneWindowState& state)
{
    bool ok = true;
    auto num = [&](const std::string& name, int value) {
        ok = key.SetKeyNum(name.c_str(), static_cast<DWORD>(value)) != 0 && ok;
    };
    num(UndockedPreferenceName(pane), state.undocked ? 1 : 0);
    num(WindowStatePreferenceName(pane), state.windowState);
    num(LockedPreferenceName(pane), state.locked ? 1 : 0);
    num(RectPreferenceName(pane, "left"), state.rect.left);
    num(RectPreferenceName(pane, "top"), state.rect.top);
    num(RectPreferenceName(pane, "right"), state.rect.right);
    num(RectPreferenceName(pane, "bottom"), state.rect.bottom);
    return ok;
}

CRegKey* OpenProgramKey()
{
    CRegKey root(HKEY_CURRENT_USER);
    return root.CreateSubKey("Software\\Orvendale\\Palaveen10");
}

namespace
{
bool Inside(const PanelRect& r, const PanelRect& area)
{
    return r.left >= area.left && r.top >= area.top && r.right <= area.right && r.bottom <= area.bottom;
}

long long Overlap(const PanelRect& a, const PanelRect& b)
{
    const long long w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const long long h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

long long CentreDistance(const PanelRect& a, const PanelRect& b)
{
    const long long dx = (static_cast<long long>(a.left) + a.right) / 2 - (static_cast<long long>(b.left) + b.right) / 2;
    const long long dy = (static_cast<long long>(a.top) + a.bottom) / 2 - (static_cast<long long>(b.top) + b.bottom) / 2;
    return dx * dx + dy * dy;
}
} // namespace

bool LiesOnOneDisplay(const PanelRect& rect, const std::vector<PanelRect>& workAreas)
{
    return std::any_of(workAreas.begin(), workAreas.end(), [&](const PanelRect& a) { return Inside(rect, a); });
}

bool PullRectOntoDisplay(PanelRect& rect, const std::vector<PanelRect>& workAreas)
{
    if (workAreas.empty() || LiesOnOneDisplay(rect, workAreas))
        return false;
    const PanelRect* best = nullptr;
    long long bestOverlap = 0;
    for (const PanelRect& a : workAreas)
        if (const long long o = Overlap(rect, a); o > bestOverlap)
        {
            bestOverlap = o;
            best = &a;
        }
    if (best == nullptr)
    {
        long long bestDistance = LLONG_MAX;
        for (const PanelRect& a : workAreas)
            if (const long long d = CentreDistance(rect, a); d < bestDistance)
            {
                bestDistance = d;
                best = &a;
            }
    }
    const int width = std::min(std::max(0, rect.right - rect.left), best->right - best->left);
    const int height = std::min(std::max(0, rect.bottom - rect.top), best->bottom - best->top);
    const int left = std::clamp(rect.left, best->left, best->right - width);
    const int top = std::clamp(rect.top, best->top, best->bottom - height);
    rect = {left, top, left + width, top + height};
    return true;
}

bool IsBusStripKind(int kind)
{
    return kind == kKindSend || kind == kKindMaster || kind == kKindOutputBus || kind == kKindPreview;
}

bool IsWalkedByMixer(int kind)
{
    return kind != kKindVideo && kind != kKindMaster && kind != kKindText && kind != kKindPreview;
}
}
